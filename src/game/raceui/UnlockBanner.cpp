/*
 * Announces an unlock by building a banner from an XML description, sliding it in to y 0, holding
 * it for a set time and sliding it back up to the top. Both public entry points go through Build,
 * fill in their own sprites and texts, then start Show as a named task in the caller's TaskTable.
 * Show holds the banner only weakly, so dropping the banner ends the task early. Dismissal is a
 * flag that the touch handler sets and Show polls once per frame.
 */
#include "game/raceui/UnlockBanner.h"

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/system/Util.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"
#include "game/save/DataTable.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

UnlockBanner::UnlockBanner() : Interface("Vesk.UnlockBanner") {}

std::shared_ptr<UnlockBanner> UnlockBanner::Build(const std::string& description, const NodePtr& parent) {
    auto banner = std::make_shared<UnlockBanner>();
    std::string path = platform::FullPathForFilename(description);
    // The banner keeps the parsed document because p.xml is only a handle into it. When the path
    // lookup comes back empty, the description is tried as it was given.
    banner->description_ = Interface::LoadDescription(path.empty() ? description : path);
    if (!banner->description_) throw Error("UnlockBanner: cannot read " + description);
    InterfaceParams p;
    p.xml = banner->description_->document_element();
    banner->ApplyInterfaceParameters(p);
    auto isNew = banner->GetLabelByName("new");
    if (Services().translate) isNew->SetString(Services().translate(kNewKey));
    isNew->SetRotation(-16);
    isNew->SetTextColor({209, 57, 55, 255});
    banner->GetLabelByName("info")->SetRotation(-15);
    // Without a parent nothing here attaches the banner, so the caller must keep the returned
    // pointer or Show ends on its next check.
    if (parent) parent->AddChild(banner, 12);
    return banner;
}

std::shared_ptr<UnlockBanner> UnlockBanner::AnimateBallModeUnlock(TaskTable& tasks,
                                                                  const BallParams& params) {
    auto banner = Build(params.description, params.parent);
    TablePtr entry = params.guids ? params.guids->GetTable("unlock_ball") : nullptr;
    std::string guid = entry ? entry->GetText("guid") : "";
    // A missing identifier skips only the saving; the banner is still shown.
    if (guid.empty()) {
        Log("UnlockBanner: no identifier unlock_ball, ball mode is not stored");
    } else if (params.data) {
        // The key carries a prefix: a guid of "abc" is stored as guids.unlock.guid_abc.
        params.data->Ensure("guids")->Ensure("unlock")->Set("guid_" + guid, true);
        if (params.writeSaveData)
            params.writeSaveData(params.data);
        else
            WriteSaveData(params.data);
    }
    if (Services().translate) banner->GetLabelByName("info")->SetString(Services().translate(kBallInfoKey));
    RotateObject(tasks, banner->GetSpriteByName("ball"), std::string("ballrotate"), Util::RandomInt(1, 4), -4,
                 4, 230);
    ScaleObject(tasks, banner->GetSpriteByName("halo"), std::string("scale-ball-mode-halo"), 1, 1.4, 1200);
    // The handler is stored in a button of the banner itself, so a strong pointer would make a
    // cycle that keeps the banner alive.
    std::weak_ptr<UnlockBanner> weak = banner;
    banner->GetButtonByName("banner")->SetTouchHandler([weak](Button&, TouchPhase phase, const TouchEvent&) {
        if (auto self = weak.lock(); self && phase == TouchPhase::Began) self->Dismiss();
    });
    tasks.Start(kBallTask, Show(banner, &tasks, kBallTask, "show-ball-mode-y", kBallShowMs, true, true));
    return banner;
}

std::shared_ptr<UnlockBanner> UnlockBanner::AnimateTentUnlock(TaskTable& tasks, const TentParams& params) {
    auto banner = Build(params.description, params.parent);
    banner->GetSpriteByName("banner")->SetScale(0.8);
    banner->GetSpriteByName("tent")->SetRect(params.tentRect);
    // With 3 parts collected the label ends in ": 3 / 6".
    banner->GetLabelByName("info")->SetString(params.infoText + ": " + std::to_string(params.tentCount) +
                                              " / " + std::to_string(kTentParts));
    tasks.Start(kTentTask, Show(banner, &tasks, kTentTask, "show-tent-mode-y", kTentShowMs, false, false));
    return banner;
}

Task UnlockBanner::Show(std::weak_ptr<UnlockBanner> weak, TaskTable* tasks, std::string name,
                        std::string slide, double showMs, bool sound, bool dismissible) {
    if (sound && Services().playSound) Services().playSound("data/game/sounds/achievement.mp3");
    if (auto self = weak.lock()) Transition::EaseInOutQuad(*tasks, slide, self, "y", 0, kSlideMs);
    double passed = 0;
    for (;;) {
        // Time counts from the start of the slide-in, which is not awaited, so the slide uses up
        // part of showMs.
        passed += Delta();
        auto self = weak.lock();
        if (!self || passed > showMs || (dismissible && self->IsDismissed())) break;
        // The strong reference must go before the yield, or the suspended task would itself keep
        // the banner alive.
        self.reset();
        co_await Yield();
    }
    if (auto self = weak.lock())
        Transition::EaseInOutQuad(*tasks, slide, self, "y", Units::GetTop(), kSlideMs);
    tasks->Remove(name);
}

}  // namespace Vesk
