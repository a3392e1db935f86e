#include <gtest/gtest.h>

#include <fstream>

#include "TmxTestMaps.h"
#include "platform/tmx/TmxMap.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

using testing::DataElement;
using testing::MapText;
using testing::SharedTestData;
using testing::TmxEncoding;

std::unique_ptr<TmxMap> LoadShared(const std::string& relative) {
    std::string error = "unset";
    auto map = TmxMap::Load(SharedTestData(relative), &error);
    EXPECT_TRUE(map) << relative << ": " << error;
    if (map) {
        EXPECT_EQ(error, "");
    }
    return map;
}

const char* kEncodedVariants[] = {
    "tmx/rs-tiled/tiled_csv.tmx",
    "tmx/rs-tiled/tiled_base64.tmx",
    "tmx/rs-tiled/tiled_base64_zlib.tmx",
    "tmx/rs-tiled/tiled_base64_gzip.tmx",
    "tmx/rs-tiled/tiled_base64_external.tmx",
};

TEST(TmxMap, EveryEncodingOfTheSharedMapGivesTheSameTilesAndKnownValues) {
    auto reference = LoadShared("tmx/rs-tiled/tiled_csv.tmx");
    ASSERT_TRUE(reference);
    const TmxLayer* refLayer = reference->TileLayers().at(0);
    const struct {
        const char* file;
        const char* encoding;
        const char* compression;
    } expected[] = {
        {"tmx/rs-tiled/tiled_csv.tmx", "csv", ""},
        {"tmx/rs-tiled/tiled_base64.tmx", "base64", ""},
        {"tmx/rs-tiled/tiled_base64_zlib.tmx", "base64", "zlib"},
        {"tmx/rs-tiled/tiled_base64_gzip.tmx", "base64", "gzip"},
        {"tmx/rs-tiled/tiled_base64_external.tmx", "base64", ""},
    };
    for (const auto& row : expected) {
        SCOPED_TRACE(row.file);
        auto map = LoadShared(row.file);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->width, 100);
        EXPECT_EQ(map->height, 100);
        EXPECT_EQ(map->tileWidth, 32);
        EXPECT_EQ(map->tileHeight, 32);
        ASSERT_EQ(map->TileLayers().size(), 1u);
        const TmxLayer& layer = *map->TileLayers()[0];
        EXPECT_EQ(layer.name, "Tile Layer 1");
        EXPECT_EQ(layer.encoding, row.encoding);
        EXPECT_EQ(layer.compression, row.compression);
        ASSERT_EQ(layer.gids.size(), 10000u);
        // The authors' known values: gid 35 (local id 34) at (0, 0), local 16 at (0, 1) and
        // (1, 2), nothing at (0, 2), an empty last row.
        EXPECT_EQ(layer.GidAt(0, 0), 35u);
        ASSERT_TRUE(map->TilesetForGid(layer.GidAt(0, 0)));
        EXPECT_EQ(layer.GidAt(0, 0) - map->TilesetForGid(layer.GidAt(0, 0))->firstGid, 34u);
        EXPECT_EQ(layer.GidAt(0, 1), 17u);
        EXPECT_EQ(layer.GidAt(0, 2), 0u);
        EXPECT_EQ(layer.GidAt(1, 2), 17u);
        for (int x = 0; x < 100; ++x) EXPECT_EQ(layer.GidAt(x, 99), 0u) << "column " << x;
        EXPECT_EQ(layer.gids, refLayer->gids);
        EXPECT_EQ(layer.flags, refLayer->flags);
        EXPECT_GT(layer.CountTiles(), 0u);
    }
}

