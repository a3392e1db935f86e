/*
 * Draws small node trees into a FakeRenderer and compares the recorded quads, textures, shaders
 * and scissor boxes with values worked out by hand. Each test sets up a SceneEnvironment before it
 * makes nodes, calls Visit with a starting transform and reads r.drawn, which lists the draws in
 * painting order. A renderer keeps its records between visits, so a test that visits more than
 * once either clears them or counts on the sum.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "game/ui/Interface.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using testing::FakeRenderer;
using testing::SceneEnvironment;

// Gives the first draw of a texture or null, so callers assert on it before use. The pointer leads
// into r.drawn and holds only until that list changes.
const testing::FakeRenderer::Drawn* Find(const FakeRenderer& r, const std::string& texture) {
    for (const auto& d : r.drawn)
        if (d.texture == texture) return &d;
    return nullptr;
}

TEST(Draw, SpritesAreQuadsAtTheirPixelPlaces) {
    SceneEnvironment env(1000);
    auto root = Node::Create();
    SpriteParams p;
    p.parent = root;
    p.file = "sheet.png";  // 512 by 256
    // Fractions of the texture: u from 0.5 to 1 and v from 0 to 0.5, which is 256 by 128 pixels.
    p.rect = Rect{0.5, 0, 0.5, 0.5};
    p.anchor = Vec2{0.5, 0.5};
    p.x = 0.5;
    p.y = 0.25;
    p.scale = 2;
    p.opacity = 128;
    auto sprite = Sprite::Create(p);
    SpriteParams cp;
    cp.parent = sprite;
    cp.file = "sun.png";  // 64 by 64, at (10, 20) inside the scaled sprite
    cp.x = 0.01;
    cp.y = 0.02;
    cp.opacity = 128;
    Sprite::Create(cp);

    FakeRenderer r;
    r.BeginFrame({});
    root->Visit(r, Affine{});
    ASSERT_EQ(r.drawn.size(), 2u);
    const auto& q = r.drawn[0].quad;
    // 256 by 128 shown at scale 2 around (500, 250).
    struct Corner {
        float x, y, u, v;
    };
    // Corners run counterclockwise from the lower left. The width is 256 * 2 = 512, so x spans 500
    // - 256 = 244 to 756; v falls as y rises, which keeps the picture upright.
    const std::vector<Corner> corners{
        {244, 122, 0.5f, 0.5f}, {756, 122, 1, 0.5f}, {756, 378, 1, 0}, {244, 378, 0.5f, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q[i].x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(q[i].y, corners[i].y) << i;
        EXPECT_FLOAT_EQ(q[i].u, corners[i].u) << i;
        EXPECT_FLOAT_EQ(q[i].v, corners[i].v) << i;
    }
    EXPECT_EQ(q[0].color.a, 128);
    const auto& child = r.drawn[1].quad;
    // The child starts from the parent's lower left corner, not from its anchor, and both its
    // offset and its size take the parent's scale of 2.
    EXPECT_FLOAT_EQ(child[0].x, 244 + 2 * 10);
    EXPECT_FLOAT_EQ(child[0].y, 122 + 2 * 20);
    EXPECT_FLOAT_EQ(child[2].x, 244 + 2 * (10 + 64));
    EXPECT_EQ(child[0].color.a, 64);  // opacity cascades: half of half
}

// Children with a negative local z are painted before their parent, the others after it in rising
// z. Equal values keep the order in which they were added, so b comes before a.
TEST(Draw, OrderFollowsLocalZThenArrivalAndHiddenOrMaskedNodesDrawNothing) {
    SceneEnvironment env;
    auto root = Sprite::Create([] {
        SpriteParams p;
        p.file = "root.png";
        return p;
    }());
    auto add = [&](const std::string& file, double z) {
        SpriteParams p;
        p.file = file;
        auto s = Sprite::Create(p);
        root->AddChild(s, z);
        return s;
    };
    add("b.png", 1);
    add("under.png", -1);
    add("a.png", 1);
    add("top.png", 5);
    add("hidden.png", 2)->SetVisible(false);
    add("otherCamera.png", 3)->SetCameraMask(2);
    FakeRenderer r;
    root->Visit(r, Affine{});
    std::vector<std::string> order;
    for (const auto& d : r.drawn) order.push_back(d.texture);
    EXPECT_EQ(order, (std::vector<std::string>{"under.png", "root.png", "b.png", "a.png", "top.png"}));
    r.drawn.clear();
    // The root lacks bit 2 and is not painted, yet the walk still goes on to its children.
    root->Visit(r, Affine{}, 1, 2);  // the second camera draws only what carries its bit
    ASSERT_EQ(r.drawn.size(), 1u);
    EXPECT_EQ(r.drawn[0].texture, "otherCamera.png");
}

TEST(Draw, ScreenWidgetsLandWhereTheDescriptionPutsThemAndScrollViewsClip) {
    SceneEnvironment env(1000);
    auto doc = Interface::LoadDescription(testing::SourcePath("data/game/res/test-screens/nested.xml"));
    ASSERT_TRUE(doc);
    InterfaceParams p;
    p.xml = doc->document_element();
    // An explicit 0 replaces the y of the root element, which would lift the whole screen.
    p.y = 0;
    auto screen = Interface::Create(p);
    auto list = screen->GetScrollViewByName("list");
    list->SetContentSize({300, 200});
    list->SetInnerContainerSize({300, 600});
    list->JumpToPercentVertical(0);  // the top of the content shows

    FakeRenderer r;
    screen->Visit(r, Affine::Scale(0.5, 0.5));  // the target is half the design size
    const auto* relative = Find(r, "icon.png");
    ASSERT_TRUE(relative);
    // The first icon: panel at (250, 140.625) design pixels, icon at (500, 281.25) inside it.
    EXPECT_FLOAT_EQ(relative->quad[0].x, 0.5f * (250 + 500));
    EXPECT_FLOAT_EQ(relative->quad[0].y, 0.5f * (140.625f + 281.25f));

    // The scroll view at (100, 56.25) clips its button to its frame in target pixels.
    const auto* deep = Find(r, "btn.png");
    ASSERT_TRUE(deep);
    std::vector<const FakeRenderer::Drawn*> clipped;
    for (const auto& d : r.drawn)
        if (!d.scissor.empty()) clipped.push_back(&d);
    ASSERT_EQ(clipped.size(), 1u);
    // In target pixels the frame reaches from 28.125 to 128.125 in height; rounding outward gives
    // 28 and 129, hence a height of 101 and not 100.
    EXPECT_EQ(clipped[0]->scissor, (std::vector<int>{50, 28, 150, 101}));
    // The inner container sits 400 pixels low to show its top; the button is placed in screen units.
    EXPECT_FLOAT_EQ(clipped[0]->quad[0].y, 0.5f * (56.25f - 400 + 56.25f));
    EXPECT_TRUE(r.scissorCalls.back().empty());  // cleared afterwards
}

TEST(Draw, LabelTexturesAreMadeOnceUntilTheTextChanges) {
    SceneEnvironment env;
    LabelParams p;
    p.string = "Hello";
    p.anchor = Vec2{0.5, 0.5};
    auto label = Label::Create(p);
    FakeRenderer r;
    for (int frame = 0; frame < 3; ++frame) label->Visit(r, Affine{});
    EXPECT_EQ(r.texturesCreated, 1);
    ASSERT_EQ(r.drawn.size(), 3u);
    EXPECT_FLOAT_EQ(r.drawn[0].quad[0].x, -25);  // 50 wide, centred
    label->SetString("Hello");
    label->Visit(r, Affine{});
    EXPECT_EQ(r.texturesCreated, 1);
    label->SetString("Hei");
    label->Visit(r, Affine{});
    EXPECT_EQ(r.texturesCreated, 2);
    EXPECT_EQ(label->GetContentSize().x, 30);
}

TEST(Draw, GreyedButtonPicturesUseTheGreyProgram) {
    SceneEnvironment env;
    ButtonParams p;
    p.normal.image = "play.png";
    auto button = Button::Create(p);
    FakeRenderer r;
    button->Deactivate();
    button->Visit(r, Affine{});
    button->Activate();
    button->Visit(r, Affine{});
    ASSERT_EQ(r.drawn.size(), 2u);
    EXPECT_EQ(r.drawn[0].shader, "grey");
    EXPECT_EQ(r.drawn[1].shader, "normal");
}

}  // namespace
}  // namespace Vesk
