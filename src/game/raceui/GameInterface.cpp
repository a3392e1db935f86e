/*
 * Runs the race screen: the clock with score and boost, the strip of runner dots, the pre-race
 * texts, the countdown and the order of finishers. Build looks up and places the pieces, Update
 * refreshes them each frame, and longer animations run as coroutines in a task table, where their
 * names serve as keys. Finishes go to finish_, whose cards are the authority on order and times;
 * Sync copies them back into scoreInterfaces_ after each change. AddParticipant has to give the
 * places their runners before dots or results can show them.
 */
#include "game/raceui/GameInterface.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/race/Countdown.h"
#include "game/raceui/UnlockBanner.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

constexpr const char* kCountdownTask = "DisplayCountdown";
// This entry leaves the table when the start word appears, while kCountdownTask stays until the
// word has faded out.
constexpr const char* kCountdownMarker = "DisplayingCountdown";
constexpr const char* kBoostIndicatorTask = "AnimateBoostIndicator";
constexpr const char* kBasketTask = "AnimateBasket";
constexpr const char* kCountSound = "data/game/sounds/count-clock.mp3";
constexpr const char* kGoSound = "data/game/sounds/go.mp3";

// Cubic ease in and out of change c over duration d from b; time beyond d counts as d.
double EaseCubic(double c, double t, double d, double b) {
    // Scales time so that the halfway point is 1, where the curve switches from speeding up to
    // slowing down. With c = 1, d = 300 and b = 0, a t of 75 gives 0.0625, 150 gives 0.5 and 300
    // or more gives 1.
    t = std::min(t, d) / (d / 2);
    if (t < 1) return c / 2 * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t + 2) + b;
}

void PlaySound(const std::string& file) {
    if (Services().playSound) Services().playSound(file);
}

}  // namespace

GameInterface::GameInterface() : Interface("Vesk.GameInterface") {}

GameInterface::~GameInterface() = default;

// Build calls shared_from_this, which works only once a shared pointer owns the object, so this
// work cannot move into the constructor.
std::shared_ptr<GameInterface> GameInterface::Create(const GameInterfaceParams& params) {
    auto screen = std::make_shared<GameInterface>();
    screen->Build(params);
    return screen;
}

// Without a translation service the key itself is shown.
std::string GameInterface::Translate(const std::string& key) const {
    return Services().translate ? Services().translate(key) : key;
}

// A name of 19 bytes becomes 15 plus three dots, so the result is never longer than 18.
std::string GameInterface::ShortName(const std::string& name) {
    if (name.size() <= 18) return name;
    return name.substr(0, 15) + "...";
}

// Gives null for an unknown id, which callers test for.
std::shared_ptr<Label> GameInterface::FindLabel(const std::string& id) const {
    for (const auto& l : GetLabels())
        if (l && l->GetId() == id) return l;
    return nullptr;
}

std::shared_ptr<Sprite> GameInterface::FindSprite(const std::string& id) const {
    for (const auto& s : GetSprites())
        if (s && s->GetId() == id) return s;
    return nullptr;
}

