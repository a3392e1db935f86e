/*
 * Works out how the game's picture maps onto the display. Construction settles the frame size
 * first, then picks a texture set by pixel count, which fixes the design resolution, the visible
 * part of it and the search paths; the unit and coefficient are derived last from those results.
 * Resize repeats only the part that depends on the frame's shape. An empty list of resource paths
 * marks the state where no set was found, and the design area then equals the frame.
 */
#include "engine/view/View.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Value.h"
#include "engine/system/Debug.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"
#include "platform/window/Window.h"

namespace Vesk {

namespace {

// Asked afresh for every view (not the cached answer), so a run can be told it is no
// development machine after start.
bool IsDevelopmentMachine() {
    return Debug::IsDevelopmentMachineFor(Debug::PlatformName(), std::getenv("FENNOK_NOT_DEV_MACHINE"));
}

// Both thresholds are midpoints of pixel counts: (518400 + 921600) / 2 = 720000 here, and (921600
// + 2073600) / 2 = 1497600 for the next.
constexpr double kLowerThreshold = 720000;   // between 960x540 and 1280x720
constexpr double kUpperThreshold = 1497600;  // between 1280x720 and 1920x1080

const char* const kSet540 = "data/game/textures/540";
const char* const kSet720 = "data/game/textures/720";
const char* const kSet1080 = "data/game/textures/1080";

// A texture set with the design resolution it stands for; its search order begins with its own
// folder, so the other sets come after it.
struct SetChoice {
    const char* folder;
    int width, height;
    std::vector<std::string> searchOrder;
};

// For each band of pixel counts: the sets in the order they are tried, each with the search order
// it brings when it wins.
std::vector<SetChoice> ChoicesFor(double pixels) {
    // The comparison is strict, so exactly 720000 pixels belongs to the middle band. A 1024x768
    // display has 786432 pixels and tries the 720 set first.
    if (pixels < kLowerThreshold)
        return {{kSet540, 960, 540, {kSet540, kSet720, kSet1080}},
                {kSet720, 1280, 720, {kSet720, kSet540, kSet1080}},
                {kSet1080, 1920, 1080, {kSet1080, kSet540, kSet720}}};
    if (pixels < kUpperThreshold)
        return {{kSet720, 1280, 720, {kSet720, kSet540, kSet1080}},
                {kSet540, 960, 540, {kSet540, kSet720, kSet1080}},
                {kSet1080, 1920, 1080, {kSet1080, kSet720, kSet540}}};
    return {{kSet1080, 1920, 1080, {kSet1080, kSet720, kSet540}},
            {kSet720, 1280, 720, {kSet720, kSet1080, kSet540}},
            {kSet540, 960, 540, {kSet540, kSet1080, kSet720}}};
}

std::string N(double v) {
    return FormatNumber(v);
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid.
const std::vector<View::DevelopmentWindow>& View::DevelopmentWindows() {
    static const std::vector<DevelopmentWindow> rows = {
        {"Tarrow (Galaxy S2, most older Androids)", 800, 480},
        {"Tarrow (Galaxy S4 Mini)", 960, 540},
        {"Tarrow (iPhone 4)", 960, 640},
        {"Tarrow (iPad)", 1024, 768},
        {"Tarrow (iPhone 5)", 1136, 640},
        {"Tarrow (iPhone 6)", 1334, 750},
        {"Tarrow (HD Ready 16:10: Galaxy Nexus)", 1152, 720},
        {"Tarrow (HD Ready: Galaxy S3)", 1280, 720},
        {"Tarrow (Full HD: Galaxy S4/S5, iPhone 6+)", 1920, 1080},
        {"Tarrow (iPad retina)", 2048, 1536},
        {"Tarrow (Galaxy Note 4)", 2560, 1440},
        {"Tarrow (Galaxy Note Edge)", 2560, 1600},
    };
    return rows;
}

View::View() : View(Def{}) {}

View::View(const Def& def) {
    glView_ = def.window;
    // A positive frameWidth alone suppresses the window. If frameHeight is then not positive, the
    // size falls back to the development row.
    if (!glView_ && def.frameWidth <= 0) CreateWindow(def);

    // The frame size: the window's, else the size given, else the development window's.
    const auto& devRow = DevelopmentWindows()[kDevelopmentRow - 1];
    // kDevelopmentRow counts from 1, hence the subtraction when the row is fetched. These values
    // stand when there is neither a window nor a complete given size.
    double width = devRow.width, height = devRow.height;
    if (glView_) {
        width = glView_->FrameWidth();
        height = glView_->FrameHeight();
    } else if (def.frameWidth > 0 && def.frameHeight > 0) {
        width = def.frameWidth;
        height = def.frameHeight;
    }
    display_ = {width, height, height / width};

    // Needs display_ to be set already, and must run before the next two lines, which read
    // visible_ and design_.
    SelectDisplayResolution(def);
    normalizedUnit_ = visible_.width;
    // Relative to a 1080-high design: the 720 set gives about 0.667, the 1080 set gives 1.
    coefficient_ = design_.height / 1080.0;
    frameInterval_ = 1.0 / (def.fps > 0 ? def.fps : 40);
    SetClearColor(128, 128, 128, 255);
    LogCoordinateTests();
}

bool View::Resize(int frameWidth, int frameHeight) {
    // Checked before anything is changed, so a refused size leaves the view as it was; a zero
    // width would also break the ratio below.
    if (frameWidth <= 0 || frameHeight <= 0) {
        Log("View: resize to " + std::to_string(frameWidth) + " x " + std::to_string(frameHeight) +
            " refused");
        return false;
    }
    display_ = {double(frameWidth), double(frameHeight), double(frameHeight) / double(frameWidth)};
    if (resourcePaths_.empty()) {
        design_ = display_;
        visible_ = {0, 0, display_.width, display_.height};
    } else {
        // Passes the design size back in unchanged; the call is made to recompute the visible area
        // against the new display_.
        SelectDesignResolution(static_cast<int>(design_.width), static_cast<int>(design_.height));
    }
    normalizedUnit_ = visible_.width;
    LogCoordinateTests();
    return true;
}

void View::CreateWindow(const Def& def) {
    platform::WindowDef wd;
    if (IsDevelopmentMachine()) {
        const auto& row = DevelopmentWindows()[kDevelopmentRow - 1];
        wd.title = row.title;
        wd.width = row.width;
        wd.height = row.height;
    } else {
        wd.title = "Fennok";
        wd.fullscreen = true;
    }
    // A size asked for is a window of that size, on every machine.
    if (def.windowWidth > 0 && def.windowHeight > 0) {
        wd.width = def.windowWidth;
        wd.height = def.windowHeight;
        wd.fullscreen = false;
    }
    // On failure glView_ stays null and the constructor carries on with the development row's
    // size.
    glView_ = platform::Window::Create(wd);
    if (!glView_) Log("View: no window; assuming a 1024x768 display");
}

// A set counts as present when its folder holds an entry named "_". With a texture root the disk
// is asked directly, and a file system error counts as absent instead of throwing.
bool View::SetPresent(const std::string& folder, const Def& def) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!def.textureRoot.empty()) return fs::exists(fs::path(def.textureRoot) / folder / "_", ec);
    return platform::FileExists(folder + "/_");
}

void View::SelectDisplayResolution(const Def& def) {
    // The first set present wins, so the order from ChoicesFor decides which one replaces a set
    // that is not installed.
    for (const auto& choice : ChoicesFor(display_.width * display_.height)) {
        if (!SetPresent(choice.folder, def)) continue;
        SelectDesignResolution(choice.width, choice.height);
        SetResourcePaths(choice.searchOrder, def);
        return;
    }
    // No set: the design resolution stays the frame itself and nothing is searched.
    Log("View: no texture set found");
    design_ = display_;
    visible_ = {0, 0, display_.width, display_.height};
    // Resize tests for this empty list to know that the design area must follow the frame.
    resourcePaths_.clear();
}

void View::SelectDesignResolution(int width, int height) {
    design_ = {double(width), double(height), double(height) / double(width)};
    // No border: scale the design area uniformly until it covers the frame; what overflows is cut.
    double scale = std::max(display_.width / design_.width, display_.height / design_.height);
    // Dividing by the scale turns frame pixels into design pixels. A 1024x768 display with a
    // 1280x720 design has scale max(0.8, 1.067), so 960x720 is visible and the origin is (160, 0):
    // 160 design pixels are cut on each side.
    double visibleWidth = display_.width / scale, visibleHeight = display_.height / scale;
    visible_ = {(design_.width - visibleWidth) / 2, (design_.height - visibleHeight) / 2, visibleWidth,
                visibleHeight};
}

void View::SetResourcePaths(const std::vector<std::string>& order, const Def& def) {
    // The stored paths stay without the texture root; only the callback receives the joined ones.
    resourcePaths_ = order;
    if (!def.addSearchPath) return;
    for (const auto& folder : order)
        def.addSearchPath(
            def.textureRoot.empty() ? folder : (std::filesystem::path(def.textureRoot) / folder).string());
}

void View::SetClearColor(int red, int green, int blue, int alpha) {
    // Clamped before narrowing, since 300 would otherwise wrap to 44 instead of becoming 255.
    auto c = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    clearColor_ = {c(red), c(green), c(blue), c(alpha)};
}

void View::LogCoordinateTests() const {
    const std::string frame(67, '*');
    Log(frame);
    Log("Coordinate tests:");
    Log("Display resolution: " + N(display_.width) + " x " + N(display_.height));
    Log("Display aspect ratio: " + N(display_.aspect));
    Log("Design resolution: " + N(design_.width) + " x " + N(design_.height));
    Log("Design aspect ratio: " + N(design_.aspect));
    Log("Visible size: " + N(visible_.width) + " x " + N(visible_.height));
    Log("Visible origin: " + N(visible_.x) + ", " + N(visible_.y));
    Log("Coefficient: " + N(coefficient_));
    // Converts each sample to pixels and back, so the log shows whether the two conversions agree;
    // GetTop() adds the display's upper edge in normalized units.
    for (double n : {0.0, 0.5, 1.0, GetTop(), 2.0}) {
        double pixels = ToPixels(n);
        Log("ToPixels(" + N(n) + ") = " + N(pixels) + ", ToNormalized(" + N(pixels) +
            ") = " + N(ToNormalized(pixels)));
    }
    Log(frame);
}

}  // namespace Vesk
