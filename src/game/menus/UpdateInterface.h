#pragma once

#include <functional>
#include <memory>

#include "game/ui/Interface.h"

namespace Vesk {

struct UpdateInterfaceParams : InterfaceParams {
    // Called when a touch is released on "cancel".
    std::function<void()> cancelFunction;
    // Opens the game's store page ("update" and "ok"); empty: the platform's store page through
    // the web tools (`StorePage`).
    std::function<void()> openStore;
};

// The prompt shown when the store offers a newer version (at start-up, or by a sign-in instead of
// signing in): a backing over the whole screen, "update" and "ok" lead to the store page and leave
// the prompt where it is, "cancel" hands back to whoever showed it.
class UpdateInterface : public Interface {
public:
    UpdateInterface();
    // Its description must hold the sprite "background" and the buttons "update", "ok", "cancel".
    static std::shared_ptr<UpdateInterface> Create(const UpdateInterfaceParams& params);
    // The store page of this platform: the App Store on iOS, the Play Store on Android, else the
    // maker's games page.
    static std::string StorePage();

private:
    void Build(const UpdateInterfaceParams& params);
};

}  // namespace Vesk
