/*
 * Keeps the one Globals object of the process: G() makes it on first use and ResetGlobals takes it
 * down in a chosen order, after which the next G() starts with a fresh one.
 */
#include "game/Globals.h"

#include "engine/containers/TimeModifier.h"
#include "engine/input/EventDispatcher.h"
#include "engine/localizer/Localizer.h"
#include "engine/state/Manager.h"
#include "engine/system/FileConsole.h"
#include "engine/system/ShaderCache.h"
#include "engine/view/View.h"
#include "game/adverts/AdManager.h"
#include "game/audio/Audio.h"
#include "game/online/GameSharingService.h"
#include "game/progression/AchievementManager.h"
#include "game/ui/Label.h"
#include "platform/audio/AudioEngine.h"
#include "platform/net/NtpClient.h"
#include "platform/render/Renderer.h"
#include "platform/video/RewardedVideo.h"

namespace Vesk {

// Defined here because destroying the unique_ptr members needs their complete types, which the
// header only forward-declares.
Globals::Globals() = default;
Globals::~Globals() = default;

namespace {
std::unique_ptr<Globals>& Instance() {
    static std::unique_ptr<Globals> instance;
    return instance;
}
}  // namespace

Globals& G() {
    auto& instance = Instance();
    if (!instance) instance = std::make_unique<Globals>();
    return *instance;
}

void ResetGlobals() {
    auto& instance = Instance();
    if (!instance) return;
    // The manager's states hold nodes and tasks that refer to the other globals: it goes first.
    instance->manager.reset();
    // AdManager keeps a reference to an Audio object, so it goes before the audio.
    instance->ads.reset();
    instance->audio.reset();
    instance->shaders.reset();
    instance.reset();
}

}  // namespace Vesk
