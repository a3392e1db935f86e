// Every character the game ships, drawn by skeleton nodes in its "run" animation through the GL
// renderer headless (SDL_VIDEODRIVER=offscreen); the pictures go to the test output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "SkeletonNodeSupport.h"
#include "platform/files/FileUtils.h"
#include "platform/render/GlRenderer.h"
#include "platform/window/Window.h"

namespace Vesk {
namespace {

// Reads the character table, loads each listed skeleton whose file is found, and fits it into one
// cell of a grid in an offscreen window. The whole grid is drawn twice, at the start of "run" and
// a third of its duration later, and the pixels of both frames are then counted cell by cell. The
// scene counts y up from the bottom while frames are read from the top, so rows are flipped when
// nodes are placed and not when pixels are measured. The test skips when no skeleton file or no GL
// context can be had.
constexpr int kColumns = 6;
constexpr int kCellWidth = 160;
constexpr int kCellHeight = 220;
constexpr int kBorder = 3;  // pixels at the edge of each cell that a fitted runner never reaches
const platform::Color kClear{235, 240, 245, 255};

struct Character {
    std::string id, json, atlas;
};

// Compares each channel on its own and leaves alpha out. With tolerance 3 a red of 235 matches 238
// but not 239.
bool Same(platform::Color a, platform::Color b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The part of a frame (rows from the top) that a cell covers; cells are counted from the top left.
platform::Image Crop(const platform::Image& frame, int x0, int yTop, int w, int h) {
    // The rectangle must lie inside the frame, since nothing here clips it.
    platform::Image out;
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            platform::Color c = frame.At(x0 + x, yTop + y);
            // Four bytes per pixel, row after row: pixel (2, 1) of a crop 160 wide starts at byte
            // (160 + 2) * 4 = 648.
            std::size_t i = static_cast<std::size_t>((y * w + x) * 4);
            out.rgba[i] = c.r;
            out.rgba[i + 1] = c.g;
            out.rgba[i + 2] = c.b;
            out.rgba[i + 3] = c.a;
        }
    return out;
}

class CharacterRunScreenshot : public ::testing::Test {
protected:
    // The search paths are shared by the whole process, so the old ones are kept before clearing
    // and put back in TearDown.
    void SetUp() override {
        savedPaths_ = platform::GetSearchPaths();
        platform::ClearSearchPaths();
        platform::AddDefaultSearchRoots();
        platform::AddSearchPath("data/game/textures/1080");
    }
    // Runs after a skip as well, when window and renderer may still be null. The renderer was
    // created from the window, so it goes first.
    void TearDown() override {
        SkeletonAnimation::ClearCache();  // its page textures belong to the renderer about to go
        ResetServices();
        renderer_.reset();
        window_.reset();
        platform::SetSearchPaths(savedPaths_);
    }

    std::vector<std::string> savedPaths_;
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<platform::GlRenderer> renderer_;
};

TEST_F(CharacterRunScreenshot, EveryCharacterRuns) {
    // Must be set before the window is created, or SDL would pick its usual video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Which characters the game ships: the character table, with the skeleton files it names.
    const std::string table = platform::FullPathForFilename("data/game/res/menuItems/character-data.xml");
    ASSERT_FALSE(table.empty()) << "the character table is hand-written data and must be there";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(table.c_str()));
    std::vector<Character> characters;
    std::vector<std::string> missing;
    for (pugi::xml_node e : doc.child("characters").children()) {
        // Comments in the XML are child nodes too and would otherwise count as characters.
        if (e.type() != pugi::node_element) continue;
        Character c{e.name(), e.attribute("json").as_string(), e.attribute("atlas").as_string()};
        // Only the skeleton file decides whether a character counts as missing. An atlas that
        // cannot be found fails later, at the IsLoaded check.
        if (platform::FullPathForFilename(c.json).empty())
            missing.push_back(c.json);
        else
            characters.push_back(c);
    }
    // An empty table fails, a table with no skeleton file present skips, and a partly generated
    // set fails further down but still draws what it has.
    ASSERT_FALSE(characters.empty() && missing.empty()) << "the character table lists no characters";
    if (characters.empty())
        GTEST_SKIP() << "no character skeletons in this build (e.g. " << missing.front()
                     << "): the data generators have not run";
    // The message is built only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(missing.empty()) << "some character skeletons were generated, others not, e.g. "
                                 << missing.front();

    // Rounds up to whole rows: 12 characters give 17 / 6 = 2 rows, 13 give 18 / 6 = 3.
    const int rows = static_cast<int>((characters.size() + kColumns - 1) / kColumns);
    platform::WindowDef def;
    def.title = "character run";
    def.width = kColumns * kCellWidth;
    def.height = rows * kCellHeight;
    window_ = platform::Window::Create(def);
    if (!window_) GTEST_SKIP() << "no GL context can be created here (see the log line above)";
    renderer_ = platform::GlRenderer::Create(*window_);
    ASSERT_NE(renderer_, nullptr) << "a GL context exists, so the renderer must start";

    testing::SkeletonEnvironment env(1);  // the 1080-line set: coefficient 1
    Services().resolveTexture = [this](const std::string& name) -> platform::TexturePtr {
        const std::string full = platform::FullPathForFilename(name);
        return full.empty() ? nullptr : renderer_->LoadTexture(full);
    };

