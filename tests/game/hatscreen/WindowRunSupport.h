#pragma once

// The desktop game in an offscreen window over a save made here, for the window runs of the hat
// and kitchen panels. Shared by the hat and kitchen screen tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "engine/xml/DataConverter.h"
#include "support/TestSupport.h"

namespace Vesk::testing {

struct WindowSave {
    int jam = 0, emerald = 0, ingredients = 0;
    std::string language = "en";
};

// The save template with the currencies and language given and every lesson done, so no lesson
// covers the panels.
inline void WriteWindowSave(const TempDir& home, const WindowSave& s) {
    const std::filesystem::path saves = home.Path() / "VantorGames" / "Fennok";
    std::filesystem::create_directories(saves);
    std::ifstream in(SourcePath("data/game/templates/data.xml"));
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto set = [&xml](const std::string& key, int value) {
        xml = std::regex_replace(xml, std::regex("<" + key + " type=\"number\">0</" + key + ">"),
                                 "<" + key + " type=\"number\">" + std::to_string(value) + "</" + key + ">",
                                 std::regex_constants::format_first_only);
    };
    set("jam", s.jam);
    set("emerald", s.emerald);
    set("ingredients", s.ingredients);
    const auto open = xml.find("<tutorials>"), close = xml.find("</tutorials>");
    ASSERT_NE(open, std::string::npos);
    std::string lessons = xml.substr(open, close - open);
    lessons = std::regex_replace(lessons, std::regex(">true<"), ">false<");
    xml.replace(open, close - open, lessons);
    xml.replace(xml.find("<selectedArea"), 0,
                "<selectedLanguage type=\"string\">" + s.language + "</selectedLanguage>\n  ");
    std::ofstream(saves / "data.xml") << xml;
}

inline TablePtr ReadWindowSave(const TempDir& home) {
    return ReadTableFromXml((home.Path() / "VantorGames" / "Fennok" / "data.xml").string());
}

// `frames` frames of 25 ms with the network time fixed at `networkTime` seconds at the start.
inline ProgramRun RunWindow(const TempDir& home, const std::string& script, int frames,
                            long long networkTime) {
    const std::string command =
        "cd " + std::string(FENNOK_BUILD_DIR) +
        " && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy FENNOK_OFFLINE=1 "
        "FENNOK_NOT_DEV_MACHINE=1 FENNOK_NETWORK_TIME=" +
        std::to_string(networkTime) + " XDG_DATA_HOME=" + home.Path().string() +
        " bin/fennok --delta 0.025 --frames " + std::to_string(frames) + " --keys " + script + " 2>&1";
    return RunCommand(command);
}

// Key script lines: taps are fractions of the visible screen, y up.
class KeyScript {
public:
    explicit KeyScript(const std::string& path) : out_(path), path_(path) {}
    void Tap(int frame, double x, double y) { out_ << frame << " touch " << x << " " << y << "\n"; }
    void Shot(int frame, const std::filesystem::path& file) {
        std::filesystem::remove(file);
        out_ << frame << " shot " << file.string() << "\n";
    }
    // Into the hub from the title.
    void ToHub() { Tap(450, 0.71, 0.2); }
    const std::string& Close() {
        out_.close();
        return path_;
    }

private:
    std::ofstream out_;
    std::string path_;
};

}  // namespace Vesk::testing
