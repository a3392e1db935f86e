/*
 * Offers jam for a rewarded video after a race: it slides in once a board has closed, hands the
 * video to the ad manager, pays in the reward callback and slides out in the end callback. The
 * amount is drawn when the offer is built, so the label and the payment agree. Showing, hiding and
 * the wait after the reward are separate named tasks in the caller's table. The ad manager reaches
 * the offer's sprite and label through two small adapters. Tasks, callbacks and adapters hold
 * their targets weakly, so what arrives after the offer is gone has no effect on it.
 */
#include "game/results/PostRaceVideoOffer.h"

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/system/Util.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"
#include "game/adverts/AdManager.h"
#include "game/save/DataTable.h"
#include "game/ui/SceneServices.h"
#include "platform/analytics/Analytics.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

// The offer's sprite and label as the video task turns and writes them.
class SpriteSpinner : public VideoAdSpinner {
public:
    explicit SpriteSpinner(std::weak_ptr<Node> node) : node_(std::move(node)) {}
    void SetVisible(bool visible) override {
        if (auto n = node_.lock()) n->SetVisible(visible);
    }
    // A node that is gone reads as 0 degrees, and the setters then do nothing, so the video task
    // can go on without its sprite.
    double Rotation() const override {
        auto n = node_.lock();
        return n ? n->GetRotation() : 0;
    }
    void SetRotation(double degrees) override {
        if (auto n = node_.lock()) n->SetRotation(degrees);
    }

private:
    std::weak_ptr<Node> node_;
};

// The same weak link for the failure text: once the label is gone, writes are dropped and its
// opacity reads as 0.
class LabelText : public VideoAdLabel {
public:
    explicit LabelText(std::weak_ptr<Label> label) : label_(std::move(label)) {}
    void SetText(const std::string& text) override {
        if (auto l = label_.lock()) l->SetString(text);
    }
    void SetVisible(bool visible) override {
        if (auto l = label_.lock()) l->SetVisible(visible);
    }
    double Opacity() const override {
        auto l = label_.lock();
        return l ? l->GetOpacity() : 0;
    }
    void SetOpacity(double opacity) override {
        if (auto l = label_.lock()) l->SetOpacity(opacity);
    }

private:
    std::weak_ptr<Label> label_;
};

}  // namespace

PostRaceVideoOffer::PostRaceVideoOffer() : Interface("Vesk.PostRaceVideoOffer") {}

