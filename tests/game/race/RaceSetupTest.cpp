/*
 * Builds single races from save data and the shipped catalogue and checks the outcome: track
 * locks, the bots with their names and markers, the update prompt, the double score flag and who
 * may run. The RaceSetup fixture fills the globals and services. Tests then change the save or the
 * catalogue, call MakeSingleRace for a Def, and construct a PlayState from it. That order matters:
 * save changes come before the Def, and replaced runs come before the PlayState. The tests at the
 * end need no fixture and call RaceEntrance directly on small tables of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/menus/UpdateInterface.h"
#include "game/progression/CharacterData.h"
#include "game/race/EnemyRunner.h"
#include "game/race/PlayerEntry.h"
#include "game/race/RaceEntrance.h"
#include "game/race/SingleRace.h"
#include "game/raceui/GameInterface.h"
#include "game/runs/RunStore.h"
#include "game/save/DataTable.h"
#include "game/states/PlayState.h"
#include "game/ui/Button.h"
#include "game/ui/SceneServices.h"
#include "platform/files/FileUtils.h"
#include "support/RaceGlobals.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// A run straight along the start line's height from the start to past the finish in `ms`; its
// first second is a jump, so it is heard where the player stands.
states::PlayState::RunForBot StraightRun(double startX, double finishX, double ms, int score) {
    auto frames = std::make_shared<RunFrames>();
    // Frames lie 400/3, about 133.3 ms, apart. The extra 1 keeps a frame that falls on the very
    // end despite rounding: 52000 ms is 390 steps, and the summed fractions may land slightly
    // above it.
    for (double t = 0; t <= ms + 1; t += 400.0 / 3) {
        RunFrame f;
        f.t = t;
        // Progress is linear in t and aims 2 beyond the finish line at t = ms, not at the line
        // itself.
        f.x = startX + (finishX + 2 - startX) * (t / ms);
        f.y = 20;
        // Six frames, from about 267 to 933 ms, carry the jump value 2; the rest carry 1.
        f.a = t > 200 && t < 1000 ? 2 : 1;
        frames->push_back(f);
    }
    return {frames, ms, score};
}

// A run store that holds nothing and keeps nothing: the race's opponents are the test's runs.
class NoRuns : public RunStore {
public:
    TablePtr ReadIndex() override { return nullptr; }
    // Writes report success while dropping the data, so a caller that saves a run sees no failure.
    // Reads and deletes report that there is no such file.
    bool WriteIndex(const TablePtr&) override { return true; }
    bool WriteRunFile(const std::string&, const std::string&, std::string&) override { return true; }
    bool ReadRunFile(const std::string&, std::string&) override { return false; }
    bool DeleteRunFile(const std::string&) override { return false; }
};

// A single race set up the way the game sets it up (save data, catalogue, identifiers, character
// records), over save states of the table below.
class RaceSetup : public ::testing::Test {
protected:
    void SetUp() override {
        testing::SetUpRaceGlobals(saves_.Path());

        Localizer::Def def;
        def.languages = Table::Make({{"en", testing::SourcePath("data/game/translations/en.xml")}});
        def.data = Table::Make({{"selectedLanguage", "en"}});
        def.deviceLanguage = "en";
        {
            // The capture lasts only for this block, so just the log output of loading the
            // translations is caught and later messages are left alone.
            testing::LogCapture quiet;
            localizer_ = std::make_unique<Localizer>(def);
        }
        ResetServices();
        // Both services capture this fixture, which is why TearDown resets them before the fixture
        // goes away.
        Services().translate = [this](const std::string& key) { return localizer_->GetString(key); };
        Services().playSound = [this](const std::string& file) { sounds_.push_back(file); };
        SetDelta(25);
    }
    void TearDown() override {
        ResetServices();
        ResetGlobals();
        platform::SetWritablePath("");
        SetDelta(0);
    }

    // Searches every world for the Beach area, so the tests need not know which world holds it.
    // The result is the catalogue's own table, so a value set on it is what the race setup reads
    // later. Null if no world has Beach.
    static TablePtr BeachTrack1() {
        for (const auto& [key, world] : G().global->GetTable("worlds")->Entries())
            if (TablePtr areas = world.AsTable()->GetTable("areas"))
                if (TablePtr beach = areas->GetTable("Beach"))
                    return beach->GetTable("tracks")->GetTable("Track1");
        return nullptr;
    }

    testing::TempDir saves_;
    std::unique_ptr<Localizer> localizer_;
    // The file names passed to the playSound service, in the order of the calls.
    std::vector<std::string> sounds_;
};

// Each row plays one race from the save data to the first jumps: it checks the Def, swaps in known
// runs, lets the entrance play out and then compares every opponent with its character record.
TEST_F(RaceSetup, SaveStatesGiveTheLockTheNextTrackAndTheBots) {
    struct Case {
        std::string name;
        std::vector<std::string> held;  // medals in the save data
        std::string character;          // the player's selected character
        double spawnX;                  // the catalogue's spawn x of Beach/Track1
        unsigned seed;
        bool locked, noNext;
    } cases[] = {
        // The only open track of a fresh save (Fennokhouse/Track1) is the one to go on to.
        {"fresh save: the track is still locked", {}, "fennoktroll", 0, 3, true, false},
        {"open track, the next one closed", {"medal_Fennokhouse_Track4_win"}, "pirra", 0, 5, false, true},
        {"open track, the next one open too",
         {"medal_Fennokhouse_Track4_win", "medal_Beach_Track1_win"},
         "magrel",
         4,
         8,
         false,
         false},
        {"another draw of the bots", {"medal_Fennokhouse_Track4_win"}, "whimpet", 0, 21, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs fresh globals, since the medals, the selected character and the spawn x
        // would otherwise carry over to the next one. The framework has already called SetUp once,
        // so even the first row tears down first.
        TearDown();
        SetUp();
        for (const std::string& medal : c.held) testing::HoldMedal(medal);
        G().data->Set("selectedCharacterId", c.character);
        // Written to the catalogue before MakeSingleRace, because the spawn point is expected to
        // reach the player through the race's setup.
        BeachTrack1()->Ensure("spawn")->Set("x", c.spawnX);

        Manager manager;
        SingleRaceRequest request;
        request.manager = &manager;
        request.seed = c.seed;
        request.runStore = std::make_shared<NoRuns>();
        states::PlayState::Def def = MakeSingleRace(request);
        // The Fennokhouse/Track4 medal opens Beach/Track1, and the Beach/Track1 medal opens the
        // track after it. So the second row has no next track, while the third, holding both
        // medals, has one.
        EXPECT_EQ(def.rewardBase.trackLocked, c.locked);
        EXPECT_EQ(def.noNextTrack, c.noNext);
        // The ball prize's difficulty comes from the catalogue.
        EXPECT_EQ(def.rewardBase.ballDifficulty, 1);
        ASSERT_TRUE(def.characters);
        ASSERT_FALSE(def.players.empty());
        ASSERT_TRUE(def.players.front().character);
        EXPECT_EQ(def.players.front().character->GetId(), c.character);

        const double startX = def.track->GetStartLine().x, finishX = def.track->GetFinishLine().x;
        // Three runs give three opponents, a field of four with the player. They are laid out on
        // this track's own start and finish lines and have to be in the Def before the PlayState
        // is constructed from it.
        def.runs = {StraightRun(startX, finishX, 47000, 12), StraightRun(startX, finishX, 52000, 9),
                    StraightRun(startX, finishX, 61000, 4)};
        auto race = std::make_shared<states::PlayState>(def);
        states::PlayState* state = race.get();
        // Runners appear at the track's spawn point.
        EXPECT_DOUBLE_EQ(state->GetPlayer()->GetX(), c.spawnX);
        // The HUD starts with what the player carries.
        ASSERT_TRUE(state->GetInterface());
        EXPECT_EQ(state->GetInterface()->GetDisplayScore(), "4");
        manager.LoadGameState("PlayState", race);
        manager.PushGameState("PlayState");
        // Leaves the state in the manager's hands, so state is valid only until the exit at the
        // end of the row.
        race.reset();

        std::vector<std::string> labelsBeforeTheWalk;
        // Allows up to 1600 frames, 40 seconds of race time, for the entrance. The labels are read
        // once, on the first frame that finds all three opponents present, because by the race
        // phase they have faded out.
        for (int frame = 0; frame < 40 * 40 && state->GetPhase() != "race"; ++frame) {
            if (labelsBeforeTheWalk.empty() && state->GetOpponents().size() == 3)
                for (const auto& o : state->GetOpponents())
                    if (auto* e = dynamic_cast<EnemyRunner*>(o.get()))
                        labelsBeforeTheWalk.push_back(e->GetEnemy()->GetNameLabel()->GetString());
            manager.Update();
            manager.CollectDeleted();
        }
        ASSERT_EQ(state->GetPhase(), "race");
        ASSERT_EQ(state->GetOpponents().size(), 3u);

        std::set<std::string> characters;
        const double a = Units::GetAspectCoefficient();
        for (std::size_t i = 0; i < state->GetOpponents().size(); ++i) {
            const auto& o = state->GetOpponents()[i];
            SCOPED_TRACE(o->GetCharacterId());
            // The record is looked up by the opponent's id and then supplies the expected name,
            // marker height and animation file, so the checks hold whichever bots the seed draws.
            auto record = PlayerEntry::FindCharacter(*def.characters, o->GetCharacterId());
            ASSERT_TRUE(record);
            EXPECT_TRUE(record->SpawnForBots());
            // magrel is kept from the bots in every row, also when the player does not run as
            // magrel. The player's own character is barred as well.
            EXPECT_NE(o->GetCharacterId(), "magrel");
            EXPECT_NE(o->GetCharacterId(), c.character);
            characters.insert(o->GetCharacterId());
            // Named by the character's name key; what shows over its head is the translation.
            EXPECT_EQ(o->GetName(), record->GetName());
            auto* runner = dynamic_cast<EnemyRunner*>(o.get());
            ASSERT_TRUE(runner);
            const auto& enemy = runner->GetEnemy();
            // Guards the index: a missing label stops the test here instead of reading past the
            // end of the vector.
            ASSERT_LT(i, labelsBeforeTheWalk.size());
            EXPECT_EQ(labelsBeforeTheWalk[i], localizer_->GetString(record->GetName()));
            EXPECT_NE(labelsBeforeTheWalk[i], record->GetName());
            EXPECT_NE(labelsBeforeTheWalk[i], record->GetId());
            // The name faded out on the walk to the start line.
            EXPECT_FALSE(enemy->GetNameLabel()->IsVisible());
            // Marker: the colour of its place in the list, over the character's own head.
            const RaceEntrance::RunnerColour& colour = RaceEntrance::Colour(static_cast<int>(i) + 2);
            ASSERT_TRUE(enemy->GetIndicator());
            // Opponents take places 2 to 4, so the first is red, the second blue and the third
            // yellow. Place 1, green, is given to no opponent.
            EXPECT_EQ(enemy->GetIndicatorColor(), colour.color);
            EXPECT_EQ(enemy->GetIndicator()->GetRect(), colour.rect);
            // The record's y is divided by the aspect coefficient to get the scene height, the
            // same conversion that the spawn point goes through.
            EXPECT_DOUBLE_EQ(enemy->GetIndicator()->GetY(), record->GetIndicatorCoordinates().y / a);
            EXPECT_EQ(enemy->GetJsonFile(), record->GetJsonFile());
        }
        // A set drops repeats, so a size of 3 proves that no two opponents share a character.
        EXPECT_EQ(characters.size(), 3u);

        // The opponents' first jumps are heard: they run beside the player.
        for (int frame = 0; frame < 60; ++frame) {
            // 60 frames are 1.5 seconds, enough to pass the jump that the runs make between 0.2
            // and 1 second.
            manager.Update();
            manager.CollectDeleted();
        }
        EXPECT_GT(std::count(sounds_.begin(), sounds_.end(), "data/game/sounds/jump1.mp3"), 0);
        state->ButtonAction(2);
        manager.CollectDeleted();
    }
}

TEST_F(RaceSetup, TheUpdatePromptWaitsHiddenAndLeavesUpwardsOnCancel) {
    Manager manager;
    SingleRaceRequest request;
    request.manager = &manager;
    request.seed = 2;
    request.runStore = std::make_shared<NoRuns>();
    // The race is never loaded into the manager, so its tasks move only when the test calls
    // ResumeAll. Being declared after the manager, it is also destroyed before it.
    auto race = std::make_shared<states::PlayState>(MakeSingleRace(request));
    const auto& prompt = race->GetUpdateInterface();
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(prompt->IsVisible());
    EXPECT_EQ(prompt->GetLocalZ(), 20);
    EXPECT_EQ(prompt->GetParent(), race->GetRoot());

    // As the sign-in shows it.
    prompt->SetVisible(true);
    prompt->SetY(0);
    auto cancel = prompt->GetButtonByName("cancel");
    const Vec2 size = cancel->GetContentSize();
    // The touch has to land in scene coordinates, so the middle of the button's content is taken
    // through its transform, wherever the prompt stands. The prompt must be shown and moved to 0
    // before this is worked out.
    const Vec2 at = cancel->NodeToSceneTransform().Apply({size.x / 2, size.y / 2});
    TouchEvent touch{1, at.x, at.y};
    ASSERT_TRUE(cancel->OnTouchBegan(touch));
    cancel->OnTouchEnded(touch);
    ASSERT_TRUE(race->Tasks().Has("hideUpdateInterface"));

    double lowest = 0;
    for (int frame = 0; frame < 40 && race->Tasks().Has("hideUpdateInterface"); ++frame) {
        race->Tasks().ResumeAll();
        // Up is towards smaller y: the prompt slides from 0 to -1. Only visible frames count, so
        // the minimum describes what a player would see. The loop is capped at 40 frames in case
        // the task never ends.
        if (prompt->IsVisible()) lowest = std::min(lowest, prompt->GetY());
    }
    EXPECT_FALSE(race->Tasks().Has("hideUpdateInterface"));
    EXPECT_FALSE(race->Tasks().Has("hideUpdateInterface2"));
    EXPECT_DOUBLE_EQ(lowest, -1);  // it went all the way up before it was put away
    // Once hidden, the prompt rests at 2 and not at the -1 where its slide ended.
    EXPECT_DOUBLE_EQ(prompt->GetY(), 2);
    EXPECT_FALSE(prompt->IsVisible());
}

// A video watched before an earlier race that was left early must not double the next one: the
// flag counts only when it is set once this race is built (the postcard's video).
TEST_F(RaceSetup, ALeftOverDoubleScoreFlagDoesNotDoubleTheNextRace) {
    Manager manager;
    SingleRaceRequest request;
    request.manager = &manager;
    request.seed = 2;
    request.runStore = std::make_shared<NoRuns>();
    G().global->Set("doubleScoreAfterTrack", true);
    states::PlayState::Def def = MakeSingleRace(request);
    EXPECT_FALSE(def.rewardBase.doubleScore);
    auto race = std::make_shared<states::PlayState>(std::move(def));
    // The stale flag has to be gone once the race is built. If it stayed set, it could not be told
    // apart from one set by this race's own video.
    EXPECT_FALSE(G().global->GetBool("doubleScoreAfterTrack"));
}

TEST_F(RaceSetup, DeclinedAndDisconnectedPlayersDoNotRun) {
    using Entry = states::PlayState::Entry;
    CharacterList list = GameCharacters();
    // The entries below use records 0 to 3, so at least four characters are needed.
    ASSERT_TRUE(list && list->size() > 3);
    auto record = [&list](std::size_t i) { return (*list)[i]; };
    // The id is left empty on purpose: the character record alone has to identify the runner.
    Entry declined{"Ann", "", true, record(1)};
    declined.declined = true;
    Entry gone{"Bo", "", true, record(2)};
    gone.disconnected = true;
    const Entry me{"Player", "", false, record(0)};
    const Entry friendly{"Cy", "", true, record(3)};
    const Entry noCharacter{"Di", "", true};
    struct Case {
        std::string name;
        std::vector<Entry> players;
        int count;            // runners of a "friends" race
        // An empty text means that construction must succeed. In the second row the runner who
        // stays stands between two who are dropped, so filtering cannot simply stop at the first
        // one refused.
        std::string refused;  // the construction's error, if any
    } cases[] = {
        {"all stay", {me, friendly}, 2, ""},
        {"a declined and a disconnected one are dropped", {me, declined, friendly, gone}, 2, ""},
        {"one without a character is dropped", {me, noCharacter}, 1, ""},
        {"nobody left", {declined, gone, noCharacter}, 0, "0 is not enough players, should be at least 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        states::PlayState::Def def;
        def.gameType = "friends";
        def.players = c.players;
        def.physicsPlayer = false;
        // Both outcomes are checked in either case: a race that should have been refused fails on
        // refused.empty(), and an unexpected Error fails because its text is compared with an
        // empty one.
        try {
            states::PlayState race(def);
            EXPECT_TRUE(c.refused.empty());
            // The friends race is not filled up with bots: one player left over gives a count of
            // 1, which is still enough to run.
            EXPECT_EQ(race.GetParticipantCount(), c.count);
            // The record names the character, whatever id the entry carried.
            EXPECT_EQ(race.GetPlayer()->GetCharacterId(), c.players.front().character->GetId());
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.refused);
        }
    }
}

TEST_F(RaceSetup, TheShippedCharactersKeepMagrelFromTheBots) {
    CharacterList list = GameCharacters();
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->empty());
    for (const auto& record : *list) {
        SCOPED_TRACE(record->GetId());
        // The flag must match in both directions, so this also fails when another character is
        // kept back by mistake.
        EXPECT_EQ(record->SpawnForBots(), record->GetId() != "magrel");
        EXPECT_NE(record->GetName(), record->GetId());
        // A translation equal to its key counts as missing, so each shipped name needs a real
        // entry in the loaded language.
        EXPECT_NE(localizer_->GetString(record->GetName()), record->GetName());
        EXPECT_FALSE(record->GetJsonFile().empty());
    }
}

// The character choice for bots, on records of our own.
TEST(RaceEntranceCharacters, BotsNeverTakeATakenOrAKeptBackCharacter) {
    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_string("<characters>"
                        "<a labelname=\"ka\" guidName=\"g\"/>"
                        "<b labelname=\"kb\" guidName=\"g\" noBotSpawn=\"false\"/>"
                        "<c labelname=\"kc\" guidName=\"g\"/>"
                        "<d guidName=\"g\" noBotSpawn=\"true\"/>"
                        "<e guidName=\"g\"/>"
                        "</characters>"));
    // All five records share the guid name "g", so one entry in the table is enough for them.
    auto guids = Table::Make({{"g", Table::Make({{"guid", "gg"}})}});
    std::vector<std::shared_ptr<const CharacterData>> all;
    for (auto& r : CharacterData::ListFromXml(doc.document_element(), guids)) all.push_back(r);
    // b is kept back just like d, although its attribute reads "false", and e can be picked
    // without a labelname. Picks follow list order: with a taken and one place, b is passed over
    // and c is chosen. With c taken, three places yield only a and e.
    struct Case {
        std::string name;
        std::set<std::string> taken;
        int places;
        std::vector<std::string> picked;
    } cases[] = {
        {"three places", {}, 3, {"a", "c", "e"}},
        {"the player's own is left out", {"c"}, 3, {"a", "e"}},
        {"fewer places than characters", {"a"}, 1, {"c"}},
        {"no place", {}, 0, {}},
        {"a place count below zero", {}, -2, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const auto& r : RaceEntrance::PickBotCharacters(all, c.taken, c.places))
            got.push_back(r->GetId());
        EXPECT_EQ(got, c.picked) << c.name;
    }
}

TEST(RaceEntranceSpawn, TheSelectedTracksSpawnPointOverTheAspect) {
    // Wraps the spawn table the way a selected track holds it. A null spawn leaves the key out
    // altogether instead of storing an empty value.
    auto selection = [](TablePtr spawn) {
        auto track = Table::Make();
        if (spawn) track->Set("spawn", spawn);
        return Table::Make({{"track", track}});
    };
    // Coordinates are divided by the aspect, so x 3 and y 15 over 0.75 become 4 and 20. Numbers
    // written as text are accepted, while "far" and true fall back to 0 and 20. Each coordinate
    // falls back by itself: with only y 10 over 0.5, x is 0 and y is 20.
    struct Case {
        std::string name;
        TablePtr selected;
        double a, x, y;
    } cases[] = {
        {"no selection", nullptr, 1, 0, 20},
        {"a track without a spawn point", selection(nullptr), 1, 0, 20},
        {"numbers", selection(Table::Make({{"x", 3}, {"y", 18}})), 1, 3, 18},
        {"texts, over a 4:3 aspect", selection(Table::Make({{"x", "3"}, {"y", "15"}})), 0.75, 4, 20},
        {"only y", selection(Table::Make({{"y", 10}})), 0.5, 0, 20},
        {"what is no number", selection(Table::Make({{"x", "far"}, {"y", true}})), 1, 0, 20},
    };
    for (const Case& c : cases) {
        const RaceEntrance::Point p = RaceEntrance::SpawnPoint(c.selected, c.a);
        EXPECT_DOUBLE_EQ(p.x, c.x) << c.name;
        EXPECT_DOUBLE_EQ(p.y, c.y) << c.name;
    }
}

TEST(RaceEntranceColours, FourRunnersFourColours) {
    // Places 1 to 4 have a colour each, and a place outside that range gets the yellow of place 4,
    // as the rows for 5 and 0 show. The rectangles are 0.125 squares at x 0.375 or 0.5 and y 0.25
    // or 0.375, so no two colours share one.
    struct Case {
        int k;
        std::string color;
        double x, y;
    } cases[] = {{1, "green", 0.375, 0.25}, {2, "red", 0.5, 0.375},   {3, "blue", 0.375, 0.375},
                 {4, "yellow", 0.5, 0.25},  {5, "yellow", 0.5, 0.25}, {0, "yellow", 0.5, 0.25}};
    for (const Case& c : cases) {
        const RaceEntrance::RunnerColour& colour = RaceEntrance::Colour(c.k);
        EXPECT_EQ(colour.color, c.color) << c.k;
        EXPECT_EQ(colour.rect, (Rect{c.x, c.y, 0.125, 0.125})) << c.k;
    }
}

}  // namespace
}  // namespace Vesk
