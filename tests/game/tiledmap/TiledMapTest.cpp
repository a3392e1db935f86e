/*
 * Builds maps from TMX files with TiledMap and compares the resulting node trees with expected
 * numbers: tileset rectangles, sprite places, flips, physics bodies, animations, and the errors
 * for refused files. MapEnvironment has to stand before a map is built, because it supplies the
 * fake texture sizes and connects the physics world that the build uses; Params then fills in the
 * build's parameters. Pixel values are written as a 1080-set number times the set's coefficient c,
 * and y runs up from the map's bottom, so a TMX y is turned into height minus y. Small helpers
 * reduce nodes to ids, shape kinds or text, so that whole layers can be compared at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/meta/Units.h"
#include "engine/view/View.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/tracks/TiledMap.h"
#include "game/ui/SceneTestSupport.h"
#include "game/ui/SkeletonAnimation.h"
#include "game/ui/Sprite.h"
#include "platform/files/FileUtils.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/tmx/TmxMap.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using platform::PhysicsShapeKind;

// The track map is 4 rows of 64-unit tiles, 256 units high at the 1080 set; the expected y values
// below are measured from that height.
const std::string kFixture = testing::SourcePath("tests/game/tiledmap/maps/track.tmx");
// The map reader's fixtures: one small map in every layer encoding, and a Tiled project.
const std::string kReaderMaps = testing::SourcePath("tests/platform/tmx/maps/");
// The csv map has to stay first: the encoding test takes the first file's sprites as the reference
// for the others.
const char* kSmallMaps[] = {"small-csv.tmx",  "small-xml.tmx",  "small-base64.tmx",
                            "small-zlib.tmx", "small-gzip.tmx", "small-zstd.tmx"};

// The three texture sets and their resolution coefficients.
const double kSets[] = {540.0 / 1080, 720.0 / 1080, 1.0};

// Scene units for a texture set, fake textures of the sizes the set's files have, a physics world.
struct MapEnvironment {
    // Declared before the world, so it is built first and destroyed last.
    testing::SceneEnvironment env;
    // Physics gets this member's address, so the environment must outlive the maps built in it.
    // The tests declare it before the map for that reason.
    platform::PhysicsWorld world;
    explicit MapEnvironment(double c) : env(1000, 0.5625, c) {
        // Sizes are whole pixels, as in a real picture file. At the 720 set 256 * 2/3 = 170.67
        // becomes 171, so a sprite's size can differ slightly from the scaled tile size.
        env.sizes["tex/tiles.png"] = {static_cast<int>(std::lround(256 * c)),
                                      static_cast<int>(std::lround(256 * c))};
        // The pictures of the reader's small fixture map.
        const struct {
            const char* name;
            int w, h;
        } pictures[] = {{"tex/terrain.png", 76, 40},
                        {"tex/props.png", 32, 32},
                        {"tex/cloud.png", 48, 24},
                        {"tex/sun.png", 32, 32},
                        {"tex/sheet.png", 64, 32}};
        // The names carry the "tex/" prefix because Params sets that folder, and sprites ask for
        // their textures by folder and file name.
        for (const auto& p : pictures)
            env.sizes[p.name] = {static_cast<int>(std::lround(p.w * c)),
                                 static_cast<int>(std::lround(p.h * c))};
        Physics::ConnectWorld(&world);
    }
    // The destructor's body runs before the members are destroyed, so Physics lets go of the world
    // while it still exists and the next test starts without one.
    ~MapEnvironment() { Physics::ConnectWorld(nullptr); }
};

// The folder "tex" has to match the keys in MapEnvironment's size table. Without a camera the top
// nodes keep scale 1; with ignorePhysics the groups' own shapes are left out.
TiledMapParams Params(const std::string& file, NodePtr camera = nullptr, bool ignorePhysics = false) {
    TiledMapParams p;
    p.tmx = file;
    p.textureFolder = "tex";
    p.camera = std::move(camera);
    p.ignorePhysics = ignorePhysics;
    return p;
}

// Keeps the order of the nodes, so comparing the result also checks file order and drawing order.
std::vector<std::string> Ids(const std::vector<NodePtr>& nodes) {
    std::vector<std::string> ids;
    for (const auto& n : nodes) ids.push_back(n->GetId());
    return ids;
}

// Gives null for a node of another type; callers either assert on the result or skip the node.
std::shared_ptr<Sprite> AsSprite(const NodePtr& node) {
    return std::dynamic_pointer_cast<Sprite>(node);
}

// The tolerance is absolute. Rectangles are fractions of the texture between 0 and 1, so 1e-9 is
// far below one pixel and only absorbs rounding in the arithmetic.
void ExpectRect(const Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-9);
}

// A rectangle starts at margin + column * (tile + spacing), divided by the picture's size. Tile,
// spacing and picture shrink with the set but the margin does not, so the fractions differ between
// sets: gid 5 starts at (1 + 33) / 128 = 0.2656 at the 540 set and at 67 / 256 = 0.2617 at the
// 1080 set.
TEST(TiledMap, TilesetsAndRectanglesAtEveryTextureSet) {
    for (double c : kSets) {
        SCOPED_TRACE(c);
        MapEnvironment fx(c);
        TiledMap map(Params(kFixture));
        // A reference into the map, not a copy: the last check of the loop relies on it to see the
        // cache entry that the rectangle calls add.
        const auto& t = map.GetTilesets().at("tiles");
        EXPECT_EQ(t.columns, 3);
        EXPECT_EQ(t.rows, 3);
        EXPECT_EQ(t.firstGid, 1u);
        // First gid plus tile count less one: 1 + 3 * 3 - 1.
        EXPECT_EQ(t.lastGid, 9u);
        EXPECT_DOUBLE_EQ(t.tileWidth, 64 * c);
        EXPECT_DOUBLE_EQ(t.spacing, 2 * c);
        EXPECT_DOUBLE_EQ(t.margin, 1);  // as written, at every set
        EXPECT_DOUBLE_EQ(t.imageWidth, 256 * c);
        // Gid 0 marks an empty cell in TMX, and 10 is one past the last tile, so neither belongs
        // to a tileset.
        EXPECT_EQ(map.GetTilesetForGid(0), nullptr);
        EXPECT_EQ(map.GetTilesetForGid(10), nullptr);
        EXPECT_EQ(map.GetTextureForGid(9), "tiles.png");
        // Column 2, row 2: one margin, one tile and one gap in.
        const double W = 256 * c;
        ExpectRect(map.GetRectangleForGid(5), (1 + 66 * c) / W, (1 + 66 * c) / W, 64 * c / W, 64 * c / W);
        ExpectRect(map.GetRectangleForGid(1), 1 / W, 1 / W, 64 * c / W, 64 * c / W);
        // Gid 9 has index 8, which in three columns is column 2, row 2 counted from zero: 2 * (64
        // + 2) = 132.
        ExpectRect(map.GetRectangleForGid(9), (1 + 132 * c) / W, (1 + 132 * c) / W, 64 * c / W, 64 * c / W);
        // Gid 3 is in the first row, so only x moves and y stays at the margin; swapped axes would
        // show here.
        ExpectRect(map.GetRectangleForGid(3), (1 + 132 * c) / W, 1 / W, 64 * c / W, 64 * c / W);
        // The cache answers the same.
        ExpectRect(map.GetRectangleForGid(5), (1 + 66 * c) / W, (1 + 66 * c) / W, 64 * c / W, 64 * c / W);
        EXPECT_TRUE(t.rectangleForGid.count(5));
    }
    // The same numbers from the 1080-line set, written out.
    MapEnvironment fx(1);
    TiledMap map(Params(kFixture));
    ExpectRect(map.GetRectangleForGid(5), 67.0 / 256, 67.0 / 256, 64.0 / 256, 64.0 / 256);
}

// Layers whose names extend another layer's name, such as "ground-grass", become children of that
// layer's node, and the rest stay on top in file order. Local z fits steps of 100 per layer:
// "ground" at 100 and "sky" at 400 leave 200 and 300 for the two nested layers.
TEST(TiledMap, TileLayersBecomeNestedNodesOfSpritesInFileOrder) {
    for (double c : kSets) {
        SCOPED_TRACE(c);
        MapEnvironment fx(c);
        TiledMap map(Params(kFixture));
        EXPECT_EQ(Ids(map.GetLayers()),
                  (std::vector<std::string>{"ground", "sky", "walls", "crates", "trees", "ingredients",
                                            "basket", "zappels", "mushrooms", "balls", "hidden"}));
        const struct {
            const char* name;
            double localZ;
        } zs[] = {{"ground", 100}, {"sky", 400}, {"walls", 500}, {"trees", 700}, {"hidden", 1300}};
        for (const auto& z : zs) EXPECT_DOUBLE_EQ(map.GetLayer(z.name)->GetLocalZ(), z.localZ) << z.name;

        NodePtr ground = map.GetLayer("ground");
        // GetLayer finds top nodes only; a nested layer is reached through its parent.
        EXPECT_EQ(map.GetLayer("ground-grass"), nullptr);
        NodePtr grass = ground->GetChildByName("ground-grass");
        NodePtr stones = ground->GetChildByName("ground-stones");
        ASSERT_TRUE(grass && stones);
        // Local z counts from the parent: 200 and 300 less the 100 of "ground" give 100 and 200.
        EXPECT_DOUBLE_EQ(grass->GetLocalZ(), 100);
        EXPECT_DOUBLE_EQ(stones->GetLocalZ(), 200);
        EXPECT_EQ(grass->GetChildren().size(), 2u);
        EXPECT_EQ(stones->GetChildren().size(), 1u);
        // Six sprites of its own and the two nested layer nodes. The sprites come first, which is
        // why the table below can index them from 0.
        EXPECT_EQ(ground->GetChildren().size(), 6u + 2u);

        const double s = 64 * c;
        const double W = 256 * c;
        // The child index counts placed tiles, not columns, since empty cells make no sprite:
        // child 5 of "ground" stands in column 7. A y of 0 is the bottom row and 3 * s the top row
        // of the four.
        const struct {
            const char* layer;
            std::size_t child;
            double x, y;
            std::uint32_t gid;
        } tiles[] = {
            {"ground", 0, 0, 0, 1},     {"ground", 1, s, 0, 2},  {"ground", 3, 3 * s, 0, 5},
            {"ground", 5, 7 * s, 0, 9}, {"sky", 0, 0, 3 * s, 7}, {"sky", 1, 7 * s, 3 * s, 8},
        };
        for (const auto& tile : tiles) {
            auto sprite = AsSprite(map.GetLayer(tile.layer)->GetChildren()[tile.child]);
            ASSERT_TRUE(sprite);
            EXPECT_NEAR(sprite->GetPixelX(), tile.x, 1e-9);
            EXPECT_NEAR(sprite->GetPixelY(), tile.y, 1e-9);
            EXPECT_EQ(sprite->GetTextureName(), "tex/tiles.png");
            const Rect r = map.GetRectangleForGid(tile.gid);
            ExpectRect(sprite->GetRect(), r.x, r.y, r.width, r.height);
            // A sprite's size comes from the texture's whole pixels. At the 720 set it is 0.25 *
            // 171 = 42.75, while the scaled tile is 42.67, so comparing with s would fail.
            EXPECT_NEAR(sprite->GetContentSize().x, r.width * std::lround(W), 1e-9);
        }
        auto stone = AsSprite(stones->GetChildren()[0]);
        EXPECT_NEAR(stone->GetPixelX(), 2 * s, 1e-9);
        EXPECT_NEAR(stone->GetPixelY(), s, 1e-9);
    }
}

// Passing a camera turns the draw distance on: each top node is scaled by 2.5 and keeps the factor
// as a property. Any node will do as the camera here.
TEST(TiledMap, DrawDistanceScalesTopNodesOnlyWithACamera) {
    MapEnvironment fx(1);
    TiledMap withCamera(Params(kFixture, Node::Create()));
    for (const auto& node : withCamera.GetLayers()) {
        EXPECT_DOUBLE_EQ(node->GetScale(), 2.5) << node->GetId();
        EXPECT_DOUBLE_EQ(node->GetProperty("drawDistance_").AsNumber(0), 2.5);
    }
    // A child inherits its parent's scale, so scaling the nested layer too would show it at 2.5 *
    // 2.5 = 6.25.
    EXPECT_DOUBLE_EQ(withCamera.GetLayer("ground")->GetChildByName("ground-grass")->GetScale(), 1);
    TiledMap without(Params(kFixture));
    for (const auto& node : without.GetLayers()) {
        EXPECT_DOUBLE_EQ(node->GetScale(), 1) << node->GetId();
        EXPECT_TRUE(node->GetProperty("drawDistance_").IsNil());
    }
}

// Lists the shapes in the order the body holds them. A node without a body gives an empty list, so
// comparing with a non-empty list also proves that there is a body.
std::vector<PhysicsShapeKind> Kinds(const NodePtr& node) {
    std::vector<PhysicsShapeKind> kinds;
    if (auto body = Physics::WorldBody(*node))
        for (const auto& s : body->GetShapes()) kinds.push_back(s->GetKind());
    return kinds;
}

// Objects without a tile become shapes on one body that belongs to the group's node; tile objects
// become child nodes, either sprites or skeleton animations, and some of those have a body of
// their own. Positions scale with the set, and y is turned from down to up.
TEST(TiledMap, ObjectGroupsBecomeShapesSpritesAndAnimations) {
    for (double c : kSets) {
        SCOPED_TRACE(c);
        MapEnvironment fx(c);
        TiledMap map(Params(kFixture));
        const double H = 256 * c;  // the map's height in pixels

        NodePtr walls = map.GetLayer("walls");
        auto wallBody = Physics::WorldBody(*walls);
        ASSERT_TRUE(wallBody);
        EXPECT_FALSE(wallBody->IsDynamic());
        EXPECT_EQ(Kinds(walls),
                  (std::vector<PhysicsShapeKind>{PhysicsShapeKind::Segment, PhysicsShapeKind::Polygon,
                                                 PhysicsShapeKind::Polygon, PhysicsShapeKind::Circle}));
        for (const auto& shape : wallBody->GetShapes()) EXPECT_EQ(shape->GetCategory(), kCategoryGround);
        EXPECT_EQ(walls->GetAnchor().x, 0.5);
        // The four wall objects live on as shapes of the group's body and leave no child nodes
        // behind.
        EXPECT_TRUE(walls->GetChildren().empty());

        auto crateBody = Physics::WorldBody(*map.GetLayer("crates"));
        ASSERT_TRUE(crateBody);
        EXPECT_TRUE(crateBody->IsDynamic());
        EXPECT_EQ(crateBody->GetShapes()[0]->GetCategory(), kCategoryObstacle);

        // Three pieces named tree form one node where the first stands; the unnamed one stays alone.
        NodePtr trees = map.GetLayer("trees");
        // An object without a name takes the name of its group, hence the second id "trees".
        ASSERT_EQ(Ids(trees->GetChildren()), (std::vector<std::string>{"tree", "trees"}));
        NodePtr tree = trees->GetChildren()[0];
        EXPECT_NEAR(tree->GetPixelX(), 64 * c, 1e-9);
        // The object's y of 192 counts from the top, so at the 1080 set the tree stands at 256 -
        // 192 = 64.
        EXPECT_NEAR(tree->GetPixelY(), H - 192 * c, 1e-9);
        ASSERT_EQ(tree->GetChildren().size(), 3u);
        // The pieces are placed relative to the merged node. The lowest is at 0 and each of the
        // others one tile of 64 above the one before.
        const double ys[] = {0, 64 * c, 128 * c};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(tree->GetChildren()[i]->GetPixelX(), 0, 1e-9);
            EXPECT_NEAR(tree->GetChildren()[i]->GetPixelY(), ys[i], 1e-9);
        }
        ExpectRect(AsSprite(tree->GetChildren()[1])->GetRect(), map.GetRectangleForGid(8).x,
                   map.GetRectangleForGid(8).y, map.GetRectangleForGid(8).width,
                   map.GetRectangleForGid(8).height);
        EXPECT_NEAR(trees->GetChildren()[1]->GetPixelX(), 200 * c, 1e-9);
        // Group and object properties, typed, and the drawing order the map was given.
        EXPECT_EQ(trees->GetProperty("sway"), Value(0.5));
        EXPECT_EQ(trees->GetProperty("count"), Value(3.0));
        EXPECT_EQ(trees->GetProperty("windy"), Value(true));
        EXPECT_EQ(trees->GetProperty("zOrder"), Value("700"));
        EXPECT_EQ(trees->GetChildren()[1]->GetProperty("kind"), Value("oak"));
        // The merged tree must not pick up the property of its unnamed neighbour.
        EXPECT_TRUE(tree->GetProperty("kind").IsNil());

        EXPECT_EQ(map.GetLayer("ingredients")->GetChildren().size(), 5u);
        EXPECT_EQ(map.GetLayer("basket")->GetChildren().size(), 1u);
        EXPECT_FALSE(map.GetLayer("ingredients")->GetPhysicsBody());

        // The cast proves that the tile object was replaced by an animation, and at(0) throws on
        // an empty group instead of reading past its end.
        auto zappel =
            std::dynamic_pointer_cast<SkeletonAnimation>(map.GetLayer("zappels")->GetChildren().at(0));
        ASSERT_TRUE(zappel);
        EXPECT_EQ(zappel->GetId(), "zappel");
        EXPECT_EQ(zappel->GetJsonFile(), "data/game/res/trackside-characters/obstacle-zappel.json");
        EXPECT_EQ(zappel->GetAtlasFile(), "character-atlas.atlas");
        EXPECT_EQ(zappel->GetCurrentAnimation(0), "animationLoop1");
        EXPECT_TRUE(zappel->IsLooping(0));
        // The scale is the same at every set, unlike the position below, which is multiplied by c.
        EXPECT_DOUBLE_EQ(zappel->GetScale(), 1.2);
        EXPECT_FALSE(zappel->GetPhysicsBody());
        EXPECT_NEAR(zappel->GetPixelX(), 100 * c, 1e-9);
        EXPECT_NEAR(zappel->GetPixelY(), H - 150 * c, 1e-9);

        auto mushroom =
            std::dynamic_pointer_cast<SkeletonAnimation>(map.GetLayer("mushrooms")->GetChildren().at(0));
        ASSERT_TRUE(mushroom);
        EXPECT_EQ(mushroom->GetId(), "mushrooms");
        EXPECT_EQ(mushroom->GetCurrentAnimation(0), "idle");
        // A static body whose single shape has the slow category, on the animation's own node and
        // not on its group.
        auto slow = Physics::WorldBody(*mushroom);
        ASSERT_TRUE(slow);
        EXPECT_FALSE(slow->IsDynamic());
        ASSERT_EQ(slow->GetShapes().size(), 1u);
        EXPECT_EQ(slow->GetShapes()[0]->GetCategory(), kCategorySlow);

        auto ball = map.GetLayer("balls")->GetChildren().at(0);
        auto ballBody = Physics::WorldBody(*ball);
        ASSERT_TRUE(ballBody);
        EXPECT_TRUE(ballBody->IsDynamic());
        EXPECT_EQ(ballBody->GetShapes()[0]->GetCategory(), kCategoryBall);
        EXPECT_EQ(ball->GetAnchor().x, 0.5);

        // A hidden group is hidden, but its objects stand where they would at this set.
        NodePtr hidden = map.GetLayer("hidden");
        EXPECT_FALSE(hidden->IsVisible());
        EXPECT_NEAR(hidden->GetChildren().at(0)->GetPixelX(), 10 * c, 1e-9);
        EXPECT_NEAR(hidden->GetChildren().at(0)->GetPixelY(), H - 20 * c, 1e-9);
        EXPECT_EQ(Kinds(hidden), (std::vector<PhysicsShapeKind>{PhysicsShapeKind::Segment}));
    }
}

// Runs the same checks for both ways of asking, the parameter and the attribute of a tiledmap
// element. Bodies that belong to a group go, and bodies on tile objects stay.
TEST(TiledMap, IgnoringPhysicsDropsOnlyTheShapesOfObjectsWithoutTiles) {
    MapEnvironment fx(1);
    for (bool fromElement : {false, true}) {
        SCOPED_TRACE(fromElement);
        // A pugi node is only a handle into its document, so the document has to live for as long
        // as the parameters and the build use the node.
        pugi::xml_document doc;
        doc.load_string(("<tiledmap tmx=\"" + kFixture + "\" ignore-physics=\"true\"/>").c_str());
        // In the element case tmx stays unset, so the map's path can only come from the element's
        // attribute.
        TiledMapParams p = fromElement ? TiledMapParams{} : Params(kFixture, nullptr, true);
        if (fromElement) {
            p.xml = doc.first_child();
            p.textureFolder = "tex";
        }
        TiledMap map(p);
        for (const char* group : {"walls", "crates", "hidden"})
            EXPECT_FALSE(map.GetLayer(group)->GetPhysicsBody()) << group;
        // Mushrooms and balls get their bodies from their tile objects, so the flag does not touch
        // them.
        EXPECT_TRUE(Physics::WorldBody(*map.GetLayer("mushrooms")->GetChildren().at(0)));
        EXPECT_TRUE(Physics::WorldBody(*map.GetLayer("balls")->GetChildren().at(0)));
        EXPECT_EQ(map.GetLayer("trees")->GetChildren().size(), 2u);
    }
    // "ignore-physics" other than "true" keeps the shapes.
    pugi::xml_document doc;
    doc.load_string(("<tiledmap tmx=\"" + kFixture + "\" ignore-physics=\"1\"/>").c_str());
    TiledMapParams p;
    p.xml = doc.first_child();
    TiledMap map(p);
    EXPECT_TRUE(map.GetLayer("walls")->GetPhysicsBody());
}

// Every sprite of a map by layer and position, with its rectangle and flips: enough to tell two
// builds apart.
std::map<std::string, std::string> Signature(const TiledMap& map) {
    // The key is the layer's id and the sprite's place in it, to three decimals. Two sprites of
    // one layer in the same place would share a key and lower the count, so callers check the size
    // of the map as well. Only direct children of top nodes are visited.
    std::map<std::string, std::string> out;
    for (const auto& layer : map.GetLayers()) {
        for (const auto& child : layer->GetChildren()) {
            auto s = AsSprite(child);
            // Nodes that are not sprites, such as nested layers, have no rectangle to record.
            if (!s) continue;
            Rect r = s->GetRect();
            char key[128], value[160];
            // Positions are relative to the layer node, so an offset that comes from a surrounding
            // group does not appear in the key.
            std::snprintf(key, sizeof key, "%s@%.3f,%.3f", layer->GetId().c_str(), s->GetPixelX(),
                          s->GetPixelY());
            std::snprintf(value, sizeof value, "%.6f %.6f %.6f %.6f r%.0f s%.0f", r.x, r.y, r.width, r.height,
                          s->GetRotation(), s->GetScaleX());
            out[key] = value;
        }
    }
    return out;
}

// Has to print exactly the format Signature uses for its values, because the two are compared as
// text. The rotation is fixed at 0; a mirrored sprite is told apart by scaleX -1.
std::string RectText(double x, double y, double w, double h, int scaleX = 1) {
    char text[96];
    std::snprintf(text, sizeof text, "%.6f %.6f %.6f %.6f r0 s%d", x, y, w, h, scaleX);
    return text;
}

// Each file has to give the same signature as the first one, and chosen cells are checked against
// worked rectangles, so a mistake shared by every encoding would be noticed too.
TEST(TiledMap, EveryEncodingOfTheSmallMapGivesTheSameSprites) {
    for (double c : {0.5, 1.0}) {
        SCOPED_TRACE(c);
        MapEnvironment fx(c);
        std::map<std::string, std::string> first;
        for (const char* file : kSmallMaps) {
            SCOPED_TRACE(file);
            TiledMap map(Params(kReaderMaps + file));
            auto sig = Signature(map);
            // Ten ground tiles, six flipped ones, two tile objects in the nested group, one in shapes.
            EXPECT_EQ(sig.size(), 19u);
            // Filled by the first file of each texture set, then only compared. The variable lives
            // inside the outer loop because positions and fractions change with c.
            if (first.empty())
                first = sig;
            else
                EXPECT_TRUE(sig == first) << "differs from the csv map";

            const double s = 16 * c;
            // Gives an empty string where no sprite stands, which is how the empty cells are
            // checked below.
            auto at = [&](const char* layer, double x, double y) {
                char key[128];
                std::snprintf(key, sizeof key, "%s@%.3f,%.3f", layer, x, y);
                auto it = sig.find(key);
                return it == sig.end() ? std::string() : it->second;
            };
            // Cells count rows down from the top of the 4-row map; sprites stand up from its bottom.
            auto cell = [&](int col, int row) { return at("ground", col * s, (3 - row) * s); };
            // The terrain sheet: margin 1 (as written at every set), spacing 2, 4 x 2 tiles and some room.
            const double W = 76 * c, H = 40 * c;
            EXPECT_EQ(cell(0, 3), RectText(1 / W, 1 / H, s / W, s / H));                            // gid 1
            // Index 7 in four columns is column 3, row 1. With a step of 16 + 2 = 18 the tile
            // starts at (55 / 76, 19 / 40) at full size.
            EXPECT_EQ(cell(4, 3), RectText((1 + 3 * 18 * c) / W, (1 + 18 * c) / H, s / W, s / H));  // gid 8
            EXPECT_EQ(cell(0, 2), RectText(1 / W, (1 + 18 * c) / H, s / W, s / H));                 // gid 5
            // This sheet has two tiles each way and no margin, so each tile covers exactly half of
            // the picture in both directions.
            EXPECT_EQ(cell(2, 1), RectText(0, 0, 0.5, 0.5));      // gid 9, the external props sheet
            EXPECT_EQ(cell(3, 1), RectText(0.5, 0.5, 0.5, 0.5));  // gid 12
            EXPECT_EQ(cell(5, 2), RectText(0, 0, 1, 1));          // gid 13, a whole picture
            EXPECT_EQ(cell(1, 2), "");
            EXPECT_EQ(cell(0, 0), "");
            // Tile objects stand on their y; the mirrored one is drawn flipped.
            EXPECT_EQ(at("deep", 2 * s, s), RectText(0, 0.5, 0.5, 0.5));      // gid 11
            EXPECT_EQ(at("deep", 3 * s, s), RectText(0, 0.5, 0.5, 0.5, -1));  // gid 11, flipped
            EXPECT_EQ(at("shapes", 4 * s, 2 * s), RectText(0, 0, 1, 1));      // gid 15
        }
    }
}

// Where the corners of a sprite's picture land in its parent.
Vec2 Corner(const Node& node, double fx, double fy) {
    // fx and fy are fractions of the content size, with y up: (0, 1) is the picture's top left
    // corner. Going through the node's transform takes in position, rotation, scale and anchor
    // together, so a test need not know which of them made the flip.
    Vec2 size = node.GetContentSize();
    return node.NodeToParentTransform().Apply({fx * size.x, fy * size.y});
}

// The diagonal flip swaps the top right and bottom left corners and comes before the other two.
// With all three flags the top left corner stays, goes to the top right, then to the bottom right,
// as the fourth row says.
TEST(TiledMap, FlippedTilesShowTheirPictureTurnedAsTheFlagsSay) {
    MapEnvironment fx(1);
    TiledMap map(Params(kReaderMaps + "small-csv.tmx"));
    NodePtr layer = map.GetLayer("flipped");
    ASSERT_TRUE(layer);
    const auto& sprites = layer->GetChildren();
    ASSERT_EQ(sprites.size(), 6u);
    // The top row, left to right; where the picture's top left and top right corners go.
    enum Where { TL, TR, BL, BR };
    const struct {
        const char* flags;
        Where topLeft, topRight;
    } cells[] = {{"horizontal", TR, TL},
                 {"vertical", BL, BR},
                 {"diagonal", TL, BL},
                 {"diagonal, horizontal and vertical", BR, TR},
                 {"horizontal and vertical", BR, BL},
                 {"none", TL, TR}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(cells[i].flags);
        const Node& s = *sprites[static_cast<std::size_t>(i)];
        // Tiles are 16 wide, and the top row of four stands at 3 * 16 = 48. For the third cell x0
        // is 32, so its top right corner has to land at the bottom left, (32, 48).
        const double x0 = i * 16, y0 = 48;
        const Vec2 where[] = {{x0, y0 + 16}, {x0 + 16, y0 + 16}, {x0, y0}, {x0 + 16, y0}};
        Vec2 tl = Corner(s, 0, 1), tr = Corner(s, 1, 1);
        EXPECT_NEAR(tl.x, where[cells[i].topLeft].x, 1e-9);
        EXPECT_NEAR(tl.y, where[cells[i].topLeft].y, 1e-9);
        EXPECT_NEAR(tr.x, where[cells[i].topRight].x, 1e-9);
        EXPECT_NEAR(tr.y, where[cells[i].topRight].y, 1e-9);
    }
}

// Uses a picture that is not square. With a square tile a turned picture fills the same box, and
// an error in moving it back to its corner could go unnoticed.
TEST(TiledMap, EveryFlipKeepsTheTurnedPictureInItsBox) {
    testing::SceneEnvironment env;
    const struct {
        std::uint8_t flags;
        Vec2 topLeft, topRight;  // for a 40 x 20 picture standing at (0, 0)
    } rows[] = {
        {0, {0, 20}, {40, 20}},
        {platform::kTmxFlipHorizontal, {40, 20}, {0, 20}},
        {platform::kTmxFlipVertical, {0, 0}, {40, 0}},
        {platform::kTmxFlipHorizontal | platform::kTmxFlipVertical, {40, 0}, {0, 0}},
        // Diagonal flips turn the picture on its side: a 20 x 40 box.
        {platform::kTmxFlipDiagonal, {0, 40}, {0, 0}},
        {platform::kTmxFlipDiagonal | platform::kTmxFlipHorizontal, {20, 40}, {20, 0}},
        {platform::kTmxFlipDiagonal | platform::kTmxFlipVertical, {0, 0}, {0, 40}},
        {platform::kTmxFlipDiagonal | platform::kTmxFlipHorizontal | platform::kTmxFlipVertical,
         {20, 0},
         {20, 40}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.flags));
        auto node = Node::Create();
        node->SetContentSize({40, 20});
        // ApplyFlip gets only the node and the flags, so the content size is set before the call.
        TiledMap::ApplyFlip(*node, row.flags);
        Vec2 tl = Corner(*node, 0, 1), tr = Corner(*node, 1, 1);
        EXPECT_NEAR(tl.x, row.topLeft.x, 1e-9);
        EXPECT_NEAR(tl.y, row.topLeft.y, 1e-9);
        EXPECT_NEAR(tr.x, row.topRight.x, 1e-9);
        EXPECT_NEAR(tr.y, row.topRight.y, 1e-9);
    }
}

// Each tile of this tileset has a picture of its own, so a rectangle is normally the whole
// texture. The ids need not be consecutive.
TEST(TiledMap, ImageCollectionTilesShowTheirOwnPictures) {
    for (double c : {0.5, 1.0}) {
        SCOPED_TRACE(c);
        MapEnvironment fx(c);
        TiledMap map(Params(kReaderMaps + "small-zstd.tmx"));
        const auto& pictures = map.GetTilesets().at("pictures");
        EXPECT_EQ(pictures.firstGid, 13u);
        // The last gid follows from the highest id, not from the number of tiles: 13 + 3 = 16,
        // though there are only three tiles.
        EXPECT_EQ(pictures.lastGid, 16u);  // ids 0, 2 and 3
        // The answers hold after the build too, when the reader's map is gone.
        const struct {
            std::uint32_t gid;
            const char* texture;
            Rect rect;
        } rows[] = {{13, "cloud.png", {0, 0, 1, 1}},
                    {14, "", {0, 0, 1, 1}},  // a gap in the ids: no picture
                    {15, "sun.png", {0, 0, 1, 1}},
                    {16, "sheet.png", {0.25, 0.25, 0.5, 0.5}}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.gid);
            EXPECT_EQ(map.GetTextureForGid(row.gid), row.texture);
            const Rect r = map.GetRectangleForGid(row.gid);
            ExpectRect(r, row.rect.x, row.rect.y, row.rect.width, row.rect.height);
        }
        auto cloud =
            AsSprite(map.GetLayer("ground")->GetChildren().at(3));  // (5, 2): fourth in reading order
        ASSERT_TRUE(cloud);
        EXPECT_EQ(cloud->GetTextureName(), "tex/cloud.png");
        // Column 5 * 16 = 80, and row 2 of four is one row above the bottom, 16.
        EXPECT_NEAR(cloud->GetPixelX(), 80 * c, 1e-9);
        EXPECT_NEAR(cloud->GetPixelY(), 16 * c, 1e-9);
        EXPECT_NEAR(cloud->GetContentSize().x, std::lround(48 * c), 1e-9);
        auto sun = AsSprite(map.GetLayer("shapes")->GetChildByName("sun"));
        ASSERT_TRUE(sun);
        EXPECT_EQ(sun->GetTextureName(), "tex/sun.png");
        EXPECT_NEAR(sun->GetPixelX(), 64 * c, 1e-9);
        EXPECT_NEAR(sun->GetPixelY(), 32 * c, 1e-9);
        auto prop = AsSprite(map.GetLayer("ground")->GetChildren().at(0));  // (2, 1), gid 9
        EXPECT_EQ(prop->GetTextureName(), "tex/props.png");
    }
}

// Leaves the texture folder unset, so the build has to ask the global view. A frame 720 lines high
// selects the 720 set, and its coefficient 720 / 1080 scales the tiles.
TEST(TiledMap, TilesetPicturesComeFromTheTextureSetTheViewChose) {
    testing::SceneEnvironment env;
    testing::LogCapture quiet;
    testing::TempDir root;
    // The view looks for its sets under textureRoot, so the three folders have to exist before it
    // is made.
    for (const char* set : {"540", "720", "1080"}) {
        std::filesystem::create_directories(root.Path() / "data/game/textures" / set);
        std::ofstream(root.Path() / "data/game/textures" / set / "_") << "";
    }
    View::Def def;
    def.frameWidth = 1280;
    def.frameHeight = 720;
    def.textureRoot = root.Path().string();
    G().view = std::make_unique<View>(def);
    // Units keeps a plain pointer while G() owns the view, so the two have to be set and cleared
    // together.
    Units::UseView(G().view.get());
    const std::string folder = G().view->GetResourcePaths().front();
    EXPECT_EQ(folder, "data/game/textures/720");
    {
        // The inner scope destroys the map before the view it was built with.
        TiledMapParams p;
        p.tmx = kFixture;
        TiledMap map(p);
        auto tile = AsSprite(map.GetLayer("ground")->GetChildren()[0]);
        EXPECT_EQ(tile->GetTextureName(), folder + "/tiles.png");
        EXPECT_NEAR(map.GetTilesets().at("tiles").tileWidth, 64 * 720.0 / 1080, 1e-9);
        EXPECT_NEAR(map.GetLayer("ground")->GetChildren()[1]->GetPixelX(), 64 * 720.0 / 1080, 1e-9);
    }
    // Cleared before the view is destroyed; otherwise Units would be left with a dangling pointer
    // for the tests that follow.
    Units::UseView(nullptr);
    G().view.reset();
}

// Group layers make no nodes of their own. Their offset, opacity and visibility are passed on to
// the layers they hold, and these stand at the top in file order with z steps of 100.
TEST(TiledMap, GroupsInsideGroupsAreTakenFlatWithWhatTheGroupsGiveThem) {
    for (double c : {0.5, 1.0}) {
        SCOPED_TRACE(c);
        MapEnvironment fx(c);
        TiledMap map(Params(kReaderMaps + "small-gzip.tmx"));
        EXPECT_EQ(Ids(map.GetLayers()), (std::vector<std::string>{"ground", "flipped", "deep", "shapes"}));
        const double zs[] = {100, 200, 300, 400};
        for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(map.GetLayers()[i]->GetLocalZ(), zs[i]);
        // "scenery" is shifted 4 right and 2 up and half faded; both layers inside it, the one two
        // groups down too, stand and fade with it.
        for (const char* name : {"flipped", "deep"}) {
            SCOPED_TRACE(name);
            NodePtr node = map.GetLayer(name);
            EXPECT_NEAR(node->GetPixelX(), 4 * c, 1e-9);
            EXPECT_NEAR(node->GetPixelY(), 2 * c, 1e-9);
        }
        // Opacity runs to 255 on a node and to 1 in the file, so half faded is 127.5.
        EXPECT_DOUBLE_EQ(map.GetLayer("flipped")->GetOpacity(), 0.5 * 255);
        EXPECT_NEAR(map.GetLayer("ground")->GetPixelX(), 0, 1e-9);
        EXPECT_DOUBLE_EQ(map.GetLayer("ground")->GetOpacity(), 255);
        EXPECT_EQ(map.GetLayer("deep")->GetProperty("type"), Value("obstacle"));
        EXPECT_EQ(map.GetLayer("deep")->GetChildren().size(), 2u);
        EXPECT_EQ(map.GetLayer("ground")->GetProperty("friction"), Value(0.8));
    }
    // A hidden group hides what it holds.
    MapEnvironment fx(1);
    testing::TempDir dir;
    const std::string path = (dir.Path() / "hidden.tmx").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the map reads it. Only the outer group is hidden; "a" and "b" lie one group further in and
    // say nothing about visibility themselves.
    std::ofstream(path)
        << "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"8\" "
           "tileheight=\"8\"><group name=\"off\" visible=\"0\"><group name=\"in\">"
           "<layer name=\"a\" width=\"1\" height=\"1\"><data encoding=\"csv\">0</data></layer>"
           "<objectgroup name=\"b\"/></group></group>"
           "<layer name=\"c\" width=\"1\" height=\"1\"><data encoding=\"csv\">0</data></layer></map>";
    TiledMap hidden(Params(path));
    EXPECT_FALSE(hidden.GetLayer("a")->IsVisible());
    EXPECT_FALSE(hidden.GetLayer("b")->IsVisible());
    EXPECT_TRUE(hidden.GetLayer("c")->IsVisible());
}

// Works on the text alone and never looks at the disk. The expected names and messages are
// compared as text, so they need the same form, without "." and ".." steps.
std::string Normal(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

// The map lies in project/maps, and its tilesets and pictures lie beside that folder. Naming the
// project folder as the data root is what lets "../" paths reach them.
TEST(TiledMap, AProjectMapReachesTilesetsBesideItsFolderInsideTheDataRoot) {
    MapEnvironment fx(1);
    const std::string project = Normal(kReaderMaps + "project");
    TiledMapParams p;
    p.tmx = project + "/maps/level.tmx";
    p.textureFolder = "";  // no texture set: the pictures are the files the tilesets name
    p.dataRoot = project;
    TiledMap map(p);
    EXPECT_EQ(Ids(map.GetLayers()), (std::vector<std::string>{"ground"}));
    // The tileset keeps the picture's path relative to the map's folder; the sprite below has it
    // joined and tidied, so project/maps/../images becomes project/images.
    EXPECT_EQ(map.GetTextureForGid(1), "../images/terrain.png");
    EXPECT_EQ(map.GetTextureForGid(9), "../images/cloud.png");
    const auto& tiles = map.GetLayer("ground")->GetChildren();
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_EQ(AsSprite(tiles[0])->GetTextureName(), project + "/images/cloud.png");  // gid 9 at (1, 0)
    EXPECT_EQ(AsSprite(tiles[1])->GetTextureName(), project + "/images/sun.png");
    EXPECT_EQ(AsSprite(tiles[2])->GetTextureName(), project + "/images/terrain.png");
}

// Each row breaks another limit: the tileset leaves the root, the map itself lies outside the
// root, or a picture leaves the texture folder. The build must throw, and the same text must reach
// the log.
TEST(TiledMap, PathsThatLeaveTheirFolderAreRefusedWithALoggedMessage) {
    MapEnvironment fx(1);
    const std::string project = Normal(kReaderMaps + "project");
    const std::string level = project + "/maps/level.tmx";
    auto params = [&](std::optional<std::string> root, std::string textures) {
        TiledMapParams p;
        p.tmx = level;
        // With no value here the map's own folder serves as the root, as the first row's message
        // shows.
        p.dataRoot = std::move(root);
        p.textureFolder = std::move(textures);
        return p;
    };
    const struct {
        const char* what;
        TiledMapParams params;
        std::string message;
    } rows[] = {
        {"no root: the map's own folder", params(std::nullopt, ""),
         "TMX map refused: " + level +
             ": tileset 1: tileset source '../tilesets/terrain.tsx' leads outside the " + "root folder '" +
             project + "/maps'"},
        {"a root that does not hold the map", params(project + "/images", ""),
         "TMX map refused: " + level + ": the map's folder '" + project +
             "/maps' lies outside the root folder '" + project + "/images'"},
        {"a texture set the images climb out of", params(project, "tex"),
         "TMX map refused: " + level + ": tileset 1: '../tilesets/terrain.tsx': image source " +
             "'../images/terrain.png' leads outside the image folder 'tex'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new capture for each row, so a message logged for an earlier row cannot satisfy this
        // one.
        testing::LogCapture log;
        try {
            TiledMap map(row.params);
            ADD_FAILURE() << "built";
        } catch (const Error& e) {
            // One side is a std::string, so this compares the whole text and not two pointers.
            EXPECT_EQ(e.what(), row.message);
        }
        EXPECT_TRUE(log.Contains(row.message));
    }
}

// No data root is given. The map is named by a path starting with data/game, and that folder,
// found through the search paths, becomes the limit.
TEST(TiledMap, AMapNamedByItsDataPathMayUseTheWholeDataFolder) {
    MapEnvironment fx(1);
    testing::TempDir dir;
    const auto game = dir.Path() / "data/game";
    std::filesystem::create_directories(game / "tracks/Area/Track/maps");
    std::filesystem::create_directories(game / "tilesets");
    std::ofstream(game / "tilesets/shared.tsx")
        << "<tileset name=\"shared\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"2\" columns=\"2\">"
           "<image source=\"shared.png\" width=\"16\" height=\"8\"/></tileset>";
    // This file really exists, so the second map can only fail because of where the tileset lies
    // and not because it is missing.
    std::ofstream(dir.Path() / "data/outside.tsx") << "<tileset name=\"o\" tilecount=\"2\"/>";
    auto write = [&](const char* name, const char* tileset) {
        std::ofstream(game / "tracks/Area/Track/maps" / name)
            << "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
               "<tileset firstgid=\"1\" source=\""
            << tileset
            << "\"/><layer name=\"ground\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,2</data>"
               "</layer></map>";
    };
    // The maps folder is four levels below data/game, so four steps up still end inside it; the
    // fifth step in the next map ends in data, one folder too high.
    write("shared.tmx", "../../../../tilesets/shared.tsx");
    write("outside.tmx", "../../../../../outside.tsx");
    // The search paths are shared by the whole process, so the old ones are kept and put back at
    // the end of the test.
    const auto previous = platform::GetSearchPaths();
    platform::SetSearchPaths({dir.Path().string()});
    testing::LogCapture log;
    TiledMapParams p = Params("data/game/tracks/Area/Track/maps/shared.tmx");
    TiledMap shared(p);
    EXPECT_EQ(shared.GetTilesets().at("shared").lastGid, 2u);
    EXPECT_EQ(AsSprite(shared.GetLayer("ground")->GetChildren().at(1))->GetTextureName(), "tex/shared.png");
    p.tmx = "data/game/tracks/Area/Track/maps/outside.tmx";
    try {
        TiledMap outside(p);
        ADD_FAILURE() << "built";
    } catch (const Error& e) {
        EXPECT_NE(
            std::string(e.what()).find("tileset source '../../../../../outside.tsx' leads outside the root "
                                       "folder '" +
                                       game.string() + "'"),
            std::string::npos)
            << e.what();
    }
    platform::SetSearchPaths(previous);
}

// Missing services cost the textures and bodies but not the nodes: sprites stay without a texture
// and groups without a body.
TEST(TiledMap, WithoutTexturesOrAWorldTheNodesAreStillBuilt) {
    testing::SceneEnvironment env(1000, 0.5625, 1);
    Services().resolveTexture = nullptr;  // no renderer, no physics world
    testing::LogCapture log;
    TiledMap map(Params(kFixture));
    EXPECT_EQ(map.GetLayers().size(), 11u);
    auto tile = AsSprite(map.GetLayer("ground")->GetChildren()[0]);
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->GetTexture());
    EXPECT_FALSE(map.GetLayer("walls")->GetPhysicsBody());
    const auto& lines = log.Lines();
    // Logged once for the group although "walls" holds four shapes, since they share one body.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "PHYSICS: no physics world to make a body for walls"),
              1);
}

// Covers missing parameters, a missing file and a file with wrong content. The broken map declares
// a layer 2 wide and 1 high but lists a single tile.
TEST(TiledMap, BadParametersAndBadFilesStopTheBuildWithAMessage) {
    MapEnvironment fx(1);
    testing::TempDir dir;
    const std::string broken = (dir.Path() / "broken.tmx").string();
    std::ofstream(broken)
        << "<map width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\"><layer name=\"a\" "
           "width=\"2\" height=\"1\"><data encoding=\"csv\">1</data></layer></map>";
    const struct {
        const char* name;
        TiledMapParams params;
        std::string message;  // the start of the error's text
    } rows[] = {
        {"no map file at all", TiledMapParams{}, "Invalid parameter given for TMX map file."},
        {"a file that is not there", Params((dir.Path() / "missing.tmx").string()),
         "TMX map file not found: "},
        {"a layer one tile short", Params(broken), "TMX map refused: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            TiledMap map(row.params);
            ADD_FAILURE() << "built";
        } catch (const Error& e) {
            // rfind from position 0 can match only at the start, so this is a prefix check. The
            // rest of the text is left open because it may contain the temporary path.
            EXPECT_EQ(std::string(e.what()).rfind(row.message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace Vesk
