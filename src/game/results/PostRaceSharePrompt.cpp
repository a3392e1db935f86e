/*
 * Slides a prompt in once a score board has closed, pays ingredients for the first press of its
 * share button, and slides it out when its exit or background button is released. Create builds it
 * hidden and wires the buttons; the show and hide calls each start a named task that does the
 * easing, the screen report and the change of visibility. The task table given at the first show
 * is kept for the buttons, so before that they cannot close the prompt. Tasks and button handlers
 * hold the prompt weakly and skip their work on it once it is gone.
 */
#include "game/results/PostRaceSharePrompt.h"

#include "engine/core/Error.h"
#include "engine/meta/Units.h"
#include "engine/system/Util.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"
#include "game/save/DataTable.h"
#include "game/ui/SceneServices.h"
#include "platform/analytics/Analytics.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

PostRaceSharePrompt::PostRaceSharePrompt() : Interface("Vesk.PostRaceSharePrompt") {}

std::shared_ptr<PostRaceSharePrompt> PostRaceSharePrompt::Create(const SharePromptParams& params) {
    auto prompt = std::make_shared<PostRaceSharePrompt>();
    InterfaceParams p = params;
    if (!p.xml) {
        // When the lookup finds no full path, the description is tried as given. The loaded
        // document stays in description_ because p.xml is only a handle into it and does not own
        // the tree.
        std::string path = platform::FullPathForFilename(params.description);
        prompt->description_ = Interface::LoadDescription(path.empty() ? params.description : path);
        if (!prompt->description_) throw Error("PostRaceSharePrompt: cannot read " + params.description);
        p.xml = prompt->description_->document_element();
    }
    if (!p.id) p.id = "bigShare";
    if (!p.localZ) p.localZ = 12;
    prompt->ApplyInterfaceParameters(p);
    prompt->data_ = params.data;
    prompt->share_ = params.share;
    prompt->write_ = params.writeSaveData;
    prompt->areaUid_ = params.areaUid;
    prompt->trackUid_ = params.trackUid;
    prompt->SetVisible(false);

    auto background = prompt->GetButtonByName("background");
    Vec2 size = background->GetContentSize();
    // A content size of 0 would divide by zero, so such a background keeps its scale. Otherwise it
    // is stretched to 2 units by GetTop() units: if 2 units are 640 pixels and the picture is 100
    // wide, the x scale is 6.4.
    if (size.x > 0 && size.y > 0) {
        background->SetScaleX(Units::ToPixels(2) / size.x);
        background->SetScaleY(Units::ToPixels(Units::GetTop()) / size.y);
    }
    std::weak_ptr<PostRaceSharePrompt> weak = prompt;
    auto close = [weak](Button& sender, TouchPhase phase, const TouchEvent&) {
        sender.UpdateButton(sender, phase);
        auto self = weak.lock();
        if (phase == TouchPhase::Ended && self && self->tasks_) self->Hide(*self->tasks_);
    };
    background->SetTouchHandler(close);
    prompt->GetButtonByName("exit")->SetTouchHandler(close);
    prompt->GetButtonByName("share")->SetTouchHandler(
        [weak](Button& sender, TouchPhase phase, const TouchEvent&) {
            sender.UpdateButton(sender, phase);
            if (auto self = weak.lock(); self && phase == TouchPhase::Ended) self->OnShare();
        });
    if (Services().translate) {
        prompt->GetLabelByName("title")->SetString(Services().translate(kTitleKey));
        prompt->GetLabelByName("reward")->SetString(Services().translate(kRewardKey));
    }
    for (const auto& label : prompt->GetLabels()) label->SetRotation(-3);
    prompt->GetLabelByName("time")->SetTextColor({129, 174, 205, 255});
    return prompt;
}

void PostRaceSharePrompt::Screen(const std::string& name) const {
    platform::GetAnalytics().ScreenNameWithDimension(name, 1,
                                                     data_ ? data_->GetText("selectedCharacterId") : "");
}

// Writes the title for both answers, so a later beaten record replaces an earlier "equalled"
// title. Without a translator the title stays as it is.
void PostRaceSharePrompt::SetEqualled(bool equalled) {
    if (Services().translate)
        GetLabelByName("title")->SetString(Services().translate(equalled ? kEqualledTitleKey : kTitleKey));
}

void PostRaceSharePrompt::ShowBigShareInterface(TaskTable& tasks, std::function<bool()> boardClosed,
                                                const std::string& recordTime) {
    tasks_ = &tasks;
    GetLabelByName("time")->SetString(recordTime);
    auto self = std::static_pointer_cast<PostRaceSharePrompt>(shared_from_this());
    tasks.Start(kShowTask, ShowTask(self, &tasks, std::move(boardClosed)));
}

// Polls `closed` once per resume and goes on without a yield if it is already true; an empty
// function never lets the prompt in. The prompt is locked only after the wait, so waiting does not
// keep it alive.
Task PostRaceSharePrompt::ShowTask(std::weak_ptr<PostRaceSharePrompt> weak, TaskTable* tasks,
                                   std::function<bool()> closed) {
    while (!(closed && closed())) co_await Yield();
    if (auto self = weak.lock()) {
        self->SetVisible(true);
        self->GetButtonByName("background")->SetVisible(true);
        if (auto picture = self->GetButtonByName("share")->GetSprite())
            RotateObject(*tasks, picture, std::string("sharerotate"), Util::RandomInt(1, 4), -4, 4, 230);
        // x 0 is the shown place; HideTask eases back to x 1.
        Transition::EaseInOutQuad(*tasks, "move-big-share", self, "x", 0, 300);
        self->Screen("Track" + self->areaUid_ + self->trackUid_ + "PostRaceBigShare");
    }
    tasks->Remove(kShowTask);
}

// The prompt vanishes at once, with no slide, before share_ runs, so that it is not in the picture
// taken of the screen. Each press shares, but paid_ lets only the first one pay: 250 ingredients
// become 350, and a second press leaves them at 350. A missing count starts from 0.
void PostRaceSharePrompt::OnShare() {
    SetVisible(false);
    if (share_) share_();
    if (paid_) return;
    paid_ = true;
    if (data_) {
        TablePtr player = data_->Ensure("player");
        player->Set("ingredients", player->GetNumber("ingredients", 0) + kShareReward);
        if (write_)
            write_(data_);
        else
            WriteSaveData(data_);
    }
}

void PostRaceSharePrompt::Hide(TaskTable& tasks) {
    GetButtonByName("background")->SetVisible(false);
    auto self = std::static_pointer_cast<PostRaceSharePrompt>(shared_from_this());
    tasks.Start(kHideTask, HideTask(self, &tasks));
}

// Waits for the slide by its task name and hides the prompt only afterwards; hiding it earlier
// would cut the 300 ms slide short. The pointer is locked again after the wait because the prompt
// may have gone meanwhile.
Task PostRaceSharePrompt::HideTask(std::weak_ptr<PostRaceSharePrompt> weak, TaskTable* tasks) {
    if (auto self = weak.lock()) Transition::EaseInOutQuad(*tasks, "toggle-bigShare", self, "x", 1, 300);
    while (tasks->Has("toggle-bigShare")) co_await Yield();
    if (auto self = weak.lock()) {
        self->Screen("Track" + self->areaUid_ + self->trackUid_ + "PostRace");
        self->SetVisible(false);
    }
    tasks->Remove(kHideTask);
}

}  // namespace Vesk
