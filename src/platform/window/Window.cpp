/*
 * Opens the game's window with an SDL GL context and turns SDL's events into the game's own.
 * Create starts the video subsystem, tries an OpenGL ES context and then a desktop one, and
 * returns a window only when both window and context exist; the destructor undoes this in reverse.
 * PollEvents drains the queue through Translate, which also keeps the held mouse button, the
 * finger ids and the sizes up to date. WaitUntilShown reads the same queue while the window is
 * hidden. A resize yields no event: it sets a flag that the caller takes separately.
 */
#include "platform/window/Window.h"

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/Log.h"

namespace Vesk::platform {

namespace {

KeyCode TranslateKey(SDL_Keycode key) {
    // Letters map by offset: SDLK_c, two past SDLK_a, becomes KeyCode::A + 2. This needs the
    // letters of KeyCode to be consecutive.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + static_cast<int>(key - SDLK_a));
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        default:
            return KeyCode::Unknown;
    }
}

// SDL reads these attributes when it creates the window and its context, so they must be set
// first. They persist between tries: without the reset, the ES profile of the first try would
// still apply to the desktop one.
void SetContextAttributes(bool gles) {
    SDL_GL_ResetAttributes();
    if (gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        // A compatibility context runs GLSL 1.00-style shaders without a #version line.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowDef& def) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log(std::string("Window: no video: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());  // private constructor
    w->title_ = def.title;
    w->fullscreen_ = def.fullscreen;
    const char* driver = SDL_GetCurrentVideoDriver();
    w->driver_ = driver ? driver : "";

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (def.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    else
        flags |= SDL_WINDOW_RESIZABLE;
    std::string lastError;
    // ES is tried first, desktop OpenGL second, and the first to give both a window and a context
    // ends the loop. Each try needs a new window because the attributes take effect at window
    // creation.
    for (bool gles : {true, false}) {
        SetContextAttributes(gles);
        SDL_Window* window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                              SDL_WINDOWPOS_CENTERED, def.width, def.height, flags);
        if (!window) {
            lastError = SDL_GetError();
            continue;
        }
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            // Read before the window is destroyed, since SDL keeps one current error text and a
            // later call may replace it.
            lastError = SDL_GetError();
            SDL_DestroyWindow(window);
            continue;
        }
        w->window_ = window;
        w->context_ = context;
        w->gles_ = gles;
        break;
    }
    if (!w->window_) {
        Log("Window: cannot create a window with a GL context (" + w->driver_ + "): " + lastError);
        // Balances the init above. The destructor of w will not do it, as it quits video only when
        // window_ is set.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Offscreen runs draw as fast as they can; a real screen waits for its refresh.
    SDL_GL_SetSwapInterval(w->driver_ == "offscreen" ? 0 : 1);
    // Read directly and not through ReadSize, so the first size does not count as a resize.
    SDL_GL_GetDrawableSize(w->window_, &w->frameWidth_, &w->frameHeight_);
    SDL_GetWindowSize(w->window_, &w->width_, &w->height_);
    Log("Window: \"" + def.title + "\" " + std::to_string(w->frameWidth_) + "x" +
        std::to_string(w->frameHeight_) + (w->gles_ ? " (OpenGL ES)" : " (OpenGL)") + " on " + w->driver_);
    return w;
}

// The context goes before the window it belongs to. With no window, Create has already quit the
// video subsystem itself.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Gives the touch id of an SDL finger, or -1 when the finger is unknown and allocate is false. Id
// 0 is left to the mouse.
int Window::FingerId(long long sdlFinger, bool allocate) {
    auto it = fingers_.find(sdlFinger);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    // The smallest free id from 1, so ids stay small and are reused like a phone's.
    int id = 1;
    // With 1 and 3 in use, the first pass finds 1 taken and moves on; the second finds 2 free and
    // breaks before ++id, so 2 is returned.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [finger, used] : fingers_)
            if (used == id) taken = true;
        if (!taken) break;
    }
    fingers_[sdlFinger] = id;
    return id;
}

// Appends a cancel for the held mouse button and for each finger still down, then forgets them. A
// later motion or release of such a finger finds no id and is dropped by Translate.
void Window::CancelTouches(std::vector<InputEvent>& out) {
    if (mouseDown_) {
        InputEvent e;
        e.type = InputEvent::Type::TouchCancelled;
        e.touchId = 0;
        out.push_back(e);
        mouseDown_ = false;
    }
    for (auto& [finger, id] : fingers_) {
        InputEvent e;
        e.type = InputEvent::Type::TouchCancelled;
        e.touchId = id;
        out.push_back(e);
    }
    fingers_.clear();
}

// Has side effects on mouseDown_, fingers_ and the sizes, so each event should come through here
// once and in order. out is cleared first and holds nothing of an earlier event, even after false.
bool Window::Translate(const SDL_Event& event, InputEvent& out) {
    using T = InputEvent::Type;
    out = InputEvent{};
    switch (event.type) {
        case SDL_QUIT:
            out.type = T::Quit;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touch screens also send mouse events; the finger events already carry them.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return false;
            mouseDown_ = event.type == SDL_MOUSEBUTTONDOWN;
            out.type = mouseDown_ ? T::TouchBegan : T::TouchEnded;
            out.x = static_cast<float>(event.button.x);
            out.y = static_cast<float>(event.button.y);
            return true;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
            out.type = T::TouchMoved;
            out.x = static_cast<float>(event.motion.x);
            out.y = static_cast<float>(event.motion.y);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            bool down = event.type == SDL_FINGERDOWN;
            int id = FingerId(static_cast<long long>(event.tfinger.fingerId), down);
            if (id < 0) return false;  // motion or release of a finger we never saw go down
            out.type = down ? T::TouchBegan : event.type == SDL_FINGERUP ? T::TouchEnded : T::TouchMoved;
            out.touchId = id;
            // SDL gives finger positions as fractions of the window but mouse positions in window
            // units. Scaling makes them agree: 0.25 across a 1024-wide window is 256.
            out.x = event.tfinger.x * static_cast<float>(width_);
            out.y = event.tfinger.y * static_cast<float>(height_);
            // Erased only after the id was copied to out; the next finger to go down may then get
            // it.
            if (event.type == SDL_FINGERUP) fingers_.erase(static_cast<long long>(event.tfinger.fingerId));
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.key.repeat) return false;
            out.type = event.type == SDL_KEYDOWN ? T::KeyPressed : T::KeyReleased;
            out.key = TranslateKey(event.key.keysym.sym);
            return true;
        case SDL_APP_WILLENTERBACKGROUND:
            out.type = T::FocusLost;
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            out.type = T::FocusGained;
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.type = T::FocusLost;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.type = T::FocusGained;
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    out.type = T::Hidden;
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    out.type = T::Shown;
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    ReadSize();
                    return false;
                default:
                    return false;
            }
        default:
            return false;
    }
}

