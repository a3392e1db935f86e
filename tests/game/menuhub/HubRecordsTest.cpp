/*
 * Checks the record board of the track selection: which time stands as the player's own, how names
 * are cut, when the leaderboard service is asked and where a track's board type is kept. The first
 * two tests call plain functions. Most Records tests push a hub, select a track, which starts the
 * records task, and run frames until that task is gone before they read the labels. The last tests
 * cover what surrounds the board: locked tracks, the start of a race and the step to the next
 * track, all driven by the medals in the save.
 */
#include "HubFixture.h"
#include "game/menus/MenuRace.h"
#include "game/menus/hub/OwnRecordLine.h"
#include "game/menus/screens/TrackSelectionInterface.h"
#include "game/raceui/LoadingScreen.h"
#include "game/tracks/TrackCatalogue.h"

namespace Vesk::testing {
namespace {

// The player's own line: the better of the local record and the service's entry.
TEST(OwnRecordLine, TheBetterTimeOfLocalAndServiceIsShown) {
    struct Case {
        const char* name;
        const char* localTime;
        const char* localScore;
        const char* serviceTime;
        // A rank above 0 is put before the caption even when the local time is the one shown, as
        // in "3. best"; 0 leaves the caption bare.
        int rank;
        bool shown;
        const char* time;
        const char* score;
        const char* caption;
    };
    // A time of all zeros means no record, in the long and the short form alike, and on the local
    // side too: "00:00:00" there loses to a service time of 1:00:00.
    const Case cases[] = {
        {"only the service", "", "", "1:02:33", 4, true, "1:02:33", "900", "4. best"},
        {"equal keeps local", "0:58:10", "700", "0:58:10", 2, true, "0:58:10", "700", "2. best"},
        {"service better", "0:58:10", "700", "0:57:99", 1, true, "0:57:99", "900", "1. best"},
        {"local better", "0:58:10", "700", "0:59:00", 3, true, "0:58:10", "700", "3. best"},
        {"service has none", "0:58:10", "700", "00:00:00", 0, true, "0:58:10", "700", "best"},
        {"service has none, short form", "0:58:10", "700", "0:00:00", 0, true, "0:58:10", "700", "best"},
        {"nothing anywhere", "", "", "00:00:00", 0, false, "", "", "best"},
        {"local no time", "00:00:00", "0", "1:00:00", 9, true, "1:00:00", "900", "9. best"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service's score is 900 in every case, so the score tells which side was chosen even
        // when the times are equal: at 0:58:10 on both sides, 700 shows that the local record
        // stayed.
        const OwnRecordLine line =
            OwnRecordLine::Choose(c.localTime, c.localScore, c.serviceTime, "900", c.rank);
        EXPECT_EQ(line.shown, c.shown);
        EXPECT_EQ(line.time, c.time);
        EXPECT_EQ(line.score, c.score);
        EXPECT_EQ(line.Caption("best"), c.caption);
    }
}

// Names are cut to their byte limit without splitting a character.
TEST(OwnRecordLine, NamesAreCutAtACharacterBoundary) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string want;
    };
    // The limit counts bytes, and one that falls inside a character steps back to that character's
    // start. Two three-byte characters with a limit of 5 leave 3 bytes, and with a limit of 2
    // nothing is left rather than part of a character.
    const Case cases[] = {
        {"Vilja", 24, "Vilja"},
        {"abcdef", 3, "abc"},
        {"a\xC3\xA4\xC3\xA4", 2, "a"},  // ä is two bytes: not split
        {"a\xC3\xA4\xC3\xA4", 3, "a\xC3\xA4"},
        {"\xE3\x83\x95\xE3\x82\xA7", 5, "\xE3\x83\x95"},  // three-byte characters
        {"\xE3\x83\x95\xE3\x82\xA7", 2, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CutUtf8(c.text, c.limit), c.want) << c.text << " " << c.limit;
}

class Records : public HubTest {
protected:
    // Takes the area first, as in the name Beach_Track1, while SelectTrack takes the track first.
    states::MenuState& Selected(const char* area, const char* track) {
        states::MenuState& hub = Push();
        Frames(1);
        hub.SelectTrack(track, area);
        return hub;
    }
    std::string Text(states::MenuState& hub, const std::string& id) {
        return hub.GetTrackSelection()->GetLabelByName(id)->GetString();
    }
    // Waits at most 200 frames, 5 seconds of game time, so a records task that never ends fails
    // the check instead of hanging the test. It reads hub_, so a hub has to be pushed before. The
    // assertion leaves only this helper; the calling test carries on.
    void Settle() {
        for (int i = 0; i < 200 && hub_->GetTasks().Has(states::MenuState::kRecordsTask); ++i) Frames(1);
        ASSERT_FALSE(hub_->GetTasks().Has(states::MenuState::kRecordsTask));
    }
};

// The board asks again while it holds one row or none, at most twice, and fills the rows, the
// player's highlighted row and the own line.
TEST_F(Records, TheBoardFillsAfterItsRefreshes) {
    struct Case {
        const char* name;
        int rows;
        int reloads;  // asked for in all, the first one included
    };
    // With fewer than two rows the first request is followed by two more, 1 + 2 = 3; two rows are
    // enough to stop after the first. The last case scripts 7 rows for the five lines on the
    // screen.
    const Case cases[] = {{"empty", 0, 3}, {"one row", 1, 3}, {"two rows", 2, 1}, {"five rows", 7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_.boards.Reset();
        script_.boards.table.label = "Weekly";
        // Row i = 1 becomes Runner2 with 0:51:00 and 99, the same time and score as the player's
        // entry below, which is why that entry gets rank 2.
        for (int i = 0; i < c.rows; ++i)
            script_.boards.table.rows.push_back({"Runner" + std::to_string(i + 1),
                                                 "0:5" + std::to_string(i) + ":00", std::to_string(100 - i)});
        script_.boards.table.currentGpgs.time = "0:51:00";
        script_.boards.table.currentGpgs.score = "99";
        // With fewer than two rows there is no second place to hold, so rank 0 stands for
        // unranked: no row is highlighted and the own line has no number.
        script_.boards.table.currentGpgs.rank = c.rows >= 2 ? 2 : 0;
        script_.signedIn = true;
        // Slower than the service's 0:51:00, so the own line has to come from the service even
        // when the board has no rows.
        script_.localRecord = {"0:55:00", "80"};
        states::MenuState& hub = Selected("Beach", "Track1");
        Settle();
        EXPECT_EQ(static_cast<int>(script_.boards.Reloads().size()), c.reloads);
        EXPECT_EQ(script_.boards.lastGuid, G().GUIDS->GetTable("Beach_Track1")->GetText("guid"));
        EXPECT_EQ(Text(hub, "record-title"), "Weekly");
        EXPECT_FALSE(hub.GetTrackSelection()->GetSpriteByName("load-indicator")->IsVisible());
        const int shown = std::min(c.rows, 5);
        for (int i = 1; i <= 5; ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(Text(hub, "record-holder" + n), i <= shown ? n + ". Runner" + n : " ") << i;
            const auto color = hub.GetTrackSelection()->GetLabelByName("holder-time" + n)->GetColor();
            // A red value of 129 marks the highlighted row. The comparison runs over all five
            // lines, so it also fails when a wrong row is highlighted.
            EXPECT_EQ(color.r == 129, i == 2 && c.rows >= 2) << "only the player's row is highlighted";
        }
        EXPECT_EQ(Text(hub, "your-time"), "0:51:00") << "the service knows a better time";
        EXPECT_EQ(Text(hub, "you"),
                  std::string(c.rows >= 2 ? "2. " : "") + G().localizer->GetString("xk87ea"));
        EXPECT_EQ(hub.GetTrackSelection()->GetLabelByName("empty-score-table")->IsVisible(), c.rows == 0);
        // The state is popped and deleted and gets one frame to be collected before the fixture
        // lets go of it, so the next case starts with a new hub. The save and the globals carry
        // over.
        G().manager->PopGameState();
        G().manager->DeleteGameState("MenuState");
        Frames(1);
        hub_.reset();
    }
}

// An empty board invites the signed-out player to sign in, and tells the signed-in one it could
// not be loaded.
TEST_F(Records, AnEmptyBoardSaysWhy) {
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        // The one value that differs between the rounds. The scripted table keeps its default,
        // without rows, and there is no local record, so neither side has a time for the own line.
        script_.signedIn = signedIn;
        states::MenuState& hub = Selected("Beach", "Track1");
        Settle();
        auto empty = hub.GetTrackSelection()->GetLabelByName("empty-score-table");
        EXPECT_TRUE(empty->IsVisible());
        EXPECT_EQ(empty->GetString(),
                  signedIn ? std::string("Couldn't load top scores.") : G().localizer->GetString("2lscmy"));
        EXPECT_EQ(hub.GetTrackSelection()->GetLabelByName("login")->IsVisible(), !signedIn);
        EXPECT_EQ(Text(hub, "you"), " ") << "no time anywhere: no own line";
        G().manager->PopGameState();
        G().manager->DeleteGameState("MenuState");
        Frames(1);
        hub_.reset();
    }
}

// The board waits for the sign-in and 500 ms before it asks the service.
TEST_F(Records, TheBoardWaitsForTheSignInAndHalfASecond) {
    script_.authorizingPolls = 1000;
    states::MenuState& hub = Selected("Beach", "Track1");
    // 40 frames are 1000 ms, twice the half second, so by now the sign-in alone holds the board
    // back.
    Frames(40);
    EXPECT_TRUE(script_.boards.Reloads().empty());
    EXPECT_TRUE(hub.GetTrackSelection()->GetSpriteByName("load-indicator")->IsVisible());
    script_.authorizingPolls = 0;
    Frames(1);
    // The scripted service reports no update under way, so the repeats need not wait for one
    // another and all three requests fall into a single frame.
    EXPECT_EQ(script_.boards.Reloads().size(), 3u) << "an empty board: asked, then asked twice again";
}

// The board type is kept per track under the track's guid key; a track never toggled shows the
// public board.
TEST_F(Records, TheBoardTypeIsKeptPerTrack) {
    states::MenuState& hub = Selected("Beach", "Track1");
    Settle();
    EXPECT_EQ(script_.boards.lastKind, "public");
    auto toggle = hub.GetTrackSelection()->GetButtonByName("toggle-type");
    EXPECT_TRUE(toggle->IsToggled()) << "toggled is the public board";
    // Network time stays at 0, so the content task is still waiting and adds no write of its own;
    // the count moves only when a board type is stored.
    const int writes = script_.writes;
    hub.SetTrackRecordLabels("Beach_Track1", "social");
    Settle();
    EXPECT_EQ(script_.writes, writes + 1);
    EXPECT_EQ(script_.boards.lastKind, "social");
    EXPECT_FALSE(toggle->IsToggled());
    // The pointer is kept for the Moon_Track9 check below, so a new type has to be added to this
    // table rather than to a replacement.
    TablePtr types = G().data->GetTable("guids")->GetTable("leaderboardType");
    EXPECT_EQ(types->GetText(GuidKey("Beach_Track1")), "social");
    hub.SelectTrack("Track2", "Beach");
    Settle();
    EXPECT_EQ(script_.boards.lastKind, "public") << "the other track keeps its own type";
    EXPECT_TRUE(toggle->IsToggled());
    hub.SelectTrack("Track1", "Beach");
    Settle();
    EXPECT_EQ(script_.boards.lastKind, "social");
    EXPECT_EQ(script_.writes, writes + 1) << "reading a type writes nothing";
    // A track without an identifier keeps its type under its own name, read and written alike.
    hub.SetTrackRecordLabels("Moon_Track9", "social");
    Settle();
    EXPECT_EQ(types->GetText("guid_Moon_Track9"), "social");
    // Without a kind the stored one is looked up. Had the read used another key than the write,
    // the board would come back as public.
    hub.SetTrackRecordLabels("Moon_Track9");
    Settle();
    EXPECT_EQ(script_.boards.lastKind, "social");
}

// Selecting a track fills the selection screen; a locked track locks the race button.
TEST_F(Records, SelectingATrackFillsTheScreen) {
    struct Case {
        const char* area;
        const char* track;
        bool medal;  // the win that opens the beach
        bool locked;
    };
    const Case cases[] = {{"Beach", "Track1", true, false},
                          {"Beach", "Track1", false, true},
                          {"Fennokhouse", "Track1", false, false},  // open from the start
                          {"Beach", "Track2", true, true}};
    states::MenuState& hub = Push();
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.area) + "/" + c.track + (c.medal ? " open" : ""));
        // One hub and one save serve all the cases, so without this the medal of the first case
        // would still open the beach in the second, which expects it locked.
        G().data->Ensure("guids")->Ensure("medals")->Clear();
        if (c.medal) HoldMedal("medal_Fennokhouse_Track4_win");
        hub.SelectTrack(c.track, c.area);
        // A locked track is selected all the same: the area goes into the save, the track into the
        // globals, and only the play buttons show the lock.
        EXPECT_EQ(G().data->GetText("selectedArea"), c.area);
        EXPECT_EQ(G().global->GetTable("selectedTrack")->GetText("uid"), c.track);
        EXPECT_EQ(hub.GetTrackSelection()->ArePlayButtonsLocked(), c.locked);
        EXPECT_EQ(Text(hub, "area-label"),
                  G().localizer->GetString(
                      G().global->GetTable("world")->GetTable("areas")->GetTable(c.area)->GetText("name")));
        EXPECT_EQ(hub.GetTrackSelection()->GetSpriteByName("current-track")->GetTextureName(),
                  std::string("tracks/") + c.area + "/tracks.png");
    }
}

