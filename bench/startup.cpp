// Start-up figures of the desktop game in an offscreen window (Mesa draws in software): the time
// to the first frame, the time to the first frame of the title with 25 ms frames, and how many
// times the save data was written before the first frame. Two cases: a fresh save folder, and a
// returning player's save with the sound muted (start-up mutes again, which asks for a write).
// The times are the medians of the runs.
//
//   bench_startup [RUNS]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/system/Director.h"
#include "game/Host.h"
#include "game/save/DataTable.h"
#include "platform/Log.h"

namespace {

using Clock = std::chrono::steady_clock;

struct StartUp {
    double firstFrameMs = -1;
    double titleFrameMs = -1;
    long long writesBeforeFirstFrame = -1;
    long long writesBeforeTitle = -1;
};

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The save file a run left under `home`, or "" when there is none.
std::filesystem::path SaveFile(const std::filesystem::path& home) {
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home, ec))
        if (e.path().filename() == "data.xml") return e.path();
    return {};
}

// Turns the sound off in the save the last run left.
bool MuteSave(const std::filesystem::path& home) {
    const std::filesystem::path file = SaveFile(home);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string root = "<data format_version=\"1\">\n";
    const std::size_t at = text.find(root);
    if (file.empty() || at == std::string::npos) return false;
    text.insert(at + root.size(), "  <mute type=\"boolean\">true</mute>\n");
    std::ofstream(file, std::ios::trunc) << text;
    return true;
}

StartUp RunOnce(const std::filesystem::path& home, bool muted) {
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    if (muted) {
        Vesk::HostOptions once;
        once.headless = true;
        once.frames = 1;
        auto quiet = Vesk::SetLogSink([](std::string_view) {});
        Vesk::RunHost(once);
        Vesk::SetLogSink(quiet);
        if (!MuteSave(home)) std::fprintf(stderr, "bench_startup: no save to mute\n");
    }

    StartUp result;
    bool watching = false, titleStarted = false;
    const long long writesBefore = Vesk::SaveDataWriteCount();
    const Clock::time_point start = Clock::now();
    // The game's own log says when it loads and when the title starts; the end of a frame is
    // watched from the Director from then on.
    auto previous = Vesk::SetLogSink([&](std::string_view line) {
        if (!watching && line == "Loading the game...") {
            watching = true;
            Vesk::Director::Get().OnEndOfFrame([&] {
                if (result.firstFrameMs < 0) {
                    result.firstFrameMs = MsSince(start);
                    result.writesBeforeFirstFrame = Vesk::SaveDataWriteCount() - writesBefore;
                }
                if (titleStarted && result.titleFrameMs < 0) {
                    result.titleFrameMs = MsSince(start);
                    result.writesBeforeTitle = Vesk::SaveDataWriteCount() - writesBefore;
                    Vesk::Director::Get().End();
                }
            });
        }
        if (line == "Starting PreMenuState") titleStarted = true;
    });
    Vesk::HostOptions options;
    options.fixedDelta = 0.025;
    options.frames = 2000;  // far more than the loading screen's few seconds take
    options.offline = true;
    const int status = Vesk::RunHost(options);
    Vesk::SetLogSink(previous);
    if (status != 0) std::fprintf(stderr, "bench_startup: the game stopped with %d\n", status);
    return result;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The game reads its data from the build folder, the one above this program's folder.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && chdir(self.parent_path().parent_path().c_str()) != 0) std::perror("bench_startup: chdir");
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("FENNOK_OFFLINE", "1", 0);

    char pattern[] = "/tmp/fennok-bench-startup-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) {
        std::perror("bench_startup: mkdtemp");
        return 1;
    }
    int failed = 0;
    for (const bool muted : {false, true}) {
        std::vector<double> first, title;
        StartUp last;
        for (int i = 0; i < runs; ++i) {
            last = RunOnce(std::filesystem::path(folder) / "home", muted);
            if (last.firstFrameMs < 0 || last.titleFrameMs < 0) {
                std::fprintf(stderr, "bench_startup: run %d never reached the title\n", i + 1);
                ++failed;
                break;
            }
            first.push_back(last.firstFrameMs);
            title.push_back(last.titleFrameMs);
        }
        std::printf("start-up, %d runs, %s, offscreen window (%s):\n", runs,
                    muted ? "a save with the sound off" : "fresh save", std::getenv("SDL_VIDEODRIVER"));
        std::printf("  to the first frame:             %8.1f ms (median)\n", Median(first));
        std::printf("  to the title's first frame:     %8.1f ms (median, 25 ms frames)\n", Median(title));
        std::printf("  save writes before first frame: %lld\n", last.writesBeforeFirstFrame);
        std::printf("  save writes before the title:   %lld\n", last.writesBeforeTitle);
    }
    std::filesystem::remove_all(folder, ec);
    return failed ? 1 : 0;
}