// Throws without an ad manager before anything is built, and again when neither `xml` nor a
// readable description is given. The offer comes back hidden; ShowVideoInterface brings it in.
std::shared_ptr<PostRaceVideoOffer> PostRaceVideoOffer::Create(const VideoOfferParams& params) {
    if (!params.ads) throw Error("PostRaceVideoOffer is missing required parameter `ads`");
    auto offer = std::make_shared<PostRaceVideoOffer>();
    InterfaceParams p = params;
    if (!p.xml) {
        std::string path = platform::FullPathForFilename(params.description);
        // Kept in the offer because p.xml points into this document.
        offer->description_ = Interface::LoadDescription(path.empty() ? params.description : path);
        if (!offer->description_) throw Error("PostRaceVideoOffer: cannot read " + params.description);
        p.xml = offer->description_->document_element();
    }
    if (!p.id) p.id = "videoInterface";
    if (!p.localZ) p.localZ = 13;
    offer->ApplyInterfaceParameters(p);
    offer->data_ = params.data;
    offer->ads_ = params.ads;
    offer->showJamPopup_ = params.showJamPopup;
    offer->jamPopupTask_ = params.jamPopupTask;
    offer->write_ = params.writeSaveData;
    offer->areaUid_ = params.areaUid;
    offer->trackUid_ = params.trackUid;
    // A roll from 1 to 6: 1 to 4 give one jam, 5 and 6 give two. A caller's `random` must keep to
    // the same range for the odds to hold.
    int roll = params.random ? params.random(1, 6) : Util::RandomInt(1, 6);
    offer->jamAmount_ = roll >= 5 ? 2 : 1;
    offer->SetVisible(false);

    auto background = offer->GetButtonByName("background");
    Vec2 size = background->GetContentSize();
    // Skipped for an empty picture, which would divide by zero. The target is 1 unit wide and
    // twice GetTop() high, so a picture 50 pixels high gets a y scale of 20 when that height is
    // 1000 pixels.
    if (size.x > 0 && size.y > 0) {
        background->SetScaleX(Units::ToPixels(1) / size.x);
        background->SetScaleY(Units::ToPixels(2 * Units::GetTop()) / size.y);
    }
    // An empty handler: a touch on the background does not close this offer, unlike the share
    // prompt's.
    background->SetTouchHandler({});
    auto indicator = offer->GetSpriteByName("load-indicator");
    indicator->SetVisible(false);
    offer->GetLabelByName("noVideo")->SetVisible(false);
    for (const auto& label : offer->GetLabels()) label->SetRotation(-3);
    if (Services().translate) offer->GetLabelByName("free")->SetString(Services().translate(kFreeKey));
    offer->GetLabelByName("free")->SetTextColor({129, 174, 205, 255});
    offer->GetLabelByName("amount")->SetString("+ " + std::to_string(offer->jamAmount_));
    offer->spinner_ = std::make_shared<SpriteSpinner>(indicator);
    offer->failure_ = std::make_shared<LabelText>(offer->GetLabelByName("noVideo"));

    // Both handlers also test tasks_, which is null until the offer is first shown or OnVideo is
    // called; a release before that does nothing but update the button.
    std::weak_ptr<PostRaceVideoOffer> weak = offer;
    offer->GetButtonByName("exit")->SetTouchHandler(
        [weak](Button& sender, TouchPhase phase, const TouchEvent&) {
            sender.UpdateButton(sender, phase);
            if (auto self = weak.lock(); self && phase == TouchPhase::Ended && self->tasks_)
                self->Hide(*self->tasks_);
        });
    offer->GetButtonByName("video")->SetTouchHandler(
        [weak](Button& sender, TouchPhase phase, const TouchEvent&) {
            sender.UpdateButton(sender, phase);
            if (auto self = weak.lock(); self && phase == TouchPhase::Ended && self->tasks_)
                self->OnVideo(*self->tasks_);
        });
    return offer;
}

void PostRaceVideoOffer::Screen(const std::string& name) const {
    platform::GetAnalytics().ScreenNameWithDimension(name, 1,
                                                     data_ ? data_->GetText("selectedCharacterId") : "");
}

// Without save data there is nothing to write. A caller's writer takes the place of the save file,
// not an addition to it.
void PostRaceVideoOffer::Write() const {
    if (!data_) return;
    if (write_)
        write_(data_);
    else
        WriteSaveData(data_);
}

// The table is kept as a plain pointer for the exit and video buttons, so it must outlive their
// use.
void PostRaceVideoOffer::ShowVideoInterface(TaskTable& tasks, std::function<bool()> boardClosed) {
    tasks_ = &tasks;
    auto self = std::static_pointer_cast<PostRaceVideoOffer>(shared_from_this());
    tasks.Start(kShowTask, ShowTask(self, &tasks, std::move(boardClosed)));
}

Task PostRaceVideoOffer::ShowTask(std::weak_ptr<PostRaceVideoOffer> weak, TaskTable* tasks,
                                  std::function<bool()> closed) {
    while (!(closed && closed())) co_await Yield();
    if (auto self = weak.lock()) {
        self->SetVisible(true);
        self->GetButtonByName("background")->SetVisible(true);
        if (auto picture = self->GetButtonByName("video")->GetSprite())
            RotateObject(*tasks, picture, std::string("videorotate"), Util::RandomInt(1, 4), -4, 4, 230);
        RotateObject(*tasks, self->GetSpriteByName("jam"), std::string("jam-rotate"), Util::RandomInt(1, 4),
                     -4, 4, 230);
        ScaleObject(*tasks, self->GetSpriteByName("halo"), std::string("scale-Video-mode-halo"), 1, 1.4,
                    1200);
        // y 0 is the shown place, and HideTask moves the offer to y 2.
        Transition::EaseInOutQuad(*tasks, "move-big-video", self, "y", 0, 300);
        self->Screen("Track" + self->areaUid_ + self->trackUid_ + "PostRaceBigShare");
        if (self->data_) {
            // The count restarts because the offer was shown, whether or not the video is watched,
            // and it is saved at once. If the offer has gone before the board closes, the count
            // stays.
            self->data_->Ensure("player")->Set("noJamBonusRuns", 0);
            self->Write();
        }
    }
    tasks->Remove(kShowTask);
}

