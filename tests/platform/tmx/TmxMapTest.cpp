/*
 * Checks what TmxMap reads from map files against known values: layers, tilesets, objects,
 * properties and the paths worked out for images. Many tests loop over kEncodings and load one
 * small map saved in six ways, so a decoder that disagrees with the others fails under its own
 * file name. The others build map text with MapText and DataElement, and most hand it straight to
 * Parse together with the folder that paths start from. TilesetForGid returns addresses of
 * elements in the map's own tilesets, so the map has to outlive them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TmxTestMaps.h"
#include "platform/tmx/TmxMap.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

using testing::DataElement;
using testing::FixturePath;
using testing::MapText;
using testing::TmxEncoding;

// The message starts as "unset" so that a successful Load that leaves it alone is caught: success
// must empty it. After a failed load this returns null with the failure already recorded, and
// callers assert on the pointer before using it.
std::unique_ptr<TmxMap> LoadFixture(const std::string& name) {
    std::string error = "unset";
    auto map = TmxMap::Load(FixturePath(name), &error);
    EXPECT_TRUE(map) << name << ": " << error;
    if (map) {
        EXPECT_EQ(error, "");
    }
    return map;
}

// Gives the path the reader should work out for a file in the fixture folder. It is normalised as
// text, without touching the disk, because the tests compare paths as strings.
std::string Beside(const std::string& file) {
    return std::filesystem::path(FixturePath(file)).lexically_normal().string();
}

// The same small map saved in each layer encoding the reader takes.
const struct {
    const char* file;
    const char* encoding;
    // Empty for data that is not compressed.
    const char* compression;
} kEncodings[] = {
    {"small-csv.tmx", "csv", ""},         {"small-xml.tmx", "xml", ""},
    {"small-base64.tmx", "base64", ""},   {"small-zlib.tmx", "base64", "zlib"},
    {"small-gzip.tmx", "base64", "gzip"}, {"small-zstd.tmx", "base64", "zstd"},
};

TEST(TmxMap, EveryEncodingOfTheSmallMapGivesTheSameTilesAndKnownValues) {
    for (const auto& row : kEncodings) {
        SCOPED_TRACE(row.file);
        auto map = LoadFixture(row.file);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->width, 6);
        EXPECT_EQ(map->height, 4);
        EXPECT_EQ(map->tileWidth, 16);
        EXPECT_EQ(map->tileHeight, 16);
        // The second tile layer sits inside a group, so this list has to gather layers from all
        // depths and not just the top level.
        ASSERT_EQ(map->TileLayers().size(), 2u);
        const TmxLayer& ground = *map->TileLayers()[0];
        EXPECT_EQ(ground.name, "ground");
        // Confirms that the fixture really uses the encoding its row names; otherwise six rows
        // could pass while testing one decoder.
        EXPECT_EQ(ground.encoding, row.encoding);
        EXPECT_EQ(ground.compression, row.compression);
        ASSERT_EQ(ground.gids.size(), 24u);
        // Cells as drawn: terrain along the bottom row, two props (external tileset) above, a
        // picture of the image collection at the right end of the third row.
        const struct {
            int x, y;
            std::uint32_t gid;
        } cells[] = {{0, 0, 0},  {5, 0, 0}, {2, 1, 9}, {3, 1, 12}, {1, 1, 0}, {0, 2, 5}, {1, 2, 0},
                     {5, 2, 13}, {0, 3, 1}, {1, 3, 2}, {3, 3, 4},  {4, 3, 8}, {5, 3, 1}, {6, 3, 0}};
        // The last entry lies one column past the right edge. Stored row by row, it would be index
        // 3 * 6 + 6 = 24, just beyond the 24 cells, so GidAt has to check the coordinates and
        // answer 0.
        for (const auto& c : cells) EXPECT_EQ(ground.GidAt(c.x, c.y), c.gid) << c.x << "," << c.y;
        EXPECT_EQ(ground.CountTiles(), 10u);
        // The nine tiles listed above add up to 55, so the tenth, which the table leaves out, has
        // gid 3.
        EXPECT_EQ(ground.SumGids(), 58u);
        for (std::uint8_t f : ground.flags) EXPECT_EQ(f, kTmxFlipNone);

        const TmxLayer& flipped = *map->TileLayers()[1];
        EXPECT_EQ(flipped.name, "flipped");
        EXPECT_EQ(flipped.encoding, row.encoding);
        EXPECT_EQ(flipped.compression, row.compression);
        EXPECT_EQ(flipped.CountTiles(), 6u);
        // Six copies of gid 2 give 12. The sum is taken after the flip bits are cleared; one
        // horizontal flip left in would add more than two thousand million.
        EXPECT_EQ(flipped.SumGids(), 12u);
    }
}

TEST(TmxMap, FlipFlagsAreClearedFromTheGidAndKept) {
    for (const auto& row : kEncodings) {
        SCOPED_TRACE(row.file);
        auto map = LoadFixture(row.file);
        ASSERT_TRUE(map);
        const TmxLayer* layer = map->FindLayer("flipped");
        ASSERT_TRUE(layer);
        // One entry for each column of the first row, with the last tile left unflipped. The
        // fourth combines all three flips, so a reader that keeps a single flag fails there.
        const std::uint8_t flags[] = {kTmxFlipHorizontal,
                                      kTmxFlipVertical,
                                      kTmxFlipDiagonal,
                                      kTmxFlipHorizontal | kTmxFlipVertical | kTmxFlipDiagonal,
                                      kTmxFlipHorizontal | kTmxFlipVertical,
                                      kTmxFlipNone};
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(layer->GidAt(x, 0), 2u) << x;
            EXPECT_EQ(layer->FlagsAt(x, 0), flags[x]) << x;
        }
        // The six tiles fill the first row, so this cell is empty and must carry no flags either.
        EXPECT_EQ(layer->FlagsAt(0, 1), kTmxFlipNone);
        EXPECT_EQ(layer->FlagsAt(6, 0), kTmxFlipNone);  // outside the layer
        // A tile object keeps its flips the same way.
        const TmxLayer* deep = map->FindLayer("deep");
        ASSERT_TRUE(deep);
        ASSERT_EQ(deep->objects.size(), 2u);
        EXPECT_EQ(deep->objects[0].gid, 11u);
        EXPECT_EQ(deep->objects[0].flipFlags, kTmxFlipNone);
        EXPECT_EQ(deep->objects[1].gid, 11u);
        EXPECT_EQ(deep->objects[1].flipFlags, kTmxFlipHorizontal);
    }
    // The fourth flag, bit 28, does not occur in the fixture layer, so the split is checked on a
    // bare number: 0x10000005 is flag 0x10000000 plus gid 5.
    EXPECT_EQ(SplitTmxGid(0x10000005u).gid, 5u);
    EXPECT_EQ(SplitTmxGid(0x10000005u).flags, kTmxFlipRotatedHex);
}

TEST(TmxMap, TilesetsEmbeddedExternalAndImageCollection) {
    for (const auto& row : kEncodings) {
        SCOPED_TRACE(row.file);
        auto map = LoadFixture(row.file);
        ASSERT_TRUE(map);
        ASSERT_EQ(map->tilesets.size(), 3u);

        const TmxTileset& terrain = map->tilesets[0];
        EXPECT_EQ(terrain.name, "terrain");
        EXPECT_EQ(terrain.source, "");
        EXPECT_EQ(terrain.firstGid, 1u);
        // Gids 1 to 8, four columns in two rows. Across, the sheet needs 1 + 4 * 16 + 3 * 2 + 1 =
        // 72 of its 76 pixels; down, it needs 1 + 2 * 16 + 2 + 1 = 36 of 40.
        EXPECT_EQ(terrain.GidCount(), 8u);
        EXPECT_EQ(terrain.columns, 4);
        EXPECT_EQ(terrain.spacing, 2);
        EXPECT_EQ(terrain.margin, 1);
        EXPECT_EQ(terrain.image.source, "terrain.png");
        EXPECT_EQ(terrain.image.width, 76);
        EXPECT_EQ(terrain.image.height, 40);
        EXPECT_EQ(terrain.image.path, Beside("terrain.png"));
        EXPECT_TRUE(std::filesystem::is_regular_file(terrain.image.path));
        EXPECT_EQ(terrain.properties.GetString("kind"), "ground");
        ASSERT_TRUE(terrain.FindTile(4));
        EXPECT_EQ(terrain.FindTile(4)->type, "stone");
        EXPECT_TRUE(terrain.FindTile(4)->properties.GetBool("solid"));
        // A tile the file says nothing about has no record, even though id 5 lies within the
        // tileset. Null here means no extra data, not a bad id.
        EXPECT_EQ(terrain.FindTile(5), nullptr);
        // FindTile takes an id counted from 0 within the tileset, while this takes a gid of the
        // map: gid 7 minus first gid 1 is id 6. Animation frames use ids, so the first frame is
        // the tile itself.
        ASSERT_TRUE(terrain.FindTileForGid(7));
        const auto& frames = terrain.FindTileForGid(7)->animation;
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].tileId, 6);
        EXPECT_EQ(frames[0].durationMs, 100);
        EXPECT_EQ(frames[1].tileId, 7);
        EXPECT_EQ(frames[1].durationMs, 150);

        const TmxTileset& props = map->tilesets[1];
        EXPECT_EQ(props.source, "props.tsx");
        // The path of the external file is kept as well, since the image named in that file is
        // found beside it.
        EXPECT_EQ(props.sourcePath, Beside("props.tsx"));
        EXPECT_EQ(props.name, "props");
        EXPECT_EQ(props.firstGid, 9u);
        EXPECT_EQ(props.tileCount, 4);
        EXPECT_EQ(props.GidCount(), 4u);
        EXPECT_EQ(props.image.path, Beside("props.png"));
        EXPECT_EQ(props.properties.GetString("origin"), "external");
        ASSERT_TRUE(props.FindTile(1));
        ASSERT_EQ(props.FindTile(1)->objects.size(), 1u);
        EXPECT_EQ(props.FindTile(1)->objects[0].width, 12.0);

        const TmxTileset& pictures = map->tilesets[2];
        EXPECT_EQ(pictures.name, "pictures");
        EXPECT_TRUE(pictures.IsImageCollection());
        EXPECT_EQ(pictures.firstGid, 13u);
        // In an image collection the two counts differ. Three pictures are stored, but the range
        // of gids has to reach the highest id, so it is 3 + 1 = 4 and gid 16 still belongs here.
        EXPECT_EQ(pictures.tileCount, 3);
        EXPECT_EQ(pictures.GidCount(), 4u);  // ids 0, 2 and 3: id 1 is a gap
        ASSERT_TRUE(pictures.FindTileForGid(13));
        EXPECT_EQ(pictures.FindTileForGid(13)->image.source, "cloud.png");
        EXPECT_EQ(pictures.FindTileForGid(13)->image.path, Beside("cloud.png"));
        EXPECT_EQ(pictures.FindTileForGid(14), nullptr);
        // Gid 16 is id 3, whose picture is a part of a larger sheet, given by its corner and size.
        const TmxTile* part = pictures.FindTileForGid(16);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->image.source, "sheet.png");
        EXPECT_EQ(part->x, 16);
        EXPECT_EQ(part->y, 8);
        EXPECT_EQ(part->width, 32);
        EXPECT_EQ(part->height, 16);

        const struct {
            std::uint32_t gid;
            const TmxTileset* tileset;
        } owners[] = {{0, nullptr}, {1, &terrain},   {8, &terrain},   {9, &props},
                      {12, &props}, {13, &pictures}, {16, &pictures}, {17, nullptr}};
        // The table tries both ends of each tileset's range, along with 0 and the first gid past
        // the end. Addresses are compared, so the answer must be the map's own element and not an
        // equal copy.
        for (const auto& o : owners) EXPECT_EQ(map->TilesetForGid(o.gid), o.tileset) << o.gid;
    }
}

TEST(TmxMap, GroupsInsideGroupsKeepTheirLayersInFileOrder) {
    for (const auto& row : kEncodings) {
        SCOPED_TRACE(row.file);
        auto map = LoadFixture(row.file);
        ASSERT_TRUE(map);
        // Just the top level is counted here; nested layers are reached through children.
        ASSERT_EQ(map->layers.size(), 3u);
        EXPECT_EQ(map->layers[0].name, "ground");
        const TmxLayer& scenery = map->layers[1];
        EXPECT_EQ(scenery.kind, TmxLayerKind::Group);
        EXPECT_EQ(scenery.name, "scenery");
        EXPECT_EQ(scenery.offsetX, 4.0);
        EXPECT_EQ(scenery.offsetY, -2.0);
        EXPECT_EQ(scenery.opacity, 0.5);
        EXPECT_EQ(scenery.properties.GetString("season"), "summer");
        ASSERT_EQ(scenery.children.size(), 2u);
        EXPECT_EQ(scenery.children[0].name, "flipped");
        const TmxLayer& inner = scenery.children[1];
        EXPECT_EQ(inner.kind, TmxLayerKind::Group);
        ASSERT_EQ(inner.children.size(), 2u);
        EXPECT_EQ(inner.children[0].kind, TmxLayerKind::Objects);
        EXPECT_EQ(inner.children[0].name, "deep");
        EXPECT_EQ(inner.children[0].color, "#00ff00");
        EXPECT_EQ(inner.children[1].kind, TmxLayerKind::Image);
        EXPECT_EQ(map->layers[2].name, "shapes");

        auto names = [](const std::vector<const TmxLayer*>& layers) {
            std::vector<std::string> out;
            for (const TmxLayer* l : layers) out.push_back(l->name);
            return out;
        };
        // The gathered lists follow the file from top to bottom and enter a group where it stands.
        // So "deep", two groups down, comes before "shapes", and an outer group comes before the
        // one inside it.
        EXPECT_EQ(names(map->TileLayers()), (std::vector<std::string>{"ground", "flipped"}));
        EXPECT_EQ(names(map->ObjectGroups()), (std::vector<std::string>{"deep", "shapes"}));
        EXPECT_EQ(names(map->LayersOfKind(TmxLayerKind::Group)),
                  (std::vector<std::string>{"scenery", "inner"}));
        const TmxLayer* sky = map->FindLayer("sky");
        ASSERT_TRUE(sky);
        EXPECT_EQ(sky->kind, TmxLayerKind::Image);
        EXPECT_TRUE(sky->repeatX);
        EXPECT_EQ(sky->image.width, 96);
        EXPECT_EQ(sky->image.path, Beside("sky.png"));
        EXPECT_EQ(map->FindLayer("nowhere"), nullptr);
    }
}

TEST(TmxMap, ObjectsOfEveryShape) {
    for (const auto& row : kEncodings) {
        SCOPED_TRACE(row.file);
        auto map = LoadFixture(row.file);
        ASSERT_TRUE(map);
        const TmxLayer* shapes = map->FindLayer("shapes");
        ASSERT_TRUE(shapes);
        EXPECT_EQ(shapes->drawOrder, "index");
        EXPECT_EQ(shapes->properties.GetString("type"), "ground");
        // hasSize is false in exactly the rows whose size is 0, which lets a caller tell an object
        // without a size from one that has it. A tile object such as "sun" keeps the Rectangle
        // shape and is recognised by its gid.
        const struct {
            int id;
            const char* name;
            TmxObjectShape shape;
            double x, y, width, height;
            bool hasSize;
            std::uint32_t gid;
            std::size_t points;
        } rows[] = {
            {3, "box", TmxObjectShape::Rectangle, 8, 40, 32, 16, true, 0, 0},
            {4, "ring", TmxObjectShape::Ellipse, 40, 8, 16, 12, true, 0, 0},
            {5, "spot", TmxObjectShape::Point, 72, 24, 0, 0, false, 0, 0},
            {6, "hill", TmxObjectShape::Polygon, 0, 64, 0, 0, false, 0, 3},
            {7, "rail", TmxObjectShape::Polyline, 48, 60, 0, 0, false, 0, 3},
            {8, "sign", TmxObjectShape::Text, 16, 4, 64, 12, true, 0, 0},
            {9, "sun", TmxObjectShape::Rectangle, 64, 32, 32, 32, true, 15, 0},
            {10, "ghost", TmxObjectShape::Rectangle, 1.5, 2.25, 4, 4, true, 0, 0},
        };
        // Stops here on a wrong count, because the loop indexes the objects by table row.
        ASSERT_EQ(shapes->objects.size(), std::size(rows));
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const auto& r = rows[i];
            const TmxObject& o = shapes->objects[i];
            SCOPED_TRACE(r.name);
            EXPECT_EQ(o.id, r.id);
            EXPECT_EQ(o.name, r.name);
            EXPECT_EQ(o.shape, r.shape);
            // Exact comparison of doubles works since values such as 1.5 and 2.25 have an exact
            // binary form.
            EXPECT_EQ(o.x, r.x);
            EXPECT_EQ(o.y, r.y);
            EXPECT_EQ(o.width, r.width);
            EXPECT_EQ(o.height, r.height);
            EXPECT_EQ(o.hasSize, r.hasSize);
            EXPECT_EQ(o.gid, r.gid);
            EXPECT_EQ(o.points.size(), r.points);
        }
        const TmxObject& box = shapes->objects[0];
        EXPECT_EQ(box.type, "wall");
        EXPECT_EQ(box.rotation, 15.0);
        const TmxObject& hill = shapes->objects[3];
        // Points are measured from the object's own position. "hill" stands at 0, 64, so its
        // second point lies at 16, 48 on the map.
        EXPECT_EQ(hill.points[1].x, 16.0);
        EXPECT_EQ(hill.points[1].y, -16.0);
        const TmxObject& rail = shapes->objects[4];
        EXPECT_EQ(rail.points[2].x, 40.0);
        EXPECT_EQ(rail.points[2].y, -4.0);
        EXPECT_EQ(shapes->objects[5].text, "Finish line");
        // Gid 15 is id 2 of the collection that starts at 13, the picture just after the gap.
        ASSERT_TRUE(map->TilesetForGid(shapes->objects[6].gid));
        EXPECT_EQ(map->TilesetForGid(shapes->objects[6].gid)->name, "pictures");
        EXPECT_TRUE(shapes->objects[0].visible);
        EXPECT_FALSE(shapes->objects[7].visible);
    }
}

// What a property holds, written out by type; only int and float properties read as numbers.
struct Expected {
    const char* name;
    TmxPropertyType type;
    const char* text;  // as written
    double number;     // GetNumber with fallback -99
};

// Compares in file order, so a property that is missing, added or moved fails. The fallback of -99
// is a value none of the properties hold, which makes a refusal to read one as a number visible.
void ExpectProperties(const TmxProperties& props, const std::vector<Expected>& rows) {
    ASSERT_EQ(props.Size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Expected& e = rows[i];
        SCOPED_TRACE(e.name);
        const TmxProperty& p = props.All()[i];
        EXPECT_EQ(p.name, e.name);
        EXPECT_EQ(p.type, e.type);
        EXPECT_EQ(p.value, e.text);
        EXPECT_EQ(props.GetNumber(e.name, -99), e.number);
    }
}

TEST(TmxMap, PropertiesOfEveryType) {
    for (const auto& row : kEncodings) {
        SCOPED_TRACE(row.file);
        auto map = LoadFixture(row.file);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->className, "fixture");
        EXPECT_EQ(map->backgroundColor, "#336699");
        const TmxProperties& mp = map->properties;
        ExpectProperties(mp, {
                                 {"title", TmxPropertyType::String, "Small map", -99},
                                 {"notes", TmxPropertyType::String, "First line\nsecond line", -99},
                                 {"laps", TmxPropertyType::Int, "3", 3},
                                 {"depth", TmxPropertyType::Int, "-12", -12},
                                 {"drawDistance", TmxPropertyType::Float, "1.5", 1.5},
                                 {"night", TmxPropertyType::Bool, "true", -99},
                                 {"tint", TmxPropertyType::Color, "#80ff8000", -99},
                                 {"music", TmxPropertyType::File, "../music/beach.ogg", -99},
                                 {"start", TmxPropertyType::Object, "3", -99},
                                 {"spawn", TmxPropertyType::Class, "", -99},
                             });
        // The typed fields are checked apart from the text. "start" refers to an object: its id is
        // in intValue, although GetNumber gave the fallback for it above.
        EXPECT_EQ(mp.Find("laps")->intValue, 3);
        EXPECT_EQ(mp.Find("depth")->intValue, -12);
        EXPECT_TRUE(mp.GetBool("night"));
        EXPECT_TRUE(mp.Find("night")->boolValue);
        // The eight digits are read with alpha first: 80 is alpha, then ff, 80 and 00 are red,
        // green and blue.
        EXPECT_EQ(mp.Find("tint")->colorValue, 0x80ff8000u);
        EXPECT_EQ(mp.Find("start")->intValue, 3);
        // A class property has empty text of its own and keeps its content in members, which can
        // be classes again: "spawn" holds "area", which holds one number.
        const TmxProperty* spawn = mp.Find("spawn");
        EXPECT_EQ(spawn->propertyType, "Spawn");
        ASSERT_EQ(spawn->members.size(), 3u);
        EXPECT_EQ(spawn->members[0].name, "speed");
        EXPECT_EQ(spawn->members[0].floatValue, 2.25);
        EXPECT_EQ(spawn->members[1].value, "left");
        const TmxProperty& area = spawn->members[2];
        EXPECT_EQ(area.type, TmxPropertyType::Class);
        EXPECT_EQ(area.propertyType, "Area");
        ASSERT_EQ(area.members.size(), 1u);
        EXPECT_EQ(area.members[0].intValue, 64);

        EXPECT_EQ(map->FindLayer("ground")->properties.GetNumber("friction"), 0.8);

        const TmxObject& ghost = map->FindLayer("shapes")->objects.at(7);
        ExpectProperties(ghost.properties, {
                                               {"label", TmxPropertyType::String, "boo", -99},
                                               {"hits", TmxPropertyType::Int, "7", 7},
                                               {"weight", TmxPropertyType::Float, "-0.5", -0.5},
                                               {"scary", TmxPropertyType::Bool, "false", -99},
                                               {"glow", TmxPropertyType::Color, "#ff00ff00", -99},
                                               {"sound", TmxPropertyType::File, "sounds/boo.wav", -99},
                                               {"follows", TmxPropertyType::Object, "4", -99},
                                               {"path", TmxPropertyType::Class, "", -99},
                                           });
        // The fallback is the opposite of the stored value, so getting false proves that the
        // property was read.
        EXPECT_FALSE(ghost.properties.GetBool("scary", true));
        EXPECT_EQ(ghost.properties.Find("follows")->intValue, 4);
        EXPECT_EQ(ghost.properties.Find("glow")->colorValue, 0xff00ff00u);
        const TmxProperty* path = ghost.properties.Find("path");
        EXPECT_EQ(path->propertyType, "Path");
        ASSERT_EQ(path->members.size(), 1u);
        EXPECT_TRUE(path->members[0].boolValue);
    }
}

TEST(TmxMap, GeneratedLayerDecodesAlikeInEveryEncoding) {
    // Every flag combination and gids up to the tileset's end, in every encoding.
    const int w = 7, h = 5;
    std::vector<std::uint32_t> raw;
    for (int i = 0; i < w * h; ++i) {
        std::uint32_t gid = static_cast<std::uint32_t>(i % 9);  // 0..8, tileset has 8 tiles
        // Flags are left off empty cells. Cell 15 becomes 0xF0000006, gid 6 with all four flags.
        // Flag pattern 9 is lost at cell 9, where the gid is 0, and turns up at cell 25 with gid
        // 7.
        std::uint32_t flags = gid ? (static_cast<std::uint32_t>(i % 16) << 28) : 0;
        raw.push_back(gid | flags);
    }
    for (TmxEncoding e : {TmxEncoding::Csv, TmxEncoding::Xml, TmxEncoding::Base64, TmxEncoding::Zlib,
                          TmxEncoding::Gzip, TmxEncoding::Zstd}) {
        SCOPED_TRACE(static_cast<int>(e));
        std::string error;
        // The 8 gives the tileset as many tiles as the largest gid used, so no cell refers to a
        // missing tile.
        auto map = TmxMap::Parse(MapText(w, h, DataElement(raw, e), 8), ".", &error);
        ASSERT_TRUE(map) << error;
        const TmxLayer& layer = *map->TileLayers().at(0);
        for (int i = 0; i < w * h; ++i) {
            // The mask is what remains once the four flag bits are taken away. The flag bits are
            // then matched one by one from the highest down.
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
    // Shows that the generated text was really stored compressed, so the zstd round of the loop
    // above tested that decoder.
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
    // The last argument is spliced into the map's opening tag, so it begins with a space to stand
    // apart from the attribute before it.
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
    // As the stored value is false, a fallback of true would show up if the property were not
    // found.
    EXPECT_FALSE(p.GetBool("b", true));
    EXPECT_EQ(p.Find("c")->colorValue, 0x80ff0010u);
    // A colour of six digits has no alpha and is read as fully opaque, so ff is put in front.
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
    // The file says 2147483650, which is 2147483648 + 2: the horizontal flip bit and gid 2.
    EXPECT_EQ(tree.gid, 2u);
    EXPECT_EQ(tree.flipFlags, kTmxFlipHorizontal);
    EXPECT_EQ(tree.properties.GetNumber("zOrder"), 300.0);
    // This object is written with class where the first one has type; both attributes end up in
    // the same field.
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

// The image folder takes the place of the map's folder for pictures. The second parse leaves the
// option out and finds the same t.png in the folder passed to Parse.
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
    // The picture a.png is not created, and the load below still has to succeed: reading a map
    // works out image paths without opening the pictures. As a temporary, the stream closes at the
    // end of this statement.
    std::ofstream(dir.Path() / "sets" / "a.tsx")
        << "<tileset name=\"a\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"2\" columns=\"2\">"
           "<image source=\"a.png\" width=\"32\" height=\"16\"/></tileset>";
    // The tileset built in has 4 tiles and takes gids 1 to 4, so the external one can start at 5.
    // The second cell, gid 6, is its second and last tile.
    std::string text = MapText(2, 1, DataElement({1, 6}, TmxEncoding::Csv), 4);
    text.replace(text.find(" </layer>"), 0, "");
    const std::string ext = " <tileset firstgid=\"5\" source=\"sets/a.tsx\"/>\n";
    // Placed before the first layer, and so after the built-in tileset, which keeps the first gids
    // in rising order.
    text.insert(text.find(" <layer"), ext);
    std::ofstream((dir.Path() / "m.tmx").string()) << text;
    std::string error;
    auto map = TmxMap::Load((dir.Path() / "m.tmx").string(), &error);
    ASSERT_TRUE(map) << error;
    ASSERT_EQ(map->tilesets.size(), 2u);
    EXPECT_EQ(map->tilesets[1].firstGid, 5u);
    EXPECT_EQ(map->tilesets[1].name, "a");
    EXPECT_EQ(map->tilesets[1].image.path, (dir.Path() / "sets" / "a.png").lexically_normal().string());
    // Gids 6 and 4 are the last of their tilesets, and 7 is 5 + 2, the first that nobody owns.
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
        // Used for the map and the tileset, as both width and height. Three tiles of 64 need 1 + 3
        // * 64 + 2 * 2 + 1 = 198 pixels, with the margin counted on both sides. So 256 fits three
        // and gives 9 gids, while 197 fits two and gives 4. At two thirds, three tiles need about
        // 132.67 of 170.6667.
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
        // A size cut to a whole number would fail here: 42.6667 has to stay a fraction in the map
        // and in the tileset, since a rounded tile or spacing would shift the later columns.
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

// Follows a gid to the rectangle of the picture it is drawn from, first on a sheet of 3 by 3 tiles
// and then on the fixture map, which also has pictures of their own and a part of a sheet.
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
    // Columns and rows are 64 + 2 = 66 pixels apart, starting at the margin of 1. Gid 14 is id 4,
    // column 1 of row 1, so its corner is at 1 + 66 = 67 both ways; gid 18 is id 8, at 1 + 2 * 66
    // = 133.
    const struct {
        std::uint32_t gid;
        double x, y;
    } cells[] = {{10, 1, 1}, {11, 67, 1}, {12, 133, 1}, {13, 1, 67}, {14, 67, 67}, {18, 133, 133}};
    for (const auto& c : cells) {
        TmxTileImage pic;
        ASSERT_TRUE(ts.TileImageForGid(c.gid, pic)) << c.gid;
        // The result points at the image record inside the tileset, so it is good for as long as
        // the map lives.
        EXPECT_EQ(pic.image, &ts.image);
        EXPECT_EQ(pic.x, c.x) << c.gid;
        EXPECT_EQ(pic.y, c.y) << c.gid;
        EXPECT_EQ(pic.width, 64.0);
    }
    TmxTileImage none;
    // The nine tiles end at gid 18. Both neighbours of the range are tried; below it, 9 - 10 would
    // wrap round in unsigned arithmetic, so the lower end needs its own check.
    EXPECT_FALSE(ts.TileImageForGid(19, none));
    EXPECT_FALSE(ts.TileImageForGid(9, none));

    // The small map's sheet (margin 1, spacing 2, four columns) and its image collection.
    auto small = TmxMap::Load(FixturePath("small-csv.tmx"), &error);
    ASSERT_TRUE(small) << error;
    // On the terrain sheet tiles are 16 + 2 = 18 pixels apart, so gid 4 is at 1 + 3 * 18 = 55 and
    // gid 5 starts the second row at 1 + 18 = 19. The collection's "cloud.png" and "sun.png" are
    // used whole from 0, 0, while gid 16 takes its part of the sheet.
    const struct {
        std::uint32_t gid;
        const char* image;
        double x, y, width, height;
    } pictures[] = {
        {1, "terrain.png", 1, 1, 16, 16},  {4, "terrain.png", 55, 1, 16, 16},
        {5, "terrain.png", 1, 19, 16, 16}, {8, "terrain.png", 55, 19, 16, 16},
        {12, "props.png", 16, 16, 16, 16}, {13, "cloud.png", 0, 0, 48, 24},
        {15, "sun.png", 0, 0, 32, 32},     {16, "sheet.png", 16, 8, 32, 16},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.gid);
        // The owner is looked up first because the tile picture is asked of a tileset, not of the
        // map.
        const TmxTileset* owner = small->TilesetForGid(p.gid);
        ASSERT_TRUE(owner);
        TmxTileImage pic;
        ASSERT_TRUE(owner->TileImageForGid(p.gid, pic));
        EXPECT_EQ(pic.image->source, p.image);
        EXPECT_EQ(pic.x, p.x);
        EXPECT_EQ(pic.y, p.y);
        EXPECT_EQ(pic.width, p.width);
        EXPECT_EQ(pic.height, p.height);
    }
    TmxTileImage gap;
    EXPECT_FALSE(small->tilesets[2].TileImageForGid(14, gap));  // a gap in the ids
}

}  // namespace
}  // namespace Vesk::platform
