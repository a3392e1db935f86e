/*
 * Shows an item the player has received as a button that flies in, pulses until touched, then
 * shrinks away and leaves its parent. One task name per item, k, covers both the entrance and the
 * exit, and touches are ignored while it is in the table. The tweens and the pulse use names
 * derived from k, and the coroutines time themselves by waiting for those names to disappear. They
 * hold the button and label weakly between frames.
 */
#include "game/raceui/ItemPopup.h"

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/tween/Transition.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"

namespace Vesk {

namespace {
std::string Translate(const std::string& key) {
    // Without a translation service the key itself is shown.
    return Services().translate ? Services().translate(key) : key;
}
// Returns at once when the name is not in the table.
Task WaitGone(TaskTable* tasks, std::string name) {
    while (tasks->Has(name)) co_await Yield();
}
}  // namespace

std::shared_ptr<Button> ItemPopup::EnableItem(TaskTable& tasks, const NodePtr& parent,
                                              const ButtonLibrary& library, const std::string& item,
                                              const std::string& amount, std::optional<double> startX,
                                              std::optional<double> startY, Point end) {
    // The button and its picture are both looked up under the item's name, so both entries must
    // exist before anything is built.
    if (!library.ButtonElement(item) || !library.SpriteElement(item)) {
        Log("ItemPopup: no item " + item + " in the item buttons");
        return nullptr;
    }
    ButtonParams bp;
    bp.anchor = Vec2{0.5, 0.5};
    // Starts at nothing, as the entrance tween grows it to full size.
    bp.scale = 0;
    bp.x = startX.value_or(1.5);
    bp.y = startY.value_or(Units::GetTop());
    auto button = library.MakeButton(item, bp);
    SpriteParams sp;
    sp.anchor = Vec2{0.5, 0.5};
    auto picture = library.MakeSprite(item, sp);
    Vec2 size = button->GetContentSize();
    picture->SetPixelPosition(size.x / 2, size.y / 2);
    button->AddChild(picture);
    picture->SetId("buttonImage");

    LabelParams lp;
    lp.ax = 0.5;
    auto label = Label::Create(lp);
    label->SetX(0.5 * Units::ToNormalized(size.x));
    label->SetY(Units::ToNormalized(size.y) / 7);
    label->EnableOutline({0, 0, 0, 255}, 2);
    label->SetRotation(-8);
    label->SetVisible(false);
    // An amount of "3" reads " + 3"; jam alone puts a translated text in front.
    label->SetString(item == "jam" ? Translate("5rhslv") + " + " + amount : " + " + amount);

    const std::string k = TaskName(item);
    std::weak_ptr<Label> weakLabel = label;
    TaskTable* table = &tasks;
    // The button is taken from the sender rather than captured, since a button whose own handler
    // held it would never be freed.
    button->SetTouchHandler([table, k, weakLabel, end](Button& sender, TouchPhase phase, const TouchEvent&) {
        // During the entrance the pop-up takes no touches.
        if (phase != TouchPhase::Began || table->Has(k)) return;
        auto self = std::static_pointer_cast<Button>(sender.shared_from_this());
        auto l = weakLabel.lock();
        if (l) l->SetVisible(false);
        AnimationRemoveCharacterEnabled(*table, self, k, l, end);
    });
    AnimationCharacterEnabled(tasks, button, k, label);
    if (parent) parent->AddChild(button, 100);
    button->AddChild(label, 101);
    return button;
}

void ItemPopup::AnimationCharacterEnabled(TaskTable& tasks, const std::shared_ptr<Button>& button,
                                          const std::string& k, const std::shared_ptr<Label>& label) {
    if (tasks.Has(k)) return;
    tasks.Start(k, Entrance(button, label, &tasks, k));
}

// The name is taken by value because the coroutine runs on after the caller's string is gone.
Task ItemPopup::Entrance(std::weak_ptr<Button> weak, std::weak_ptr<Label> label, TaskTable* tasks,
                         std::string k) {
    if (Services().playSound) Services().playSound("data/game/sounds/achievement.mp3");
    const double top = Units::GetTop();
    if (auto b = weak.lock()) {
        Transition::EaseInCubic(*tasks, k + "-move-y", b, "y", top * 6 / 7, 300);
        Transition::EaseInCubic(*tasks, k + "-scale", b, "scale", 1, 1800);
    }
    // The second climb reuses the "-move-y" name, so the first has to be over.
    co_await WaitGone(tasks, k + "-move-y");
    if (auto b = weak.lock()) {
        Transition::EaseInCubic(*tasks, k + "-move-x", b, "x", 0.5, 700);
        Transition::EaseInCubic(*tasks, k + "-move-y", b, "y", top / 2, 900);
        Transition::EaseInCubic(*tasks, k + "-rotate", b, "rotation", 720, 1300);
    }
    // Scaling is the last to end: the second moves finish about 300 + 1300 = 1600 ms in, the scale
    // at 1800. The pulse writes the scale too and must not start earlier.
    co_await WaitGone(tasks, k + "-scale");
    tasks->Start(k + "-animate", Pulse(weak, k + "-animate"));
    if (auto l = label.lock()) l->SetVisible(true);
    // Releasing k is what lets the button take touches.
    tasks->Remove(k);
}

// Swings the scale between about 1 and 0.9. At 1/10000 per ms, each way takes roughly a second.
Task ItemPopup::Pulse(std::weak_ptr<Button> weak, std::string) {
    bool growing = true;
    for (;;) {
        auto b = weak.lock();
        if (!b) co_return;
        double s = b->GetScale() + (growing ? 1 : -1) * Delta() / 10000;
        b->SetScale(s);
        if (growing && s > 1) growing = false;
        if (!growing && s < 0.9) growing = true;
        // Holding the pointer across the yield would keep the button alive, and the check above
        // could never end the loop.
        b.reset();
        co_await Yield();
    }
}

void ItemPopup::AnimationRemoveCharacterEnabled(TaskTable& tasks, const std::shared_ptr<Button>& button,
                                                const std::string& k, const std::shared_ptr<Label>& label,
                                                Point end) {
    // The pulse has to stop first, or it would work against the tween that shrinks the button to
    // zero.
    tasks.Remove(k + "-animate");
    // The default end is the spot where the entrance stops, so without a target the button shrinks
    // in place.
    tasks.Start(k, Exit(button, label, &tasks, k, end.x.value_or(0.5), end.y.value_or(Units::GetTop() / 2)));
}

Task ItemPopup::Exit(std::weak_ptr<Button> weak, std::weak_ptr<Label> label, TaskTable* tasks, std::string k,
                     double x, double y) {
    if (auto b = weak.lock()) {
        Transition::EaseInCubic(*tasks, k + "-move-x", b, "x", x, 500);
        Transition::EaseInCubic(*tasks, k + "-move-y", b, "y", y, 600);
        Transition::EaseInCubic(*tasks, k + "-rotate", b, "rotation", 0, 700);
        Transition::EaseInCubic(*tasks, k + "-scale", b, "scale", 0, 800);
    }
    // The scale tween is the longest at 800 ms, so the moves and the unwinding are over as well.
    co_await WaitGone(tasks, k + "-scale");
    if (auto l = label.lock()) l->SetVisible(false);
    if (auto b = weak.lock()) {
        b->SetVisible(false);
        b->RemoveFromParent();
    }
    // Frees the name, so the same item can pop up again.
    tasks->Remove(k);
}

}  // namespace Vesk
