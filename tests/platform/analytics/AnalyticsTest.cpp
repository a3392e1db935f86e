/*
 * Checks the two analytics services behind one interface: a recorder that keeps calls in memory
 * and a file service that writes one JSON object per line. SendAll feeds both the same five calls,
 * so their results can be compared by position. The last tests cover the process-wide instance
 * that SetAnalytics swaps and the limit on how many records are kept.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/analytics/Analytics.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

// The parser throws on a malformed line, so a half-written object or raw bytes that are not UTF-8
// fail the test here, before any field is compared.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
    return out;
}

// The order matters: the tests look records up by index, with the plain screen at 0, the screen
// with a dimension at 1, then event, timing and error.
void SendAll(Analytics& a) {
    a.ScreenName("LoadingState");
    a.ScreenNameWithDimension("TrackBeachTrack2Race", 1, "fennok");
    a.Event("GamePlay", "CollectedTentPart", "tent_Track1");
    a.UserTiming("TrackRunTolerancePositive", 12.5, "self.interface_:GetTime() - realTimePassed",
                 "BeachTrack2");
    a.ScriptError("boom", true);
}

TEST(Analytics, RecorderKeepsEveryCall) {
    AnalyticsRecorder r;
    SendAll(r);
    ASSERT_EQ(r.Records().size(), 5u);
    const auto& screen = r.Records()[1];
    EXPECT_EQ(screen.kind, "screen");
    EXPECT_EQ(screen.name, "TrackBeachTrack2Race");
    EXPECT_EQ(screen.dimensionIndex, 1);
    EXPECT_EQ(screen.label, "fennok");
    // A screen sent without a dimension is recorded with index 0, which is how it is told apart
    // from one that has a dimension.
    EXPECT_EQ(r.Records()[0].dimensionIndex, 0);
    const auto events = r.RecordsOf("event");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "GamePlay");
    EXPECT_EQ(events[0].action, "CollectedTentPart");
    EXPECT_EQ(events[0].label, "tent_Track1");
    const auto timing = r.RecordsOf("timing");
    ASSERT_EQ(timing.size(), 1u);
    EXPECT_EQ(timing[0].value, 12.5);
    EXPECT_EQ(timing[0].action, "self.interface_:GetTime() - realTimePassed");
    EXPECT_TRUE(r.RecordsOf("error").at(0).fatal);
    r.Clear();
    EXPECT_TRUE(r.Records().empty());
}

TEST(Analytics, FileServiceWritesJsonLines) {
    testing::TempDir dir;
    {
        // The folder does not exist yet, so the service has to create it. The block ends the
        // service's life before the file is opened again.
        FileAnalytics file(dir.Path() / "sub");
        EXPECT_TRUE(file.Good());
        EXPECT_EQ(file.FilePath(), dir.Path() / "sub" / "analytics.jsonl");
        SendAll(file);
        file.Event("Player", std::string("bad\xff\xfe name"), "");  // bytes that are not UTF-8
    }
    {
        FileAnalytics again(dir.Path() / "sub");  // appends
        again.ScreenName("Second");
    }
    const auto lines = ReadLines(dir.Path() / "sub" / "analytics.jsonl");
    // Five lines from SendAll, one for the event with the bad bytes and one from the second
    // service, which shows that reopening kept the earlier lines.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0]["type"], "screen");
    EXPECT_EQ(lines[0]["name"], "LoadingState");
    EXPECT_FALSE(lines[0].contains("dimension"));
    EXPECT_EQ(lines[1]["dimension"]["index"], 1);
    EXPECT_EQ(lines[1]["dimension"]["value"], "fennok");
    EXPECT_EQ(lines[2]["category"], "GamePlay");
    EXPECT_EQ(lines[2]["action"], "CollectedTentPart");
    EXPECT_EQ(lines[2]["label"], "tent_Track1");
    EXPECT_EQ(lines[3]["type"], "timing");
    EXPECT_EQ(lines[3]["valueMs"], 12.5);
    EXPECT_EQ(lines[4]["type"], "error");
    EXPECT_EQ(lines[4]["description"], "boom");
    EXPECT_EQ(lines[4]["fatal"], true);
    EXPECT_EQ(lines[5]["type"], "event");
    EXPECT_EQ(lines[6]["name"], "Second");
    for (const auto& l : lines) EXPECT_TRUE(l["timeMs"].is_number_integer());
}

TEST(Analytics, UnwritableFolderIsRefusedWithALine) {
    testing::TempDir dir;
    // A regular file in the folder's place makes opening fail whatever the user's rights, which
    // permission bits would not do for root.
    std::ofstream(dir.Path() / "file") << "x";  // a file where the folder should be
    testing::LogCapture log;
    FileAnalytics file(dir.Path() / "file");
    EXPECT_FALSE(file.Good());
    file.ScreenName("nowhere");  // no crash, nothing written
    // The single line comes from the failed opening; the ScreenName call after it adds none.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("ANALYTICS: cannot open ", 0), 0u);
}

TEST(Analytics, ProcessWideInstanceDefaultsToRecorder) {
    // Passing null puts a recorder back as the instance. It is done first because the instance
    // outlives a single test and could still be another one.
    SetAnalytics(nullptr);
    auto* recorder = dynamic_cast<AnalyticsRecorder*>(&GetAnalytics());
    ASSERT_NE(recorder, nullptr);
    auto mine = std::make_shared<AnalyticsRecorder>();
    SetAnalytics(mine);
    GetAnalytics().ScreenName("Title");
    EXPECT_EQ(mine->Records().size(), 1u);
    SetAnalytics(nullptr);
    GetAnalytics().ScreenName("Other");
    // The count stays at 1 because the second call went to the default recorder, no longer to this
    // one.
    EXPECT_EQ(mine->Records().size(), 1u);
}

}  // namespace
}  // namespace Vesk::platform

namespace Vesk::platform {
namespace {

TEST(Analytics, RecorderKeepsOnlyTheLatestCalls) {
    AnalyticsRecorder r;
    // The calls are numbered from 0 to kMaxRecords, one more than fits, so the last name carries
    // kMaxRecords itself. The lower bound of half leaves room for dropping old records in a batch
    // instead of one at a time.
    for (std::size_t i = 0; i < AnalyticsRecorder::kMaxRecords + 1; ++i) r.ScreenName("s" + std::to_string(i));
    EXPECT_LE(r.Records().size(), AnalyticsRecorder::kMaxRecords);
    EXPECT_GE(r.Records().size(), AnalyticsRecorder::kMaxRecords / 2);
    EXPECT_EQ(r.Records().back().name, "s" + std::to_string(AnalyticsRecorder::kMaxRecords));
}

}  // namespace
}  // namespace Vesk::platform
