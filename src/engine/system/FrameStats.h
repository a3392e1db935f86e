#pragma once

#include <cstdint>
#include <string>

namespace Vesk {

// The frame statistics that development versions show in a corner of the screen: frames per
// second, seconds of work per frame and the last frame's draw calls and quads. The figures are
// means over the frames of the last interval (half a second of frame time), so they stay readable.
class FrameStats {
public:
    static constexpr double kInterval = 0.5;  // seconds of frame time between refreshes

    // One frame: its duration and the time spent updating and drawing it (seconds), and what the
    // renderer drew. Returns true when the figures were refreshed by this frame.
    bool AddFrame(double frameSeconds, double workSeconds, int drawCalls, int quads);

    // The figures of the last interval; 0 until the first one is complete.
    double GetFramesPerSecond() const { return fps_; }
    double GetSecondsPerFrame() const { return spf_; }
    int GetDrawCalls() const { return drawCalls_; }
    int GetQuads() const { return quads_; }
    std::int64_t GetTotalFrames() const { return totalFrames_; }
    // The three lines shown: "Quads: <n> Draws: <n>", "SPF: <s with 3 decimals>", "FPS: <n with 1 decimal>".
    std::string GetText() const;

    void Reset() { *this = FrameStats(); }

private:
    double accumulated_ = 0;  // frame time of this interval
    double work_ = 0;         // work time of this interval
    int frames_ = 0;          // frames of this interval
    double fps_ = 0;
    double spf_ = 0;
    int drawCalls_ = 0;
    int quads_ = 0;
    std::int64_t totalFrames_ = 0;
};

}  // namespace Vesk
