#pragma once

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
        std::string textureRoot;  // folder holding "data/game/textures"; empty: the data search roots
        double fps = 40;
    };

    View();  // the game's view: reads `fps` of `global`, opens the window as the development rules say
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

private:
    std::shared_ptr<platform::Window> glView_;
    ViewSize display_;
    ViewSize design_;
    ViewRect visible_;
    double normalizedUnit_ = 1;
    double coefficient_ = 1;
    std::vector<std::string> resourcePaths_;
    platform::Color clearColor_{128, 128, 128, 255};
};

}  // namespace Vesk
