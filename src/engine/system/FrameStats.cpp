/*
 * Sums frame and work time per frame and turns the sums into means once kInterval of frame time
 * has passed; GetText() prints the latest figures.
 */
#include "engine/system/FrameStats.h"

#include <cmath>
#include <cstdio>

namespace Vesk {

bool FrameStats::AddFrame(double frameSeconds, double workSeconds, int drawCalls, int quads) {
    // A clock that jumps back or reports nonsense must not poison the means.
    if (!(frameSeconds >= 0) || !std::isfinite(frameSeconds)) frameSeconds = 0;
    if (!(workSeconds >= 0) || !std::isfinite(workSeconds)) workSeconds = 0;
    ++totalFrames_;
    ++frames_;
    accumulated_ += frameSeconds;
    work_ += workSeconds;
    drawCalls_ = drawCalls;
    quads_ = quads;
    if (accumulated_ < kInterval) return false;
    // accumulated_ is at least kInterval here, so neither divisor is zero: 30 frames in 0.5 s give
    // 60 FPS.
    fps_ = frames_ / accumulated_;
    spf_ = work_ / frames_;
    accumulated_ = 0;
    work_ = 0;
    frames_ = 0;
    return true;
}

std::string FrameStats::GetText() const {
    char text[128];
    std::snprintf(text, sizeof text, "Quads: %d Draws: %d\nSPF: %.3f\nFPS: %.1f", quads_, drawCalls_, spf_,
                  fps_);
    return text;
}

}  // namespace Vesk