TEST(TmxMap, SharedMapCarriesPropertiesTilesetsAndObjects) {
    for (const char* file : kEncodedVariants) {
        SCOPED_TRACE(file);
        auto map = LoadShared(file);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->backgroundColor, "#ff00ff");
        ASSERT_EQ(map->tilesets.size(), 1u);
        const TmxTileset& ts = map->tilesets[0];
        EXPECT_EQ(ts.name, "tilesheet");
        EXPECT_EQ(ts.firstGid, 1u);
        EXPECT_EQ(ts.GidCount(), 84u);
        EXPECT_EQ(ts.columns, 14);
        EXPECT_EQ(ts.image.source, "tilesheet.png");
        EXPECT_EQ(ts.image.width, 448);
        EXPECT_NE(ts.image.path.find("rs-tiled/tilesheet.png"), std::string::npos) << ts.image.path;
        EXPECT_EQ(ts.properties.GetString("tileset property"), "tsp");
        ASSERT_TRUE(ts.FindTile(1));
        EXPECT_EQ(ts.FindTile(1)->properties.GetString("a tile property"), "123");
        EXPECT_EQ(ts.FindTile(1)->properties.GetNumber("a tile property"), 123.0);
        EXPECT_EQ(ts.FindTile(2), nullptr);
        EXPECT_TRUE(map->TilesetForGid(84));
        EXPECT_FALSE(map->TilesetForGid(85));
        EXPECT_FALSE(map->TilesetForGid(0));

        const TmxLayer& layer = *map->TileLayers()[0];
        EXPECT_EQ(layer.properties.GetString("prop1"), "12");
        EXPECT_EQ(layer.properties.GetNumber("prop1"), 12.0);
        EXPECT_EQ(layer.properties.GetString("prop2"), "some text");
        EXPECT_EQ(layer.properties.GetString("prop3").rfind("Line 1\nLine 2\nLine 3,\n  etc", 0), 0u);
        EXPECT_EQ(layer.properties.GetNumber("prop2", -1.0), -1.0);

        ASSERT_EQ(map->ObjectGroups().size(), 1u);
        const TmxLayer& group = *map->ObjectGroups()[0];
        EXPECT_EQ(group.name, "Object group");
        ASSERT_EQ(group.objects.size(), 4u);
        const TmxObject& rect = group.objects[0];
        EXPECT_EQ(rect.id, 1);
        EXPECT_EQ(rect.shape, TmxObjectShape::Rectangle);
        EXPECT_EQ(rect.x, 14.0);
        EXPECT_EQ(rect.y, 9.0);
        EXPECT_EQ(rect.width, 285.0);
        EXPECT_EQ(rect.height, 135.0);
        EXPECT_TRUE(rect.hasSize);
        EXPECT_EQ(group.objects[1].shape, TmxObjectShape::Ellipse);
        EXPECT_EQ(group.objects[1].width, 102.0);
        const TmxObject& line = group.objects[2];
        EXPECT_EQ(line.shape, TmxObjectShape::Polyline);
        EXPECT_FALSE(line.hasSize);
        ASSERT_EQ(line.points.size(), 6u);
        EXPECT_EQ(line.points[1].x, -111.0);
        EXPECT_EQ(line.points[1].y, -63.0);
        const TmxObject& poly = group.objects[3];
        EXPECT_EQ(poly.shape, TmxObjectShape::Polygon);
        ASSERT_EQ(poly.points.size(), 6u);
        EXPECT_EQ(poly.points[5].x, 138.0);
        EXPECT_EQ(poly.points[5].y, 126.0);
    }
}

TEST(TmxMap, ExternalTilesetIsReadFromBesideTheMap) {
    auto map = LoadShared("tmx/rs-tiled/tiled_base64_external.tmx");
    ASSERT_TRUE(map);
    const TmxTileset& ts = map->tilesets.at(0);
    EXPECT_EQ(ts.source, "tilesheet.tsx");
    EXPECT_NE(ts.sourcePath.find("rs-tiled/tilesheet.tsx"), std::string::npos);
    EXPECT_EQ(ts.tileCount, 84);
}

TEST(TmxMap, XmlEncodedMapReadsEveryTileElement) {
    // This file is a different drawing from the other encodings: 70 tiles, gid 30 in the
    // first ten cells of the first row.
    auto map = LoadShared("tmx/rs-tiled/tiled_xml.tmx");
    ASSERT_TRUE(map);
    const TmxLayer& layer = *map->TileLayers().at(0);
    EXPECT_EQ(layer.encoding, "xml");
    EXPECT_EQ(layer.CountTiles(), 70u);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(layer.GidAt(x, 0), 30u);
    EXPECT_EQ(layer.GidAt(10, 0), 0u);
}

TEST(TmxMap, FlipFlagsAreClearedFromTheGidAndKept) {
    auto map = LoadShared("tmx/rs-tiled/tiled_flipped.tmx");
    ASSERT_TRUE(map);
    const TmxLayer& layer = *map->TileLayers().at(0);
    const struct {
        int x, y;
        std::uint8_t flags;
    } cells[] = {
        {0, 0, kTmxFlipHorizontal | kTmxFlipVertical | kTmxFlipDiagonal},  // 3758096387
        {1, 0, kTmxFlipVertical},                                          // 1073741827
        {0, 1, kTmxFlipHorizontal},                                        // 2147483651
        {1, 1, kTmxFlipDiagonal},                                          // 536870915
    };
    for (const auto& c : cells) {
        EXPECT_EQ(layer.GidAt(c.x, c.y), 3u) << c.x << "," << c.y;
        EXPECT_EQ(layer.FlagsAt(c.x, c.y), c.flags) << c.x << "," << c.y;
    }
    EXPECT_EQ(SplitTmxGid(0x10000005u).gid, 5u);
    EXPECT_EQ(SplitTmxGid(0x10000005u).flags, kTmxFlipRotatedHex);
}

