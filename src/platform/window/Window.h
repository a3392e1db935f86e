#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/InputEvents.h"

struct SDL_Window;
union SDL_Event;

namespace Vesk::platform {

struct WindowDef {
    std::string title = "Fennok";
    int width = 1024;  // ignored in full screen
    int height = 768;
    bool fullscreen = false;
};

// The game's one window with its GL context (OpenGL ES 2.0, or a desktop context that runs the
// same GLSL when ES is not offered). Headless runs use SDL_VIDEODRIVER=offscreen, where Mesa draws
// in software.
class Window {
public:
    // Null with a logged line when no window with a GL context can be made (e.g. the dummy video
    // driver); callers then use the null renderer.
    static std::unique_ptr<Window> Create(const WindowDef& def);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& Title() const { return title_; }
    bool Fullscreen() const { return fullscreen_; }
    // Size of the drawable area in device pixels.
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    // Size in window coordinates (the unit of touch positions).
    int Width() const { return width_; }
    int Height() const { return height_; }
    // True for an OpenGL ES context, false for the desktop fallback.
    bool IsGles() const { return gles_; }
    // "offscreen", "x11", "wayland", ...
    const std::string& VideoDriver() const { return driver_; }

    // Every event that arrived since the last call, translated; unknown events are dropped.
    std::vector<InputEvent> PollEvents();
    // Translates one window-system event; false when it means nothing to the game.
    bool Translate(const SDL_Event& event, InputEvent& out);
    void SwapBuffers();
    // Blocks while the window is minimised or hidden, as a phone gives a backgrounded game no
    // frames. Returns the events that arrived meanwhile (a quit ends the wait), and how long it
    // waited, in milliseconds.
    std::vector<InputEvent> WaitUntilShown(double& waitedMs);
    // Scripted runs: the window system reports the window minimised now and restored after `ms`.
    void SimulateMinimise(double ms);

    // Asks the window system for a new size (window coordinates); the frame size follows.
    void SetSize(int width, int height);
    // True once after the frame size changed (a resize by the user or by SetSize).
    bool TakeResized() {
        bool r = resized_;
        resized_ = false;
        return r;
    }

    SDL_Window* Native() const { return window_; }

private:
    Window() = default;
    int FingerId(long long sdlFinger, bool allocate);
    void CancelTouches(std::vector<InputEvent>& out);
    void ReadSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::string title_;
    std::string driver_;
    bool fullscreen_ = false;
    bool gles_ = true;
    int frameWidth_ = 0, frameHeight_ = 0;
    int width_ = 0, height_ = 0;
    bool mouseDown_ = false;
    bool resized_ = false;
    bool offscreenSized_ = false;
    std::map<long long, int> fingers_;  // SDL finger id -> our touch id
    double simulatedRestoreMs_ = 0;     // a scripted minimise's wait, started when the wait begins
};

}  // namespace Vesk::platform
