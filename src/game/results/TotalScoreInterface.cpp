/*
 * Builds the total-score board from its description and plays the reveal of a RewardGrant on it.
 * Create lays out the widgets and hides most of them; ShowTotalScoreInterface then fills in the
 * texts and starts Show as a task, which slides the banner in, zooms the ball prize and counts up
 * a doubled score. Timing rests on task names: each stage waits until the transition's name has
 * left the task table. The background button both catches the closing touch and, by its
 * visibility, records whether the board is open.
 */
#include "game/results/TotalScoreInterface.h"

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/tween/Transition.h"
#include "game/ui/SceneServices.h"
#include "platform/analytics/Analytics.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {
void Play(const std::string& file) {
    if (Services().playSound) Services().playSound(file);
}
std::string Plus(long long n) {
    return "+" + std::to_string(n);
}
// Returns at once when no task has the name. The name is taken by value because the coroutine
// outlives the caller's expression; the table must outlive the wait.
Task WaitGone(TaskTable* tasks, std::string name) {
    while (tasks->Has(name)) co_await Yield();
}
}  // namespace

TotalScoreInterface::TotalScoreInterface() : Interface("Vesk.TotalScoreInterface") {}

std::shared_ptr<TotalScoreInterface> TotalScoreInterface::Create(const TotalScoreParams& params) {
    auto board = std::make_shared<TotalScoreInterface>();
    InterfaceParams p = params;
    // Values the caller has set win over the defaults here and below. Without xml the description
    // file is loaded, and an unreadable one throws.
    if (!p.xml) {
        std::string path = platform::FullPathForFilename(params.description);
        // The document is kept in the board because the element handed on as p.xml points into it.
        board->description_ = Interface::LoadDescription(path.empty() ? params.description : path);
        if (!board->description_) throw Error("TotalScoreInterface: cannot read " + params.description);
        p.xml = board->description_->document_element();
    }
    if (!p.id) p.id = "totalScore";
    if (!p.localZ) p.localZ = 11;
    board->ApplyInterfaceParameters(p);
    board->data_ = params.data;
    board->areaUid_ = params.areaUid;
    board->trackUid_ = params.trackUid;

    auto banner = board->GetSpriteByName("banner");
    // The widgets sit on the banner, in its own (unscaled) units.
    const double bw = Units::ToNormalized(banner->GetContentSize().x);
    const double bh = Units::ToNormalized(banner->GetContentSize().y);
    // A description's y is a fraction of the screen's height; here it is one of the banner's, on
    // every screen shape.
    auto place = [&](const std::shared_ptr<Node>& node) {
        // With a banner 0.8 wide and 0.6 high and a screen top of 1.5, a widget at (0.5, 0.75)
        // moves to (0.4, 0.3).
        node->SetX(node->GetX() * bw);
        node->SetY(node->GetY() / Units::GetTop() * bh);
    };
    for (const auto& sprite : board->GetSprites()) {
        // Marks drawn on a widget sit in that widget's own frame.
        if (sprite == banner || sprite->GetParent() != banner) continue;
        place(sprite);
        // Everything on the banner but "ok" starts hidden; Fill and Show reveal what the grant
        // calls for.
        const std::string& id = sprite->GetId();
        // The reward picture is a cell of the item sheet that only a ball prize chooses.
        if (id != "ok") sprite->SetVisible(false);
        if (id == "ball" || id == "double") sprite->SetRotation(-15);
    }
    for (const auto& label : board->GetLabels()) place(label);
    if (Services().translate) board->GetLabelByName("eg")->SetString(Services().translate(kTitleKey));
    board->GetLabelByName("overAll")->SetTextColor(kHighlight);
    board->GetLabelByName("eg")->SetTextColor(kHighlight);

    auto background = board->GetButtonByName("background");
    Vec2 size = background->GetContentSize();
    // An empty picture has no size to divide by. Otherwise the button is stretched to the full
    // screen, one unit wide and GetTop() high, so a touch beside the banner counts too.
    if (size.x > 0 && size.y > 0) {
        background->SetScaleX(Units::ToPixels(1) / size.x);
        background->SetScaleY(Units::ToPixels(Units::GetTop()) / size.y);
    }
    // It only catches the touch that closes the board; the banner is what shows.
    if (background->GetSprite()) background->GetSprite()->SetOpacity(0);
    background->SetVisible(false);
    // The board owns the button and the button owns this handler, so a shared pointer here would
    // keep the board alive forever.
    std::weak_ptr<TotalScoreInterface> weak = board;
    background->SetTouchHandler([weak](Button&, TouchPhase phase, const TouchEvent&) {
        auto self = weak.lock();
        // tasks_ is null until ShowTotalScoreInterface has run, so an earlier touch does nothing.
        if (self && phase == TouchPhase::Ended && self->tasks_) self->Close(*self->tasks_);
    });
    return board;
}

// Needs both conditions: the background is also hidden before the board opens, and a touch may
// hide it while Show is still running. Such an early close counts only once Show ends.
bool TotalScoreInterface::IsClosed() const {
    return shown_ && !GetButtonByName("background")->IsVisible();
}

