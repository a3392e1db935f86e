#pragma once

#include <memory>
#include <string>

#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"

namespace Vesk {

class View;
class Localizer;
class Manager;
class TimeCop;
class FileConsole;
class TimeModifier;
class Audio;
class EventDispatcher;
class ShaderCache;
class AdManager;
class AchievementManager;
class Label;
class GameSharingService;
namespace platform {
class Renderer;
class Window;
class NtpClient;
class AudioEngine;
class RewardedVideo;
}  // namespace platform

// The game's version text; a text containing "dev" marks a development version.
inline constexpr const char* kFennokVersion = "2.0.3";

// The objects that live for the whole run, created by the start-up script and `Load` in a fixed
// order. Everything here is reached through `G()`.
struct Globals {
    TaskTable updateCoroutines;
    TablePtr data;    // the save data
    TablePtr global;  // run-time table: fps, fpsPlayState, worlds, selectedTrack, ...
    TablePtr GUIDS;   // identifier table
    std::unique_ptr<View> view;
    std::unique_ptr<Localizer> localizer;
    std::unique_ptr<Manager> manager;
    std::unique_ptr<platform::NtpClient> ntpClient;
    std::unique_ptr<FileConsole> fileConsole;
    std::shared_ptr<TimeModifier> timeModifier;
    std::unique_ptr<platform::AudioEngine> audioEngine;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<EventDispatcher> dispatcher;
    std::unique_ptr<platform::Renderer> renderer;
    std::unique_ptr<ShaderCache> shaders;
    // Stand-ins of the phone's services until the real ones are plugged in: rewarded videos with
    // scripted outcomes, a signed-out game service.
    std::unique_ptr<platform::RewardedVideo> rewardedVideo;
    std::unique_ptr<AdManager> ads;
    // The achievement manager; counts only once the sync has made its records.
    std::unique_ptr<AchievementManager> achievements;
    // Development versions: the frame statistics shown over every screen.
    std::shared_ptr<Label> frameStats;
    // Hold `true` until the start-up state puts the real services in place.
    bool achievementManagerIsPlaceholder = true;
    bool gssServiceIsPlaceholder = true;
    // The game-service layer (sign-in, achievements, boards, rooms), made by the start-up state's
    // first frame.
    std::shared_ptr<GameSharingService> gssService;
    // The cheat mode: every track unlocked while it is on; never saved.
    bool godMode = false;
    // Network time is fetched only when servers are configured (headless runs stay offline).
    bool offline = false;

    Globals();
    ~Globals();
};

Globals& G();
// Ends the run's globals (tests and tools run several games in one process).
void ResetGlobals();

}  // namespace Vesk