void GameInterface::Build(const GameInterfaceParams& params) {
    ApplyInterfaceParameters(params);
    if (!params.playerPointer) throw Error("Game interface is missing required parameter `playerPointer`");
    if (!params.updateCoroutines)
        throw Error("Game interface is missing required parameter `updateCoroutines`");
    // Kept as a weak pointer, so the screen does not keep the player alive; users have to lock it
    // and cope with null.
    playerPointer_ = params.playerPointer;
    updateCoroutines_ = params.updateCoroutines;
    displayScore_ = params.displayScore;
    gameType_ = params.gameType;

    clockSprite_ = GetSpriteByName("clock");
    basket_ = GetSpriteByName("basket");
    boostIndicator_ = GetSpriteByName("boostIndicator");
    roll_ = GetSpriteByName("roll");
    racetrack_ = GetSpriteByName("racetrack");
    boostButton_ = GetButtonByName("boost");
    pauseButton_ = GetButtonByName("pauseMenu");
    skipButton_ = GetButtonByName("skip");
    time_ = GetLabelByName("time");
    score_ = GetLabelByName("score");
    waitingPlayers_ = GetLabelByName("waiting-for-players");
    readyText_ = GetLabelByName("ready-text");
    getSetText_ = GetLabelByName("get-set-text");
    startText_ = GetLabelByName("start-text");
    skipText_ = GetLabelByName("skip-waiting-text");
    // The runners' dots and the opponents' name labels must all be there.
    for (const char* colour : {"green", "red", "blue", "yellow"}) GetSpriteByName(colour);
    for (const char* colour : {"red", "blue", "yellow"}) GetLabelByName(colour);

    // The HUD sits in the clock; its pieces are placed by the clock's size.
    const Vec2 c = clockSprite_->GetContentSize();
    basket_->SetPixelPosition(0.31 * c.x, 0.4625 * c.y);
    boostIndicator_->SetPixelPosition(0.8 * c.x, 0.605 * c.y);
    // Indicator at 0 and roll at 1.3 is the off state. AnimateBoostIndicator recognises it by the
    // roll's scale being above 1, so the two values must stay in step with BoostIndicatorTask.
    boostIndicator_->SetScaleY(0);
    roll_->SetPixelPosition(0.8 * c.x, 0.605 * c.y);
    roll_->SetScaleY(1.3);
    time_->SetPixelPosition(0.4125 * c.x, 0.7 * c.y);
    score_->SetPixelPosition(0.5 * c.x, 0.4 * c.y);

    const double top = Units::GetTop();
    for (const auto& text : {waitingPlayers_, readyText_, getSetText_}) {
        // One screen width right of the centre, out of sight, from where SlideIn brings the text
        // in.
        text->SetX(1.5);
        text->SetY(top * 2 / 3);
        text->SetVisible(false);
    }
    startText_->SetY(top / 2);
    startText_->SetVisible(false);
    score_->SetString(displayScore_);
    time_->SetString("0:00:00");

    auto dump = GetButtonByName("dump-background");
    const Vec2 d = dump->GetContentSize();
    if (d.x > 0 && d.y > 0) {
        dump->SetScaleX(Units::ToPixels(1) / d.x);
        dump->SetScaleY(Units::ToPixels(top) / d.y);
    }
    dump->SetVisible(false);
    GetSpriteByName("load-indicator-screen-center")->SetVisible(false);
    skipText_->SetVisible(false);

    // Ids count down: three participants give player3, player2, player1. A negative number gives
    // no places.
    for (int i = std::max(params.participantsNumber, 0); i >= 1; --i) {
        ScoreRecord record;
        record.id = "player" + std::to_string(i) + "score-interface";
        scoreInterfaces_.push_back(record);
    }
    // The places and the finish handling's cards are handed out in the same order.
    FinishHandling::Listener listener;
    listener.showSkipLabel = [this] {
        if (updateCoroutines_) ShowSkipPreRaceLabel(*updateCoroutines_);
    };
    listener.hideSkipLabel = [this] {
        if (updateCoroutines_) HideSkipPreRaceLabel(*updateCoroutines_);
    };
    listener.startResults = [this] { StartResults(); };
    // The count must match scoreInterfaces_, because AddParticipant uses the place returned by
    // finish_ as an index into that list.
    finish_ = FinishHandling(std::max(params.participantsNumber, 0), std::move(listener));

    if (auto description = Interface::LoadDescription(params.errorInterfacePath)) {
        // The element passed on below belongs to this document, so the document is kept along with
        // the screen. If it cannot be loaded, errorInterface_ stays null and ShowErrorInterface
        // only logs.
        errorDescription_ = description;
        InterfaceParams ep;
        ep.xml = description->document_element();
        ep.parent = shared_from_this();
        errorInterface_ = Interface::Create(ep);
    }
    gameBreaker_ = GetLabelByName("text-game-breaker");
    gameBreaker_->SetVisible(false);
    FallOutParams fall;
    fall.label = gameBreaker_;
    fall.areaUid = params.areaUid;
    fall.trackUid = params.trackUid;
    fall.aspectCoefficient = Units::GetAspectCoefficient();
    fall.achievements = G().achievements.get();
    fallOut_.emplace(fall);
    InitGameButtons(params.touchEventForButtons);

    skip_ = false;
    winnerFound_ = false;
    GetSpriteByName("load-indicator")->SetVisible(false);

    tentUnlockText_ = Translate("xfxm0s");
    // Shown by CountdownTask as the start word.
    GoText_ = Translate("7w3dze");
    topScore_ = Translate("2lscmy");
    notTopScore_ = Translate("rjsbts");
}

