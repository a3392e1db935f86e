#pragma once

#include <functional>

#include "engine/input/EventDispatcher.h"

namespace Vesk::Input {

// Creates the keyboard listener at the fixed priority -1 (ahead of every scene-node listener). The
// stack depth decides whether Escape (or the phone's Back, the same key) closes the game.
void Init(EventDispatcher& dispatcher, std::function<int()> gameStateLevel);
void KeyPressed(const KeyEvent& key);
void KeyReleased(const KeyEvent& key);

}  // namespace Vesk::Input
