#pragma once

#include <functional>
#include <memory>

#include "game/ui/Interface.h"

namespace Vesk {

struct PauseInterfaceParams : InterfaceParams {
    // Called once a touch is released on the button. Resume hides the panel first; restart and
    // exit leave the panel alone (the race they end takes it with it).
    std::function<void()> onResume, onRestart, onExit;
    // The sound switch: whether the game is muted, and the new choice.
    std::function<bool()> isMuted;
    std::function<void(bool muted)> setMuted;
};

// The pause panel over a running race: resume, restart, mute and exit. The race keeps running
// underneath. The picture of each button shows only while it is held (the mute button's while the
// game is muted).
class PauseInterface : public Interface {
public:
    PauseInterface();
    // Built hidden; its description must hold the buttons "resume", "restart", "mute", "exit".
    static std::shared_ptr<PauseInterface> Create(const PauseInterfaceParams& params);

    void Show();
    void Hide();
    bool IsShown() const { return IsVisible(); }

private:
    void Build(const PauseInterfaceParams& params);
    void ShowMuteState();

    std::function<bool()> isMuted_;
    std::shared_ptr<Button> mute_;
};

}  // namespace Vesk
