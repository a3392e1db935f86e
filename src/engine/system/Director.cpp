/*
 * Drives one frame at a time: RunFrame takes the elapsed time from the clock, publishes it, runs
 * the scheduled functions, draws, records statistics if they are on and then runs the end-of-frame
 * steps. That order lets drawing see the updated state and lets deferred deletions wait until
 * drawing is over.
 */
#include "engine/system/Director.h"

#include <exception>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "platform/Log.h"

namespace Vesk {

Director& Director::Get() {
    static Director director;
    return director;
}

void Director::SetClock(std::unique_ptr<platform::FrameClock> clock) {
    clock_ = std::move(clock);
    // A new clock takes over the interval set earlier, so SetClock and SetAnimationInterval may be
    // called in either order.
    if (clock_) clock_->SetInterval(interval_);
}

void Director::SetAnimationInterval(double seconds) {
    interval_ = seconds;
    if (clock_) clock_->SetInterval(seconds);
}

void Director::Schedule(std::function<void()> perFrame) {
    scheduled_.push_back(std::move(perFrame));
}

void Director::SetDisplayStats(bool on) {
    // Only switching from off to on clears the counts; repeating "on" keeps them.
    if (on && !displayStats_) stats_.Reset();
    displayStats_ = on;
}

void Director::RunFrame() {
    if (!clock_) clock_ = std::make_unique<platform::MonotonicFrameClock>(interval_);
    delta_ = clock_->NextFrame();
    const double workStartMs = displayStats_ ? platform::MonotonicMs() : 0;
    // The clock's value is in seconds and SetDelta is given milliseconds: 0.025 becomes 25.
    SetDelta(delta_ * 1000.0);
    ++frames_;
    for (std::size_t i = 0; i < scheduled_.size(); ++i) {
        // The try is inside the loop, so a function that throws does not keep the later ones from
        // running.
        try {
            scheduled_[i]();
        } catch (const Error& e) {
            // A reported error has been logged in full by its boundary already.
            Log(e.reported ? std::string("Error in frame update (reported above)")
                           : std::string("Error in frame update: ") + e.what());
        } catch (const std::exception& e) {
            Log(std::string("Error in frame update: ") + e.what());
        } catch (...) {
            Log("Error in frame update: unknown error");
        }
    }
    if (draw_) draw_();
    if (displayStats_) {
        const platform::RenderStats drawn = renderStats_ ? renderStats_() : platform::RenderStats{};
        stats_.AddFrame(delta_, (platform::MonotonicMs() - workStartMs) / 1000.0, drawn.drawCalls,
                        drawn.quads);
    }
    for (auto& f : endOfFrame_) f();
}

void Director::RestartClock() {
    if (clock_) clock_->Restart();
}

void Director::Reset() {
    scheduled_.clear();
    endOfFrame_.clear();
    draw_ = nullptr;
    // With the clock gone, the next RunFrame makes a new one from the interval restored below.
    clock_.reset();
    frames_ = 0;
    ended_ = false;
    delta_ = 0;
    displayStats_ = false;
    stats_.Reset();
    renderStats_ = nullptr;
    interval_ = 1.0 / 40.0;
}

}  // namespace Vesk
