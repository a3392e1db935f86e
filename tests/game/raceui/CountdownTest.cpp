/*
 * Feeds the race countdown and the race clock with hand-picked frame times and checks what each
 * frame yields. Describe flattens the steps returned by one Advance call into a short string, so a
 * table row can state them as text. Both classes carry time over from call to call, so the rows of
 * a case depend on their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/race/Countdown.h"
#include "game/race/RaceClock.h"

namespace Vesk {
namespace {

using Step = Countdown::Step;

// Steps are joined in the order taken, so the comparison checks order as well as content; an empty
// string means that the frame took no step.
std::string Describe(const std::vector<Step>& steps) {
    std::string out;
    for (Step s : steps) {
        if (!out.empty()) out += ",";
        switch (s) {
            case Step::HideGetSet:
                out += "hide";
                break;
            case Step::Three:
                out += "3";
                break;
            case Step::Two:
                out += "2";
                break;
            case Step::One:
                out += "1";
                break;
            case Step::Start:
                out += "go";
                break;
        }
    }
    return out;
}

struct Frame {
    double ms;
    bool skip;
    std::string steps;  // what this frame takes
};

// Each row gives the length of one frame, not the time since the start. The sums show the edges:
// hide, 3 and 2 come after more than 1000, 2000 and 3000 ms, while 1 and go come on reaching 4000
// and 5000.
TEST(Countdown, StepsFallDueAtTheirFrameTimesAndNoneIsLostInLongFrames) {
    struct Case {
        std::string name;
        std::vector<Frame> frames;
    };
    // In the whole-second case 2 and 1 are both due at 4000 ms, but a frame shows one number at
    // most, so 1 waits until 5000 and go until 6000. Hiding the text is no number and may share a
    // frame with 3.
    const std::vector<Case> cases{
        {"half seconds",
         {{500, false, ""},
          {500, false, ""},
          {500, false, "hide"},
          {500, false, ""},
          {500, false, "3"},
          {500, false, ""},
          {500, false, "2"},
          {500, false, "1"},
          {500, false, ""},
          {500, false, "go"},
          {500, false, ""}}},
        {"whole seconds: 3 and 2 need more than their edge, 1 and the start word only reaching it",
         {{1000, false, ""},
          {1000, false, "hide"},
          {1000, false, "3"},
          {1000, false, "2"},
          {1000, false, "1"},
          {1000, false, "go"}}},
        {"one ms past each edge: one step a frame",
         {{1001, false, "hide"},
          {1000, false, "3"},
          {1000, false, "2"},
          {1000, false, "1"},
          {1000, false, "go"}}},
        {"one ten-second frame: each number gets its own frame, the start word the next",
         {{10000, false, "hide,3"}, {16, false, "2"}, {16, false, "1"}, {16, false, "go"}, {16, false, ""}}},
        {"a frame from 1500 to 3500 still shows 3 before 2",
         {{1500, false, "hide"},
          {2000, false, "3"},
          {16, false, "2"},
          {1000, false, "1"},
          {1000, false, "go"}}},
        {"skip in the first second moves the count to 1001",
         {{100, true, "hide"},
          {900, false, ""},
          {100, false, "3"},
          {1000, false, "2"},
          {900, false, ""},
          {100, false, "1"},
          {1000, false, "go"}}},
        {"skip after the first second changes nothing",
         {{1100, false, "hide"}, {100, true, ""}, {900, true, "3"}}},
        {"broken frame times count as nothing",
         {{-500, false, ""}, {std::numeric_limits<double>::quiet_NaN(), false, ""}, {1500, false, "hide"}}},
    };
    for (const auto& c : cases) {
        // A fresh countdown for each case, since elapsed time and steps taken would otherwise
        // carry over.
        Countdown count;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const auto& f = c.frames[i];
            EXPECT_EQ(Describe(count.Advance(f.ms, f.skip)), f.steps) << c.name << ", frame " << i + 1;
        }
    }
}

TEST(Countdown, TheGetSetTextIsAlwaysSentAwayBeforeTheFirstNumber) {
    for (double first : {0.0, 999.0, 1000.0, 1001.0, 2500.0, 4000.0, 5000.0, 60000.0}) {
        Countdown count;
        std::vector<Step> all;
        auto taken = count.Advance(first, false);
        all.insert(all.end(), taken.begin(), taken.end());
        // 400 frames of 16 ms make 6400 ms, enough to pass the start edge even when the first
        // frame is 0 ms long; the bound ends the loop if the start word never comes.
        for (int i = 0; i < 400 && !count.Started(); ++i) {
            taken = count.Advance(16, false);
            all.insert(all.end(), taken.begin(), taken.end());
        }
        EXPECT_EQ(Describe(all), "hide,3,2,1,go") << "first frame " << first;
        EXPECT_TRUE(count.GetSetHidden());
        EXPECT_TRUE(count.Started());
        EXPECT_GE(count.Elapsed(), Countdown::kStartAt);
        EXPECT_TRUE(count.Advance(1000, false).empty()) << "nothing after the start word";
    }
}

TEST(RaceClock, CountsFrameTimeAndRebuildsItsTextOnlyAfterMoreThanTenMs) {
    struct Step {
        double ms;
        double time;
        std::string text;
    };
    // The frames of 5 and 6 ms show that waiting time adds up: after 5 ms the text stays at 23
    // hundredths although 1239.5 ms would round to 24, and after 11 ms it is rebuilt as 25. The
    // negative frame changes neither time nor text.
    const std::vector<Step> steps{
        {0, 0, "0:00:00"},
        {10, 10, "0:00:00"} /* 10 is not more than 10 */,
        {1224.5, 1234.5, "0:01:23"},
        {5, 1239.5, "0:01:23"},
        {6, 1245.5, "0:01:25"} /* 1.2455 s rounds up */,
        {-40, 1245.5, "0:01:25"},
        {59754.5, 61000, "1:01:00"},
        {539000, 600000, "10:00:00"},
    };
    RaceClock clock;
    for (const auto& s : steps) {
        // The time moves first, so that a rebuilt text shows this frame's time and not the one
        // before.
        clock.Advance(s.ms);
        clock.RefreshText(s.ms);
        EXPECT_DOUBLE_EQ(clock.GetTime(), s.time) << "after " << s.ms;
        EXPECT_EQ(clock.GetText(), s.text) << "after " << s.ms;
    }
}

}  // namespace
}  // namespace Vesk
