/*
 * Draws real frames through GL into an offscreen window, reads the pixels back and compares chosen
 * points with colours worked out by hand. The Screenshot fixture owns the window and the renderer
 * built on it, and skips the test where no GL context can be had. Test pictures come from
 * MakeImage, pass through PNG files and are placed with QuadAt, while FrameAt converts the y-up
 * drawing coordinates to the frame's top-down rows. Labels are judged by counting differing
 * pixels, not by exact colours. The remaining tests check batch counts and the log lines for
 * refused input.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/GlRenderer.h"
#include "platform/text/TextRenderer.h"
#include "platform/window/Window.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

// Corners run bottom-left, bottom-right, top-right, top-left. Because y grows upwards while
// picture rows run downwards, v is 1 at the bottom edge and 0 at the top, which keeps a picture
// upright. The turned quad in the first test relies on this corner order.
Quad QuadAt(float x, float y, float w, float h, Color c = {}) {
    return Quad{Vertex{x, y, 0, 1, c}, Vertex{x + w, y, 1, 1, c}, Vertex{x + w, y + h, 1, 0, c},
                Vertex{x, y + h, 0, 0, c}};
}

// A picture filled by a function of the pixel position.
template <typename F>
Image MakeImage(int w, int h, F colorAt) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color c = colorAt(x, y);
            // Rows are stored one after another from the top. In an image 8 wide, pixel (3, 2) is
            // number 19 and starts at byte 76.
            std::size_t i = static_cast<std::size_t>((y * w + x) * 4);
            img.rgba[i] = c.r;
            img.rgba[i + 1] = c.g;
            img.rgba[i + 2] = c.b;
            img.rgba[i + 3] = c.a;
        }
    return img;
}

// The build directory wins over the source directory when both hold the file. If neither does, the
// source path is returned anyway, so the caller gets a path that cannot be opened and its own
// assertion reports the problem.
std::string DataFile(const std::string& relative) {
    for (const char* root : {FENNOK_BUILD_DIR, FENNOK_SOURCE_DIR}) {
        std::string path = std::string(root) + "/" + relative;
        if (std::filesystem::exists(path)) return path;
    }
    return std::string(FENNOK_SOURCE_DIR) + "/" + relative;
}

// Frame rows run from the top; quads are placed with y up from the bottom.
Color FrameAt(const Image& frame, int x, int yUp) {
    // In a frame 160 high, yUp 0 is row 159 and yUp 26 is row 133.
    return frame.At(x, frame.height - 1 - yUp);
}

void ExpectColor(const Image& frame, int x, int yUp, Color want, const char* what) {
    Color got = FrameAt(frame, x, yUp);
    // Three steps of slack per channel absorb rounding in blending and shader arithmetic. Alpha is
    // not compared.
    auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
    EXPECT_TRUE(near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b))
        << what << " at (" << x << ", " << yUp << "): got " << int(got.r) << "," << int(got.g) << ","
        << int(got.b) << " want " << int(want.r) << "," << int(want.g) << "," << int(want.b);
}

struct InkBox {
    int inked = 0;  // pixels far from the background
    // These starting values lie beyond any real column, so the first inked pixel replaces both.
    // With no ink, minX stays greater than maxX.
    int minX = 1 << 30, maxX = -1;
};

// Pixels of a frame box (y up) that differ from the clear colour.
InkBox Ink(const Image& frame, int x0, int y0, int w, int h, Color background) {
    InkBox box;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            Color c = FrameAt(frame, x, y);
            // The three channel differences are added up before the comparison. Over a background
            // of 20, 20, 20, a grey of 40 sums to exactly 60 and is not ink, while 41 sums to 63
            // and is. This leaves out the faintest edges of smoothed glyphs.
            if (std::abs(c.r - background.r) + std::abs(c.g - background.g) + std::abs(c.b - background.b) >
                60) {
                ++box.inked;
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
            }
        }
    return box;
}

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads the driver name when its video side starts, so this must be set before the
        // window is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowDef def;
        def.title = "screenshot";
        def.width = 320;
        def.height = 160;
        window_ = Window::Create(def);
        // A skip or a fatal failure in SetUp keeps the test body from running, so the bodies can
        // use renderer_ without a null check. TearDown still runs, and resetting an empty pointer
        // does nothing.
        if (!window_) GTEST_SKIP() << "no GL context can be created here (see the log line above)";
        renderer_ = GlRenderer::Create(*window_);
        ASSERT_NE(renderer_, nullptr) << "a GL context exists, so the renderer must start";
    }
    void TearDown() override {
        // The renderer goes first because its GL objects belong to the window's context. Textures
        // and shaders held by the test body are locals and have already been released by this
        // point.
        renderer_.reset();
        window_.reset();
    }

    TexturePtr TextureFromFile(const Image& img, const std::string& name) {
        auto path = (dir_.Path() / name).string();
        // A failed save is recorded but does not stop the function. The load then runs regardless,
        // and the caller checks the returned texture.
        EXPECT_TRUE(img.SavePng(path));
        return renderer_->LoadTexture(path);
    }

    testing::TempDir dir_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
};

TEST_F(Screenshot, SpritesGreyShaderAndLabels) {
    // The coordinates below are frame pixels, which holds only if the target has exactly the size
    // requested in SetUp.
    ASSERT_EQ(renderer_->TargetWidth(), 320);
    ASSERT_EQ(renderer_->TargetHeight(), 160);
    const Color clear{20, 20, 20, 255};

    // Textures written as PNG files and loaded back, as the game's texture sets are.
    auto orange = TextureFromFile(MakeImage(8, 8,
                                            [](int, int) {
                                                return Color{240, 120, 0, 255};
                                            }),
                                  "orange.png");
    // Top half red, bottom half blue: catches a picture drawn upside down.
    auto topBottom =
        TextureFromFile(MakeImage(8, 8,
                                  [](int, int y) {
                                      return y < 4 ? Color{255, 0, 0, 255} : Color{0, 0, 255, 255};
                                  }),
                        "tb.png");
    // Left half green, right half transparent.
    auto leftHalf = TextureFromFile(MakeImage(8, 8,
                                              [](int x, int) {
                                                  return x < 4 ? Color{0, 200, 0, 255} : Color{0, 0, 0, 0};
                                              }),
                                    "lh.png");
    ASSERT_TRUE(orange && topBottom && leftHalf);
    EXPECT_EQ(orange->Width(), 8);
    // This must spell the path just as TextureFromFile does, since the same file is expected to
    // give back the same texture object.
    EXPECT_EQ(renderer_->LoadTexture((dir_.Path() / "orange.png").string()), orange)
        << "loaded once, then shared";

    auto grey = renderer_->CompileProgram("grey", DataFile("data/game/res/shaders/grey.vsh"),
                                          DataFile("data/game/res/shaders/grey.fsh"));
    auto normal = renderer_->CompileProgram("normal", DataFile("data/game/res/shaders/normal.vsh"),
                                            DataFile("data/game/res/shaders/normal.fsh"));
    ASSERT_TRUE(grey && normal);

    TextStyle latin;
    latin.fontFile = DataFile("data/game/res/fonts/FennokFont.otf");
    latin.pixelSize = 28;
    latin.color = {255, 255, 255, 255};
    // Copies size and colour from the Latin style, so only the font file differs.
    TextStyle japanese = latin;
    japanese.fontFile = DataFile("data/game/res/fonts/NotoSansJP-Black.otf");
    Image latinText, japaneseText, boxes;
    ASSERT_TRUE(GetTextRenderer().RenderText("Fennok", latin, latinText));
    ASSERT_TRUE(GetTextRenderer().RenderText("日本語", japanese, japaneseText));
    // Three characters the face lacks: what empty boxes would look like.
    ASSERT_TRUE(GetTextRenderer().RenderText("\xEF\xBF\xBE\xEF\xBF\xBE\xEF\xBF\xBE", japanese, boxes));
    auto latinTexture =
        renderer_->CreateTexture("latin", latinText.width, latinText.height, latinText.rgba.data());
    auto jpTexture =
        renderer_->CreateTexture("ja", japaneseText.width, japaneseText.height, japaneseText.rgba.data());
    auto boxTexture = renderer_->CreateTexture("boxes", boxes.width, boxes.height, boxes.rgba.data());
    ASSERT_TRUE(latinTexture && jpTexture && boxTexture);

    renderer_->BeginFrame(clear);
    renderer_->DrawQuad(orange, QuadAt(10, 10, 32, 32), BlendMode::Alpha, normal);
    renderer_->DrawQuad(orange, QuadAt(50, 10, 32, 32), BlendMode::Alpha, grey);
    renderer_->DrawQuad(topBottom, QuadAt(90, 10, 32, 32), BlendMode::Alpha, nullptr);
    renderer_->DrawQuad(leftHalf, QuadAt(130, 10, 32, 32), BlendMode::Alpha, nullptr);
    // A white quad (no texture) tinted blue at half opacity over the clear colour.
    renderer_->DrawQuad(nullptr, QuadAt(170, 10, 32, 32, Color{0, 0, 255, 128}), BlendMode::Alpha, nullptr);
    // Scissor: only the left 8 pixels of this quad may show.
    renderer_->SetScissor(210, 0, 8, 160);
    renderer_->DrawQuad(nullptr, QuadAt(210, 10, 32, 32, Color{255, 255, 0, 255}), BlendMode::Alpha, nullptr);
    // A negative width lifts the scissor. Without this call the quads below would still be cut to
    // columns 210 to 217 and would vanish.
    renderer_->SetScissor(0, 0, -1, 0);
    // The top/bottom picture turned a quarter clockwise: its top (red) faces right.
    // Corners in the usual order, each moved one place round: the picture's top-left corner
    // (u 0, v 0) now sits at the top-right of the box.
    Quad turned = QuadAt(250, 10, 32, 32);
    // Corner i takes the texture position of corner i + 1, and a fresh unit quad supplies the
    // values so that earlier writes cannot disturb later reads. Both right-hand corners end with v
    // 0, the red edge, and both left-hand corners with v 1, the blue edge.
    for (int i = 0; i < 4; ++i) {
        turned[static_cast<std::size_t>(i)].u = QuadAt(0, 0, 1, 1)[static_cast<std::size_t>((i + 1) % 4)].u;
        turned[static_cast<std::size_t>(i)].v = QuadAt(0, 0, 1, 1)[static_cast<std::size_t>((i + 1) % 4)].v;
    }
    renderer_->DrawQuad(topBottom, turned, BlendMode::Alpha, nullptr);
    // Quads take the exact pixel size of the rendered text, so one texel covers one frame pixel
    // and the ink counts below measure the glyphs unscaled.
    float lw = static_cast<float>(latinText.width), lh = static_cast<float>(latinText.height);
    float jw = static_cast<float>(japaneseText.width), jh = static_cast<float>(japaneseText.height);
    float bw = static_cast<float>(boxes.width), bh = static_cast<float>(boxes.height);
    renderer_->DrawQuad(latinTexture, QuadAt(10, 60, lw, lh), BlendMode::Alpha, nullptr);
    // The label sits at y 100, the same origin the thirds are measured from later. It has to end
    // before x 170, where the box label starts.
    renderer_->DrawQuad(jpTexture, QuadAt(10, 110 - 10, jw, jh), BlendMode::Alpha, nullptr);
    renderer_->DrawQuad(boxTexture, QuadAt(170, 100, bw, bh), BlendMode::Alpha, nullptr);
    renderer_->EndFrame();

    Image frame;
    ASSERT_TRUE(renderer_->ReadPixels(frame));
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 160);
    // Saved before the colour checks, so the picture is available even when one of them fails.
    EXPECT_TRUE(frame.SavePng((testing::TestOutputDir() / "render_screenshot.png").string()));

    ExpectColor(frame, 5, 5, clear, "clear colour");
    ExpectColor(frame, 26, 26, {240, 120, 0}, "normal sprite");
    // Luminance of (240, 120, 0): 0.299 * 240 + 0.587 * 120 = 142.
    ExpectColor(frame, 66, 26, {142, 142, 142}, "grey sprite");
    // The sprite spans y 10 to 42 with its colour seam at 26. Sampling at 36 and 16 stays well
    // away from texels mixed at the seam.
    ExpectColor(frame, 106, 36, {255, 0, 0}, "top of the picture at the top");
    ExpectColor(frame, 106, 16, {0, 0, 255}, "bottom of the picture at the bottom");
    ExpectColor(frame, 136, 26, {0, 200, 0}, "opaque half");
    ExpectColor(frame, 156, 26, clear, "transparent half");
    // Alpha 128 is about 0.502, so the background keeps 20 * 0.498 = 10 in every channel, and blue
    // gains 128 to reach 138.
    ExpectColor(frame, 186, 26, {10, 10, 138}, "half-transparent blue");
    ExpectColor(frame, 213, 26, {255, 255, 0}, "inside the scissor");
    ExpectColor(frame, 230, 26, clear, "outside the scissor");
    ExpectColor(frame, 26, 9, clear, "below the sprite");
    ExpectColor(frame, 276, 26, {255, 0, 0}, "turned: top now on the right");
    ExpectColor(frame, 256, 26, {0, 0, 255}, "turned: bottom now on the left");

    InkBox latinInk = Ink(frame, 10, 60, latinText.width, latinText.height, clear);
    EXPECT_GT(latinInk.inked, 100) << "the Latin label has glyphs";

    // The Japanese label: ink in each third, and three different glyphs (missing glyphs would be
    // three equal boxes).
    const int jx = 10, jy = 100, third = japaneseText.width / 3;
    InkBox parts[3];
    // The division drops up to two columns at the right edge. Equal thirds match the glyphs only
    // as long as the three characters have the same advance.
    for (int i = 0; i < 3; ++i) parts[i] = Ink(frame, jx + i * third, jy, third, japaneseText.height, clear);
    for (int i = 0; i < 3; ++i) EXPECT_GT(parts[i].inked, 60) << "glyph " << i << " has ink";
    // Pixels that differ between two thirds of a label drawn at (x0, y0).
    auto differing = [&](int x0, int y0, int w, int h, int a, int b) {
        int differ = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = 0; x < w; ++x) {
                // Compares the same offset inside thirds a and b. The labels are white on grey, so
                // the red channel alone shows whether a pixel is inked.
                Color ca = FrameAt(frame, x0 + a * w + x, y), cb = FrameAt(frame, x0 + b * w + x, y);
                if (std::abs(ca.r - cb.r) > 60) ++differ;
            }
        return differ;
    };
    EXPECT_GT(differing(jx, jy, third, japaneseText.height, 0, 1), 40)
        << "日 and 本 look alike: missing glyphs?";
    EXPECT_GT(differing(jx, jy, third, japaneseText.height, 1, 2), 40)
        << "本 and 語 look alike: missing glyphs?";
    // The same measure on real missing glyphs finds them alike, so it tells boxes from glyphs.
    InkBox boxInk = Ink(frame, 170, 100, boxes.width, boxes.height, clear);
    // Two blank thirds would also count as alike, so the boxes must first be shown to have ink for
    // the next check to mean anything.
    EXPECT_GT(boxInk.inked, 30);
    EXPECT_LT(differing(170, 100, boxes.width / 3, boxes.height, 0, 1), 15);

    RenderStats stats = renderer_->LastFrameStats();
    EXPECT_EQ(stats.quads, 10);
    // orange+normal, orange+grey, topBottom, leftHalf, white, white after the scissor, the turned
    // picture, 3 labels.
    EXPECT_EQ(stats.drawCalls, 10);
}

TEST_F(Screenshot, BatchesByTextureShaderAndBlend) {
    const std::uint8_t px[4] = {255, 255, 255, 255};
    auto a = renderer_->CreateTexture("a", 1, 1, px);
    auto b = renderer_->CreateTexture("b", 1, 1, px);
    ASSERT_TRUE(a && b);
    renderer_->BeginFrame({});
    for (int i = 0; i < 100; ++i)
        renderer_->DrawQuad(a, QuadAt(float(i), 0, 2, 2), BlendMode::Alpha, nullptr);
    for (int i = 0; i < 100; ++i)
        renderer_->DrawQuad(b, QuadAt(float(i), 4, 2, 2), BlendMode::Alpha, nullptr);
    renderer_->DrawQuad(b, QuadAt(0, 8, 2, 2), BlendMode::Additive, nullptr);
    renderer_->DrawQuad(a, QuadAt(0, 8, 2, 2), BlendMode::Alpha, nullptr);
    renderer_->EndFrame();
    // 100 + 100 + 1 + 1 quads. The last one has the same texture, shader and blend as the first
    // hundred but is still a separate call, because joining it to them would change the drawing
    // order.
    EXPECT_EQ(renderer_->LastFrameStats().quads, 202);
    EXPECT_EQ(renderer_->LastFrameStats().drawCalls, 4);
}

TEST_F(Screenshot, RefusesBrokenInputWithALine) {
    // Created after SetUp has finished, so messages from opening the window and starting the
    // renderer are not counted.
    testing::LogCapture log;
    auto path = (dir_.Path() / "broken.png").string();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("\x89PNG not really", f);
        // Closing flushes the bytes, so the loader sees the complete broken file.
        std::fclose(f);
    }
    EXPECT_EQ(renderer_->LoadTexture(path), nullptr);
    EXPECT_EQ(renderer_->LoadTexture((dir_.Path() / "missing.png").string()), nullptr);
    EXPECT_EQ(renderer_->CreateTexture("empty", 0, 4, nullptr), nullptr);
    EXPECT_EQ(renderer_->CompileProgramSource("bad", "void main() { nonsense; }", "void main() {}"), nullptr);
    EXPECT_EQ(renderer_->CompileProgram("none", path + ".vsh", path + ".fsh"), nullptr);
    // One line for each of the five refusals above: broken file, missing file, zero width, bad
    // source text and missing shader files. ReadPixels comes after the count and is not part of
    // it.
    EXPECT_EQ(log.Lines().size(), 5u);
    Image img;
    // The fixture builds a new renderer for each test, so frames drawn by the other tests cannot
    // be read here.
    EXPECT_FALSE(renderer_->ReadPixels(img)) << "no frame finished yet";
}

}  // namespace
}  // namespace Vesk::platform
