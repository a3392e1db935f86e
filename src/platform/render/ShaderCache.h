#pragma once

#include <functional>
#include <string>

#include "platform/render/Renderer.h"

namespace Vesk::platform {

// The game's two shader programs, each compiled once on first use from
// "data/game/res/shaders/<name>.vsh" and ".fsh" and kept for the whole run. A program that fails
// to build is logged once and stays null (a null shader draws normally).
class ShaderCache {
public:
    // `resolve` turns "data/game/res/shaders/..." into a path (the data search roots).
    ShaderCache(Renderer& renderer, std::function<std::string(const std::string&)> resolve = {});

    const ShaderPtr& Normal() { return Get("normal", normal_, normalTried_); }
    const ShaderPtr& Grey() { return Get("grey", grey_, greyTried_); }

private:
    const ShaderPtr& Get(const std::string& name, ShaderPtr& slot, bool& tried);

    Renderer& renderer_;
    std::function<std::string(const std::string&)> resolve_;
    ShaderPtr normal_, grey_;
    bool normalTried_ = false, greyTried_ = false;
};

}  // namespace Vesk::platform
