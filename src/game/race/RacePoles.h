#pragma once

#include <memory>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/tracks/Track.h"

namespace Vesk {

class SkeletonAnimation;

// The start and finish poles of a race. The finish tape is cut once, by the first runner in:
// both finish poles play their cut, then settle in their cut loop.
class RacePoles {
public:
    static constexpr const char* kCutTask = "finishCut";
    // Frames (not milliseconds) the cut plays before the poles loop their cut idle.
    static constexpr int kCutFrames = 30;

    // Builds the four poles into the track's "Gameplay" layer; nothing without one.
    void Make(Track& track, int participantCount);
    // Cutting the tape: "finishCut" once on both finish poles, then after kCutFrames frames the
    // task "finishCut" sets both looping "finishCutIdleLoop". A second call does nothing.
    void SetFinishLineAnimation(TaskTable& tasks);

    const Track::LinePoles& Get() const { return poles_; }
    bool IsCut() const { return cut_; }

private:
    static Task CutTask(std::weak_ptr<SkeletonAnimation> left, std::weak_ptr<SkeletonAnimation> right,
                        TaskTable* tasks);

    Track::LinePoles poles_;
    bool cut_ = false;
};

}  // namespace Vesk
