/*
 * Drives the kitchen's cooking under a fake clock and checks jam, ingredients, the save on disk
 * and the displayed texts frame by frame. Most tests put a batch into the save or press the cook
 * button, build the kitchen with Make, let SetCurrentTime pick up the saved state, then call Frame
 * to run the queued tasks. Fixture members such as net_, online_, view_ and tasks_ stand for the
 * outside world, so a test has to set them before the call that reads them. Two tests use no
 * fixture and pin the plain rules for batch size and pots.
 */
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "KitchenTestSupport.h"
#include "engine/core/Error.h"

namespace Vesk::testing {
namespace {

// A file that cannot be opened gives an empty string, so a missing golden file fails the
// comparison instead of being skipped.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The timeline as a person reads it: runs of count-down texts and of count sounds folded into
// their first and last line.
std::string Fold(const std::vector<std::string>& lines) {
    // At most one run is open at a time, kept as its kind, first line, last line and count. Lines
    // that belong to no run are copied unchanged and in order.
    std::vector<std::string> out;
    std::string runKind, runFirst, runLast;
    int runCount = 0;
    // Closes the open run, and does nothing when the count is 0, so it can be called before every
    // line that breaks a run. A run of 1800 lines becomes the first, "... 1798 more ..." and the
    // last; a run of two still prints "... 0 more ...".
    auto flush = [&] {
        if (runCount == 1) out.push_back(runFirst);
        if (runCount > 1)
            out.push_back(runFirst + "\n  ... " + std::to_string(runCount - 2) + " more ...\n" + runLast);
        runCount = 0;
        runKind.clear();
    };
    for (const auto& line : lines) {
        // Drops the first word so that the kind depends only on the event. Without a space, find
        // gives npos, npos + 1 wraps to 0 and the whole line is kept.
        const std::string what = line.substr(line.find(' ') + 1);
        std::string kind;
        // rfind with position 0 is a prefix test. A loading line joins a run only if it also holds
        // one of the two count-down words, so other loading texts keep a line of their own.
        if (what.rfind("loading ", 0) == 0 &&
            (what.find(" eifv0y") != std::string::npos || what.find(" pcl5sv") != std::string::npos))
            kind = "loading";
        if (what.rfind("sound data/game/sounds/count-score-menu.mp3", 0) == 0) kind = "sound";
        // Only directly neighbouring lines of one kind fold. A sound between two count-down texts
        // ends the first run and starts another.
        if (!kind.empty() && kind == runKind) {
            runLast = line;
            ++runCount;
            continue;
        }
        flush();
        if (!kind.empty()) {
            runKind = kind;
            runFirst = runLast = line;
            runCount = 1;
        } else {
            out.push_back(line);
        }
    }
    // The last run has no following line to close it, so without this call it would be lost.
    flush();
    std::string s;
    for (const auto& l : out) s += l + "\n";
    return s;
}

// A batch is the smaller of what is held and the pot's size, rounded down to whole hundreds: 730
// in the small pot is capped to 500, and 1199.5 in the large one gives 1100. Negative amounts and
// NaN give 0. The cap has to come before the conversion to int, since 1.0e300 does not fit in one.
TEST(KitchenAmount, ABatchTakesWholeJarsUpToThePotsSize) {
    struct Case {
        const char* pot;
        double held;
        int amount;
    };
    const Case cases[] = {
        {"small", 499, 400},
        {"small", 500, 500},
        {"small", 730, 500},
        {"small", 99, 0},
        {"small", 100, 100},
        {"small", 0, 0},
        {"small", -40, 0},
        {"medium", 850, 800},
        {"medium", 799, 700},
        {"large", 1250, 1200},
        {"large", 1199.5, 1100},
        {"large", 1.0e300, 1200},
        {"small", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KitchenCooking::Amount(c.held, KitchenPot::Get(c.pot)), c.amount) << c.pot << " " << c.held;
}

// An unknown name yields the small pot, so callers get a usable pot for whatever the save holds.
TEST(KitchenPots, TheThreePotsAndAnUnknownName) {
    EXPECT_EQ(KitchenPot::Get("small").size, 500);
    EXPECT_EQ(KitchenPot::Get("medium").cookTime, 225);
    EXPECT_EQ(KitchenPot::Get("large").boiling, "boilingLarge");
    EXPECT_EQ(KitchenPot::Get("large").next, "");
    EXPECT_EQ(KitchenPot::Get("gigantic").name, "small");
    // cookTime is seconds per jar and a jar takes 100 ingredients. For the medium pot that is 225
    // * 800 / 100 = 1800; by the same sum the small pot needs 360 s per jar and the large one 150
    // s.
    for (const char* p : {"small", "medium", "large"})
        EXPECT_EQ(KitchenPot::Get(p).cookTime * KitchenPot::Get(p).size / 100, 1800)
            << "a full pot takes 30 min";
}

// Follows one full small pot from the button to the fifth jar, first through chosen values and
// then through the whole folded timeline, so that a change in the order of events shows up too.
TEST_F(KitchenTest, GoldenTimelineOfASmallPot) {
    net_ = 1000;
    Player()->Set("ingredients", 500);
    Player()->Set("jam", 0);
    Player()->Set("totalJam", 0);
    view_.tutorial = true;
    Make();
    kitchen_->SetCurrentTime();
    kitchen_->PressCook();
    ASSERT_TRUE(tasks_.Has(KitchenCooking::kCookingTask));
    Frame(1000);
    // The start lies two seconds after the press, 1000 + 2, to leave room for the fill. The end is
    // 1002 + 5 * 360 = 2802.
    EXPECT_EQ(Kitchen()->GetNumber("startTime"), 1002);
    EXPECT_EQ(Kitchen()->GetNumber("targetTime"), 2802);
    EXPECT_EQ(Kitchen()->GetNumber("cookedJamTotal"), 5);
    EXPECT_EQ(Kitchen()->GetNumber("remainingJam"), 5);

    // The jam held at every count-down text.
    std::vector<std::pair<std::string, double>> ticks;
    std::string lastText;
    // The frame limit ends the loop if the batch never finishes; the assertion after it then
    // reports the failure.
    while (tasks_.Has(KitchenCooking::kCookingTask) && frame_ < 5000) {
        Frame(1000);
        // Stores a text only when it changes, with the jam held after that same frame, so each
        // entry shows whether a jar came with that tick.
        if (view_.loading != lastText) ticks.emplace_back(view_.loading, Player()->GetNumber("jam"));
        lastText = view_.loading;
    }
    ASSERT_FALSE(tasks_.Has(KitchenCooking::kCookingTask));
    // Counting from 1800 down to 0 gives 1801 texts. This must stay an assertion, because front
    // and back below need a list that is not empty.
    ASSERT_GE(ticks.size(), 1801u);
    EXPECT_EQ(ticks.front().first, "30 pcl5sv 0 eifv0y");
    // Returns -1 for a text that never appeared, which no expected jam count can match.
    auto jamAt = [&](const std::string& text) {
        for (const auto& [t, jam] : ticks)
            if (t == text) return jam;
        return -1.0;
    };
    // A jar comes at the ticks that show 1439, 1079, 719 and 359 seconds, not a tick earlier.
    EXPECT_EQ(jamAt("24 pcl5sv 0 eifv0y"), 0);
    EXPECT_EQ(jamAt("23 pcl5sv 59 eifv0y"), 1);
    EXPECT_EQ(jamAt("18 pcl5sv 0 eifv0y"), 1);
    EXPECT_EQ(jamAt("17 pcl5sv 59 eifv0y"), 2);
    EXPECT_EQ(jamAt("11 pcl5sv 59 eifv0y"), 3);
    EXPECT_EQ(jamAt("6 pcl5sv 0 eifv0y"), 3);
    EXPECT_EQ(jamAt("5 pcl5sv 59 eifv0y"), 4);
    EXPECT_EQ(jamAt("0 eifv0y"), 4);
    // Jar k comes at 1800 - 360 * k - 1 seconds left: 1439 for the first, 359 for the fourth. The
    // fifth would fall on -1, which is never shown, so the end of the batch delivers it.
    EXPECT_EQ(ticks.back().first, "u5islx") << "the fifth jar one frame after the tick that shows 0";
    EXPECT_EQ(ticks.back().second, 5);
    EXPECT_EQ(Player()->GetNumber("totalJam"), 5);
    EXPECT_EQ(Player()->GetNumber("ingredients"), 0);
    for (const char* k : {"startTime", "targetTime", "cookedJamTotal", "remainingJam"})
        EXPECT_EQ(Disk()->GetTable("player")->GetTable("kitchen")->GetNumber(k), 0) << k;
    EXPECT_EQ(Disk()->GetTable("player")->GetNumber("jam"), 5);
    EXPECT_EQ(achievements_.CountOf("jarOf", "jam"), 5);
    // Each jar submits the new total by itself, so five jars make five submits and the last
    // carries 5.
    ASSERT_EQ(boards_.submits.size(), 5u);
    EXPECT_EQ(boards_.submits.back().score, 5);
    EXPECT_EQ(boards_.submits.back().guid, "boardMostJam");
    EXPECT_EQ(view_.cookTime, "--");

    const std::string got = Fold(view_.lines);
    const std::string golden = SourcePath("tests/game/kitchen/small-pot-batch.timeline");
    // With the variable set, the golden file is overwritten before it is read, so the comparison
    // below then passes with any timeline. The temporary stream closes at the end of the
    // statement, which puts the text on disk in time for ReadFile.
    if (std::getenv("FENNOK_UPDATE_GOLDEN")) std::ofstream(golden) << got;
    EXPECT_EQ(got, ReadFile(golden));
}

// Loads batches of different ages and watches three ticks. Before the end, overdue jars come one
// per tick: at 900 s two of five are due, which gives 1, 2, 2. After the end the rest comes at
// once. In the medium pot the first jar is due at 225 + 1 = 226 s, so it arrives on the first
// tick.
TEST_F(KitchenTest, ResumedBatches) {
    struct Case {
        std::string name;
        std::string pot;
        int total, remaining;
        double elapsed;                // seconds since the batch's start
        std::vector<double> jamAfter;  // jam delivered after frames 1, 2, 3
        bool cookingAfter3;            // still cooking after frame 3
    };
    const std::vector<Case> cases = {
        {"5 jars, 2 delivered, 3 hours later: the rest at once", "small", 5, 3, 10800, {3, 3, 3}, false},
        {"half time, none delivered: one jar per tick to catch up", "small", 5, 5, 900, {1, 2, 2}, true},
        {"just started", "small", 5, 5, 0, {0, 0, 0}, true},
        {"one jar comes only at the end", "small", 1, 1, 0, {0, 0, 0}, true},
        {"one second left: 1, then 0, then the end", "small", 5, 1, 1799, {0, 0, 1}, false},
        {"due now: the tick of 0 and the end", "small", 5, 2, 1800, {1, 2, 2}, false},
        {"medium pot, 8 jars, after 226 s", "medium", 8, 8, 226, {1, 1, 1}, true},
        {"large pot, 12 jars, all but one passed", "large", 12, 12, 1700, {1, 2, 3}, true},
        {"nothing left to deliver", "small", 5, 0, 1000, {0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases are still cooking when they end. Clearing the tasks keeps such a batch from
        // running on into the next case and from answering its Has check.
        tasks_.Clear();
        kitchen_.reset();
        data_ = ReadSaveData();
        // Starting from 10 rather than 0 shows that jars are added to the player's stock and do
        // not replace it.
        Player()->Set("jam", 10);
        Player()->Set("totalJam", 10);
        SaveBatch(c.total, c.remaining, c.elapsed, c.pot);
        achievements_.Clear();
        Make();
        kitchen_->SetCurrentTime();
        std::vector<double> jam;
        for (int i = 0; i < 3; ++i) {
            Frame(1000);
            jam.push_back(Player()->GetNumber("jam") - 10);
        }
        EXPECT_EQ(jam, c.jamAfter);
        EXPECT_EQ(tasks_.Has(KitchenCooking::kCookingTask), c.cookingAfter3);
        EXPECT_EQ(Player()->GetNumber("totalJam") - 10, jam.back());
        // Late jars count for the achievement one by one, even when several are delivered in the
        // same frame.
        EXPECT_EQ(achievements_.CountOf("jarOf", "jam"), static_cast<int>(jam.back()));
        if (!c.cookingAfter3) {
            EXPECT_EQ(Disk()->GetTable("player")->GetTable("kitchen")->GetNumber("startTime"), 0);
        }
    }
}

// The ingredients leave the save together with the batch's times, while the fill is only a
// display. Stopping halfway must therefore neither hand them back nor take them again.
TEST_F(KitchenTest, ARestartDuringTheFillTakesTheIngredientsExactlyOnce) {
    net_ = 1000;
    Player()->Set("ingredients", 730);
    Make();
    kitchen_->PressCook();
    Frame(500);
    Frame(500);  // one second into the two-second fill
    ASSERT_TRUE(tasks_.Has(KitchenCooking::kCookingTask));
    auto disk = Disk();
    EXPECT_EQ(disk->GetTable("player")->GetNumber("ingredients"), 230) << "paid in the batch's own save";
    EXPECT_EQ(disk->GetTable("player")->GetTable("kitchen")->GetNumber("startTime"), 1002);
    EXPECT_EQ(disk->GetTable("player")->GetTable("kitchen")->GetNumber("cookedJamTotal"), 5);
    // Halfway through the fill the label has dropped by half of 500: 730 - 250 = 480, although the
    // player already holds only 230.
    EXPECT_EQ(view_.ing, "480") << "the fill only counts the labels down";

    Restart();
    EXPECT_EQ(Player()->GetNumber("ingredients"), 230);
    ASSERT_TRUE(tasks_.Has(KitchenCooking::kCookingTask)) << "the batch is kept and resumes";
    Frame(1000);
    // The clock stands at 1001 and the batch ends at 2802, so 1801 s are left, one more than the
    // full cooking time.
    EXPECT_EQ(view_.loading, "30 pcl5sv 1 eifv0y") << "1801 s: the count-down starts after the fill";
    FramesWhileCooking();
    EXPECT_EQ(Player()->GetNumber("jam"), 5);
    EXPECT_EQ(Player()->GetNumber("ingredients"), 230);
    EXPECT_EQ(Disk()->GetTable("player")->GetNumber("ingredients"), 230);
    EXPECT_EQ(Disk()->GetTable("player")->GetNumber("jam"), 5);
}

// SetCurrentTime may be called while a fresh batch is still filling. It has to carry on with that
// batch: the 500 ingredients are taken once and all five jars still come.
TEST_F(KitchenTest, AHubResumeDuringTheFillKeepsThePaidBatch) {
    Player()->Set("ingredients", 500);
    Make();
    kitchen_->PressCook();
    Frame(1000);
    kitchen_->SetCurrentTime();  // a race started and ended at once
    EXPECT_EQ(Player()->GetNumber("ingredients"), 0);
    FramesWhileCooking();
    EXPECT_EQ(Player()->GetNumber("jam"), 5);
    EXPECT_EQ(Player()->GetNumber("ingredients"), 0);
}

// The fraction is the time left over the batch's length, held between 0 and 1: 900 / 1800 = 0.5. A
// length of zero or less and a NaN give 0. The width uses 1 - fraction, so the bar grows as the
// time runs out.
TEST_F(KitchenTest, TheLoadingBarStaysInItsFrame) {
    Make();
    struct Case {
        double start, target, remaining;
        double fraction;
    };
    const Case cases[] = {
        {1000, 2800, 900, 0.5}, {1000, 2800, 1800, 1},
        {1000, 2800, 0, 0},     {1000, 2800, 5000, 1},
        {1000, 2800, -50, 0},   {1000, 1000, 10, 0},
        {1000, 900, 10, 0},     {1000, 2800, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        Kitchen()->Set("startTime", c.start);
        Kitchen()->Set("targetTime", c.target);
        const double f = kitchen_->AnimateLoading(c.remaining);
        EXPECT_EQ(f, c.fraction) << c.start << " " << c.target << " " << c.remaining;
        EXPECT_DOUBLE_EQ(view_.barWidth, KitchenCooking::kBarFullWidth * (1 - c.fraction));
    }
}

// A saved batch counts only if its fields are numbers, its end follows its start within a bounded
// time, its total is a whole number above zero and the jars left lie between 0 and that total. One
// broken rule drops the whole batch. In the half jar case the 180 s do fit half of 360 s, so the
// fractional count alone has to be refused.
TEST_F(KitchenTest, ADamagedSavedBatchIsDropped) {
    struct Case {
        const char* name;
        Value start, target, total, remaining;
    };
    const Case cases[] = {
        {"text start", Value("abc"), Value(2800), Value(5), Value(5)},
        {"negative start", Value(-5), Value(2800), Value(5), Value(5)},
        {"negative jars left", Value(1000), Value(2800), Value(5), Value(-1)},
        {"more jars left than cooked", Value(1000), Value(2800), Value(5), Value(1.0e9)},
        {"half a jar", Value(1000), Value(1180), Value(0.5), Value(0.5)},
        {"no jars", Value(1000), Value(2800), Value(0), Value(0)},
        {"end before start", Value(1000), Value(900), Value(5), Value(5)},
        {"endless batch", Value(1000), Value(1.0e12), Value(5), Value(5)},
        {"text jars", Value(1000), Value(2800), Value(5), Value("x")},
        {"no end", Value(1000), Value(), Value(5), Value(5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tasks_.Clear();
        kitchen_.reset();
        // Emptied for each case, so the message found below has to come from this case's own
        // batch.
        log_.Clear();
        data_ = ReadSaveData();
        Player()->Set("jam", 7);
        Kitchen()->Set("startTime", c.start);
        Kitchen()->Set("targetTime", c.target);
        Kitchen()->Set("cookedJamTotal", c.total);
        Kitchen()->Set("remainingJam", c.remaining);
        Make();
        kitchen_->SetCurrentTime();
        EXPECT_TRUE(log_.Contains("KitchenInterface: damaged saved batch dropped"));
        for (int i = 0; i < 3; ++i) Frame(1000);
        EXPECT_FALSE(tasks_.Has(KitchenCooking::kCookingTask));
        EXPECT_EQ(Player()->GetNumber("jam"), 7) << "no jam from a damaged batch";
        // All four fields are zeroed on disk, including those that held good values, so the next
        // start finds no trace of the batch.
        auto k = Disk()->GetTable("player")->GetTable("kitchen");
        for (const char* key : {"startTime", "targetTime", "cookedJamTotal", "remainingJam"})
            EXPECT_EQ(k->Get(key), Value(0)) << key;
        EXPECT_TRUE(view_.cookVisible);
    }
}

// Without network time a saved batch is shown but does not advance. The label comes from the jars
// left, 3 * 100 of 500, and a waiting task keeps looking for the time.
TEST_F(KitchenTest, OfflineWithJarsWaitingThenTheTimeArrives) {
    online_ = false;
    SaveBatch(5, 3, 600);
    Make();
    kitchen_->SetCurrentTime();
    EXPECT_TRUE(view_.offline);
    EXPECT_EQ(view_.potLabel, "300 / 500");
    EXPECT_EQ(view_.loading, "9zoeh4");
    EXPECT_EQ(view_.potAnimation, "boilingSmall");
    EXPECT_FALSE(view_.cookVisible);
    EXPECT_TRUE(view_.banner);
    EXPECT_TRUE(tasks_.Has(KitchenCooking::kWaitTask));
    Frame();
    Frame();
    EXPECT_TRUE(tasks_.Has(KitchenCooking::kWaitTask));
    EXPECT_FALSE(tasks_.Has(KitchenCooking::kCookingTask));

    online_ = true;
    // This frame lets the waiting task see the time and hand over to the cooking task. The
    // count-down text replaces the offline one only in the next frame.
    Frame();
    EXPECT_FALSE(tasks_.Has(KitchenCooking::kWaitTask));
    EXPECT_TRUE(tasks_.Has(KitchenCooking::kCookingTask));
    EXPECT_FALSE(view_.offline);
    Frame();
    EXPECT_NE(view_.loading, "9zoeh4");
}

TEST_F(KitchenTest, OfflineWithoutABatch) {
    online_ = false;
    Player()->Set("ingredients", 50);
    Make();
    kitchen_->SetCurrentTime();
    EXPECT_TRUE(view_.cookVisible);
    EXPECT_TRUE(view_.cookActive) << "offline, the button stays active whatever is held";
    EXPECT_EQ(view_.potLabel, "0 / 500");
    // Clears the traces of SetCurrentTime, so the offline state and the waiting task checked below
    // must come from the button press.
    tasks_.Clear();
    view_.offline = false;
    kitchen_->PressCook();
    EXPECT_TRUE(view_.offline);
    EXPECT_TRUE(tasks_.Has(KitchenCooking::kWaitTask));
}

// The press only queues the task; the time is needed when that task first runs. If it is gone by
// then, the batch ends before anything is paid, and unlike a press made while offline it leaves no
// waiting task.
TEST_F(KitchenTest, TimeLostBeforeTheButtonsTaskRunsShowsOfflineWithoutRetry) {
    Player()->Set("ingredients", 300);
    Make();
    kitchen_->PressCook();
    online_ = false;
    Frame();
    EXPECT_TRUE(view_.offline);
    EXPECT_FALSE(tasks_.Has(KitchenCooking::kWaitTask));
    EXPECT_FALSE(tasks_.Has(KitchenCooking::kCookingTask));
    EXPECT_EQ(Player()->GetNumber("ingredients"), 300);
}

TEST_F(KitchenTest, TooFewIngredientsCookNothing) {
    Player()->Set("ingredients", 99);
    Make();
    kitchen_->SetIngredients();
    EXPECT_FALSE(view_.cookActive);
    // Calls Cook directly, past the inactive button, to show that the amount is checked there as
    // well: 99 rounds down to no jar.
    kitchen_->Cook(true);
    EXPECT_FALSE(tasks_.Has(KitchenCooking::kCookingTask));
    Player()->Set("ingredients", 100);
    kitchen_->SetIngredients();
    EXPECT_TRUE(view_.cookActive);
}

// The count-down follows the clock and does not replay missed ticks. The five-second jump becomes
// visible one frame later: 100, 99, then 99 - 5 = 94 seconds.
TEST_F(KitchenTest, AStalledFrameDropsTheMissedSeconds) {
    SaveBatch(5, 5, 1700);  // 100 s left
    Make();
    kitchen_->SetCurrentTime();
    Frame(1000);
    EXPECT_EQ(view_.loading, "1 pcl5sv 40 eifv0y");
    Frame(5000);
    EXPECT_EQ(view_.loading, "1 pcl5sv 39 eifv0y");
    Frame(1000);
    EXPECT_EQ(view_.loading, "1 pcl5sv 34 eifv0y") << "1 and 4 skipped";
}

// Times are fixed when a batch starts, so a new pot changes only the label's size: four jars left
// read as 400 of 800.
TEST_F(KitchenTest, AnUpgradeDuringABatchKeepsItsTimes) {
    SaveBatch(5, 5, 0);
    Make();
    kitchen_->SetCurrentTime();
    Frame();
    const double target = Kitchen()->GetNumber("targetTime");
    Kitchen()->Set("currentPot", "medium");
    kitchen_->SetCurrentPot("medium");
    // Long enough for the first jar at 361 s, too short for the second at 721 s.
    for (int i = 0; i < 400; ++i) Frame();
    EXPECT_EQ(Kitchen()->GetNumber("targetTime"), target);
    EXPECT_EQ(Player()->GetNumber("jam"), 1);
    EXPECT_EQ(view_.potLabel, "400/800");
}

// Jam and the cleared batch must reach the disk together. With two writes, a stop between them
// could leave the jars credited and the batch still open, and they would be paid again.
TEST_F(KitchenTest, TheEndCreditsAndClosesTheBatchInOneWrite) {
    SaveBatch(5, 3, 10800);
    Player()->Set("jam", 0);
    Make(false);
    kitchen_->SetCurrentTime();
    // Reset after SetCurrentTime so that only the writes of the final frame are counted. The three
    // late jars also share a single submit.
    writes_ = 0;
    Frame();
    EXPECT_EQ(writes_, 1);
    auto disk = Disk();
    EXPECT_EQ(disk->GetTable("player")->GetNumber("jam"), 3);
    EXPECT_EQ(disk->GetTable("player")->GetTable("kitchen")->GetNumber("remainingJam"), 0);
    EXPECT_EQ(disk->GetTable("player")->GetTable("kitchen")->GetNumber("startTime"), 0);
    EXPECT_EQ(achievements_.CountOf("jarOf", "jam"), 0) << "no manager yet: no steps";
    EXPECT_EQ(boards_.submits.size(), 1u);
    EXPECT_EQ(view_.potLabel, "0/500");
    EXPECT_EQ(view_.loading, "u5islx");
}

TEST_F(KitchenTest, AnUnknownSavedPotIsTheSmallOne) {
    Kitchen()->Set("currentPot", "cauldron");
    Make();
    EXPECT_EQ(kitchen_->CurrentPot().name, "small");
    EXPECT_TRUE(log_.Contains("KitchenInterface: unknown pot in the save, the small pot is used"));
}

TEST_F(KitchenTest, MissingParametersRaise) {
    // Only two of the parameters are set, and the constructor itself must throw. If it returns
    // normally, FAIL ends the test.
    KitchenCooking::Def def;
    def.data = data_;
    def.networkTime = [] { return 0.0; };
    try {
        KitchenCooking k(def);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Missing parameter: `menuState` required by kitchen interface.");
    }
}

}  // namespace
}  // namespace Vesk::testing
