#include "engine/system/EngineAccess.h"

#include "engine/system/Director.h"
#include "platform/Log.h"

namespace Vesk::EngineAccess {

std::optional<std::string> GetPlatform() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__)
    return "Mac";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__linux__)
    return "Linux";
#else
    return std::nullopt;
#endif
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
    if (fps && *fps > 0) Director::Get().SetAnimationInterval(1.0 / *fps);
}

}  // namespace Vesk::EngineAccess
