/*
 * Starts the whole game inside the test process and checks what the version text switches on. The
 * fixture redirects HOME and the save folder to a temporary folder, Start brings the game up with
 * a null renderer and a fixed clock, and Frames advances it by hand. The two tests make opposite
 * checks for a development and a release version: physics sub-steps, debug drawing, statistics,
 * the ROOT global and the console file. HOME, the writable path and the version text belong to the
 * process, so TearDown has to put them back for later tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "engine/state/Manager.h"
#include "engine/system/Debug.h"
#include "engine/system/DevelopmentGlobals.h"
#include "engine/system/Director.h"
#include "engine/system/FileConsole.h"
#include "engine/system/TimeCop.h"
#include "game/Game.h"
#include "game/Globals.h"
#include "game/ui/Label.h"
#include "game/ui/RootNode.h"
#include "platform/files/FileUtils.h"
#include "platform/render/NullRenderer.h"

namespace Vesk {
namespace {

// The game started in this process without a window, as a development or a release version, with
// HOME and the save folder inside a temporary folder.
class DevelopmentStart : public ::testing::Test {
protected:
    void SetUp() override {
        savedVersion_ = Debug::VersionText();
        // getenv gives null when HOME is unset; savedHome_ then stays empty, and TearDown unsets
        // HOME instead of leaving it as an empty string.
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        setenv("HOME", home_.Path().c_str(), 1);
        platform::SetWritablePath((home_.Path() / "saves").string());
        std::filesystem::create_directories(home_.Path() / "saves");
        std::filesystem::create_directories(ConsolePath().parent_path());
    }
    void TearDown() override {
        // The game goes down first, while HOME and the save folder still point into the temporary
        // folder, which is deleted after TearDown with the fixture's members.
        Game::ShutDown();
        platform::SetWritablePath("");
        if (savedHome_)
            setenv("HOME", savedHome_->c_str(), 1);
        else
            unsetenv("HOME");
        Debug::SetVersionText(savedVersion_);
    }
    std::filesystem::path ConsolePath() const { return *FileConsole::DefaultPath(home_.Path().c_str()); }
    void Start(const char* version) {
        Game::RunOptions options;
        options.headless = true;
        options.offline = true;
        options.onViewReady = [] { G().renderer = std::make_unique<platform::NullRenderer>(1024, 768); };
        Game::StartUp(options);
        Debug::SetVersionText(version);  // the build's version text, as a development build has it
        Game::Load();
        // Each frame lasts exactly 0.025 s from here on, so frame counts convert to time: 40
        // frames are one second.
        Director::Get().SetClock(std::make_unique<platform::FixedFrameClock>(0.025));
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Director::Get().RunFrame();
    }

    testing::TempDir home_;
    std::string savedVersion_;
    std::optional<std::string> savedHome_;
};

TEST_F(DevelopmentStart, ShowsFrameStatisticsNamesTheRootAndListensToTheConsole) {
    Start("2.0.3dev");
    Globals& g = G();
    ASSERT_TRUE(g.manager);
    EXPECT_EQ(g.manager->GetPhysicsWorld()->GetSubSteps(), 9);
    EXPECT_TRUE(g.manager->GetPhysicsWorld()->IsDebugDrawOn());
    ASSERT_TRUE(GetTimeCop());
    ASSERT_TRUE(g.fileConsole);

    // ROOT is the start-up state's root node.
    NodePtr top = NodeOf(g.manager->GetTopGameState()->GetRootNode());
    ASSERT_TRUE(top);
    EXPECT_EQ(DevelopmentGlobals::Get("ROOT"), std::static_pointer_cast<PropertyObject>(top));

    // The statistics: over every screen (the scene's last child), refreshed each half second.
    ASSERT_TRUE(g.frameStats);
    EXPECT_TRUE(Director::Get().IsDisplayingStats());
    NodePtr scene = NodeOf(g.manager->GetScene());
    ASSERT_TRUE(scene);
    ASSERT_FALSE(scene->GetChildren().empty());
    EXPECT_EQ(scene->GetChildren().back(), std::static_pointer_cast<Node>(g.frameStats));
    // 20 frames of 0.025 s make 0.5 s, just enough for one refresh, and 1 / 0.025 gives the 40.0
    // expected below.
    Frames(20);
    const std::string text = g.frameStats->GetString();
    EXPECT_NE(text.find("FPS: 40.0"), std::string::npos) << text;
    EXPECT_EQ(text, Director::Get().GetFrameStats().GetText());

    // The console file, saved while the game runs, is run within a second of frame time.
    testing::LogCapture log;
    // The unnamed stream is closed at the end of this statement, so the whole file is on disk
    // before the next frame runs.
    std::ofstream(ConsolePath()) << "hierarchy ROOT\nnodeinfo ROOT\ntestfilewrite\nset ROOT visible false\n";
    // 41 frames are 1.025 s, one frame past the second allowed for noticing the file.
    Frames(41);
    EXPECT_TRUE(log.Contains("id: LoadingState_RootNode"));
    EXPECT_TRUE(log.Contains("Test123"));
    bool hierarchyLine = false;
    for (const std::string& line : log.Lines())
        hierarchyLine = hierarchyLine || line.find(", name: LoadingState_RootNode") != std::string::npos;
    EXPECT_TRUE(hierarchyLine);
    // Hiding ROOT is the last command in the file, so this also shows that the console got to its
    // end.
    EXPECT_FALSE(top->IsVisible());
    EXPECT_TRUE(std::filesystem::exists(home_.Path() / "saves" / "TestFile"));
}

TEST_F(DevelopmentStart, ReleaseVersionsHaveNoneOfIt) {
    Start("2.0.3");
    Globals& g = G();
    ASSERT_TRUE(g.manager);
    EXPECT_EQ(g.manager->GetPhysicsWorld()->GetSubSteps(), 1);
    EXPECT_FALSE(g.manager->GetPhysicsWorld()->IsDebugDrawOn());
    EXPECT_FALSE(GetTimeCop());
    EXPECT_FALSE(g.fileConsole);
    EXPECT_FALSE(g.frameStats);
    EXPECT_FALSE(Director::Get().IsDisplayingStats());
    // When both tests run in one process, this also needs the ROOT of the earlier start to be
    // gone.
    EXPECT_FALSE(DevelopmentGlobals::Get("ROOT"));
    // No check follows: the frames just have to run without the development objects.
    Frames(5);
}

}  // namespace
}  // namespace Vesk
