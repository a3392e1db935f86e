/*
 * Checks the corners, texture coordinates and colours that MakeSpriteQuad computes, and that
 * ShaderCache builds a program once and remembers a failure. The geometry cases each alter a copy
 * of one base definition, build a quad and compare two opposite corners. The cache test works
 * against a NullRenderer and judges by counted path requests and captured log lines.
 */
#include <gtest/gtest.h>

#include "platform/render/NullRenderer.h"
#include "platform/render/ShaderCache.h"
#include "platform/render/SpriteQuad.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

void ExpectCorner(const Vertex& v, float x, float y, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-4) << what;
    EXPECT_NEAR(v.y, y, 1e-4) << what;
}

TEST(SpriteQuad, AnchorScaleRotationAndParent) {
    struct Case {
        const char* what;
        SpriteQuadDef def;
        Affine parent;
        float blX, blY, trX, trY;  // bottom-left and top-right corners
    };
    SpriteQuadDef base;
    base.x = 100;
    base.y = 50;
    base.width = 20;
    base.height = 10;
    // Changes a copy, so no case can leak its settings into the next one.
    auto with = [&](auto change) {
        SpriteQuadDef d = base;
        change(d);
        return d;
    };
    const Case cases[] = {
        {"centred", base, {}, 90, 45, 110, 55},
        {"lower-left anchor",
         with([](SpriteQuadDef& d) { d.anchorX = d.anchorY = 0; }),
         {},
         100,
         50,
         120,
         60},
        {"scaled",
         with([](SpriteQuadDef& d) {
             d.scaleX = 2;
             d.scaleY = 3;
         }),
         {},
         80,
         35,
         120,
         65},
        {"mirrored", with([](SpriteQuadDef& d) { d.scaleX = -1; }), {}, 110, 45, 90, 55},
        // Clockwise 90 degrees: the bottom-left corner goes to the top-left.
        {"turned", with([](SpriteQuadDef& d) { d.rotation = 90; }), {}, 95, 60, 105, 40},
        {"in a moved parent", base, Affine{1, 0, 0, 1, 7, -3}, 97, 42, 117, 52},
        {"in a scaled parent", base, Affine{2, 0, 0, 2, 0, 0}, 180, 90, 220, 110},
    };
    for (const auto& c : cases) {
        // Corners 0 and 2 are opposite, so together they show position, size and mirroring. For
        // "scaled", 20 x 2 = 40 wide about x = 100 gives 80 to 120, and 10 x 3 = 30 high about y =
        // 50 gives 35 to 65.
        Quad q = MakeSpriteQuad(c.def, c.parent);
        ExpectCorner(q[0], c.blX, c.blY, c.what);
        ExpectCorner(q[2], c.trX, c.trY, c.what);
    }
}

TEST(SpriteQuad, CellAndTint) {
    SpriteQuadDef d;
    d.width = d.height = 4;
    d.u0 = 0.25f;
    d.v0 = 0.5f;
    d.u1 = 0.75f;
    d.v1 = 1.0f;
    d.color = {10, 20, 30, 255};
    // Opacity runs from 0 to 255 like the colour's alpha: 255 x 127.5 / 255 = 127.5, which rounds
    // up to 128.
    d.opacity = 127.5f;
    Quad q = MakeSpriteQuad(d);
    // The bottom of the quad shows the bottom of the cell (v grows downwards in the picture).
    EXPECT_FLOAT_EQ(q[0].u, 0.25f);
    EXPECT_FLOAT_EQ(q[0].v, 1.0f);
    EXPECT_FLOAT_EQ(q[2].u, 0.75f);
    EXPECT_FLOAT_EQ(q[2].v, 0.5f);
    EXPECT_EQ(q[1].color.g, 20);
    EXPECT_EQ(q[3].color.a, 128);
    d.opacity = 900;  // clamped
    EXPECT_EQ(MakeSpriteQuad(d)[0].color.a, 255);
}

TEST(ShaderCache, BuildsEachProgramOnce) {
    NullRenderer renderer;
    int asked = 0;
    ShaderCache cache(renderer, [&](const std::string& p) {
        ++asked;
        return testing::SourcePath(p);
    });
    const ShaderPtr& grey = cache.Grey();
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->Name(), "grey");
    EXPECT_EQ(cache.Grey(), grey);
    EXPECT_EQ(cache.Normal()->Name(), "normal");
    cache.Normal();
    EXPECT_EQ(asked, 4) << "two files per program, each program once";

    testing::LogCapture log;
    // The path leads to no file, so the build fails; the second request must return null again
    // without a second log line.
    ShaderCache broken(renderer, [](const std::string& p) { return "/nowhere/" + p; });
    EXPECT_EQ(broken.Grey(), nullptr);
    EXPECT_EQ(broken.Grey(), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u) << "a failure is logged once";
}

}  // namespace
}  // namespace Vesk::platform
