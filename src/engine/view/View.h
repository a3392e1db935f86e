#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace Vesk {

namespace platform {
class Window;
}

// Size in device or design pixels with its height / width ratio.
struct ViewSize {
    double width = 0;
    double height = 0;
    double aspect = 0;
};

struct ViewRect {
    double x = 0, y = 0, width = 0, height = 0;
};

// Opens (or takes) the window, chooses the texture set by the display's pixel count and defines the
// game's units: one normalized unit is the visible width in design pixels.
class View {
public:
    // Options of construction; tests give a frame size and a texture root without any window.
    struct Def {
        std::shared_ptr<platform::Window> window;  // use this window; null: open one (or none headless)
        int frameWidth = 0;                        // with no window: the display size to assume
        int frameHeight = 0;
        // The desktop window's size in pixels; 0: the development window's.
        int windowWidth = 0, windowHeight = 0;
        std::string textureRoot;  // folder holding "data/game/textures"; empty: the data search roots
        double fps = 40;
        // Receives each texture-set folder in search order (the file utilities' search paths).
        std::function<void(const std::string&)> addSearchPath;
    };

    // One row of the table of windows that imitate devices on development machines.
    struct DevelopmentWindow {
        const char* title;
        int width;
        int height;
    };
    static const std::vector<DevelopmentWindow>& DevelopmentWindows();
    // The row opened on development machines: "Tarrow (iPad)", 1024 by 768.
    static constexpr int kDevelopmentRow = 4;

    View();  // the game's view: fps 40, opens the window as the development rules say
    explicit View(const Def& def);

    double ToPixels(double normalized) const { return normalized * normalizedUnit_; }
    double ToNormalized(double pixels) const { return pixels / normalizedUnit_; }
    const std::vector<std::string>& GetResourcePaths() const { return resourcePaths_; }
    platform::Color GetClearColor() const { return clearColor_; }
    // Missing components take 128, 128, 128, 255.
    void SetClearColor(int red = 128, int green = 128, int blue = 128, int alpha = 255);
    double GetTop() const { return display_.aspect; }
    double GetCoefficient() const { return coefficient_; }
    double GetAspectCoefficient() const { return 0.5625 / display_.aspect; }

    const ViewSize& Display() const { return display_; }
    const ViewSize& Design() const { return design_; }
    const ViewRect& Visible() const { return visible_; }
    const std::shared_ptr<platform::Window>& GetWindow() const { return glView_; }
    // The window's frame changed size: the display, the visible area and the unit are worked out
    // again for the new shape. The texture set chosen at construction stays (its pictures are
    // loaded already); sizes of zero or less are refused with a logged line.
    bool Resize(int frameWidth, int frameHeight);
    // The target frame interval in seconds (variable frame time at `fps`).
    double FrameInterval() const { return frameInterval_; }

private:
    std::shared_ptr<platform::Window> glView_;
    ViewSize display_;
    ViewSize design_;
    ViewRect visible_;
    double normalizedUnit_ = 1;
    double coefficient_ = 1;
    std::vector<std::string> resourcePaths_;
    platform::Color clearColor_{128, 128, 128, 255};
    double frameInterval_ = 1.0 / 40;

    void CreateWindow(const Def& def);
    void SetResourcePaths(const std::vector<std::string>& order, const Def& def);
    void SelectDisplayResolution(const Def& def);
    void SelectDesignResolution(int width, int height);
    bool SetPresent(const std::string& folder, const Def& def) const;
    void LogCoordinateTests() const;
};

}  // namespace Vesk
