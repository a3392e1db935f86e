#pragma once

#include <memory>

#include "platform/render/Renderer.h"

namespace Vesk::platform {

class Window;

// The GL renderer for a window that has a usable context; otherwise (no window, or GL set-up
// failed, which is logged) the null renderer of the window's size, or 1024x768 without a window.
std::unique_ptr<Renderer> CreateRendererFor(Window* window);

}  // namespace Vesk::platform
