// Loading every table of the game with the game's own readers, the way the start-up does: the
// identifier table, the world catalogue, the character records, the three translation tables,
// the save and saved-runs templates, the map-character descriptions and every screen description.
// Target: under 50 ms for all of it, headless.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/localizer/Localizer.h"
#include "engine/xml/DataConverter.h"
#include "game/progression/CharacterData.h"
#include "game/save/DataTable.h"
#include "game/ui/Interface.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"
#include "platform/render/NullRenderer.h"

namespace {

namespace fs = std::filesystem;

// Times one full pass over the XML data below data/game and exits with an error if a read is
// reported as failed. The file lists are gathered first, then LoadEverything runs each reader in
// turn and adds what it produced to one running count. The benchmark repeats that pass under the
// library's timing, and main then times a single pass by hand. SetUpHeadless has to run before
// either, because building a screen looks textures up through the global services it fills in.
const fs::path kData = fs::path(FENNOK_SOURCE_DIR) / "data" / "game";

// Every screen description under res/ but the tables kept there and the tests' own screens.
std::vector<std::string> ScreenFiles() {
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(kData / "res"); it != fs::recursive_directory_iterator();
         ++it) {
        // Disabling the pending recursion keeps the walk out of this folder; a plain continue
        // would skip only the folder's own entry and still visit its files.
        if (it->is_directory() && it->path().filename() == "test-screens") {
            it.disable_recursion_pending();
            continue;
        }
        const std::string name = it->path().filename().string();
        // rfind with position 0 can only match at the start, so the last test means "does not
        // begin with map-characters-".
        if (it->is_regular_file() && it->path().extension() == ".xml" && name != "character-data.xml" &&
            name.rfind("map-characters-", 0) != 0)
            files.push_back(it->path().string());
    }
    // Directory iteration has no fixed order, so sorting makes each run build the screens in the
    // same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> MapCharacterFiles() {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(kData / "res/menuItems"))
        if (e.path().filename().string().rfind("map-characters-", 0) == 0) files.push_back(e.path().string());
    return files;
}

// A file that cannot be read gives an empty table, not a null one, so callers can count the result
// without a check.
Vesk::TablePtr ReadAny(const std::string& path, bool keepTexts) {
    pugi::xml_document doc;
    auto table = Vesk::MakeTable();
    if (Vesk::ReadXmlFile(path, doc)) Vesk::AnyXmlToTable(doc.document_element(), table, keepTexts);
    return table;
}

struct Loaded {
    std::size_t entries = 0;  // something to count, so nothing is optimised away
    // Starts true and is only ever cleared, so one failed read marks the whole pass while the
    // remaining files are still loaded.
    bool ok = true;
};

// The lists come in as arguments so that the benchmark can leave the directory walk out of its
// timing.
Loaded LoadEverything(const std::vector<std::string>& screens,
                      const std::vector<std::string>& mapCharacters) {
    Loaded out;
    auto guids = ReadAny((kData / "guids.xml").string(), true);
    auto worlds = ReadAny((kData / "worlds.xml").string(), false);
    out.entries += guids->Count() + worlds->Count();
    {
        pugi::xml_document doc;
        if (!Vesk::ReadXmlFile((kData / "res/menuItems/character-data.xml").string(), doc)) out.ok = false;
        // The character reader takes the identifier table, which is why guids is loaded before
        // this block.
        out.entries += Vesk::CharacterData::ListFromXml(doc.document_element(), guids).size();
    }
    for (const char* code : {"en", "fi", "ja"}) {
        Vesk::Localizer::Def def;
        // Each pass makes a fresh localizer that knows one language: for "fi" the table holds just
        // fi and the path of translations/fi.xml, and fi is also the selected language.
        def.languages =
            Vesk::Table::Make({{code, (kData / "translations" / (std::string(code) + ".xml")).string()}});
        def.data = Vesk::Table::Make({{"selectedLanguage", code}});
        Vesk::Localizer localizer(def);
        out.entries += localizer.GetString("ld7kq2").size();
    }
    out.entries += Vesk::DataTable::Create((kData / "templates/data.xml").string())->Count();
    if (auto runs = Vesk::ReadTableFromXml((kData / "templates/savedruns.xml").string()))
        out.entries += runs->Count();
    else
        out.ok = false;
    for (const auto& file : mapCharacters) {
        pugi::xml_document doc;
        if (!Vesk::ReadXmlFile(file, doc)) out.ok = false;
        // The descriptions sit two levels below the root, and each one is converted into a new
        // table of its own, so entries of different characters never mix.
        for (auto group : doc.document_element().children())
            for (auto candidate : group.children()) {
                auto t = Vesk::MakeTable();
                Vesk::AnyXmlToTable(candidate, t);
                out.entries += t->Count();
            }
    }
    for (const auto& file : screens) {
        auto doc = Vesk::Interface::LoadDescription(file);
        if (!doc) {
            out.ok = false;
            continue;
        }
        Vesk::InterfaceParams params;
        // This is only a handle into the parsed document, so doc must stay alive while the screen
        // is being created.
        params.xml = doc->document_element();
        auto screen = Vesk::Interface::Create(params);
        out.entries += screen->GetSprites().size() + screen->GetLabels().size() + screen->GetButtons().size();
    }
    return out;
}

// Screens find their textures through the search roots, as the headless game does.
void SetUpHeadless() {
    // Static because the resolver below stays in the global services after this function returns
    // and still uses the renderer. A second call reuses the same one.
    static Vesk::platform::NullRenderer renderer;
    Vesk::SetLogSink([](std::string_view) {});
    Vesk::platform::AddDefaultSearchRoots();
    Vesk::Services().resolveTexture = [](const std::string& name) -> Vesk::platform::TexturePtr {
        // The 1080 set is tried first, then the bare name: "a.png" is looked up as
        // data/game/textures/1080/a.png and then as a.png. A null texture comes back when neither
        // is found.
        for (const char* set : {"data/game/textures/1080/", ""}) {
            const std::string full = Vesk::platform::FullPathForFilename(set + name);
            if (!full.empty()) return renderer.LoadTexture(full);
        }
        return nullptr;
    };
}

void BM_LoadEveryTable(benchmark::State& state) {
    SetUpHeadless();
    // Setup and file listing stay before the loop, so only the loading is timed.
    const auto screens = ScreenFiles();
    const auto mapCharacters = MapCharacterFiles();
    for (auto _ : state) {
        Loaded loaded = LoadEverything(screens, mapCharacters);
        if (!loaded.ok) {
            state.SkipWithError("a table could not be read");
            // After SkipWithError the library requires the loop to be left without another
            // iteration.
            break;
        }
        benchmark::DoNotOptimize(loaded.entries);
    }
    state.counters["screens"] = static_cast<double>(screens.size());
}
BENCHMARK(BM_LoadEveryTable)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // One cold load as the start-up sees it, against the target.
    SetUpHeadless();
    // The setup is repeated before this point because a command-line filter can leave the
    // benchmark out, and its setup with it.
    const auto start = std::chrono::steady_clock::now();
    // Both directory walks happen inside the timed span here, unlike in the benchmark.
    const Loaded loaded = LoadEverything(ScreenFiles(), MapCharacterFiles());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("every table loaded once: %.2f ms (target under 50 ms)%s\n", ms,
                loaded.ok ? "" : ", with failures");
    // The exit code reports failed reads only; a pass slower than the target still returns 0.
    return loaded.ok ? 0 : 1;
}
