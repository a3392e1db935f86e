/*
 * Checks the registry that lets a development version reach a few live objects by fixed names, and
 * the console commands that read and write their properties through it. Setting a name stores only
 * a weak link, and a release version stores nothing. Console lines go from the parser through the
 * registry to the object, and answers appear in the log. Registry and version text are global, so
 * the fixture clears one and restores the other after each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/meta/PropertyObject.h"
#include "engine/system/Debug.h"
#include "engine/system/DevelopmentGlobals.h"
#include "engine/system/FileConsole.h"

namespace Vesk {
namespace {

// Runs a test as a development or a release version and puts the version back afterwards.
class DevelopmentGlobalsTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Debug::VersionText(); }
    void TearDown() override {
        // Names are process-wide, so links left by one test would otherwise be visible to the
        // next.
        DevelopmentGlobals::Clear();
        Debug::SetVersionText(saved_);
    }
    static void Version(const char* text) { Debug::SetVersionText(text); }
    std::string saved_;
};

TEST_F(DevelopmentGlobalsTest, OnlyDevelopmentVersionsKeepTheKnownNames) {
    EXPECT_EQ(DevelopmentGlobals::Names(),
              (std::vector<std::string>{"ROOT", "TRACK", "CAMERA", "PLAYER", "INTERFACE"}));
    auto camera = std::make_shared<PropertyObject>();
    // In a release version the call is silently ignored, even for a known name.
    Version("2.0.3");
    DevelopmentGlobals::Set("CAMERA", camera);
    EXPECT_EQ(DevelopmentGlobals::Get("CAMERA"), nullptr);

    Version("2.0.3dev");
    DevelopmentGlobals::Set("CAMERA", camera);
    DevelopmentGlobals::Set("camera", camera);  // names are exact
    // Not one of the five names, so it is dropped without an error.
    DevelopmentGlobals::Set("os", camera);
    EXPECT_EQ(DevelopmentGlobals::Get("CAMERA"), camera);
    EXPECT_EQ(DevelopmentGlobals::Get("camera"), nullptr);
    EXPECT_EQ(DevelopmentGlobals::Get("os"), nullptr);

    // Setting null is how a name is released.
    DevelopmentGlobals::Set("CAMERA", nullptr);
    EXPECT_EQ(DevelopmentGlobals::Get("CAMERA"), nullptr);
}

TEST_F(DevelopmentGlobalsTest, ANameNeverKeepsItsObjectAlive) {
    Version("2.0.3dev");
    auto track = std::make_shared<PropertyObject>();
    std::weak_ptr<PropertyObject> watch = track;
    DevelopmentGlobals::Set("TRACK", track);
    // Gives up the only owning reference; if the registry held one too, the object would survive
    // here.
    track.reset();
    EXPECT_TRUE(watch.expired());
    // A dead object reads as null, the same answer as for a name that was never set.
    EXPECT_EQ(DevelopmentGlobals::Get("TRACK"), nullptr);
}

TEST_F(DevelopmentGlobalsTest, ConsoleSetsAndGetsPropertiesOfNamedObjects) {
    Version("2.0.3dev");
    auto player = std::make_shared<PropertyObject>();
    DevelopmentGlobals::Set("PLAYER", player);
    testing::TempDir dir;
    // The test never writes this file; lines are handed to RunLine directly.
    FileConsole console((dir.Path() / "console.txt").string());
    struct Case {
        std::string line;
        bool accepted;
        std::vector<std::string> logged;
    };
    // Order matters: each `get` reads what the `set` before it stored on the same player. A line
    // is refused only when its arguments are incomplete. TRACK is a known name without an object
    // and G is no name at all, yet both lines count as accepted and just log why nothing happened.
    const Case cases[] = {
        {"set PLAYER speed 1.5", true, {}},
        {"get PLAYER speed", true, {"CONSOLE: PLAYER.speed = 1.5"}},
        {"set PLAYER visible false", true, {}},
        {"get PLAYER visible", true, {"CONSOLE: PLAYER.visible = false"}},
        {"set PLAYER label 12abc", true, {}},  // not a number: kept as the text
        {"get PLAYER label", true, {"CONSOLE: PLAYER.label = 12abc"}},
        {"set PLAYER far 1e999", true, {}},  // out of range: the text, never infinity
        {"get PLAYER far", true, {"CONSOLE: PLAYER.far = 1e999"}},
        {"set TRACK x 3", true, {"CONSOLE: nothing is named TRACK now"}},
        {"set G x 3", true, {"CONSOLE: no such name: G"}},
        {"set PLAYER speed",
         false,
         {"CONSOLE: refused: set PLAYER speed (usage: set <NAME> <property> <value>)"}},
        {"get PLAYER", false, {"CONSOLE: refused: get PLAYER (usage: get <NAME> <property>)"}},
    };
    for (const auto& c : cases) {
        // A new capture per case keeps earlier answers out of the exact comparison.
        testing::LogCapture log;
        EXPECT_EQ(console.RunLine(c.line), c.accepted) << c.line;
        EXPECT_EQ(log.Lines(), c.logged) << c.line;
    }
    EXPECT_EQ(player->GetProperty("speed").AsNumber(), 1.5);
    // The whole word must be numeric to become a number: "12abc" is not cut down to 12.
    EXPECT_EQ(player->GetProperty("label").AsText(), "12abc");
}

TEST_F(DevelopmentGlobalsTest, TheSampleConsoleFileGreetsAndMovesTheCamera) {
    Version("2.0.3dev");
    auto camera = std::make_shared<PropertyObject>();
    DevelopmentGlobals::Set("CAMERA", camera);
    // Runs the sample from the source tree, so editing that file can break this test.
    std::ifstream in(testing::SourcePath("data/game/console.txt"));
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    testing::TempDir dir;
    FileConsole console((dir.Path() / "console.txt").string());
    testing::LogCapture log;
    console.RunText(text.str());
    // Exactly four lines: whatever the sample does to the camera adds no output.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Hello world!", "", std::string(64, '~'), ""}));
    EXPECT_EQ(camera->GetProperty("z").AsNumber(), 20);
    EXPECT_EQ(camera->GetProperty("cameraMask").AsNumber(), 255);
}

}  // namespace
}  // namespace Vesk
