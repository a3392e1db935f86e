#pragma once

#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace Vesk::testing {

// The key script of one window run: taps and pictures at given frames.
class KeyScript {
public:
    explicit KeyScript(std::filesystem::path file) : file_(std::move(file)), keys_(file_) {}
    // A picture of the frame into the test output (an old one of that name is removed first).
    void Shot(int frame, const std::string& name) {
        std::filesystem::remove(TestOutputDir() / name);
        keys_ << frame << " shot " << (TestOutputDir() / name).string() << "\n";
    }
    // A picture of the frame into `path` (outside the test output, for pictures the test picks
    // from later).
    void ShotTo(int frame, const std::filesystem::path& path) {
        keys_ << frame << " shot " << path.string() << "\n";
    }
    // A touch at fractions of the screen (x from the left, y from the bottom).
    void Tap(int frame, double x, double y) { keys_ << frame << " touch " << x << " " << y << "\n"; }
    // The window system minimises the window at the frame and restores it `ms` later.
    void Minimise(int frame, int ms) { keys_ << frame << " minimise " << ms << "\n"; }
    // The window system gives the window a new size (window coordinates) at the frame.
    void Resize(int frame, int width, int height) {
        keys_ << frame << " resize " << width << "x" << height << "\n";
    }
    std::string Close() {
        keys_.close();
        return file_.string();
    }

private:
    std::filesystem::path file_;
    std::ofstream keys_;
};

// The desktop game in an offscreen window with a fresh save folder under `home`, `frames` frames
// of 25 ms, a race on Beach/Track1 straight from start-up flown by the autopilot at `skill`.
inline ProgramRun RunWindowGame(const TempDir& home, KeyScript& script, int frames, double skill,
                                const std::string& extraOptions = "") {
    const std::string keys = script.Close();
    const std::string command =
        "cd " + std::string(FENNOK_BUILD_DIR) +
        // Mesa's drivers leave allocations no one can free; address checks stay on.
        " && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy FENNOK_OFFLINE=1 "
        "FENNOK_NOT_DEV_MACHINE=1 XDG_DATA_HOME=" +
        home.Path().string() + " bin/fennok --race Beach/Track1 --delta 0.025 --frames " +
        std::to_string(frames) + " --autopilot " + std::to_string(skill) + " --keys " + keys + " " +
        extraOptions + " 2>&1";
    return RunCommand(command);
}

// The desktop game in an offscreen window from a fresh save folder under `home`, started at its
// title like a player's, `frames` frames of 25 ms; races are flown by the autopilot. `environment`
// goes before the program ("NAME=value ...").
inline ProgramRun RunMenuGame(const TempDir& home, KeyScript& script, int frames,
                              const std::string& environment = "") {
    const std::string keys = script.Close();
    return RunCommand("cd " + std::string(FENNOK_BUILD_DIR) +
                      " && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                      "FENNOK_OFFLINE=1 FENNOK_NOT_DEV_MACHINE=1 " +
                      environment + " XDG_DATA_HOME=" + home.Path().string() +
                      " bin/fennok --delta 0.025 --frames " + std::to_string(frames) +
                      " --autopilot 0.9 --keys " + keys + " 2>&1");
}

// The title's hidden sequence of taps, entered `times` times from `frame`; each time toggles the
// cheat (every track open) and hands out 10 jam and an emerald. Returns the frame after the last tap.
inline int TapTitleCheat(KeyScript& keys, int frame, int times = 1) {
    const double spots[][2] = {{0.128, 0.264}, {0.128, 0.264}, {0.128, 0.077}, {0.128, 0.077},
                               {0.038, 0.171}, {0.218, 0.171}, {0.038, 0.171}, {0.218, 0.171}};
    for (int t = 0; t < times; ++t)
        for (const auto& spot : spots) {
            keys.Tap(frame, spot[0], spot[1]);
            frame += 3;
        }
    return frame;
}

inline bool CannotReadFrames(const ProgramRun& run) {
    return run.HasLine("No screenshot: the renderer cannot read frames back");
}

// Where the line stands in the run's log; -1 when it is not there.
inline long LineIndex(const ProgramRun& run, const std::string& line) {
    const auto lines = run.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line) return static_cast<long>(i);
    return -1;
}
inline long FirstLineStartingWith(const ProgramRun& run, const std::string& start) {
    const auto lines = run.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0) return static_cast<long>(i);
    return -1;
}

// A picture of the test output as RGB pixels.
struct WindowPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    bool Load(const std::filesystem::path& path) {
        SDL_Surface* loaded = IMG_Load(path.string().c_str());
        if (!loaded) return false;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!rgba) return false;
        width = rgba->w;
        height = rgba->h;
        rgb.resize(static_cast<std::size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] = row[x * 4 + c];
        }
        SDL_FreeSurface(rgba);
        return true;
    }
};

// How many pixels of the box (fractions of the picture from its top left) differ clearly
// between two pictures of the same size.
inline int ChangedPixels(const WindowPicture& a, const WindowPicture& b, double x0, double y0, double x1,
                         double y1) {
    if (a.width != b.width || a.height != b.height) return -1;
    int changed = 0;
    for (int y = static_cast<int>(y0 * a.height); y < static_cast<int>(y1 * a.height); ++y)
        for (int x = static_cast<int>(x0 * a.width); x < static_cast<int>(x1 * a.width); ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 3 + c;
                d += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
            }
            changed += d > 60;
        }
    return changed;
}

}  // namespace Vesk::testing
