// Reading and writing a save table of 10,000 entries in the XML table format, with the backup
// copy and the atomic, synced writes the game does on every save.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/xml/DataConverter.h"
#include "platform/files/FileUtils.h"

namespace {

// Times writing and reading one large table through the same XML file. MakeSaveTable builds the
// table and SaveFolder names one temporary folder for the whole process; both benchmarks set it as
// the writable path before they use the file. The reading benchmark writes the file itself first,
// so it doesn't depend on the other having run.
constexpr int kEntries = 10000;

// A save-like table: 10,000 leaf entries spread over guid maps, with numbers, texts and flags.
Vesk::TablePtr MakeSaveTable() {
    auto data = Vesk::Table::Make({{"selectedWorld", "Verururezodu"}, {"selectedLanguage", "fi"}});
    auto guids = data->Ensure("guids");
    const char* maps[] = {"played", "finished", "medals", "unlock", "shown"};
    // Starts at 2 for the two entries made above, so the loop adds 9,998.
    int made = 2;
    for (int i = 0; made < kEntries; ++i) {
        auto map = guids->Ensure(maps[i % 5]);
        std::string key = "guid_" + std::to_string(100000 + i);
        // The kind changes every 3 entries and the map every 5, so each map gets all three kinds:
        // 0 is a number, 1 a text, 2 a flag.
        if (i % 3 == 0)
            map->Set(key, i * 0.25);
        else if (i % 3 == 1)
            map->Set(key, "Beach_Track" + std::to_string(i % 7));
        else
            map->Set(key, i % 2 == 0);
        ++made;
    }
    return data;
}

std::string SaveFolder() {
    // A static is initialised once, so every caller gets the same folder.
    static std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fennok-bench-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        return std::string(made ? made : ".");
    }();
    return folder;
}

void PerEntry(benchmark::State& state) {
    // Together the flags give time per entry: a 20 ms round over 10,000 entries shows as 2
    // microseconds.
    state.counters["per_entry"] = benchmark::Counter(
        kEntries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteSaveTable(benchmark::State& state) {
    Vesk::platform::SetWritablePath(SaveFolder());
    auto table = MakeSaveTable();
    for (auto _ : state) benchmark::DoNotOptimize(Vesk::WriteTableToXml(":bench.xml", table, "data"));
    PerEntry(state);
}
// Waiting for the disk uses hardly any CPU time, so the wall clock is what counts here.
BENCHMARK(BM_WriteSaveTable)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadSaveTable(benchmark::State& state) {
    Vesk::platform::SetWritablePath(SaveFolder());
    if (!Vesk::WriteTableToXml(":bench.xml", MakeSaveTable(), "data")) {
        state.SkipWithError("could not write the table");
        return;
    }
    for (auto _ : state) {
        auto t = Vesk::ReadTableFromXml(":bench.xml");
        if (!t) {
            state.SkipWithError("could not read the table");
            break;
        }
        benchmark::DoNotOptimize(t);
    }
    PerEntry(state);
}
BENCHMARK(BM_ReadSaveTable)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(SaveFolder());
    return 0;
}