void GameInterface::InitGameButtons(const RaceButtonAction& handler) {
    const double top = Units::GetTop();
    skipButton_->SetContentSize({Units::ToPixels(1), Units::ToPixels(top)});
    // The whole screen takes the tap; its mark stands over the "tap to skip" text.
    if (auto mark = skipButton_->GetSprite())
        mark->SetPixelPosition(Units::ToPixels(0.5), Units::ToPixels(0.19));
    skipButton_->SetVisible(false);
    // The button belongs to this screen and stores the handler, so a shared pointer captured here
    // would form a cycle and neither would be freed.
    std::weak_ptr<GameInterface> weak = std::static_pointer_cast<GameInterface>(shared_from_this());
    skipButton_->SetTouchHandler([weak](Button& button, TouchPhase phase, const TouchEvent&) {
        auto self = weak.lock();
        if (!self || phase != TouchPhase::Ended) return;
        self->SetSkip(true);
        self->HideSkipPreRaceLabel(*self->updateCoroutines_);
        button.SetVisible(false);
    });
    // The outer reference is used only during this call; each touch handler stores its own copy of
    // the action. The tag tells the action which button was released: 0 for boost, 1 for pause.
    auto wire = [&handler](const std::shared_ptr<Button>& button, int tag) {
        button->SetTouchHandler([handler, tag](Button& b, TouchPhase phase, const TouchEvent&) {
            b.UpdateButton(b, phase);
            if (phase == TouchPhase::Ended && handler) handler(tag, b);
        });
    };
    wire(boostButton_, 0);
    // Starts in the hidden pose that ShowBoostButton animates away from.
    boostButton_->SetRotation(kBoostHiddenRotation);
    boostButton_->SetScale(kBoostHiddenScale);
    wire(pauseButton_, 1);
}

// ---- one frame ----

void GameInterface::Update(int count, const std::string& raceState, int boostCost, double startX,
                           double finishX) {
    const double ms = Delta();
    // The clock and the dots keep going after the race phase, since other runners may still be on
    // the track. The texts below stop once the player is in.
    if (raceState == "race" || raceState == "postRace") {
        clock_.Advance(ms);
        // One NaN added here would stay in the timer, and the comparison below would then never be
        // true again.
        if (std::isfinite(ms) && ms > 0) indicatorResetTimer_ += ms;
        if (indicatorResetTimer_ >= kIndicatorRefreshMs) {
            UpdateIndicators(startX, finishX);
            indicatorResetTimer_ = 0;
        }
    }
    if (raceState == "race" && !finish_.PlayerInFinishLine()) {
        displayScore_ = std::to_string(count);
        clock_.RefreshText(ms);
        ApplyBoostRule(count, boostCost);
        score_->SetString(displayScore_);
        time_->SetString(clock_.GetText());
    }
}

// Activates the button as soon as the score covers the cost, but deactivates it only at one of its
// two rest rotations. The comparison is exact, so any angle in between counts as still turning and
// the change waits for a later frame.
void GameInterface::ApplyBoostRule(int count, int boostCost) {
    const double r = boostButton_->GetRotation();
    const bool atRest = r == kBoostShownRotation || r == kBoostHiddenRotation;
    if (count < boostCost) {
        if (boostButton_->IsActivated() && atRest) boostButton_->Deactivate();
    } else if (!boostButton_->IsActivated()) {
        boostButton_->Activate();
    }
}

