/*
 * Takes a race from its finish to the exit screen: it keeps a score card for each runner, builds
 * the result screens hidden behind callbacks, and starts the sequence that names the winner. The
 * first runner added counts as the local player, whose time decides how the race stands against
 * the old record. Runners are added and their finishes reported before Start gathers the cards;
 * Update then moves cards and podium runners each time it is called. Many callbacks capture this
 * object, so it must outlive the tasks and screens that use them.
 */
#include "game/results/RaceResults.h"

#include <algorithm>

#include "engine/core/Frame.h"
#include "game/Globals.h"
#include "game/adverts/AdManager.h"
#include "game/online/GameSharingService.h"
#include "game/raceui/ItemPopup.h"
#include "game/results/PostRaceRecordsBoard.h"
#include "game/results/PostRaceSequence.h"
#include "game/results/PostRaceShare.h"
#include "game/results/PostRaceSharePrompt.h"
#include "game/results/PostRaceVideoOffer.h"
#include "game/results/TotalScoreInterface.h"
#include "game/runs/RunStore.h"
#include "game/save/DataTable.h"
#include "game/tracks/Track.h"
#include "game/ui/Node.h"
#include "platform/Log.h"

namespace Vesk {

// A runner as its card sees it: the card hangs from a holder node that follows the runner.
class RaceResults::CardRunner : public ScoreCardRunner {
public:
    CardRunner(RaceRunnerPtr runner, NodePtr holder)
        : runner_(std::move(runner)), holder_(std::move(holder)) {}
    std::string GetName() const override { return runner_->GetName(); }
    std::string GetCharacter() const override { return runner_->GetCharacterId(); }
    // Null when the results were built without screens.
    NodePtr GetCardParent() const override { return holder_; }
    void DisableBody() override { runner_->DisableBody(); }
    const RaceRunnerPtr& Runner() const { return runner_; }
    const NodePtr& Holder() const { return holder_; }

private:
    RaceRunnerPtr runner_;
    NodePtr holder_;
};

// A card and its runner as the podium moves them. The podium eases a stand-in node's y, which the
// runner follows while the podium move lasts.
class RaceResults::PodiumEntry : public PodiumCard {
public:
    PodiumEntry(std::shared_ptr<GameInterfaceScore> card, RaceRunnerPtr runner)
        : card_(std::move(card)), runner_(std::move(runner)), yNode_(Node::Create()) {
        yNode_->SetY(runner_->GetY());
    }
    std::string GetName() const override { return card_->GetName(); }
    double GetTime() const override { return card_->GetTime(); }
    // The final score if the card has one, otherwise the plain score, so a card that was never
    // given a final score still ranks.
    double GetFinalScore() const override {
        return static_cast<double>(card_->GetFinalScore().value_or(card_->GetScore()));
    }
    bool IsBallInGoal() const override { return card_->IsBallInGoal(); }
    bool IsDisconnected() const override { return card_->GetDisconnected(); }
    NodePtr GetCardNode() const override { return card_; }
    // Asking for the node is what switches following on. Its y is first set to the runner's
    // current y: a runner now at 5 starts the easing from 5 instead of jumping back to the height
    // it had when the entry was made. The flag is mutable because the interface makes this method
    // const.
    NodePtr GetParticipantNode() const override {
        following_ = true;
        yNode_->SetY(runner_->GetY());
        return yNode_;
    }
    std::string GetParticipantName() const override { return runner_->GetName(); }
    void WalkTo(TaskTable&, double x, double ms) override { runner_->WalkTo(x, ms); }
    void SetVictoryAnimation() override {}
    void Update() const {
        if (following_) runner_->SetY(yNode_->GetY());
    }

private:
    std::shared_ptr<GameInterfaceScore> card_;
    RaceRunnerPtr runner_;
    NodePtr yNode_;
    mutable bool following_ = false;
};

RaceResults::RaceResults(Def def, TaskTable& tasks) : def_(std::move(def)), tasks_(tasks) {
    // The record as it stood before this race: the share and the prompt tell a beaten record from
    // an equalled one and from a slower run.
    if (def_.runStore) {
        // Must be read before this race's run can be saved under the same key. With an old record
        // of 62000 ms and a run of 61200, a read after the save could find 61200 and call the
        // beaten record equalled. Without a record previousRecordMs_ keeps its starting value.
        TrackRuns runs = SavedRun::ReadTrackRuns(def_.runStore->ReadIndex(), TrackKey());
        if (runs.record) previousRecordMs_ = runs.record->time;
    }
    if (def_.data) rewards_ = std::make_unique<RaceRewards>(def_.data, def_.guids, def_.achievements);
    BuildScreens();
}

// The holders and screens hang from a parent that this object does not own, so they are taken out
// by hand; otherwise that parent could go on showing them. The cards hang from the holders.
// Screens that were not built are null and skipped.
RaceResults::~RaceResults() {
    for (const auto& r : runners_)
        if (r->Holder()) r->Holder()->RemoveFromParent();
    for (const NodePtr& screen :
         std::initializer_list<NodePtr>{exit_, totalScore_, sharePrompt_, videoOffer_})
        if (screen) screen->RemoveFromParent();
}

// Empty when there is no table, no entry for the track, or a guid that is not text.
std::string RaceResults::TrackGuid() const {
    if (!def_.guids) return "";
    TablePtr entry = def_.guids->GetTable(TrackKey());
    return entry && entry->Get("guid").IsText() ? entry->GetText("guid") : "";
}

// Without a parent for screens none is built, and their pointers stay null; the later methods test
// for that.
void RaceResults::BuildScreens() {
    if (!def_.screens) return;
    // The exit screen waits out of sight until the results bring it in.
    PostRaceActions actions = def_.actions;
    // These two replace whatever the caller put in `actions`; the other actions pass through
    // unchanged.
    actions.share = [this] { Share(); };
    actions.records = [this] { Records(); };
    ExitScreenParams ep;
    ep.parent = def_.screens;
    // The heights set the order of the layers: cards at 5, the exit screen at 20, the total score
    // at 21, the share prompt at 22 and the video offer at 23, so a prompt lies over the board it
    // waits for.
    ep.localZ = 20;
    ep.gameType = def_.gameType;
    ep.actions = actions;
    ep.tasks = &tasks_;
    ep.areaNameKey = def_.areaNameKey.empty() ? def_.areaUid : def_.areaNameKey;
    ep.trackNameKey = def_.trackNameKey.empty() ? def_.trackUid : def_.trackNameKey;
    exit_ = PostRaceExitScreen::Create(ep);

    TotalScoreParams tp;
    tp.parent = def_.screens;
    tp.localZ = 21;
    tp.data = def_.data;
    tp.areaUid = def_.areaUid;
    tp.trackUid = def_.trackUid;
    totalScore_ = TotalScoreInterface::Create(tp);

    ShareParams share;
    share.setBadge = [weak = std::weak_ptr<PostRaceExitScreen>(exit_)](bool on) {
        if (auto e = weak.lock()) e->SetVisibleStoreBadge(on);
    };
    share.achievements = def_.achievements;
    share.data = def_.data;
    share.areaUid = def_.areaUid;
    share.trackUid = def_.trackUid;
    // Asked when the share is made, not here: the screens are built in the constructor, before the
    // player has a time.
    share.outcome = [this] { return Outcome(); };
    share_ = std::make_unique<PostRaceShare>(share);

    SharePromptParams sp;
    sp.parent = def_.screens;
    sp.localZ = 22;
    sp.data = def_.data;
    // The prompt's share button and the exit screen's both end in Share, and so in the one share
    // task; a second press restarts it.
    sp.share = [this] { Share(); };
    sp.writeSaveData = def_.writeSaveData;
    sp.areaUid = def_.areaUid;
    sp.trackUid = def_.trackUid;
    sharePrompt_ = PostRaceSharePrompt::Create(sp);

    if (def_.ads) {
        VideoOfferParams vp;
        vp.parent = def_.screens;
        vp.localZ = 23;
        vp.data = def_.data;
        vp.ads = def_.ads;
        vp.writeSaveData = def_.writeSaveData;
        vp.areaUid = def_.areaUid;
        vp.trackUid = def_.trackUid;
        // The offer's reward task waits while a task of this name runs.
        vp.jamPopupTask = ItemPopup::TaskName("jam") + "-animate";
        // The jam the video paid flies in as an item pop-up over the screens.
        vp.showJamPopup = [this](int amount) {
            // The pictures are loaded at the first pop-up. If that fails only the pop-up is left
            // out, for the jam has already been added and saved.
            if (!items_.IsLoaded() && !items_.Load(ButtonLibrary::kItemButtons)) return;
            ItemPopup::EnableItem(tasks_, def_.screens, items_, "jam", std::to_string(amount));
        };
        videoOffer_ = PostRaceVideoOffer::Create(vp);
    }

    if (def_.leaderboards && exit_) {
        RecordsBoardParams rp;
        rp.exitScreen = exit_;
        rp.service = def_.leaderboards;
        rp.data = def_.data;
        rp.areaUid = def_.areaUid;
        rp.trackUid = def_.trackUid;
        rp.guid = TrackGuid();
        rp.savingTaskName = SavedRun::GetSavingCoroutineName();
        // Captures the store and the key by value, so this lookup does not need the results
        // object. Without a store both texts are empty.
        rp.localRecord = [store = def_.runStore, key = TrackKey()]() -> std::pair<std::string, std::string> {
            if (!store) return {"", ""};
            RecordText record = SavedRun::GetRecordBySelectedTrack(*store, key);
            return {record.time, record.score};
        };
        rp.videoLoaded = [ads = def_.ads] { return ads && ads->IsLoadedVideoAd(); };
        // The offer exists only with an ad manager. It waits for the total score to be closed, as
        // the share prompt does.
        rp.showVideoOffer = [this] {
            if (videoOffer_)
                videoOffer_->ShowVideoInterface(tasks_,
                                                [this] { return totalScore_ && totalScore_->IsClosed(); });
        };
        rp.showSharePrompt = [this](const std::string& recordTime) {
            if (!sharePrompt_) return;
            // The title is set on each showing, before the prompt's task starts, because the
            // outcome is known only after the player has finished.
            sharePrompt_->SetEqualled(Outcome() == RecordOutcome::Equalled);
            sharePrompt_->ShowBigShareInterface(
                tasks_, [this] { return totalScore_ && totalScore_->IsClosed(); }, recordTime);
        };
        rp.writeSaveData = def_.writeSaveData;
        records_ = std::make_unique<PostRaceRecordsBoard>(rp);
    }
}

// The order of calls matters: the first runner is the local player. A null runner or one already
// added is ignored. runners_ and cards_ grow together, so one index serves both, and the other
// methods rely on that.
void RaceResults::AddRunner(const RaceRunnerPtr& runner) {
    if (!runner) return;
    for (const auto& r : runners_)
        if (r->Runner() == runner) return;
    NodePtr holder;
    if (def_.screens) {
        NodeParams hp;
        hp.id = runner->GetName() + "CardHolder";
        hp.parent = def_.screens;
        hp.localZ = 5;  // under the exit screen and the boards
        hp.scale = def_.cardScale;
        holder = Node::Create(hp);
    }
    auto adapter = std::make_shared<CardRunner>(runner, holder);
    ScoreCardParams cp;
    // Numbered from 1: the first card is "player1score-interface", the second
    // "player2score-interface".
    cp.id = "player" + std::to_string(cards_.size() + 1) + "score-interface";
    // The local player's card shows the translation of "you"; every other card the runner's name.
    if (!runners_.empty()) cp.name = runner->GetName();
    cp.character = runner->GetCharacterId();
    auto card = GameInterfaceScore::Create(cp);
    card->SetParticipant(adapter);
    if (runners_.empty()) card->SetNameLabelColor({165, 153, 118, 255});
    runners_.push_back(adapter);
    cards_.push_back(card);
}

// Matches by address, not by name, so two runners of the same name keep their own cards. An
// unknown runner gives null.
std::shared_ptr<GameInterfaceScore> RaceResults::CardOf(const RaceRunner& runner) const {
    for (std::size_t i = 0; i < runners_.size(); ++i)
        if (runners_[i]->Runner().get() == &runner) return cards_[i];
    return nullptr;
}

// A negative player time means the player has not finished, which counts as slower, so an
// unfinished race cannot claim a record.
RecordOutcome RaceResults::Outcome() const {
    return playerTimeMs_ >= 0 ? CompareWithRecord(previousRecordMs_, playerTimeMs_) : RecordOutcome::Slower;
}

// The player's time is stored on each call, but a card that already reports a finished race keeps
// its data. A runner that was never added changes nothing.
void RaceResults::Finished(const RaceRunner& runner, double timeMs, int score) {
    if (!runners_.empty() && runners_.front()->Runner().get() == &runner) playerTimeMs_ = timeMs;
    if (auto card = CardOf(runner); card && !card->GetRaceFinished()) card->SetData(timeMs, score);
}

void RaceResults::ShowCard(const RaceRunner& runner, double fastestMs) {
    for (std::size_t i = 0; i < runners_.size(); ++i)
        if (runners_[i]->Runner().get() == &runner) {
            Follow(i);  // in place from its first frame
            cards_[i]->SetCardVisible(true, fastestMs);
        }
}

// Has to come before Start, which copies rewardBase into the sequence; a later call would still
// add the medal to the card but not change the reward.
void RaceResults::GiveBallRibbon() {
    def_.rewardBase.ballModeEnding = true;
    if (!cards_.empty()) cards_.front()->AddBallMedal();
}

// The run and the winner can arrive in either order, and the later of the two starts the save. A
// run that comes first waits in playerRun_ for setWinnerFound; one that comes after the winner is
// saved here. Missing or empty frames are dropped.
void RaceResults::KeepPlayerRun(std::shared_ptr<RunFrames> frames, double timeMs, int score) {
    if (!frames || frames->empty()) return;
    playerRun_ = std::make_shared<SavedRun>(std::move(frames), "player", score, timeMs);
    // The results may already have named the winner.
    if (winnerFound_ && def_.runStore)
        playerRun_->SaveToFileForTrack(tasks_, def_.runStore, TrackKey(), def_.runSaveSettings);
}

// Runs once: a second call returns while the sequence exists.
void RaceResults::Start(const std::vector<const RaceRunner*>& slowestFirst) {
    if (sequence_) return;
    PostRaceSequenceParams p;
    std::vector<RaceRunnerPtr> ordered;
    // Keeps the caller's order, slowest first, and leaves out runners that were not added.
    // `ordered` gets its runner in the same step as p.cards its card, so the podium can use one
    // index for both.
    for (const RaceRunner* r : slowestFirst)
        for (std::size_t i = 0; i < runners_.size(); ++i)
            if (runners_[i]->Runner().get() == r) {
                p.cards.push_back(cards_[i]);
                ordered.push_back(runners_[i]->Runner());
            }
    if (!runners_.empty()) p.player = runners_.front();
    p.skip = def_.skip;
    p.clearSkip = def_.clearSkip;
    p.setSkipButtonVisible = def_.setSkipButtonVisible;
    p.hideRacetrack = def_.hideRacetrack;
    p.setWinnerFound = [this] {
        winnerFound_ = true;
        if (playerRun_ && def_.runStore)
            playerRun_->SaveToFileForTrack(tasks_, def_.runStore, TrackKey(), def_.runSaveSettings);
    };
    p.savingTaskName = SavedRun::GetSavingCoroutineName();
    if (def_.track) {
        std::weak_ptr<Track> weakTrack = def_.track;
        auto cards = p.cards;
        // `cards` and `ordered` are copied in because p is moved into the sequence below. The
        // ranking holds indexes into them: {2, 0} puts the third card first and the first card
        // second, and an index past the end is skipped. A track that is gone gives an empty name.
        p.moveToPodium = [this, weakTrack, cards, ordered](const std::vector<std::size_t>& ranking,
                                                           bool fast) -> std::string {
            auto track = weakTrack.lock();
            if (!track) return "";
            std::vector<std::shared_ptr<PodiumCard>> entries;
            for (std::size_t i : ranking)
                if (i < cards.size()) entries.push_back(std::make_shared<PodiumEntry>(cards[i], ordered[i]));
            // Entries of an earlier move are dropped, so Update no longer lets them set their
            // runners' height.
            podium_.clear();
            for (const auto& e : entries) podium_.push_back(std::static_pointer_cast<PodiumEntry>(e));
            return track->MoveToPodiumInterface(entries, tasks_, fast);
        };
    }
    p.hidePauseButton = def_.hidePauseButton;
    p.exitScreen = exit_;
    p.records = records_.get();
    p.totalScore = totalScore_;
    p.rewards = rewards_.get();
    p.rewardBase = def_.rewardBase;
    p.rewardBase.areaUid = def_.areaUid;
    p.rewardBase.trackUid = def_.trackUid;
    // The video offered behind the postcard is watched after the race was built.
    if (TablePtr global = G().global) p.rewardBase.doubleScore |= global->GetBool("doubleScoreAfterTrack");
    p.clearDoubleScore = [] {
        if (TablePtr global = G().global) global->Set("doubleScoreAfterTrack", false);
    };
    p.noNextTrack = def_.noNextTrack;
    p.data = def_.data;
    p.writeSaveData = def_.writeSaveData;
    // Stored before CalculateWinner, so callbacks that run during that call already find the
    // sequence, as Records needs.
    sequence_ = std::make_unique<PostRaceSequence>(std::move(p));
    Log("RACE: results start");
    sequence_->CalculateWinner(tasks_);
}

// Projects the point cardLift above the runner: at y 2 with a lift of 1.5, the point at 3.5. When
// toScreen answers false the holder keeps its last place, and without a holder or a projection
// nothing moves.
void RaceResults::Follow(std::size_t i) {
    const auto& r = runners_[i];
    double px = 0, py = 0;
    if (r->Holder() && def_.toScreen &&
        def_.toScreen(r->Runner()->GetX(), r->Runner()->GetY() + def_.cardLift, px, py))
        r->Holder()->SetPixelPosition(px, py);
}

void RaceResults::Update() {
    // Only shown cards follow their runners.
    for (std::size_t i = 0; i < runners_.size(); ++i)
        if (cards_[i]->IsAdded()) Follow(i);
    for (const auto& e : podium_) e->Update();
}

// Answers true only when the touch closed the total score, so the caller can tell a used touch
// from a free one. Closing it is also what the share prompt and the video offer wait for.
bool RaceResults::Touch() {
    if (totalScore_ && totalScore_->IsShown() && !totalScore_->IsClosed()) {
        totalScore_->Close(tasks_);
        return true;
    }
    return false;
}

// The task is missing from the table before Start as well as after the end, so the sequence must
// exist too.
bool RaceResults::IsDone() const {
    return sequence_ && !tasks_.Has(PostRaceSequence::kTaskName);
}

void RaceResults::Share() {
    if (share_) share_->ShareScreenShot(tasks_);
}

// The board needs the player's time text from the sequence, so a press before Start does nothing.
void RaceResults::Records() {
    if (records_ && sequence_) records_->OnRecordsPressed(tasks_, sequence_->GetPlayerTimeText());
}

}  // namespace Vesk
