#include "game/menus/screens/OptionInterface.h"

#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "platform/Log.h"

namespace Vesk {

OptionInterface::OptionInterface() : MenuScreen("Vesk.OptionInterface") {}

std::shared_ptr<OptionInterface> OptionInterface::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<OptionInterface>();
    screen->Build(params, "OptionInterface");
    std::weak_ptr<OptionInterface> weak = screen;
    auto mute = screen->GetButtonByName("mute");
    mute->SetTouchHandler([weak](Button&, TouchPhase phase, const TouchEvent&) {
        if (phase != TouchPhase::Ended) return;
        if (Audio* audio = G().audio.get()) {
            if (audio->IsMuted())
                audio->SetDefaultAudio();
            else
                audio->Mute();
        }
        if (auto s = weak.lock()) s->ShowMuteState();
    });
    return screen;
}

void OptionInterface::ShowMuteState() {
    auto mute = GetButtonByName("mute");
    if (G().audio && G().audio->IsMuted())
        mute->ManualSelect();
    else
        mute->ManualDeselect();
}

}  // namespace Vesk
