/*
 * Checks the pop-up that ItemPopup::EnableItem builds for a won item, from its first state to its
 * removal. One test looks at texts and starting values, the other drives a TaskTable by hand
 * through entrance, pulse and exit. The three stages hang on task names: the entrance and the exit
 * run under the plain name, the pulse under that name with "-animate".
 */
#include "ResultsTestSupport.h"
#include "game/raceui/ItemPopup.h"

namespace Vesk::testing {
namespace {

class ItemPopupTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        translations["5rhslv"] = "Jam";
        // A failed assertion in SetUp keeps the test body from running, so no test meets an empty
        // library.
        ASSERT_TRUE(library_.Load(SourcePath("data/game/res/menuItems/item-buttons.xml")));
    }
    // Touches the button at its own origin, mapped to the scene, so the touch follows the button
    // wherever its animation has put it. Returns what the button answered.
    static bool TouchBegan(Button& button) {
        Vec2 at = button.NodeToSceneTransform().Apply({0, 0});
        return button.OnTouchBegan(TouchEvent{1, at.x, at.y});
    }
    ButtonLibrary library_;
};

TEST_F(ItemPopupTest, TextsOfTheItems) {
    struct Case {
        const char* item;
        const char* amount;
        // An item without a text of its own still gets the separator: " + 100" begins with a
        // space.
        const char* text;
    } cases[] = {{"jam", "2", "Jam + 2"}, {"ingredients", "100", " + 100"}};
    for (const auto& c : cases) {
        TaskTable tasks;
        auto parent = Node::Create();
        auto button = ItemPopup::EnableItem(tasks, parent, library_, c.item, c.amount);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetParent(), parent);
        EXPECT_DOUBLE_EQ(button->GetLocalZ(), 100);
        EXPECT_DOUBLE_EQ(button->GetScale(), 0);
        // The start is x 1.5 at scale 0; the entrance ends at x 0.5.
        EXPECT_DOUBLE_EQ(button->GetX(), 1.5);
        std::shared_ptr<Label> label;
        for (const auto& child : button->GetChildren())
            if (auto l = std::dynamic_pointer_cast<Label>(child)) label = l;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetString(), c.text);
        EXPECT_FALSE(label->IsVisible());
        EXPECT_NE(button->GetChildByName("buttonImage"), nullptr);
    }
    LogCapture log;
    TaskTable tasks;
    EXPECT_EQ(ItemPopup::EnableItem(tasks, nullptr, library_, "marbles", "1"), nullptr);
    EXPECT_TRUE(log.Contains("ItemPopup: no item marbles in the item buttons"));
}

TEST_F(ItemPopupTest, EntrancePulseAndExit) {
    TaskTable tasks;
    auto parent = Node::Create();
    auto button = ItemPopup::EnableItem(tasks, parent, library_, "jam", "1");
    const std::string k = ItemPopup::TaskName("jam");
    EXPECT_EQ(k, "jam-enable-item");
    // A second pop-up of the same item does not enter while the first does.
    auto second = ItemPopup::EnableItem(tasks, parent, library_, "jam", "1");
    for (int f = 0; f < 20; ++f) tasks.ResumeAll();
    EXPECT_DOUBLE_EQ(second->GetScale(), 0);
    // Touches during the entrance do nothing.
    TouchBegan(*button);
    EXPECT_FALSE(tasks.Has(k + "-animate"));
    int frames = RunUntilGone(tasks, k, 1000);
    EXPECT_GT(frames, 0);
    EXPECT_TRUE(tasks.Has(k + "-animate"));
    EXPECT_NEAR(button->GetX(), 0.5, 1e-12);
    EXPECT_NEAR(button->GetY(), Units::GetTop() / 2, 1e-12);
    // Two full turns.
    EXPECT_NEAR(button->GetRotation(), 720, 1e-9);
    for (int f = 0; f < 30; ++f) tasks.ResumeAll();
    EXPECT_GT(button->GetScale(), 0.85);
    EXPECT_LE(button->GetScale(), 1.01);
    // Touched afterwards it flies to (0.5, top / 2) shrinking to nothing and leaves its parent.
    EXPECT_TRUE(TouchBegan(*button));
    EXPECT_FALSE(tasks.Has(k + "-animate"));
    EXPECT_TRUE(tasks.Has(k));
    EXPECT_GT(RunUntilGone(tasks, k, 1000), 0);
    // The local pointer keeps the button alive after it has left its parent, so its last state can
    // still be read.
    EXPECT_EQ(button->GetParent(), nullptr);
    EXPECT_DOUBLE_EQ(button->GetScale(), 0);
    EXPECT_FALSE(button->IsVisible());
}

}  // namespace
}  // namespace Vesk::testing
