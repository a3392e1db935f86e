/*
 * Builds screens from XML descriptions and checks which widgets come out, where they are placed,
 * how they are looked up and what is logged or thrown when something is wrong. Load reads one of
 * the test screens into a document and hands its root element to Interface::Create; some tests
 * parse inline XML instead. Expected places rest on the default SceneEnvironment, with 1000 pixels
 * a unit and a screen 0.5625 units high. Bad content is logged and the screen still stands,
 * whereas a failed lookup throws an Error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/core/Error.h"
#include "game/ui/Interface.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using testing::SceneEnvironment;

// The document goes back through doc because p.xml is only a handle into it: the caller must keep
// it alive for as long as elements are read. Null means the file could not be loaded, so tests
// assert on the result.
std::shared_ptr<Interface> Load(const std::string& file, std::shared_ptr<pugi::xml_document>& doc) {
    doc = Interface::LoadDescription(testing::SourcePath("data/game/res/test-screens/" + file));
    if (!doc) return nullptr;
    InterfaceParams p;
    p.xml = doc->document_element();
    return Interface::Create(p);
}

template <typename T>
std::vector<std::string> Ids(const std::vector<std::shared_ptr<T>>& list) {
    std::vector<std::string> ids;
    for (const auto& n : list) ids.push_back(n->GetId());
    return ids;
}

TEST(Interface, ContainersAreBuiltInFixedOrderWithDocumentOrderInside) {
    SceneEnvironment env;
    std::shared_ptr<pugi::xml_document> doc;
    auto screen = Load("order.xml", doc);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->GetId(), "orderScreen");
    EXPECT_EQ(Ids(screen->GetButtons()), (std::vector<std::string>{"play", "backButton"}));
    EXPECT_EQ(Ids(screen->GetSprites()), (std::vector<std::string>{"background", "panel"}));
    EXPECT_EQ(Ids(screen->GetScrollViews()), (std::vector<std::string>{"list"}));
    EXPECT_EQ(Ids(screen->GetLabels()), (std::vector<std::string>{"title", "subtitle"}));
    // The children are the four lists joined: buttons first, then sprites, scroll views and
    // labels, each in its own order.
    EXPECT_EQ(Ids(screen->GetChildren()), (std::vector<std::string>{"play", "backButton", "background",
                                                                    "panel", "list", "title", "subtitle"}));
}

// Buttons are built ahead of sprites, so what is painted on top has to come from local z. Widgets
// of different kinds can share a value, as play, panel and title do with 1; such ties fall back on
// the order of the child list.
TEST(Interface, DrawOrderComesFromZOnly) {
    SceneEnvironment env;
    std::shared_ptr<pugi::xml_document> doc;
    auto screen = Load("order.xml", doc);
    ASSERT_TRUE(screen);
    struct Case {
        std::string id;
        double localZ;
    };
    for (const Case& c : std::vector<Case>{{"play", 1}, {"backButton", 4}, {"panel", 1}, {"title", 1}}) {
        auto node = screen->GetChildByName(c.id);
        ASSERT_TRUE(node) << c.id;
        EXPECT_EQ(node->GetLocalZ(), c.localZ) << c.id;
    }
}

TEST(Interface, ScrollViewFlagsTakeOnlyTrueAndOne) {
    SceneEnvironment env;
    std::shared_ptr<pugi::xml_document> doc;
    auto screen = Load("order.xml", doc);
    ASSERT_TRUE(screen);
    auto list = screen->GetScrollViewByName("list");
    EXPECT_FALSE(list->IsBounceEnabled());  // "TRUE"
    EXPECT_TRUE(list->IsClippingEnabled());
    EXPECT_EQ(list->GetDirection(), ScrollView::Direction::Vertical);
    auto nested = Load("nested.xml", doc);
    EXPECT_TRUE(nested->GetScrollViewByName("list")->IsClippingEnabled());  // "1"
    EXPECT_EQ(nested->GetScrollViewByName("list")->GetDirection(), ScrollView::Direction::Both);
}

TEST(Interface, ReferenceSizeSwitchesToTheScreenForTheRestOfAParent) {
    SceneEnvironment env;  // 1000 pixels a unit, top 0.5625; panel.png is 200 by 100 pixels
    std::shared_ptr<pugi::xml_document> doc;
    auto screen = Load("nested.xml", doc);
    ASSERT_TRUE(screen);
    const double top = 0.5625;
    struct Case {
        std::string kind, id;
        double x, y;  // normalized, in the parent
        std::string parent;
    };
    // Places are fractions of a reference size. With the screen as reference, 0.5 gives x 0.5 and
    // y 0.5 * 0.5625 = 0.28125; with the frame of 0.2 by 0.1 units it gives 0.1 and 0.05. Once a
    // widget switches the reference to the screen, later siblings keep it, even those of another
    // kind such as relative and caption.
    const std::vector<Case> cases{
        {"sprite", "panel", 0.25, 0.25 * top, "nested"},
        // The first button has no useRelative: every later widget of the panel uses the screen.
        {"button", "first", 0.5, 0.5 * top, "panel"},
        {"button", "second", 0.5, 0.5 * top, "panel"},
        {"sprite", "relative", 0.5, 0.5 * top, "panel"},
        // In the frame the first widget is relative to the frame's 0.2 by 0.1 units.
        {"sprite", "inner", 0.1, 0.05, "frame"},
        {"sprite", "plain", 0.5, 0.5 * top, "frame"},
        {"sprite", "afterPlain", 0.5, 0.5 * top, "frame"},
        {"label", "caption", 0.5, 0.5 * top, "frame"},
        {"sprite", "badge", 0, 0, "caption"},
    };
    for (const auto& c : cases) {
        // A lookup finds just its own kind, so the kind has to pick the method. For an unlisted
        // kind the node stays null and the assertion below stops the test.
        NodePtr node;
        if (c.kind == "sprite") node = screen->GetSpriteByName(c.id);
        if (c.kind == "button") node = screen->GetButtonByName(c.id);
        if (c.kind == "label") node = screen->GetLabelByName(c.id);
        ASSERT_TRUE(node) << c.id;
        EXPECT_NEAR(node->GetX(), c.x, 1e-12) << c.id;
        EXPECT_NEAR(node->GetY(), c.y, 1e-12) << c.id;
        ASSERT_TRUE(node->GetParent()) << c.id;
        EXPECT_EQ(node->GetParent()->GetId(), c.parent) << c.id;
    }
}

TEST(Interface, ScreenYIsAFractionOfTheScreenHeight) {
    SceneEnvironment env;
    std::shared_ptr<pugi::xml_document> doc;
    auto screen = Load("nested.xml", doc);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->GetId(), "nested");
    EXPECT_NEAR(screen->GetY(), 0.5625, 1e-12);
    InterfaceParams p;
    p.xml = doc->document_element();
    p.y = 0.5;  // the table wins over the root's attribute
    EXPECT_NEAR(Interface::Create(p)->GetY(), 0.5 * 0.5625, 1e-12);
}

TEST(Interface, LookupsSearchEveryDepthAndMissingWidgetsRaiseExactMessages) {
    SceneEnvironment env;
    std::shared_ptr<pugi::xml_document> doc;
    auto screen = Load("nested.xml", doc);
    ASSERT_TRUE(screen);
    // The button is found from the screen although it lies inside the scroll view, because nested
    // widgets are registered with the screen itself.
    auto deep = screen->GetButtonByName("deep");
    EXPECT_TRUE(deep->HasAncestor("list"));
    EXPECT_TRUE(screen->GetButtonByName("first")->HasAncestor("panel"));

    struct Case {
        std::function<void()> lookup;
        std::string message;
    };
    // A name that exists but belongs to another kind fails like an unknown one. The empty name is
    // looked up as well and leaves two spaces in its message.
    const std::vector<Case> cases{
        {[&] { screen->GetButtonByName("nope"); }, "Button named: nope did not found from Interface: nested"},
        {[&] { screen->GetSpriteByName("first"); },
         "Sprite named: first did not found from Interface: nested"},
        {[&] { screen->GetScrollViewByName("panel"); },
         "Scroll view named: panel did not found from Interface: nested"},
        {[&] { screen->GetLabelByName(""); }, "Label named:  did not found from Interface: nested"},
    };
    for (const auto& c : cases) {
        try {
            c.lookup();
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A screen without a name is named after its root's tag.
    auto order = Load("order.xml", doc);
    try {
        order->GetLabelByName("x");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Label named: x did not found from Interface: orderScreen");
    }
}

// Lists given in the parameters are taken as they are: the button can be found by name, but it is
// not made a child of the screen, so the lists and the tree can differ.
TEST(Interface, StartingListsAreKeptAndWithoutDescriptionNothingIsBuilt) {
    SceneEnvironment env;
    InterfaceParams p;
    auto extra = Button::Create();
    extra->SetId("extra");
    p.buttons = {extra};
    auto screen = Interface::Create(p);
    EXPECT_EQ(screen->GetButtons().size(), 1u);
    EXPECT_EQ(screen->GetButtonByName("extra"), extra);
    EXPECT_TRUE(screen->GetChildren().empty());
}

TEST(Interface, BrokenOrMissingDescriptionsAreRefusedWithALine) {
    testing::LogCapture log;
    testing::TempDir dir;
    std::string broken = (dir.Path() / "broken.xml").string();
    {
        FILE* f = std::fopen(broken.c_str(), "w");
        // The text ends inside a tag, so the parser has to reject it. Closing the file before
        // loading makes sure the buffered text is on disk.
        std::fputs("<screen><buttons><a x=\"1\"", f);
        std::fclose(f);
    }
    EXPECT_EQ(Interface::LoadDescription(broken), nullptr);
    EXPECT_EQ(Interface::LoadDescription((dir.Path() / "missing.xml").string()), nullptr);
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(Interface, DefaultButtonListenerLogsPressedOnTouchEnded) {
    SceneEnvironment env;
    std::shared_ptr<pugi::xml_document> doc;
    auto screen = Load("order.xml", doc);
    ASSERT_TRUE(screen);
    screen->SetSceneRoot(true);
    auto play = screen->GetButtonByName("play");
    // play.png is 100 by 50 pixels with its lower left corner at (500, 281.25).
    testing::LogCapture log;
    // The point lies inside the button, which covers x 500 to 600 and y 281.25 to 331.25. The log
    // capture starts just before, so lines from loading do not count.
    env.dispatcher.DispatchTouch(TouchPhase::Began, {1, 550, 300});
    EXPECT_NEAR(play->GetSprite()->GetScale(), 1.1, 1e-12);  // zoom "1"
    env.dispatcher.DispatchTouch(TouchPhase::Ended, {1, 550, 300});
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Pressed: play"});
}

TEST(Interface, WidgetsWithoutPlacesAndTooDeepNestingAreLoggedNotFatal) {
    SceneEnvironment env;
    testing::LogCapture log;
    pugi::xml_document doc;
    doc.load_string(R"(<broken><sprites><nowhere file="a.png"/></sprites></broken>)");
    InterfaceParams p;
    p.xml = doc.document_element();
    auto screen = Interface::Create(p);
    // A widget without a usable place is still built and registered, at 0.
    EXPECT_EQ(screen->GetSpriteByName("nowhere")->GetX(), 0);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"Interface broken: widget nowhere needs numbers in x and y"});

    // One level more than allowed: the deepest sprite is refused, the rest stand.
    std::string xml = "<deep>";
    // The loop runs from 0 to kMaxDepth inclusive, which nests 65 sprites when the limit is 64:
    // s64 is refused and 64 remain. The closing tags are written in falling order to match.
    for (int i = 0; i <= Interface::kMaxDepth; ++i)
        xml += "<sprites><s" + std::to_string(i) + R"( x="0" y="0">)";
    for (int i = Interface::kMaxDepth; i >= 0; --i) xml += "</s" + std::to_string(i) + "></sprites>";
    xml += "</deep>";
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    log.Clear();
    p.xml = doc.document_element();
    auto deep = Interface::Create(p);
    // GetSprites is a flat list over all depths; the screen's direct children would give just s0.
    EXPECT_EQ(deep->GetSprites().size(), static_cast<std::size_t>(Interface::kMaxDepth));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("nested deeper than 64"), std::string::npos);
}

}  // namespace
}  // namespace Vesk

namespace Vesk {
namespace {

// A colour needs exactly three numbers from 0 to 255. Anything else is refused as a whole and
// leaves the label white: 300 is not clamped, unlike in the color property of a node, and a fourth
// number is not taken as alpha.
TEST(Interface, LabelColourAttribute) {
    SceneEnvironment env;
    struct Case {
        const char* colour;
        platform::Color expected;
        bool refused;
    };
    const platform::Color white{255, 255, 255, 255};
    for (const Case& c : std::vector<Case>{{"120 96 64", {120, 96, 64, 255}, false},
                                           {"0 0 255", {0, 0, 255, 255}, false},
                                           {"300 0 0", white, true},
                                           {"-1 0 0", white, true},
                                           {"1 2", white, true},
                                           {"1 2 3 4", white, true},
                                           {"red", white, true}}) {
        testing::LogCapture log;
        pugi::xml_document doc;
        const std::string xml = std::string("<s><labels><t x=\"0\" y=\"0\" text=\"hi\" color=\"") + c.colour +
                                "\"/></labels></s>";
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        InterfaceParams p;
        p.xml = doc.document_element();
        auto screen = Interface::Create(p);
        const platform::Color got = screen->GetLabelByName("t")->GetStyle().color;
        EXPECT_EQ(got.r, c.expected.r) << c.colour;
        EXPECT_EQ(got.g, c.expected.g) << c.colour;
        EXPECT_EQ(got.b, c.expected.b) << c.colour;
        // The presence of the log line is compared with refused, so an accepted colour that is
        // logged as refused fails too.
        EXPECT_EQ(log.Contains(std::string("Label: colour refused: ") + c.colour), c.refused) << c.colour;
    }
}

}  // namespace
}  // namespace Vesk
