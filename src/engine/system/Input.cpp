/*
 * Logs key presses and releases and lets a released Escape or Back end the game. Init() stores the
 * level function and registers both handlers with the dispatcher; KeyReleased() calls that
 * function at release time, so the level is the current one.
 */
#include "engine/system/Input.h"

#include <string>

#include "engine/system/EngineAccess.h"
#include "platform/Log.h"

namespace Vesk::Input {

namespace {
std::function<int()>& Level() {
    static std::function<int()> level;
    return level;
}

bool IsEscape(const KeyEvent& key) { return key.key == KeyCode::Escape || key.key == KeyCode::Back; }

int CodeOf(const KeyEvent& key) {
    return key.key == KeyCode::Other ? key.platformCode : static_cast<int>(key.key);
}
}  // namespace

void Init(EventDispatcher& dispatcher, std::function<int()> gameStateLevel) {
    Level() = std::move(gameStateLevel);
    KeyListener listener;
    listener.onPressed = KeyPressed;
    listener.onReleased = KeyReleased;
    dispatcher.AddKeyListener(std::move(listener), EventDispatcher::kKeyboardPriority);
}

void KeyPressed(const KeyEvent& key) {
    Log("key pressed " + std::to_string(CodeOf(key)));
    if (IsEscape(key)) Log("ESCAPE");
}

void KeyReleased(const KeyEvent& key) {
    Log("key released " + std::to_string(CodeOf(key)));
    if (!IsEscape(key)) return;
    Log("ESCAPE");
    // Only the start-up and title screens (depth 1) close the game; deeper stacks ignore the key.
    int level = Level() ? Level()() : 0;
    // Without a stored level function the level is 0, which also passes this test and exits.
    if (level <= 1) EngineAccess::ExitGame(level);
}

}  // namespace Vesk::Input
