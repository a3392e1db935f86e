/*
 * Checks how a Button picks its looks, reacts to touch phases and is switched on and off, and how
 * a ButtonLibrary builds buttons and sprites from an XML file. The fixture builds a screen from
 * buttons.xml, and the tests fetch buttons from it by id or create their own. Touches arrive in
 * two ways: directly through UpdateButton, to test scale, look and toggle flag, and through the
 * environment's dispatcher, to test which button gets a touch and when a press is cancelled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/core/Error.h"
#include "game/ui/ButtonLibrary.h"
#include "game/ui/Interface.h"
#include "game/ui/Label.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using testing::SceneEnvironment;

// gtest makes a new fixture object for each test, so a button toggled or deactivated in one test
// is fresh in the next.
class ButtonScreen : public ::testing::Test {
protected:
    // The document is kept in doc_ because an xml_node only points into it. A failed ASSERT here
    // keeps the test body from running with a null screen_.
    void SetUp() override {
        doc_ = Interface::LoadDescription(testing::SourcePath("data/game/res/test-screens/buttons.xml"));
        ASSERT_TRUE(doc_);
        InterfaceParams p;
        p.xml = doc_->document_element();
        screen_ = Interface::Create(p);
    }
    std::shared_ptr<Button> B(const std::string& id) { return screen_->GetButtonByName(id); }

    // Declared first, so it exists before the screen and outlives it: members are destroyed in
    // reverse order.
    SceneEnvironment env_{1000, 0.75, 1};  // a 4:3 display: aspect coefficient 0.75
    std::shared_ptr<pugi::xml_document> doc_;
    std::shared_ptr<Interface> screen_;
};

TEST_F(ButtonScreen, LooksComeFromChildrenThenTheOwnFileThenDefaults) {
    struct Case {
        std::string id;
        Button::Look normal, selected, disabled;
    };
    // Expected results, each an image and a rectangle. plain expects the same image three times,
    // but the whole of it, {0, 0, 1, 1}, only for the normal look; its other two rectangles are
    // all zero.
    const std::vector<Case> cases{
        {"plain", {"sun.png", {0, 0, 1, 1}}, {"sun.png", {0, 0, 0, 0}}, {"sun.png", {0, 0, 0, 0}}},
        {"looks",
         {"sheet.png", {0, 0, 0.5, 0.5}},
         {"sheet.png", {0.5, 0, 0.5, 0.5}},
         {"sheet-grey.png", {0.5, 0.5, 0.5, 0.5}}},
        {"halfDisabled",
         {"sheet.png", {0, 0, 1, 1}},
         {"sheet.png", {0, 0, 0, 0}},
         {"sheet.png", {0, 0.5, 0.5, 0.5}}},
    };
    for (const auto& c : cases) {
        auto b = B(c.id);
        EXPECT_EQ(b->GetNormalLook().image, c.normal.image) << c.id;
        EXPECT_EQ(b->GetNormalLook().rect, c.normal.rect) << c.id;
        EXPECT_EQ(b->GetSelectedLook().image, c.selected.image) << c.id;
        EXPECT_EQ(b->GetSelectedLook().rect, c.selected.rect) << c.id;
        EXPECT_EQ(b->GetDisabledLook().image, c.disabled.image) << c.id;
        EXPECT_EQ(b->GetDisabledLook().rect, c.disabled.rect) << c.id;
    }
    // The picture is centred on the button, whose size is the picture's (256 by 128 of sheet.png).
    auto looks = B("looks");
    // Half of 256 and half of 128 give the position (128, 64), and the anchor at 0.5 puts the
    // picture's middle there.
    EXPECT_EQ(looks->GetContentSize().x, 256);
    EXPECT_EQ(looks->GetContentSize().y, 128);
    EXPECT_EQ(looks->GetSprite()->GetPixelX(), 128);
    EXPECT_EQ(looks->GetSprite()->GetPixelY(), 64);
    EXPECT_EQ(looks->GetSprite()->GetAnchor().x, 0.5);
}

// The fixture's aspect coefficient is 0.75, so a scale of 0.75 means it was applied and 1 means it
// was not. The sprite aspectFalse still takes it, while the button aspectOne does not.
TEST_F(ButtonScreen, AspectScaleTakesOnlyTrueOnButtonsAndAnythingOnSprites) {
    EXPECT_DOUBLE_EQ(B("aspectTrue")->GetScale(), 0.75);
    EXPECT_DOUBLE_EQ(B("aspectOne")->GetScale(), 1);
    EXPECT_DOUBLE_EQ(screen_->GetSpriteByName("aspectFalse")->GetScale(), 0.75);
}

// Each step sends one phase straight to the button, then checks the picture's scale, whether the
// selected rectangle is shown, and the toggle flag.
TEST_F(ButtonScreen, TouchPhasesGiveTheStandardLooks) {
    struct Step {
        TouchPhase phase;
        double pictureScale;
        bool selectedLook;
        bool toggled;
    };
    struct Case {
        std::string id;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases{
        // zoom "1", toggle "1": the look follows the toggle flag; cancelling restores it without a flip.
        {"looks",
         {{TouchPhase::Began, 1.1, true, true},
          {TouchPhase::Ended, 1.1, true, true},
          {TouchPhase::Began, 1, false, false},
          {TouchPhase::Ended, 1, false, false},
          {TouchPhase::Began, 1.1, true, true},
          {TouchPhase::Cancelled, 1, false, true}}},
        // zoom "1", toggle "0": back to normal when the touch ends.
        {"momentary", {{TouchPhase::Began, 1.1, false, false}, {TouchPhase::Ended, 1, false, false}}},
        // No zoom, no toggle: nothing grows and the look stays until a cancel.
        {"plain",
         {{TouchPhase::Began, 1, false, false},
          {TouchPhase::Moved, 1, false, false},
          {TouchPhase::Ended, 1, false, false}}},
    };
    // A case keeps one button through all its steps, so state carries over. In looks the first
    // Began sets the flag and shows 1.1, the second clears it and shows 1, and the third sets it
    // again; the Cancelled after that puts scale and look back but leaves the flag true.
    for (const auto& c : cases) {
        auto b = B(c.id);
        int i = 0;
        for (const auto& s : c.steps) {
            EXPECT_FALSE(b->UpdateButton(*b, s.phase));
            EXPECT_DOUBLE_EQ(b->GetSprite()->GetScale(), s.pictureScale) << c.id << " step " << i;
            // The look is told by its rectangle alone, so a case can expect true only where the
            // normal and selected rectangles differ.
            EXPECT_EQ(b->GetSprite()->GetRect() == b->GetSelectedLook().rect, s.selectedLook)
                << c.id << " step " << i;
            EXPECT_EQ(b->IsToggled(), s.toggled) << c.id << " step " << i;
            ++i;
        }
    }
}

TEST_F(ButtonScreen, ZoomStaysWithoutToggleUntilCancelOrManualDeselect) {
    ButtonParams p;
    // toggle is left unset here. Ended then keeps the picture at 1.1, unlike the momentary case
    // above, where toggle is "0" and Ended shrinks it.
    p.zoom = "1";
    p.soundEffectPath = "tap.wav";
    auto b = Button::Create(p);
    b->SetId("zoomer");
    auto same = Node::Create();
    same->SetId("zoomer");
    b->AddChild(same);
    b->UpdateButton(*b, TouchPhase::Began);
    // A single entry shows that Began plays the sound once and that creating the button plays
    // nothing.
    EXPECT_EQ(env_.sounds, std::vector<std::string>{"tap.wav"});
    EXPECT_DOUBLE_EQ(same->GetScale(), 1.1);  // the child named like the button zooms too
    b->UpdateButton(*b, TouchPhase::Ended);
    EXPECT_DOUBLE_EQ(b->GetSprite()->GetScale(), 1.1);
    b->ManualDeselect();
    EXPECT_DOUBLE_EQ(b->GetSprite()->GetScale(), 1);
    EXPECT_DOUBLE_EQ(same->GetScale(), 1);
    // A number given in code is not the text "1".
    ButtonParams numeric;
    numeric.zoom = 1;
    auto n = Button::Create(numeric);
    n->UpdateButton(*n, TouchPhase::Began);
    EXPECT_DOUBLE_EQ(n->GetSprite()->GetScale(), 1);
}

// For each button, Deactivate must give the listed image, rectangle and shader, and Activate must
// then bring back the normal look. The label checks that a shader put on the picture does not
// spread to the picture's children.
TEST_F(ButtonScreen, DeactivateGreysOrShowsTheDisabledLookAndActivateRestores) {
    struct Case {
        std::string id;
        std::string shownImage;
        Rect shownRect;
        std::string pictureShader;
    };
    const std::vector<Case> cases{
        {"looks", "sheet-grey.png", {0.5, 0.5, 0.5, 0.5}, ""},  // every disabled field non-zero
        {"halfDisabled", "sheet.png", {0, 0, 1, 1}, "grey"},    // x is zero: greyed normal look
        {"plain", "sun.png", {0, 0, 1, 1}, "grey"},
    };
    for (const auto& c : cases) {
        auto b = B(c.id);
        auto label = Label::Create();
        b->GetSprite()->AddChild(label);  // on the picture, not the button: keeps its shader
        b->Deactivate();
        EXPECT_FALSE(b->IsActivated()) << c.id;
        EXPECT_FALSE(b->IsEnabled()) << c.id;
        EXPECT_EQ(b->GetSprite()->GetTextureName(), c.shownImage) << c.id;
        EXPECT_EQ(b->GetSprite()->GetRect(), c.shownRect) << c.id;
        auto shader = b->GetSprite()->GetShader();
        // A missing shader counts as the empty name, so looks must show its own disabled picture
        // without being greyed as well.
        EXPECT_EQ(shader ? shader->Name() : "", c.pictureShader) << c.id;
        EXPECT_EQ(label->GetShader(), nullptr) << c.id;
        b->Activate();
        EXPECT_TRUE(b->IsActivated()) << c.id;
        EXPECT_TRUE(b->IsEnabled()) << c.id;
        EXPECT_EQ(b->GetSprite()->GetTextureName(), b->GetNormalLook().image) << c.id;
        EXPECT_EQ(b->GetSprite()->GetRect(), b->GetNormalLook().rect) << c.id;
        // Activate leaves a shader named normal on the picture instead of none, so the pointer
        // must be set before its name is read.
        ASSERT_TRUE(b->GetSprite()->GetShader()) << c.id;
        EXPECT_EQ(b->GetSprite()->GetShader()->Name(), "normal") << c.id;
        EXPECT_EQ(label->GetShader(), nullptr) << c.id;
    }
}

TEST_F(ButtonScreen, ManualSelectAndIsSelected) {
    auto b = B("looks");
    EXPECT_FALSE(b->IsSelected());
    b->ManualSelect();
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(b->IsToggled());  // the flag is the caller's to set
    b->SetToggled(true);
    EXPECT_TRUE(b->IsToggled());
    b->ManualDeselect();
    EXPECT_FALSE(b->IsSelected());
    // Selecting a toggle button without looks shows the same image with a zero rectangle.
    ButtonParams p;
    // Only toggle is given, so the image and the rectangle checked below come from the button's
    // defaults.
    p.toggle = "1";
    auto bare = Button::Create(p);
    bare->ManualSelect();
    EXPECT_EQ(bare->GetSprite()->GetTextureName(), "sun.png");
    EXPECT_EQ(bare->GetSprite()->GetRect(), (Rect{0, 0, 0, 0}));
}

TEST_F(ButtonScreen, DispatcherTouchesReachTheTopMostEnabledButton) {
    screen_->SetSceneRoot(true);
    auto under = Button::Create();
    auto over = Button::Create();
    under->SetId("under");
    over->SetId("over");
    screen_->AddChild(under, 5);
    screen_->AddChild(over, 6);  // same place, drawn above
    std::vector<std::string> got;
    // The handlers write into got by reference, so its order is the order in which the buttons
    // were called. A phase besides Began and Ended is written as :other, which is how the cancel
    // shows up below.
    auto record = [&got](Button& b, TouchPhase phase, const TouchEvent&) {
        got.push_back(b.GetId() + (phase == TouchPhase::Began   ? ":began"
                                   : phase == TouchPhase::Ended ? ":ended"
                                                                : ":other"));
    };
    under->SetTouchHandler(record);
    over->SetTouchHandler(record);
    env_.dispatcher.DispatchTouch(TouchPhase::Began, {1, 10, 10});
    env_.dispatcher.DispatchTouch(TouchPhase::Ended, {1, 10, 10});
    // With over switched off, the same point must reach under, although over still lies above it.
    over->Deactivate();
    env_.dispatcher.DispatchTouch(TouchPhase::Began, {2, 10, 10});
    // Ending outside the button cancels.
    env_.dispatcher.DispatchTouch(TouchPhase::Ended, {2, 900, 700});
    EXPECT_EQ(got, (std::vector<std::string>{"over:began", "over:ended", "under:began", "under:other"}));
}

TEST_F(ButtonScreen, DraggingFromAButtonInsideAScrollViewScrollsInstead) {
    screen_->SetSceneRoot(true);
    ScrollViewParams sp;
    sp.parent = screen_;
    sp.scrollViewDir = "vertical";
    auto view = ScrollView::Create(sp);
    view->SetContentSize({300, 200});
    view->SetInnerContainerSize({300, 600});
    // The content is 600 high in a view of 200, so it can move by 400, and 50 percent of that is
    // the 200 it is shifted down.
    view->JumpToPercentVertical(50);  // inner container at y -200
    ButtonParams bp;
    bp.parent = view;
    bp.y = 0.25;  // 250 pixels up the content: shown at 50
    auto b = Button::Create(bp);
    std::vector<TouchPhase> phases;
    b->SetTouchHandler([&phases](Button&, TouchPhase phase, const TouchEvent&) { phases.push_back(phase); });
    struct Case {
        std::vector<std::pair<TouchPhase, double>> touches;  // phase, y
        std::vector<TouchPhase> expected;
        double innerY;
    };
    const std::vector<Case> cases{
        // A small wobble stays a press.
        {{{TouchPhase::Began, 60}, {TouchPhase::Moved, 65}, {TouchPhase::Ended, 65}},
         {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended},
         -200},
        // A drag cancels the press once and moves the content instead.
        {{{TouchPhase::Began, 60},
          {TouchPhase::Moved, 90},
          {TouchPhase::Moved, 110},
          {TouchPhase::Ended, 110}},
         {TouchPhase::Began, TouchPhase::Cancelled},
         -150},
    };
    // A move from 60 to 65 leaves the content at -200. In the second case the touch goes from 60
    // to 110, so the content moves by the full 50 to -150, including the part travelled before the
    // press was cancelled.
    for (const auto& c : cases) {
        // The cases share one view and one button, so the record and the scroll position are both
        // reset each time.
        phases.clear();
        view->JumpToPercentVertical(50);
        for (const auto& [phase, y] : c.touches) env_.dispatcher.DispatchTouch(phase, {3, 20, y});
        // After Cancelled the handler gets nothing more, although another Moved and an Ended are
        // still dispatched.
        EXPECT_EQ(phases, c.expected);
        EXPECT_DOUBLE_EQ(view->GetInnerContainer()->GetPixelY(), c.innerY);
    }
}

}  // namespace
}  // namespace Vesk

namespace Vesk {
namespace {

// The id fennoktroll gives a button through MakeButton and its inner picture through MakeSprite.
// For hat there is no sprite: SpriteElement answers with an empty result, while MakeSprite throws.
TEST(ButtonLibraryFile, EntriesBuildButtonsAndTheirInnerImages) {
    testing::SceneEnvironment env;
    ButtonLibrary library;
    ASSERT_TRUE(library.Load(testing::SourcePath("data/game/res/test-screens/library.xml")));
    ButtonParams p;
    p.x = 0.3;  // the table wins over the entry's attributes
    auto button = library.MakeButton("fennoktroll", p);
    EXPECT_EQ(button->GetId(), "fennoktroll");
    EXPECT_DOUBLE_EQ(button->GetX(), 0.3);
    EXPECT_EQ(button->GetZoom(), "1");
    EXPECT_EQ(button->GetNormalLook().rect, (Rect{0, 0, 0.5, 1}));
    auto face = library.MakeSprite("fennoktroll");
    EXPECT_EQ(face->GetTextureName(), "face.png");
    EXPECT_EQ(face->GetAnchor().x, 0.5);
    EXPECT_FALSE(library.SpriteElement("hat"));
    struct Case {
        std::function<void()> make;
        std::string id;
    };
    for (const Case& c : std::vector<Case>{{[&] { library.MakeButton("nobody"); }, "nobody"},
                                           {[&] { library.MakeSprite("hat"); }, "hat"}}) {
        // Both calls must throw an Error that names the library file and the id asked for.
        // Reaching ADD_FAILURE means that nothing was thrown.
        try {
            c.make();
            ADD_FAILURE() << c.id;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Button library " + testing::SourcePath("data/game/res/test-screens/library.xml") +
                          " has no entry: " + c.id);
        }
    }
    // The capture starts here so that only messages of the failed load count. A missing file is
    // reported by a false return and one log line, not by an exception.
    testing::LogCapture log;
    ButtonLibrary missing;
    EXPECT_FALSE(missing.Load("no/such/library.xml"));
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace Vesk
