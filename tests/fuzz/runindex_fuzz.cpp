// The run index and its run files as start-up and the next race find them: any index, backup and
// pair of run files are tidied without a crash, and a new run saved afterwards is listed and reads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/TaskTable.h"
#include "game/runs/DiskRunStore.h"
#include "game/runs/RunFile.h"
#include "game/runs/SavedRun.h"
#include "platform/files/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Vesk;
    fuzz::QuietLog();
    const auto& folder = fuzz::ScratchFolder();
    fuzz::EmptyFolder(folder);
    platform::SetWritablePath(folder.string());

    // Parts: the index, its backup, and two run files under names the index may list.
    auto parts = fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), 4);
    const char* names[] = {"savedruns.xml", "savedruns.xml.bak", "savedruns_Beach_Track1_40000_10.run",
                           "savedruns_Beach_Track1_45000_5.run"};
    for (int i = 0; i < 4; ++i)
        if (parts.present[i]) fuzz::PutFile(folder / names[i], parts.text[i]);

    auto store = std::make_shared<DiskRunStore>();
    SavedRun::TidyRuns(*store);
    SavedRun::GetRecordBySelectedTrack(*store, "Beach_Track1");
    for (const auto& [key, track] : SavedRun::GetAllRuns(*store)->Entries())
        if (key.IsText())
            for (const auto& e : SavedRun::ReadTrackRuns(store->ReadIndex(), key.AsText()).recent)
                SavedRun::Load(*store, e);

    auto frames = std::make_shared<RunFrames>();
    for (int i = 0; i < 12; ++i) frames->push_back(RunFrame{i * 0.5, 1, i * 25.0, 1, 1});
    auto run = std::make_shared<SavedRun>(frames, "fuzz", 3, 50000);
    {
        TaskTable tasks;
        RunSaveSettings settings{[] { return std::string("Fz01"); }, [] { return 1900000000LL; }};
        run->SaveToFileForTrack(tasks, store, "Beach_Track1", settings);
        for (int i = 0; i < 1000 && tasks.IsLive(SavedRun::GetSavingCoroutineName()); ++i) tasks.ResumeAll();
    }
    DiskRunStore fresh;
    TablePtr index = fresh.ReadIndex();
    fuzz::Check(index != nullptr, "the index written reads");
    TrackRuns runs = SavedRun::ReadTrackRuns(index, "Beach_Track1");
    std::string listed;
    if (runs.record && runs.record->time == 50000 && runs.record->score == 3) listed = runs.record->file;
    if (!runs.recent.empty() && runs.recent[0].time == 50000 && runs.recent[0].score == 3)
        listed = runs.recent[0].file;
    fuzz::Check(!listed.empty(), "the new run is listed");
    std::string text;
    fuzz::Check(fresh.ReadRunFile(listed, text) && RunFile::Read(text, listed).has_value(), "and reads");
    return 0;
}
