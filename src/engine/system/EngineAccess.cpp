/*
 * Answers platform questions from Debug's platform name and passes exit and frame-rate requests on
 * to the Director.
 */
#include "engine/system/EngineAccess.h"

#include "engine/system/Debug.h"
#include "engine/system/Director.h"
#include "platform/Log.h"

namespace Vesk::EngineAccess {

std::optional<std::string> GetPlatform() {
    std::string name = Debug::PlatformName();
    if (name.empty()) return std::nullopt;
    return name;
}

bool IsIos() {
    auto p = GetPlatform();
    return p && (*p == "iPad" || *p == "iPhone");
}

bool IsAndroid() {
    auto p = GetPlatform();
    return p && *p == "Android";
}

void ExitGame(int level) {
    Log("EXIT GAME! (level " + std::to_string(level) + ")");
    Director::Get().End();
}

void SetFixedDeltaTime(double) {}

void SetVariableDeltaTime(std::optional<double> fps) {
    // 50 fps gives an interval of 0.02 seconds. A missing, zero or negative rate leaves the
    // current interval as it is, which also avoids dividing by zero.
    if (fps && *fps > 0) Director::Get().SetAnimationInterval(1.0 / *fps);
}

}  // namespace Vesk::EngineAccess
