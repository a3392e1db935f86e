#pragma once

#include <string>
#include <string_view>

namespace Vesk {

// A leading ":" names the save folder: it is replaced (once) by the writable path. Every other
// path is a read-only data path and comes back unchanged.
std::string Path(std::string_view p);

}  // namespace Vesk
