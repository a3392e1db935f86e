// Run files (the player's runs and the shipped recordings): a text is refused with a message or
// read into frames that, written again, read back alike.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/Error.h"
#include "game/runs/RunFile.h"
#include "game/runs/SavedRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Vesk::RunFile;
    Vesk::fuzz::QuietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t kLimit = 1 << 20;
    std::string error;
    auto parsed = RunFile::Parse(text, error, kLimit);
    Vesk::fuzz::Check(parsed.has_value() || !error.empty(), "a refused run says where it stopped");
    auto checked = RunFile::Read(text, "fuzz.run", kLimit);
    if (checked) {
        Vesk::fuzz::Check(parsed.has_value(), "a run that passes its checks parses");
        const std::string again =
            RunFile::Write(checked->frames, checked->time, 7, "Beach_Track1", 1700000000);
        auto back = RunFile::Read(again, "again.run", again.size() + 1);
        Vesk::fuzz::Check(back.has_value(), "a run written from read frames reads again");
        Vesk::fuzz::Check(back->frames.size() == checked->frames.size(), "with as many frames");
        auto run = Vesk::SavedRun::FromText(text, "fuzz.run", 1, 1);
        Vesk::fuzz::Check(run != nullptr, "a checked run builds");
        while (run->PopBackToTime(0)) {
        }
    }
    try {
        RunFile::ConvertFromVersion0(text, 1700000000);
    } catch (const Vesk::Error&) {
        // "Unknown format version!" is the converter's answer to a newer format.
    }
    return 0;
}
