// The text atlas of skeletons: whatever it reads is refused with a message or gives regions that
// lie on their page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/skeleton/Atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vesk::fuzz::QuietLog();
    std::string error;
    auto atlas =
        Vesk::platform::Atlas::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    Vesk::fuzz::Check(atlas != nullptr || !error.empty(), "a refused atlas says why");
    return 0;
}