// Places each living runner's dot by its share of the track. Called at the refresh interval and
// not every frame, which also sets the blinking rate of a knocked down runner.
void GameInterface::UpdateIndicators(double startX, double finishX) {
    const double length = finishX - startX;
    // A track whose finish is not ahead of its start has no strip to show.
    if (!(length > 0)) return;
    // The dots are the strip's children: they are placed in its own frame, which its scale then
    // shrinks with them (the scaled width would stop them halfway along the strip).
    const double width = Units::ToNormalized(racetrack_->GetContentSize().x);
    for (const auto& record : scoreInterfaces_) {
        auto runner = record.runner.lock();
        if (!runner) continue;
        auto dot = FindSprite(runner->GetIndicatorColor());
        if (!dot) continue;
        // Capped at the finish, so a runner who runs on past it does not push the dot off the
        // strip.
        const double d = std::min(runner->GetX() - startX, length);
        if (runner->GetAnimationState() == RaceRunnerView::kKnockedDown)
            dot->SetVisible(!dot->IsVisible());
        else
            dot->SetVisible(true);
        // The track takes up the middle 80 percent of the strip. From start 10 to finish 110, a
        // runner at 60 gives 0.5 * 0.8 + 0.1 = 0.5 of the width; the finish lies at 0.9.
        dot->SetX((d / length * 0.8 + 0.1) * width);
    }
}

void GameInterface::SetInterfaceVisibility(bool visible) {
    boostButton_->SetVisible(visible);
    clockSprite_->SetVisible(visible);
    // The pause button stays in sight either way; hiding the rest only makes it smaller and moves
    // it slightly.
    pauseButton_->SetVisible(true);
    if (!visible && updateCoroutines_) {
        Transition::Linear(*updateCoroutines_, "scale menu button", pauseButton_, "scale", 0.6, 1000);
        Transition::Linear(*updateCoroutines_, "y menu button", pauseButton_, "y",
                           pauseButton_->GetY() - 0.01, 1000);
    }
}

// ---- HUD animations ----

void GameInterface::AnimateBoostIndicator(TaskTable& tasks, bool on) {
    // Nothing to do when the indicator is already off and no animation is running. A running one
    // must still be answered, because the roll may be above 1 just after switching on.
    if (!on && roll_->GetScaleY() > 1 && !tasks.Has(kBoostIndicatorTask)) return;
    tasks.Start(kBoostIndicatorTask,
                BoostIndicatorTask(std::static_pointer_cast<GameInterface>(shared_from_this()), &tasks, on));
}

// Holds the screen weakly and locks it anew each frame, so a closed screen ends the animation.
// Switching on grows the indicator from 0 to 1 while the roll shrinks from 1.3 to 1; switching off
// runs both the other way.
Task GameInterface::BoostIndicatorTask(std::weak_ptr<GameInterface> weak, TaskTable* tasks, bool on) {
    const double duration = on ? 300 : 400;
    if (auto self = weak.lock()) {
        const double h = self->clockSprite_->GetContentSize().y;
        Transition::EaseInQuad(*tasks, "move-boostIndicator", self->boostIndicator_, "pixelY",
                               (on ? 0.585 : 0.605) * h, on ? 200 : 300);
    }
    double elapsed = 0;
    while (elapsed <= duration) {
        elapsed += Delta();
        auto self = weak.lock();
        if (!self) break;
        if (on) {
            self->boostIndicator_->SetScaleY(EaseCubic(1, elapsed, duration, 0));
            self->roll_->SetScaleY(EaseCubic(-0.3, elapsed, duration, 1.3));
        } else {
            self->boostIndicator_->SetScaleY(EaseCubic(-1, elapsed, duration, 1));
            self->roll_->SetScaleY(EaseCubic(0.3, elapsed, duration, 1));
        }
        // Released before the wait; a shared pointer held across it would keep the screen alive
        // for as long as the coroutine is suspended.
        self.reset();
        co_await Yield();
    }
    // Sets the exact end values, because later calls read the roll's scale to tell on from off.
    if (auto self = weak.lock()) {
        self->roll_->SetScaleY(on ? 1 : 1.3);
        self->boostIndicator_->SetScaleY(on ? 1 : 0);
    }
    tasks->Remove(kBoostIndicatorTask);
}

// A count that arrives during the 80 ms pulse is dropped, so the picture catches up only with the
// next call after it.
void GameInterface::AnimateBasket(TaskTable& tasks, int count) {
    if (tasks.Has(kBasketTask)) return;
    tasks.Start(kBasketTask,
                BasketTask(std::static_pointer_cast<GameInterface>(shared_from_this()), &tasks, count));
}

