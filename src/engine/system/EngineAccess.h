#pragma once

#include <optional>
#include <string>

namespace Vesk::EngineAccess {

// "Linux", "Windows", "Mac", "Android", "iPad", "iPhone", ... for the platform built for.
std::optional<std::string> GetPlatform();
bool IsIos();
bool IsAndroid();
// Prints "EXIT GAME! (level <n>)" and ends the frame loop, which closes the game.
void ExitGame(int level);
// The game always runs on variable frame time: this does nothing.
void SetFixedDeltaTime(double fps);
// Sets the target frame interval to 1/fps when given; frames keep their measured duration.
void SetVariableDeltaTime(std::optional<double> fps = std::nullopt);

}  // namespace Vesk::EngineAccess