    // One node per character, fitted into its cell by its setup pose.
    auto scene = Node::Create();
    std::vector<std::shared_ptr<SkeletonAnimation>> nodes;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const Character& c = characters[i];
        SCOPED_TRACE(c.id);
        // A new capture for each character, so the last line shown on failure belongs to this
        // load.
        testing::LogCapture log;
        SkeletonParams p;
        p.json = c.json;
        p.atlas = c.atlas;
        auto node = SkeletonAnimation::Create(p);
        ASSERT_TRUE(node->IsLoaded()) << (log.Lines().empty() ? std::string("?") : log.Lines().back());
        ASSERT_TRUE(node->GetSkeletonData()->FindAnimation("run")) << c.id << " has no run animation";
        // Bounds fills these four; the assertion leaves the test before they could be read unset.
        float minX, minY, maxX, maxY;
        ASSERT_TRUE(node->GetSkeleton()->Bounds(minX, minY, maxX, maxY)) << c.id << " shows nothing";
        // The tighter direction decides. Bounds of 200 x 400 give 0.7 * min(0.8, 0.55) = 0.385, a
        // figure of 77 x 154 pixels, with room left for limbs that swing beyond the setup pose.
        const double fit = 0.7 * std::min(kCellWidth / (maxX - minX), kCellHeight / (maxY - minY));
        // With 3 rows, character 8 gets column 2 and row 1, so its cell starts at x 320 and its
        // bottom is at (3 - 1 - 1) * 220 = 220.
        const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        const double cellX = column * kCellWidth, cellBottom = (rows - 1 - row) * kCellHeight;
        // Set after loading, so it acts on drawing alone. A scale given at creation also goes into
        // the loaded data and acts twice.
        node->SetScale(fit);
        // The skeleton's origin need not be the corner of its bounds, so the offsets move the
        // middle of the bounds to the middle of the cell and the lowest point 33 pixels above its
        // bottom.
        node->SetPixelPosition(cellX + kCellWidth / 2.0 - fit * (minX + maxX) / 2,
                               cellBottom + kCellHeight * 0.15 - fit * minY);
        node->SetAnimation(0, "run", true);
        // Applies the first pose without moving time.
        node->Update(0);
        scene->AddChild(node);
        nodes.push_back(node);
    }

    // Uses EXPECT inside because ASSERT returns nothing, which a lambda that returns an image
    // cannot do.
    auto shoot = [&](const std::string& picture) {
        renderer_->BeginFrame(kClear);
        scene->Visit(*renderer_, Affine{});
        renderer_->EndFrame();
        platform::Image frame;
        EXPECT_TRUE(renderer_->ReadPixels(frame));
        std::filesystem::create_directories(testing::TestOutputDir() / "skeletons");
        EXPECT_TRUE(frame.SavePng((testing::TestOutputDir() / "skeletons" / picture).string()));
        return frame;
    };
    const platform::Image first = shoot("characters-run-start.png");
    // A third of each character's stride later (the nodes were advanced this frame, so drawing
    // does not advance them again).
    for (auto& node : nodes)
        node->Update(node->GetSkeletonData()->FindAnimation("run")->Duration() * 1000.0 / 3);
    const platform::Image later = shoot("characters-run-stride.png");

    for (std::size_t i = 0; i < characters.size(); ++i) {
        SCOPED_TRACE(characters[i].id);
        const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        const int x0 = column * kCellWidth, yTop = row * kCellHeight;
        int inkFirst = 0, inkLater = 0, differing = 0, atTheEdge = 0;
        for (int y = yTop; y < yTop + kCellHeight; ++y)
            for (int x = x0; x < x0 + kCellWidth; ++x) {
                const platform::Color a = first.At(x, y), b = later.At(x, y);
                // Ink is whatever differs from the clear colour by more than 3 in some channel, so
                // slight rounding does not count.
                const bool inkA = !Same(a, kClear, 3), inkB = !Same(b, kClear, 3);
                inkFirst += inkA;
                inkLater += inkB;
                // Tolerance 0: both frames come from the same renderer, so a change in one channel
                // is enough.
                if (!Same(a, b, 0)) ++differing;
                const bool edge = x < x0 + kBorder || x >= x0 + kCellWidth - kBorder || y < yTop + kBorder ||
                                  y >= yTop + kCellHeight - kBorder;
                // Ink in either frame counts, so a limb that reaches the border in just one pose
                // is caught, as is one that comes in from a neighbour.
                if (edge && (inkA || inkB)) ++atTheEdge;
            }
        // A cell has 35200 pixels: more than 1760 must be inked in both frames, fewer than 17600
        // in the first, and more than 352 must differ.
        const int cell = kCellWidth * kCellHeight;
        EXPECT_GT(inkFirst, cell / 20) << "the runner is drawn";
        EXPECT_GT(inkLater, cell / 20) << "the runner is drawn";
        EXPECT_LT(inkFirst, cell / 2) << "the runner is a figure, not a filled box";
        EXPECT_GT(differing, cell / 100) << "a third of a stride later the limbs have moved";
        EXPECT_EQ(atTheEdge, 0) << "the runner stays in its own cell";
        EXPECT_TRUE(
            Crop(later, x0, yTop, kCellWidth, kCellHeight)
                .SavePng(
                    (testing::TestOutputDir() / "skeletons" / (characters[i].id + "-run.png")).string()));
    }
}

}  // namespace
}  // namespace Vesk
