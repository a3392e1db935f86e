/*
 * Measures labels drawn by the real text renderer: a text has to shrink or wrap into its box, bad
 * box and outline values have to be refused, and an outline has to enlarge the image. SetUp points
 * the shared services at the renderer and at a pass-through translation before FromXml builds a
 * label from one element. A test whose first label has no width skips itself, since without the
 * font there is nothing to measure.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

#include "engine/meta/Units.h"
#include "game/ui/Label.h"
#include "game/ui/SceneServices.h"
#include "platform/files/FileUtils.h"
#include "platform/text/TextRenderer.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// Labels drawn by the real text renderer with the game's font, at the 1080-line scale.
class LabelFitTest : public ::testing::Test {
protected:
    // The services and search paths are shared, so they are cleared before being filled and again
    // in TearDown; otherwise the state of one test would reach the next. 1920 pixels times 0.5625
    // gives the 1080 lines.
    void SetUp() override {
        ResetServices();
        Units::Set(1920, 0.5625, 1);
        platform::ClearSearchPaths();
        platform::AddDefaultSearchRoots();  // the fonts are put in place by the build
        Services().textRenderer = &platform::GetTextRenderer();
        Services().translate = [](const std::string& key) { return key; };
    }
    void TearDown() override {
        ResetServices();
        platform::ClearSearchPaths();
    }
    // Loading replaces the tree in doc_, so an element handle from an earlier call must not be
    // used after the next one.
    std::shared_ptr<Label> FromXml(const std::string& element) {
        doc_.load_string(element.c_str());
        LabelParams p;
        p.xml = doc_.document_element();
        return Label::Create(p);
    }
    pugi::xml_document doc_;
};

TEST_F(LabelFitTest, ATextWiderThanItsBoxShrinksOrWrapsIntoIt) {
    const std::string longText = "Aloita alusta ja juokse nopeammin kuin koskaan ennen";
    const std::string shortText = "Aloita alusta ja juokse";
    auto free = FromXml("<l text=\"" + shortText + "\" size=\"50\"/>");
    if (free->GetImage().width <= 0) GTEST_SKIP() << "no game font here";
    // The text has to be wider than 400 without a box, or the shrinking case would prove nothing.
    ASSERT_GT(free->GetImage().width, 400);

    struct Case {
        const std::string* text;
        const char* attributes;
        double width, height;
        bool moreLines;  // taller than one line: wrapped
    } cases[] = {
        {&shortText, "width=\"400\"", 400, 0, false},
        {&longText, "width=\"400\" height=\"200\" fit=\"wrap\"", 400, 200, true},
    };
    for (const auto& c : cases) {
        testing::LogCapture log;
        auto label = FromXml("<l text=\"" + *c.text + "\" size=\"50\" " + c.attributes + "/>");
        EXPECT_DOUBLE_EQ(label->GetBoxWidth(), c.width) << c.attributes;
        EXPECT_LE(label->GetImage().width, c.width + 0.5) << c.attributes;
        if (c.height > 0) {
            EXPECT_LE(label->GetImage().height, c.height + 0.5) << c.attributes;
        }
        // One and a half times the height of a single line parts the two cases: a shrunk text
        // stays below it, a wrapped one passes it.
        EXPECT_EQ(label->GetImage().height > free->GetImage().height * 1.5, c.moreLines) << c.attributes;
        EXPECT_FALSE(label->Overflows()) << c.attributes;
        EXPECT_FALSE(log.Contains("Label l: \"" + *c.text + "\" does not fit its box"));
    }
    // A text that fits is drawn at its own size, and a new text is fitted afresh.
    auto fits = FromXml("<l text=\"Go\" size=\"50\" width=\"400\"/>");
    const int goWidth = fits->GetImage().width;
    fits->SetString(shortText);
    EXPECT_LE(fits->GetImage().width, 400.5);
    fits->SetString("Go");
    EXPECT_EQ(fits->GetImage().width, goWidth);
}

TEST_F(LabelFitTest, ATextThatCannotFitIsReportedAndABadBoxRefused) {
    {
        testing::LogCapture log;
        auto label = FromXml("<l text=\"Paikoillanne valmiit\" size=\"80\" width=\"40\"/>");
        // Skipping returns from the whole test, so the refusals below are not run without the font
        // either.
        if (label->GetImage().width <= 0) GTEST_SKIP() << "no game font here";
        EXPECT_TRUE(label->Overflows());
        EXPECT_TRUE(log.Contains("Label l: \"Paikoillanne valmiit\" does not fit its box"));
    }
    struct Case {
        const char* attributes;
        const char* line;
    } refused[] = {
        {"width=\"-5\"", "Label: box width refused"},
        {"width=\"9000\"", "Label: box width refused"},
        {"height=\"0\"", "Label: box height refused"},
        {"outline=\"300 0 0\"", "Label: outline refused: 300 0 0"},
        {"outline=\"1 2\"", "Label: outline refused: 1 2"},
    };
    for (const auto& c : refused) {
        testing::LogCapture log;
        auto label = FromXml(std::string("<l text=\"x\" ") + c.attributes + "/>");
        EXPECT_TRUE(log.Contains(c.line)) << c.attributes;
        // 0 means that no width limit is set: a refused width leaves none behind, and the other
        // rows give no width.
        EXPECT_DOUBLE_EQ(label->GetBoxWidth(), 0) << c.attributes;
    }
}

TEST_F(LabelFitTest, AnOutlineFramesTheText) {
    auto plain = FromXml("<l text=\"Ready\" size=\"50\"/>");
    if (plain->GetImage().width <= 0) GTEST_SKIP() << "no game font here";
    auto outlined = FromXml("<l text=\"Ready\" size=\"50\" outline=\"64 40 24\" outlineSize=\"6\"/>");
    EXPECT_EQ(outlined->GetStyle().outlineSize, 6);
    EXPECT_EQ(outlined->GetStyle().outlineColor.r, 64);
    // The outline takes 6 pixels on each side, which adds 12 to the width.
    EXPECT_EQ(outlined->GetImage().width, plain->GetImage().width + 12);
}

}  // namespace
}  // namespace Vesk
