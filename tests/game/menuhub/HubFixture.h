/*
 * Runs a MenuState hub against services whose answers a test sets and whose calls it counts. A
 * test sets flags in script_, builds the hub with Push, moves time with Frames and then reads
 * counters and labels. The callbacks given to the hub point back into the script, so a flag
 * changed between two frames counts from the next call on, and the script has to outlive the hub.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RaceGlobals.h"
#include "TestSupport.h"
#include "engine/core/Frame.h"
#include "engine/localizer/Localizer.h"
#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/hub/HubServices.h"
#include "game/online/GameSharingService.h"
#include "game/states/MenuState.h"
#include "game/ui/Button.h"
#include "game/ui/SceneServices.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/FileUtils.h"

namespace Vesk::testing {

// A leaderboard service whose answers the test writes.
class ScriptedBoards : public GameSharingService {
public:
    RecordsTable table;
    mutable int updatingPolls = 0;
    mutable int fetches = 0;
    struct Reload {
        std::string guid;
        bool first = false, second = false;
        bool operator==(const Reload&) const = default;
    };
    // Reload requests are counted, never sent.
    void UpdateLeaderboardByTrackGuid(const std::string& guid, bool first, bool second) override {
        reloads_.push_back({guid, first, second});
    }
    const std::vector<Reload>& Reloads() const { return reloads_; }
    // A fresh script for the next case (the service itself cannot be copied).
    void Reset() {
        table = RecordsTable{};
        updatingPolls = 0;
        fetches = 0;
        lastKind.clear();
        lastGuid.clear();
        reloads_.clear();
    }
    RecordsTable GetLeaderboardByTrackGuid(const std::string& guid, int rows,
                                           const std::string& kind) const override {
        ++fetches;
        lastKind = kind;
        lastGuid = guid;
        // Cuts a copy, so the scripted table keeps its rows for the next fetch: with 7 rows and a
        // request for 5, the caller gets 5 and the table still holds 7.
        RecordsTable t = table;
        if (static_cast<int>(t.rows.size()) > rows) t.rows.resize(rows);
        return t;
    }
    // Answers true while polls remain and then nullopt, never false: with updatingPolls at 2 the
    // answers are true, true, nullopt.
    std::optional<bool> IsLeaderboardUpdatingByTrackGuid(const std::string&) const override {
        if (updatingPolls > 0) {
            --updatingPolls;
            return true;
        }
        return std::nullopt;
    }
    mutable std::string lastKind, lastGuid;

private:
    std::vector<Reload> reloads_;
};

// What a case of the scripted services starts from (the boards aside, which cannot be copied).
struct ScriptedHubState {
    int authorizingPolls = 0;
    bool signedIn = false;
    bool invitations = false;
    double networkSeconds = 0;
    bool achievementsReady = false;
    std::optional<std::string> tentReward;
    std::vector<std::string> events;
    std::vector<bool> savedLoggedIn;  // `wasLoggedInToGpgs` at every write of the save data
    int writes = 0;
    int syncs = 0;
    std::pair<std::string, std::string> localRecord{"", ""};
    std::string lastName;
};

// The services around the hub, as flags and counters the test turns.
struct ScriptedHub : ScriptedHubState {
    ScriptedBoards boards;
    // Back to a fresh script for the next case.
    void Reset() {
        // Assigning through the base replaces the flags, counters and lists but leaves boards at
        // its address, so the pointer given out by Services stays valid.
        static_cast<ScriptedHubState&>(*this) = ScriptedHubState{};
        boards.Reset();
    }

    HubServices Services() {
        HubServices s;
        // The count is tested before it drops: 2 gives true, true, false. Below zero it still
        // answers false, so setting it to 0 in mid-test ends the sign-in at the next poll.
        s.authorizing = [this] { return authorizingPolls-- > 0; };
        s.signedIn = [this] { return signedIn; };
        s.newInvitationsWaiting = [this] { return invitations; };
        s.myName = [] { return std::string("Vilja"); };
        s.updatePlayerName = [this](const std::string& n) { lastName = n; };
        s.setNotRace = [] {};
        s.networkSeconds = [this] { return networkSeconds; };
        s.leaderboards = &boards;
        s.achievementsReady = [this] { return achievementsReady; };
        s.achievementReward = [this](const std::string&) { return tentReward; };
        s.testForNotUnlockedAchievements = [this](TaskTable&) { ++syncs; };
        s.localRecord = [this](const std::string&) { return localRecord; };
        // Copies the flag at the moment of the write, because the table may change afterwards;
        // savedLoggedIn and writes grow together.
        s.writeSaveData = [this](const TablePtr& data) {
            ++writes;
            savedLoggedIn.push_back(data->GetBool("wasLoggedInToGpgs", true));
            return true;
        };
        s.analyticsEvent = [this](const std::string& c, const std::string& a, const std::string& l,
                                  const std::string& d) {
            events.push_back(c + "/" + a + "/" + l + "/" + d);
        };
        return s;
    }
};

// The game's globals over a fresh save, a hub built with scripted services, and a frame clock of
// 25 ms frames.
class HubTest : public ::testing::Test {
protected:
    // The order matters: the localizer and the audio take g.data, so the globals come first, and
    // Audio is built on the engine made just before it.
    void SetUp() override {
        SetUpRaceGlobals(home_.Path());
        SetDelta(25);
        Globals& g = G();
        // Matches the 25 ms frame: 1000 / 25 = 40.
        g.global->Set("fps", 40);
        Localizer::Def loc;
        loc.languages = Localizer::DefaultLanguages();
        loc.data = g.data;
        g.localizer = std::make_unique<Localizer>(loc);
        g.manager = std::make_unique<Manager>();
        g.audioEngine = std::make_unique<platform::AudioEngine>();
        g.audio = std::make_unique<Audio>(*g.audioEngine, g.data, [] {});
        Services().translate = [](const std::string& key) { return G().localizer->GetString(key); };
    }
    // Lets go of the fixture's hub while the globals still exist, then puts back the process-wide
    // services and the writable path so the next test does not inherit them.
    void TearDown() override {
        hub_.reset();
        ResetGlobals();
        Services() = SceneServices{};
        platform::SetWritablePath("");
    }
    TablePtr Player() { return G().data->Ensure("player"); }
    TablePtr Tutorials() { return Player()->Ensure("tutorials"); }
    // Builds the hub and pushes it (its Start runs).
    states::MenuState& Push() {
        hub_ = std::make_shared<states::MenuState>(script_.Services());
        G().manager->LoadGameState("MenuState", hub_);
        G().manager->PushGameState("MenuState");
        return *hub_;
    }
    // Each round is one 25 ms frame, so Frames(40) is one second of game time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            G().manager->Update();
            G().manager->CollectDeleted();
        }
    }
    // Touches the button's centre in scene coordinates. A refused touch fails the test and returns
    // from here before the touch ends, but the calling test goes on.
    static void Press(Button& button) {
        const Vec2 size = button.GetContentSize();
        const Vec2 at = button.NodeToSceneTransform().Apply({size.x / 2, size.y / 2});
        TouchEvent touch{1, at.x, at.y};
        ASSERT_TRUE(button.OnTouchBegan(touch)) << button.GetId() << " takes no touch";
        button.OnTouchEnded(touch);
    }
    static std::string GuidKey(const std::string& name) {
        return "guid_" + G().GUIDS->GetTable(name)->GetText("guid");
    }

    TempDir home_;
    // Declared before hub_ and so destroyed after it, since the hub's callbacks use its address.
    ScriptedHub script_;
    std::shared_ptr<states::MenuState> hub_;
};

}  // namespace Vesk::testing