std::vector<InputEvent> Window::PollEvents() {
    std::vector<InputEvent> events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        InputEvent e;
        if (!Translate(event, e)) continue;
        // Touches held while the game leaves the screen never end; cancel them first.
        if (e.type == InputEvent::Type::FocusLost) CancelTouches(events);
        events.push_back(e);
    }
    return events;
}

namespace {
// Runs on SDL's timer thread, so it touches no Window member and only pushes an event, which SDL
// allows from another thread. The window id travels in the pointer value itself, so nothing needs
// freeing.
Uint32 PushRestored(Uint32, void* param) {
    SDL_Event restored{};
    restored.type = SDL_WINDOWEVENT;
    restored.window.event = SDL_WINDOWEVENT_RESTORED;
    restored.window.windowID = static_cast<Uint32>(reinterpret_cast<std::uintptr_t>(param));
    SDL_PushEvent(&restored);
    return 0;  // once
}
}  // namespace

// Call this after a Hidden event: the window's present state is not checked, so only a Shown or
// Quit event still to come ends the wait. Shown and Hidden are consumed here, while Quit is
// returned with the rest.
std::vector<InputEvent> Window::WaitUntilShown(double& waitedMs) {
    std::vector<InputEvent> events;
    const Uint64 start = SDL_GetTicks64();
    if (simulatedRestoreMs_ > 0) {
        // A scripted minimise: the window system gives the window back this long after the wait began.
        if (SDL_WasInit(SDL_INIT_TIMER) == 0) SDL_InitSubSystem(SDL_INIT_TIMER);
        SDL_AddTimer(static_cast<Uint32>(simulatedRestoreMs_), PushRestored,
                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(SDL_GetWindowID(window_))));
        simulatedRestoreMs_ = 0;
    }
    SDL_Event event;
    for (;;) {
        if (!SDL_WaitEventTimeout(&event, 250)) continue;
        InputEvent e;
        if (!Translate(event, e)) continue;
        if (e.type == InputEvent::Type::Shown) break;
        if (e.type == InputEvent::Type::Hidden) continue;
        events.push_back(e);
        if (e.type == InputEvent::Type::Quit) break;
    }
    waitedMs = static_cast<double>(SDL_GetTicks64() - start);
    return events;
}

// Only queues the event; the real window stays as it is. The restore timer starts in
// WaitUntilShown, because a restore that PollEvents picked up before the wait would leave the wait
// without its end. Zero means no scripted restore, hence the minimum of 1 ms.
void Window::SimulateMinimise(double ms) {
    if (!window_) return;
    const Uint32 id = SDL_GetWindowID(window_);
    SDL_Event minimised{};
    minimised.type = SDL_WINDOWEVENT;
    minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
    minimised.window.windowID = id;
    SDL_PushEvent(&minimised);
    simulatedRestoreMs_ = ms < 1 ? 1 : ms;
}

// Once SetSize has fixed an offscreen size, this leaves it alone. Only a changed frame size raises
// resized_, not a change in window coordinates alone.
void Window::ReadSize() {
    if (!window_ || offscreenSized_) return;
    const int oldW = frameWidth_, oldH = frameHeight_;
    SDL_GL_GetDrawableSize(window_, &frameWidth_, &frameHeight_);
    SDL_GetWindowSize(window_, &width_, &height_);
    if (frameWidth_ != oldW || frameHeight_ != oldH) resized_ = true;
}

void Window::SetSize(int width, int height) {
    if (!window_ || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(window_, width, height);
    ReadSize();
    // The offscreen driver keeps its first surface; the game draws into a target of its own, which
    // follows the frame size, so the size asked for is the frame.
    if (driver_ == "offscreen" && (width_ != width || height_ != height)) {
        width_ = frameWidth_ = width;
        height_ = frameHeight_ = height;
        resized_ = true;
        offscreenSized_ = true;  // its late size events still tell the first surface's size
    }
    Log("Window: resized to " + std::to_string(frameWidth_) + "x" + std::to_string(frameHeight_));
}

void Window::SwapBuffers() {
    if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace Vesk::platform
