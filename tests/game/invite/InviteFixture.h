/*
 * Lets several players share one test process: each has an invitation screen and a room client,
 * and all clients connect to the same loopback broker. AddPlayer wires a screen to its client
 * through callbacks, Step moves the shared clock and runs the tasks, and race starts are recorded
 * instead of run. A player's index is the order of the AddPlayer calls and is the same in
 * screens_, clients_ and starts_.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/menuhub/HubFixture.h"
#include "game/menus/screens/InviteInterface.h"
#include "game/online/rooms/RealTimeRooms.h"
#include "game/rooms/RoomsTestSupport.h"
#include "platform/analytics/Analytics.h"
#include "platform/render/Renderer.h"

namespace Vesk::testing {

// Carries just a name; the tests tell the grey and normal shaders apart by which object a sprite
// holds.
class NamedShader : public platform::ShaderProgram {
public:
    explicit NamedShader(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const override { return name_; }

private:
    std::string name_;
};

// A friend race start as the screen asked for it.
struct RaceStart {
    std::string gameType;
    std::vector<PlayerEntry> players;
};

// The hub with invitation screens whose rooms go through one in-process broker; every screen is
// a player of its own (the hub's own screen first), all on the hub's frame clock.
class InviteTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        analytics_ = std::make_shared<platform::AnalyticsRecorder>();
        platform::SetAnalytics(analytics_);
        // Hands out the fixture's own shader objects, which is what lets SlotOf recognise grey by
        // comparing pointers.
        Services().grayShader = [this] { return grey_; };
        Services().normalShader = [this] { return normal_; };
        G().data->Set("selectedCharacterId", "fennoktroll");
        G().data->Ensure("player")->Set("name", "Aino");
        characters_ = TestCharacters();
    }
    void TearDown() override {
        // Screens go before the task tables, because a guest's services hold a plain pointer into
        // guestTasks_.
        screens_.clear();
        guestTasks_.clear();
        platform::SetAnalytics(std::make_shared<platform::AnalyticsRecorder>());
        HubTest::TearDown();
    }

    // One more player: the hub's screen for the first, a screen of its own for every other.
    std::shared_ptr<InviteInterface> AddPlayer(const std::string& name, bool declines = false) {
        states::MenuState& hub = *hub_;
        std::shared_ptr<InviteInterface> screen;
        if (screens_.empty()) {
            screen = hub.GetInviteInterface();
        } else {
            MenuScreenParams p;
            p.menuState = &hub;
            p.parent = hub.GetRoot();
            p.localZ = 13;
            // The description document is kept for the whole test, so nodes that refer to it stay
            // valid.
            descriptions_.push_back(MenuScreen::Describe(p, InviteInterface::kDescription));
            screen = InviteInterface::Create(p);
        }
        RoomClient::Def d;
        d.link = net_.net->Connect();
        d.name = name;
        // Read at each call, so Step moves the time of every client at once.
        d.monotonicMs = [this] { return net_.now; };
        d.pickFriends = true;
        d.inboxDeclines = declines;
        auto client = std::make_shared<RoomClient>(d);
        clients_.push_back(client);
        InviteServices s;
        s.signedIn = [this] { return signedIn_; };
        // Each call wraps the same client in a new RealTimeRooms, so the connection does not
        // depend on one wrapper.
        s.rooms = [client] {
            return std::make_shared<RealTimeRooms>(
                client, [] { return 25.0; }, [] { return std::string("fennoktroll"); });
        };
        s.characters = [this] { return characters_; };
        // Guests get their own task table, since the hub's is used by the first screen and both
        // run tasks of the same name. The first player has none here, so guestTasks_[0] belongs to
        // screens_[1].
        if (!screens_.empty()) {
            guestTasks_.push_back(std::make_unique<TaskTable>());
            s.tasks = guestTasks_.back().get();
        }
        // A prefix test: "invite/avatar-2.png" counts as present, "" and "../../x.png" do not.
        s.pictureExists = [](const std::string& n) { return n.rfind("invite/avatar-", 0) == 0; };
        // Taken before the screen is appended, so it is this player's own place; starts_ grows to
        // include it at the end of AddPlayer.
        const std::size_t index = screens_.size();
        s.startRace = [this, index](const std::string& type, const std::vector<PlayerEntry>& players,
                                    std::shared_ptr<RealTimeRooms>) {
            starts_[index].push_back({type, players});
        };
        screen->SetServices(s);
        screen->ConnectRooms();
        screens_.push_back(screen);
        starts_.resize(screens_.size());
        return screen;
    }
    // Frames of 25 ms for the hub, the broker's clock and every game.
    void Step(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the hub's frame and the guests' tasks, so all of them see the
            // new time. Step(20) is 500 ms.
            net_.now += 25;
            Frames(1);
            for (auto& t : guestTasks_) t->ResumeAll();
        }
    }
    // Counts from SetUp on, so a test that repeats an action must compare with an earlier count.
    int ScreenCount(const std::string& name) const {
        int n = 0;
        for (const auto& r : analytics_->RecordsOf("screen"))
            if (r.name == name) ++n;
        return n;
    }
    // The look of one slot: image shown, image grey, connected mark, error mark, title, slot grey.
    struct Slot {
        bool image, imageGrey, connected, error;
        std::string title, texture;
        bool slotGrey;
    };
    // Slots are numbered from 1, the player's own; the first other player is in slot 2.
    Slot SlotOf(InviteInterface& screen, int i) {
        auto slot = screen.GetSpriteByName("e" + std::to_string(i));
        auto image = std::dynamic_pointer_cast<Sprite>(slot->GetChildByName("image"));
        auto title = std::dynamic_pointer_cast<Label>(slot->GetChildByName("title"));
        // The values fill Slot by position, so their order must match its declaration; swapped
        // bools would still compile.
        return {image->IsVisible(),
                image->GetShader() == grey_,
                slot->GetChildByName("connected")->IsVisible(),
                slot->GetChildByName("error")->IsVisible(),
                title->GetString(),
                image->GetTextureName(),
                slot->GetShader() == grey_};
    }
    void SelectFirstTrack() { hub_->SelectTrack("Track1", "Fennokhouse"); }

    LoopbackRooms net_;
    std::shared_ptr<platform::AnalyticsRecorder> analytics_;
    platform::ShaderPtr grey_ = std::make_shared<NamedShader>("grey");
    platform::ShaderPtr normal_ = std::make_shared<NamedShader>("normal");
    // Read when a screen asks, so a test can change the sign-in after AddPlayer.
    bool signedIn_ = true;
    std::vector<std::shared_ptr<const CharacterData>> characters_;
    std::vector<std::shared_ptr<InviteInterface>> screens_;
    std::vector<std::shared_ptr<RoomClient>> clients_;
    std::vector<std::shared_ptr<pugi::xml_document>> descriptions_;
    std::vector<std::vector<RaceStart>> starts_;
    std::vector<std::unique_ptr<TaskTable>> guestTasks_;
};

}  // namespace Vesk::testing
