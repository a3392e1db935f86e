#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "ScreenTestSupport.h"

namespace Vesk {
namespace {

using platform::Color;
using platform::Image;
using testing::PixelBox;
using testing::PixelUp;
using namespace testing::colors;

// Within 3 of the wanted value on every channel (GL may round a step differently).
::testing::AssertionResult Near(const Image& frame, int x, int y, Color want) {
    Color got = PixelUp(frame, x, y);
    auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
    if (near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at (" << x << ", " << y << ") got " << int(got.r) << "," << int(got.g) << "," << int(got.b)
           << ", want " << int(want.r) << "," << int(want.g) << "," << int(want.b);
}

// The first and last pixel of a row (or column) close to a colour; -1 when none is.
struct Span {
    int first = -1, last = -1;
};
Span RowRun(const Image& frame, int y, int from, int to, Color c) {
    Span run;
    for (int x = from; x < to; ++x)
        if (testing::ColorDistance(PixelUp(frame, x, y), c) < 30) {
            if (run.first < 0) run.first = x;
            run.last = x;
        }
    return run;
}
Span ColumnRun(const Image& frame, int x, int from, int to, bool (*match)(Color)) {
    Span run;
    for (int y = from; y < to; ++y)
        if (match(PixelUp(frame, x, y))) {
            if (run.first < 0) run.first = y;
            run.last = y;
        }
    return run;
}
bool NotClear(Color c) {
    return testing::ColorDistance(c, kClear) > 30;
}
bool PanelColour(Color c) {
    return testing::ColorDistance(c, kPanelTop) < 30 || testing::ColorDistance(c, kPanelBottom) < 30;
}

// Pixels of a box that stand out from the clear colour: the ink of a text.
int Ink(const Image& frame, const PixelBox& box) {
    int inked = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            if (testing::ColorDistance(PixelUp(frame, x, y), kClear) > 60) ++inked;
    return inked;
}

// Pixels that differ between a box of one frame and a box of the same size of another, at the
// best alignment within one pixel (scaled text lands on fractional pixels).
int Differing(const Image& a, const PixelBox& boxA, const Image& b, const PixelBox& boxB) {
    int best = INT_MAX;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int differ = 0;
            for (int y = 0; y < boxA.Height(); ++y)
                for (int x = 0; x < boxA.Width(); ++x) {
                    int bx = boxB.x0 + x + dx, by = boxB.y0 + y + dy;
                    Color cb =
                        bx >= 0 && by >= 0 && bx < b.width && by < b.height ? PixelUp(b, bx, by) : kClear;
                    if (testing::ColorDistance(PixelUp(a, boxA.x0 + x, boxA.y0 + y), cb) > 90) ++differ;
                }
            best = std::min(best, differ);
        }
    return best;
}

// How a glyph cell's ink spreads over a grid of blocks: brightness above the clear colour summed
// per block. Unlike single pixels this hardly moves when a scaled text lands half a pixel off.
std::vector<double> Signature(const Image& frame, const PixelBox& box, int grid = 6) {
    std::vector<double> blocks(static_cast<std::size_t>(grid * grid), 0.0);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            Color c = PixelUp(frame, x, y);
            double excess = std::max(0.0, (c.r + c.g + c.b) / 3.0 - (kClear.r + kClear.g + kClear.b) / 3.0);
            int bx = (x - box.x0) * grid / box.Width(), by = (y - box.y0) * grid / box.Height();
            blocks[static_cast<std::size_t>(by * grid + bx)] += excess;
        }
    return blocks;
}

// 0 for cells inked alike, up to 1 for cells inked in different places.
double ShapeDistance(const Image& frame, const PixelBox& a, const PixelBox& b) {
    auto sa = Signature(frame, a), sb = Signature(frame, b);
    double diff = 0, total = 0;
    for (std::size_t i = 0; i < sa.size(); ++i) {
        diff += std::abs(sa[i] - sb[i]);
        total += sa[i] + sb[i];
    }
    return total > 0 ? diff / total : 0;
}

// The box split into `n` equal cells side by side (one per full-width glyph).
std::vector<PixelBox> Cells(const PixelBox& box, int n) {
    std::vector<PixelBox> cells;
    int w = box.Width() / n;
    for (int i = 0; i < n; ++i) cells.push_back({box.x0 + i * w, box.y0, box.x0 + (i + 1) * w, box.y1});
    return cells;
}

PixelBox Union(const PixelBox& a, const PixelBox& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

void ExpectBox(const PixelBox& got, const PixelBox& want, const char* what) {
    EXPECT_TRUE(std::abs(got.x0 - want.x0) <= 1 && std::abs(got.y0 - want.y0) <= 1 &&
                std::abs(got.x1 - want.x1) <= 1 && std::abs(got.y1 - want.y1) <= 1)
        << what << ": (" << got.x0 << ", " << got.y0 << ") to (" << got.x1 << ", " << got.y1 << "), want ("
        << want.x0 << ", " << want.y0 << ") to (" << want.x1 << ", " << want.y1 << ")";
}

class ScreenScreenshot : public testing::GlScreenTest {
protected:
    // The screen as its owner would set it up: the scroll view's frame and content, and one button
    // that cannot be used yet.
    std::shared_ptr<Interface> Build() {
        if (!doc_) doc_ = Description("screenshot.xml");
        InterfaceParams p;
        p.xml = doc_->document_element();
        p.parent = scene_;
        auto screen = Interface::Create(p);
        auto list = screen->GetScrollViewByName("list");
        list->SetContentSize({240, 120});
        list->SetInnerContainerSize({240, 360});
        list->JumpToPercentVertical(0);
        screen->GetButtonByName("locked")->Deactivate();
        return screen;
    }

    void Save(const Image& frame, const std::string& name) {
        auto dir = testing::TestOutputDir() / "screens";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(frame.SavePng((dir / name).string())) << name;
    }

    std::shared_ptr<pugi::xml_document> doc_;
};

TEST_F(ScreenScreenshot, WidgetsLandWhereTheDescriptionPutsThem) {
    auto screen = Build();
    Image frame = Render();
    ASSERT_EQ(frame.width, 1024);
    ASSERT_EQ(frame.height, 768);
    Save(frame, "layout.png");

    EXPECT_TRUE(Near(frame, 5, 5, kClear));
    EXPECT_TRUE(Near(frame, 1000, 400, kClear));

    // The panel: (128, 96) to (384, 224), its top half orange and the bottom half blue.
    auto panel = screen->GetSpriteByName("panel");
    ExpectBox(TargetBox(*panel), {128, 96, 384, 224}, "panel box");
    Span bottomRow = RowRun(frame, 100, 60, 460, kPanelBottom);
    EXPECT_EQ(bottomRow.first, 128);
    EXPECT_EQ(bottomRow.last, 383);
    Span topRow = RowRun(frame, 220, 60, 460, kPanelTop);
    EXPECT_EQ(topRow.first, 128);
    EXPECT_EQ(topRow.last, 383);
    Span leftColumn = ColumnRun(frame, 140, 40, 300, PanelColour);
    EXPECT_EQ(leftColumn.first, 96);
    EXPECT_EQ(leftColumn.last, 223);
    EXPECT_TRUE(Near(frame, 130, 98, kPanelBottom)) << "bottom-left corner";
    EXPECT_TRUE(Near(frame, 381, 98, kPanelBottom)) << "bottom-right corner";
    EXPECT_TRUE(Near(frame, 130, 221, kPanelTop)) << "top-left corner";
    EXPECT_TRUE(Near(frame, 381, 221, kPanelTop)) << "top-right corner";
    EXPECT_TRUE(Near(frame, 140, 158, kPanelBottom));
    EXPECT_TRUE(Near(frame, 140, 162, kPanelTop));
    for (auto [x, y] : std::vector<std::pair<int, int>>{{125, 100}, {387, 100}, {140, 93}, {140, 227}})
        EXPECT_TRUE(Near(frame, x, y, kClear)) << "outside the panel";

    // Buttons: one on the screen, two placed in fractions of the panel.
    ExpectBox(TargetBox(*screen->GetButtonByName("back")), {32, 672, 96, 704}, "back button");
    EXPECT_TRUE(Near(frame, 64, 688, kButton)) << "back button";
    ExpectBox(TargetBox(*screen->GetButtonByName("play")), {192, 160, 256, 192}, "play button");
    EXPECT_TRUE(Near(frame, 224, 176, kButton)) << "play button";
    ExpectBox(TargetBox(*screen->GetButtonByName("locked")), {288, 112, 352, 144}, "locked button");
    // The deactivated button is its picture's luminance: 0.299 * 255 + 0.587 * 230 = 211.
    EXPECT_TRUE(Near(frame, 320, 128, {211, 211, 211, 255})) << "the deactivated button is grey";
    EXPECT_GT(testing::ColorDistance(PixelUp(frame, 320, 128), kButton), 200);
    ExpectBox(TargetBox(*screen->GetSpriteByName("icon")), {320, 160, 352, 192}, "icon");
    EXPECT_TRUE(Near(frame, 336, 176, kIcon)) << "icon";

    // The scroll view: a frame (512, 192) to (768, 320) over a picture three frames tall whose top
    // third shows; the rest of the picture reaches 256 pixels below the frame but is cut off.
    auto list = screen->GetScrollViewByName("list");
    ExpectBox(TargetBox(*list), {512, 192, 768, 320}, "scroll view frame");
    for (auto [x, y] : std::vector<std::pair<int, int>>{{640, 256}, {515, 195}, {765, 317}})
        EXPECT_TRUE(Near(frame, x, y, kStripeTop)) << "inside the frame";
    for (auto [x, y] :
         std::vector<std::pair<int, int>>{{640, 188}, {640, 150}, {740, 40}, {640, 324}, {772, 256}})
        EXPECT_TRUE(Near(frame, x, y, kClear)) << "outside the frame";
    Span column = ColumnRun(frame, 700, 0, 500, NotClear);
    EXPECT_EQ(column.first, 192);
    EXPECT_EQ(column.last, 319);

    // Labels: the title centred at (512, 672), the hint at (256, 48), both inked in their boxes.
    auto title = screen->GetLabelByName("title");
    auto hint = screen->GetLabelByName("hint");
    EXPECT_EQ(title->GetString(), "Start race");
    PixelBox titleBox = TargetBox(*title), hintBox = TargetBox(*hint);
    EXPECT_NEAR((titleBox.x0 + titleBox.x1) / 2.0, 512, 1);
    EXPECT_NEAR((titleBox.y0 + titleBox.y1) / 2.0, 672, 1);
    EXPECT_NEAR((hintBox.x0 + hintBox.x1) / 2.0, 256, 1);
    EXPECT_NEAR((hintBox.y0 + hintBox.y1) / 2.0, 48, 1);
    // 50 at the 720-line coefficient (2/3) is a 34-pixel font.
    EXPECT_EQ(title->GetFontPixelSize(), 34);
    EXPECT_GT(Ink(frame, titleBox), 300) << "title text";
    EXPECT_GT(Ink(frame, hintBox), 200) << "hint text";
    // No ink around them.
    EXPECT_EQ(Ink(frame, {titleBox.x0 - 20, titleBox.y1 + 2, titleBox.x1 + 20, titleBox.y1 + 20}), 0);
    EXPECT_EQ(Ink(frame, {titleBox.x1 + 2, titleBox.y0, titleBox.x1 + 40, titleBox.y1}), 0);

    // Scrolled to the end, the bottom third shows and the rest is cut off above the frame.
    list->JumpToPercentVertical(100);
    Image scrolled = Render();
    Save(scrolled, "layout-scrolled.png");
    EXPECT_TRUE(Near(scrolled, 640, 256, kStripeBottom));
    EXPECT_TRUE(Near(scrolled, 640, 324, kClear));
    EXPECT_TRUE(Near(scrolled, 640, 500, kClear));
    Span scrolledColumn = ColumnRun(scrolled, 700, 0, 700, NotClear);
    EXPECT_EQ(scrolledColumn.first, 192);
    EXPECT_EQ(scrolledColumn.last, 319);
}

TEST_F(ScreenScreenshot, LabelsShowTheCurrentLanguage) {
    auto screen = Build();
    Image english = Render();
    Save(english, "en.png");
    auto title = screen->GetLabelByName("title");
    ASSERT_EQ(title->GetString(), "Start race");
    PixelBox enBox = TargetBox(*title);
    ASSERT_GT(Ink(english, enBox), 300);

    // Screens are rebuilt by their owners after a change of language.
    {
        testing::LogCapture log;
        localizer_->ChangeLanguage("fi");
        EXPECT_TRUE(log.Contains("Current language: fi"));
    }
    EXPECT_EQ(data_->GetText("selectedLanguage"), "fi");
    screen->RemoveFromParent();
    screen = Build();
    Image finnish = Render();
    Save(finnish, "fi.png");
    title = screen->GetLabelByName("title");
    EXPECT_EQ(title->GetString(), "Aloita kisa");
    EXPECT_EQ(title->GetFontFile(), SceneServices::kGameFont);
    PixelBox fiBox = TargetBox(*title);
    EXPECT_GT(Ink(finnish, fiBox), 300);
    PixelBox both = Union(enBox, fiBox);
    EXPECT_GT(Differing(english, both, finnish, both), 300)
        << "the Finnish title is drawn over the English one";
    EXPECT_GT(Differing(english, TargetBox(*screen->GetLabelByName("hint")), finnish,
                        TargetBox(*screen->GetLabelByName("hint"))),
              100);

    localizer_->ChangeLanguage("ja");
    screen->RemoveFromParent();
    screen = Build();
    // Characters that no font has: what a Japanese text drawn without its glyphs would look like.
    LabelParams missing;
    missing.parent = screen;
    missing.string = "\xEF\xBF\xBE\xEF\xBF\xBE\xEF\xBF\xBE\xEF\xBF\xBE";
    missing.anchor = Vec2{0.5, 0.5};
    missing.x = 0.75;
    missing.y = 0.55;
    auto boxes = Label::Create(missing);
    Image japanese = Render();
    Save(japanese, "ja.png");

    title = screen->GetLabelByName("title");
    EXPECT_EQ(title->GetString(), "出発進行");
    EXPECT_EQ(title->GetFontFile(), SceneServices::kJapaneseFont);
    EXPECT_EQ(boxes->GetFontFile(), SceneServices::kJapaneseFont);
    PixelBox jaBox = TargetBox(*title), boxesBox = TargetBox(*boxes);
    ASSERT_EQ(jaBox.Width(), boxesBox.Width()) << "four full-width characters each";
    auto glyphs = Cells(jaBox, 4), empty = Cells(boxesBox, 4);
    for (int i = 0; i < 4; ++i) EXPECT_GT(Ink(japanese, glyphs[i]), 80) << "glyph " << i << " has ink";
    EXPECT_GT(Ink(japanese, boxesBox), 60) << "the missing glyphs are drawn as boxes";
    // Four different glyphs differ from one another; four missing ones are the same box.
    for (int i = 0; i < 3; ++i) {
        // Here about 0.15 to 0.3 between glyphs and below 0.04 between boxes.
        EXPECT_GT(ShapeDistance(japanese, glyphs[i], glyphs[i + 1]), 0.1) << "glyphs " << i << ", " << i + 1;
        EXPECT_LT(ShapeDistance(japanese, empty[i], empty[i + 1]), 0.07) << "boxes " << i << ", " << i + 1;
    }
    for (int i = 0; i < 4; ++i)  // about 0.4
        EXPECT_GT(ShapeDistance(japanese, glyphs[i], empty[i]), 0.25)
            << "glyph " << i << " drawn as a missing glyph";
    EXPECT_GT(Ink(japanese, TargetBox(*screen->GetLabelByName("hint"))), 200);
}

}  // namespace
}  // namespace Vesk