// A race started from the hub ends the first-game lesson for good before the postcard shows.
TEST_F(Records, StartingARaceEndsTheFirstGameLesson) {
    HoldMedal("medal_Fennokhouse_Track4_win");
    states::MenuState& hub = Selected("Beach", "Track1");
    // Both have to hold beforehand, or the checks after the start would pass without the race
    // having ended anything.
    ASSERT_TRUE(Tutorials()->GetBool("firstGame"));
    ASSERT_TRUE(hub.GetTasks().Has("first-game-tutorial"));
    // No frame runs after this call, so the flag, the two tasks and the loading screen must all be
    // settled before it returns.
    hub.StartPlayState("single");
    EXPECT_FALSE(Tutorials()->GetBool("firstGame"));
    EXPECT_FALSE(hub.GetTasks().Has("first-game-tutorial"));
    EXPECT_TRUE(hub.GetTasks().Has(states::MenuState::kStartTask));
    EXPECT_TRUE(hub.GetLoadingScreen()->IsVisible());
}

// "next" after a race selects the following open track; after the last open one it keeps the
// selection.
TEST_F(Records, NextSelectsTheFollowingOpenTrack) {
    // No hub is pushed here: the step to the next track works on the save and the globals alone.
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    HoldMedal("medal_Fennokhouse_Track4_win");
    // Winning the first beach track opens the second; with the Fennokhouse medal alone Track2
    // would stay locked and the first step would already fail.
    HoldMedal("medal_Beach_Track1_win");
    TrackCatalogue::SelectTrack(c, "Track1", std::string("Beach"));
    EXPECT_TRUE(MenuRace::SelectNextTrack());
    EXPECT_EQ(G().global->GetTable("selectedTrack")->GetText("uid"), "Track2");
    EXPECT_EQ(G().data->GetText("selectedArea"), "Beach");
    EXPECT_FALSE(MenuRace::SelectNextTrack()) << "Track3 is locked (and not built)";
    EXPECT_EQ(G().global->GetTable("selectedTrack")->GetText("uid"), "Track2");
}

}  // namespace
}  // namespace Vesk::testing
