/*
 * Runs the results of a race as one task that moves through the cards, rewards, podium, exit
 * screen and total-score board in a fixed order. Each animation is started under a task name, and
 * the sequence waits until that name leaves the task table. The skip flag is read afresh every
 * frame and shortens many of the waits, but the steps between them still run, so scores, rewards
 * and saving do not depend on it. The state is shared with the task, which lets callers read the
 * outcome while it runs.
 */
#include "game/results/PostRaceSequence.h"

#include "engine/core/Frame.h"
#include "engine/system/Util.h"
#include "game/results/PostRaceExitScreen.h"
#include "game/results/PostRaceRecordsBoard.h"
#include "game/results/TotalScoreInterface.h"
#include "game/save/DataTable.h"
#include "game/ui/SceneServices.h"
#include "platform/analytics/Analytics.h"

namespace Vesk {

namespace {

bool Skipping(const PostRaceSequenceParams& p) {
    return p.skip && p.skip();
}

// Sounds are dropped while skipping, because the shortened waits would make them pile up.
void Sound(const PostRaceSequenceParams& p, const std::string& file, bool evenWhenSkipping = false) {
    if ((evenWhenSkipping || !Skipping(p)) && Services().playSound) Services().playSound(file);
}

// More than `ms` of frame time, counted from the first frame; `skippable` ends it at the flag.
Task WaitMore(const PostRaceSequenceParams* p, double ms, bool skippable) {
    double passed = 0;
    for (;;) {
        if (skippable && Skipping(*p)) co_return;
        // The current frame counts before the first yield. With 16 ms frames and a wait of 80,
        // five frames make exactly 80, which is not more, so the sixth ends it at 96.
        passed += Delta();
        if (passed > ms) co_return;
        co_await Yield();
    }
}

// The parameters are passed as a bare pointer; Run's hold on the state keeps them alive during the
// wait.
Task WaitGone(const PostRaceSequenceParams* p, TaskTable* tasks, std::string name, bool skippable) {
    while (tasks->Has(name) && !(skippable && Skipping(*p))) co_await Yield();
}

}  // namespace

PostRaceSequence::PostRaceSequence(PostRaceSequenceParams params) : state_(std::make_shared<State>()) {
    state_->params = std::move(params);
}

void PostRaceSequence::CalculateWinner(TaskTable& tasks) {
    // Cleared even when the sequence is already running, so a repeated call cancels a skip in
    // progress.
    if (state_->params.clearSkip) state_->params.clearSkip();
    if (tasks.Has(kTaskName)) return;
    tasks.Start(kTaskName, Run(state_, &tasks));
}

Task PostRaceSequence::Run(std::shared_ptr<State> s, TaskTable* tasks) {
    const PostRaceSequenceParams& p = s->params;
    const auto& cards = p.cards;
    // An index outside the cards gives null, and the medal step that asked for it is passed over.
    auto card = [&](std::size_t i) { return i < cards.size() ? cards[i] : nullptr; };

    // Everything is decided before the first animation; the steps below only present this outcome.
    s->outcome = GameInterfaceScore::ApplyScores(cards, p.player.get());
    Sound(p, "data/game/sounds/start-counting.mp3", true);
    co_await WaitMore(&p, 1000, false);

    if (p.hideRacetrack) p.hideRacetrack();
    TablePtr tutorials = p.data ? p.data->Ensure("player")->Ensure("tutorials") : nullptr;
    // While firstScore is set the button stays hidden. It is set to false near the end, so later
    // races show the button.
    if (p.setSkipButtonVisible && !(tutorials && tutorials->Get("firstScore").Truthy()))
        p.setSkipButtonVisible(true);
    co_await WaitMore(&p, 1500, true);

    // Without cards the run ends here, before any rewards, saving or exit screen.
    if (cards.empty()) {
        tasks->Remove(kTaskName);
        co_return;
    }
    if (auto c = card(s->outcome.timeMedal)) {
        std::string medal = c->AddTimeMedal(*tasks);
        Sound(p, "data/game/sounds/add-medal.mp3");
        co_await WaitGone(&p, tasks, medal, true);
    }
    Sound(p, "data/game/sounds/map-character-selection.mp3");
    for (const auto& c : cards)
        if (c) c->GetLabelByName("ing-label")->SetVisible(true);
    co_await WaitMore(&p, 1500, true);
    if (auto c = card(s->outcome.ingredientMedal)) {
        std::string medal = c->AddIngredientMedal(*tasks);
        Sound(p, "data/game/sounds/add-medal.mp3");
        co_await WaitGone(&p, tasks, medal, true);
    }

    // The counts are started together without waiting in between, and only the last connected
    // card's task is waited for. If every runner has disconnected, the name stays empty and there
    // is no wait.
    std::string lastCount;
    for (const auto& c : cards)
        if (c && !c->GetDisconnected()) lastCount = c->DisplayCoefficient(*tasks, p.skip);
    if (!lastCount.empty()) co_await WaitGone(&p, tasks, lastCount, true);

    // The ranking has the winner first, so walking it backwards ends on the winner. Skipping drops
    // the pauses but still visits each entry, so the player's score and time are always picked up.
    for (auto it = s->outcome.ranking.rbegin(); it != s->outcome.ranking.rend(); ++it) {
        co_await WaitMore(&p, 80, true);
        if (s->outcome.player && *it == *s->outcome.player) {
            auto c = card(*it);
            s->playerScore = c && c->GetFinalScore() ? *c->GetFinalScore() : 0;
            // The card's time is in milliseconds and the text helper takes seconds.
            s->playerTime = c ? Util::SecondsToTimeString(c->GetTime() / 1000.0) : "0:00:00";
        }
    }

    // Comes before the records refresh, which waits for the run's saving task before it reads the
    // local record.
    if (p.setWinnerFound) p.setWinnerFound();
    // The rewards are granted and written now, so a player who leaves before the total-score
    // board keeps them.
    if (p.rewards) {
        // Only the score and the medal flags come from the outcome; track, length and doubling
        // stay as the race supplied them.
        RewardInput in = RewardInput::FromOutcome(s->outcome);
        RewardInput grant = p.rewardBase;
        grant.score = in.score;
        grant.timeMedal = in.timeMedal;
        grant.ingredientMedal = in.ingredientMedal;
        grant.winner = in.winner;
        s->grant = p.rewards->Grant(grant);
        // The doubling is used up only once a grant has been made with it.
        if (p.clearDoubleScore) p.clearDoubleScore();
    }
    if (p.records) p.records->UpdatePublicRecords(*tasks, s->playerTime, true);
    co_await WaitMore(&p, 1000, true);

    if (auto c = card(s->outcome.winner)) {
        std::string medal = c->AddWinnerMedal(*tasks);
        Sound(p, "data/game/sounds/add-medal.mp3");
        co_await WaitGone(&p, tasks, medal, true);
    }
    // Not skippable: the podium must not start while the run is still being saved.
    co_await WaitGone(&p, tasks, p.savingTaskName, false);
    co_await WaitMore(&p, 2000, false);

    if (p.moveToPodium) {
        std::string podium = p.moveToPodium(s->outcome.ranking, Skipping(p));
        co_await WaitGone(&p, tasks, podium, false);
    }

    if (p.hidePauseButton) p.hidePauseButton();
    if (p.exitScreen) p.exitScreen->SlideIn(*tasks);

    // Set just before the write below, so that the change is saved with it.
    if (tutorials) tutorials->Set("firstScore", false);
    if (p.data) {
        if (p.writeSaveData)
            p.writeSaveData(p.data);
        else
            WriteSaveData(p.data);
    }
    if (p.setSkipButtonVisible) p.setSkipButtonVisible(false);
    platform::GetAnalytics().ScreenNameWithDimension(
        "Track" + p.rewardBase.areaUid + p.rewardBase.trackUid + "PostRaceTotalScore", 1,
        p.data ? p.data->GetText("selectedCharacterId") : "");

    // Needs a grant, so without a rewards object the board is left out and the exit banners start
    // moving at once.
    if (p.totalScore && s->grant) {
        std::string board = p.totalScore->ShowTotalScoreInterface(*tasks, *s->grant);
        co_await WaitGone(&p, tasks, board, false);
    }
    if (p.exitScreen) p.exitScreen->MoveExitBanners(*tasks, p.noNextTrack);
    tasks->Remove(kTaskName);
}

}  // namespace Vesk