TEST(TmxMap, GroupLayersHoldTheirObjectGroups) {
    auto map = LoadShared("tmx/rs-tiled/tiled_object_groups.tmx");
    ASSERT_TRUE(map);
    ASSERT_EQ(map->layers.size(), 2u);
    EXPECT_EQ(map->layers[1].kind, TmxLayerKind::Group);
    EXPECT_EQ(map->layers[1].name, "group");
    ASSERT_EQ(map->ObjectGroups().size(), 1u);
    const TmxLayer* sub = map->FindLayer("sub_layer");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->kind, TmxLayerKind::Objects);
    const TmxProperty* p = sub->properties.Find("an object group property");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->type, TmxPropertyType::Bool);
    EXPECT_TRUE(p->boolValue);
    EXPECT_TRUE(sub->properties.GetBool("an object group property"));
}

TEST(TmxMap, ForestLoadsWithItsLayersObjectsAndImageCollection) {
    auto map = LoadShared("tmx/tiled-forest/forest.tmx");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->width, 40);
    EXPECT_EQ(map->height, 16);
    EXPECT_EQ(map->tileWidth, 16);
    ASSERT_EQ(map->layers.size(), 5u);
    const char* names[] = {"bg0", "bg1", "bg2", "platforms", "characters"};
    const TmxLayerKind kinds[] = {TmxLayerKind::Objects, TmxLayerKind::Objects, TmxLayerKind::Objects,
                                  TmxLayerKind::Tiles, TmxLayerKind::Objects};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(map->layers[i].name, names[i]);
        EXPECT_EQ(map->layers[i].kind, kinds[i]);
    }
    EXPECT_DOUBLE_EQ(map->layers[0].parallaxX, 0.12);
    EXPECT_DOUBLE_EQ(map->layers[2].parallaxY, 0.5);
    const TmxLayer& platforms = map->layers[3];
    EXPECT_EQ(platforms.CountTiles(), 22u);
    EXPECT_EQ(platforms.GidAt(23, 6), 1u);
    EXPECT_EQ(platforms.GidAt(22, 6), 0u);
    EXPECT_EQ(platforms.GidAt(4, 10), 1u);

    ASSERT_EQ(map->tilesets.size(), 1u);
    const TmxTileset& ts = map->tilesets[0];
    EXPECT_TRUE(ts.IsImageCollection());
    EXPECT_EQ(ts.tileCount, 7);
    EXPECT_EQ(ts.GidCount(), 14u);  // ids run to 13 with gaps
    const TmxTile* bg = ts.FindTileForGid(7);
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->id, 6);
    EXPECT_EQ(bg->x, 521);
    EXPECT_EQ(bg->y, 114);
    EXPECT_EQ(bg->width, 160);
    EXPECT_EQ(bg->height, 208);
    EXPECT_EQ(bg->image.source, "squirrel.png");
    EXPECT_EQ(bg->image.width, 1024);
    EXPECT_NE(bg->image.path.find("tiled-forest/squirrel.png"), std::string::npos);
    const TmxTile* squirrel = ts.FindTileForGid(14);
    ASSERT_TRUE(squirrel);
    ASSERT_EQ(squirrel->animation.size(), 2u);
    EXPECT_EQ(squirrel->animation[0].tileId, 10);
    EXPECT_EQ(squirrel->animation[1].durationMs, 150);

    ASSERT_EQ(map->ObjectGroups().size(), 4u);
    const TmxLayer* characters = map->FindLayer("characters");
    ASSERT_TRUE(characters);
    ASSERT_EQ(characters->objects.size(), 1u);
    const TmxObject& o = characters->objects[0];
    EXPECT_EQ(o.id, 39);
    EXPECT_EQ(o.gid, 14u);
    EXPECT_EQ(o.x, 192.0);
    EXPECT_EQ(o.y, 160.0);
    EXPECT_EQ(o.width, 25.0);
    for (const TmxLayer* g : map->ObjectGroups()) {
        if (g->name.rfind("bg", 0) == 0) {
            EXPECT_EQ(g->objects.size(), 4u) << g->name;
        }
    }
}

