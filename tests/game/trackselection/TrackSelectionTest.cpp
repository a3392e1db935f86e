#include <optional>

#include "engine/meta/Units.h"
#include "game/menuhub/HubFixture.h"
#include "game/menus/screens/CommercialInterface.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/HatInterface.h"
#include "game/menus/screens/InviteInterface.h"
#include "game/menus/screens/OptionInterface.h"
#include "game/menus/screens/TrackSelectionInterface.h"
#include "game/menus/screens/WorldMap.h"
#include "game/raceui/LoadingScreen.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/Label.h"
#include "platform/web/WebTools.h"

namespace Vesk::testing {
namespace {

// The boards of the hub fixture, also counting what the screens ask of the service itself.
class CountingService : public ScriptedBoards {
public:
    int signIns = 0, signOuts = 0;
    std::vector<std::string> shownBoards;
    void SignIn(std::shared_ptr<Node>, TaskTable*) override { ++signIns; }
    void SignOut() override { ++signOuts; }
    void ShowLeaderboardByTrackGuid(const std::string& guid) override { shownBoards.push_back(guid); }
};

// What every write of the save data held: the jam and whether Beach/Track1's ball mode is held.
struct Write {
    double jam;
    bool unlocked;
};

class Selection : public HubTest {
protected:
    states::MenuState& Open() {
        HubServices s = script_.Services();
        s.leaderboards = &service_;
        s.writeSaveData = [this](const TablePtr& data) {
            TablePtr unlock = data->Ensure("guids")->Ensure("unlock");
            writes_.push_back({data->Ensure("player")->GetNumber("jam"),
                               unlock->Get(GuidKey("Beach_Track1_ballUnlock")).Truthy()});
            return true;
        };
        hub_ = std::make_shared<states::MenuState>(s);
        G().manager->LoadGameState("MenuState", hub_);
        G().manager->PushGameState("MenuState");
        Frames(1);
        // As the map's track buttons do: a hidden screen takes no touch.
        hub_->GetTrackSelection()->Show();
        return *hub_;
    }
    TrackSelectionInterface& Screen() { return *hub_->GetTrackSelection(); }
    std::string Label(const std::string& id) { return Screen().GetLabelByName(id)->GetString(); }
    void Hold(const std::string& map, const std::string& name, Value v = Value(1.0)) {
        G().data->Ensure("guids")->Ensure(map)->Set(GuidKey(name), v);
    }
    std::string SelectedUid() { return G().global->GetTable("selectedTrack")->GetText("uid"); }
    bool RaceStarted() {
        return hub_->GetTasks().Has(states::MenuState::kStartTask) || hub_->GetLoadingScreen()->IsVisible();
    }
    // Lets the game-service task finish with the player signed in (or not) and time known.
    void RunContentTask(bool signedIn) {
        script_.signedIn = signedIn;
        script_.networkSeconds = 1000;
        hub_->CreateGpgsUpdateCoroutine();
        for (int i = 0; i < 100 && hub_->GetTasks().Has(states::MenuState::kContentTask); ++i) Frames(1);
    }

