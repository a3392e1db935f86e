/*
 * Turns held ingredients into jam over a count-down whose state is four numbers in the save's
 * player.kitchen table: startTime, targetTime, cookedJamTotal and remainingJam. SetCurrentTime and
 * PressCook both lead through Cook to CookTask, or to NoInternet while network time is unknown.
 * CookTask pays for and fills a new batch or picks up the saved one, then counts seconds down;
 * DeliverJar credits single jars on the way and EndCooking credits what is left. Network time
 * fixes where a batch stands when the task starts, and the monotonic clock only steps it from
 * there. The view may be null, so its uses are guarded.
 */
#include "game/progression/KitchenCooking.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/system/Util.h"
#include "game/online/GameSharingService.h"
#include "game/progression/AchievementManager.h"
#include "game/save/DataTable.h"
#include "platform/Log.h"
#include "platform/system/FrameClock.h"

namespace Vesk {

namespace {

// A whole, finite number, or nothing.
std::optional<double> Whole(const Value& v) {
    if (!v.IsNumber()) return std::nullopt;
    const double n = v.AsNumber();
    if (!std::isfinite(n) || n != std::floor(n)) return std::nullopt;
    return n;
}

}  // namespace

KitchenCooking::KitchenCooking(Def def) : def_(std::move(def)) {
    if (!def_.data) throw Error("Missing parameter: `data` required by kitchen interface.");
    if (!def_.tasks) throw Error("Missing parameter: `menuState` required by kitchen interface.");
    if (!def_.networkTime) throw Error("Missing parameter: `networkTime` required by kitchen interface.");
    const Value saved = Kitchen()->Get("currentPot");
    // The save is only read here: an unknown name leaves potName_ at its default and the stored
    // value as it was.
    if (saved.IsText() && KitchenPot::IsPot(saved.AsText())) {
        potName_ = saved.AsText();
    } else if (!saved.IsNil()) {
        Log("KitchenInterface: unknown pot in the save, the small pot is used");
    }
    // These three texts are translated once and kept, whereas TimeText translates its units on
    // each call.
    cookingText_ = Text("ibhb87");
    doneText_ = Text("u5islx");
    nSlashAText_ = Text("9zoeh4");
}

KitchenCooking::~KitchenCooking() {
    // The tasks refer to this object; they must not outlive it in the hub's table.
    def_.tasks->Remove(kCookingTask);
    def_.tasks->Remove(kWaitTask);
}

std::string KitchenCooking::Text(const std::string& key) const {
    return def_.translate ? def_.translate(key) : key;
}

TablePtr KitchenCooking::Player() const {
    return def_.data->Ensure("player");
}

TablePtr KitchenCooking::Kitchen() const {
    return Player()->Ensure("kitchen");
}

// Ingredients as a whole number that is never negative: 250.7 gives 250, while NaN, infinity and
// values below zero give 0, so callers can compare and subtract without checks of their own.
double KitchenCooking::Held() const {
    const double n = Player()->GetNumber("ingredients");
    return std::isfinite(n) && n > 0 ? std::floor(n) : 0;
}

bool KitchenCooking::Write() {
    return def_.write ? def_.write(def_.data) : WriteSaveData(def_.data);
}

const KitchenPot& KitchenCooking::CurrentPot() const {
    return KitchenPot::Get(potName_);
}

void KitchenCooking::SetCurrentPot(const std::string& name) {
    // Goes through the pot table, so potName_ always names an existing pot and an unknown name
    // becomes the small one. Nothing is saved here.
    potName_ = KitchenPot::Get(name).name;
}

std::string KitchenCooking::PotText(double ingredients) const {
    return FormatNumber(ingredients) + "/" + std::to_string(CurrentPot().size);
}

std::string KitchenCooking::TimeText(double seconds) const {
    return Util::SecondsToHourString(seconds, Text("eifv0y"), Text("pcl5sv"), Text("k6rvgc"), Text("hyeeyn"));
}

// Only full jars' worth is taken, capped at the pot's size. With the small pot (500), 730 held
// gives 500, 499 gives 400 and 99 gives 0. The cap is returned as it stands, so pot sizes must be
// multiples of kJamConversionRatio.
int KitchenCooking::Amount(double ingredients, const KitchenPot& pot) {
    if (!std::isfinite(ingredients) || ingredients <= 0) return 0;
    // The upper limit keeps the cast to an integer defined for very large saved values.
    const auto held = static_cast<long long>(std::min(std::floor(ingredients), 1.0e12));
    if (held > pot.size) return pot.size;
    return static_cast<int>(held - held % kJamConversionRatio);
}

bool KitchenCooking::HasBatch() const {
    const Value start = Kitchen()->Get("startTime");
    // A start that is not a number still counts as a batch, which lets DropDamagedBatch find it
    // and clear it.
    return !start.IsNil() && !(start.IsNumber() && start.AsNumber() == 0);
}

// Besides reading the clock, a successful call hides the view's offline notice. Failure only
// returns nothing; showing the notice is left to NoInternet.
std::optional<double> KitchenCooking::GetServerTime() {
    const double t = def_.networkTime();
    if (!std::isfinite(t) || t <= 0) return std::nullopt;
    if (def_.view) def_.view->ShowOffline(false);
    return std::floor(t);
}

double KitchenCooking::GetMonotonicTime() const {
    const double ms = def_.monotonicMs ? def_.monotonicMs() : platform::MonotonicMs();
    return Util::RoundNumber(ms / 1000.0);
}

void KitchenCooking::SetIngredients() {
    if (def_.view) def_.view->SetCookButtonActive(Held() >= kJamConversionRatio);
}

// Writes the save itself, so anything that must be stored together with the batch has to be set
// beforehand. The current pot decides the length: 500 ingredients in the small pot are 5 jars at
// 360 seconds, so targetTime is startTime + 1800.
void KitchenCooking::SetTimers(double amount, double startTime) {
    TablePtr k = Kitchen();
    const double jars = amount / kJamConversionRatio;
    k->Set("startTime", startTime);
    k->Set("targetTime", startTime + jars * CurrentPot().cookTime);
    k->Set("cookedJamTotal", jars);
    k->Set("remainingJam", jars);
    Write();
}

void KitchenCooking::ResetTimers() {
    TablePtr k = Kitchen();
    for (const char* key : {"startTime", "targetTime", "cookedJamTotal", "remainingJam"}) k->Set(key, 0);
    Write();
}

double KitchenCooking::AnimateLoading(double remainingSeconds) {
    TablePtr k = Kitchen();
    const double span = k->GetNumber("targetTime") - k->GetNumber("startTime");
    // A batch of no length (or a damaged one) counts as done; the bar never leaves its frame.
    double fraction = span > 0 && std::isfinite(span) ? remainingSeconds / span : 0;
    if (!std::isfinite(fraction) || fraction < 0) fraction = 0;
    if (fraction > 1) fraction = 1;
    if (def_.view) {
        def_.view->SetLoadingBarRect(kBarX, kBarY, kBarFullWidth * (1 - fraction), kBarHeight);
        def_.view->PulseLoadingLabel();
    }
    return fraction;
}

// A saved batch must be one the kitchen could have made; anything else is dropped with a log
// line, so that a damaged save can neither cook forever nor hand out jam it never cooked.
bool KitchenCooking::DropDamagedBatch() {
    if (!HasBatch()) return false;
    TablePtr k = Kitchen();
    // A field that is absent, not a number, fractional or infinite yields nothing here and fails
    // the test below.
    const auto start = Whole(k->Get("startTime"));
    const auto target = Whole(k->Get("targetTime"));
    const auto total = Whole(k->Get("cookedJamTotal"));
    const auto remaining = Whole(k->Get("remainingJam"));
    // The length is held against the slowest pot rather than the current one, because the pot may
    // have been upgraded since the batch began. Five jars may therefore span at most 1800 seconds,
    // which is exactly what the small pot produces, so the comparison has to allow equality.
    const bool ok = start && target && total && remaining && *start > 0 && *target > *start && *total >= 1 &&
                    *total <= KitchenPot::kMostJars && *remaining >= 0 && *remaining <= *total &&
                    *target - *start <= *total * KitchenPot::kSlowestCookTime;
    if (ok) return false;
    Log("KitchenInterface: damaged saved batch dropped");
    ResetTimers();
    return true;
}

void KitchenCooking::ShowIdle() {
    if (!def_.view) return;
    def_.view->ShowCookButton(true);
    SetIngredients();
    def_.view->ShowBanner(false);
    def_.view->PlayPot(CurrentPot().empty, true);
    def_.view->SetPotLabel(PotText(0));
}

void KitchenCooking::SetCurrentTime() {
    SetIngredients();
    // Both tasks go first so that a count-down begun earlier cannot carry on with its old value;
    // CookTask then works the remaining time out afresh from network time.
    def_.tasks->Remove(kCookingTask);
    def_.tasks->Remove(kWaitTask);
    // Runs before the clock is consulted, so that NoInternet does not draw a pot from damaged
    // numbers.
    if (DropDamagedBatch()) ShowIdle();
    if (!GetServerTime()) {
        NoInternet(false);
    } else if (HasBatch()) {
        Cook(false);
    }
}

void KitchenCooking::PressCook() {
    if (!GetServerTime())
        NoInternet(false);
    else
        Cook(true);
}

void KitchenCooking::Cook(bool fromButton) {
    // A saved batch may continue with no ingredients held, since they were taken when it started.
    // Only a new batch needs enough for one jar.
    if (Held() < kJamConversionRatio && !HasBatch()) return;
    def_.tasks->Start(kCookingTask, CookTask(fromButton));
}

void KitchenCooking::NoInternet(bool noRetry) {
    KitchenView* v = def_.view;
    // The offline picture depends on the jars still owed: with some left the pot boils and the
    // cook button is hidden, otherwise the pot is empty and the button is shown.
    const double remaining = Kitchen()->GetNumber("remainingJam");
    if (v) {
        v->ShowOffline(true);
        if (remaining > 0) {
            v->ShowCookButton(false);
            v->SetCookButtonActive(false);
            v->ShowBanner(true);
            v->PlayPot(CurrentPot().boiling, true);
        } else {
            v->ShowCookButton(true);
            v->SetCookButtonActive(true);
            v->PlayPot(CurrentPot().empty, true);
        }
        v->SetPotLabel(FormatNumber(remaining * kJamConversionRatio) + " / " +
                       std::to_string(CurrentPot().size));
        v->SetLoadingLabel(nSlashAText_);
    }
    // With noRetry set nothing waits for the clock to return. CookTask passes its fromButton here,
    // so a cook started by touch that finds no time does not start the waiting task.
    if (!noRetry) def_.tasks->Start(kWaitTask, WaitForTheInternet());
}

Task KitchenCooking::WaitForTheInternet() {
    while (!GetServerTime()) co_await Yield();
    def_.tasks->Remove(kWaitTask);
    // Removes this task's entry again (harmless) and rebuilds the kitchen from the save.
    SetCurrentTime();
}

Task KitchenCooking::CookTask(bool fromButton) {
    // Asked again although the callers have checked, because this reading becomes the batch's
    // start or the base of its remaining time.
    const auto now = GetServerTime();
    if (!now) {
        NoInternet(fromButton);
        def_.tasks->Remove(kCookingTask);
        co_return;
    }
    KitchenView* v = def_.view;
    if (v) {
        v->ShowCookButton(false);
        v->SetCookButtonActive(false);
        v->ShowBanner(true);
    }
    // Refers to a row of the fixed pot table, so it stays valid across the co_awaits even if
    // SetCurrentPot changes the current pot meanwhile.
    const KitchenPot& pot = CurrentPot();
    double value = 0;
    if (!HasBatch()) {
        if (v) {
            v->SetLoadingLabel(cookingText_);
            v->SetCookTimeLabel(cookingText_);
        }
        const int amount = Amount(Held(), pot);
        const double before = Held();
        if (v) {
            v->PlayPot(pot.filling, false);
            v->SetLoadingBarRect(kBarX, kBarY, 0.25, kBarHeight);
        }
        // The ingredients leave in the same save as the batch's times: whatever ends the fill
        // (a restart, a race, the background) finds the batch paid for, never free.
        Player()->Set("ingredients", before - amount);
        // The start lies 2 seconds ahead because the fill shown below lasts kFillMs, 2000 ms;
        // cooking time begins once the pot is full. SetTimers also writes the reduced ingredients
        // set just above.
        SetTimers(amount, *now + 2);
        value = Kitchen()->GetNumber("targetTime") - (*now + 2);
        double t = 0, sinceSound = 0;
        for (;;) {
            t += Delta();
            sinceSound += Delta();
            // Counts up in step with the fill, rounded up: for 500 ingredients, 1000 ms gives 250.
            // Limiting t to kFillMs makes the last pass show exactly the full amount, which is why
            // the loop tests for its end only after drawing.
            const double shown = std::min<double>(amount, std::ceil(amount * std::min(t, kFillMs) / kFillMs));
            if (v) {
                v->SetPotLabel(FormatNumber(shown) + "/" + std::to_string(pot.size));
                v->SetIngredientsLabel(FormatNumber(before - shown));
                if (sinceSound >= 50) {
                    v->PlaySound(kCountSound);
                    // Subtracting the interval instead of zeroing keeps the excess of a frame, so
                    // the sounds hold their average pace.
                    sinceSound -= 50;
                }
            }
            if (t >= kFillMs) break;
            co_await Yield();
        }
        if (v) {
            v->PlayPot(pot.boiling, true);
            v->StopSounds();
            if (v->HasKitchenTutorial()) v->RemoveTutorialKitchen();
            v->SetPotLabel(FormatNumber(amount) + "/" + std::to_string(CurrentPot().size));
            v->SetIngredientsLabel(FormatNumber(Held()));
        }
    } else {
        // Checked here too because PressCook reaches this point without going through
        // SetCurrentTime.
        if (DropDamagedBatch()) {
            ShowIdle();
            def_.tasks->Remove(kCookingTask);
            co_return;
        }
        // Negative when the batch ended while the game was closed. The loop below is then skipped
        // and EndCooking credits the remaining jars at once.
        value = Kitchen()->GetNumber("targetTime") - *now;
        if (v) {
            v->SetPotLabel(PotText(Kitchen()->GetNumber("remainingJam") * kJamConversionRatio));
            if (v->HasKitchenTutorial()) v->RemoveTutorialKitchen();
            v->PlayPot(pot.boiling, true);
        }
    }

    // Zero means no second has been counted yet; it keeps the first clock reading from being taken
    // for a gap.
    double last = 0;
    while (value >= 0) {
        const double m = GetMonotonicTime();
        // Makes up for seconds in which the task did not run. If last is 100 and m is 110, 9 are
        // taken off here and 1 at the end of the step, 10 in all.
        if (last > 0 && m > last + 1) value -= m - (last + 1);
        // Passes that fall within the same whole second change nothing, so the count-down moves
        // once per second however often the task resumes.
        if (m > last) {
            const double fraction = AnimateLoading(value);
            const double remaining = Kitchen()->GetNumber("remainingJam");
            const double total = Kitchen()->GetNumber("cookedJamTotal");
            // A jar is due once the remaining part drops below the share of the jars after it.
            // With 5 of 5 left the limit is 4/5: at 1440 of 1800 seconds nothing happens, at 1439
            // the first jar comes out. Each step delivers at most one, so a resumed batch catches
            // up jar by jar. The last jar is left to EndCooking.
            if (remaining > 1 && fraction < (remaining - 1) / total) DeliverJar();
            if (v) {
                const std::string text = TimeText(value);
                v->SetLoadingLabel(text);
                v->SetCookTimeLabel(text);
            }
            value -= 1;
            last = m;
        }
        co_await Yield();
    }
    EndCooking();
}

void KitchenCooking::SubmitScore() {
    if (!def_.leaderboards || !def_.guids) return;
    TablePtr entry = def_.guids->GetTable("most_jam");
    const std::string guid = entry ? entry->GetText("guid") : "";
    if (guid.empty()) {
        Log("KitchenInterface: no identifier most_jam, no score sent");
        return;
    }
    TablePtr p = Player();
    // Bought jam is taken off, so the board counts cooked jars only.
    def_.leaderboards->SubmitScoreByTrackGuid(guid, p->GetNumber("totalJam") - p->GetNumber("boughtJam"),
                                              p->GetText("name"));
}

AchievementManager* KitchenCooking::Achievements() const {
    // A manager passed in at construction wins; otherwise the lookup is repeated on each call and
    // its result is not kept, so a manager built later is still found.
    if (def_.achievements) return def_.achievements;
    return def_.findAchievements ? def_.findAchievements() : nullptr;
}

void KitchenCooking::DeliverJar() {
    TablePtr p = Player();
    TablePtr k = Kitchen();
    // The owed count falls and the jam rises in memory before the single Write below, so the file
    // never holds a jar that is both credited and still owed.
    k->Set("remainingJam", k->GetNumber("remainingJam") - 1);
    p->Set("jam", p->GetNumber("jam") + 1);
    p->Set("totalJam", p->GetNumber("totalJam") + 1);
    KitchenView* v = def_.view;
    if (v) v->SetMammaLabel();
    // Must follow the change to totalJam, from which the score is computed.
    SubmitScore();
    if (AchievementManager* a = Achievements()) a->IncrementAchievementByStep("jarOf", "jam");
    if (def_.leaderboards && def_.guids && def_.guids->GetTable("most_jam"))
        def_.leaderboards->UpdateLeaderboardByTrackGuid(def_.guids->GetTable("most_jam")->GetText("guid"));
    TablePtr tutorials = p->GetTable("tutorials");
    if (v && p->GetNumber("jam") >= 1 && tutorials && tutorials->Get("characterBought").Truthy())
        v->PlayTutorialCharacterBought();
    if (v) v->AddJamRibbons();
    Write();
    if (v) {
        v->AnimateJamLabel();
        v->UpdateLabels();
        v->SetPotLabel(PotText(k->GetNumber("remainingJam") * kJamConversionRatio));
    }
}

void KitchenCooking::EndCooking() {
    TablePtr p = Player();
    TablePtr k = Kitchen();
    // Everything still owed is paid here: usually the last jar, or several when the batch ended
    // while the game was closed.
    const double jars = std::max(0.0, k->GetNumber("remainingJam"));
    p->Set("jam", p->GetNumber("jam") + jars);
    p->Set("totalJam", p->GetNumber("totalJam") + jars);
    // The jars and the end of the batch reach the file in one write: a batch already credited
    // must not be found again after a restart.
    for (const char* key : {"startTime", "targetTime", "cookedJamTotal", "remainingJam"}) k->Set(key, 0);
    KitchenView* v = def_.view;
    if (v) v->SetMammaLabel();
    SubmitScore();
    // One achievement step per jar, as DeliverJar does, so jars credited together count the same
    // as jars delivered singly.
    if (AchievementManager* a = Achievements())
        for (int i = 0; i < static_cast<int>(jars); ++i) a->IncrementAchievementByStep("jarOf", "jam");
    if (def_.leaderboards && def_.guids && def_.guids->GetTable("most_jam"))
        def_.leaderboards->UpdateLeaderboardByTrackGuid(def_.guids->GetTable("most_jam")->GetText("guid"));
    TablePtr tutorials = p->GetTable("tutorials");
    if (v && p->GetNumber("jam") >= 1 && tutorials && tutorials->Get("characterBought").Truthy())
        v->PlayTutorialCharacterBought();
    if (v) {
        v->AddJamRibbons();
        v->SetLoadingLabel(doneText_);
        v->SetCookTimeLabel("--");
    }
    Write();
    if (v) {
        v->PlayPot(CurrentPot().empty, true);
        v->UpdateLabels();
        v->ShowCookButton(true);
    }
    // Comes after ShowCookButton so that the button shown again is active only if enough
    // ingredients for another jar are held.
    SetIngredients();
    if (v) {
        v->SetPotLabel(PotText(0));
        v->AnimateJamLabel();
        v->ShowBanner(false);
    }
    def_.tasks->Remove(kCookingTask);
}

}  // namespace Vesk
