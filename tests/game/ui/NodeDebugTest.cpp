/*
 * Prints node trees and single nodes as text and compares the result word for word, and checks how
 * nodes are told from other objects. Tree builds one fixed scene that tests start from and then
 * alter, for instance by setting a tag or clearing an id. Since addresses differ from run to run,
 * Normalised replaces them before whole texts are compared, while AddressOf gives the real ones to
 * check that a line names its own node.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "SceneTestSupport.h"
#include "engine/core/Error.h"
#include "game/ui/NodeDebug.h"
#include "game/ui/Sprite.h"
#include "platform/physics/PhysicsWorld.h"

namespace Vesk {
namespace {

using testing::SceneEnvironment;

std::string Normalised(const std::string& text) {
    static const std::regex address("0x[0-9a-f]+");
    return std::regex_replace(text, address, "<address>");
}

std::string AddressOf(const void* p) {
    // Room for 0x, sixteen digits and the end mark; snprintf cuts the text rather than run past
    // the array.
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// A small tree: a scene with a track that has a body of two shapes, a ball sprite on the track
// and a node without a name beside the track.
struct Tree {
    // Members are destroyed in reverse order, so declaring the world first lets it outlive the
    // nodes and their hold on the body.
    platform::PhysicsWorld world;
    NodePtr scene, track, unnamed;
    std::shared_ptr<Sprite> ball;
    Tree() {
        NodeParams sp;
        sp.id = "scene";
        scene = Node::Create(sp);
        NodeParams tp;
        tp.id = "track";
        tp.parent = scene;
        tp.localZ = 2;
        tp.x = 0.5;
        tp.y = 0.25;
        track = Node::Create(tp);
        auto body = world.CreateBody({});
        platform::PhysicsShapeDef circle;
        circle.radius = 10;
        body->AddShape(circle);
        // The same definition is used again with its centre moved, which gives the body its second
        // shape.
        circle.centerX = 40;
        body->AddShape(circle);
        track->SetPhysicsBody(body);
        SpriteParams bp;
        bp.id = "ball";
        bp.parent = track;
        bp.texture = "ball.png";
        bp.localZ = -1;
        bp.x = 0.1;
        bp.anchor = Vec2{0.5, 0.5};
        ball = Sprite::Create(bp);
        NodeParams up;
        up.parent = scene;
        up.id = "";
        unnamed = Node::Create(up);
    }
};

TEST(NodeDebug, HierarchyStringHasOneIndentedLinePerNode) {
    SceneEnvironment env(1000);
    Tree t;
    const std::string text = Debug::GetHierarchyString(t.scene.get());
    // The lines follow the order in which children were added and not local z: track with 2 stands
    // before the unnamed node with 0. Each level adds one tab, the text opens with a line break,
    // and a node with an empty id gets no name part.
    EXPECT_EQ(Normalised(text),
              "\n"
              "<address> (Vesk.Node, localZ: 0, tag: -1, name: scene)\n"
              "\t<address> (Vesk.Node, localZ: 2, tag: -1, name: track, PhysicsShapes: 2)\n"
              "\t\t<address> (Vesk.Sprite, localZ: -1, tag: -1, name: ball)\n"
              "\t<address> (Vesk.Node, localZ: 0, tag: -1)\n");
    // Each line starts with the node itself, so two nodes of one name stay apart.
    EXPECT_EQ(text.substr(1, AddressOf(t.scene.get()).size()), AddressOf(t.scene.get()));
    EXPECT_NE(text.find("\t\t" + AddressOf(t.ball.get()) + " ("), std::string::npos);

    // A tag set on a node shows; a subtree starts at depth 0.
    t.track->SetProperty("tag", 7);
    EXPECT_EQ(Normalised(Debug::GetHierarchyString(t.track.get())),
              "\n"
              "<address> (Vesk.Node, localZ: 2, tag: 7, name: track, PhysicsShapes: 2)\n"
              "\t<address> (Vesk.Sprite, localZ: -1, tag: -1, name: ball)\n");
}

TEST(NodeDebug, HierarchyOfNothingIsAnError) {
    try {
        Debug::GetHierarchyString(nullptr);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Got nil node when printing hierarchy");
    }
}

TEST(NodeDebug, NodeInfoDescribesOneNode) {
    SceneEnvironment env(1000);
    Tree t;
    t.ball->SetVisible(false);
    t.ball->SetGlobalZ(3);
    t.ball->SetScale(2);
    // The position is given in units and in pixels, 0.1 * 1000 = 100. The screen position is the
    // track's plus the ball's, 0.5 + 0.1 = 0.6, and the texture size stays 100 x 50 although the
    // scale is 2.
    EXPECT_EQ(Debug::GetNodeInfo(t.ball.get()),
              "id: ball\n"
              "position: 0.1, 0, 0 (100, 0, 0)\n"
              "screen position: 0.6, 0.25\n"
              "anchor: 0.5, 0.5\n"
              "localZ: -1\n"
              "globalZ: 3\n"
              "scale: 2\n"
              "visible: false\n"
              "parent: track\n"
              "children: 0\n"
              "physics shapes: none\n"
              "texture size: 100 x 50\n");
    const std::string track = Debug::GetNodeInfo(t.track.get());
    EXPECT_NE(track.find("parent: scene\n"), std::string::npos);
    EXPECT_NE(track.find("children: 1\n"), std::string::npos);
    EXPECT_NE(track.find("physics shapes: 2\n"), std::string::npos);
    EXPECT_EQ(track.find("texture size"), std::string::npos);  // sprites only
    EXPECT_NE(Debug::GetNodeInfo(t.scene.get()).find("parent: (unnamed)\n"), std::string::npos);  // no parent
    // No parent and a parent with an empty id give the same text, so the output alone cannot tell
    // them apart.
    t.scene->SetId("");
    EXPECT_NE(Debug::GetNodeInfo(t.track.get()).find("parent: (unnamed)\n"), std::string::npos);  // empty id
}

TEST(NodeDebug, IsNodeAndNodeInfoTellNodesFromOtherObjects) {
    SceneEnvironment env(1000);
    Tree t;
    PropertyObject plain;
    plain.SetProperty("IsNode", true);  // a member by that name does not make a node
    struct Case {
        const char* what;
        const PropertyObject* object;
        bool node;
    };
    const Case cases[] = {
        {"node", t.track.get(), true},
        {"sprite", t.ball.get(), true},
        {"plain object", &plain, false},
        {"nothing", nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Debug::IsNode(c.object), c.node) << c.what;
        // The rest is for the objects that IsNode turns down, null included; for these GetNodeInfo
        // throws one fixed message.
        if (c.node) continue;
        try {
            Debug::GetNodeInfo(c.object);
            ADD_FAILURE() << "no error for " << c.what;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Invalid Node given to Debug.GetNodeInfo().") << c.what;
        }
    }
    EXPECT_TRUE(Debug::IsNode(std::shared_ptr<PropertyObject>(t.scene)));
}

}  // namespace
}  // namespace Vesk
