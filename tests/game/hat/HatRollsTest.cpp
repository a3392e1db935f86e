/*
 * Tests HatRolls, which turns random draws and the counters in a save into prizes. The fixture
 * shares its save table, task table, recording hub and draw queue with the hat that Make builds,
 * so a test can change them and read the outcome back from the same objects. The early tests
 * script the draws and expect exact prizes, the payment tests step the task table with a fixed
 * frame time, and the last two run the seeded generator to check rules and repeatability over many
 * rolls.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <set>

#include "HatTestSupport.h"
#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/core/TaskTable.h"
#include "engine/system/Util.h"
#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

// One row of the scripted table. Rows are filled by position, so a field added or moved in the
// middle shifts the meaning of the values after it; the defaults at the end let a row stop early
// when those totals stay 0.
struct DrawCase {
    std::string name;
    bool firstRollPending = false;  // tutorials.firstRoll absent
    int goodRoll = 0, reRoll = 0, missedRoll = 0;
    std::vector<std::string> owned;  // character ids held
    int tracksWon = 0;               // the first n tracks of the table are won
    int ruby = 0;
    bool rubyEarned = false;
    // The script must match exactly: a missing draw fails in the draw callback, and a leftover one
    // fails after the roll.
    std::vector<int> draws;  // every draw of the roll, in order (shuffles keep the list order)
    // expected
    std::vector<std::string> prizes;
    int goodAfter, reAfter, missedAfter;
    // A total after the roll, not a gain: the row that starts with a ruby in hand and wins a track
    // still expects 1.
    int rubyAfter = 0;
    double emeraldAfter = 0, ingredientsAfter = 0;
};

// The callbacks built in Make capture this fixture, and the hat gets raw pointers to tasks_ and
// hub_, so a hat must not outlive the test that made it.
class HatRollsTest : public ::testing::Test {
protected:
    TablePtr guids_ = HatGuids();
    TablePtr data_ = HatSave();
    TaskTable tasks_;
    RecordingHatHub hub_;
    // Counts calls of the write callback, including one made while the hat is being constructed.
    int writes_ = 0;
    std::deque<int> draws_;
    LogCapture log_;

    // Takes data_ and guids_ as they stand at the call, so a test that swaps in another save has
    // to do it first. With scripted false, def.random stays unset and the hat uses the game's own
    // generator.
    std::unique_ptr<HatRolls> Make(bool scripted = true) {
        HatRolls::Def def;
        def.data = data_;
        def.guids = guids_;
        def.characters = HatCharacters(guids_);
        def.tasks = &tasks_;
        def.hub = &hub_;
        def.write = [this](const TablePtr&) {
            ++writes_;
            return true;
        };
        if (scripted) {
            def.random.draw = [this](int lo, int hi) {
                EXPECT_FALSE(draws_.empty())
                    << "a draw between " << lo << " and " << hi << " was not scripted";
                // EXPECT_FALSE records the failure but carries on, and front() on an empty deque
                // is undefined. Returning lo gives the roll a value within its range so it can
                // finish.
                if (draws_.empty()) return lo;
                const int r = draws_.front();
                draws_.pop_front();
                // A scripted value outside the requested range means the row's draws are out of
                // step with the roll, for example a band value landing where an ingredient index
                // from 1 to 5 is wanted.
                EXPECT_GE(r, lo);
                EXPECT_LE(r, hi);
                return r;
            };
            // With the order untouched, the first candidate still to be won is the one taken,
            // which is why the rows can name c1, r1 or Cloud1 without a draw for the choice.
            def.random.shuffle = [](std::vector<std::size_t>&) {};
        }
        return std::make_unique<HatRolls>(std::move(def));
    }
    TablePtr Hat() { return data_->GetTable("player")->GetTable("hat"); }
    TablePtr Player() { return data_->GetTable("player"); }
};

// The first two draws are r1 and r2. An r1 of 146 with goodRoll below 2, or r2 of 3 with
// missedRoll at 4, leads to a character band: 50 is common, 51 rare, 81 epic. Otherwise the third
// draw picks the kind: 139 is a track, 140 to 180 ingredients, 181 an emerald if reRoll is 0.
// Ingredients take one more draw for the amount, where 1 gives 525 and 5 gives 700.
TEST_F(HatRollsTest, ScriptedDraws) {
    // With the commons gone, the common band depends on the tracks. While one is missing, 50 leads
    // to a fresh draw, and 100 then gives River; with all 11 won, the band gives r1 without
    // another draw.
    const std::vector<std::string> allCommon = {"c1", "c2", "c3"};
    // Traced for {146, 4, 70, 17, 150, 2}: 146 passes the main test, 70 is the rare band, no rare
    // or common is left, 17 loses the ruby chance, 150 falls to ingredients and 2 picks 550.
    const std::vector<std::string> allButE = {"c1", "c2", "c3", "r1", "r2"};
    // With e1 held as well, the epic band has no character to give and draws for the ruby, which
    // 18 wins.
    const std::vector<std::string> all = {"c1", "c2", "c3", "r1", "r2", "e1"};
    // clang-format off
    const std::vector<DrawCase> cases = {
        {"first roll on a new save: one common character", true, 0, 0, 0, {}, 0, 0, false,
         {200, 4}, {"character c1 (first)"}, 1, 0, 0},
        {"first roll, every common owned: a rare one", true, 0, 0, 0, allCommon, 0, 0, false,
         {1, 3}, {"character r1 (first)"}, 1, 0, 0},
        {"first roll with missedRoll 5: the gift and a character roll", true, 0, 0, 5, {}, 0, 0, false,
         {1, 3, 10}, {"character c1 (first)", "character c2"}, 2, 0, 0},
        {"first roll with nothing left to give goes on to the ordinary draw", true, 0, 0, 0, all, 0, 0, false,
         {1, 3, 1}, {"track Cloud1"}, 0, 0, 0},
        {"r1 146 with goodRoll 0 passes the main test: epic", false, 0, 0, 0, {}, 0, 0, false,
         {146, 4, 81}, {"character e1"}, 1, 0, 0},
        {"r1 146, rare band", false, 1, 1, 2, {}, 0, 0, false,
         {146, 4, 51}, {"character r1"}, 2, 0, 0},
        {"r1 145 misses the main test: a track", false, 0, 0, 0, {}, 0, 0, false,
         {145, 4, 139}, {"track Cloud1"}, 0, 0, 0},
        {"r 140 is neither a track nor an emerald: ingredients", false, 1, 0, 1, {}, 0, 0, false,
         {1, 3, 140, 1}, {"ingredients 525"}, 0, 0, 2, 0, 0, 525},
        {"r 180 ingredients, largest amount", false, 0, 0, 0, {}, 0, 0, false,
         {1, 3, 180, 5}, {"ingredients 700"}, 0, 0, 1, 0, 0, 700},
        {"r 181 with reRoll 0: an emerald", false, 0, 0, 0, {}, 0, 0, false,
         {1, 3, 181}, {"emerald"}, 0, 1, 1, 0, 1},
        {"a second emerald needs a character or ingredients between", false, 0, 1, 1, {}, 0, 0, false,
         {1, 3, 200, 3}, {"ingredients 600"}, 0, 0, 2, 0, 0, 600},
        {"goodRoll 2 blocks the main test", false, 2, 0, 0, {}, 0, 0, false,
         {200, 4, 181}, {"emerald"}, 2, 1, 1, 0, 1},
        {"missedRoll 4 and r2 3 force the character roll", false, 2, 0, 4, {}, 0, 0, false,
         {1, 3, 60}, {"character r1"}, 3, 0, 0},
        {"missedRoll 4 and r2 4 do not", false, 0, 0, 4, {}, 0, 0, false,
         {1, 4, 2}, {"track Cloud1"}, 0, 0, 0},
        {"missedRoll 3 never forces", false, 2, 0, 3, {}, 0, 0, false,
         {1, 3, 139}, {"track Cloud1"}, 2, 0, 0},
        {"common band with every common owned and a track missing: on to a track", false, 0, 0, 5, allCommon, 3,
         0, false, {1, 3, 50, 100}, {"track River"}, 0, 0, 0},
        {"common band with every track won falls back to rare", false, 0, 0, 5, allCommon, 11, 0, false,
         {1, 3, 1}, {"character r1"}, 1, 0, 0},
        {"epic owned: the rare fallback", false, 0, 0, 0, {"e1"}, 0, 0, false,
         {146, 4, 100}, {"character r1"}, 1, 0, 0},
        {"epic band finds the epic before any ruby draw", false, 0, 0, 0, allButE, 0, 0, false,
         {146, 4, 90}, {"character e1"}, 1, 0, 0},
        {"epic band with every character owned: the ruby at 18", false, 0, 0, 0, all, 0, 0, false,
         {146, 4, 90, 18}, {"ruby"}, 0, 0, 0, 1},
        {"rare band with rare and common owned: ruby chance lost at 17, ingredients", false, 0, 0, 0, allButE, 0, 0,
         false, {146, 4, 70, 17, 150, 2}, {"ingredients 550"}, 0, 0, 1, 0, 0, 550},
        {"rare band: ruby won at 20", false, 0, 0, 0, allButE, 0, 0, false,
         {146, 4, 55, 20}, {"ruby"}, 0, 0, 0, 1},
        {"ruby held: no second ruby, no ruby draw", false, 0, 0, 0, allButE, 0, 1, false,
         {146, 4, 55, 1}, {"track Cloud1"}, 0, 0, 0, 1},
        {"ruby spent: rubyEarned keeps it from coming again", false, 0, 0, 0, allButE, 0, 0, true,
         {146, 4, 55, 20, 1}, {"track Cloud1"}, 0, 0, 0, 0},
        {"every track won: r below 140 gives ingredients", false, 0, 0, 0, {}, 11, 0, false,
         {1, 3, 1, 4}, {"ingredients 650"}, 0, 0, 1, 0, 0, 650},
    };
    // clang-format on
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh save for each row, since a roll changes counters, unlock marks and totals in
        // place.
        data_ = HatSave();
        TablePtr player = data_->GetTable("player");
        if (c.firstRollPending) player->GetTable("tutorials")->Remove("firstRoll");
        player->GetTable("hat")->Set("goodRoll", c.goodRoll);
        player->GetTable("hat")->Set("reRoll", c.reRoll);
        player->GetTable("hat")->Set("missedRoll", c.missedRoll);
        for (const auto& id : c.owned) data_->GetTable("guids")->GetTable("pc")->Set("guid_pc" + id, true);
        // Follows table order, so 3 marks entries 0 to 2 and leaves River as the first track to
        // win. The count must not exceed the table's 11 entries.
        for (int i = 0; i < c.tracksWon; ++i)
            data_->GetTable("guids")->GetTable("hat")->Set("guid_track" + HatRolls::TrackTable()[i].uid,
                                                           true);
        player->Set("ruby", c.ruby);
        player->Set("rubyEarned", c.rubyEarned);
        // Replaces the queue rather than adding to it, so draws left by a failed row do not spill
        // into the next.
        draws_.assign(c.draws.begin(), c.draws.end());
        auto hat = Make();
        // Construction writes the save when a ruby is held but not yet marked as earned. Resetting
        // here makes the check below count writes from the roll alone.
        writes_ = 0;
        std::vector<std::string> prizes;
        for (const auto& p : hat->Draw()) prizes.push_back(PrizeText(p));
        EXPECT_EQ(prizes, c.prizes);
        EXPECT_TRUE(draws_.empty()) << draws_.size() << " scripted draws left over";
        EXPECT_EQ(Hat()->GetNumber("goodRoll"), c.goodAfter);
        EXPECT_EQ(Hat()->GetNumber("reRoll"), c.reAfter);
        EXPECT_EQ(Hat()->GetNumber("missedRoll"), c.missedAfter);
        EXPECT_EQ(player->GetNumber("ruby"), c.rubyAfter);
        EXPECT_EQ(player->GetNumber("emerald"), c.emeraldAfter);
        EXPECT_EQ(player->GetNumber("ingredients"), c.ingredientsAfter);
        // Holds for the pending rows too, including the one where every character is owned and no
        // gift could be given.
        EXPECT_TRUE(player->GetTable("tutorials")->GetBool("firstRoll"));
        EXPECT_GE(writes_, 1);
    }
}

// Three rolls on one hat, each building on the state the last one left.
TEST_F(HatRollsTest, PrizesReachTheHubAndTheSave) {
    data_->GetTable("player")->GetTable("tutorials")->Remove("firstRoll");
    draws_ = {200, 4};
    auto hat = Make();
    hat->Draw();
    EXPECT_EQ(hub_.calls, std::vector<std::string>{"EnableCharacter c1 c1hat-unlock"});
    EXPECT_TRUE(data_->GetTable("guids")->GetTable("pc")->GetBool("guid_pcc1"));

    // The first-roll gift is used up now, so r1 of 1 misses the main test and the third draw of 1
    // falls in the track range.
    hub_.calls.clear();
    draws_ = {1, 3, 1};
    hat->Draw();
    EXPECT_EQ(hub_.calls, std::vector<std::string>{"EnableTrack Cloud1 ec95lh auvn8n fennokHatTrack"});
    EXPECT_TRUE(data_->GetTable("guids")->GetTable("hat")->GetBool("guid_trackCloud1"));
    EXPECT_TRUE(log_.Contains("Hat guide: guid_trackCloud1"));

    hub_.calls.clear();
    draws_ = {146, 4, 60, 20};
    // Together with c1 from the first roll, this leaves no rare or common character. The 60 below
    // is the rare band, so the roll goes to the ruby draw, and 20 wins it although e1 is still
    // missing.
    for (const char* id : {"r1", "r2", "c2", "c3"})
        data_->GetTable("guids")->GetTable("pc")->Set(std::string("guid_pc") + id, true);
    hat->Draw();
    EXPECT_EQ(hub_.calls, (std::vector<std::string>{"EnableItem ruby 1", "GuideToMagrel"}));
    EXPECT_TRUE(log_.Contains("rare character"));
}

// Counts are taken from the unlock marks in the save, so marks set after construction show up at
// the next label update.
TEST_F(HatRollsTest, WonCountsAndAllDone) {
    auto hat = Make();
    HatCounts c = hat->UpdateUnlockLabels();
    EXPECT_EQ(c.charactersText, "0/6");
    EXPECT_EQ(c.tracksText, "0/11");
    EXPECT_EQ(c.rubyText, "0/1");
    EXPECT_FALSE(hat->AllDone());

    for (const char* id : {"c1", "r2", "e1", "j1"})
        data_->GetTable("guids")->GetTable("pc")->Set(std::string("guid_pc") + id, true);
    c = hat->UpdateUnlockLabels();
    EXPECT_EQ(c.charactersText, "3/6");  // j1 is not a hat character

    for (const char* id : {"c2", "c3", "r1"})
        data_->GetTable("guids")->GetTable("pc")->Set(std::string("guid_pc") + id, true);
    for (const auto& t : HatRolls::TrackTable())
        data_->GetTable("guids")->GetTable("hat")->Set("guid_track" + t.uid, true);
    c = hat->UpdateUnlockLabels();
    // All 6 characters and all 11 tracks are marked here, so the ruby alone holds AllDone back.
    EXPECT_FALSE(hat->AllDone()) << "the ruby is still to be won";

    // The ruby won and already spent still counts.
    Player()->Set("rubyEarned", true);
    c = hat->UpdateUnlockLabels();
    EXPECT_EQ(c.rubyText, "1/1");
    EXPECT_TRUE(hat->AllDone());
    // More than enough for a roll, so the refusals below come from everything being won and not
    // from the price.
    Player()->Set("jam", 50);
    EXPECT_FALSE(hat->CanPayWithJam());
    EXPECT_FALSE(hat->PayWithJam());
    EXPECT_EQ(Player()->GetNumber("jam"), 50);
    Player()->Set("emerald", 1);
    EXPECT_TRUE(hat->CanPayWithEmerald()) << "the emerald roll stays usable";
}

// The mark is what keeps a ruby from being won again after it is spent, so a save that holds one
// without the mark is brought in line and written once, before any roll.
TEST_F(HatRollsTest, AHeldRubyMarksItEarnedAtConstruction) {
    Player()->Set("ruby", 1);
    auto hat = Make();
    EXPECT_TRUE(Player()->GetBool("rubyEarned"));
    EXPECT_EQ(writes_, 1);
    EXPECT_EQ(hat->UpdateUnlockLabels().rubyText, "1/1");
}

// A roll costs 5 jam: 4 is refused and left alone, while 10 becomes 5 at once, before the task has
// drawn anything.
TEST_F(HatRollsTest, PayingWithJamRunsOneRollTask) {
    Player()->Set("jam", 4);
    auto hat = Make();
    EXPECT_FALSE(hat->PayWithJam());
    EXPECT_EQ(Player()->GetNumber("jam"), 4);
    EXPECT_FALSE(tasks_.Has(HatRolls::kRollTask));

    Player()->Set("jam", 10);
    ASSERT_TRUE(hat->PayWithJam());
    EXPECT_EQ(Player()->GetNumber("jam"), 5);
    EXPECT_EQ(hub_.ribbons, 1);
    EXPECT_FALSE(hat->PayWithJam()) << "no second roll while one runs";
    EXPECT_FALSE(hat->PayWithEmerald());
    EXPECT_EQ(Player()->GetNumber("jam"), 5);

    // The draws can be scripted after paying because they are taken inside the task, not in
    // PayWithJam.
    draws_ = {1, 3, 1};
    // Each ResumeAll now counts as 100 ms. Five passes leave the queue untouched and the sixth
    // takes all three draws.
    SetDelta(100);
    for (int i = 0; i < 5; ++i) tasks_.ResumeAll();
    EXPECT_EQ(draws_.size(), 3u) << "the draw waits 500 ms";
    tasks_.ResumeAll();
    EXPECT_TRUE(draws_.empty());
    EXPECT_TRUE(data_->GetTable("guids")->GetTable("hat")->GetBool("guid_trackCloud1"));
    // The task stays alive after the draw: 19 more passes, 1900 ms, leave it running and the
    // twentieth ends it, which is when another roll can start.
    for (int i = 0; i < 19; ++i) tasks_.ResumeAll();
    EXPECT_TRUE(tasks_.Has(HatRolls::kRollTask));
    tasks_.ResumeAll();
    EXPECT_FALSE(tasks_.Has(HatRolls::kRollTask));
    EXPECT_TRUE(log_.Contains("Rolled times: 1"));
    EXPECT_EQ(hub_.calls.front(), "PlayHatAnimation unlock once");
    EXPECT_EQ(hub_.calls.back(), "PlayHatAnimation idle loop");
    // The frame time is not part of the fixture, so it is put back for the tests that follow.
    SetDelta(0);
}

// Two tasks in a row: the buying task takes the emerald on its first pass, starts the roll task
// and ends.
TEST_F(HatRollsTest, PayingWithAnEmeraldWaitsForItsTask) {
    auto hat = Make();
    EXPECT_FALSE(hat->PayWithEmerald());
    Player()->Set("emerald", 1);
    ASSERT_TRUE(hat->PayWithEmerald());
    EXPECT_FALSE(hat->PayWithEmerald()) << "blocked while the buying task waits";
    EXPECT_EQ(Player()->GetNumber("emerald"), 1) << "paid on the task's first run";
    SetDelta(100);
    tasks_.ResumeAll();
    EXPECT_EQ(Player()->GetNumber("emerald"), 0);
    EXPECT_FALSE(tasks_.Has(HatRolls::kEmeraldRollTask));
    EXPECT_TRUE(tasks_.Has(HatRolls::kRollTask));
    // Counted when the roll starts. No draws are scripted here, so a draw in this pass would have
    // failed the test.
    EXPECT_EQ(hat->RollsMade(), 1);
    SetDelta(0);
}

// Covers a negative number and a value of the wrong type. Read as 0, missedRoll cannot force a
// character with r2 of 3, so 150 gives ingredients and the counter goes from 0 to 1.
TEST_F(HatRollsTest, DamagedCountersReadAsZero) {
    Hat()->Set("goodRoll", -3);
    Hat()->Set("missedRoll", "lots");
    auto hat = Make();
    draws_ = {1, 3, 150, 1};
    hat->Draw();
    EXPECT_EQ(Hat()->GetNumber("goodRoll"), 0);
    EXPECT_EQ(Hat()->GetNumber("missedRoll"), 1);
    EXPECT_TRUE(log_.Contains("HatInterface: damaged roll counter missedRoll read as 0"));
}

TEST_F(HatRollsTest, ATrackWithoutAnIdentifierIsNoPrize) {
    // Has to come before Make, because the prize list is built from the identifiers at
    // construction.
    guids_->Remove("Hat_River");
    auto hat = Make();
    EXPECT_EQ(hat->Tracks().size(), 10u);
    EXPECT_TRUE(log_.Contains("HatInterface: no identifier Hat_River, the track is not a prize"));
    // The total shrinks with the list, so the label does not ask for a track that cannot be won.
    EXPECT_EQ(hat->UpdateUnlockLabels().tracksText, "0/10");
}

// Characters, tasks, hub and write are all left unset. The text is compared whole, so rewording
// the message breaks this test.
TEST_F(HatRollsTest, MissingParametersRaise) {
    HatRolls::Def def;
    def.data = data_;
    def.guids = guids_;
    try {
        HatRolls hat(def);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Missing parameter: `menuState` required by hat interface.");
    }
}

// Many rolls from random saves with the game's own seeded generator: whatever the save, the
// rules of the hat hold.
TEST_F(HatRollsTest, TenThousandSeededRollsKeepTheirInvariants) {
    // A generator of its own for building saves, so that setup takes no values from the one the
    // rolls use. Standard distributions may give different values on another library, which is one
    // reason to check rules here and not exact prizes.
    std::mt19937 saves(20260101);
    auto coin = [&](int percent) { return std::uniform_int_distribution<int>(1, 100)(saves) <= percent; };
    // Seeded once for the whole run, so the rolls of a given save depend on all those before it
    // and cannot be replayed alone.
    Util::SeedRandom(777);
    int rolls = 0;
    std::map<std::string, int> kinds;
    int twoPrizeRolls = 0;
    for (int s = 0; s < 500; ++s) {
        data_ = HatSave();
        TablePtr player = data_->GetTable("player");
        if (coin(30)) player->GetTable("tutorials")->Remove("firstRoll");
        // Counters as play leaves them, and now and then a damaged one.
        player->GetTable("hat")->Set("goodRoll", std::uniform_int_distribution<int>(0, 3)(saves));
        player->GetTable("hat")->Set("reRoll", std::uniform_int_distribution<int>(0, 1)(saves));
        player->GetTable("hat")->Set("missedRoll", std::uniform_int_distribution<int>(0, 6)(saves));
        if (coin(10)) player->GetTable("hat")->Set(coin(50) ? "goodRoll" : "missedRoll", -2);
        for (const char* id : {"c1", "c2", "c3", "r1", "r2", "e1"})
            if (coin(40)) data_->GetTable("guids")->GetTable("pc")->Set(std::string("guid_pc") + id, true);
        for (const auto& t : HatRolls::TrackTable())
            if (coin(50)) data_->GetTable("guids")->GetTable("hat")->Set("guid_track" + t.uid, true);
        // The second coin is tossed if the first fails: about 20% of saves hold a ruby, 16% have
        // only the earned mark and 64% have neither.
        if (coin(20))
            player->Set("ruby", 1);
        else if (coin(20))
            player->Set("rubyEarned", true);
        auto hat = Make(false);
        // Lives for the 20 rolls of one save. The prefixes keep a character and a track with the
        // same id apart.
        std::set<std::string> won;
        for (int r = 0; r < 20; ++r, ++rolls) {
            SCOPED_TRACE("save " + std::to_string(s) + " roll " + std::to_string(r));
            // Draw changes the save in place and player points into it, so the earlier state needs
            // a deep copy.
            const TablePtr before = data_->DeepCopy();
            const bool giftDue = !player->GetTable("tutorials")->Get("firstRoll").Truthy();
            const int writesBefore = writes_;
            const auto prizes = hat->Draw();
            int gifts = 0;
            for (const auto& p : prizes) gifts += p.firstRoll ? 1 : 0;
            const std::size_t ordinary = prizes.size() - static_cast<std::size_t>(gifts);
            // No gift is also allowed when one was due, since a save may already hold every
            // character.
            if (gifts == 0) {
                EXPECT_EQ(prizes.size(), 1u) << "exactly one prize per roll";
            } else {
                EXPECT_TRUE(giftDue);
                EXPECT_LE(ordinary, 1u) << "the first roll's gift and at most the forced roll's prize";
                if (ordinary == 1) ++twoPrizeRolls;
            }
            EXPECT_GT(writes_, writesBefore) << "every roll is saved";
            double emeraldGain = 0, ingredientGain = 0;
            for (const auto& p : prizes) {
                // The first word of the text is the kind: "ingredients 525" counts as
                // "ingredients". "ruby" has no space, so find returns npos and substr keeps the
                // whole word.
                ++kinds[PrizeText(p).substr(0, PrizeText(p).find(' '))];
                if (p.kind == HatPrize::Kind::Character) {
                    EXPECT_FALSE(before->GetTable("guids")->GetTable("pc")->GetBool("guid_pc" + p.id))
                        << p.id;
                    EXPECT_TRUE(data_->GetTable("guids")->GetTable("pc")->GetBool("guid_pc" + p.id));
                    // Also catches a gift and a forced prize naming the same character in one
                    // roll, which the check against the earlier copy would let through.
                    EXPECT_TRUE(won.insert("c:" + p.id).second) << "won twice: " << p.id;
                } else if (p.kind == HatPrize::Kind::Track) {
                    EXPECT_FALSE(before->GetTable("guids")->GetTable("hat")->GetBool("guid_track" + p.id))
                        << p.id;
                    EXPECT_TRUE(won.insert("t:" + p.id).second) << "won twice: " << p.id;
                } else if (p.kind == HatPrize::Kind::Ruby) {
                    EXPECT_EQ(before->GetTable("player")->GetNumber("ruby"), 0);
                    EXPECT_FALSE(before->GetTable("player")->GetBool("rubyEarned"));
                    EXPECT_TRUE(won.insert("ruby").second);
                } else if (p.kind == HatPrize::Kind::Emerald) {
                    EXPECT_LT(before->GetTable("player")->GetTable("hat")->GetNumber("reRoll"), 1);
                    emeraldGain += 1;
                } else {
                    EXPECT_TRUE(p.amount == 525 || p.amount == 550 || p.amount == 600 || p.amount == 650 ||
                                p.amount == 700)
                        << p.amount;
                    ingredientGain += p.amount;
                }
            }
            // Run for every roll, so it also shows that the total stays put when no emerald was
            // won.
            EXPECT_EQ(player->GetNumber("emerald") - before->GetTable("player")->GetNumber("emerald"),
                      emeraldGain);
            EXPECT_EQ(player->GetNumber("ingredients") - before->GetTable("player")->GetNumber("ingredients"),
                      ingredientGain);
            EXPECT_LE(player->GetNumber("ruby"), 1);
            EXPECT_GE(player->GetNumber("ruby"), 0);
            for (const char* k : {"goodRoll", "reRoll", "missedRoll"}) {
                // The default of -1 makes a missing counter fail too. Saves given -2 must have
                // been repaired by their first roll.
                const double v = player->GetTable("hat")->GetNumber(k, -1);
                EXPECT_GE(v, 0) << k;
            }
            EXPECT_LE(player->GetTable("hat")->GetNumber("reRoll"), 1) << "never two emeralds in a row";
            // Stops at the first broken roll, whose save and roll number are in the trace, instead
            // of repeating the failure thousands of times.
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_EQ(rolls, 10000);
    // Every kind of prize came up, and the forced roll after a first-roll gift did too.
    for (const char* k : {"character", "ruby", "track", "emerald", "ingredients"})
        EXPECT_GT(kinds[k], 0) << k;
    // Without this, the two-prize branch above could go untested while the test still passed.
    EXPECT_GT(twoPrizeRolls, 0);
}

TEST_F(HatRollsTest, TheSameSeedGivesTheSameRolls) {
    auto run = [&] {
        data_ = HatSave();
        data_->GetTable("player")->GetTable("tutorials")->Remove("firstRoll");
        // Both runs need the same generator state as well as the same save; without reseeding, the
        // second would carry on where the first stopped.
        Util::SeedRandom(4242);
        auto hat = Make(false);
        std::vector<std::string> out;
        for (int i = 0; i < 60; ++i)
            for (const auto& p : hat->Draw()) out.push_back(PrizeText(p));
        return out;
    };
    const auto a = run();
    const auto b = run();
    EXPECT_EQ(a, b);
    // Each draw gives at least one prize, and a first-roll gift can add one more, so 60 is the
    // lower limit.
    EXPECT_GE(a.size(), 60u);
}

}  // namespace
}  // namespace Vesk::testing
