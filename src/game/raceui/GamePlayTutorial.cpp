/*
 * Runs a three-card lesson over the race, where each touch on a full-screen button moves it one
 * card on. Creation builds the screen, hides the cards and shows the first one at once, so the
 * step counter names the card in view and not the next one. Each card flies in through tweens in
 * the race's task table, next to a delayed task that reveals a hinting finger. The touch after the
 * third card hides the screen and calls the owner's callback.
 */
#include "game/raceui/GamePlayTutorial.h"

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/tween/Transition.h"
#include "game/ui/Button.h"
#include "platform/Log.h"

namespace Vesk {

// Null also comes back when no task table is given. The table is kept as a raw pointer and used
// again on later touches, so it must outlive the lesson.
std::shared_ptr<GamePlayTutorial> GamePlayTutorial::Create(const GamePlayTutorialParams& params) {
    if (!params.tasks) return nullptr;
    auto description = Interface::LoadDescription(params.description);
    if (!description) return nullptr;
    auto tutorial = std::make_shared<GamePlayTutorial>();
    tutorial->params_ = params;
    // pugixml nodes only point into their document, so the document is kept as long as the screen
    // built from it.
    tutorial->description_ = description;
    InterfaceParams ip;
    ip.xml = description->document_element();
    ip.id = "tutorial";
    ip.parent = params.parent;
    tutorial->screen_ = Interface::Create(ip);
    const double top = Units::GetTop(), a = Units::GetAspectCoefficient();

    SkeletonParams fp;
    fp.id = "gamePlay";
    fp.json = params.fingerJson;
    fp.atlas = params.fingerAtlas;
    fp.anchor = Vec2{1, 1};
    fp.x = 0.75;
    fp.y = top / 1.5;
    fp.scale = a;
    fp.parent = tutorial->screen_;
    fp.localZ = 24;
    tutorial->finger_ = SkeletonAnimation::Create(fp);
    tutorial->finger_->SetRotation(-15);
    tutorial->finger_->SetAnimation(0, "tap", true);
    tutorial->finger_->SetVisible(false);

    auto background = tutorial->screen_->GetButtonByName("background");
    const Vec2 size = background->GetContentSize();
    // An empty picture would divide by zero. Otherwise it is stretched per axis: 200 pixels wide
    // where one unit is 1000 gives a scale of 5.
    if (size.x > 0 && size.y > 0) {
        background->SetScaleX(Units::ToPixels(1) / size.x);
        background->SetScaleY(Units::ToPixels(top) / size.y);
        // A veil over the race rather than a wall: the runner stays in sight behind the cards.
        if (const auto& picture = background->GetSprite()) picture->SetOpacity(kVeilOpacity);
    }
    // The tutorial owns the screen that holds this button, so a strong capture would keep both
    // alive forever.
    std::weak_ptr<GamePlayTutorial> weak = tutorial;
    background->SetTouchHandler([weak](Button&, TouchPhase phase, const TouchEvent&) {
        if (phase != TouchPhase::Began) return;
        if (auto self = weak.lock()) self->Touch();
    });
    for (const char* id : {"jump", "doubleJump", "boost"})
        tutorial->screen_->GetSpriteByName(id)->SetVisible(false);
    tutorial->Show("boost", 0.55, top / 4, 365);
    return tutorial;
}

void GamePlayTutorial::Show(const std::string& id, double x, double y, double rotation) {
    auto sprite = screen_->GetSpriteByName(id);
    sprite->SetVisible(true);
    TaskTable& tasks = *params_.tasks;
    Transition::EaseOutCubic(tasks, id + "-tutorial-jump-x", sprite, "x", x, 1500);
    Transition::EaseOutExpo(tasks, id + "-tutorial-jump-y", sprite, "y", y, 1500);
    Transition::EaseOutCubic(tasks, id + "-tutorial-jump-rotation", sprite, "rotation", rotation, 1700);
    tasks.Start("show-tutorial-finger", ShowFinger(finger_, &tasks));
}

// Sums frame times until the delay is reached, about 250 frames at 16 ms. The weak pointer lets
// the finger go while the wait runs.
Task GamePlayTutorial::ShowFinger(std::weak_ptr<SkeletonAnimation> finger, TaskTable* tasks) {
    double waited = 0;
    while (waited < kFingerDelayMs) {
        co_await Yield();
        waited += Delta();
    }
    if (auto f = finger.lock()) f->SetVisible(true);
    tasks->Remove("show-tutorial-finger");
}

void GamePlayTutorial::Touch() {
    if (!running_) return;
    const double top = Units::GetTop();
    TaskTable& tasks = *params_.tasks;
    // The last card must have settled before the lesson can be left.
    if (step_ == 3 && tasks.Has("doubleJump-tutorial-jump-rotation")) return;
    // Hiding the finger and dropping its pending task makes the wait start from zero for the next
    // card.
    finger_->SetVisible(false);
    tasks.Remove("show-tutorial-finger");
    if (step_ == 1) {
        Show("jump", 0.35, top * 2 / 4, 359);
    } else if (step_ == 2) {
        Show("doubleJump", 0.5, top * 3 / 4, 375);
    } else {
        // Cleared before the callback, so a touch arriving from then on is ignored.
        running_ = false;
        screen_->SetVisible(false);
        Log("RACE: tutorial done");
        if (params_.onDone) params_.onDone();
        return;
    }
    ++step_;
}

}  // namespace Vesk