TEST(TmxMap, GeneratedLayerDecodesAlikeInEveryEncoding) {
    // Every flag combination and gids up to the tileset's end, in every encoding.
    const int w = 7, h = 5;
    std::vector<std::uint32_t> raw;
    for (int i = 0; i < w * h; ++i) {
        std::uint32_t gid = static_cast<std::uint32_t>(i % 9);  // 0..8, tileset has 8 tiles
        std::uint32_t flags = gid ? (static_cast<std::uint32_t>(i % 16) << 28) : 0;
        raw.push_back(gid | flags);
    }
    for (TmxEncoding e : {TmxEncoding::Csv, TmxEncoding::Xml, TmxEncoding::Base64, TmxEncoding::Zlib,
                          TmxEncoding::Gzip, TmxEncoding::Zstd}) {
        SCOPED_TRACE(static_cast<int>(e));
        std::string error;
        auto map = TmxMap::Parse(MapText(w, h, DataElement(raw, e), 8), ".", &error);
        ASSERT_TRUE(map) << error;
        const TmxLayer& layer = *map->TileLayers().at(0);
        for (int i = 0; i < w * h; ++i) {
            EXPECT_EQ(layer.gids[i], raw[i] & 0x0FFFFFFFu);
            std::uint8_t expected = 0;
            if (raw[i] & 0x80000000u) expected |= kTmxFlipHorizontal;
            if (raw[i] & 0x40000000u) expected |= kTmxFlipVertical;
            if (raw[i] & 0x20000000u) expected |= kTmxFlipDiagonal;
            if (raw[i] & 0x10000000u) expected |= kTmxFlipRotatedHex;
            EXPECT_EQ(layer.flags[i], expected) << i;
        }
    }
    std::string error;
    auto zstd = TmxMap::Parse(MapText(w, h, DataElement(raw, TmxEncoding::Zstd), 8), ".", &error);
    ASSERT_TRUE(zstd) << error;
    EXPECT_EQ(zstd->TileLayers()[0]->compression, "zstd");
}