void GameInterface::AnimateBasket(TaskTable& tasks, long long count) {
    // Clamped so that a huge count stays huge: 5000000000 becomes INT_MAX and still picks the
    // fullest cell, where a plain cast could change its sign.
    AnimateBasket(tasks, static_cast<int>(std::clamp<long long>(count, INT_MIN, INT_MAX)));
}

// The cells are an eighth of the sheet wide and change at 10, 20 and 30: a count of 25 gives x =
// 0.25, the third cell. Counts below 10, negative ones included, give the first.
Rect GameInterface::BasketCell(long long count) {
    const double x = count >= 30 ? 0.375 : count >= 20 ? 0.25 : count >= 10 ? 0.125 : 0;
    return {x, 0, 0.125, 0.125};
}

Task GameInterface::BasketTask(std::weak_ptr<GameInterface> weak, TaskTable* tasks, int count) {
    if (auto self = weak.lock()) self->basket_->SetRect(BasketCell(count));
    double elapsed = 0;
    while (elapsed < 80) {
        auto self = weak.lock();
        if (!self) break;
        const double ms = Delta();
        // Grows by 8 per second for the first 40 ms and shrinks at the same rate after that.
        // Frames of 20 ms give 1.16, 1.32, 1.16 and 1.
        const double step = 8 * ms / 1000;
        self->basket_->SetScale(self->basket_->GetScale() + (elapsed < 40 ? step : -step));
        elapsed += ms;
        self.reset();
        co_await Yield();
    }
    // Uneven frames do not cancel out exactly, so without this reset small errors would add up
    // over many pulses.
    if (auto self = weak.lock()) self->basket_->SetScale(1);
    tasks->Remove(kBasketTask);
}

// Shares its tween names with HideBoostButton, so each property has one name in the table
// whichever way the button moves. While the rotation is between its rest values, ApplyBoostRule
// holds back deactivation.
void GameInterface::ShowBoostButton(TaskTable& tasks) {
    Transition::EaseInSine(tasks, "BoostButtonRotation", boostButton_, "rotation", kBoostShownRotation, 700);
    Transition::EaseInSine(tasks, "BoostButtonScale", boostButton_, "scale", 1, 900);
}

void GameInterface::HideBoostButton(TaskTable& tasks) {
    Transition::EaseInSine(tasks, "BoostButtonRotation", boostButton_, "rotation", kBoostHiddenRotation, 900);
    Transition::EaseInSine(tasks, "BoostButtonScale", boostButton_, "scale", kBoostHiddenScale, 900);
}

// ---- pre-race texts ----

void GameInterface::SlideIn(TaskTable& tasks, const std::shared_ptr<Label>& label, const std::string& tween) {
    // A label already at the centre gets no tween.
    label->SetVisible(true);
    if (label->GetX() != 0.5) Transition::EaseOutExpo(tasks, tween, label, "x", 0.5, 700);
}

void GameInterface::SlideOut(TaskTable& tasks, const std::shared_ptr<Label>& label,
                             const std::string& tween) {
    // The label leaves to the left and stays visible there, out of sight. Its x is not set back to
    // 1.5.
    Transition::EaseInExpo(tasks, tween, label, "x", -0.5, 300);
}

void GameInterface::ShowWaitingPlayersText(TaskTable& tasks) {
    SlideIn(tasks, waitingPlayers_, "GameInterface:WaitingPlayersText");
}
void GameInterface::HideWaitingPlayersText(TaskTable& tasks) {
    SlideOut(tasks, waitingPlayers_, "GameInterface:WaitingPlayersText");
}
// Each text of the row sends its predecessor out: ready replaces waiting, get-set replaces ready,
// and the countdown takes get-set away. Callers therefore need only the show calls, in that order.
void GameInterface::ShowReadyText(TaskTable& tasks) {
    readyText_->SetVisible(true);
    HideWaitingPlayersText(tasks);
    SlideIn(tasks, readyText_, "GameInterface:ReadyText");
}
void GameInterface::HideReadyText(TaskTable& tasks) {
    SlideOut(tasks, readyText_, "GameInterface:ReadyText");
}
void GameInterface::ShowGetSetText(TaskTable& tasks) {
    getSetText_->SetVisible(true);
    HideReadyText(tasks);
    SlideIn(tasks, getSetText_, "GameInterface:GetSetText");
}
void GameInterface::HideGetSetText(TaskTable& tasks) {
    SlideOut(tasks, getSetText_, "GameInterface:GetSetText");
}