    CountingService service_;
    std::vector<Write> writes_;
};

// "next" and "previous" walk the current world's tracks and wrap round at both ends.
TEST_F(Selection, BrowsingWrapsRoundTheWorld) {
    states::MenuState& hub = Open();
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    const int first = TrackCatalogue::GetFirstTrackIndex(c), last = TrackCatalogue::GetLastTrackIndex(c);
    ASSERT_LT(first, last);
    auto select = [&](int index) {
        TablePtr t = TrackCatalogue::GetTrackByIndex(c, index);
        hub.SelectTrack(t->GetText("uid"), TrackCatalogue::GetAreaByIndex(c, index)->uid);
    };
    struct Case {
        const char* name;
        int from;
        const char* button;
        int to;
    };
    const Case cases[] = {{"next", first, "next", first + 1},
                          {"previous", first + 1, "previous", first},
                          {"next wraps", last, "next", first},
                          {"previous wraps", first, "previous", last}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        select(k.from);
        Press(*Screen().GetButtonByName(k.button));
        const int index = static_cast<int>(G().global->GetTable("selectedTrack")->GetNumber("index"));
        EXPECT_EQ(index, k.to);
        EXPECT_EQ(G().data->GetText("selectedArea"), TrackCatalogue::GetAreaByIndex(c, k.to)->uid);
        EXPECT_EQ(Label("track-label"),
                  G().localizer->GetString(TrackCatalogue::GetTrackByIndex(c, k.to)->GetText("name")));
    }
}

// No play button starts anything on a locked track, even after the game-service task has woken
// the online ones; on an open track each does its own thing, signed in or out.
TEST_F(Selection, PlayButtonsGuardLockedTracks) {
    struct Case {
        const char* button;
        bool open;
        bool signedIn;
        bool race;
        int inviteBoxes;
    };
    const Case cases[] = {
        {"single", false, false, false, 0}, {"single", false, true, false, 0},
        {"single", true, false, true, 0},   {"multi", false, true, false, 0},
        {"multi", true, true, true, 0},     {"multi", true, false, false, 1},
        {"invite", false, true, false, 0},  {"invite", true, true, false, 1},
        {"invite", true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.open ? " open" : " locked") + (c.signedIn ? " in" : " out"));
        hub_.reset();
        G().data->Ensure("guids")->Ensure("medals")->Clear();
        G().data->Set("selectedCharacterId", "fennoktroll");
        if (c.open) Hold("medals", "medal_Fennokhouse_Track4_win");
        Open();
        hub_->SelectTrack("Track1", "Beach");
        RunContentTask(c.signedIn);
        EXPECT_EQ(Screen().ArePlayButtonsLocked(), !c.open);
        if (c.signedIn) {
            EXPECT_TRUE(Screen().GetButtonByName("multi")->IsActivated()) << "woken by the task";
        }
        const int boxes = hub_->GetInviteInterface()->GetOpenCount();
        // The button takes the touch only when active; call its handler as a touch would.
        auto button = Screen().GetButtonByName(c.button);
        button->Activate();
        Press(*button);
        EXPECT_EQ(RaceStarted(), c.race);
        EXPECT_EQ(hub_->GetInviteInterface()->GetOpenCount() - boxes, c.inviteBoxes);
    }
}

// "single" waits for a character as well as a track.
TEST_F(Selection, SingleWantsACharacter) {
    Hold("medals", "medal_Fennokhouse_Track4_win");
    G().data->Set("selectedCharacterId", "");
    Open();
    hub_->SelectTrack("Track1", "Beach");
    Press(*Screen().GetButtonByName("single"));
    EXPECT_FALSE(RaceStarted());
}

// The medals read "x <count>" on the won cell, "x 0" on the empty one; the tent part shows only on
// the island, grey until found.
TEST_F(Selection, LabelsFollowTheTrack) {
    Open();
    hub_->SelectTrack("Track1", "Beach");
    for (const char* kind : {"time", "ingredients", "win"}) {
        EXPECT_EQ(Label(std::string("achievement-") + kind), "x 0") << kind;
        EXPECT_DOUBLE_EQ(Screen().GetSpriteByName(std::string("achievement-") + kind)->GetRect().y, 0)
            << kind;
    }
    EXPECT_FALSE(Screen().GetSpriteByName("tent-part")->IsVisible()) << "not on the first world";
    Hold("medals", "medal_Beach_Track1_win", Value(2.0));
    G().data->Set("selectedWorld", "ZappelsIsland");
    Screen().UpdateLabels();
    EXPECT_EQ(Label("achievement-win"), "x 2");
    EXPECT_DOUBLE_EQ(Screen().GetSpriteByName("achievement-win")->GetRect().y, 0.25);
    EXPECT_DOUBLE_EQ(Screen().GetSpriteByName("achievement-win")->GetRect().x, 0.666666667);
    EXPECT_EQ(Label("achievement-time"), "x 0");
    auto tent = Screen().GetSpriteByName("tent-part");
    EXPECT_TRUE(tent->IsVisible());
    EXPECT_EQ(tent->GetTextureName(), "tent-map-grey.png");
    EXPECT_EQ(Label("tent-part"), "0/1");
    EXPECT_DOUBLE_EQ(tent->GetRect().x, 0.33);
    Hold("tentParts", "tent_Track1", Value(true));
    Screen().UpdateLabels();
    EXPECT_EQ(tent->GetTextureName(), "tent-map-color.png");
    EXPECT_EQ(Label("tent-part"), "1/1");
}

// A touch on the toggle that slides off puts it back on the stored board; a full press switches.
TEST_F(Selection, ACancelledToggleKeepsTheStoredBoard) {
    Open();
    hub_->SelectTrack("Track1", "Beach");
    auto toggle = Screen().GetButtonByName("toggle-type");
    ASSERT_TRUE(toggle->IsToggled()) << "public";
    const Vec2 size = toggle->GetContentSize();
    const Vec2 at = toggle->NodeToSceneTransform().Apply({size.x / 2, size.y / 2});
    TouchEvent touch{1, at.x, at.y};
    ASSERT_TRUE(toggle->OnTouchBegan(touch));
    toggle->OnTouchCancelled(touch);
    EXPECT_TRUE(toggle->IsToggled());
    EXPECT_TRUE(toggle->IsSelected());
    Press(*toggle);
    EXPECT_FALSE(toggle->IsToggled());
    EXPECT_EQ(G().data->GetTable("guids")->GetTable("leaderboardType")->GetText(GuidKey("Beach_Track1")),
              "social");
    Press(*toggle);
    EXPECT_TRUE(toggle->IsToggled());
    EXPECT_EQ(G().data->GetTable("guids")->GetTable("leaderboardType")->GetText(GuidKey("Beach_Track1")),
              "public");
}

// Signed out, the board signs in and reloads; signed in, it shows the service's own board.
TEST_F(Selection, TheBoardSignsInOrShowsTheServiceBoard) {
    Open();
    hub_->SelectTrack("Track1", "Beach");
    script_.signedIn = false;
    Press(*Screen().GetButtonByName("line1"));
    EXPECT_EQ(service_.signIns, 1);
    EXPECT_TRUE(hub_->GetTasks().Has(states::MenuState::kContentTask));
    EXPECT_TRUE(hub_->GetTasks().Has(states::MenuState::kRecordsTask));
    EXPECT_TRUE(service_.shownBoards.empty());
    script_.signedIn = true;
    Press(*Screen().GetButtonByName("line1"));
    EXPECT_EQ(service_.signIns, 1);
    ASSERT_EQ(service_.shownBoards.size(), 1u);
    EXPECT_EQ(service_.shownBoards[0], G().GUIDS->GetTable("Beach_Track1")->GetText("guid"));
}

// Ball mode shows nothing until discovered, then the buy button on open tracks; a ball medal
// counts as the unlock and writes it down.
TEST_F(Selection, BallModeOffersAndBadges) {
    struct Case {
        const char* name;
        bool discovered, open, medal, unlock;
        bool buy, badge;
    };
    const Case cases[] = {
        {"undiscovered", false, true, false, false, false, false},
        {"discovered", true, true, false, false, true, false},
        {"discovered, locked", true, false, false, false, false, false},
        {"medal without the unlock", false, true, true, false, false, true},
        {"held", true, true, false, true, false, true},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TablePtr guids = G().data->Ensure("guids");
        guids->Ensure("medals")->Clear();
        guids->Ensure("unlock")->Clear();
        if (c.open) Hold("medals", "medal_Fennokhouse_Track4_win");
        if (c.discovered) Hold("unlock", "unlock_ball", Value(true));
        if (c.medal) Hold("medals", "medal_Beach_Track1_ball", Value(3.0));
        if (c.unlock) Hold("unlock", "Beach_Track1_ballUnlock", Value(true));
        hub_->SelectTrack("Track1", "Beach");
        EXPECT_EQ(Screen().GetButtonByName("buyBall")->IsVisible(), c.buy);
        EXPECT_EQ(Screen().GetButtonByName("achievement-ball")->IsVisible(), c.badge);
        if (c.badge) {
            EXPECT_TRUE(guids->GetTable("unlock")->Get(GuidKey("Beach_Track1_ballUnlock")).Truthy());
            EXPECT_TRUE(guids->GetTable("unlock")->Get(GuidKey("unlock_ball")).Truthy());
            EXPECT_EQ(Label("achievement-ball"), c.medal ? "x 3" : "x 0");
        }
    }
}

// The panel tells what a ball-mode finish pays by the track's difficulty.
TEST_F(Selection, TheBallPanelShowsTheDifficulty) {
    struct Case {
        const char* difficulty;
        int pips;
        const char* ingredients;
        const char* jam;
    };
    const Case cases[] = {{"1", 1, "+100", "+1"}, {"2", 2, "+200", "+ 1 - 2"}, {"4", 4, "+400", "+ 1 - 4"}};
    Hold("medals", "medal_Fennokhouse_Track4_win");
    Hold("unlock", "unlock_ball", Value(true));
    Open();
    hub_->SelectTrack("Track1", "Beach");
    Screen().Show();
    auto panel = Screen().GetBallPanel();
    ASSERT_TRUE(panel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        G().global->GetTable("selectedTrack")->Set("ballDifficulty", std::string(c.difficulty));
        Press(*Screen().GetButtonByName("buyBall"));
        EXPECT_TRUE(panel->IsVisible());
        EXPECT_TRUE(panel->GetButtonByName("jam")->IsVisible());
        EXPECT_EQ(panel->GetLabelByName("price1")->GetString(), c.ingredients);
        EXPECT_EQ(panel->GetLabelByName("price2")->GetString(), c.jam);
        for (int i = 1; i <= 4; ++i)
            EXPECT_DOUBLE_EQ(panel->GetSpriteByName("d" + std::to_string(i))->GetRect().x,
                             i <= c.pips ? 0.33333 : 0.66666)
                << i;
        Press(*panel->GetButtonByName("no"));
        EXPECT_FALSE(panel->IsVisible());
    }
    // The badge's panel informs without prices.
    Hold("unlock", "Beach_Track1_ballUnlock", Value(true));
    Screen().UpdateLabels();
    Press(*Screen().GetButtonByName("achievement-ball"));
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_FALSE(panel->GetButtonByName("jam")->IsVisible());
    EXPECT_FALSE(panel->GetButtonByName("emerald")->IsVisible());
}

// Buying with exactly 5 jam: the label counts down, "next" during the animation moves on, and the
// unlock lands on the track it was bought for. Payment and unlock share one write; jam credited
// during the count stays.
TEST_F(Selection, TheBallUnlockLandsOnTheTrackItWasBoughtFor) {
    Hold("medals", "medal_Fennokhouse_Track4_win");
    Hold("medals", "medal_Beach_Track1_win");
    Hold("unlock", "unlock_ball", Value(true));
    Player()->Set("jam", 5);
    Open();
    hub_->SelectTrack("Track1", "Beach");
    Screen().Show();
    auto panel = Screen().GetBallPanel();
    Press(*Screen().GetButtonByName("buyBall"));
    auto jamPrice = panel->GetButtonByName("jam");
    EXPECT_TRUE(jamPrice->IsActivated()) << "5 jam pay the price";
    EXPECT_FALSE(panel->GetButtonByName("emerald")->IsActivated()) << "no emerald";
    Press(*jamPrice);
    ASSERT_TRUE(hub_->GetTasks().Has(TrackSelectionInterface::kBuyTask));
    EXPECT_FALSE(panel->IsVisible());
    panel->SetVisible(true);
    Press(*jamPrice);  // ignored while the purchase runs
    panel->SetVisible(false);
    auto jamLabel = hub_->GetForeground()->GetLabelByName("jam");
    std::vector<std::string> shown;
    Frames(4);
    Press(*Screen().GetButtonByName("next"));
    EXPECT_EQ(SelectedUid(), "Track2");
    Player()->Set("jam", Player()->GetNumber("jam") + 3);  // the kitchen pays out meanwhile
    const std::size_t before = writes_.size();
    for (int i = 0; i < 200 && hub_->GetTasks().Has(TrackSelectionInterface::kBuyTask); ++i) {
        Frames(1);
        if (shown.empty() || shown.back() != jamLabel->GetString()) shown.push_back(jamLabel->GetString());
    }
    ASSERT_FALSE(hub_->GetTasks().Has(TrackSelectionInterface::kBuyTask));
    EXPECT_EQ(Player()->GetNumber("jam"), 3) << "the price only";
    TablePtr unlock = G().data->GetTable("guids")->GetTable("unlock");
    EXPECT_TRUE(unlock->Get(GuidKey("Beach_Track1_ballUnlock")).Truthy());
    EXPECT_FALSE(unlock->Get(GuidKey("Beach_Track2_ballUnlock")).Truthy());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "1"), shown.end()) << "counted down";
    EXPECT_EQ(shown.back(), "3");
    // Every write that holds the payment holds the unlock too.
    ASSERT_GT(writes_.size(), before);
    for (std::size_t i = before; i < writes_.size(); ++i)
        if (writes_[i].jam == 3) {
            EXPECT_TRUE(writes_[i].unlocked) << "write " << i;
        }
    EXPECT_FALSE(Screen().GetButtonByName("buyBall")->IsVisible() && SelectedUid() == "Track1");
    hub_->SelectTrack("Track1", "Beach");
    EXPECT_TRUE(Screen().GetButtonByName("achievement-ball")->IsVisible());
    EXPECT_FALSE(Screen().GetButtonByName("buyBall")->IsVisible());
}

