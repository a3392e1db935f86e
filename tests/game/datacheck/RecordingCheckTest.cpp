// The checks of a shipped opponent recording against its track: a sound recording passes, and each
// fault planted in one is named.
#include <gtest/gtest.h>

#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "game/datacheck/RecordingCheck.h"
#include "game/runs/RunFile.h"

namespace Vesk::datacheck {
namespace {

// A run from the start at x 18 to the finish at 100 in 20 s, one frame every 400/3 ms: it stands
// in the first frame, jumps once and is knocked down once.
RunFrames SoundFrames() {
    RunFrames frames;
    // 151 frames leave 150 gaps, and 150 * 400 / 3 is 20000 ms, so the last frame's time agrees
    // with the header time that Text writes by default.
    const int count = 151;
    for (int i = 0; i < count; ++i) {
        RunFrame f;
        // Multiplying before dividing keeps every third time whole: index 9 gives 9 * 400 / 3 =
        // 1200, the number quoted in the time-order case.
        f.t = i * 400.0 / 3;
        // The last x is 100.2, just past the finish at 100. With only 140 frames the last index is
        // 139, at 18 + 82.2 * 139 / 150 = 94.172, which is short of it.
        f.x = 18 + (100.2 - 18) * i / (count - 1);
        f.y = i == 0 ? 20.382 : 20.4;
        // Indices 30 to 35 jump and 80 to 83 fall down. The planted faults count on this: index 81
        // must lie in the fall-down, 40 and 50 outside it.
        f.a = i == 0 ? 1 : i >= 30 && i < 36 ? 2 : i >= 80 && i < 84 ? 5 : 1;
        // A fall-down frame must run at time scale 1 and the first frame at 1 or 0.7; the other
        // frames may lie anywhere from 0.7 to 1.355.
        f.aF = i == 0 || f.a == 5 ? 1 : 1.25;
        frames.push_back(f);
    }
    return frames;
}

// Agrees with SoundFrames and with Text's defaults in each value, so a test has to change only the
// one it is about.
RecordingExpectation Expected() {
    RecordingExpectation e;
    e.entryTime = 20000;
    e.entryScore = 30;
    e.startX = 18;
    e.finishX = 100;
    RecordingRange r;
    // The bounds leave room on both sides of the entry's 20000 and 30. A header changed to 21000
    // or 31 is therefore still in range and brings up only its difference from the entry.
    r.firstX = 18;
    r.firstY = {20.382, 20.48};
    r.minTime = 19000;
    r.maxTime = 25000;
    r.minScore = 20;
    r.maxScore = 40;
    e.range = r;
    return e;
}

// The default time and score equal entryTime and entryScore in Expected; a caller that changes one
// side alone gets a header problem.
std::string Text(const RunFrames& frames, double time = 20000, long long score = 30) {
    return RunFile::Write(frames, time, score, "ZappelsIsland_Track1", 1425152408);
}

// Ends each problem with a newline, so an empty string means no problem at all, and a failed
// comparison prints the whole list.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

TEST(RecordingCheck, ASoundRecordingPasses) {
    EXPECT_EQ(Joined(CheckRecording(Text(SoundFrames()), Expected())), "");
    // The other start height of the track, a first frame already moving, and no range at all.
    RunFrames frames = SoundFrames();
    // 20.484 is 0.004 from the track's second height, 20.48, and so within the tolerance.
    frames[0].y = 20.484;
    frames[0].aF = 0.7;
    EXPECT_EQ(Joined(CheckRecording(Text(frames), Expected())), "");
    RecordingExpectation unranged = Expected();
    // Without a range, 99999 ms and a score of 77 pass although the range would refuse both. The
    // header must still equal the entry, so the lambda below sets the same two values there.
    unranged.range.reset();
    EXPECT_EQ(Joined(CheckRecording(Text(SoundFrames(), 99999, 77),
                                    [&] {
                                        unranged.entryTime = 99999;
                                        unranged.entryScore = 77;
                                        return unranged;
                                    }())),
              "");
}

// Each case compares the complete output with one line, so a fault that also sets off a second
// check fails the test. That is why some cases change two things together: a time of 18999.5 goes
// into the entry as well, leaving only the range to object.
TEST(RecordingCheck, EachPlantedFaultIsNamed) {
    struct Case {
        const char* name;
        // Takes all four inputs by reference, since a fault may sit in the frames, the header
        // values or the expectation.
        std::function<void(RunFrames&, double& time, long long& score, RecordingExpectation&)> plant;
        // Messages count frames from 1 while the cases index from 0: a fault in f[10] is reported
        // as frame 11. Faults that concern only the opening frame are reported as "first frame"
        // instead.
        const char* expected;  // the one problem line
    } cases[] = {
        {"header time other than the entry's",
         [](RunFrames&, double& t, long long&, RecordingExpectation&) { t = 21000; },
         "header time 21000 differs from the description's 20000"},
        {"header score other than the entry's",
         [](RunFrames&, double&, long long& s, RecordingExpectation&) { s = 31; },
         "header score 31 differs from the description's 30"},
        {"time below the track's range",
         [](RunFrames&, double& t, long long&, RecordingExpectation& e) { t = e.entryTime = 18999.5; },
         "time 18999.5 is outside 19000 to 25000"},
        {"time above the track's range",
         [](RunFrames&, double& t, long long&, RecordingExpectation& e) { t = e.entryTime = 25000.5; },
         "time 25000.5 is outside 19000 to 25000"},
        {"score above the track's range",
         [](RunFrames&, double&, long long& s, RecordingExpectation& e) { s = 41, e.entryScore = 41; },
         "score 41 is not a whole number from 20 to 40"},
        {"frames out of time order",
         [](RunFrames& f, double&, long long&, RecordingExpectation&) { f[10].t = f[9].t; },
         "frame 11: t 1200 does not follow 1200"},
        {"an animation state beyond fall-down",
         [](RunFrames& f, double&, long long&, RecordingExpectation&) { f[40].a = 6; },
         "frame 41: a 6 is not 1 to 5"},
        {"an animation state of 0",
         [](RunFrames& f, double&, long long&, RecordingExpectation&) { f[40].a = 0; },
         "frame 41: a 0 is not 1 to 5"},
        {"a time scale below 0.7",
         [](RunFrames& f, double&, long long&, RecordingExpectation&) { f[50].aF = 0.69; },
         "frame 51: aF 0.69 is outside 0.7 to 1.355"},
        {"a time scale above 1.355",
         [](RunFrames& f, double&, long long&, RecordingExpectation&) { f[50].aF = 1.356; },
         "frame 51: aF 1.356 is outside 0.7 to 1.355"},
        {"a fall-down frame not at time scale 1",
         [](RunFrames& f, double&, long long&, RecordingExpectation&) { f[81].aF = 0.9; },
         "frame 82: aF 0.9 in a fall-down frame (must be 1)"},
        {"first frame later than 0",
         [](RunFrames& f, double&, long long&, RecordingExpectation&) { f[0].t = 10; },
         "first frame: t 10 (must be 0)"},
        {"first frame jumping", [](RunFrames& f, double&, long long&, RecordingExpectation&) { f[0].a = 2; },
         "first frame: a 2 (must be 1)"},
        {"first frame at another time scale",
         [](RunFrames& f, double&, long long&, RecordingExpectation&) { f[0].aF = 0.85; },
         "first frame: aF 0.85 (must be 1 or 0.7)"},
        {"first frame off the start line and the range's x",
         [](RunFrames& f, double&, long long&, RecordingExpectation& e) { f[0].x = 17, e.startX = 17; },
         "first frame: x 17 (must be 18)"},
        {"first frame not on the track's start line",
         [](RunFrames&, double&, long long&, RecordingExpectation& e) { e.startX = 24; },
         "first frame: x 18 is not the start line's 24"},
        {"first frame at a height the track has not",
         [](RunFrames& f, double&, long long&, RecordingExpectation&) { f[0].y = 20.39; },
         "first frame: y 20.39 (must be 20.382 or 20.48)"},
        {"a recording that stops short of the finish",
         [](RunFrames& f, double&, long long&, RecordingExpectation&) { f.resize(140); },
         "ends at x 94.172, short of the finish line at 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that no planted fault carries over into the next.
        RunFrames frames = SoundFrames();
        double time = 20000;
        long long score = 30;
        RecordingExpectation expected = Expected();
        c.plant(frames, time, score, expected);
        // The time and score are handed on explicitly because the case may have changed them;
        // Text's defaults would undo that.
        EXPECT_EQ(Joined(CheckRecording(Text(frames, time, score), expected)),
                  std::string(c.expected) + "\n");
    }
}

// The edges count as inside: 20.377 and 20.387 are 0.005 from 20.382 and pass, while 20.376 and
// 20.388 are 0.006 away and fail. 20.475 passes by the second height, 20.48.
TEST(RecordingCheck, TheFirstStartHeightIsMetToFiveThousandths) {
    for (const auto& [y, ok] : std::vector<std::pair<double, bool>>{
             {20.377, true}, {20.387, true}, {20.376, false}, {20.388, false}, {20.475, true}}) {
        SCOPED_TRACE(y);
        RunFrames frames = SoundFrames();
        frames[0].y = y;
        EXPECT_EQ(CheckRecording(Text(frames), Expected()).empty(), ok);
    }
}

TEST(RecordingCheck, TextsThatAreNoRecordingAreRefused) {
    EXPECT_EQ(CheckRecording("", Expected()).size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the problem begins with "not a".
    EXPECT_EQ(CheckRecording("", Expected())[0].rfind("not a", 0), 0u);
    // The text lacks a score too, yet the wrong version is the only thing reported.
    EXPECT_EQ(Joined(CheckRecording("return {\n time = 1;\n formatVersion = 2;\n}\n", Expected())),
              "not a sound run file: Wrong format version: \"2\"\n");
    // Time 1 and score 2 also differ from the entry's 20000 and 30, but a recording without frames
    // gets this one line and no header problems.
    EXPECT_EQ(
        Joined(CheckRecording("return {\n time = 1;\n score = 2;\n formatVersion = 1;\n}\n", Expected())),
        "holds no frames\n");
    // A frame without its time scale is named once, with the other checks of its frames.
    std::string text = Text(SoundFrames());
    // The second frame's time, 400 / 3, is written with three decimals; this time makes the piece
    // of text unique to that frame.
    const auto at = text.find(";t=133.333;a=1;aF=1.250}");
    // Must stop the test here, because replacing at npos would throw.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(";t=133.333;a=1;aF=1.250}").size(), ";t=133.333;a=1}");
    EXPECT_EQ(Joined(CheckRecording(text, Expected())), "frame 2: lacks one of x, y, t, a, aF\n");
}

// All 151 frames are bad, but only six lines come back: the reports on single frames stop at five,
// and the first frame's own check adds its line.
TEST(RecordingCheck, ABadRecordingIsNotReportedFrameByFrame) {
    RunFrames frames = SoundFrames();
    for (RunFrame& f : frames) f.a = 7;
    EXPECT_EQ(CheckRecording(Text(frames), Expected()).size(), 5u + 1u);  // five frames and the first
}

TEST(RecordingCheck, TheBotListNamesSixRecordingsOnce) {
    const std::vector<std::string> six = {"bots/bot_01", "bots/bot_02", "bots/bot_03",
                                          "bots/bot_04", "bots/bot_05", "bots/bot_06"};
    EXPECT_TRUE(CheckBotList(six).empty());
    std::vector<std::string> twice = six;
    twice[2] = "bots/bot_01";
    // The repeated name takes the place of bot_03, so the list still has six entries. Both the
    // repeat and the gap are named, and the count is not.
    EXPECT_EQ(Joined(CheckBotList(twice)),
              "recording bots/bot_01 is listed twice\nlists no recording bots/bot_03\n");
    std::vector<std::string> seven = six;
    seven.push_back("bots/bot_07");
    // A surplus name is reported through the count alone.
    EXPECT_EQ(Joined(CheckBotList(seven)), "lists 7 recordings (six expected)\n");
    // An empty list yields as many problems as there are recordings it lacks.
    EXPECT_EQ(CheckBotList({}).size(), 6u);
}

// Of the five entries only the first is usable. The others repeat its key, leave firstY empty, put
// minTime 3 above maxTime 2, and give a word for firstX.
TEST(RecordingCheck, TheRangesTableIsReadAndItsFaultsNamed) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<recordings>"
        "<track area=\"Beach\" track=\"Hidden\" firstX=\"24\" firstY=\"21.161 21.26\" minTime=\"47783.336\" "
        "maxTime=\"65500.003\" minScore=\"3\" maxScore=\"31\"/>"
        "<track area=\"Beach\" track=\"Hidden\" firstX=\"24\" firstY=\"21\" minTime=\"1\" maxTime=\"2\" "
        "minScore=\"3\" maxScore=\"31\"/>"
        "<track area=\"Hat\" track=\"River\" firstX=\"18\" firstY=\"\" minTime=\"1\" maxTime=\"2\" "
        "minScore=\"3\" "
        "maxScore=\"4\"/>"
        "<track area=\"Hat\" track=\"Pumpkin\" firstX=\"18\" firstY=\"20.5\" minTime=\"3\" maxTime=\"2\" "
        "minScore=\"3\" maxScore=\"4\"/>"
        "<track area=\"Hat\" track=\"Cloud1\" firstX=\"x\" firstY=\"23.1\" minTime=\"1\" maxTime=\"2\" "
        "minScore=\"3\" maxScore=\"4\"/>"
        "</recordings>"));
    std::vector<std::string> problems;
    // The result is keyed by area and track joined with a slash; faulty entries add to the
    // problems and are left out of it.
    const auto ranges = ReadRecordingRanges(doc, problems);
    ASSERT_EQ(ranges.size(), 1u);
    const RecordingRange& hidden = ranges.at("Beach/Hidden");
    EXPECT_EQ(hidden.firstX, 24);
    EXPECT_EQ(hidden.firstY, (std::vector<double>{21.161, 21.26}));
    // The repeated entry says 1 here, so this value shows that the first entry is kept and not
    // overwritten.
    EXPECT_EQ(hidden.minTime, 47783.336);
    EXPECT_EQ(hidden.maxScore, 31);
    ASSERT_EQ(problems.size(), 4u);
    // Problems come in the order of the table, and the repeat is its second entry.
    EXPECT_EQ(problems[0], "track Beach/Hidden is listed twice");
    // The remaining three share one wording, the reversed times included.
    for (std::size_t i = 1; i < problems.size(); ++i)
        EXPECT_NE(problems[i].find("must be numbers"), std::string::npos) << problems[i];
}

}  // namespace
}  // namespace Vesk::datacheck
