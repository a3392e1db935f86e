/*
 * Exercises the renderer that works without a window and expects the answers a drawing renderer
 * would give: texture sizes, refusals and batch counts. Solid makes plain RGBA pixels, which reach
 * the renderer either through a PNG in a temporary directory or as a bare pointer. Where refusals
 * are counted, a LogCapture is created ahead of the calls, so its line count is the number of
 * complaints. The closing tests cover Image bounds and saving, then the choice between
 * NullRenderer and GlRenderer, which is the one place a window is requested.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/render/CreateRenderer.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/window/Window.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

Image Solid(int w, int h, Color c) {
    Image img;
    img.width = w;
    img.height = h;
    // Four bytes per pixel, with both factors widened before the multiplication so it is not done
    // in int. A 13 by 7 image takes 364 bytes.
    img.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = c.r;
        img.rgba[i + 1] = c.g;
        img.rgba[i + 2] = c.b;
        img.rgba[i + 3] = c.a;
    }
    return img;
}

TEST(NullRenderer, TexturesKeepTheirSizes) {
    testing::TempDir dir;
    testing::LogCapture log;
    NullRenderer r;
    auto png = (dir.Path() / "a.png").string();
    // Width and height differ, so a renderer that swapped them would fail the checks below.
    ASSERT_TRUE(Solid(13, 7, {}).SavePng(png));
    auto t = r.LoadTexture(png);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Width(), 13);
    EXPECT_EQ(t->Height(), 7);
    EXPECT_EQ(t->Name(), png);

    // Another format goes through SDL_image.
    auto bmp = (dir.Path() / "b.bmp").string();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 5, 9, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SDL_SaveBMP(s, bmp.c_str()), 0);
    SDL_FreeSurface(s);
    auto b = r.LoadTexture(bmp);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Width(), 5);
    EXPECT_EQ(b->Height(), 9);

    // The Solid image is a temporary that dies at the end of this statement, so the pixel pointer
    // is valid only during the call.
    auto made = r.CreateTexture("text", 40, 20, Solid(40, 20, {}).rgba.data());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Width(), 40);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(NullRenderer, RefusesWhatTheGlRendererRefuses) {
    testing::TempDir dir;
    testing::LogCapture log;
    NullRenderer r;
    std::string truncated = (dir.Path() / "t.png").string();
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before
    // LoadTexture opens the file.
    std::ofstream(truncated, std::ios::binary) << "\x89PNG\r\n";
    EXPECT_EQ(r.LoadTexture(truncated), nullptr);
    EXPECT_EQ(r.LoadTexture((dir.Path() / "none.png").string()), nullptr);
    EXPECT_EQ(r.CreateTexture("zero", 0, 5, nullptr), nullptr);
    EXPECT_EQ(r.CompileProgram("grey", truncated + ".vsh", truncated + ".fsh"), nullptr);
    // One line per refusal: cut-off PNG, absent PNG, zero width, absent shader sources. The count
    // is taken before the valid compile below, so it covers just these four.
    EXPECT_EQ(log.Lines().size(), 4u);
    auto shader = r.CompileProgram("grey", testing::SourcePath("data/game/res/shaders/grey.vsh"),
                                   testing::SourcePath("data/game/res/shaders/grey.fsh"));
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->Name(), "grey");
    Image img;
    EXPECT_FALSE(r.ReadPixels(img));
}

TEST(NullRenderer, CountsBatchesLikeTheGlRenderer) {
    NullRenderer r(640, 360);
    EXPECT_EQ(r.TargetWidth(), 640);
    auto px = Solid(1, 1, {});
    auto a = r.CreateTexture("a", 1, 1, px.rgba.data());
    auto b = r.CreateTexture("b", 1, 1, px.rgba.data());
    auto grey = r.CompileProgram("grey", testing::SourcePath("data/game/res/shaders/grey.vsh"),
                                 testing::SourcePath("data/game/res/shaders/grey.fsh"));
    Quad q{};
    r.BeginFrame({1, 2, 3, 4});
    for (int i = 0; i < 50; ++i) r.DrawQuad(a, q, BlendMode::Alpha, nullptr);
    r.DrawQuad(a, q, BlendMode::Alpha, grey);     // shader change
    r.DrawQuad(a, q, BlendMode::Additive, grey);  // blend change
    r.DrawQuad(b, q, BlendMode::Additive, grey);  // texture change
    r.SetScissor(0, 0, 10, 10);                   // scissor ends a batch
    r.DrawQuad(b, q, BlendMode::Additive, grey);
    r.EndFrame();
    // The run of 50 equal quads is one draw call. The four quads after it each follow a state
    // change and add one call apiece, giving 54 quads in 5 calls.
    EXPECT_EQ(r.LastFrameStats().quads, 54);
    EXPECT_EQ(r.LastFrameStats().drawCalls, 5);
    EXPECT_EQ(r.LastClearColor().b, 3);
    EXPECT_EQ(r.FramesDrawn(), 1);
    r.DrawQuad(a, q, BlendMode::Alpha, nullptr);  // outside a frame: ignored
    EXPECT_EQ(r.LastFrameStats().quads, 54);
}

TEST(Image, AtIsBoundsCheckedAndSavingNeedsPixels) {
    testing::LogCapture log;
    Image img = Solid(2, 2, {9, 8, 7, 6});
    EXPECT_EQ(img.At(1, 1).r, 9);
    EXPECT_EQ(img.At(1, 1).a, 6);
    // Each pair lies one step past a different edge of the 2 by 2 image. The first names its type
    // so that the bare braces after it can be converted to the same pair.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) EXPECT_EQ(img.At(x, y).a, 0);
    img.rgba.resize(3);  // pixels do not match the size
    // Three bytes remain where 2 by 2 pixels need 16, so even a coordinate inside the stated size
    // has to give alpha 0.
    EXPECT_EQ(img.At(0, 0).a, 0);
    EXPECT_FALSE(img.SavePng(testing::TempDir().Path().string() + "/x.png"));
    EXPECT_FALSE(Image{}.SavePng("/tmp/never.png"));
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(CreateRendererFor, PicksGlForAWindowAndNullWithout) {
    testing::LogCapture log;
    auto none = CreateRendererFor(nullptr);
    ASSERT_TRUE(dynamic_cast<NullRenderer*>(none.get()));
    EXPECT_EQ(none->TargetWidth(), 1024);
    EXPECT_EQ(none->TargetHeight(), 768);

    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowDef def;
    def.width = 200;
    def.height = 100;
    auto window = Window::Create(def);
    // The null renderer checks above have already run by now, so a machine without GL skips only
    // the window half.
    if (!window) GTEST_SKIP() << "no GL context can be created here";
    auto gl = CreateRendererFor(window.get());
    EXPECT_TRUE(dynamic_cast<GlRenderer*>(gl.get()));
    EXPECT_EQ(gl->TargetWidth(), 200);
}

}  // namespace
}  // namespace Vesk::platform