// Too little of a currency: the price shows the cross, is off and a release does nothing.
TEST_F(Selection, AShortPriceDoesNothing) {
    Hold("medals", "medal_Fennokhouse_Track4_win");
    Hold("unlock", "unlock_ball", Value(true));
    Player()->Set("jam", 4);
    Player()->Set("emerald", 0);
    Open();
    hub_->SelectTrack("Track1", "Beach");
    auto panel = Screen().GetBallPanel();
    Press(*Screen().GetButtonByName("buyBall"));
    for (const char* id : {"jam", "emerald"}) {
        auto price = panel->GetButtonByName(id);
        EXPECT_FALSE(price->IsActivated()) << id;
        auto ok = std::dynamic_pointer_cast<Sprite>(price->GetSprite()->GetChildByName("ok"));
        ASSERT_TRUE(ok) << id;
        EXPECT_DOUBLE_EQ(ok->GetRect().y, 0.857142857) << id;
        price->Activate();
        Press(*price);
        EXPECT_FALSE(hub_->GetTasks().Has(TrackSelectionInterface::kBuyTask)) << id;
    }
}

// The options: mute writes the save each time and its look follows; the sign button signs out or
// in and restarts the game-service task; support opens its page.
TEST_F(Selection, OptionsMuteSignAndSupport) {
    Open();
    auto options = hub_->GetOptionsView();
    auto mute = options->GetButtonByName("mute");
    const std::size_t writes = writes_.size();
    int saves = 0;
    G().audio = std::make_unique<Audio>(*G().audioEngine, G().data, [&saves] { ++saves; });
    G().audio->SetDefaultAudio();
    saves = 0;
    Press(*mute);
    EXPECT_TRUE(G().audio->IsMuted());
    EXPECT_TRUE(G().data->GetBool("mute"));
    EXPECT_EQ(mute->GetSprite()->GetTextureName(), "ui/icon-muted.png") << "the sound-off look";
    Press(*mute);
    EXPECT_FALSE(G().audio->IsMuted());
    EXPECT_FALSE(G().data->GetBool("mute"));
    EXPECT_EQ(mute->GetSprite()->GetTextureName(), "ui/icon-sound.png");
    EXPECT_EQ(saves, 2);
    (void)writes;

    auto sign = options->GetButtonByName("logoutGpgs");
    sign->Activate();
    script_.signedIn = true;
    Press(*sign);
    EXPECT_EQ(service_.signOuts, 1);
    EXPECT_EQ(service_.signIns, 0);
    EXPECT_TRUE(hub_->GetTasks().Has(states::MenuState::kContentTask));
    script_.signedIn = false;
    Press(*sign);
    EXPECT_EQ(service_.signIns, 1);
    EXPECT_TRUE(hub_->GetForeground()->GetButtonByName("background")->IsVisible()) << "touches wait";

    const std::size_t opened = platform::GetWebTools().Opened().size();
    Press(*options->GetButtonByName("support"));
    ASSERT_EQ(platform::GetWebTools().Opened().size(), opened + 1);
    EXPECT_EQ(platform::GetWebTools().Opened().back(), OptionInterface::SupportPage());
}

