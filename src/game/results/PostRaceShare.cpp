/*
 * Shares a finished race by writing a picture of the screen and a three-line text into a folder.
 * The task shows the store badge, lets frames pass so that the capture can include it, writes the
 * files, hides the badge again and later counts the share towards an achievement. The first line
 * of the text depends on how the race time compares with the earlier record.
 */
#include "game/results/PostRaceShare.h"

#include <cmath>
#include <filesystem>

#include "engine/core/Frame.h"
#include "game/Globals.h"
#include "game/progression/AchievementManager.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {
std::string Translate(const std::string& key) {
    return Services().translate ? Services().translate(key) : key;
}
}  // namespace

// Shared with the running task, so the parameters outlive this object if it goes first.
PostRaceShare::PostRaceShare(ShareParams params)
    : params_(std::make_shared<ShareParams>(std::move(params))) {}

RecordOutcome CompareWithRecord(double previousRecordMs, double timeMs) {
    // A negative value means there is no earlier record. Written as a negation so that NaN, which
    // fails every comparison, lands here too.
    if (!(previousRecordMs >= 0)) return RecordOutcome::NewRecord;
    // Both as the player sees them: whole hundredths.
    const long long before = std::llround(previousRecordMs / 10), now = std::llround(timeMs / 10);
    // With a record of 61234 ms, a time of 61228 ms also rounds to 6123 hundredths and is only
    // equalled, while 61224 ms gives 6122 and is a new record.
    if (now < before) return RecordOutcome::NewRecord;
    return now == before ? RecordOutcome::Equalled : RecordOutcome::Slower;
}

std::array<std::string, 3> PostRaceShare::Texts(const std::string& shopLink, RecordOutcome outcome) {
    const char* first = outcome == RecordOutcome::NewRecord  ? kNewRecordKey
                        : outcome == RecordOutcome::Equalled ? kEqualledKey
                                                             : kSlowerKey;
    return {Translate(first), Translate("t4foul") + " " + shopLink, Translate("vttmym")};
}

// Returns false when there is no folder or a write fails. A failed picture does not stop the text
// from being written, and having no picture at all is only logged.
bool PostRaceShare::ShareWithAny(const std::string& folder, const std::array<std::string, 3>& texts,
                                 const platform::Image& picture) {
    if (folder.empty()) {
        Log("Share: no writable folder to share into");
        return false;
    }
    std::filesystem::path dir(folder);
    bool ok = true;
    if (picture.width > 0 && picture.height > 0) {
        if (!picture.SavePng((dir / kPictureFile).string())) {
            Log("Share: cannot write " + (dir / kPictureFile).string());
            ok = false;
        }
    } else {
        Log("Share: no picture of the screen to share");
    }
    std::string text = texts[0] + "\n" + texts[1] + "\n" + texts[2] + "\n";
    if (!platform::WriteFileAtomic((dir / kTextFile).string(), text)) {
        Log("Share: cannot write " + (dir / kTextFile).string());
        ok = false;
    }
    return ok;
}

void PostRaceShare::ShareScreenShot(TaskTable& tasks) {
    tasks.Start(kTaskName, Run(params_, &tasks));
}

Task PostRaceShare::Run(std::shared_ptr<ShareParams> p, TaskTable* tasks) {
    auto screen = [&p](const std::string& name) {
        platform::GetAnalytics().ScreenNameWithDimension(
            name, 1, p->data ? p->data->GetText("selectedCharacterId") : "");
    };
    // The badge needs the following pause to reach the screen, since the capture takes what has
    // been drawn.
    if (p->setBadge) p->setBadge(true);
    co_await WaitMs(50);
    screen("ShareScreenShot");
    platform::Image picture;
    // A supplied capture hook replaces the renderer entirely; its failure does not fall back to
    // reading pixels.
    bool captured = p->capture ? p->capture(picture) : (G().renderer && G().renderer->ReadPixels(picture));
    // Drops whatever a failed capture left behind, so that it is not saved as the picture.
    if (!captured) picture = {};
    // The outcome is asked for only now, and without a hook the text is the one for a slower time.
    ShareWithAny(p->folder.empty() ? platform::GetWritablePath() : p->folder,
                 Texts(p->shopLink, p->outcome ? p->outcome() : RecordOutcome::Slower), picture);
    // Reports the results screen again, since the share screen was reported above.
    screen("Track" + p->areaUid + p->trackUid + "PostRace");
    co_await WaitMs(50);
    if (p->setBadge) p->setBadge(false);
    // The task name stays taken through this pause, and the achievement step is counted only after
    // it.
    co_await WaitMs(4000);
    if (p->achievements) p->achievements->IncrementAchievementByStep("share", "all");
    tasks->Remove(kTaskName);
}

}  // namespace Vesk
