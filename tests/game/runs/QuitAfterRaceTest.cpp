// The whole game in this process: a race flown by the autopilot, quit while its run is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/state/Manager.h"
#include "engine/system/Director.h"
#include "game/Game.h"
#include "game/Globals.h"
#include "game/race/Autopilot.h"
#include "game/runs/DiskRunStore.h"
#include "game/runs/RunFile.h"
#include "game/runs/SavedRun.h"
#include "game/states/PlayState.h"
#include "platform/files/FileUtils.h"
#include "platform/render/NullRenderer.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

bool StartsWith(const std::vector<std::string>& lines, const std::string& prefix,
                std::string* line = nullptr) {
    for (const auto& l : lines)
        if (l.starts_with(prefix)) {
            if (line) *line = l;
            return true;
        }
    return false;
}

// Closing the window a moment after the results appear used to log "Saving new run to ..." and
// leave neither the run file nor the index: the half-written run died with the race's tasks.
TEST(QuitAfterRace, ClosingWhileTheRunIsWrittenKeepsTheRun) {
    testing::TempDir home;
    const auto saves = home.Path() / "saves";
    std::filesystem::create_directories(saves);
    platform::SetWritablePath(saves.string());

    Game::RunOptions options;
    options.headless = true;
    options.offline = true;
    options.race = "Beach/Track1";
    options.fixedFrameSeconds = 0.025;
    options.onViewReady = [] { G().renderer = std::make_unique<platform::NullRenderer>(1024, 768); };
    Game::StartUp(options);
    Game::Load();
    Director::Get().SetClock(std::make_unique<platform::FixedFrameClock>(0.025));

    testing::LogCapture log;
    std::optional<Autopilot> pilot;
    const states::PlayState* piloted = nullptr;
    std::string saving;
    // A race of the beach's first track takes well under two minutes of game time.
    for (int frame = 0; frame < 8000 && !StartsWith(log.Lines(), "Saving new run to ", &saving); ++frame) {
        if (auto* race = dynamic_cast<states::PlayState*>(G().manager->GetTopGameState())) {
            if (race != piloted) pilot.emplace(1.0, 7u);
            piloted = race;
            pilot->Frame(*race);
        }
        Director::Get().RunFrame();
    }
    ASSERT_FALSE(saving.empty()) << "the race never reached its results";
    Director::Get().RunFrame();  // the run is half written now
    ASSERT_FALSE(log.Contains("Saved to file."));

    Game::ShutDown();  // the window is closed
    EXPECT_TRUE(log.Contains("Saved to file."));
    const std::string path = saving.substr(std::string("Saving new run to ").size());
    const std::string name = std::filesystem::path(path).filename().string();
    ASSERT_TRUE(std::filesystem::exists(path)) << path;

    DiskRunStore store;
    TrackRuns runs = SavedRun::ReadTrackRuns(store.ReadIndex(), "Beach_Track1");
    ASSERT_TRUE(runs.record);
    EXPECT_EQ(runs.record->file, name);
    std::string text;
    ASSERT_TRUE(store.ReadRunFile(name, text));
    auto checked = RunFile::Read(text, name);
    ASSERT_TRUE(checked);
    EXPECT_GT(checked->frames.size(), 100u);
    platform::SetWritablePath("");
}

}  // namespace
}  // namespace Vesk
