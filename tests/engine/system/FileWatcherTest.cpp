/*
 * Checks a watcher that compares a file's text with what it last read and passes changed text to a
 * callback. The tests set the frame delta, alter the file between Update calls and count the
 * callback's runs, so timing is exact and nothing sleeps. A missing file counts as empty text,
 * which makes deletion and creation ordinary changes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/system/FileWatcher.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// The temporary stream closes at the end of the statement, so the text is written out before the
// next Update reads the file. Binary mode keeps line ends unaltered.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct Trigger {
    double at;
    std::string content;
};

TEST(FileWatcher, ChecksOncePerIntervalOfFrameTime) {
    testing::TempDir dir;
    const auto file = dir.Path() / "console.txt";
    Write(file, "old");
    std::vector<Trigger> runs;
    // Only stamps the recorded runs; the watcher itself advances by the frame delta.
    double now = 0;
    FileWatcher watcher(
        file.string(),
        [&](const std::string& text) {
            runs.push_back({now, text});
        },
        1000);
    EXPECT_EQ(watcher.Contents(), "old");  // what is there at the start never triggers

    // The interval is 1000 ms, so the third frame, at 1200 ms, is the first to reach it. The
    // frames after it show that the same change does not trigger twice.
    SetDelta(400);
    for (int frame = 1; frame <= 10; ++frame) {
        now = frame * 400.0;
        // The exact comparison of doubles holds because small multiples of 400 are represented
        // exactly.
        if (now == 800) Write(file, "new");  // changed between the frames at 400 and 800 (at ~500 ms)
        watcher.Update();
    }
    // Checks at 1200, 2000, 2800, 3600: only the first sees the change.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].at, 1200);
    EXPECT_EQ(runs[0].content, "new");
}

TEST(FileWatcher, DeletedFileReadsEmptyAndRunsOnce) {
    testing::TempDir dir;
    const auto file = dir.Path() / "console.txt";
    Write(file, "something");
    int runs = 0;
    // Differs from "", so the check below proves that the callback really received empty text.
    std::string last = "(none)";
    FileWatcher watcher(
        file.string(),
        [&](const std::string& text) {
            ++runs;
            last = text;
        },
        100);
    std::filesystem::remove(file);
    // The delta equals the interval, so each Update makes a check: five checks, one run.
    SetDelta(100);
    for (int i = 0; i < 5; ++i) watcher.Update();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(last, "");
    // A missing file at construction reads as "" too, so creating it later triggers.
    FileWatcher later((dir.Path() / "absent.txt").string(), [&](const std::string& text) { last = text; },
                      100);
    // Has to come after the constructor, which would otherwise take "born" as its starting text.
    Write(dir.Path() / "absent.txt", "born");
    later.Update();
    EXPECT_EQ(last, "born");
}

TEST(FileWatcher, BadParametersRaise) {
    auto noop = [](const std::string&) {};
    const std::string message = "Incorrect parameters to FileWatcher constructor";
    struct Case {
        std::string path;
        bool withCommand;
        double interval;
    };
    // One bad parameter per case: empty path, no callback, zero interval, negative interval.
    const Case cases[] = {{"", true, 1000}, {"x", false, 1000}, {"x", true, 0}, {"x", true, -5}};
    for (const auto& c : cases) {
        try {
            if (c.withCommand)
                FileWatcher(c.path, noop, c.interval);
            else
                FileWatcher(c.path, nullptr, c.interval);
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << "accepted " << c.path << " " << c.interval;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

}  // namespace
}  // namespace Vesk
