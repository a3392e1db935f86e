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
}  // namespace

void Init(std::function<int()> gameStateLevel) { Level() = std::move(gameStateLevel); }

void KeyPressed(int keyCode) {
    Log("key pressed " + std::to_string(keyCode));
    if (keyCode == KEY_ESCAPE) Log("ESCAPE");
}

void KeyReleased(int keyCode) {
    Log("key released " + std::to_string(keyCode));
    if (keyCode != KEY_ESCAPE) return;
    Log("ESCAPE");
    // Only the start-up and title screens (depth 1) close the game; deeper stacks ignore the key.
    int level = Level() ? Level()() : 0;
    if (level <= 1) EngineAccess::ExitGame(level);
}

}  // namespace Vesk::Input
