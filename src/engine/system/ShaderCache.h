#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/render/Renderer.h"

namespace Vesk {

// Shader programs by name, each compiled once on first use and kept for the whole run. A
// program that fails to compile is remembered as missing too, so a broken shader file logs its
// failure once instead of every frame.
class ShaderCache {
public:
    // Maps a data path ("data/game/res/shaders/grey.vsh") to the file the renderer should read;
    // without one the paths go to the renderer unchanged.
    using PathResolver = std::function<std::string(const std::string&)>;

    explicit ShaderCache(platform::Renderer& renderer, PathResolver resolve = {});

    // The program `name`, compiled from the two files the first time it is asked for.
    platform::ShaderPtr Get(const std::string& name, const std::string& vertexPath,
                            const std::string& fragmentPath);

    // The greyed-out look of disabled widgets and locked characters.
    platform::ShaderPtr GetGrayShader();
    // The ordinary look.
    platform::ShaderPtr GetNormalShader();

    bool Has(const std::string& name) const { return programs_.count(name) != 0; }

private:
    platform::Renderer& renderer_;
    PathResolver resolve_;
    std::map<std::string, platform::ShaderPtr> programs_;
};

}  // namespace Vesk
