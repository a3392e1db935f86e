#pragma once

#include <string>

namespace Vesk::platform {

// The keys the game listens to; everything else arrives as Unknown.
enum class KeyCode {
    Unknown,
    Escape,  // also the phone's back key
    Space,
    Return,
    Left,
    Right,
    Up,
    Down,
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    // clang-format on
};

// "Escape", "Space", "Return", "Left", ..., "A" to "Z", "Unknown".
const char* KeyName(KeyCode key);

// One event of the window, already translated from the window system.
struct InputEvent {
    enum class Type {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        KeyPressed,
        KeyReleased,
        FocusLost,    // the host's "entered background"
        FocusGained,  // the host's "entered foreground"
        Quit,
        Hidden,  // minimised or hidden: no frames until it is shown again
        Shown,
    };
    Type type = Type::Quit;
    // Touches: the mouse is touch 0, fingers count from 1. Position in window pixels with the
    // origin at the top-left corner and y growing downwards, as the window system reports it.
    int touchId = 0;
    float x = 0;
    float y = 0;
    KeyCode key = KeyCode::Unknown;
};

}  // namespace Vesk::platform