void GameInterface::ShowSkipPreRaceLabel(TaskTable& tasks) {
    skipText_->SetVisible(true);
    skipButton_->SetVisible(true);
    // A tap from an earlier showing must not skip this one.
    skip_ = false;
    // The label moves one way at a time; a hide still under way would fight the show.
    tasks.Remove("skip-waiting-text-hide");
    // Needed along with the removal above: SkipGoneTask waits for the hide entry to disappear, and
    // would take its removal for a finished hide and put away the label now being shown.
    tasks.Remove(kSkipGoneTask);
    Transition::Linear(tasks, "skip-waiting-text-show", skipText_, "y", 0.1, 1000);
    ScaleObject(tasks, skipText_, std::string("skip-waiting-text-scale"));
}

void GameInterface::HideSkipPreRaceLabel(TaskTable& tasks) {
    tasks.Remove("skip-waiting-text-show");
    // The full-screen skip button would take the race's first touch (a jump): it goes at once.
    skipButton_->SetVisible(false);
    // A second hide after the label has gone starts nothing, but the button above is switched off
    // in any case.
    if (!skipText_->IsVisible()) return;
    Transition::Linear(tasks, "skip-waiting-text-hide", skipText_, "y", 0, 1000);
    // Once down at the edge the label is put away, half of it would stay in sight otherwise.
    tasks.Start(kSkipGoneTask,
                SkipGoneTask(std::static_pointer_cast<GameInterface>(shared_from_this()), &tasks));
}

// Waits for the slide by watching its name in the table, so the tween and this task must use the
// same table.
Task GameInterface::SkipGoneTask(std::weak_ptr<GameInterface> weak, TaskTable* tasks) {
    while (tasks->Has("skip-waiting-text-hide")) co_await Yield();
    if (auto self = weak.lock()) {
        self->skipText_->SetVisible(false);
        // The scaling begun with the show has to last through the slide, so it is ended only now.
        tasks->Remove("skip-waiting-text-scale");
    }
    tasks->Remove(kSkipGoneTask);
}

// ---- countdown ----

void GameInterface::StartCountdown(TaskTable& tasks) {
    // A call during a countdown, or while the start word is still fading, is ignored.
    if (tasks.Has(kCountdownTask)) return;
    tasks.Start(kCountdownMarker, MarkerTask());
    tasks.Start(kCountdownTask,
                CountdownTask(std::static_pointer_cast<GameInterface>(shared_from_this()), &tasks));
}

// Does no work; its presence in the table is the signal. It never returns, so the entry lasts
// until CountdownTask removes it.
Task GameInterface::MarkerTask() {
    for (;;) co_await Yield();
}

// Plays the steps reported by Countdown until it has started, then releases the marker and fades
// the start word out. Leaving the loop because the screen is gone still clears both table entries,
// so nobody waits on them for ever.
Task GameInterface::CountdownTask(std::weak_ptr<GameInterface> weak, TaskTable* tasks) {
    if (auto self = weak.lock())
        Transition::EaseOutQuad(*tasks, "showracetrack", self->racetrack_, "y", Units::GetTop(), 1000);
    Countdown count;
    for (;;) {
        auto self = weak.lock();
        if (!self) break;
        // One long frame can yield several steps, which are handled in order. The skip flag is
        // read anew each frame, so a tap takes effect in the middle of the count.
        for (auto step : count.Advance(Delta(), self->skip_)) {
            switch (step) {
                case Countdown::Step::HideGetSet:
                    self->HideGetSetText(*tasks);
                    break;
                case Countdown::Step::Three:
                case Countdown::Step::Two:
                case Countdown::Step::One:
                    self->startText_->SetString(Countdown::Word(step));
                    if (step == Countdown::Step::Three) self->startText_->SetVisible(true);
                    PlaySound(kCountSound);
                    break;
                // Handled after the loop, where the marker is removed and the start word set.
                case Countdown::Step::Start:
                    break;
            }
        }
        if (count.Started()) break;
        self.reset();
        co_await Yield();
    }
    // The race begins with the start word.
    tasks->Remove(kCountdownMarker);
    if (auto self = weak.lock()) {
        // Only step Three makes the label visible, so a count that gets here without it still has
        // to show the word.
        self->startText_->SetVisible(true);
        self->startText_->SetString(self->GoText_);
    }
    PlaySound(kGoSound);
    double elapsed = 0;
    while (elapsed < 350) {
        // Waiting first means self, local to the loop body, is never held across the suspension.
        co_await Yield();
        const double ms = Delta();
        elapsed += ms;
        auto self = weak.lock();
        if (!self) break;
        auto& text = *self->startText_;
        // Opacity falls by 0.5 and scale grows by 0.01 per millisecond: over 350 ms that is 175
        // less opacity and 3.5 more scale.
        if (text.GetOpacity() > 0) text.SetOpacity(std::max(0.0, text.GetOpacity() - ms / 2));
        text.SetScale(text.GetScale() + ms / 100);
    }
    if (auto self = weak.lock()) self->startText_->SetVisible(false);
    tasks->Remove(kCountdownTask);
}

