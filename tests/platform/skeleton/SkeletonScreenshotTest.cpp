// Skeletons drawn through the GL renderer headless (SDL_VIDEODRIVER=offscreen) and read back: the
// same skeleton at different times differs where its animated bones move and nowhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SkeletonFixtures.h"
#include "platform/render/GlRenderer.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/window/Window.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;
const Color kClear{30, 30, 40, 255};

// A lever: a base on the root that no animation touches and an arm that swings a quarter turn up
// about (0, 40) in one second.
const char* kLeverAtlas = R"(lever.png
size: 64, 32
filter: Nearest, Nearest
base
  bounds: 0, 0, 32, 16
arm
  bounds: 0, 16, 64, 8
)";

const char* kLeverJson = R"({
"skeleton": {"spine": "4.2.0"},
"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "y": 40}],
"slots": [{"name": "base", "bone": "root", "attachment": "base"},
          {"name": "arm", "bone": "arm", "attachment": "arm"}],
"skins": [{"name": "default", "attachments": {
  "base": {"base": {"width": 32, "height": 16, "y": 8}},
  "arm": {"arm": {"width": 64, "height": 8, "x": 32}}
}}],
"animations": {"swing": {"bones": {"arm": {"rotate": [{"value": 0}, {"time": 1, "value": 90}]}}}}
})";

const Color kBase{40, 90, 230, 255};
const Color kArm{250, 210, 30, 255};

struct Box {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    void Add(const Quad& q) {
        for (const Vertex& v : q) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
    }
    // Pixel centres (y up) inside the box grown by `margin`.
    bool Holds(int x, int yUp, float margin) const {
        const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(yUp) + 0.5f;
        return cx >= minX - margin && cx <= maxX + margin && cy >= minY - margin && cy <= maxY + margin;
    }
};

Color At(const Image& frame, int x, int yUp) {
    return frame.At(x, frame.height - 1 - yUp);
}

bool Same(Color a, Color b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string Describe(Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

class SkeletonScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowDef def;
        def.title = "skeleton screenshot";
        def.width = kWidth;
        def.height = kHeight;
        window_ = Window::Create(def);
        if (!window_) GTEST_SKIP() << "no GL context can be created here (see the log line above)";
        renderer_ = GlRenderer::Create(*window_);
        ASSERT_NE(renderer_, nullptr) << "a GL context exists, so the renderer must start";
        std::filesystem::create_directories(OutputDir());
    }
    void TearDown() override {
        renderer_.reset();
        window_.reset();
    }

    static std::filesystem::path OutputDir() { return Vesk::testing::TestOutputDir() / "skeletons"; }

    // Draws the skeleton posed at `seconds` of `animation` and reads the frame back.
    Image Shoot(const std::shared_ptr<const SkeletonData>& data, const std::string& animation, float seconds,
                const Affine2D& place, Box* drawn, const std::string& picture) {
        Skeleton skeleton(data);
        AnimationState state(data);
        // Played once, so the last time shows the end pose rather than wrapping to the start.
        EXPECT_TRUE(state.SetAnimation(0, animation, false));
        state.Update(seconds);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        std::vector<SkeletonQuad> quads;
        skeleton.CollectQuads(quads, place);
        for (const SkeletonQuad& q : quads) drawn->Add(q.quad);
        renderer_->BeginFrame(kClear);
        skeleton.Draw(*renderer_, place);
        renderer_->EndFrame();
        Image frame;
        EXPECT_TRUE(renderer_->ReadPixels(frame));
        EXPECT_TRUE(frame.SavePng((OutputDir() / picture).string()));
        return frame;
    }

    Vesk::testing::TempDir dir_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
};

TEST_F(SkeletonScreenshot, TheSwingingArmMovesAndTheBaseStays) {
    // The page picture: the base region blue, the arm region yellow, the rest transparent.
    Image page;
    page.width = 64;
    page.height = 32;
    page.rgba.assign(64 * 32 * 4, 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < (y < 16 ? 32 : 64); ++x) {
            const Color c = y < 16 ? kBase : kArm;
            std::size_t i = static_cast<std::size_t>((y * 64 + x) * 4);
            page.rgba[i] = c.r;
            page.rgba[i + 1] = c.g;
            page.rgba[i + 2] = c.b;
            page.rgba[i + 3] = 255;
        }
    ASSERT_TRUE(page.SavePng((dir_.Path() / "lever.png").string()));
    std::ofstream(dir_.Path() / "lever.atlas") << kLeverAtlas;
    std::ofstream(dir_.Path() / "lever.json") << kLeverJson;
    std::string error;
    auto data =
        SkeletonData::Load((dir_.Path() / "lever.json").string(), (dir_.Path() / "lever.atlas").string(), 1,
                           &error, [&](const std::string& file) { return renderer_->LoadTexture(file); });
    ASSERT_TRUE(data) << error;

    // The root at (100, 40): the pivot of the arm is at (100, 80).
    const Affine2D place = Affine2D::Make(100, 40, 0, 1, 1);
    Box baseAndArm0, baseAndArm1, baseAndArmHalf;
    Image t0 = Shoot(data, "swing", 0, place, &baseAndArm0, "lever-0.0s.png");
    Image t1 = Shoot(data, "swing", 1, place, &baseAndArm1, "lever-1.0s.png");
    Image tHalf = Shoot(data, "swing", 0.5f, place, &baseAndArmHalf, "lever-0.5s.png");

    struct Probe {
        const char* what;
        int x, y;
        Color at0, atHalf, at1;
    };
    const Probe probes[] = {
        {"base", 100, 48, kBase, kBase, kBase},
        {"arm lying flat", 140, 80, kArm, kClear, kClear},
        {"arm half way up", 128, 108, kClear, kArm, kClear},
        {"arm standing up", 100, 124, kClear, kClear, kArm},
        {"far corner", 230, 170, kClear, kClear, kClear},
        {"left of the base", 70, 10, kClear, kClear, kClear},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(Same(At(t0, p.x, p.y), p.at0)) << p.what << " at 0 s: " << Describe(At(t0, p.x, p.y));
        EXPECT_TRUE(Same(At(tHalf, p.x, p.y), p.atHalf))
            << p.what << " at 0.5 s: " << Describe(At(tHalf, p.x, p.y));
        EXPECT_TRUE(Same(At(t1, p.x, p.y), p.at1)) << p.what << " at 1 s: " << Describe(At(t1, p.x, p.y));
    }

    // Where the arm is at neither time, and over the base, the two pictures agree pixel for pixel;
    // where the arm was or went, they differ.
    Box arm0, arm1;
    arm0.minX = 100, arm0.maxX = 164, arm0.minY = 76, arm0.maxY = 84;
    arm1.minX = 96, arm1.maxX = 104, arm1.minY = 80, arm1.maxY = 144;
    int differing = 0, differingOutside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (Same(At(t0, x, y), At(t1, x, y), 0)) continue;
            ++differing;
            if (!arm0.Holds(x, y, 1.5f) && !arm1.Holds(x, y, 1.5f)) ++differingOutside;
        }
    EXPECT_EQ(differingOutside, 0) << "only the arm moves";
    // Both footprints of 64 x 8 pixels, less the 8 x 8 corner they share at the pivot... roughly.
    EXPECT_GT(differing, 2 * 64 * 8 - 2 * 64);
    EXPECT_LT(differing, 2 * 64 * 8 + 4 * 64);
}

