#include "game/race/RacePoles.h"

#include "game/ui/SkeletonAnimation.h"

namespace Vesk {

void RacePoles::Make(Track& track, int participantCount) {
    poles_ = track.MakeLinePoles(participantCount);
}

void RacePoles::SetFinishLineAnimation(TaskTable& tasks) {
    // The tape is there to be cut once; a late report must not replay the cut.
    if (cut_) return;
    cut_ = true;
    for (const auto& pole : {poles_.finishLeft, poles_.finishRight})
        if (pole) pole->SetAnimation(0, "finishCut", false);
    tasks.Start(kCutTask, CutTask(poles_.finishLeft, poles_.finishRight, &tasks));
}

Task RacePoles::CutTask(std::weak_ptr<SkeletonAnimation> left, std::weak_ptr<SkeletonAnimation> right,
                        TaskTable* tasks) {
    // The cut's first frame is the one after the call; the loop starts on the 30th.
    for (int frame = 1; frame < kCutFrames; ++frame) co_await Yield();
    for (const auto& weak : {left, right})
        if (auto pole = weak.lock()) pole->SetAnimation(0, "finishCutIdleLoop", true);
    tasks->Remove(kCutTask);
}

}  // namespace Vesk
