// Track descriptions: any text is read and checked, or refused with a message naming the fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "game/tracks/TrackDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vesk::fuzz::QuietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (double aspect : {1.0, 0.75}) {
        std::string error;
        auto description =
            Vesk::TrackDescription::Parse(text, "data/game/tracks/Beach/Track1", aspect, &error);
        Vesk::fuzz::Check(description != nullptr || !error.empty(), "a refused track says why");
    }
    return 0;
}
