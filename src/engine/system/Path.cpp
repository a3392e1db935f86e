/*
 * Swaps one leading colon for the writable path, adding no separator between them.
 */
#include "engine/system/Path.h"

#include "platform/files/FileUtils.h"

namespace Vesk {

std::string Path(std::string_view p) {
    if (!p.empty() && p.front() == ':') return platform::GetWritablePath() + std::string(p.substr(1));
    return std::string(p);
}

}  // namespace Vesk