// ---- error screen ----

void GameInterface::ShowErrorInterface(TaskTable& tasks, const std::optional<std::string>& message) {
    if (!errorInterface_) {
        Log("GameInterface: no error screen to show" + (message ? ": " + *message : std::string()));
        return;
    }
    // The message goes into the error screen's label with the id "time"; without a message that
    // label keeps its text.
    if (message) {
        for (const auto& l : errorInterface_->GetLabels())
            if (l && l->GetId() == "time") l->SetString(*message);
    }
    Transition::EaseInCubic(tasks, "ShowErrorInterface", errorInterface_, "y", 0, 1500);
}

// ---- finishers ----

void GameInterface::AddParticipant(const std::shared_ptr<RaceRunnerView>& runner,
                                   const std::function<void(ScoreRecord&)>& callback) {
    if (!runner) return;
    // finish_ decides the place and may refuse with a negative number. The upper bound is tested
    // as well, because the place indexes a separate list.
    const int place = finish_.AddParticipant(runner.get(), runner->GetName(), runner->GetCharacter(),
                                             runner->GetParticipantType() == "Enemy", runner->IsRemote());
    if (place < 0 || static_cast<std::size_t>(place) >= scoreInterfaces_.size()) {
        Log("GameInterface: no free place for " + runner->GetName());
        return;
    }
    ScoreRecord& record = scoreInterfaces_[static_cast<std::size_t>(place)];
    record.runner = runner;
    // Stays true after the runner is destroyed, so an abandoned place is not taken for an empty
    // one.
    record.hasRunner = true;
    if (runner->GetParticipantType() == "Enemy") {
        if (auto label = FindLabel(runner->GetIndicatorColor()))
            label->SetString(ShortName(Translate(runner->GetName())));
    }
    // Runs last, so the callback sees a filled record. The reference must not be kept: Sync
    // replaces the whole list.
    if (callback) callback(record);
}

void GameInterface::RemoveEmptyScoreInterfaces() {
    // Both lists drop their empty places in the same call to stay the same length.
    finish_.RemoveEmptyScoreInterfaces();
    std::erase_if(scoreInterfaces_, [](const ScoreRecord& r) { return !r.hasRunner; });
    // A colour no runner wears has no dot on the strip.
    for (const char* colour : {"green", "red", "blue", "yellow"}) {
        bool worn = false;
        for (const auto& r : scoreInterfaces_)
            if (auto runner = r.runner.lock()) worn |= runner->GetIndicatorColor() == colour;
        if (auto dot = FindSprite(colour)) dot->SetVisible(worn);
    }
}

// The result points into scoreInterfaces_ and is good only until that list changes, as it does in
// Sync.
GameInterface::ScoreRecord* GameInterface::RecordOf(const RaceRunnerView* runner) {
    if (!runner) return nullptr;
    for (auto& record : scoreInterfaces_)
        if (record.hasRunner && record.runner.lock().get() == runner) return &record;
    return nullptr;
}

void GameInterface::AnimateBallModeUnlock(const TablePtr& data, const TablePtr& guids) {
    if (!updateCoroutines_) return;
    UnlockBanner::BallParams p;
    p.parent = shared_from_this();
    p.data = data;
    p.guids = guids;
    UnlockBanner::AnimateBallModeUnlock(*updateCoroutines_, p);
}

