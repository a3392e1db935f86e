/*
 * Maps a key code to a fixed name, by a switch for the named keys and by a table for the letters.
 */
#include "platform/input/InputEvents.h"

namespace Vesk::platform {

const char* KeyName(KeyCode key) {
    static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    switch (key) {
        case KeyCode::Unknown: return "Unknown";
        case KeyCode::Escape: return "Escape";
        case KeyCode::Space: return "Space";
        case KeyCode::Return: return "Return";
        case KeyCode::Left: return "Left";
        case KeyCode::Right: return "Right";
        case KeyCode::Up: return "Up";
        case KeyCode::Down: return "Down";
        default: break;
    }
    // The letters stand in a row in the enum, so C gives index 2 and "C"; a value outside 0 to 25
    // ends as "Unknown".
    int index = static_cast<int>(key) - static_cast<int>(KeyCode::A);
    if (index >= 0 && index < 26) return letters[index];
    return "Unknown";
}

}  // namespace Vesk::platform
