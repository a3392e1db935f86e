/*
 * Builds the pause panel from its real layout and works it through simulated touches. Its
 * callbacks append to calls_, so a test presses a button and then compares the list with the
 * panel's visibility and pictures. The mute state lives in the fixture and the panel reaches it
 * through two callbacks, so a test can also change it from outside.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RaceTestSupport.h"
#include "game/raceui/PauseInterface.h"
#include "game/ui/SceneTestSupport.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

class PausePanel : public ::testing::Test {
protected:
    void SetUp() override {
        doc_ = Interface::LoadDescription(
            testing::SourcePath("data/game/res/gameInterface/pause-interface.xml"));
        ASSERT_TRUE(doc_);
        PauseInterfaceParams p;
        p.xml = doc_->document_element();
        p.onResume = [this] { calls_.push_back("resume"); };
        p.onRestart = [this] { calls_.push_back("restart"); };
        p.onExit = [this] { calls_.push_back("exit"); };
        p.isMuted = [this] { return muted_; };
        // Stores the new value before recording it, so isMuted already answers with the new state
        // when the panel asks again.
        p.setMuted = [this](bool m) {
            muted_ = m;
            calls_.push_back(m ? "mute" : "sound");
        };
        panel_ = PauseInterface::Create(p);
    }
    std::shared_ptr<Button> B(const std::string& id) { return panel_->GetButtonByName(id); }

    testing::SceneEnvironment env_;
    std::vector<std::string> calls_;
    bool muted_ = false;
    std::shared_ptr<pugi::xml_document> doc_;
    std::shared_ptr<PauseInterface> panel_;
};

// Resume closes the panel by itself. Restart, exit and mute leave it open, so closing it after
// those is up to whoever handles the callback.
TEST_F(PausePanel, EachButtonCallsItsActionOnRelease) {
    struct Case {
        std::string button;
        std::vector<std::string> calls;
        bool shownAfter;
    };
    const std::vector<Case> cases{
        {"resume", {"resume"}, false},
        {"restart", {"restart"}, true},
        {"exit", {"exit"}, true},
        {"mute", {"mute"}, true},
    };
    for (const auto& c : cases) {
        calls_.clear();
        // The mute button toggles, so starting from unmuted is what makes its press record "mute"
        // and not "sound".
        muted_ = false;
        panel_->Show();
        EXPECT_TRUE(panel_->IsShown());
        testing::Press(*B(c.button));
        EXPECT_EQ(calls_, c.calls) << c.button;
        EXPECT_EQ(panel_->IsShown(), c.shownAfter) << c.button;
    }
}

TEST_F(PausePanel, PicturesShowWhileHeldAndTheMuteOneWhileMuted) {
    EXPECT_FALSE(panel_->IsShown()) << "built hidden";
    for (const char* id : {"resume", "restart", "exit", "mute"})
        EXPECT_FALSE(B(id)->GetSprite()->IsVisible()) << id;
    panel_->Show();  // a hidden panel takes no touches
    auto resume = B("resume");
    const Vec2 size = resume->GetContentSize();
    // Touches are given in scene coordinates, so the middle of the button is carried over from its
    // own space.
    const Vec2 at = resume->NodeToSceneTransform().Apply({size.x / 2, size.y / 2});
    ASSERT_TRUE(resume->OnTouchBegan({1, at.x, at.y}));
    EXPECT_TRUE(resume->GetSprite()->IsVisible()) << "held";
    // A cancelled touch must drop the held picture just as a release does, but without calling the
    // action.
    resume->OnTouchCancelled({1, at.x, at.y});
    EXPECT_FALSE(resume->GetSprite()->IsVisible());
    EXPECT_TRUE(calls_.empty()) << "a cancelled touch does nothing";

    testing::Press(*B("mute"));
    EXPECT_TRUE(muted_);
    EXPECT_TRUE(B("mute")->GetSprite()->IsVisible());
    testing::Press(*B("mute"));
    EXPECT_FALSE(muted_);
    EXPECT_FALSE(B("mute")->GetSprite()->IsVisible());
    EXPECT_EQ(calls_, (std::vector<std::string>{"mute", "sound"}));
    // A mute chosen elsewhere shows when the panel opens.
    muted_ = true;
    // Opening the panel reads isMuted again; a picture changed by presses alone would still show
    // the old state here.
    panel_->Show();
    EXPECT_TRUE(B("mute")->GetSprite()->IsVisible());
}

// The backing button returns true for a touch while the panel is shown, which keeps it from
// whatever lies underneath, and calls no action.
TEST_F(PausePanel, TouchesBesideTheButtonsStayOnTheShownPanel) {
    auto backing = B("backing");
    // Screen corners, away from every button: taken while the panel shows, passed on when hidden.
    for (const Vec2 at : {Vec2{2, 2}, Vec2{Units::ToPixels(1) - 2, Units::ToPixels(Units::GetTop()) - 2}}) {
        panel_->Show();
        EXPECT_TRUE(backing->OnTouchBegan({1, at.x, at.y})) << at.x;
        // Ends the touch before hiding, so the second attempt starts without one still held.
        backing->OnTouchEnded({1, at.x, at.y});
        panel_->Hide();
        EXPECT_FALSE(backing->OnTouchBegan({1, at.x, at.y})) << at.x;
    }
    EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace Vesk