TEST_F(SkeletonScreenshot, TheRunnersRunDiffersWhereItsBonesMove) {
    // The page picture is the fixture's own PNG, loaded as the game loads its pages.
    auto data = testing::LoadRunner([&](const std::string& file) { return renderer_->LoadTexture(file); });
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->TextureAtlas().Pages()[0].texture);

    constexpr float kScale = 1.5f;
    const Affine2D place = Affine2D::Make(128, 12, 0, kScale, kScale);
    Box at0, atLater;
    Image a = Shoot(data, "run", 0, place, &at0, "runner-run-0.0s.png");
    Image b = Shoot(data, "run", 0.3f, place, &atLater, "runner-run-0.3s.png");

    // Each picture has the runner's ink inside its own drawn box and nothing outside it.
    auto inkOf = [&](const Image& frame, const Box& box, int* outside) {
        int ink = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (Same(At(frame, x, y), kClear)) continue;
                if (box.Holds(x, y, 1.5f))
                    ++ink;
                else
                    ++*outside;
            }
        return ink;
    };
    int outsideA = 0, outsideB = 0;
    EXPECT_GT(inkOf(a, at0, &outsideA), 2000);
    EXPECT_GT(inkOf(b, atLater, &outsideB), 2000);
    EXPECT_EQ(outsideA, 0);
    EXPECT_EQ(outsideB, 0);

    // The two times differ, only where the runner is at one time or the other.
    int differing = 0, differingOutside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (Same(At(a, x, y), At(b, x, y), 0)) continue;
            ++differing;
            if (!at0.Holds(x, y, 1.5f) && !atLater.Holds(x, y, 1.5f)) ++differingOutside;
        }
    EXPECT_GT(differing, 400) << "the run moves its limbs";
    EXPECT_EQ(differingOutside, 0);

    // A moving bone's region: the front foot swings between the two times, so the pixels its
    // region covers at one time and not the other changed.
    Skeleton s0(data), s1(data);
    AnimationState st0(data), st1(data);
    st0.SetAnimation(0, "run", true);
    st1.SetAnimation(0, "run", true);
    st1.Update(0.3f);
    st0.Apply(s0);
    st1.Apply(s1);
    s0.UpdateWorldTransform();
    s1.UpdateWorldTransform();
    const int foot = data->FindBone("front foot");
    ASSERT_GE(foot, 0);
    const float moved =
        std::hypot(s0.World(foot).x - s1.World(foot).x, s0.World(foot).y - s1.World(foot).y) * kScale;
    ASSERT_GT(moved, 4) << "the front foot moves by pixels between the two times";
    const float fx0 = place.MapX(s0.World(foot).x, s0.World(foot).y),
                fy0 = place.MapY(s0.World(foot).x, s0.World(foot).y);
    int changedNearFoot = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const int x = static_cast<int>(fx0) + dx, y = static_cast<int>(fy0) + dy;
            if (!Same(At(a, x, y), At(b, x, y), 0)) ++changedNearFoot;
        }
    EXPECT_GT(changedNearFoot, 0) << "where the foot was, the picture changed";

    // The middle of the head shows the page's head picture, and at 0.3 s the blinking one.
    auto headMiddle = [&](const Skeleton& s, const Image& frame) {
        const BoneWorld& w = s.World(data->FindBone("head"));
        const float x = w.a * 2 + w.b * 10 + w.x, y = w.c * 2 + w.d * 10 + w.y;
        return At(frame, static_cast<int>(place.MapX(x, y)), static_cast<int>(place.MapY(x, y)));
    };
    const Color open{0xf0, 0xc0, 0x90, 255}, shut{0xe8, 0xb4, 0x84, 255};
    EXPECT_TRUE(Same(headMiddle(s0, a), open)) << Describe(headMiddle(s0, a));
    EXPECT_TRUE(Same(headMiddle(s1, b), shut)) << Describe(headMiddle(s1, b));
}

}  // namespace
}  // namespace Vesk::platform