TEST(TmxMap, TypedPropertiesAreReadAsTheirType) {
    const std::string props =
        "<objectgroup id=\"2\" name=\"things\"><properties>"
        "<property name=\"s\" value=\"text\"/>"
        "<property name=\"i\" type=\"int\" value=\"-42\"/>"
        "<property name=\"f\" type=\"float\" value=\"2.5\"/>"
        "<property name=\"b\" type=\"bool\" value=\"false\"/>"
        "<property name=\"c\" type=\"color\" value=\"#80ff0010\"/>"
        "<property name=\"c6\" type=\"color\" value=\"#ff0010\"/>"
        "<property name=\"file\" type=\"file\" value=\"sub/x.png\"/>"
        "<property name=\"o\" type=\"object\" value=\"7\"/>"
        "<property name=\"k\" type=\"class\" propertytype=\"Spawn\"><properties>"
        "<property name=\"speed\" type=\"float\" value=\"3\"/></properties></property>"
        "</properties>"
        "<object id=\"1\" name=\"tree\" type=\"obstacle\" x=\"1.5\" y=\"2\" rotation=\"90\" visible=\"0\" "
        "gid=\"2147483650\">"
        "<properties><property name=\"zOrder\" type=\"int\" value=\"300\"/></properties></object>"
        "<object id=\"2\" class=\"ground\" x=\"3\" y=\"4\"><point/></object>"
        "<object id=\"3\" x=\"0\" y=\"0\"><text wrap=\"1\">Hello</text></object>"
        "</objectgroup>"
        "<imagelayer id=\"3\" name=\"sky\" offsetx=\"4\" repeatx=\"1\"><image source=\"sky.png\" width=\"8\" "
        "height=\"9\"/></imagelayer>";
    std::string error;
    auto map = TmxMap::Parse(MapText(1, 1, DataElement({0}, TmxEncoding::Csv), 4, props,
                                     " backgroundcolor=\"#102030\" class=\"track\""),
                             ".", &error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->className, "track");
    const TmxLayer* g = map->FindLayer("things");
    ASSERT_TRUE(g);
    const TmxProperties& p = g->properties;
    EXPECT_EQ(p.Find("s")->type, TmxPropertyType::String);
    EXPECT_EQ(p.Find("i")->type, TmxPropertyType::Int);
    EXPECT_EQ(p.Find("i")->intValue, -42);
    EXPECT_EQ(p.GetNumber("i"), -42.0);
    EXPECT_EQ(p.Find("f")->floatValue, 2.5);
    EXPECT_EQ(p.Find("b")->type, TmxPropertyType::Bool);
    EXPECT_FALSE(p.GetBool("b", true));
    EXPECT_EQ(p.Find("c")->colorValue, 0x80ff0010u);
    EXPECT_EQ(p.Find("c6")->colorValue, 0xffff0010u);
    EXPECT_EQ(p.Find("file")->type, TmxPropertyType::File);
    EXPECT_EQ(p.GetString("file"), "sub/x.png");
    EXPECT_EQ(p.Find("o")->type, TmxPropertyType::Object);
    EXPECT_EQ(p.Find("o")->intValue, 7);
    const TmxProperty* k = p.Find("k");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->type, TmxPropertyType::Class);
    EXPECT_EQ(k->propertyType, "Spawn");
    ASSERT_EQ(k->members.size(), 1u);
    EXPECT_EQ(k->members[0].floatValue, 3.0);
    EXPECT_EQ(p.Find("missing"), nullptr);

    ASSERT_EQ(g->objects.size(), 3u);
    const TmxObject& tree = g->objects[0];
    EXPECT_EQ(tree.name, "tree");
    EXPECT_EQ(tree.type, "obstacle");
    EXPECT_EQ(tree.x, 1.5);
    EXPECT_EQ(tree.rotation, 90.0);
    EXPECT_FALSE(tree.visible);
    EXPECT_EQ(tree.gid, 2u);
    EXPECT_EQ(tree.flipFlags, kTmxFlipHorizontal);
    EXPECT_EQ(tree.properties.GetNumber("zOrder"), 300.0);
    EXPECT_EQ(g->objects[1].type, "ground");
    EXPECT_EQ(g->objects[1].shape, TmxObjectShape::Point);
    EXPECT_EQ(g->objects[2].shape, TmxObjectShape::Text);
    EXPECT_EQ(g->objects[2].text, "Hello");

    const TmxLayer* sky = map->FindLayer("sky");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->kind, TmxLayerKind::Image);
    EXPECT_EQ(sky->image.source, "sky.png");
    EXPECT_EQ(sky->image.height, 9);
    EXPECT_TRUE(sky->repeatX);
    EXPECT_EQ(sky->offsetX, 4.0);
}

TEST(TmxMap, ImageFolderOptionResolvesImagesThere) {
    TmxOptions options;
    options.imageDir = "textures/540";
    std::string error;
    auto map = TmxMap::Parse(MapText(1, 1, DataElement({1}, TmxEncoding::Csv)), "tracks/a", &error, options);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->tilesets[0].image.path, "textures/540/t.png");
    auto plain = TmxMap::Parse(MapText(1, 1, DataElement({1}, TmxEncoding::Csv)), "tracks/a", &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->tilesets[0].image.path, "tracks/a/t.png");
}

TEST(TmxMap, ExternalTilesetInASubfolderIsFoundAndItsImageBesideIt) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "sets");
    std::ofstream(dir.Path() / "sets" / "a.tsx")
        << "<tileset name=\"a\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"2\" columns=\"2\">"
           "<image source=\"a.png\" width=\"32\" height=\"16\"/></tileset>";
    std::string text = MapText(2, 1, DataElement({1, 6}, TmxEncoding::Csv), 4);
    text.replace(text.find(" </layer>"), 0, "");
    const std::string ext = " <tileset firstgid=\"5\" source=\"sets/a.tsx\"/>\n";
    text.insert(text.find(" <layer"), ext);
    std::ofstream((dir.Path() / "m.tmx").string()) << text;
    std::string error;
    auto map = TmxMap::Load((dir.Path() / "m.tmx").string(), &error);
    ASSERT_TRUE(map) << error;
    ASSERT_EQ(map->tilesets.size(), 2u);
    EXPECT_EQ(map->tilesets[1].firstGid, 5u);
    EXPECT_EQ(map->tilesets[1].name, "a");
    EXPECT_EQ(map->tilesets[1].image.path, (dir.Path() / "sets" / "a.png").lexically_normal().string());
    EXPECT_EQ(map->TilesetForGid(6), &map->tilesets[1]);
    EXPECT_EQ(map->TilesetForGid(4), &map->tilesets[0]);
    EXPECT_EQ(map->TilesetForGid(7), nullptr);
}

}  // namespace
}  // namespace Vesk::platform

