/*
 * Recovers a fallen runner in one coroutine: ShowGameBreakerLabel prepares the label and starts
 * Run, which fades the text in, holds it, moves the runner through RespawnPoint and fades the text
 * out. Label and runner are held weakly and locked anew at each use, so either may vanish between
 * frames. The task name in the table is what refuses a second fall-out.
 */
#include "game/race/FallOutRespawn.h"

#include <algorithm>

#include "engine/core/Frame.h"
#include "game/progression/AchievementManager.h"
#include "platform/analytics/Analytics.h"

namespace Vesk {

FallOutRespawn::FallOutRespawn(FallOutParams params) : params_(std::move(params)) {}

std::optional<RewindPoint> FallOutRespawn::RespawnPoint(FallOutRunner& runner, double a) {
    auto takeOff = runner.GetPointBeforeOnAir();
    if (!takeOff) return std::nullopt;
    // With a take-off at 5000 ms the recording is cut back to 2000 ms, and a frame at x 400 with
    // coefficient 2 comes back as 200. A take-off within the first 3000 ms, or no frame to go back
    // to, leaves the take-off point as the answer.
    if (takeOff->t > kRewindMs) {
        if (auto frame = runner.PopSavedRunBackToTime(takeOff->t - kRewindMs)) {
            double scale = a != 0 ? a : 1;
            return RewindPoint{frame->x / scale, frame->y / scale, frame->t};
        }
    }
    return takeOff;
}

bool FallOutRespawn::ShowGameBreakerLabel(TaskTable& tasks, const std::shared_ptr<FallOutRunner>& runner) {
    if (tasks.Has(kTaskName) || !runner) return false;
    if (auto label = params_.label.lock()) {
        label->SetOpacity(0);
        label->SetScale(5);
        label->SetVisible(true);
    }
    runner->SetSaveRunToFile(false);
    tasks.Start(kTaskName, Run(params_, runner, &tasks));
    return true;
}

Task FallOutRespawn::Run(FallOutParams p, std::weak_ptr<FallOutRunner> weakRunner, TaskTable* tasks) {
    // Capturing by reference works across suspensions because the parameter lives in the coroutine
    // frame.
    auto stop = [&weakRunner] {
        if (auto r = weakRunner.lock()) r->StopBody();
    };
    stop();
    platform::GetAnalytics().Event("GamePlay", "GameBreaker", "Track" + p.areaUid + p.trackUid);
    if (p.achievements) p.achievements->IncrementAchievementByStep("break", "underground");

    // Fade in: the text grows brighter and shrinks to its size; the opacity never passes 255.
    double passed = 0;
    while (passed < kFadeInMs) {
        stop();
        if (auto label = p.label.lock()) {
            if (label->GetOpacity() < 255)
                label->SetOpacity(std::min(255.0, label->GetOpacity() + Delta() / 2));
            if (label->GetScale() > 1) label->SetScale(std::max(1.0, label->GetScale() - Delta() / 100));
        }
        co_await Yield();
        passed += Delta();
    }
    // At half a unit per millisecond, 350 ms raise the opacity only to about 175 and shrink the
    // scale from 5 to about 1.5, so the end values are set here.
    if (auto label = p.label.lock()) {
        label->SetOpacity(255);
        label->SetScale(1);
    }
    passed = 0;
    while (passed < kHoldMs) {
        stop();
        co_await Yield();
        passed += Delta();
    }

    if (auto runner = weakRunner.lock()) {
        if (auto point = RespawnPoint(*runner, p.aspectCoefficient)) {
            double a = p.aspectCoefficient != 0 ? p.aspectCoefficient : 1;
            runner->PlaceAt(point->x, point->y + 3 / a);
        }
    }
    co_await WaitMs(kWaitMs);

    passed = 0;
    // The opacity reaches 0 after about 510 ms (255 / 0.5); for the rest of the time the task
    // still holds its name and so blocks a new fall-out.
    while (passed < kFadeOutMs) {
        if (auto label = p.label.lock()) {
            if (label->GetOpacity() > 0) label->SetOpacity(std::max(0.0, label->GetOpacity() - Delta() / 2));
            if (label->GetScale() > 0) label->SetScale(std::max(0.0, label->GetScale() - Delta() / 100));
        }
        co_await Yield();
        passed += Delta();
    }
    if (auto label = p.label.lock()) {
        label->SetOpacity(0);
        label->SetScale(0);
        label->SetVisible(false);
    }
    tasks->Remove(kTaskName);
}

}  // namespace Vesk
