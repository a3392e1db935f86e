#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/system/FrameStats.h"
#include "platform/render/Renderer.h"
#include "platform/system/FrameClock.h"

namespace Vesk {

// Runs frames: measures the frame time, calls the scheduled per-frame functions, then the drawing
// and end-of-frame steps. An error that leaves a scheduled function is logged and the loop goes on.
class Director {
public:
    static Director& Get();

    void SetClock(std::unique_ptr<platform::FrameClock> clock);
    // The target frame interval (variable frame time at this rate).
    void SetAnimationInterval(double seconds);
    double GetAnimationInterval() const { return interval_; }

    // Called on every frame, in the order scheduled.
    void Schedule(std::function<void()> perFrame);
    // Called after the scheduled functions: drawing, then deferred deletions.
    void OnDraw(std::function<void()> draw) { draw_ = std::move(draw); }
    void OnEndOfFrame(std::function<void()> endOfFrame) { endOfFrame_.push_back(std::move(endOfFrame)); }

    void RunFrame();
    // The next frame lasts one interval, however long the loop stood still (a hidden window).
    void RestartClock();
    double DeltaSeconds() const { return delta_; }
    std::int64_t FrameCount() const { return frames_; }

    // The frame statistics display (development versions): while it is on, every frame is counted
    // with the time its update and drawing took and what the renderer drew (from `source`).
    void SetDisplayStats(bool on);
    bool IsDisplayingStats() const { return displayStats_; }
    void SetRenderStatsSource(std::function<platform::RenderStats()> source) {
        renderStats_ = std::move(source);
    }
    const FrameStats& GetFrameStats() const { return stats_; }

    // Ends the game loop after the current frame.
    void End() { ended_ = true; }
    bool Ended() const { return ended_; }

    // Forgets everything scheduled (tests run several games in one process).
    void Reset();

private:
    std::unique_ptr<platform::FrameClock> clock_;
    double interval_ = 1.0 / 40.0;
    double delta_ = 0;
    std::int64_t frames_ = 0;
    bool ended_ = false;
    bool displayStats_ = false;
    FrameStats stats_;
    std::function<platform::RenderStats()> renderStats_;
    std::vector<std::function<void()>> scheduled_;
    std::function<void()> draw_;
    std::vector<std::function<void()>> endOfFrame_;
};

}  // namespace Vesk
