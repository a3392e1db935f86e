#pragma once

#include <functional>
#include <memory>

#include "game/ui/Interface.h"

namespace Vesk {

struct UpdateInterfaceParams : InterfaceParams {
    // Called when a touch is released on "cancel".
    std::function<void()> cancelFunction;
    // Opens the game's store page ("update" and "ok"); empty: a logged line.
    std::function<void()> openStore;
};

// The prompt the game service's sign-in shows instead of signing in when the store offers a newer
// version: a backing over the whole screen, "update" and "ok" lead to the store page, "cancel"
// hands back to whoever showed it.
class UpdateInterface : public Interface {
public:
    UpdateInterface();
    // Its description must hold the sprite "background" and the buttons "update", "ok", "cancel".
    static std::shared_ptr<UpdateInterface> Create(const UpdateInterfaceParams& params);

private:
    void Build(const UpdateInterfaceParams& params);
};

}  // namespace Vesk
