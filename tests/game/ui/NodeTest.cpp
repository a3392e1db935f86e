/*
 * Checks the node classes without drawing them: properties read and written by name, construction
 * from parameters and XML, parent and child links, and the extra behaviour of sprites, labels,
 * skeletons, parallax nodes and scroll views. Where nodes are made, a SceneEnvironment comes
 * first, since it supplies the units and services they read; its first argument is the number of
 * pixels in a unit. Tests that need a language, a translation or a body factory set it on top of
 * that, before they create the node.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/core/Error.h"
#include "game/ui/Interface.h"
#include "game/ui/Label.h"
#include "game/ui/SkeletonAnimation.h"
#include "game/ui/Sprite.h"
#include "game/ui/ZNode.h"

namespace Vesk {
namespace {

using testing::SceneEnvironment;

// A body that only remembers two flags: whether it is dynamic, fixed at construction, and whether
// it is enabled, true at first. Transforms are dropped and the position reads 0, so tests can
// check switching but not movement.
class FakeBody : public platform::PhysicsBody {
public:
    explicit FakeBody(bool dynamic) : dynamic_(dynamic) {}
    void SetEnabled(bool e) override { enabled_ = e; }
    bool IsEnabled() const override { return enabled_; }
    void SetTransform(double, double, double) override {}
    double GetX() const override { return 0; }
    double GetY() const override { return 0; }
    double GetRotation() const override { return 0; }
    bool IsDynamic() const override { return dynamic_; }

private:
    bool dynamic_;
    bool enabled_ = true;
};

TEST(NodeProperties, NamesRoundTripInTheirUnits) {
    SceneEnvironment env(1920);
    auto node = Node::Create();
    struct Case {
        std::string name;
        Value written;
        Value read;
        std::string pixelName;  // optional: where the value shows in pixels
        double pixels;
    };
    // The rows write to one node in turn, and each is read back right after its write. Pixels are
    // units times 1920, for y and z as well: 0.25 gives 480. The pixelX row goes the other way, 96
    // / 1920 = 0.05, and a write to scale reaches scaleY.
    const std::vector<Case> cases{
        {"x", 0.5, 0.5, "pixelX", 960},  {"y", 0.25, 0.25, "pixelY", 480},
        {"z", 0.1, 0.1, "pixelZ", 192},  {"pixelX", 96, 96, "x", 0.05},
        {"rotation", 12.5, 12.5, "", 0}, {"scale", 2, 2, "scaleY", 2},
        {"scaleX", -1, -1, "", 0},       {"opacity", 128, 128, "", 0},
        {"localZ", 3, 3, "", 0},         {"globalZ", -2, -2, "", 0},
        {"cameraMask", 2, 2, "", 0},     {"visible", false, false, "", 0},
        {"id", "hero", "hero", "", 0},   {"BoundClass", "Vesk.Layer", "Vesk.Layer", "", 0},
    };
    for (const auto& c : cases) {
        node->SetProperty(c.name, c.written);
        EXPECT_EQ(node->GetProperty(c.name), c.read) << c.name;
        if (!c.pixelName.empty()) {
            EXPECT_DOUBLE_EQ(node->GetProperty(c.pixelName).AsNumber(), c.pixels) << c.name;
        }
    }
}

TEST(NodeProperties, TablesAndPositions) {
    SceneEnvironment env(1000);
    auto node = Node::Create();
    node->SetProperty("z", 0.3);
    node->SetProperty("position", Table::List({0.2, 0.4}));
    auto pos = node->GetProperty("position").AsTable();
    EXPECT_DOUBLE_EQ(pos->GetNumber(1), 0.2);
    EXPECT_DOUBLE_EQ(pos->GetNumber(2), 0.4);
    EXPECT_DOUBLE_EQ(pos->GetNumber(3), 0.3);  // two entries leave z alone
    node->SetProperty("position", Table::List({0.2, 0.4, 0.1}));
    EXPECT_DOUBLE_EQ(node->GetProperty("z").AsNumber(), 0.1);

    node->SetProperty("anchor", Table::List({0.5, 1}));
    EXPECT_EQ(node->GetAnchor().x, 0.5);
    EXPECT_EQ(node->GetAnchor().y, 1);
    node->SetProperty("anchor", 3);  // not a table: no property write, kept as a member
    EXPECT_EQ(node->GetAnchor().x, 0.5);
    // Channels are clamped when written: 300 becomes 255.
    node->SetProperty("color", Table::List({10, 20, 300}));
    auto color = node->GetProperty("color").AsTable();
    EXPECT_EQ(color->GetNumber(1), 10);
    EXPECT_EQ(color->GetNumber(3), 255);
}

TEST(NodeProperties, ScreenPositionIsAPlainSumAndReadOnly) {
    SceneEnvironment env;
    auto scene = Node::Create();
    NodeParams pp;
    pp.parent = scene;
    pp.x = 0.3;
    pp.scale = 4;
    auto parent = Node::Create(pp);
    NodeParams cp;
    cp.parent = parent;
    cp.x = 0.1;
    cp.y = 0.2;
    auto child = Node::Create(cp);
    EXPECT_NEAR(child->GetProperty("screenX").AsNumber(), 0.4, 1e-12);
    EXPECT_NEAR(child->GetScreenY(), 0.2, 1e-12);
    child->SetProperty("screenX", 5);  // read-only: does not move the node
    EXPECT_NEAR(child->GetProperty("screenX").AsNumber(), 0.4, 1e-12);
    EXPECT_NEAR(child->GetX(), 0.1, 1e-12);
}

TEST(NodeProperties, UnlistedNamesReachCustomPropertiesOnlyOnceTheyExist) {
    SceneEnvironment env;
    auto node = Node::Create();
    EXPECT_TRUE(node->GetProperty("speed").IsNil());
    // Assign is what creates a property. From then on a write by that name goes to the property,
    // whereas without one it ends as a plain member.
    node->GetProperties().Assign("speed", 2);
    EXPECT_EQ(node->GetProperty("speed"), Value(2));
    node->SetProperty("speed", 3);
    const Property* p = node->GetProperties().GetElementById("speed");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetType(), Property::TYPE_FLOAT);
    EXPECT_EQ(p->GetValue(), Value(3));
    // Without a property the write is an ordinary member: it reads back but creates no property.
    node->SetProperty("mood", "calm");
    EXPECT_EQ(node->GetProperty("mood"), Value("calm"));
    EXPECT_EQ(node->GetProperties().GetSize(), 1u);
}

// Parameters win over the element's attributes, and z, opacity and visible are not taken from the
// element at all. A y of abc counts as missing and leaves 0, without an error.
TEST(NodeConstruction, ParametersFallBackToTheElementOnlyWhereAllowed) {
    SceneEnvironment env(1000);
    pugi::xml_document doc;
    doc.load_string(
        R"(<widget ax="0.5" ay="1" x="0.25" y="abc" localZ="3" scale="2" visible="false" z="9" opacity="7"/>)");
    NodeParams p;
    p.xml = doc.first_child();
    auto node = Node::Create(p);
    EXPECT_EQ(node->GetId(), "widget");  // no name: the tag
    EXPECT_EQ(node->GetAnchor().x, 0.5);
    EXPECT_EQ(node->GetAnchor().y, 1);
    EXPECT_DOUBLE_EQ(node->GetX(), 0.25);
    EXPECT_DOUBLE_EQ(node->GetY(), 0);  // not a number: missing
    EXPECT_EQ(node->GetLocalZ(), 3);
    EXPECT_EQ(node->GetScale(), 2);
    EXPECT_TRUE(node->IsVisible());  // the attribute is ignored
    EXPECT_EQ(node->GetPixelZ(), 0);
    EXPECT_EQ(node->GetOpacity(), 255);

    doc.load_string(R"(<widget name="named" x="0.25"/>)");
    NodeParams q;
    q.xml = doc.first_child();
    q.x = 0.75;  // the table wins
    // A full anchor beats the separate ax, so the 0.9 below has no effect.
    q.anchor = Vec2{0.1, 0.2};
    q.ax = 0.9;
    q.visible = false;
    auto other = Node::Create(q);
    EXPECT_EQ(other->GetId(), "named");
    EXPECT_DOUBLE_EQ(other->GetX(), 0.75);
    EXPECT_EQ(other->GetAnchor().x, 0.1);
    EXPECT_FALSE(other->IsVisible());
}

// Records the parent seen when the id is written, to show the parent comes first.
class ParentProbe : public Node {
public:
    bool hadParentAtId = false;

protected:
    // The check hangs on the write of position: by then the parent must be set. The write is
    // passed on to Node so that the probe is still set up like a plain node.
    bool WriteProperty(const std::string& name, const Value& v) override {
        if (name == "position") hadParentAtId = GetParent() != nullptr;
        return Node::WriteProperty(name, v);
    }
};

TEST(NodeConstruction, ParentFirstChildrenTakenOverPhysicsBodyCentred) {
    SceneEnvironment env;
    std::vector<bool> bodies;
    // Notes the dynamic flag of each request for a body. The list is captured by reference, so
    // this function must not be called once the test has ended.
    Services().createBody = [&bodies](bool dynamic) {
        bodies.push_back(dynamic);
        return std::make_shared<FakeBody>(dynamic);
    };
    auto root = Node::Create();
    auto probe = std::make_shared<ParentProbe>();
    NodeParams pp;
    pp.parent = root;
    pp.position = std::vector<double>{0.1, 0.2};
    probe->ApplyNodeParameters(pp);
    EXPECT_TRUE(probe->hadParentAtId);

    auto oldParent = Node::Create();
    auto a = Node::Create(), b = Node::Create();
    oldParent->AddChild(a);
    oldParent->AddChild(b);
    NodeParams p;
    // Taking a child over detaches it from its old parent, and the new parent keeps the order of
    // this list, b before a.
    p.children = {b, a};
    p.createPhysicsBody = true;
    p.dynamicPhysicsBody = true;
    // Asking for a body overrides the anchor: the 0, 0 given here becomes 0.5, 0.5.
    p.anchor = Vec2{0, 0};
    auto node = Node::Create(p);
    EXPECT_TRUE(oldParent->GetChildren().empty());
    ASSERT_EQ(node->GetChildren().size(), 2u);
    EXPECT_EQ(node->GetChildren()[0], b);
    EXPECT_EQ(a->GetParent(), node);
    EXPECT_EQ(node->GetAnchor().x, 0.5);
    EXPECT_EQ(node->GetAnchor().y, 0.5);
    EXPECT_EQ(bodies, std::vector<bool>{true});
    ASSERT_TRUE(node->GetPhysicsBody());

    // Switching bodies reaches every body below.
    NodeParams cp;
    cp.parent = node;
    cp.createPhysicsBody = true;
    auto child = Node::Create(cp);
    node->SetBodyEnable(false);
    EXPECT_FALSE(node->GetPhysicsBody()->IsEnabled());
    EXPECT_FALSE(child->GetPhysicsBody()->IsEnabled());
    EXPECT_FALSE(child->GetPhysicsBody()->IsDynamic());
}

// HasAncestor starts at the parent and compares ids, not objects. The node leaf therefore counts
// as below itself, since mid carries the same id, while mid has just World above it. IsInWorld
// holds for leaf although the node named World is two levels up.
TEST(NodeTree, AncestorsAndBackLinks) {
    SceneEnvironment env;
    auto world = Node::Create();
    world->SetId("World");
    auto mid = Node::Create();
    mid->SetId("leaf");
    world->AddChild(mid);
    auto leaf = Node::Create();
    leaf->SetId("leaf");
    mid->AddChild(leaf);
    EXPECT_TRUE(leaf->IsInWorld());
    EXPECT_TRUE(leaf->HasAncestor(*world));
    EXPECT_FALSE(mid->HasAncestor(*leaf));
    EXPECT_TRUE(leaf->HasAncestor(*leaf));  // a node above has the same id
    EXPECT_FALSE(mid->HasAncestor(*mid));
    std::weak_ptr<Node> weakLeaf = leaf;
    // All three handles must be dropped: world owns mid and mid owns leaf, so any one of them left
    // would keep leaf alive.
    leaf.reset();
    world.reset();
    mid.reset();
    EXPECT_TRUE(weakLeaf.expired());  // the parent owned it; nothing leaks through back links
}

TEST(SpriteRect, FractionsAndPixels) {
    SceneEnvironment env;
    SpriteParams p;
    p.file = "sheet.png";  // 512 by 256
    auto sprite = Sprite::Create(p);
    EXPECT_EQ(sprite->GetContentSize().x, 512);
    // Fractions turn into pixels by the texture size: 0.25 * 512 = 128 and 1 * 256 = 256. The
    // content size follows the cut-out, not the whole sheet.
    sprite->SetProperty("rect", Table::List({0.25, 0, 0.25, 1}));
    EXPECT_EQ(sprite->GetPixelRect(), (Rect{128, 0, 128, 256}));
    EXPECT_EQ(ToRect(sprite->GetProperty("rect")), (Rect{0.25, 0, 0.25, 1}));
    EXPECT_EQ(sprite->GetContentSize().x, 128);
    EXPECT_THROW(sprite->SetProperty("rect", Value()), Error);
    // This block would pass silently if nothing were thrown, which is why EXPECT_THROW comes
    // first; here only the message is checked.
    try {
        sprite->SetProperty("rect", Value());
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Cannot set rect to nil.");
    }
    sprite->SetProperty("texture", "panel.png");
    EXPECT_EQ(sprite->GetProperty("texture"), Value("panel.png"));
    // 200 is the width of the whole picture, so a new texture drops the old rect; a quarter of it
    // would be 50.
    EXPECT_EQ(sprite->GetContentSize().x, 200);
}

TEST(SpriteRect, RectOfValues) {
    struct Case {
        Value value;
        Rect rect;
    };
    // Missing x and y default to 0, missing width and height to 1, and an explicit 0 is kept.
    // Inside a table a number may be given as text, but a value that is not a table gives the full
    // rect.
    const std::vector<Case> cases{
        {Table::List({0, 0, 0, 0}), {0, 0, 0, 0}},
        {Table::List({0.5, 0.5}), {0.5, 0.5, 1, 1}},
        {Table::Make({{"x", "0.25"}, {"height", 0}}), {0.25, 0, 1, 0}},
        {Value("0.5"), {0, 0, 1, 1}},
        {Value(), {0, 0, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(ToRect(c.value), c.rect) << c.value.ToString();
}

TEST(LabelText, SizeFontTranslationAndVersion) {
    struct Case {
        double coefficient;
        double size;
        std::string language;
        std::string font;  // given
        int pixels;
        std::string expectedFont;
    };
    // The pixel size is the size times the coefficient, rounded up: 50 * 2 / 3 = 33.3 becomes 34.
    // Japanese takes its own font even when the parameters name another.
    const std::vector<Case> cases{
        {0.5, 50, "en", "", 25, SceneServices::kGameFont},
        {2.0 / 3.0, 50, "en", "", 34, SceneServices::kGameFont},
        {1, 40, "fi", "other.otf", 40, "other.otf"},
        {1, 40, "ja", "other.otf", 40, SceneServices::kJapaneseFont},
    };
    for (const auto& c : cases) {
        SceneEnvironment env(1000, 0.5625, c.coefficient);
        env.language = c.language;
        LabelParams p;
        p.size = c.size;
        if (!c.font.empty()) p.font = c.font;
        auto label = Label::Create(p);
        EXPECT_EQ(label->GetFontPixelSize(), c.pixels) << c.coefficient;
        EXPECT_EQ(label->GetFontFile(), c.expectedFont) << c.language;
    }
    SceneEnvironment env;
    env.translations["hello"] = "Hei";
    pugi::xml_document doc;
    // The text attribute is used as a translation key and wins over the string attribute.
    doc.load_string(R"(<title text="hello" string="ignored"/>)");
    LabelParams p;
    p.xml = doc.first_child();
    auto label = Label::Create(p);
    EXPECT_EQ(label->GetString(), "Hei");
    EXPECT_EQ(label->GetContentSize().x, 30);  // the fake renderer: 10 pixels a byte
    EXPECT_EQ(label->GetContentSize().y, 50);
    label->SetString("hello");  // shown as given, untranslated
    EXPECT_EQ(label->GetString(), "hello");
    LabelParams v;
    v.string = "__FENNOK_VERSION";
    EXPECT_EQ(Label::Create(v)->GetString(), "2.0.3");
}

TEST(SkeletonNode, ScaleActsTwiceAndCallsAreKept) {
    SceneEnvironment env(1000, 0.5625, 2.0 / 3.0);
    pugi::xml_document doc;
    doc.load_string(R"(<finger json="finger.json" atlas="finger.atlas" scale="0.5" timeScale="2"/>)");
    SkeletonParams p;
    p.xml = doc.first_child();
    auto skel = SkeletonAnimation::Create(p);
    EXPECT_EQ(skel->GetJsonFile(), "finger.json");
    EXPECT_EQ(skel->GetAtlasFile(), "finger.atlas");
    // The 0.5 is applied once when the skeleton is loaded and once more as the node's scale, but
    // the coefficient just once: 0.5 * 0.5 * 2 / 3 is about 0.167.
    EXPECT_DOUBLE_EQ(skel->GetLoadScale() * skel->GetScale(), 0.25 * 2.0 / 3.0);
    EXPECT_EQ(skel->GetTimeScale(), 2);
    skel->SetAnimation(0, "idle", true);
    skel->AddAnimation(0, "run", false, 0.5);
    EXPECT_EQ(skel->GetCurrentAnimation(0), "idle");
    EXPECT_TRUE(skel->IsLooping(0));
    // AddAnimation queues behind the current one; the SetAnimation that follows throws the queue
    // away and leaves a single entry.
    EXPECT_EQ(skel->GetTrack(0).size(), 2u);
    skel->SetAnimation(0, "jump", false);
    EXPECT_EQ(skel->GetTrack(0).size(), 1u);
    skel->SetMix("run", "jump", 0.2);
    EXPECT_EQ(skel->GetMix("run", "jump"), 0.2);
    // A mix time holds for one direction only, and a pair that was not set gives 0.
    EXPECT_EQ(skel->GetMix("jump", "run"), 0);
}

class FixedCamera : public Node, public ParallaxCamera {
public:
    double GetCameraX() const override { return 1; }
    double GetCameraY() const override { return 0.5; }
    // Falls below 0 once z passes 1, which is how the test reaches the hidden case.
    double GetScale(double z) const override { return 1 - z; }
    const ParallaxCamera* GetCamera() const override { return this; }
};

TEST(ParallaxNode, WorldValuesFollowTheParentCamera) {
    SceneEnvironment env(1000, 0.75, 1);  // aspect coefficient 0.75
    auto camera = std::make_shared<FixedCamera>();
    ZNodeParams p;
    p.parent = camera;
    p.x = 1.5;
    p.y = 0.25;
    p.z = 0.5;
    auto node = ZNode::Create(p);
    EXPECT_DOUBLE_EQ(node->GetProperty("x").AsNumber(), 1.5);
    EXPECT_DOUBLE_EQ(node->GetProperty("z").AsNumber(), 0.5);
    EXPECT_DOUBLE_EQ(node->GetScale(), 0.5);
    // The node's own place is derived from the camera: (1.5 - 1) * 0.5 = 0.25 across and (-0.5 -
    // 0.25) * 0.5 / 0.75 = -0.5 upward, so a larger world y puts it lower. The property x still
    // gives the world value 1.5.
    EXPECT_DOUBLE_EQ(node->GetX(), (1.5 - 1) * 0.5);
    EXPECT_DOUBLE_EQ(node->GetY(), (-0.5 - 0.25) * 0.5 / 0.75);
    node->SetProperty("z", 2);  // the camera's scale is below 0 there: hidden, scale kept
    EXPECT_FALSE(node->IsVisible());
    EXPECT_DOUBLE_EQ(node->GetScale(), 0.5);
    // A z of 2 turns into local z -200, so a node with a large z is painted early, behind the
    // others.
    EXPECT_EQ(node->GetLocalZ(), -200);
}

TEST(ParallaxNode, IgnoreFlagsComeFromTheElementOnlyWhenTrue) {
    SceneEnvironment env(1000, 0.5625, 1);
    struct Case {
        std::string xml;
        bool ignoreX, ignoreY;
    };
    // Only the exact text true counts; 1 is not taken here, though the scroll view flags accept
    // it. The general attribute sets both axes at once.
    const std::vector<Case> cases{
        {R"(<z ignore-parallax="true"/>)", true, true},
        {R"(<z ignore-parallax-x="true" ignore-parallax-y="1"/>)", true, false},
        {R"(<z ignore-parallax="TRUE"/>)", false, false},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        doc.load_string(c.xml.c_str());
        ZNodeParams p;
        p.xml = doc.first_child();
        p.x = 0.5;
        p.scale = 2;
        auto node = ZNode::Create(p);
        EXPECT_EQ(node->GetProperty("ignoreParallaxX"), Value(c.ignoreX)) << c.xml;
        EXPECT_EQ(node->GetProperty("ignoreParallaxY"), Value(c.ignoreY)) << c.xml;
        // Without a camera an ignored axis takes x times the scale; otherwise it stays where the node
        // parameters put it.
        EXPECT_DOUBLE_EQ(node->GetX(), c.ignoreX ? 1.0 : 0.5) << c.xml;
        EXPECT_DOUBLE_EQ(node->GetProperty("x").AsNumber(), 0.5) << c.xml;
    }
}

TEST(NodeConstruction, EveryClassCarriesItsBoundClass) {
    SceneEnvironment env;
    struct Case {
        NodePtr node;
        std::string boundClass;
    };
    const std::vector<Case> cases{
        {Node::Create(), "Vesk.Node"},
        {Sprite::Create(), "Vesk.Sprite"},
        {Label::Create(), "Vesk.Label"},
        {SkeletonAnimation::Create(), "Vesk.SkeletonAnimation"},
        {ScrollView::Create(), "Vesk.ScrollView"},
        {ZNode::Create(), "Vesk.ZNode"},
        {Button::Create(), "Vesk.Button"},
        {Interface::Create(), "Vesk.Interface"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.node->GetBoundClass(), c.boundClass);
        EXPECT_EQ(c.node->GetProperty("BoundClass"), Value(c.boundClass));
    }
}

TEST(ScrollViewContent, PercentJumpsAndDraggingStayInsideTheContent) {
    SceneEnvironment env;
    ScrollViewParams p;
    p.scrollViewDir = "vertical";
    auto view = ScrollView::Create(p);
    view->SetContentSize({300, 200});
    view->SetInnerContainerSize({300, 600});
    auto item = Node::Create();
    view->AddChild(item);
    // Children added to the view land in its inner container, so they move along when that is
    // shifted.
    EXPECT_EQ(item->GetParent(), view->GetInnerContainer());
    struct Case {
        double percent;
        double innerY;
    };
    // The inner y runs from 200 - 600 = -400 at 0 percent, where the top shows, to 0 at 100
    // percent; 50 gives -200. Percentages outside that range are clamped.
    for (const Case& c : std::vector<Case>{{0, -400}, {50, -200}, {100, 0}, {150, 0}, {-20, -400}}) {
        view->JumpToPercentVertical(c.percent);
        EXPECT_DOUBLE_EQ(view->GetInnerContainer()->GetPixelY(), c.innerY) << c.percent;
    }
    view->JumpToPercentVertical(50);
    EXPECT_DOUBLE_EQ(view->GetPercentVertical(), 50);
    // A drag moves only the allowed axis and stops at the ends.
    ASSERT_TRUE(view->OnTouchBegan({1, 100, 100}));
    // Starting from -200, moving up by 50 gives -150, and the sideways part of the drag is
    // ignored. The next move would go far beyond 0 and stops there.
    view->OnTouchMoved({1, 150, 150});
    EXPECT_DOUBLE_EQ(view->GetInnerContainer()->GetPixelX(), 0);
    EXPECT_DOUBLE_EQ(view->GetInnerContainer()->GetPixelY(), -150);
    view->OnTouchMoved({1, 150, 1000});
    EXPECT_DOUBLE_EQ(view->GetInnerContainer()->GetPixelY(), 0);
    EXPECT_FALSE(view->OnTouchBegan({2, 400, 100}));  // outside the frame
    // The inner container is never smaller than the frame.
    view->SetInnerContainerSize({10, 10});
    EXPECT_EQ(view->GetInnerContainerSize().x, 300);
    EXPECT_EQ(view->GetInnerContainerSize().y, 200);
}

}  // namespace
}  // namespace Vesk