void PostRaceVideoOffer::OnVideo(TaskTable& tasks) {
    tasks_ = &tasks;
    // Both buttons go before the ad manager is called, so a second press cannot start another
    // video and the player cannot close the offer while this one runs.
    GetButtonByName("exit")->SetVisible(false);
    GetButtonByName("video")->SetVisible(false);
    std::string name = "Track" + areaUid_ + trackUid_ + "PostRaceVideo";
    Screen(name);
    platform::GetAnalytics().Event("VideoAd", "Watch", name);
    std::weak_ptr<PostRaceVideoOffer> weak = std::static_pointer_cast<PostRaceVideoOffer>(shared_from_this());
    TaskTable* table = &tasks;
    // Adds the amount to three counts: with 2 jam offered, a `jam` of 3 becomes 5, and `boughtJam`
    // and `totalJam` grow by 2 as well. The save is written before the pop-up task starts, so the
    // payment does not depend on the pop-up.
    auto onReward = [weak, table] {
        auto self = weak.lock();
        if (!self) return;
        // Paid only now: the player watched the video to its end.
        self->paidJam_ = self->jamAmount_;
        if (self->data_) {
            TablePtr player = self->data_->Ensure("player");
            for (const char* k : {"jam", "boughtJam", "totalJam"})
                player->Set(k, player->GetNumber(k, 0) + self->jamAmount_);
            self->Write();
        }
        table->Start(kRewardTask, RewardTask(weak, table));
    };
    auto onEnd = [weak, table] {
        auto self = weak.lock();
        if (!self) return;
        self->Screen("Track" + self->areaUid_ + self->trackUid_ + "PostRace");
        self->Hide(*table);
    };
    ads_->ShowVideoAd(tasks, spinner_, failure_, onEnd, onReward, kVideoTask);
}

// Lasts at least 3000 ms, then as long as the pop-up's task is still in the table: a pop-up of
// 3500 ms holds it for about 3500, one of 2000 ms for 3000. The task name is copied out first, so
// the wait needs no living offer; an empty name leaves only the fixed wait.
Task PostRaceVideoOffer::RewardTask(std::weak_ptr<PostRaceVideoOffer> weak, TaskTable* tasks) {
    std::string popup;
    if (auto self = weak.lock()) {
        if (self->showJamPopup_) self->showJamPopup_(self->jamAmount_);
        popup = self->jamPopupTask_;
    }
    co_await WaitMs(3000);
    while (!popup.empty() && tasks->Has(popup)) co_await Yield();
    tasks->Remove(kRewardTask);
}

void PostRaceVideoOffer::Hide(TaskTable& tasks) {
    GetButtonByName("background")->SetVisible(false);
    auto self = std::static_pointer_cast<PostRaceVideoOffer>(shared_from_this());
    tasks.Start(kHideTask, HideTask(self, &tasks));
}

// The offer stays visible until the named slide has left the table. It is looked up again
// afterwards, since it may be gone by then.
Task PostRaceVideoOffer::HideTask(std::weak_ptr<PostRaceVideoOffer> weak, TaskTable* tasks) {
    if (auto self = weak.lock()) Transition::EaseInOutQuad(*tasks, "toggle-bigVideo", self, "y", 2, 300);
    while (tasks->Has("toggle-bigVideo")) co_await Yield();
    if (auto self = weak.lock()) {
        self->Screen("Track" + self->areaUid_ + self->trackUid_ + "PostRace");
        self->SetVisible(false);
    }
    tasks->Remove(kHideTask);
}

}  // namespace Vesk
