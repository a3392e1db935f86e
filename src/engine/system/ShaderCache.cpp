/*
 * Looks a program up by name and asks the renderer to compile it only when the name is new, after
 * passing both paths through the resolver if one is set.
 */
#include "engine/system/ShaderCache.h"

namespace Vesk {

ShaderCache::ShaderCache(platform::Renderer& renderer, PathResolver resolve)
    : renderer_(renderer), resolve_(std::move(resolve)) {}

platform::ShaderPtr ShaderCache::Get(const std::string& name, const std::string& vertexPath,
                                     const std::string& fragmentPath) {
    auto it = programs_.find(name);
    if (it != programs_.end()) return it->second;
    const std::string vsh = resolve_ ? resolve_(vertexPath) : vertexPath;
    const std::string fsh = resolve_ ? resolve_(fragmentPath) : fragmentPath;
    auto program = renderer_.CompileProgram(name, vsh, fsh);
    // Whatever the compile gave is stored, null included, and the lookup above tests presence, not
    // value; later calls ignore their paths.
    programs_.emplace(name, program);
    return program;
}

platform::ShaderPtr ShaderCache::GetGrayShader() {
    return Get("grey", "data/game/res/shaders/grey.vsh", "data/game/res/shaders/grey.fsh");
}

platform::ShaderPtr ShaderCache::GetNormalShader() {
    return Get("normal", "data/game/res/shaders/normal.vsh", "data/game/res/shaders/normal.fsh");
}

}  // namespace Vesk
