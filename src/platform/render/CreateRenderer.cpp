/*
 * GlRenderer::Create answers null when the window is there but some step of GL set-up failed, and
 * that null result, not an exception, is what leads on to the NullRenderer.
 */
#include "platform/render/CreateRenderer.h"

#include "platform/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/window/Window.h"

namespace Vesk::platform {

std::unique_ptr<Renderer> CreateRendererFor(Window* window) {
    if (window) {
        if (auto gl = GlRenderer::Create(*window)) return gl;
        Log("Renderer: falling back to the null renderer");
        return std::make_unique<NullRenderer>(window->FrameWidth(), window->FrameHeight());
    }
    return std::make_unique<NullRenderer>();
}

}  // namespace Vesk::platform
