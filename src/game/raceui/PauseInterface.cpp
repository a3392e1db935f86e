#include "game/raceui/PauseInterface.h"

#include "engine/meta/Units.h"

namespace Vesk {

PauseInterface::PauseInterface() : Interface("Vesk.PauseInterface") {}

std::shared_ptr<PauseInterface> PauseInterface::Create(const PauseInterfaceParams& params) {
    auto panel = std::make_shared<PauseInterface>();
    panel->Build(params);
    return panel;
}

void PauseInterface::Build(const PauseInterfaceParams& params) {
    ApplyInterfaceParameters(params);
    isMuted_ = params.isMuted;
    std::weak_ptr<PauseInterface> weak = std::static_pointer_cast<PauseInterface>(shared_from_this());

    struct Action {
        const char* id;
        std::function<void()> run;
        bool hidesPanel;
    };
    for (const Action& a :
         {Action{"resume", params.onResume, true}, Action{"restart", params.onRestart, false},
          Action{"exit", params.onExit, false}}) {
        auto button = GetButtonByName(a.id);
        if (button->GetSprite()) button->GetSprite()->SetVisible(false);
        button->SetTouchHandler(
            [weak, run = a.run, hides = a.hidesPanel](Button& b, TouchPhase phase, const TouchEvent&) {
                const bool held = phase == TouchPhase::Began || phase == TouchPhase::Moved;
                if (b.GetSprite()) b.GetSprite()->SetVisible(held);
                if (phase != TouchPhase::Ended) return;
                if (hides)
                    if (auto self = weak.lock()) self->Hide();
                if (run) run();  // may end the race and this panel with it: nothing after this
            });
    }

    // The whole screen under the panel takes the touches that miss its buttons: a touch meant for
    // the panel never makes the runner jump.
    auto backing = GetButtonByName("backing");
    if (backing->GetSprite()) backing->GetSprite()->SetVisible(false);
    backing->SetContentSize({Units::ToPixels(1), Units::ToPixels(Units::GetTop())});
    backing->SetPixelPosition(-GetPixelX(), -GetPixelY());
    backing->SetTouchHandler([](Button&, TouchPhase, const TouchEvent&) {});

    // The row of buttons is laid out for a 4:3 screen; on a wider one it keeps its width in pixels,
    // so the buttons stay inside the panel.
    const double widthScale = Units::GetTop() / 0.75, middle = Units::ToPixels(0.5);
    auto keepWidth = [&](Node& node) { node.SetPixelX(middle + (node.GetPixelX() - middle) * widthScale); };
    for (const auto& sprite : GetSprites())
        if (sprite->GetParent().get() == this) keepWidth(*sprite);
    for (const auto& button : GetButtons())
        if (button != backing) keepWidth(*button);
    for (const auto& label : GetLabels()) keepWidth(*label);

    mute_ = GetButtonByName("mute");
    ShowMuteState();
    mute_->SetTouchHandler([weak, setMuted = params.setMuted](Button&, TouchPhase phase, const TouchEvent&) {
        if (phase != TouchPhase::Ended) return;
        auto self = weak.lock();
        if (!self) return;
        const bool muted = self->isMuted_ && self->isMuted_();
        if (setMuted) setMuted(!muted);
        self->ShowMuteState();
    });
    SetVisible(false);
}

void PauseInterface::ShowMuteState() {
    const bool muted = isMuted_ && isMuted_();
    if (mute_->GetSprite()) mute_->GetSprite()->SetVisible(muted);
    // The loudspeaker's waves give way to the muted mark.
    for (const auto& sprite : GetSprites())
        if (sprite->GetId() == "mute-mark") sprite->SetVisible(!muted);
}

void PauseInterface::Show() {
    ShowMuteState();
    SetVisible(true);
}

void PauseInterface::Hide() {
    SetVisible(false);
}

}  // namespace Vesk
