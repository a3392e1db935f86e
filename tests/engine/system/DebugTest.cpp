/*
 * Exercises the debugging helpers: the boundary that turns exceptions into framed, reported
 * errors, the version and machine checks, table printing, save file clearing and the write test.
 * An exception crossing a boundary is logged, sent to the analytics service once and raised again
 * as an Error marked as reported, which outer boundaries pass on untouched. Log output is captured
 * per scope and compared line by line. Analytics and the version text are process-wide, so tests
 * that replace them put them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Error.h"
#include "engine/system/Debug.h"
#include "platform/analytics/Analytics.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// Installs a fresh recorder as the global analytics service for each test and removes it
// afterwards, so no records carry over.
class TracebackTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder_ = std::make_shared<platform::AnalyticsRecorder>();
        platform::SetAnalytics(recorder_);
    }
    void TearDown() override { platform::SetAnalytics(nullptr); }

    std::shared_ptr<platform::AnalyticsRecorder> recorder_;
};

// Splits at newlines and keeps empty pieces: "\na\n" gives "", "a", "", and an empty text gives
// one empty line. The leading blank line of a report therefore survives the comparison.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

// 27 pairs of "~=" are 54 characters, and the closing tilde makes 55.
TEST(Debug, FrameLineIs27PairsAndATilde) {
    const std::string& line = Debug::FrameLine();
    // Fatal, because the loop indexes up to 53 without checking.
    ASSERT_EQ(line.size(), 55u);
    for (std::size_t i = 0; i < 54; ++i) EXPECT_EQ(line[i], i % 2 == 0 ? '~' : '=') << i;
    EXPECT_EQ(line.back(), '~');
}

TEST(Debug, DevelopmentVersionAndMachine) {
    struct VersionCase {
        const char* text;
        bool dev;
    };
    // The marker is the lower-case "dev" at the end of these texts: it counts even when it stands
    // alone, while "-DEV" does not.
    const VersionCase versions[] = {
        {"2.0.3", false}, {"2.0.3dev", true}, {"dev", true}, {"", false}, {"2.0.3-DEV", false}};
    for (const auto& c : versions) EXPECT_EQ(Debug::IsDevelopmentVersionText(c.text), c.dev) << c.text;

    const std::string saved = Debug::VersionText();
    Debug::SetVersionText("2.1.0dev");
    EXPECT_TRUE(Debug::IsDevelopmentVersion());
    Debug::SetVersionText("2.1.0");
    EXPECT_FALSE(Debug::IsDevelopmentVersion());
    Debug::SetVersionText(saved);

    struct MachineCase {
        const char* platform;
        const char* env;
        bool dev;
    };
    // Desktop platforms count as development machines unless the environment value is "1"; unset,
    // "0" and empty leave the answer alone. Phones and an empty platform name are refused without
    // it.
    const MachineCase machines[] = {
        {"Linux", nullptr, true},    {"Windows", nullptr, true}, {"Mac", nullptr, true},
        {"Android", nullptr, false}, {"iPhone", nullptr, false}, {"", nullptr, false},
        {"Linux", "1", false},       {"Linux", "0", true},       {"Linux", "", true},
    };
    for (const auto& c : machines)
        EXPECT_EQ(Debug::IsDevelopmentMachineFor(c.platform, c.env), c.dev)
            << c.platform << " " << (c.env ? c.env : "-");
    // Ties this check to a Linux run.
    EXPECT_STREQ(Debug::PlatformName(), "Linux");
}

TEST_F(TracebackTest, SuccessPassesResultsThrough) {
    testing::LogCapture log;
    int calls = 0;
    Debug::TracebackCall([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    // The wrapper hands back the callable's own return type, here a pair, unchanged.
    auto both = Debug::TracebackCallWithResult([] { return std::make_pair(4, std::string("four")); });
    EXPECT_EQ(both, std::make_pair(4, std::string("four")));
    EXPECT_TRUE(recorder_->Records().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TracebackTest, ErrorIsReportedFramedAndRaised) {
    testing::LogCapture log;
    std::string raised;
    bool reported = false;
    try {
        Debug::TracebackCall([] { throw Error("Missing parameter: `players` required by PlayState."); });
        ADD_FAILURE() << "no error raised";
    } catch (const Error& e) {
        // Copied out because the exception object does not outlive its handler.
        raised = e.what();
        reported = e.reported;
    }
    EXPECT_TRUE(reported);
    const auto lines = Lines(raised);
    // Fatal, since the second piece is indexed below. The text starts with a newline and has none
    // at the end, so the first piece is empty and the last is the closing frame.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "");
    EXPECT_EQ(lines[1], Debug::FrameLine());
    EXPECT_EQ(lines.back(), Debug::FrameLine());
    EXPECT_NE(raised.find("Missing parameter: `players` required by PlayState."), std::string::npos);
    EXPECT_NE(raised.find("\n\nTraceback:\n"), std::string::npos);

    // Logged line by line exactly as raised.
    EXPECT_EQ(log.Lines(), lines);

    const auto errors = recorder_->RecordsOf("error");
    ASSERT_EQ(errors.size(), 1u);
    // Analytics receives the bare message, without frame or traceback, and the error counts as
    // fatal.
    EXPECT_EQ(errors[0].name, "Missing parameter: `players` required by PlayState.");
    EXPECT_TRUE(errors[0].fatal);
}

TEST_F(TracebackTest, NestedBoundariesReportOnce) {
    testing::LogCapture log;
    std::string inner, outer;
    try {
        Debug::TracebackCall([&] {
            try {
                Debug::TracebackCall([] { throw Error("deep"); });
            } catch (const Error& e) {
                inner = e.what();
                // Rethrows the same object, so the reported mark set by the inner boundary reaches
                // the outer one.
                throw;
            }
        });
    } catch (const Error& e) {
        outer = e.what();
    }
    EXPECT_EQ(recorder_->RecordsOf("error").size(), 1u);
    EXPECT_FALSE(inner.empty());
    EXPECT_EQ(outer, inner);  // the outer boundary passes it on unchanged
    int frames = 0;
    for (const auto& l : log.Lines()) frames += l == Debug::FrameLine();
    // One report has an opening and a closing frame line; reporting at both boundaries would give
    // four.
    EXPECT_EQ(frames, 2);
}

TEST_F(TracebackTest, ForeignExceptionsBecomeReportedErrors) {
    struct Case {
        std::function<void()> thrower;
        std::string text;
    };
    // A standard exception keeps its own text. A thrown int carries none, so it gets a fixed
    // wording.
    const Case cases[] = {
        {[] { throw std::out_of_range("index 7 out of range"); }, "index 7 out of range"},
        {[] { throw 42; }, "unknown error"},
    };
    for (const auto& c : cases) {
        // The recorder is shared by the cases, so the count of one below holds only if earlier
        // records are cleared.
        recorder_->Clear();
        testing::LogCapture log;
        try {
            Debug::TracebackCall(c.thrower);
            ADD_FAILURE() << "no error raised";
        } catch (const Error& e) {
            EXPECT_TRUE(e.reported);
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
        const auto errors = recorder_->RecordsOf("error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].name, c.text);
    }
}

TEST_F(TracebackTest, ServiceWithoutExceptionReportsGetsNone) {
    // Differs from the recorder only in declining exception reports; anything sent to it anyway
    // would still show up in its records.
    struct Quiet : platform::AnalyticsRecorder {
        bool OffersExceptionReports() const override { return false; }
    };
    auto quiet = std::make_shared<Quiet>();
    platform::SetAnalytics(quiet);
    testing::LogCapture log;
    // Declining the report affects analytics alone: the error is still logged and still raised.
    EXPECT_THROW(Debug::TracebackCall([] { throw Error("x"); }), Error);
    EXPECT_TRUE(quiet->Records().empty());
    EXPECT_FALSE(log.Lines().empty());
}

}  // namespace
}  // namespace Vesk

namespace Vesk {
namespace {

TEST(PrintTable, SortedKeysAndNestedTablesByDepth) {
    auto t = Table::Make({{"b", 1}, {"a", 2}, {"inner", Table::Make({{"z", true}})}});
    // Makes the table contain itself, which printing has to survive without endless recursion.
    t->Set("me", t);
    {
        testing::LogCapture log;
        // At depth 0 nested tables are left out altogether, the self-reference included. Keys come
        // out sorted although "b" was given first, and values start after 12 characters: four of
        // indent, the key and seven spaces.
        Debug::PrintTable(Value(t), {.recursionDepth = 0, .valueStartColumn = 12});
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"{          (table)", "    a       2",
                                                         "    b       1", "}", ""}));
    }
    {
        testing::LogCapture log;
        // One level deeper the inner table is opened with four more spaces of indent, and its
        // closing brace is followed by a line of four spaces. The table's own reference prints as
        // "(self)" instead of being entered.
        Debug::PrintTable(Value(t), {.recursionDepth = 1, .valueStartColumn = 16});
        // Built from the same value that is printed, so the expectation does not hard-code the
        // table's text.
        const std::string innerText = "(" + Value(t->GetTable("inner")).ToString() + ")";
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                                   "{              (table)",
                                   "    a           2",
                                   "    b           1",
                                   "    inner = {   " + innerText,
                                   "        z       true",
                                   "    }",
                                   "    ",
                                   "    me          (self)",
                                   "}",
                                   "",
                               }));
    }
    t->Remove("me");  // break the cycle
    EXPECT_THROW(Debug::PrintTable(Value(3)), Error);
    try {
        Debug::PrintTable(Value("x"));
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Table given to Debug.PrintTable() is not a table");
    }
}

TEST(ClearSaveFiles, TemplateToDataAndOthersEmptied) {
    testing::TempDir dir;
    const auto templ = dir.Path() / "template.xml";
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // anything reads it.
    std::ofstream(templ) << "<data format_version=\"1\"/>";
    std::ofstream(dir.Path() / "data.xml") << "progress";
    std::ofstream(dir.Path() / "achievements.xml") << "a";
    auto read = [&](const char* name) {
        std::ifstream in(dir.Path() / name);
        // The extra parentheses keep this from being parsed as a function declaration.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    {
        testing::LogCapture log;
        // The missing template is noticed before any file is changed, so existing progress is not
        // lost.
        EXPECT_FALSE(Debug::ClearSaveFiles(dir.Path(), dir.Path() / "missing.xml"));
        EXPECT_EQ(read("data.xml"), "progress");  // nothing touched without a template
    }
    EXPECT_TRUE(Debug::ClearSaveFiles(dir.Path(), templ));
    EXPECT_EQ(read("data.xml"), "<data format_version=\"1\"/>");
    EXPECT_EQ(read("achievements.xml"), "");
    // This file did not exist before: clearing creates missing save files empty as well as
    // emptying present ones.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "recordedSavedRuns.xml"));
    EXPECT_EQ(read("recordedSavedRuns.xml"), "");
}

std::string ReadAll(const std::filesystem::path& path) {
    // Binary mode keeps line endings as written, so exact comparisons hold. A file that cannot be
    // opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TestFileWrite, AppendsToTheTestFileAndRenamesTheXmlRoot) {
    testing::TempDir dir;
    const std::filesystem::path fallback = testing::SourcePath("tests/engine/system/fixtures/test.xml");
    {
        testing::LogCapture log;
        // Writes a text file and an XML copy, then logs the content of both between "~~~~~" lines.
        // Only the root element's name changes; its attribute and child are carried over.
        EXPECT_TRUE(Debug::TestFileWrite(dir.Path(), fallback));
        // Without a test.xml of its own the folder gets the fallback's content under the new root.
        const std::vector<std::string> expected = {"DEBUG: writable path: " + dir.Path().string(),
                                                   "~~~~~",
                                                   "Test123",
                                                   "~~~~~",
                                                   "~~~~~",
                                                   "<?xml version=\"1.0\"?>",
                                                   "<test123 volume=\"3\">",
                                                   "\t<entry key=\"a\">1</entry>",
                                                   "</test123>",
                                                   "~~~~~"};
        EXPECT_EQ(log.Lines(), expected);
    }
    EXPECT_EQ(ReadAll(dir.Path() / "TestFile"), "Test123\n");
    EXPECT_NE(ReadAll(dir.Path() / "test.xml").find("<test123 volume=\"3\">"), std::string::npos);

    // A second run appends, and copies the folder's own test.xml (the fallback is not read).
    std::ofstream(dir.Path() / "test.xml", std::ios::trunc) << "<mine n=\"1\"/>";
    // The fallback does not exist, so success shows that the folder's own file was enough.
    EXPECT_TRUE(Debug::TestFileWrite(dir.Path(), dir.Path() / "missing.xml"));
    EXPECT_EQ(ReadAll(dir.Path() / "TestFile"), "Test123\nTest123\n");
    // The copy replaces its source: `mine` becomes `test123`, the attribute stays, and an XML
    // declaration is added.
    EXPECT_EQ(ReadAll(dir.Path() / "test.xml"), "<?xml version=\"1.0\"?>\n<test123 n=\"1\" />\n");
}

TEST(TestFileWrite, AFolderThatCannotBeWrittenIsReportedNotCrashedOn) {
    testing::TempDir dir;
    // A file where the folder should be: nothing below it can be written, not even by root.
    const auto notAFolder = dir.Path() / "plain-file";
    std::ofstream(notAFolder) << "x";
    const std::filesystem::path fallback = testing::SourcePath("tests/engine/system/fixtures/test.xml");
    testing::LogCapture log;
    // Both writes are attempted and each logs its own line, so a failed first write does not hide
    // the second.
    EXPECT_FALSE(Debug::TestFileWrite(notAFolder, fallback));
    EXPECT_TRUE(log.Contains("DEBUG: cannot write " + (notAFolder / "TestFile").string()));
    EXPECT_TRUE(log.Contains("DEBUG: cannot write " + (notAFolder / "test.xml").string()));
    EXPECT_EQ(ReadAll(notAFolder), "x");

    // No XML anywhere: the test file is still written, the copy is refused with a line.
    testing::TempDir empty;
    testing::LogCapture log2;
    // The result covers both steps: it is false although the text file was written, because the
    // XML copy failed.
    EXPECT_FALSE(Debug::TestFileWrite(empty.Path(), empty.Path() / "missing.xml"));
    EXPECT_EQ(ReadAll(empty.Path() / "TestFile"), "Test123\n");
    EXPECT_TRUE(log2.Contains("DEBUG: cannot read " + (empty.Path() / "missing.xml").string() +
                              ": File was not found"));
    // A failed read leaves no empty or partial copy behind.
    EXPECT_FALSE(std::filesystem::exists(empty.Path() / "test.xml"));
}

}  // namespace
}  // namespace Vesk
