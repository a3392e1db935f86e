/*
 * Layers are built from short XML elements and map files written to a temporary folder, then given
 * visible windows through OptimizeChunks, with the results read back from the chunks' flags, nodes
 * and bodies. OptimizeChunks sets a chunk's wanted flag at once, while its nodes are switched a
 * few at a time by a task that all layers share through the static ChunkStreamer. A test therefore
 * calls it repeatedly to let the queue drain, or counts calls to see how far it got. That shared
 * queue and the connected physics world outlive a single test, so LayerEnvironment resets both on
 * entry and exit. The remaining tests cover item numbering with sensors, parallax, inherited
 * physics settings and build errors.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/meta/Units.h"
#include "engine/system/Debug.h"
#include "game/physics/Physics.h"
#include "game/tracks/ChunkStreamer.h"
#include "game/tracks/Layer.h"
#include "game/ui/SceneTestSupport.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// Maps written for the test: 40 x 2 cells of 64 pixels; one tile per named tile layer, and
// whatever object groups the test adds.
std::string MapText(const std::vector<std::string>& tileLayers, const std::string& groups = "") {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<map version=\"1.8\" orientation=\"orthogonal\" width=\"40\" height=\"2\" tilewidth=\"64\" "
        "tileheight=\"64\">\n"
        " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"64\" tileheight=\"64\" tilecount=\"4\" "
        "columns=\"2\">\n"
        "  <image source=\"t.png\" width=\"128\" height=\"128\"/>\n </tileset>\n";
    for (const auto& name : tileLayers) {
        text += " <layer name=\"" + name + "\" width=\"40\" height=\"2\"><data encoding=\"csv\">";
        // 80 cells are the 40 x 2 map in row order, so index 40 is the first cell of the second
        // row: the single tile sits at the bottom left. The comma goes before each value but the
        // first, which leaves none trailing.
        for (int i = 0; i < 80; ++i) text += std::string(i ? "," : "") + (i == 40 ? "1" : "0");
        text += "</data></layer>\n";
    }
    return text + groups + "</map>\n";
}

// A group of tile objects of a kind, at the given x in pixels, standing on the map's bottom.
std::string Items(const std::string& name, const std::string& type, const std::vector<int>& xs) {
    // The type is a property of the group, not of its objects, so one call makes items of one
    // kind; maps with several kinds join the results of several calls.
    std::string text = " <objectgroup name=\"" + name + "\"><properties><property name=\"type\" value=\"" +
                       type + "\"/></properties>\n";
    // A tile object's y is its bottom edge, so 128, two rows of 64 pixels, puts it on the map's
    // lower border.
    for (int x : xs)
        text +=
            "  <object gid=\"1\" x=\"" + std::to_string(x) + "\" y=\"128\" width=\"64\" height=\"64\"/>\n";
    return text + " </objectgroup>\n";
}

// The rectangle spans the full map: 40 cells of 64 pixels give the width of 2560, and 100 + 28 =
// 128 reaches the bottom edge.
const std::string kGround =
    " <objectgroup name=\"ground\"><object x=\"0\" y=\"100\" width=\"2560\" height=\"28\"><properties>"
    "<property name=\"rectangle\" value=\"true\"/></properties></object></objectgroup>\n";

// Letters(3) gives a, b, c. Each name becomes one tile layer in MapText and so one node of the
// chunk, which lets a test choose the exact number of nodes to switch. Names stay letters up to n
// = 26.
std::vector<std::string> Letters(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(std::string(1, static_cast<char>('a' + i)));
    return names;
}

// Owns everything a layer test needs. Construct it before any layer, because the constructor
// connects the world that bodies are made in and clears the streaming state left by earlier tests.
struct LayerEnvironment {
    testing::SceneEnvironment env;
    testing::TempDir dir;
    platform::PhysicsWorld world;
    pugi::xml_document doc;

    // The default of 0.5625 is a 16:9 display, where the aspect coefficient is 1 and sizes in the
    // XML can be compared directly; 0.75 is 4:3.
    explicit LayerEnvironment(double top = 0.5625) : env(1000, top, 1) {
        Physics::ConnectWorld(&world);
        ChunkStreamer::Reset();
    }
    // The destructor body runs before the members are destroyed, so the world is disconnected
    // while it still exists and Physics is not left pointing at a dead object.
    ~LayerEnvironment() {
        ChunkStreamer::Reset();
        Physics::ConnectWorld(nullptr);
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before a following Build reads it.
    void Write(const std::string& file, const std::string& text) { std::ofstream(dir.Path() / file) << text; }
    // Builds a layer from the element's text.
    std::shared_ptr<Layer> Build(const std::string& element,
                                 std::function<void(LayerParams&)> tweak = nullptr) {
        // Loading replaces the contents of doc, so XML handles from an earlier Build become
        // invalid. Tests that describe a second layer by hand use a document of their own.
        EXPECT_TRUE(doc.load_string(element.c_str()));
        LayerParams p;
        p.xml = doc.first_child();
        p.trackFolder = dir.Path().string() + "/";
        p.textureFolder = "tex";
        // Runs after the defaults are filled in, so a test can override any of them as well as set
        // a position.
        if (tweak) tweak(p);
        return Layer::Create(p);
    }
};

// Reads what the last window asked for, which may be ahead of what the nodes show while changes
// are still queued.
std::vector<bool> Wanted(const Layer& layer) {
    std::vector<bool> out;
    for (const auto& c : layer.GetChunks()) out.push_back(c.visible);
    return out;
}

// A chunk counts as shown when all of its nodes are visible, so a half-switched one reads as
// false, the same as a fully hidden one. Use VisibleNodes to tell these apart. A chunk without
// nodes would read as true.
std::vector<bool> Shown(const Layer& layer) {
    std::vector<bool> out;
    for (const auto& c : layer.GetChunks()) {
        bool all = true;
        for (const auto& n : c.nodes) all = all && n->IsVisible();
        out.push_back(all);
    }
    return out;
}

std::size_t VisibleNodes(const Layer::Chunk& chunk) {
    std::size_t n = 0;
    for (const auto& node : chunk.nodes) n += node->IsVisible() ? 1 : 0;
    return n;
}

TEST(Layer, ChunksAreWantedWhenTheyOverlapTheWindowByMoreThanAPoint) {
    LayerEnvironment fx;
    for (const char* f : {"m1.tmx", "m2.tmx", "m3.tmx"}) fx.Write(f, MapText({"a"}));
    auto layer = fx.Build(
        "<layer name=\"Gameplay\" optimize-chunks=\"true\"><tiledmap tmx=\"m1.tmx\"/><tiledmap "
        "tmx=\"m2.tmx\"/>"
        "<tiledmap tmx=\"m3.tmx\"/></layer>");
    ASSERT_TRUE(layer->HasChunks());
    EXPECT_DOUBLE_EQ(layer->GetChunkSize(), 45);
    // With 45 units each, the chunks cover 0 to 45, 45 to 90 and 90 to 135. The window 45 to 60
    // touches the first chunk at one point and leaves it unwanted, while 89 to 91 overlaps two
    // chunks by one unit each and wants both. The rows run on one layer, so an answer must not
    // depend on the window before.
    const struct {
        double minX, maxX;
        std::vector<bool> wanted;
    } windows[] = {
        {40, 50, {true, true, false}},     {45, 60, {false, true, false}}, {0, 45, {true, false, false}},
        {-10, 0, {false, false, false}},   {89, 91, {false, true, true}},  {-100, 500, {true, true, true}},
        {135, 200, {false, false, false}},
    };
    for (const auto& w : windows) {
        layer->OptimizeChunks(w.minX, w.maxX);
        EXPECT_EQ(Wanted(*layer), w.wanted) << w.minX << " to " << w.maxX;
    }
}

TEST(Layer, ChunkNodesStandSideBySideOnDisplaysOfEitherShape) {
    for (double top : {0.5625, 0.75}) {
        SCOPED_TRACE(top);
        LayerEnvironment fx(top);
        // This is 1 at 16:9 and 0.75 at 4:3, so a chunk size of 30 becomes 40 on the taller
        // display and the second chunk runs from 40 to 80.
        const double a = Units::GetAspectCoefficient();
        fx.Write("m1.tmx", MapText({"a", "b"}));
        fx.Write("m2.tmx", MapText({"a"}));
        // Three child elements give two chunks: the one named other is passed over and takes up no
        // width, so the second tiledmap directly follows the first.
        auto layer = fx.Build(
            "<layer optimize-chunks=\"true\" chunk-size=\"30\"><tiledmap tmx=\"m1.tmx\" x=\"2\" y=\"0.5\"/>"
            "<other tmx=\"m2.tmx\"/><tiledmap tmx=\"m2.tmx\"/></layer>");
        EXPECT_EQ(layer->GetId(), "Layer");
        EXPECT_EQ(layer->GetBoundClass(), "Vesk.Layer");
        ASSERT_EQ(layer->GetChunks().size(), 2u);
        EXPECT_DOUBLE_EQ(layer->GetChunkSize(), 30 / a);
        const auto& c1 = layer->GetChunks()[0];
        const auto& c2 = layer->GetChunks()[1];
        EXPECT_DOUBLE_EQ(c2.minX, 30 / a);
        EXPECT_DOUBLE_EQ(c2.maxX, 60 / a);
        ASSERT_EQ(c1.nodes.size(), 2u);
        ASSERT_EQ(c2.nodes.size(), 1u);
        for (const auto& n : c1.nodes) {
            EXPECT_NEAR(n->GetX(), 2, 1e-12);  // not divided by a
            EXPECT_NEAR(n->GetY(), 0.5, 1e-12);
            EXPECT_EQ(n->GetParent(), layer);
        }
        // This map has no x of its own, so its node stands exactly at the start of its chunk.
        EXPECT_NEAR(c2.nodes[0]->GetX(), 30 / a, 1e-12);
    }
}

TEST(Layer, EachAdvanceSwitchesAtMostThreeNodes) {
    // 7 nodes: 3, 3 and 1; 6 nodes: 3, 3 and none, the third advance only ending the change.
    const struct {
        int nodes;
        std::vector<std::size_t> hiddenAfterEachAdvance;
    } rows[] = {{7, {3, 6, 7, 7}}, {6, {3, 6, 6, 6}}, {2, {2, 2}}, {3, {3, 3}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nodes);
        LayerEnvironment fx;
        fx.Write("big.tmx", MapText(Letters(row.nodes)));
        auto layer = fx.Build("<layer optimize-chunks=\"true\"><tiledmap tmx=\"big.tmx\"/></layer>");
        const auto& chunk = layer->GetChunks()[0];
        ASSERT_EQ(chunk.nodes.size(), static_cast<std::size_t>(row.nodes));
        std::vector<std::size_t> hidden;
        // The counter is compared with its value at this point, so the check holds whatever was
        // counted earlier.
        const std::size_t before = ChunkStreamer::SwitchedNodes();
        for (std::size_t i = 0; i < row.hiddenAfterEachAdvance.size(); ++i) {
            // The window lies beyond the only chunk, which ends at 45. Repeating it queues nothing
            // new, so the later calls purely advance the hide already under way.
            layer->OptimizeChunks(100, 120);  // the first call asks for the hide and is the first advance
            hidden.push_back(chunk.nodes.size() - VisibleNodes(chunk));
            EXPECT_EQ(ChunkStreamer::SwitchedNodes() - before, hidden.back());
        }
        EXPECT_EQ(hidden, row.hiddenAfterEachAdvance);
        // One more advance ends the task; the next change starts a new one.
        layer->OptimizeChunks(100, 120);
        EXPECT_FALSE(ChunkStreamer::HasTask());
        EXPECT_EQ(ChunkStreamer::PendingChanges(), 0u);
        // This window overlaps the chunk again, so its wanted flag flips and a show is queued
        // after the old task has ended.
        layer->OptimizeChunks(0, 10);
        EXPECT_TRUE(ChunkStreamer::HasTask());
    }
}

TEST(Layer, ChunksFollowAWindowMovingAcrossTheTrackWithTheirBodies) {
    LayerEnvironment fx;
    for (int i = 1; i <= 4; ++i) fx.Write("m" + std::to_string(i) + ".tmx", MapText({"a", "b"}, kGround));
    auto layer = fx.Build(
        "<layer optimize-chunks=\"true\" chunk-size=\"10\"><tiledmap tmx=\"m1.tmx\"/><tiledmap "
        "tmx=\"m2.tmx\"/>"
        "<tiledmap tmx=\"m3.tmx\"/><tiledmap tmx=\"m4.tmx\" visible=\"false\"/></layer>");
    // Finds the ground body of a chunk by node id. A null result means the map made no body, which
    // the assertion below rules out for the hidden map before it is dereferenced.
    auto groundOf = [&](int chunk) {
        for (const auto& n : layer->GetChunks()[static_cast<std::size_t>(chunk)].nodes)
            if (n->GetId() == "ground") return n->GetPhysicsBody();
        return std::shared_ptr<platform::PhysicsBody>();
    };
    // The hidden map starts hidden and without physics; the others start shown.
    EXPECT_EQ(Shown(*layer), (std::vector<bool>{true, true, true, false}));
    ASSERT_TRUE(groundOf(3));
    EXPECT_FALSE(groundOf(3)->IsEnabled());
    EXPECT_TRUE(groundOf(0)->IsEnabled());

    // Chunks are 10 units wide and the window reaches 4 to each side. Centre 12 gives 8 to 16 and
    // wants the first two chunks; centre 33 gives 29 to 37 and wants the last two, which also
    // turns on the map that started hidden. The final step jumps back to the start instead of
    // sliding there.
    const struct {
        double centre;
        std::vector<bool> shown;
    } steps[] = {
        {3, {true, false, false, false}}, {12, {true, true, false, false}},  {20, {false, true, true, false}},
        {33, {false, false, true, true}}, {38, {false, false, false, true}}, {5, {true, false, false, false}},
    };
    for (const auto& step : steps) {
        // No step changes more than two chunks, and each has two tile layers and the ground to
        // switch, so twelve updates leave room to finish both changes and end the task.
        SCOPED_TRACE(step.centre);
        // A window 8 units wide; enough updates for every queued change to be switched.
        for (int i = 0; i < 12; ++i) layer->OptimizeChunks(step.centre - 4, step.centre + 4);
        EXPECT_EQ(Shown(*layer), step.shown);
        EXPECT_EQ(Wanted(*layer), step.shown);
        // Bodies must follow their nodes in both directions, otherwise a runner could collide with
        // a hidden chunk or fall through a visible one.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(groundOf(c)->IsEnabled(), step.shown[static_cast<std::size_t>(c)]) << c;
        EXPECT_FALSE(ChunkStreamer::HasTask());
    }
}

TEST(Layer, AChunkHiddenAndShownAgainBeforeTheTaskGotThereIsSwitchedTwiceAndEndsVisible) {
    LayerEnvironment fx;
    fx.Write("big.tmx", MapText(Letters(7)));
    fx.Write("small.tmx", MapText({"a"}));
    auto layer = fx.Build(
        "<layer optimize-chunks=\"true\" chunk-size=\"10\"><tiledmap tmx=\"big.tmx\"/>"
        "<tiledmap tmx=\"small.tmx\"/></layer>");
    const auto& big = layer->GetChunks()[0];
    const auto& small = layer->GetChunks()[1];
    layer->OptimizeChunks(30, 40);  // hide both: the big chunk first, 3 of its nodes now
    layer->OptimizeChunks(12, 15);  // show the small one again while the big one is being hidden
    // The three are the hide of the big chunk, still one node short after two advances, then the
    // hide and the show of the small one. Opposite changes are not cancelled against each other,
    // and they run in the order they were asked for.
    EXPECT_EQ(ChunkStreamer::PendingChanges(), 3u);
    EXPECT_TRUE(small.nodes[0]->IsVisible());
    // The end state alone would look the same if the small chunk had never been touched, so its
    // visibility is recorded after every advance.
    std::vector<bool> smallSeen;
    for (int i = 0; i < 8; ++i) {
        layer->OptimizeChunks(12, 15);
        smallSeen.push_back(small.nodes[0]->IsVisible());
    }
    EXPECT_EQ(VisibleNodes(big), 0u);
    EXPECT_TRUE(small.visible);
    EXPECT_TRUE(small.nodes[0]->IsVisible());
    // It was hidden on the way.
    EXPECT_NE(std::find(smallSeen.begin(), smallSeen.end(), false), smallSeen.end());
}

TEST(Layer, ALayerWithoutChunksKeepsItsNodesAndOnlyAdvancesTheSharedTask) {
    LayerEnvironment fx;
    fx.Write("big.tmx", MapText(Letters(6)));
    // The attribute's presence is not enough to turn on chunks; this text does not count as true.
    auto streamed = fx.Build("<layer optimize-chunks=\"yes please\"><tiledmap tmx=\"big.tmx\"/></layer>");
    EXPECT_FALSE(streamed->HasChunks());
    pugi::xml_document other;
    other.load_string("<layer name=\"Sky\" optimize-chunks=\"true\"><tiledmap tmx=\"big.tmx\"/></layer>");
    LayerParams p;
    p.xml = other.first_child();
    p.trackFolder = fx.dir.Path().string() + "/";
    // Both layers exist before the first change is asked for, because building a layer clears the
    // shared queue.
    auto chunked = Layer::Create(p);
    EXPECT_EQ(chunked->GetId(), "Sky");
    chunked->OptimizeChunks(100, 110);  // asks for a hide of 6 nodes and switches 3
    EXPECT_EQ(VisibleNodes(chunked->GetChunks()[0]), 3u);
    streamed->OptimizeChunks(100, 110);  // switches the next 3
    EXPECT_EQ(VisibleNodes(chunked->GetChunks()[0]), 0u);
    for (const auto& n : streamed->GetChildren()) EXPECT_TRUE(n->IsVisible()) << n->GetId();
}

TEST(Layer, BuildingALayerDropsTheChangesOfTheTrackBefore) {
    LayerEnvironment fx;
    fx.Write("big.tmx", MapText(Letters(7)));
    auto old = fx.Build("<layer optimize-chunks=\"true\"><tiledmap tmx=\"big.tmx\"/></layer>");
    // The first advance hides 3 of the 7 nodes, so the change is left half done with 4 still
    // visible.
    old->OptimizeChunks(100, 110);
    EXPECT_TRUE(ChunkStreamer::HasTask());
    EXPECT_EQ(VisibleNodes(old->GetChunks()[0]), 4u);

    pugi::xml_document next;
    next.load_string("<layer><tiledmap tmx=\"big.tmx\"/></layer>");
    LayerParams p;
    p.xml = next.first_child();
    p.trackFolder = fx.dir.Path().string() + "/";
    auto fresh = Layer::Create(p);
    EXPECT_FALSE(ChunkStreamer::HasTask());
    EXPECT_EQ(ChunkStreamer::PendingChanges(), 0u);
    // Five advances would have been enough for the remaining 4 nodes, 3 and then 1, so the
    // unchanged count below shows that the change was dropped and not just delayed.
    for (int i = 0; i < 5; ++i) fresh->OptimizeChunks(0, 1);
    EXPECT_EQ(VisibleNodes(old->GetChunks()[0]), 4u);  // the old change never went on
}

TEST(Layer, ItemsAreNumberedAcrossMapsAndFoundAgainThroughTheirSensors) {
    LayerEnvironment fx;
    // Numbers start at 1 and follow the order of groups and maps: the five ingredients are 1 to 5,
    // the basket is 6, and the second map continues with 7 and 8. Indexes 0 and 9 are just outside
    // and give null.
    fx.Write("first.tmx", MapText({"a"}, Items("ingredients", "ingredient", {0, 400, 800, 1200, 1600}) +
                                             Items("basket", "basket", {2000})));
    fx.Write("second.tmx", MapText({"a"}, Items("ingredients", "ingredient", {0, 400})));
    auto layer = fx.Build(
        "<layer name=\"Gameplay\"><tiledmap tmx=\"first.tmx\"/><tiledmap tmx=\"second.tmx\" "
        "x=\"5\"/></layer>",
        [](LayerParams& p) {
            p.x = 1;
            p.y = 0.5;
        });
    ASSERT_EQ(layer->GetIngredientCount(), 8u);
    EXPECT_EQ(layer->GetIngredientByIndex(0), nullptr);
    EXPECT_EQ(layer->GetIngredientByIndex(9), nullptr);
    NodePtr basket = layer->GetIngredientByIndex(6);
    ASSERT_TRUE(basket);
    EXPECT_EQ(basket->GetParent()->GetId(), "basket");
    // An item's parent is its object group and the group's parent is the layer. Groups of the same
    // name in two maps stay separate nodes, as the next check shows.
    EXPECT_EQ(layer->GetIngredientByIndex(7)->GetParent()->GetParent(), layer);
    EXPECT_NE(layer->GetIngredientByIndex(7)->GetParent(), layer->GetIngredientByIndex(1)->GetParent());
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(layer->GetIngredientByIndex(k)->GetProperty("tag").AsNumber(0), k) << k;

    // All items share one static body on this child node, with one sensor per item. The shape at
    // position k - 1 carries tag k, and that tag is the sole link from a contact back to the item.
    NodePtr holder = layer->GetChildByName("IngredientPhysics");
    ASSERT_TRUE(holder);
    auto body = Physics::WorldBody(*holder);
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->IsDynamic());
    ASSERT_EQ(body->GetShapes().size(), 8u);
    for (int k = 1; k <= 8; ++k) {
        const auto& shape = *body->GetShapes()[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(shape.GetTag(), k);
        EXPECT_TRUE(shape.IsSensor());
        EXPECT_EQ(shape.GetKind(), platform::PhysicsShapeKind::Segment);
        EXPECT_EQ(shape.GetCategory(), k == 6 ? kCategoryBasket : kCategoryIngredient);
    }

    // A runner dropped through the basket reaches it by shape tag, body node and layer.
    Physics::PlaceBodies(*layer);
    auto runner = Node::Create();
    Physics::SetCharacterBody(*runner);
    auto runnerBody = Physics::WorldBody(*runner);
    // The basket's place is the layer's own offset in pixels plus the object's x of 2000 in the
    // map; the second term for y is 0 because the item stands on the map's bottom.
    const double basketX = Units::ToPixels(1) + 2000, basketY = Units::ToPixels(0.5) + 0;
    // The runner starts 300 pixels above the basket's base, corrected by its body offset. Without
    // gravity, 60 steps of 1/60 second at -600 pixels per second carry it 600 pixels, to 300
    // below, so it passes through the sensor once.
    runnerBody->SetTransform(basketX, basketY + 300 - runnerBody->GetOffsetY(), 0);
    runnerBody->SetGravityScale(0);
    runnerBody->SetVelocity(0, -600);
    std::vector<NodePtr> found;
    platform::PhysicsContactHandlers h;
    // Walks from the touched shape to its body, the body's node and that node's parent layer, then
    // looks the item up by tag. A break in this chain records null, as does touching an
    // ingredient, so either would fail the checks on found.
    h.begin = [&](const platform::PhysicsContact& c) {
        if (auto* item = c.ShapeOfCategory(kCategoryBasket)) {
            NodePtr owner = Physics::NodeOfBody(item->GetBody());
            auto owningLayer = std::dynamic_pointer_cast<Layer>(owner ? owner->GetParent() : nullptr);
            found.push_back(owningLayer ? owningLayer->GetIngredientByIndex(item->GetTag()) : nullptr);
        }
        if (c.ShapeOfCategory(kCategoryIngredient)) found.push_back(nullptr);
        return true;
    };
    fx.world.SetContactHandlers(h);
    for (int i = 0; i < 60; ++i) fx.world.Step(1.0 / 60);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], basket);
}

TEST(Layer, ParallaxCanBeIgnoredOnEitherAxis) {
    LayerEnvironment fx;
    fx.Write("m.tmx", MapText({"a"}));
    // The presence of the attribute decides, not its value: "false" and an empty string fix the
    // axis too. This differs from optimize-chunks and ignore-physics, where the text matters.
    const struct {
        const char* attributes;
        bool fixedX, fixedY;
    } rows[] = {{"ignore-parallax-x=\"false\"", true, false},
                {"ignore-parallax-y=\"\"", false, true},
                {"ignore-parallax-x=\"1\" ignore-parallax-y=\"1\"", true, true},
                {"", false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.attributes);
        auto layer = fx.Build(std::string("<layer ") + row.attributes + "><tiledmap tmx=\"m.tmx\"/></layer>",
                              [](LayerParams& p) {
                                  p.x = 3;
                                  p.y = 2;
                              });
        for (double cam : {0.0, 7.5, 120.0}) {
            // Repeated calls must not add up: with x fixed, cameras at 0, 7.5 and 120 put the
            // layer at 3, 10.5 and 123. Halving the camera for y would expose swapped axes.
            layer->IgnoreParallax(cam, cam / 2, 99);
            // On a fixed axis the layer keeps its place relative to the camera.
            EXPECT_NEAR(layer->GetX() - (row.fixedX ? cam : 0), 3, 1e-9);
            EXPECT_NEAR(layer->GetY() - (row.fixedY ? cam / 2 : 0), 2, 1e-9);
        }
    }
}

TEST(Layer, IgnorePhysicsIsInheritedByMapsWithoutTheirOwn) {
    LayerEnvironment fx;
    fx.Write("g.tmx", MapText({"a"}, kGround));
    // A map's own attribute wins over the layer's in both directions, and "yes" does not count as
    // true, so that row keeps its shapes.
    const struct {
        const char* layerAttr;
        const char* mapAttr;
        bool shapes;
    } rows[] = {{"ignore-physics=\"true\"", "", false},
                {"ignore-physics=\"true\"", "ignore-physics=\"false\"", true},
                {"", "ignore-physics=\"true\"", false},
                {"ignore-physics=\"yes\"", "", true},
                {"", "", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.layerAttr) + " / " + row.mapAttr);
        auto layer = fx.Build(std::string("<layer ") + row.layerAttr + "><tiledmap tmx=\"g.tmx\" " +
                              row.mapAttr + "/></layer>");
        // The ground node is expected in every row; ignoring physics leaves out its body, not the
        // node.
        EXPECT_EQ(layer->GetChildByName("ground")->GetPhysicsBody() != nullptr, row.shapes);
    }
}

TEST(Layer, BadDescriptionsStopTheBuild) {
    LayerEnvironment fx;
    fx.Write("m.tmx", MapText({"a"}));
    const struct {
        const char* element;
        const char* message;
    } rows[] = {
        {"<layer><tiledmap tmx=\"m.tmx\"/><tiledmap x=\"1\"/></layer>",
         "No TMX file given for layer in track definition."},
        {"<layer><tiledmap tmx=\"gone.tmx\"/></layer>", "TMX map file not found: "},
    };
    for (const auto& row : rows) {
        try {
            fx.Build(row.element);
            ADD_FAILURE() << row.element;
        } catch (const Error& e) {
            // A match at position 0 makes this a prefix check, needed because the missing file's
            // path follows the message and contains the temporary folder.
            EXPECT_EQ(std::string(e.what()).rfind(row.message, 0), 0u) << e.what();
        }
    }
}

// A body that refuses to be switched.
class StuckBody : public platform::PhysicsBody {
public:
    void SetEnabled(bool) override { throw Error("stuck body"); }
    bool IsEnabled() const override { return true; }
    void SetTransform(double, double, double) override {}
    double GetX() const override { return 0; }
    double GetY() const override { return 0; }
    double GetRotation() const override { return 0; }
    bool IsDynamic() const override { return false; }
};

TEST(Layer, AnErrorWhileSwitchingIsRaisedAgainNamingTheStreamingTask) {
    LayerEnvironment fx;
    fx.Write("m.tmx", MapText({"a", "b"}));
    auto layer = fx.Build("<layer optimize-chunks=\"true\"><tiledmap tmx=\"m.tmx\"/></layer>");
    // The stuck body is on the second of two nodes. Both fit in the first advance of up to three,
    // so the error comes out of the very first OptimizeChunks call, after the first node was
    // handled.
    layer->GetChunks()[0].nodes[1]->SetPhysicsBody(std::make_shared<StuckBody>());
    try {
        layer->OptimizeChunks(100, 110);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "(chunkCoroutine) stuck body");
    }
    // The failed task must not linger, or later advances on any layer would run into it again.
    EXPECT_FALSE(ChunkStreamer::HasTask());
}

TEST(Layer, DevelopmentVersionsTellWhichChunkIsSwitched) {
    LayerEnvironment fx;
    for (const char* f : {"m1.tmx", "m2.tmx", "m3.tmx"}) fx.Write(f, MapText({"a"}));
    const std::string element =
        "<layer optimize-chunks=\"true\"><tiledmap tmx=\"m1.tmx\"/><tiledmap tmx=\"m2.tmx\"/>"
        "<tiledmap tmx=\"m3.tmx\"/></layer>";
    // The version text is global, so it is saved here and put back at the end to keep later tests
    // unaffected.
    const std::string saved = Debug::VersionText();
    for (const char* version : {"2.0.3-dev", "2.0.3"}) {
        SCOPED_TRACE(version);
        Debug::SetVersionText(version);
        auto layer = fx.Build(element);
        testing::LogCapture log;
        // The window 50 to 60 keeps the middle chunk and hides 1 and 3; the next one, 100 to 120,
        // shows 3 again and hides 2. Chunks are numbered from 1 in the log, and all four messages
        // must be there after these two calls.
        layer->OptimizeChunks(50, 60);
        layer->OptimizeChunks(100, 120);
        const bool dev = std::string(version).find("dev") != std::string::npos;
        EXPECT_EQ(log.Contains("hide chunk: 1(0->45)"), dev);
        EXPECT_EQ(log.Contains("hide chunk: 3(90->135)"), dev);
        EXPECT_EQ(log.Contains("show chunk: 3(90->135)"), dev);
        EXPECT_EQ(log.Contains("hide chunk: 2(45->90)"), dev);
    }
    Debug::SetVersionText(saved);
}

}  // namespace
}  // namespace Vesk