namespace Vesk::platform {
namespace {

TEST(TmxMap, RescaledSizesWithFractionsAreRead) {
    // A map rescaled for another texture set carries fractional pixel sizes; the gids a tileset
    // owns follow from its image when it names no tile count.
    const struct {
        const char* tile;
        const char* spacing;
        const char* image;
        std::uint32_t gids;
    } rows[] = {
        {"64", "2", "256", 9},                 // the art as drawn: 3 x 3 tiles
        {"32", "1", "128", 9},                 // halved, margin kept
        {"42.6667", "1.3333", "170.6667", 9},  // two thirds
        {"64", "2", "197", 4},                 // one pixel short of a third column and row
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tile);
        const std::string t = r.tile;
        const std::string text =
            "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"" + t + "\" tileheight=\"" +
            t + "\"><tileset firstgid=\"1\" name=\"s\" tilewidth=\"" + t + "\" tileheight=\"" + t +
            "\" spacing=\"" + r.spacing + "\" margin=\"1\"><image source=\"s.png\" width=\"" + r.image +
            "\" height=\"" + r.image +
            "\"/></tileset><layer name=\"l\" width=\"1\" height=\"1\"><data "
            "encoding=\"csv\">1</data></layer></map>";
        std::string error;
        auto map = TmxMap::Parse(text, ".", &error);
        ASSERT_TRUE(map) << error;
        EXPECT_DOUBLE_EQ(map->tileWidth, std::stod(t));
        EXPECT_DOUBLE_EQ(map->tilesets[0].tileWidth, std::stod(t));
        EXPECT_DOUBLE_EQ(map->tilesets[0].spacing, std::stod(r.spacing));
        EXPECT_DOUBLE_EQ(map->tilesets[0].image.width, std::stod(r.image));
        EXPECT_EQ(map->tilesets[0].GidCount(), r.gids);
    }
}

}  // namespace
}  // namespace Vesk::platform

namespace Vesk::platform {
namespace {

TEST(TmxMap, TilePicturesOfImageTilesetsAndCollections) {
    const std::string text =
        "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"64\" tileheight=\"64\">"
        "<tileset firstgid=\"10\" name=\"s\" tilewidth=\"64\" tileheight=\"64\" spacing=\"2\" margin=\"1\">"
        "<image source=\"s.png\" width=\"256\" height=\"256\"/></tileset>"
        "<layer name=\"l\" width=\"1\" height=\"1\"><data encoding=\"csv\">14</data></layer></map>";
    std::string error;
    auto map = TmxMap::Parse(text, ".", &error);
    ASSERT_TRUE(map) << error;
    const TmxTileset& ts = map->tilesets[0];
    EXPECT_EQ(ts.ImageColumns(), 3);
    EXPECT_EQ(ts.GidCount(), 9u);
    const struct {
        std::uint32_t gid;
        double x, y;
    } cells[] = {{10, 1, 1}, {11, 67, 1}, {12, 133, 1}, {13, 1, 67}, {14, 67, 67}, {18, 133, 133}};
    for (const auto& c : cells) {
        TmxTileImage pic;
        ASSERT_TRUE(ts.TileImageForGid(c.gid, pic)) << c.gid;
        EXPECT_EQ(pic.image, &ts.image);
        EXPECT_EQ(pic.x, c.x) << c.gid;
        EXPECT_EQ(pic.y, c.y) << c.gid;
        EXPECT_EQ(pic.width, 64.0);
    }
    TmxTileImage none;
    EXPECT_FALSE(ts.TileImageForGid(19, none));
    EXPECT_FALSE(ts.TileImageForGid(9, none));

    auto forest = TmxMap::Load(testing::SharedTestData("tmx/tiled-forest/forest.tmx"), &error);
    ASSERT_TRUE(forest) << error;
    TmxTileImage bg;
    ASSERT_TRUE(forest->tilesets[0].TileImageForGid(10, bg));  // tile 9
    EXPECT_EQ(bg.image->source, "squirrel.png");
    EXPECT_EQ(bg.x, 521.0);
    EXPECT_EQ(bg.y, 1.0);
    EXPECT_EQ(bg.width, 160.0);
    EXPECT_EQ(bg.height, 112.0);
    EXPECT_FALSE(forest->tilesets[0].TileImageForGid(3, bg));  // a gap in the ids
}

}  // namespace
}  // namespace Vesk::platform