bool GameInterface::ShowGameBreakerLabel(TaskTable& tasks, const std::shared_ptr<FallOutRunner>& player) {
    return fallOut_ && fallOut_->ShowGameBreakerLabel(tasks, player);
}

void GameInterface::GivePlayerBallRibbon() {
    auto player = playerPointer_.lock();
    // With the player gone no record matches, yet the ending is still noted below.
    if (ScoreRecord* mine = RecordOf(player.get())) mine->ballMedal = true;
    ballModeEnding_ = true;
}

// Returns a copy with the longest time first: 50, 70, 60 become 70, 60, 50. Equal times keep their
// current order, and the screen's own list is not rearranged.
std::vector<GameInterface::ScoreRecord> GameInterface::GetTimeSortedGameInterfaces() const {
    auto list = scoreInterfaces_;
    std::stable_sort(list.begin(), list.end(),
                     [](const ScoreRecord& a, const ScoreRecord& b) { return a.time > b.time; });
    return list;
}

bool GameInterface::AllFinished() const {
    return finish_.AllFinished();
}

// Rebuilds the list in the order of the cards and copies the results over. With cards B, A and
// records A, B and an empty place, the outcome is B, A, empty. Call it after anything that changes
// the cards.
void GameInterface::Sync() {
    std::vector<ScoreRecord> ordered;
    ordered.reserve(scoreInterfaces_.size());
    for (const FinishCard& card : finish_.Cards()) {
        for (ScoreRecord& r : scoreInterfaces_) {
            if (!r.hasRunner || r.runner.lock().get() != card.runner) continue;
            r.finished = card.finished;
            r.time = card.time;
            r.score = card.ingredients;
            r.shown = card.visible;
            r.shownAgainst = card.referenceTime;
            r.disconnected = card.grey;
            ordered.push_back(r);
            break;
        }
    }
    // Places without a runner (before the empty ones are dropped) keep their places at the end.
    for (const ScoreRecord& r : scoreInterfaces_)
        if (!r.hasRunner) ordered.push_back(r);
    scoreInterfaces_ = std::move(ordered);
}

// Runs before a finish is passed on, so that finish_ already knows who has dropped out when it
// works out whether everyone is in.
void GameInterface::MarkDisconnected() {
    for (const ScoreRecord& r : scoreInterfaces_)
        if (auto runner = r.runner.lock(); runner && runner->IsDisconnected())
            finish_.SetDisconnected(runner.get());
}

void GameInterface::StartResults() {
    if (resultsStarted_) return;
    // Set before the callback, so a call from inside it cannot start the results twice.
    resultsStarted_ = true;
    if (onAllFinished_) onAllFinished_();
}

// Handles the player's own finish: hides the HUD, reports the time and score, then takes over the
// new order. Returns whether finish_ considers everyone done. If the player is gone, null with
// zero time and score is passed.
bool GameInterface::DisplayScore(const std::function<void()>& cutTape) {
    SetInterfaceVisibility(false);
    MarkDisconnected();
    auto player = playerPointer_.lock();
    const bool all = finish_.DisplayScore(player.get(), player ? player->GetTime() : 0,
                                          player ? player->GetScore() : 0, gameType_ == "single", cutTape);
    Sync();
    return all;
}

// The same path for another runner, but the HUD stays, as the player may still be racing.
bool GameInterface::EnemyReachedGoal(const std::shared_ptr<RaceRunnerView>& runner,
                                     const std::function<void()>& cutTape) {
    MarkDisconnected();
    const bool all = finish_.EnemyReachedGoal(runner.get(), runner ? runner->GetTime() : 0,
                                              runner ? runner->GetScore() : 0, cutTape);
    Sync();
    return all;
}

std::optional<bool> GameInterface::DropScoreInterface(const std::shared_ptr<RaceRunnerView>& runner) {
    const std::optional<bool> all = finish_.DropScoreInterface(runner.get());
    // Tests whether there is an answer, not what it says: false also means the cards changed and
    // need copying, while an empty result leaves the list alone.
    if (all) Sync();
    return all;
}

}  // namespace Vesk
