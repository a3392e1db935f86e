// The save data at start-up: any main file and backup give a table with a player, and after the
// start-up write the next start reads the main file without falling back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/Error.h"
#include "game/save/DataTable.h"
#include "game/save/SaveFolder.h"
#include "platform/files/FileUtils.h"
#include "platform/system/Device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Vesk;
    // Runs once per process: these settings stay the same between inputs, while the save folder is
    // emptied for each one.
    static const bool ready = [] {
        platform::ClearSearchPaths();
        platform::AddSearchPath(FENNOK_SOURCE_DIR);
        platform::SetDeviceLanguageOverride("en");
        return true;
    }();
    (void)ready;
    const auto& folder = fuzz::ScratchFolder();
    fuzz::EmptyFolder(folder);
    platform::SetWritablePath(folder.string());

    auto parts = fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), 2);
    // The main file is written even for empty input; the backup exists only if the separator was
    // found. "a", separator, "b" gives main "a" and backup "b"; plain "a" gives no backup.
    fuzz::PutFile(folder / "data.xml", parts.text[0]);
    if (parts.present[1]) fuzz::PutFile(folder / "data.xml.bak", parts.text[1]);
    fuzz::PutFile(folder / "data.xml.tmp", "left by a kill");

    bool fellBack = false;
    // Matches the whole log line, so rewording that message would make the later check pass
    // without testing anything. The sink refers to a local and must be replaced before returning.
    SetLogSink([&fellBack](std::string_view line) { fellBack = fellBack || line == "Reading from backup."; });
    SaveFolder::RemoveStaleTemporaryFiles();
    TablePtr first;
    try {
        first = ReadSaveData();
    } catch (const Error&) {
        fuzz::Check(false, "the template always reads");
    }
    fuzz::Check(first && first->GetTable("player") != nullptr, "a start has a player");
    fuzz::Check(WriteSaveData(first), "the start-up write succeeds");

    // The first read may fall back; only the read after the write must not.
    fellBack = false;
    TablePtr second = ReadSaveData();
    fuzz::Check(!fellBack, "after a start the main file holds good data");
    fuzz::Check(second && second->GetTable("player") != nullptr, "and a player");
    fuzz::QuietLog();
    return 0;
}
