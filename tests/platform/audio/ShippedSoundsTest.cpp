// Every sound and tune the build makes loads by its data path, with the game started from a folder
// that holds no data at all: the files are found through the data search folders, as textures are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

namespace fs = std::filesystem;

const fs::path kGenerated = fs::path(FENNOK_BUILD_DIR) / "data" / "game";

// The data paths ("data/game/sounds/jump1.mp3") of every file in one generated folder.
std::vector<std::string> ShippedFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kGenerated / folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.front() != '.')
            files.push_back("data/game/" + folder + "/" + name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The game as started from an unrelated folder: the working folder is a fresh temporary one and
// the search folders are the default roots seen from there.
class ShippedSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        savedSearchPaths_ = GetSearchPaths();
        savedFolder_ = fs::current_path();
        fs::current_path(elsewhere_.Path());
        ClearSearchPaths();
        AddDefaultSearchRoots();
    }
    void TearDown() override {
        fs::current_path(savedFolder_);
        SetSearchPaths(savedSearchPaths_);
    }

    testing::TempDir elsewhere_;
    fs::path savedFolder_;
    std::vector<std::string> savedSearchPaths_;
};

// The line that names the loaded file and the folder it came from.
std::string LoadedLine(const char* kind, const std::string& file) {
    return std::string("AudioEngine: loaded ") + kind + " " + file + " from " +
           (fs::weakly_canonical(FENNOK_BUILD_DIR) / file).string();
}

TEST_F(ShippedSoundsTest, EveryEffectLoadsAndPlaysFromAnotherWorkingFolder) {
    const auto effects = ShippedFiles("sounds");
    ASSERT_FALSE(effects.empty()) << "no generated sounds in " << kGenerated
                                  << "; build the fennok_data target";
    // The effects the race plays most are among them.
    for (const char* named : {"data/game/sounds/jump1.mp3", "data/game/sounds/go.mp3"})
        EXPECT_NE(std::find(effects.begin(), effects.end(), named), effects.end()) << named;
    ASSERT_FALSE(fs::exists(elsewhere_.Path() / "data")) << "the working folder must hold no data";

    AudioEngine engine;
    ASSERT_FALSE(engine.IsSilent());
    testing::LogCapture log;
    for (const auto& file : effects) {
        EXPECT_TRUE(engine.PreloadEffect(file)) << file;
        EXPECT_TRUE(log.Contains(LoadedLine("effect", file))) << file;
        EXPECT_GE(engine.PlayEffect(file), 0) << file;
    }
    engine.StopAllEffects();
    EXPECT_EQ(log.Lines().size(), effects.size()) << "one line per effect, nothing refused";
}

TEST_F(ShippedSoundsTest, EveryTuneLoadsAndPlaysFromAnotherWorkingFolder) {
    const auto tunes = ShippedFiles("music");
    ASSERT_FALSE(tunes.empty()) << "no generated music in " << kGenerated << "; build the fennok_data target";
    EXPECT_NE(std::find(tunes.begin(), tunes.end(), "data/game/music/Tune_Birch.mp3"), tunes.end());

    AudioEngine engine;
    ASSERT_FALSE(engine.IsSilent());
    testing::LogCapture log;
    for (const auto& file : tunes) {
        EXPECT_TRUE(engine.PlayMusic(file, false)) << file;
        EXPECT_TRUE(engine.IsMusicPlaying()) << file;
        EXPECT_TRUE(log.Contains(LoadedLine("music", file))) << file;
    }
    engine.StopMusic(true);
    EXPECT_EQ(log.Lines().size(), tunes.size());
}

TEST_F(ShippedSoundsTest, AnUnknownSoundIsRefusedWithoutHarm) {
    AudioEngine engine;
    testing::LogCapture log;
    EXPECT_FALSE(engine.PreloadEffect("data/game/sounds/no-such-sound.mp3"));
    EXPECT_EQ(engine.PlayEffect("data/game/sounds/no-such-sound.mp3"), -1);
    EXPECT_FALSE(engine.PlayMusic("data/game/music/no-such-tune.mp3"));
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"AudioEngine: cannot find effect data/game/sounds/no-such-sound.mp3",
                                        "AudioEngine: cannot find music data/game/music/no-such-tune.mp3"}));
    // A good effect still plays after the refusal.
    EXPECT_GE(engine.PlayEffect("data/game/sounds/jump1.mp3"), 0);
}

}  // namespace
}  // namespace Vesk::platform
