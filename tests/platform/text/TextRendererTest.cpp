/*
 * Renders short texts through GetTextRenderer and judges the resulting Image by its size and its
 * pixels. The tests start from the 30-pixel style that Latin builds, change a field or two and
 * render into an Image passed by reference. Glyph shapes are not pinned down, so most checks are
 * bounds or comparisons between two renders. Fonts can stay cached between renders, which is why
 * the outline test draws plain text once more at its end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/text/TextRenderer.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

std::string Font(const std::string& name) {
    return std::string(FENNOK_BUILD_DIR) + "/data/game/res/fonts/" + name;
}

TextStyle Latin(int size = 30) {
    TextStyle s;
    s.fontFile = Font("FennokFont.otf");
    s.pixelSize = size;
    s.color = {255, 200, 0, 255};
    return s;
}

// Counts nearly solid pixels. The alpha limit of 200 leaves out the soft edges of the glyphs.
int Opaque(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) n += img.At(x, y).a > 200;
    return n;
}

TEST(TextRenderer, DrawsInTheStyleColour) {
    Image img;
    ASSERT_TRUE(GetTextRenderer().RenderText("Fennok", Latin(), img));
    EXPECT_GT(img.width, 40);
    EXPECT_GE(img.height, 30);
    ASSERT_GT(Opaque(img), 50);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Color c = img.At(x, y);
            // Colour is stored without being multiplied by alpha: a pixel of alpha 201 must still
            // read 255, 200, 0, where a multiplied green would be about 158.
            if (c.a > 200) {
                ASSERT_TRUE(c.r == 255 && c.g == 200 && c.b == 0) << x << "," << y;
            }
        }
}

TEST(TextRenderer, BiggerSizeBiggerPicture) {
    Image small, big;
    ASSERT_TRUE(GetTextRenderer().RenderText("Race", Latin(20), small));
    ASSERT_TRUE(GetTextRenderer().RenderText("Race", Latin(40), big));
    // Twice the pixel size should give about twice the picture; asking for one and a half times
    // leaves room for rounding to whole pixels.
    EXPECT_GT(big.width, small.width * 3 / 2);
    EXPECT_GT(big.height, small.height * 3 / 2);
}

TEST(TextRenderer, WrapsAtTheWidthAndAtLineBreaks) {
    Image line, wrapped, broken;
    const std::string text = "Could not load video, please try again later";
    ASSERT_TRUE(GetTextRenderer().RenderText(text, Latin(), line));
    TextStyle narrow = Latin();
    narrow.maxWidth = 200;
    ASSERT_TRUE(GetTextRenderer().RenderText(text, narrow, wrapped));
    EXPECT_LE(wrapped.width, 200);
    EXPECT_GE(wrapped.height, line.height * 3);
    ASSERT_TRUE(GetTextRenderer().RenderText("Could not load video,\nplease try again later", Latin(), broken));
    EXPECT_GE(broken.height, line.height * 2);
    // The longer half must be narrower than the whole text, so the line feed breaks the line and
    // is not drawn as a character.
    EXPECT_LT(broken.width, line.width);
}

TEST(TextRenderer, OutlineSurroundsTheFill) {
    Image plain, outlined;
    TextStyle s = Latin();
    ASSERT_TRUE(GetTextRenderer().RenderText("O", s, plain));
    s.outlineSize = 3;
    s.outlineColor = {0, 0, 255, 255};
    ASSERT_TRUE(GetTextRenderer().RenderText("O", s, outlined));
    // An outline of 3 adds 3 pixels on both sides, so 6 in each direction.
    EXPECT_EQ(outlined.width, plain.width + 6);
    EXPECT_EQ(outlined.height, plain.height + 6);
    int outline = 0, fill = 0;
    for (int y = 0; y < outlined.height; ++y)
        for (int x = 0; x < outlined.width; ++x) {
            Color c = outlined.At(x, y);
            // Skips pixels where fill, outline and background blend; the rest can be told apart by
            // red and blue alone.
            if (c.a < 250) continue;
            if (c.b == 255 && c.r == 0) ++outline;
            if (c.r == 255 && c.b == 0) ++fill;
        }
    EXPECT_GT(outline, 30);
    EXPECT_GT(fill, 30);
    // Plain text afterwards has no outline left over from the cached font.
    Image again;
    ASSERT_TRUE(GetTextRenderer().RenderText("O", Latin(), again));
    EXPECT_EQ(again.width, plain.width);
}

TEST(TextRenderer, TheJapaneseFaceOpensFromTheCollection) {
    TextStyle s = Latin();
    s.fontFile = Font("NotoSansJP-Black.otf");
    Image img;
    ASSERT_TRUE(GetTextRenderer().RenderText("日本語", s, img));
    EXPECT_GT(Opaque(img), 200);
}

TEST(TextRenderer, EmptyTextHasALineHeight) {
    Image img;
    ASSERT_TRUE(GetTextRenderer().RenderText("", Latin(), img));
    EXPECT_EQ(img.width, 1);
    EXPECT_GE(img.height, 30);
    EXPECT_EQ(Opaque(img), 0);
}

TEST(TextRenderer, BadFontsAreRefusedWithALine) {
    testing::TempDir dir;
    // The file begins with the OpenType signature OTTO, so a look at the first four bytes would
    // not be enough to refuse it.
    std::string junk = (dir.Path() / "junk.otf").string();
    { std::FILE* f = std::fopen(junk.c_str(), "wb"); std::fputs("OTTO not a font", f); std::fclose(f); }
    testing::LogCapture log;
    Image img;
    TextStyle s = Latin();
    s.fontFile = (dir.Path() / "missing.otf").string();
    EXPECT_FALSE(GetTextRenderer().RenderText("x", s, img));
    s.fontFile = junk;
    EXPECT_FALSE(GetTextRenderer().RenderText("x", s, img));
    // Latin also puts the good font back, so the zero size is the sole reason for this refusal.
    s = Latin(0);
    EXPECT_FALSE(GetTextRenderer().RenderText("x", s, img));
    EXPECT_EQ(log.Lines().size(), 3u);
}

}  // namespace
}  // namespace Vesk::platform
