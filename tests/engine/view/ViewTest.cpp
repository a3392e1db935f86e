/*
 * Tests how a view turns a frame size and the texture sets found on disk into a design size, a
 * centred visible area, a search order for resources and a conversion between normalized units and
 * pixels. With sets present, the pixel count of the frame picks a band, the band and the sets give
 * the order, and the first set in it fixes the design size from which the other sizes follow.
 * These tests use marker files in a temporary folder and a fixed frame size in View::Def. The last
 * two build a default View instead, where environment variables decide about the window, so they
 * must leave the environment usable for later tests in the same process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/view/View.h"
#include "platform/window/Window.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

namespace fs = std::filesystem;

// Relative to the texture root. GetResourcePaths returns them in this form, while addSearchPath
// receives them joined to the root.
const std::string k540 = "data/game/textures/540";
const std::string k720 = "data/game/textures/720";
const std::string k1080 = "data/game/textures/1080";

// A texture root holding the given sets; a folder without its "_" marker does not count.
void MakeSets(const fs::path& root, const std::vector<std::string>& present) {
    // All three folders are created whichever sets are present, so that only the marker file can
    // make the difference.
    for (const auto& set : {k540, k720, k1080}) fs::create_directories(root / set);
    for (const auto& set : present) std::ofstream(root / set / "_") << "";
}

View MakeView(const fs::path& root, int width, int height) {
    View::Def def;
    def.frameWidth = width;
    def.frameHeight = height;
    def.textureRoot = root.string();
    return View(def);
}

struct RowCase {
    int row;  // of the development table
    std::string set;
    double visibleWidth, visibleHeight;
};

TEST(View, DevelopmentRowsWithEverySetPresent) {
    // A frame narrower than 16:9 keeps the full design height and loses width, as row 1 with 900
    // of 960. A wider one keeps the width and loses height, as row 6 with about 719.64 of 720.
    const std::vector<RowCase> cases = {
        {1, k540, 900, 540},      {2, k540, 960, 540},        {3, k540, 810, 540},
        {4, k720, 960, 720},      {5, k720, 1278, 720},       {6, k720, 1280, 719.6401799},
        {7, k720, 1152, 720},     {8, k720, 1280, 720},       {9, k1080, 1920, 1080},
        {10, k1080, 1440, 1080},  {11, k1080, 1920, 1080},    {12, k1080, 1728, 1080},
    };
    testing::TempDir dir;
    MakeSets(dir.Path(), {k540, k720, k1080});
    // Takes up the block of lines that each view logs while it is constructed.
    testing::LogCapture log;
    // Stops before the indexing below if the table and the cases differ in length; a new
    // development row needs a case here.
    ASSERT_EQ(View::DevelopmentWindows().size(), cases.size());
    for (const auto& c : cases) {
        const auto& row = View::DevelopmentWindows()[static_cast<std::size_t>(c.row - 1)];
        SCOPED_TRACE(row.title);
        View view = MakeView(dir.Path(), row.width, row.height);
        const double designHeight = c.set == k540 ? 540 : c.set == k720 ? 720 : 1080;
        ASSERT_FALSE(view.GetResourcePaths().empty());
        EXPECT_EQ(view.GetResourcePaths().front(), c.set);
        EXPECT_DOUBLE_EQ(view.Design().height, designHeight);
        EXPECT_DOUBLE_EQ(view.Design().width, designHeight * 16 / 9);
        EXPECT_NEAR(view.Visible().width, c.visibleWidth, 1e-6);
        // The tolerance allows for expected sizes written with seven decimals, such as
        // 719.6401799.
        EXPECT_NEAR(view.Visible().height, c.visibleHeight, 1e-6);
        // The visible area is centred in the design area.
        EXPECT_NEAR(view.Visible().x, (view.Design().width - c.visibleWidth) / 2, 1e-6);
        EXPECT_NEAR(view.Visible().y, (designHeight - c.visibleHeight) / 2, 1e-6);
        EXPECT_DOUBLE_EQ(view.GetTop(), double(row.height) / row.width);
        // 0.5625 is 9 / 16, so the coefficient is 1 for a 16:9 frame and below 1 for a narrower
        // one.
        EXPECT_DOUBLE_EQ(view.GetAspectCoefficient(), 0.5625 * row.width / row.height);
        EXPECT_DOUBLE_EQ(view.GetCoefficient(), designHeight / 1080);
        // One normalized unit is the visible width on both axes, which is why the top, height over
        // width, converts to the visible height in the next check.
        EXPECT_DOUBLE_EQ(view.ToPixels(1), c.visibleWidth);
        EXPECT_NEAR(view.ToPixels(view.GetTop()), c.visibleHeight, 1e-6);
        // 1.7 lies outside the visible area and must still convert both ways without being
        // clamped.
        for (double x : {0.0, 0.25, 0.5, 1.0, 1.7}) EXPECT_NEAR(view.ToNormalized(view.ToPixels(x)), x, 1e-12);
    }
}

TEST(View, IPadWindowNumbers) {
    testing::TempDir dir;
    MakeSets(dir.Path(), {k540, k720, k1080});
    testing::LogCapture log;
    // kDevelopmentRow counts from 1, the vector from 0.
    const auto& row = View::DevelopmentWindows()[View::kDevelopmentRow - 1];
    EXPECT_STREQ(row.title, "Tarrow (iPad)");
    View view = MakeView(dir.Path(), row.width, row.height);
    EXPECT_DOUBLE_EQ(view.Design().width, 1280);
    EXPECT_DOUBLE_EQ(view.Visible().width, 960);
    // For this window 768 / 1024 and 0.5625 * 1024 / 768 are both 0.75, so the top and the aspect
    // coefficient can be told apart only by the other rows.
    EXPECT_DOUBLE_EQ(view.GetTop(), 0.75);
    EXPECT_DOUBLE_EQ(view.GetAspectCoefficient(), 0.75);
    EXPECT_DOUBLE_EQ(view.GetCoefficient(), 2.0 / 3.0);
}

struct OrderCase {
    int width, height;
    std::vector<std::string> present;
    std::vector<std::string> order;
};

TEST(View, SearchOrderForEachBandAndSetsPresent) {
    // Each band has an order of preference. The first set present in it moves to the front, and
    // the others follow in band order, absent ones included. 1024x768 prefers 720, 540, 1080; with
    // only 1080 present the result is 1080, 720, 540. With no set present the list is empty.
    const std::vector<OrderCase> cases = {
        // Below 720000 pixels.
        {800, 480, {k540, k720, k1080}, {k540, k720, k1080}},
        {800, 480, {k720, k1080}, {k720, k540, k1080}},
        {800, 480, {k1080}, {k1080, k540, k720}},
        {999, 720, {k540, k720, k1080}, {k540, k720, k1080}},  // 719280
        // From 720000 up to below 1497600.
        {1000, 720, {k540, k720, k1080}, {k720, k540, k1080}},  // exactly 720000
        {1024, 768, {k540, k1080}, {k540, k720, k1080}},
        {1024, 768, {k1080}, {k1080, k720, k540}},
        {1559, 960, {k540, k720, k1080}, {k720, k540, k1080}},  // 1496640
        // 1497600 and above.
        {1560, 960, {k540, k720, k1080}, {k1080, k720, k540}},  // exactly 1497600
        {1920, 1080, {k540, k720}, {k720, k1080, k540}},
        {1920, 1080, {k540}, {k540, k1080, k720}},
        {2048, 1536, {k540, k720, k1080}, {k1080, k720, k540}},
        // No set at all.
        {1920, 1080, {}, {}},
    };
    testing::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " with " +
                     std::to_string(c.present.size()) + " sets");
        // A new folder for each case, since markers left from the case before would count as
        // present sets.
        testing::TempDir dir;
        MakeSets(dir.Path(), c.present);
        View view = MakeView(dir.Path(), c.width, c.height);
        EXPECT_EQ(view.GetResourcePaths(), c.order);
    }
}

TEST(View, OnlyTheSmallSetMeansHalfResolutionEverywhere) {
    testing::TempDir dir;
    MakeSets(dir.Path(), {k540});
    testing::LogCapture log;
    for (const auto& row : View::DevelopmentWindows()) {
        SCOPED_TRACE(row.title);
        View view = MakeView(dir.Path(), row.width, row.height);
        // The set found decides, not the size of the window: even the largest row gets 540 * 16 /
        // 9 = 960 by 540.
        EXPECT_DOUBLE_EQ(view.Design().width, 960);
        EXPECT_DOUBLE_EQ(view.Design().height, 540);
        EXPECT_DOUBLE_EQ(view.GetCoefficient(), 0.5);
    }
}

TEST(View, NoSetLeavesTheFrameAsDesignAndSearchesNothing) {
    testing::TempDir dir;
    MakeSets(dir.Path(), {});
    testing::LogCapture log;
    std::vector<std::string> added;
    View::Def def;
    def.frameWidth = 1280;
    def.frameHeight = 800;
    def.textureRoot = dir.Path().string();
    // Captures the list by reference, so it is declared before the view that fills it.
    def.addSearchPath = [&](const std::string& p) { added.push_back(p); };
    View view(def);
    EXPECT_TRUE(view.GetResourcePaths().empty());
    EXPECT_TRUE(added.empty());
    EXPECT_DOUBLE_EQ(view.Visible().width, 1280);
    // The top is 800 / 1280 = 0.625, and 0.625 of the visible width of 1280 gives back the whole
    // height.
    EXPECT_DOUBLE_EQ(view.ToPixels(view.GetTop()), 800);
    EXPECT_TRUE(log.Contains("View: no texture set found"));
}

TEST(View, SearchPathsAreAddedInOrderUnderTheRoot) {
    testing::TempDir dir;
    MakeSets(dir.Path(), {k720, k1080});
    testing::LogCapture log;
    std::vector<std::string> added;
    View::Def def;
    def.frameWidth = 1920;
    def.frameHeight = 1080;
    def.textureRoot = dir.Path().string();
    def.addSearchPath = [&](const std::string& p) { added.push_back(p); };
    View view(def);
    // 1920x1080 falls in the highest band, so 1080 comes first. The 540 folder has no marker and
    // is still added, at the end.
    std::vector<std::string> want = {(dir.Path() / k1080).string(), (dir.Path() / k720).string(),
                                     (dir.Path() / k540).string()};
    EXPECT_EQ(added, want);
}

TEST(View, ClearColourDefaultsAndMissingComponents) {
    testing::TempDir dir;
    MakeSets(dir.Path(), {k720});
    testing::LogCapture log;
    View view = MakeView(dir.Path(), 1280, 720);
    auto same = [](platform::Color c, int r, int g, int b, int a) {
        return c.r == r && c.g == g && c.b == b && c.a == a;
    };
    EXPECT_TRUE(same(view.GetClearColor(), 128, 128, 128, 255));
    view.SetClearColor(10, 20, 30, 40);
    EXPECT_TRUE(same(view.GetClearColor(), 10, 20, 30, 40));
    view.SetClearColor(200);
    // Left-out components go back to their defaults of 128 and 255; they do not keep the 20, 30
    // and 40 of the call before.
    EXPECT_TRUE(same(view.GetClearColor(), 200, 128, 128, 255));
    view.SetClearColor();
    EXPECT_TRUE(same(view.GetClearColor(), 128, 128, 128, 255));
    view.SetClearColor(300, -5);  // out of range: clamped, never wrapped
    EXPECT_TRUE(same(view.GetClearColor(), 255, 0, 128, 255));
}

TEST(View, PrintsTheCoordinateTestsBlock) {
    testing::TempDir dir;
    MakeSets(dir.Path(), {k540, k720, k1080});
    testing::LogCapture log;
    View view = MakeView(dir.Path(), 1024, 768);
    const std::string stars(67, '*');
    // Numbers are printed with up to 14 significant digits and no trailing zeros. The origin is
    // (1280 - 960) / 2 = 160, and the conversion at 0.75 is the top of this frame.
    const std::vector<std::string> want = {
        stars,
        "Coordinate tests:",
        "Display resolution: 1024 x 768",
        "Display aspect ratio: 0.75",
        "Design resolution: 1280 x 720",
        "Design aspect ratio: 0.5625",
        "Visible size: 960 x 720",
        "Visible origin: 160, 0",
        "Coefficient: 0.66666666666667",
        "ToPixels(0) = 0, ToNormalized(0) = 0",
        "ToPixels(0.5) = 480, ToNormalized(480) = 0.5",
        "ToPixels(1) = 960, ToNormalized(960) = 1",
        "ToPixels(0.75) = 720, ToNormalized(720) = 0.75",
        "ToPixels(2) = 1920, ToNormalized(1920) = 2",
        stars,
    };
    // Compares the whole log, so one extra line from the view's construction would fail here too.
    EXPECT_EQ(log.Lines(), want);
}

// The default view opens the development window (offscreen here), or full screen elsewhere.
TEST(View, OpensTheWindowTheMachineCallsFor) {
    // Set before the first View, because SDL reads the driver name when its video part starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    testing::LogCapture log;
    // Clears a value inherited from the shell, so that the first block sees a development machine.
    unsetenv("FENNOK_NOT_DEV_MACHINE");
    {
        // The block destroys this view and its window before the second one is opened under other
        // settings.
        View view;
        if (!view.GetWindow()) GTEST_SKIP() << "no GL context can be created here";
        EXPECT_EQ(view.GetWindow()->Title(), "Tarrow (iPad)");
        EXPECT_FALSE(view.GetWindow()->Fullscreen());
        EXPECT_DOUBLE_EQ(view.Display().width, 1024);
        EXPECT_DOUBLE_EQ(view.Display().height, 768);
        EXPECT_DOUBLE_EQ(view.FrameInterval(), 1.0 / 40);
    }
    setenv("FENNOK_NOT_DEV_MACHINE", "1", 1);
    {
        View view;
        // An assertion and not a skip: the first block has already shown that a window can be
        // created here.
        ASSERT_TRUE(view.GetWindow());
        EXPECT_EQ(view.GetWindow()->Title(), "Fennok");
        EXPECT_TRUE(view.GetWindow()->Fullscreen());
    }
    // The variable belongs to the whole process and would otherwise reach the tests that run
    // later.
    unsetenv("FENNOK_NOT_DEV_MACHINE");
}

TEST(View, WithoutAnyWindowAssumesTheDevelopmentDisplay) {
    // With this driver the view gets no window, which leads to the assumed display size.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing::LogCapture log;
    View view;
    EXPECT_EQ(view.GetWindow(), nullptr);
    EXPECT_DOUBLE_EQ(view.Display().width, 1024);
    EXPECT_DOUBLE_EQ(view.GetTop(), 0.75);
    EXPECT_TRUE(log.Contains("View: no window; assuming a 1024x768 display"));
    // Later tests in this process should find the offscreen driver again, not the one that yields
    // no window.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace
}  // namespace Vesk
