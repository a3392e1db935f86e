// Numbers in screen descriptions that no screen can use: refused where they are read, so nothing
// below casts them (float-to-int casts of such numbers are undefined behaviour).
#include <gtest/gtest.h>

#include <string>

#include "SceneTestSupport.h"
#include "game/ui/Interface.h"
#include "platform/text/TextRenderer.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using testing::FakeRenderer;
using testing::SceneEnvironment;

// The document belongs to the caller because the params hold only a node that points into it. The
// check is an EXPECT, since ASSERT cannot be used in a function that returns a value.
std::shared_ptr<Interface> Build(pugi::xml_document& doc, const std::string& xml) {
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    InterfaceParams p;
    p.xml = doc.document_element();
    return Interface::Create(p);
}

TEST(DescriptionNumbers, LabelSizesAreRefusedOutsideWhatCanBeDrawn) {
    // 1e300 fits a double but no int, and 1e999 is too large even for a double. 2048 and 2049
    // stand on the two sides of the upper limit.
    struct Case {
        const char* size;
        bool refused;
    } cases[] = {{"1e300", true}, {"1e999", true}, {"-5", true},    {"0", true},
                 {"40", false},   {"1e7", true},   {"2048", false}, {"2049", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        SceneEnvironment env(1000);  // a unit is 1000 pixels, so a size is its pixel size
        testing::LogCapture log;
        pugi::xml_document doc;
        auto screen = Build(doc, std::string(R"(<s><labels><title x="0.5" y="0.5" text="t" size=")") +
                                     c.size + R"("/></labels></s>)");
        auto label = screen->GetLabelByName("title");
        ASSERT_TRUE(label);
        const int pixels = label->GetFontPixelSize();
        // These bounds hold for refused sizes too, so the size the label ends up with can be drawn
        // whatever the description says.
        EXPECT_GE(pixels, 1);
        EXPECT_LE(pixels, platform::TextStyle::kLargestPixelSize);
        if (c.refused) {
            EXPECT_EQ(pixels, 50) << "the default size";
            EXPECT_FALSE(log.Lines().empty());
        } else {
            // Only plain whole numbers get here; std::stoi would stop at the letter and read 1e7
            // as 1.
            EXPECT_EQ(pixels, std::stoi(c.size));
            EXPECT_TRUE(log.Lines().empty());
        }
        // The drawing pass runs as well, so that the size is put to use and not just stored.
        FakeRenderer r;
        screen->Visit(r, Affine{});
    }
}

// The limit: ten million either way is read, anything beyond it is not.
TEST(DescriptionNumbers, PositionsAreReadUpToTenMillion) {
    struct Case {
        const char* x;
        bool kept;
    } cases[] = {{"1e7", true}, {"-1e7", true}, {"10000001", false}, {"1e300", false}, {"-1e999", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        SceneEnvironment env(1000);
        testing::LogCapture log;
        pugi::xml_document doc;
        auto screen = Build(
            doc, std::string(R"(<s><sprites><a x=")") + c.x + R"(" y="0.5" file="sun.png"/></sprites></s>)");
        auto sprite = screen->GetSpriteByName("a");
        ASSERT_TRUE(sprite);
        // A refused x leaves the sprite at 0. None of the cases is 0 itself, so a non-zero x means
        // the number was read.
        EXPECT_EQ(sprite->GetX() != 0, c.kept);
        // A kept number must log nothing, and a refused one must leave a message.
        EXPECT_EQ(log.Lines().empty(), c.kept);
        FakeRenderer r;
        screen->Visit(r, Affine{});
    }
}

// A clipping scroll view far off the screen still gives the renderer a scissor box it can take.
TEST(DescriptionNumbers, ClippingScrollViewFarAwayDrawsWithoutOverflow) {
    SceneEnvironment env(1000);
    pugi::xml_document doc;
    auto screen = Build(doc, R"(<s><scrollViews><list x="1e300" y="0" clippingEnabled="true">
        <sprites><a x="0" y="0" file="sun.png"/></sprites></list></scrollViews></s>)");
    auto list = screen->GetScrollViewByName("list");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetX(), 0) << "the refused x";
    // The product is too large for a double and becomes infinity.
    list->SetProperty("x", Value(1e300 * 1e300));
    EXPECT_EQ(list->GetX(), 0) << "not finite, refused as a property too";
    list->SetProperty("pixelX", Value(1e15));  // far, but finite: the box is bounded
    FakeRenderer r;
    screen->Visit(r, Affine{});
    // With no box recorded, the loop below would check nothing and pass.
    ASSERT_FALSE(r.scissorCalls.empty());
    // Each value is widened before std::abs because the smallest int has no positive counterpart
    // that fits an int.
    for (const auto& box : r.scissorCalls)
        for (int v : box) EXPECT_LE(std::abs(static_cast<long long>(v)), 2000000000LL);
}

TEST(DescriptionNumbers, TextRendererRefusesSizesItCannotDraw) {
    testing::LogCapture log;
    platform::Image out;
    // Zero, a negative size, one step past the limit, and 1 << 30, which is 1073741824 and still
    // fits an int.
    for (int size : {0, -3, platform::TextStyle::kLargestPixelSize + 1, 1 << 30}) {
        SCOPED_TRACE(size);
        platform::TextStyle style;
        style.fontFile = testing::SourcePath("data/game/fonts/missing-on-purpose.ttf");
        style.pixelSize = size;
        EXPECT_FALSE(platform::GetTextRenderer().RenderText("Ready", style, out));
    }
    platform::TextStyle wide;
    wide.maxWidth = -1;
    EXPECT_FALSE(platform::GetTextRenderer().RenderText("Ready", wide, out));
    // Four sizes and one negative width make five refusals, with one log line each.
    ASSERT_EQ(log.Lines().size(), 5u);
    EXPECT_TRUE(log.Lines()[0].starts_with("TextRenderer: refused to draw text at size 0"));
}

}  // namespace
}  // namespace Vesk