// The strip hides its banner; its sign-in signs in, blocks touches and restarts the task.
TEST_F(Selection, TheStripSignsIn) {
    Open();
    auto strip = hub_->GetCommercialInterface();
    EXPECT_FALSE(strip->GetSpriteByName("commercial-banner-bg")->IsVisible());
    RunContentTask(false);
    auto login = strip->GetButtonByName("loginGpgs");
    ASSERT_TRUE(login->IsVisible());
    Press(*login);
    EXPECT_EQ(service_.signIns, 1);
    EXPECT_TRUE(hub_->GetForeground()->GetButtonByName("background")->IsVisible());
    EXPECT_TRUE(hub_->GetTasks().Has(states::MenuState::kContentTask));
    RunContentTask(true);
    EXPECT_FALSE(login->IsVisible());
    EXPECT_FALSE(hub_->GetForeground()->GetButtonByName("background")->IsVisible());
}

// The foreground: a panel still sliding ignores its button; opening one closes another at the
// same time; exit closes the open panel, then hides the track selection, then leaves.
TEST_F(Selection, TheForegroundSlidesAndExits) {
    Open();
    auto fg = hub_->GetForeground();
    auto hatButton = fg->GetButtonByName("hat");
    fg->ToggleBetweenMenus(hatButton);
    Frames(2);
    fg->ToggleBetweenMenus(hatButton);  // still sliding: ignored
    Frames(20);
    EXPECT_DOUBLE_EQ(hub_->GetHatInterface()->GetY(), 0);
    fg->ToggleBetweenMenus(fg->GetButtonByName("options"));
    EXPECT_TRUE(hub_->GetTasks().Has("hat"));
    EXPECT_TRUE(hub_->GetTasks().Has("options"));
    Frames(20);
    EXPECT_DOUBLE_EQ(hub_->GetHatInterface()->GetY(), Units::GetTop());
    EXPECT_DOUBLE_EQ(hub_->GetOptionsView()->GetY(), 0);
    fg->PressExit();
    Frames(20);
    EXPECT_DOUBLE_EQ(hub_->GetOptionsView()->GetY(), Units::GetTop());
    hub_->SelectTrack("Track1", "Fennokhouse");
    Screen().Show();
    Frames(1);
    fg->PressExit();
    EXPECT_FALSE(Screen().IsVisible());
    EXPECT_TRUE(hub_->GetWorldMap()->IsVisible());
    EXPECT_EQ(G().manager->GetTopGameState(), hub_.get());
    fg->PressExit();
    Frames(1);
    EXPECT_NE(G().manager->GetTopGameState(), hub_.get());
}

}  // namespace
}  // namespace Vesk::testing