void TotalScoreInterface::Close(TaskTable& tasks) {
    GetButtonByName("background")->SetVisible(false);
    // Moves the board itself, whereas Show moves the banner inside it, under the same task name.
    Transition::EaseInOutQuad(tasks, kToggleTask, shared_from_this(), "y", Units::GetTop(), 300);
    platform::GetAnalytics().ScreenNameWithDimension("Track" + areaUid_ + trackUid_ + "PostRace", 1,
                                                     data_ ? data_->GetText("selectedCharacterId") : "");
}

// A bonus of 0 leaves its picture hidden but still writes "+0". The ball starts at scale 0 so that
// Show can zoom it in.
void TotalScoreInterface::Fill(const RewardGrant& g) {
    if (g.timeBonus) GetSpriteByName("time-a")->SetVisible(true);
    if (g.ingredientBonus) GetSpriteByName("ingredient-a")->SetVisible(true);
    if (g.winBonus) GetSpriteByName("win-a")->SetVisible(true);
    GetLabelByName("time")->SetString(Plus(g.timeBonus));
    GetLabelByName("ingredients")->SetString(Plus(g.ingredientBonus));
    GetLabelByName("win")->SetString(Plus(g.winBonus));
    // The ball row is named only when the race brought a ball prize.
    for (const auto& label : GetLabels())
        if (label->GetId() == "ball-name") label->SetVisible(g.ballPrize);
    if (g.ballPrize) {
        auto reward = GetSpriteByName("reward");
        reward->SetVisible(true);
        reward->SetRect(Rect{RaceRewards::kPrizeCellX,
                             g.jamPrize ? RaceRewards::kJamCellY : RaceRewards::kIngredientCellY,
                             RaceRewards::kPrizeCellWidth, RaceRewards::kPrizeCellHeight});
        GetLabelByName("ball")->SetString(Plus(g.jamPrize ? g.jam : g.ballIngredients));
        auto ball = GetSpriteByName("ball");
        ball->SetVisible(true);
        ball->SetScale(0);
    }
    GetLabelByName("race")->SetString(Plus(g.race));
    // For a balance of 1000, race 120, bonus 70 and doubling, this shows 190 and the total 1190.
    // Show later raises them to 310 and 1310.
    GetLabelByName("overAll")->SetString(std::to_string(g.race + g.bonus));
    // Until the doubling is shown the total leaves the second S out.
    GetLabelByName("total")->SetString(std::to_string(g.ingredientsAfter - (g.doubled ? g.race : 0)));
}

// Texts are filled before the task starts, so the banner never slides in with old numbers. The
// returned name lets the caller wait for the end of the reveal.
std::string TotalScoreInterface::ShowTotalScoreInterface(TaskTable& tasks, const RewardGrant& grant) {
    tasks_ = &tasks;
    Fill(grant);
    auto self = std::static_pointer_cast<TotalScoreInterface>(shared_from_this());
    tasks.Start(kTaskName, Show(self, &tasks, grant));
    return kTaskName;
}

// The board is locked only between waits, so a suspended task does not keep it alive. If it is
// gone, the remaining stages are skipped and the task still removes its name.
Task TotalScoreInterface::Show(std::weak_ptr<TotalScoreInterface> weak, TaskTable* tasks, RewardGrant g) {
    if (auto self = weak.lock()) {
        self->GetButtonByName("background")->SetVisible(true);
        Transition::EaseInOutQuad(*tasks, kToggleTask, self->GetSpriteByName("banner"), "y", Units::GetTop(),
                                  1000);
    }
    co_await WaitGone(tasks, kToggleTask);
    if (g.ballPrize) {
        if (auto self = weak.lock()) {
            Play("data/game/sounds/add-medal.mp3");
            Transition::EaseInOutQuad(*tasks, "zoom-ball-bonus-totalScore", self->GetSpriteByName("ball"),
                                      "scale", 1, 500);
        }
        co_await WaitGone(tasks, "zoom-ball-bonus-totalScore");
    }
    if (g.doubled) {
        if (auto self = weak.lock()) {
            auto twice = self->GetSpriteByName("double");
            // Starts small but visible, and grows to full size before the numbers change.
            twice->SetScale(0.1);
            twice->SetVisible(true);
            Play("data/game/sounds/add-medal.mp3");
            Transition::EaseInOutQuad(*tasks, "zoom-bonus-totalScore", twice, "scale", 1, 300);
        }
        co_await WaitGone(tasks, "zoom-bonus-totalScore");
        double passed = 0;
        int step = 0;
        while (step < 3) {
            co_await Yield();
            passed += Delta();
            auto self = weak.lock();
            if (!self) break;
            // Steps fall due at 100, 200 and 300 of accumulated frame time. The inner loop catches
            // up after a slow frame: at 250 the first two run together.
            while (step < 3 && passed >= 100.0 * (step + 1)) {
                if (step == 0)
                    self->GetLabelByName("race")->SetString(Plus(g.race) + " + (" + std::to_string(g.race) +
                                                            ")");
                else if (step == 1)
                    self->GetLabelByName("overAll")->SetString(std::to_string(2 * g.race + g.bonus));
                else
                    self->GetLabelByName("total")->SetString(std::to_string(g.ingredientsAfter));
                Play("data/game/sounds/scale-label.mp3");
                ++step;
            }
        }
    }
    // Set before the name is removed, so code waiting on the task finds IsClosed already reliable.
    if (auto self = weak.lock()) self->shown_ = true;
    tasks->Remove(kTaskName);
}

}  // namespace Vesk
