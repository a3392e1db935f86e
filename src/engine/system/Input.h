#pragma once

#include <functional>

namespace Vesk::Input {

// Key codes of the keys the game reacts to. Back (phones) and Escape are one key.
enum KeyCode : int {
    KEY_NONE = 0,
    KEY_ESCAPE = 6,
    KEY_BACK = 6,
    KEY_SPACE = 59,
    KEY_ENTER = 35,
    KEY_UP = 28,
    KEY_DOWN = 29,
    KEY_LEFT = 26,
    KEY_RIGHT = 27,
};

// Keyboard listener priority: ahead of every scene-node listener.
constexpr int kKeyboardPriority = -1;

// Sets the keyboard handling up: the stack depth decides whether Escape closes the game.
void Init(std::function<int()> gameStateLevel);
void KeyPressed(int keyCode);
void KeyReleased(int keyCode);

}  // namespace Vesk::Input
