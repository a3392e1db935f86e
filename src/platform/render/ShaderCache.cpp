/*
 * Compiles a named program on its first request and hands back the stored result, null included,
 * on later ones.
 */
#include "platform/render/ShaderCache.h"

namespace Vesk::platform {

ShaderCache::ShaderCache(Renderer& renderer, std::function<std::string(const std::string&)> resolve)
    : renderer_(renderer), resolve_(std::move(resolve)) {}

const ShaderPtr& ShaderCache::Get(const std::string& name, ShaderPtr& slot, bool& tried) {
    if (!tried) {
        // Set before compiling, so a failed build is not tried and logged again.
        tried = true;
        auto path = [&](const std::string& ext) {
            std::string relative = "data/game/res/shaders/" + name + ext;
            return resolve_ ? resolve_(relative) : relative;
        };
        slot = renderer_.CompileProgram(name, path(".vsh"), path(".fsh"));
    }
    return slot;
}

}  // namespace Vesk::platform
