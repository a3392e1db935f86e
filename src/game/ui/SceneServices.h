#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/physics/PhysicsBody.h"
#include "platform/render/Renderer.h"

namespace Vesk {

class EventDispatcher;
namespace platform {
class TextRenderer;
}

// What scene nodes need from the rest of the game. The game fills it once at start-up (textures
// through the texture-set search paths, the localizer, the saved language, the shader programs,
// sound, the physics world, the event dispatcher); tests fill in fakes. Anything left empty is
// simply not done: no texture, untranslated keys, no sound, no body.
struct SceneServices {
    // A texture by file name; null when there is none.
    std::function<platform::TexturePtr(const std::string&)> resolveTexture;
    // A translation key's text (the localizer); empty: the key itself is shown.
    std::function<std::string(const std::string&)> translate;
    // The saved language ("en", "fi", "ja").
    std::function<std::string()> language;
    // Renders label texts; null: labels have no picture.
    platform::TextRenderer* textRenderer = nullptr;
    // The greyed-out and the ordinary shader programs, made once by their provider.
    std::function<platform::ShaderPtr()> grayShader;
    std::function<platform::ShaderPtr()> normalShader;
    // Plays an effect once (silent while muted).
    std::function<void(const std::string&)> playSound;
    // A new empty physics body, dynamic or static.
    std::function<std::shared_ptr<platform::PhysicsBody>(bool dynamic)> createBody;
    // Touch listeners of buttons and scroll views go here.
    EventDispatcher* dispatcher = nullptr;
    // Shown by a label whose text is "__FENNOK_VERSION".
    std::string versionText = "2.0.3";

    static constexpr const char* kGameFont = "data/game/res/fonts/FennokFont.otf";
    static constexpr const char* kJapaneseFont = "data/game/res/fonts/NotoSansJP-Black.otf";
};

// The one set of services every node uses.
SceneServices& Services();
// Back to the empty set (tests).
void ResetServices();

}  // namespace Vesk
