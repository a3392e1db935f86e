/*
 * Checks how Atlas turns its text form into pages and regions, and above all the texture
 * coordinates it derives for turned and trimmed pictures. Parse takes text and Load a file; both
 * hand back null with a message on failure. LoadPages then fetches a texture for each page and can
 * supply a size the text left out. Expected coordinates are written as pixels over page size, so
 * each can be traced to the region's bounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkeletonFixtures.h"
#include "platform/skeleton/Atlas.h"

namespace Vesk::platform {
namespace {

// The eight numbers are u and v for the picture's bottom-left, bottom-right, top-right and
// top-left corners, in that order, with v growing downwards. The expected list must hold at least
// eight values, since it is indexed without a check.
void ExpectUvs(const AtlasRegion& region, const std::vector<float>& expected) {
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(region.uvs[i], expected[i]) << region.name << " uv " << i;
}

TEST(Atlas, ReadsTheRunnersAtlas) {
    std::string error;
    auto atlas = Atlas::Load(testing::RunnerAtlasPath(), &error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->Pages().size(), 1u);
    const AtlasPage& page = atlas->Pages()[0];
    EXPECT_EQ(page.name, "runner.png");
    EXPECT_EQ(page.width, 128);
    EXPECT_EQ(page.height, 64);
    EXPECT_EQ(page.format, "RGBA8888");
    EXPECT_EQ(page.minFilter, "Nearest");
    EXPECT_EQ(page.magFilter, "Nearest");
    EXPECT_EQ(page.repeat, "none");
    EXPECT_FALSE(page.pma);
    EXPECT_EQ(atlas->Regions().size(), 12u);
    const AtlasRegion* scarf = atlas->FindRegion("scarf");
    ASSERT_TRUE(scarf);
    EXPECT_EQ(scarf->degrees, 90);
    EXPECT_EQ(scarf->x, 106);
    // Width and height describe the upright picture even though the turned one covers 6 x 20
    // pixels of the page.
    EXPECT_EQ(scarf->width, 20);
    EXPECT_EQ(scarf->height, 6);
    EXPECT_EQ(scarf->originalWidth, 20);
    EXPECT_EQ(scarf->originalHeight, 6);
    // Turned a quarter counter-clockwise: the picture's top edge runs up the left of its 6 x 20
    // footprint, so its bottom-left corner lands at the footprint's bottom-right.
    ExpectUvs(*scarf,
              {(106 + 6) / 128.f, 20 / 64.f, (106 + 6) / 128.f, 0, 106 / 128.f, 0, 106 / 128.f, 20 / 64.f});
    const AtlasRegion* head = atlas->FindRegion("head");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->degrees, 0);
    ExpectUvs(*head, {16 / 128.f, 20 / 64.f, 36 / 128.f, 20 / 64.f, 36 / 128.f, 0, 16 / 128.f, 0});
    // The puff was stripped of whitespace when packed: 12 x 10 pixels of a 16 x 16 picture.
    const AtlasRegion* puff = atlas->FindRegion("puff");
    ASSERT_TRUE(puff);
    EXPECT_EQ(puff->width, 12);
    EXPECT_EQ(puff->height, 10);
    // The offsets place the packed 12 x 10 pixels inside the 16 x 16 original. They leave the
    // coordinates alone, which cover only the packed part: 16 to 28 across and 26 to 36 down.
    EXPECT_EQ(puff->offsetX, 2);
    EXPECT_EQ(puff->offsetY, 3);
    EXPECT_EQ(puff->originalWidth, 16);
    EXPECT_EQ(puff->originalHeight, 16);
    EXPECT_EQ(puff->index, 0);
    ExpectUvs(*puff,
              {16 / 128.f, 36 / 64.f, 28 / 128.f, 36 / 64.f, 28 / 128.f, 26 / 64.f, 16 / 128.f, 26 / 64.f});
    EXPECT_EQ(head->index, -1);
    // An unknown name gives null, so callers have to test the result before using it.
    EXPECT_FALSE(atlas->FindRegion("tail"));
}

TEST(Atlas, ReadsTheOlderFormAndSeveralPages) {
    // The older form splits the bounds into xy and size, and the offsets into orig and offset. The
    // text also opens with an empty line, which must not count as a page, and a later empty line
    // ends the first page.
    const char* text = R"(
first.png
size: 100,50
format: RGBA8888
filter: Nearest,Nearest
repeat: none
crate
  rotate: false
  xy: 10, 20
  size: 30, 20
  orig: 34, 26
  offset: 1, 2
  index: -1
pole
  rotate: true
  xy: 60, 0
  size: 20, 10
  orig: 20, 10
  offset: 0, 0
  index: 3

second.png
size: 64, 64
pma: true
repeat: xy
spin
  bounds: 0, 0, 10, 20
  rotate: 180
)";
    std::string error;
    auto atlas = Atlas::Parse(text, &error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->Pages().size(), 2u);
    EXPECT_EQ(atlas->Pages()[0].minFilter, "Nearest");
    EXPECT_TRUE(atlas->Pages()[1].pma);
    EXPECT_EQ(atlas->Pages()[1].repeat, "xy");
    const AtlasRegion* crate = atlas->FindRegion("crate");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->x, 10);
    EXPECT_EQ(crate->y, 20);
    EXPECT_EQ(crate->width, 30);
    EXPECT_EQ(crate->originalWidth, 34);
    EXPECT_EQ(crate->originalHeight, 26);
    EXPECT_EQ(crate->offsetX, 1);
    EXPECT_EQ(crate->offsetY, 2);
    const AtlasRegion* pole = atlas->FindRegion("pole");
    ASSERT_TRUE(pole);
    // The older "rotate: true" means a quarter turn, the same as 90.
    EXPECT_EQ(pole->degrees, 90);
    EXPECT_EQ(pole->index, 3);
    const AtlasRegion* spin = atlas->FindRegion("spin");
    ASSERT_TRUE(spin);
    // Pages are numbered from 0, and a region belongs to the page it is listed under.
    EXPECT_EQ(spin->page, 1);
    // Half a turn: the picture's bottom-left is the footprint's top-right.
    ExpectUvs(*spin, {10 / 64.f, 0, 0, 0, 0, 20 / 64.f, 10 / 64.f, 20 / 64.f});
}

TEST(Atlas, ThreeQuarterTurn) {
    std::string error;
    auto atlas = Atlas::Parse("p.png\nsize: 40, 40\nr\nbounds: 0, 0, 10, 20\nrotate: 270\n", &error);
    ASSERT_TRUE(atlas) << error;
    // A quarter clockwise: footprint 20 wide, 10 tall, the picture's bottom-left at its top-left.
    ExpectUvs(atlas->Regions()[0], {0, 0, 0, 10 / 40.f, 20 / 40.f, 10 / 40.f, 20 / 40.f, 0});
}

TEST(Atlas, RefusesBrokenText) {
    // Each text pairs with a part of the message it must produce. The offsets case fails because 1
    // + 4 = 5 pixels do not fit an original 4 wide. The zero-byte case gives its length of 6
    // explicitly, as a string built from the bare literal would stop before the zero.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "no pages"},
        {"p.png\nsize: 10\n", "expected 2 numbers"},
        {"p.png\nsize: 10, x\n", "not a whole number: x"},
        {"p.png\nsize: 10, 10, 10\n", "expected 2 numbers"},
        {"p.png\nsize: 99999, 10\n", "page size out of range"},
        {"p.png\nsize: 10, 10\nrepeat: sideways\n", "unknown repeat: sideways"},
        {"p.png\nsize: 10, 10\nr\nbounds: 0, 0, 11, 4\n", "region \"r\": lies outside its page"},
        {"p.png\nsize: 10, 10\nr\nbounds: 0, 0, 4, 11\nrotate: 90\n", "region \"r\": lies outside its page"},
        {"p.png\nsize: 10, 10\nr\nbounds: 0, 0, 4, 4\nrotate: 45\n", "is not a multiple of 90 degrees"},
        {"p.png\nsize: 10, 10\nr\nbounds: 0, 0, 4, 4\noffsets: 1, 0, 4, 4\n",
         "offsets do not hold the packed size"},
        {"p.png\nsize: 10, 10\nr\nbounds: -1, 0, 4, 4\n", "negative bounds"},
        {"p.png\nsize: 10, 10\nr\nbounds: 0, 0, 99999999999, 4\n", "number out of range"},
        {std::string("p.png\0", 6), "zero byte"},
        {"p.png\nsize: 10, 10\n" + std::string(5000, 'r') + "\n", "line too long"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(Atlas::Parse(text, &error)) << message;
        // Looks for a part of the message, which leaves room for details such as the region's
        // name.
        EXPECT_NE(error.find(message), std::string::npos) << "wanted " << message << ", got " << error;
    }
}

TEST(Atlas, PageAndRegionLimits) {
    auto pages = [](int count) {
        std::string text;
        // The empty line closes the page, so the next name is read as a page and not as a region.
        for (int i = 0; i < count; ++i) text += "p" + std::to_string(i) + ".png\nsize: 4, 4\n\n";
        return text;
    };
    std::string error;
    // The limit is inclusive: exactly kMaxPages is accepted and one more is refused. Regions below
    // follow the same rule.
    EXPECT_TRUE(Atlas::Parse(pages(Atlas::kMaxPages), &error)) << error;
    EXPECT_FALSE(Atlas::Parse(pages(Atlas::kMaxPages + 1), &error));
    EXPECT_NE(error.find("too many pages"), std::string::npos);
    auto regions = [](int count) {
        std::string text = "p.png\nsize: 4, 4\n";
        // All regions cover the same 4 x 4 pixels, which is allowed; only the page's edges limit
        // them.
        for (int i = 0; i < count; ++i) text += "r" + std::to_string(i) + "\nbounds: 0, 0, 4, 4\n";
        return text;
    };
    EXPECT_TRUE(Atlas::Parse(regions(Atlas::kMaxRegions), &error)) << error;
    EXPECT_FALSE(Atlas::Parse(regions(Atlas::kMaxRegions + 1), &error));
    EXPECT_NE(error.find("too many regions"), std::string::npos);
}

TEST(Atlas, LoadPagesAsksForEachPageBesideTheAtlas) {
    std::string error;
    // "b.png" has no size line, so its region's coordinates cannot be final until the texture is
    // known.
    auto atlas = Atlas::Parse("a.png\nsize: 8, 8\n\nb.png\nr\nbounds: 0, 0, 4, 2\n", &error);
    ASSERT_TRUE(atlas) << error;
    std::vector<std::string> asked;
    // The prefix is put before the page name as it stands, so it has to bring its own slash.
    EXPECT_TRUE(atlas->LoadPages(
        [&](const std::string& file) {
            asked.push_back(file);
            return std::make_shared<testing::FakeTexture>(file, 16, 4);
        },
        "data/x/"));
    EXPECT_EQ(asked, (std::vector<std::string>{"data/x/a.png", "data/x/b.png"}));
    // The second page left its size out: the picture gave it, and the region's coordinates follow.
    EXPECT_EQ(atlas->Pages()[1].width, 16);
    // Index 2 is the right edge's u, 4 of 16 pixels; index 1 below is the bottom edge's v, 2 of 4.
    EXPECT_FLOAT_EQ(atlas->Regions()[0].uvs[2], 4 / 16.f);
    EXPECT_FLOAT_EQ(atlas->Regions()[0].uvs[1], 2 / 4.f);
}

}  // namespace
}  // namespace Vesk::platform
