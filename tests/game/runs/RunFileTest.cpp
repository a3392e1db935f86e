/*
 * Pins the text form of a saved run from both sides: what the writer puts out byte by byte, and
 * what the reader takes, refuses and reports. A text goes through two stages. Parse knows the
 * grammar and gives either a run or one error with its position, and Check then lists what is
 * wrong in the content of a run that parsed. Read joins the two and logs a report when it refuses
 * a text. Most tests feed in short texts written by hand, while the truncation and size tests
 * start from the writer's own output, so a change of the written format reaches them too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "game/runs/RunFile.h"
#include "support/TestSupport.h"

using Vesk::RunFile;
using Vesk::RunFrame;
using Vesk::RunFrames;

namespace {

// The values are picked for rounding to three decimals: 24.0126 goes up to 24.013, 16.6667 becomes
// 16.667, 0.8123 goes down to 0.812 and 1e-4 vanishes to 0.000. The negative x shows that the sign
// is kept.
RunFrames SomeFrames() {
    return {RunFrame{24, 21.26, 0, 1, 1}, RunFrame{24.0126, 21.3, 16.6667, 2, 0.8123},
            RunFrame{-0.5, 1e-4, 33.3333, 8, 0.7}};
}

// A small sound run for the tests that need one. The time and the recording moment are fixed
// arguments, so the text is the same on each call and can be compared or cut at known places.
std::string Valid() {
    return RunFile::Write(SomeFrames(), 47783.3333333, 6, "Beach_Track1", 1700000000);
}

}  // namespace

TEST(RunFile, WritesTheRecordedRunFormat) {
    // The whole text is compared, so the padding of the header names and the line holding a single
    // space count as well. Times and coordinates get three decimals, while the score, the version
    // and the animation state a are written as whole numbers.
    const std::string expected =
        "-- Saved run for Beach_Track1\n"
        "return {\n"
        " time          = 47783.333;\n"
        " score         = 6;\n"
        " formatVersion = 1;\n"
        " recordedAt    = 1700000000;\n"
        " \n"
        " -- Frames:\n"
        " {x=24.000;y=21.260;t=0.000;a=1;aF=1.000};\n"
        " {x=24.013;y=21.300;t=16.667;a=2;aF=0.812};\n"
        " {x=-0.500;y=0.000;t=33.333;a=8;aF=0.700};\n"
        "}\n";
    EXPECT_EQ(Valid(), expected);
}

TEST(RunFile, RoundTripKeepsFramesToThreeDecimals) {
    RunFrames frames;
    // Steps such as 0.0371 have more than three decimals, so many values are really rounded on
    // their way through the text. The state runs through 0 to 8 and the factor from 0.7 to 1.0.
    for (int i = 0; i < 500; ++i)
        frames.push_back(RunFrame{i * 0.0371, 20 - i * 0.013, i * 16.6667, i % 9, 0.7 + (i % 7) * 0.05});
    auto run = RunFile::Read(RunFile::Write(frames, 8333.35, 12, "Beach_Track2", 1), "test");
    ASSERT_TRUE(run);
    ASSERT_EQ(run->frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Rounding to a thousandth moves a value by half a thousandth at most: x of frame 5 is
        // 0.1855 and comes back 0.0005 away. The extra 0.00001 leaves room for binary fractions.
        EXPECT_NEAR(run->frames[i].x, frames[i].x, 0.00051);
        EXPECT_NEAR(run->frames[i].y, frames[i].y, 0.00051);
        EXPECT_NEAR(run->frames[i].t, frames[i].t, 0.00051);
        EXPECT_EQ(run->frames[i].a, frames[i].a);
        EXPECT_NEAR(run->frames[i].aF, frames[i].aF, 0.00051);
        // The bit set tells which fields stood in the text, and the writer puts out all five even
        // when a value is zero.
        EXPECT_EQ(run->frames[i].fields, RunFrame::All);
    }
    // 8333.35 fits in three decimals, so unlike the frames it has to return without any loss.
    EXPECT_DOUBLE_EQ(run->time, 8333.350);
    EXPECT_DOUBLE_EQ(run->score, 12);
}

TEST(RunFile, NonFiniteValuesStillGiveAReadableFile) {
    RunFrames frames = {
        RunFrame{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0, 1, 1}};
    // NaN and infinity have no spelling in the grammar, which takes digits only. They have to be
    // written as a number, here zero, or one bad value would make the whole file unreadable.
    auto run = RunFile::Read(RunFile::Write(frames, 1, 1, "K", 0), "test");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->frames[0].x, 0);
    EXPECT_EQ(run->frames[0].y, 0);
}

TEST(RunFile, SpellingsThatReadAlike) {
    // The three texts hold the same run. They differ in the separator, the order of the fields, a
    // trailing separator, comments and white space, and in how 7 is spelled: 7e0, 0.7E1 and 70e-1.
    const char* texts[] = {
        "return {formatVersion=1;time=5;score=2;{x=1;y=2;t=3;a=4;aF=0.5};{x=-6;y=7e0;t=8;a=1;aF=1}}",
        "return{ score = 2 , time = 5 , formatVersion = 1 , { aF = 0.5 , a = 4 , t = 3 , y = 2 , x = 1 , } , "
        "{x=-6,y=0.7E1,t=8,a=1,aF=1}, }",
        "-- a comment\n\treturn -- here too\n{\n formatVersion=1; time=5.000; score=2;\n"
        " {x=1.000;y=2.000;t=3.000;a=4;aF=0.500}; -- first\n {x=-6;y=70e-1;t=8;a=1;aF=1}; }\n-- end\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto run = RunFile::Read(text, "test");
        ASSERT_TRUE(run);
        ASSERT_EQ(run->frames.size(), 2u);
        EXPECT_EQ(run->frames[0], (RunFrame{1, 2, 3, 4, 0.5}));
        EXPECT_EQ(run->frames[1], (RunFrame{-6, 7, 8, 1, 1}));
        EXPECT_EQ(run->time, 5);
        EXPECT_EQ(run->score, 2);
    }
}

TEST(RunFile, FramesMayLackFields) {
    // A missing field is no error, and neither is a frame without fields. The reader of a frame
    // has to ask Has before it relies on a value, since fields records what the text gave: x and t
    // for the first frame, nothing for the second.
    auto run = RunFile::Read("return {formatVersion=1; {x=1;t=2}; {}}", "test");
    ASSERT_TRUE(run);
    ASSERT_EQ(run->frames.size(), 2u);
    EXPECT_EQ(run->frames[0].fields, RunFrame::X | RunFrame::T);
    EXPECT_TRUE(run->frames[0].Has(RunFrame::X));
    EXPECT_FALSE(run->frames[0].Has(RunFrame::AF));
    EXPECT_EQ(run->frames[1].fields, 0);
}

TEST(RunFile, TextsThatBreakTheGrammarAreRefusedWithWhereItStopped) {
    struct Case {
        // Lines and columns count from 1 and name the place where reading stopped. "return" has
        // six characters, so the missing table is reported at column 7, one past the end. A number
        // out of range is reported at its first digit, but a point without digits at the character
        // after the point.
        const char* text;
        const char* error;
    } cases[] = {
        {"return", "line 1, column 7: expected a number"},
        {"return {", "line 1, column 9: expected a number"},
        {"return {formatVersion=1;", "line 1, column 25: expected a number"},
        {"return {formatVersion=1", "line 1, column 24: expected \";\", \",\" or \"}\""},
        {"retur {}", "line 1, column 1: expected \"return\""},
        {"return {} extra", "line 1, column 11: unexpected text after the run"},
        {"return {formatVersion=1}\nreturn {}", "line 2, column 1: unexpected text after the run"},
        {"return {{{1}}}", "line 1, column 10: a frame holds numbers only"},
        {"return {{x={}}}", "line 1, column 12: a frame holds numbers only"},
        {"return {time={}}", "line 1, column 14: a named entry of the run holds a number"},
        {"return {1.}", "line 1, column 11: expected digits after the point"},
        {"return {.5}", "line 1, column 9: expected a number"},
        {"return {time=1e}", "line 1, column 16: expected digits of the exponent"},
        {"return \"abc\"", "line 1, column 8: expected a number"},
        {"return {time=other}", "line 1, column 14: expected a number"},
        {"return {x 1}", "line 1, column 11: expected \"=\""},
        {"return {1 2}", "line 1, column 11: expected \";\", \",\" or \"}\""},
        {"return {;}", "line 1, column 9: expected a number"},
        {"return {1e999}", "line 1, column 9: number out of range"},
        {"os.exit(1)", "line 1, column 1: expected \"return\""},
        {"return function() end", "line 1, column 8: expected a number"},
        {"returnx {}", "line 1, column 1: expected \"return\""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        std::string error;
        // The message is part of what is pinned: a text refused for another reason, or at another
        // place, fails the test as well.
        EXPECT_FALSE(RunFile::Parse(k.text, error));
        EXPECT_EQ(error, k.error);
    }
}

TEST(RunFile, ContentChecksReportEachProblem) {
    struct Case {
        std::string name;
        std::string text;
        // The problems in the order in which they stand in the text, each with its leading tab.
        // Numbered ids count the entries without a name: in "several problems in order" the first
        // frame is 1, bad=1 is not counted, and so the stray 3 has id 2. A wrong version ends the
        // check, which is why bogus and 7 go unreported.
        std::vector<std::string> report;
    } cases[] = {
        {"zero bytes", "", {"\tRun is empty"}},
        {"only comments", "-- nothing\n  \t-- here\n", {"\tRun is empty"}},
        {"a number", "return 5", {"\tWrong type: \"number\""}},
        {"other version, nothing further",
         "return {formatVersion=2; bogus=1; 7}",
         {"\tWrong format version: \"2\""}},
        {"no version", "return {time=1; {x=1}}", {"\tWrong format version: \"nil\""}},
        {"extra header value",
         "return {formatVersion=1; extra=4; {x=1}}",
         {"\tInvalid id: \"extra\" for type: \"string\""}},
        {"number among the frames",
         "return {formatVersion=1; {x=1}; 7.5}",
         {"\tInvalid value type: \"number\" for id: \"2\" with value: \"7.5\""}},
        {"positional value in a frame",
         "return {formatVersion=1; {x=1;2.5}}",
         {"\tInvalid property type: \"number\" (1) or invalid propertyValue type: \"number\" (2.5)"}},
        {"unknown frame field", "return {formatVersion=1; {x=1;speed=3}}", {"\tInvalid property: \"speed\""}},
        {"several problems in order",
         "return {formatVersion=1; {x=1;q=2}; bad=1; 3; {4}}",
         {"\tInvalid property: \"q\"", "\tInvalid id: \"bad\" for type: \"string\"",
          "\tInvalid value type: \"number\" for id: \"2\" with value: \"3\"",
          "\tInvalid property type: \"number\" (1) or invalid propertyValue type: \"number\" (4)"}},
        {"a sound run", Valid(), {}},
        {"an empty table of version one", "return {formatVersion=1}", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::string error;
        auto run = RunFile::Parse(k.text, error);
        // Each of these texts passes the grammar, even one of zero bytes; the faults are for Check
        // to find. The assertion also has to come before run is dereferenced.
        ASSERT_TRUE(run) << error;
        EXPECT_EQ(RunFile::Check(*run), k.report);
        // Read takes a text exactly when the report is empty, so a run of version one without a
        // single frame is accepted.
        EXPECT_EQ(RunFile::Read(k.text, "f").has_value(), k.report.empty());
    }
}

TEST(RunFile, CorruptionReportIsLoggedWithTheFirstLines) {
    // Fifteen lines in all, more than the report quotes, so the cut after the first lines shows.
    std::string text = "return {formatVersion=1;\n extra=1;\n";
    for (int i = 0; i < 12; ++i) text += " {x=" + std::to_string(i) + "};\n";
    text += "}\n";
    Vesk::testing::LogCapture log;
    EXPECT_FALSE(RunFile::Read(text, ":savedruns_K_1_1.run"));
    std::string expected =
        "\nSavedRun:CheckRunSafety: Run corrupted. (:savedruns_K_1_1.run)\n\t"
        "\n\tInvalid id: \"extra\" for type: \"string\""
        "\n\tFirst lines of the file:\n\t"
        "\n\t\treturn {formatVersion=1;\n\t\t extra=1;";
    // Eleven lines are quoted: the two header lines above and the first nine of the twelve frames.
    for (int i = 0; i < 9; ++i) expected += "\n\t\t {x=" + std::to_string(i) + "};";
    // The whole report is one log entry with line breaks inside, not an entry for each line.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], expected);

    log.Clear();
    // Without any text the report still has its heading for the first lines, with nothing below
    // it.
    EXPECT_FALSE(RunFile::Read("", "empty.run"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0],
              "\nSavedRun:CheckRunSafety: Run corrupted. (empty.run)\n\t\n\tRun is empty\n\tFirst lines of "
              "the file:\n\t");
}

TEST(RunFile, EveryTruncationOfARunIsRefused) {
    const std::string text = Valid();
    // The writer ends with the closing brace and a line break. A cut at n = end leaves out just
    // the brace, and that is the longest text that has to be refused.
    const std::size_t end = text.rfind('}');
    Vesk::testing::LogCapture log;  // keeps the many reports out of the output
    for (std::size_t n = 0; n <= end; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(RunFile::Read(std::string_view(text).substr(0, n), "cut"));
    }
    // One byte more brings the brace back, and the run reads even without its final line break.
    // This shows that the loop above stopped at the true border.
    EXPECT_TRUE(RunFile::Read(std::string_view(text).substr(0, end + 1), "whole"));
}

TEST(RunFile, SizeLimitIsPinned) {
    const std::string text = Valid();
    std::string error;
    // The limit is inclusive: a text of exactly that many bytes is still parsed, and one byte less
    // refuses it before its grammar matters.
    EXPECT_TRUE(RunFile::Parse(text, error, text.size()));
    EXPECT_FALSE(RunFile::Parse(text, error, text.size() - 1));
    EXPECT_EQ(error, "the text has " + std::to_string(text.size()) + " bytes, more than " +
                         std::to_string(text.size() - 1));
}

TEST(RunFile, DeepNestingAndGarbageDoNotCrash) {
    // The table of grammar errors shows that a brace inside a frame is refused, so the depth of
    // this text must not turn into recursion that uses up the stack.
    std::string deep = "return " + std::string(100000, '{');
    std::string error;
    EXPECT_FALSE(RunFile::Parse(deep, error));
    std::string binary;
    // 7919 is odd, so its multiples pass through all 256 byte values before they repeat, and 4096
    // steps give each value sixteen times.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xff);
    EXPECT_FALSE(RunFile::Parse(binary, error));
    // The length is given because a plain C string would end at the zero byte. With all 26 bytes
    // the zero stands between the last separator and the brace, where it must count as unexpected
    // text and not as the end.
    EXPECT_FALSE(RunFile::Parse(std::string("return {formatVersion=1;\0}", 26), error));
}

TEST(RunFile, ConvertsTheFirstFormat) {
    // In version 0 the time and score of the run stand in the comment on the first line, and the
    // frame fields have the long names time, animation and animationFactor. The converter has to
    // read that comment, which the ordinary parser skips.
    const char* old =
        "-- Saved run time=47783.5 score=6\n"
        "return {\n"
        " {x=1.5;y=2;time=0;animation=1;animationFactor=1};\n"
        " {x=2.5;y=2.25;time=16.5;animation=2;animationFactor=0.75};\n"
        "}\n";
    const std::string expected =
        "-- Saved run (converted from version 0)\n"
        "return {\n"
        " time          = 47783.500;\n"
        " score         = 6;\n"
        " formatVersion = 1;\n"
        " recordedAt    = 99;\n"
        " \n"
        " -- Frames:\n"
        " {x=1.500;y=2.000;t=0.000;a=1;aF=1.000};\n"
        " {x=2.500;y=2.250;t=16.500;a=2;aF=0.750};\n"
        "}\n";
    std::string converted = RunFile::ConvertFromVersion0(old, 99);
    EXPECT_EQ(converted, expected);
    EXPECT_TRUE(RunFile::Read(converted, "converted"));

    Vesk::testing::LogCapture log;
    // An empty result means that there is nothing to write: the text is of the current version
    // already, or, as two lines below, it cannot be parsed. A version that is neither 0 nor 1
    // throws instead.
    EXPECT_EQ(RunFile::ConvertFromVersion0(Valid(), 99), "");
    EXPECT_TRUE(log.Contains("Current version, no conversion necessary."));
    EXPECT_EQ(RunFile::ConvertFromVersion0("return {", 99), "");
    try {
        RunFile::ConvertFromVersion0("return {formatVersion=3}", 99);
        // Reached when the call returns normally; without it a missing exception would let the
        // test pass.
        ADD_FAILURE() << "version 3 converted";
    } catch (const Vesk::Error& e) {
        EXPECT_STREQ(e.what(), "Unknown format version!");
    }
}
