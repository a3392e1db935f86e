#include "game/states/PlayState.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/core/Value.h"
#include "engine/input/EventDispatcher.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/race/Enemy.h"
#include "game/race/GameInterface.h"
#include "game/race/Player.h"
#include "game/race/RaceCamera.h"
#include "game/race/RaceRunnerView.h"
#include "game/race/SavedRun.h"
#include "game/states/EnemyRunner.h"
#include "game/states/PhysicsRunner.h"
#include "game/states/RootNode.h"
#include "game/tracks/Layer.h"
#include "game/tracks/Track.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace states {

using Vesk::Log;
using Vesk::Task;
using Vesk::Yield;

namespace {
std::string Ms(double ms) {
    return Vesk::FormatNumber(std::round(ms));
}
}  // namespace

namespace {

// How the race interface sees one of the race's runners.
class RunnerView : public Vesk::RaceRunnerView {
public:
    RunnerView(RaceRunnerPtr runner, std::string colour)
        : runner_(std::move(runner)), colour_(std::move(colour)) {}
    std::string GetName() const override { return runner_->GetName(); }
    std::string GetCharacter() const override { return runner_->GetCharacterId(); }
    std::string GetParticipantType() const override { return runner_->IsOpponent() ? "Enemy" : "Player"; }
    std::string GetIndicatorColor() const override { return colour_; }
    double GetX() const override { return runner_->GetX(); }
    int GetAnimationState() const override { return 1; }
    double GetTime() const override { return runner_->HasFinished() ? runner_->GetFinishTime() : 0; }
    int GetScore() const override {
        return runner_->HasFinished() ? runner_->GetFinishScore() : runner_->GetScore();
    }

private:
    RaceRunnerPtr runner_;
    std::string colour_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// PlayState

PlayState::PlayState(Def def) : def_(std::move(def)), finish_(4), contacts_(*this), random_(def_.seed) {
    if (def_.players.empty()) throw Vesk::Error("0 is not enough players, should be at least 1");
    std::erase_if(def_.players, [](const Entry& e) { return e.characterId.empty(); });
    if (def_.players.empty()) throw Vesk::Error("0 is not enough players, should be at least 1");
    if (def_.gameType == "friends" || def_.gameType == "invited")
        participantCount_ = static_cast<int>(def_.players.size());
    finish_ = Vesk::FinishHandling(participantCount_,
                                   {[] { Log("RACE: skip offered"); }, [] { Log("RACE: skip withdrawn"); },
                                    [] { Log("RACE: results"); }, nullptr});
    if (def_.track) {
        startX_ = def_.track->GetStartLine().x;
        startY_ = def_.track->GetStartLine().y;
        finishX_ = def_.track->GetFinishLine().x;
        finishY_ = def_.track->GetFinishLine().y;
    } else {
        startX_ = def_.startX;
        startY_ = def_.startY;
        finishX_ = def_.finishX;
        finishY_ = def_.finishY;
    }
    course_ = def_.course;
    if (!course_ && def_.track) course_ = std::make_shared<RaceCourse>(RaceCourse::FromTrack(*def_.track));
    finishedEnemyXTable_ = RaceEntrance::FinishSlots(finishX_, participantCount_);
    savedRuns_ = def_.runs;
    entityXStack_ = RaceEntrance::EntrancePlaces(startX_, participantCount_);

    TrackRunner::Def p;
    p.name = def_.players.front().name;
    p.characterId = def_.players.front().characterId;
    p.x = startX_ - 20;
    p.y = startY_ - 0.2;
    p.groundY = startY_ - 0.2;
    p.course = course_;
    p.scale = 1 / Vesk::Units::GetAspectCoefficient();
    if (def_.physicsPlayer && def_.world && !def_.makeRunner) {
        // The player's body goes into the race's world, its node into the gameplay layer.
        Vesk::Physics::ConnectWorld(def_.world.get());
        // The track's bodies were made before its maps found their places along the track.
        if (def_.track) {
            Vesk::Physics::PlaceBodies(*def_.track);
            Vesk::Physics::ScaleShapesWithNodes(*def_.track);
        }
        Vesk::PlayerParams pp;
        pp.id = p.name;
        pp.characterId = p.characterId;
        pp.x = p.x;
        pp.y = p.y;
        pp.cameraMask = Vesk::Physics::kTrackCameraFlag;
        auto gameplay = def_.track ? def_.track->GetLayer("Gameplay") : nullptr;
        if (gameplay) pp.parent = Vesk::NodePtr(gameplay);
        // Drawn like the opponents; its body is sized for the track's running speed.
        pp.json = "data/game/res/" + p.characterId + ".json";
        pp.atlas = "character-atlas.atlas";
        if (gameplay) pp.scale = kFigureScale;
        if (gameplay) pp.bodyScale = PhysicsRunner::BodyScale(def_.track->GetCharactersScale());
        pp.raceClock = [this] { return raceTimeMs_; };
        auto player = Vesk::Player::Create(pp);
        player->SetSaveRunToFile(false);
        player_ = std::make_shared<PhysicsRunner>(player, tasks_, p.name, p.characterId,
                                                  def_.track ? def_.track->GetAreaUid() : "",
                                                  def_.track ? def_.track->GetTrackUid() : "");
    } else {
        player_ = MakeRunner(p);
        AttachFigure(player_);
    }
    if (auto* runner = dynamic_cast<TrackRunner*>(player_.get()))
        runner->onHit = [runner](const RaceCourse::Thing& o) {
            Log("RACE: hit obstacle at " + Vesk::FormatNumber(std::round(o.x * 10) / 10) + ", carrying " +
                std::to_string(runner->GetScore()));
        };
    finish_.AddParticipant(player_.get(), player_->GetName(), player_->GetCharacterId(), false);

    auto root = Vesk::RootNode::Make("PlayState_RootNode");
    root_ = root->GetNode();
    SetRootNode(root);
    if (def_.track) root_->AddChild(def_.track);
    MakeInputLayer();
    if (def_.withInterface) MakeInterface();
    if (def_.world)
        def_.world->SetContactHandlers(
            {[this](const Vesk::platform::PhysicsContact& c) { return contacts_.Begin(c); },
             [this](const Vesk::platform::PhysicsContact& c) { contacts_.PostSolve(c); },
             [this](const Vesk::platform::PhysicsContact& c) { contacts_.Separate(c); }});

    tasks_.Start("CreateParticipants", CreateParticipants(this));
    tasks_.Start("WaitingGameStart", WaitingGameStart(this));
    Log("Constructed PlayState");
}

void PlayState::MakeInputLayer() {
    Vesk::NodeParams params;
    params.id = "touchLayer";
    params.parent = root_;
    inputLayer_ = Vesk::Node::Create(params);
    Vesk::EventDispatcher* dispatcher = Vesk::Services().dispatcher;
    if (!dispatcher) return;
    Vesk::TouchListener touch;
    touch.onBegan = [this](const Vesk::TouchEvent&) {
        Touch();
        return true;
    };
    touch.swallowTouches = true;
    listeners_.push_back(dispatcher->AddTouchListener(std::move(touch), inputLayer_));
    Vesk::KeyListener keys;
    keys.onPressed = [this](const Vesk::KeyEvent& key) {
        if (key.key == Vesk::KeyCode::Space) Touch();
    };
    listeners_.push_back(dispatcher->AddKeyListener(std::move(keys), inputLayer_));
}

std::shared_ptr<Vesk::RaceRunnerView> PlayState::ViewOf(const RaceRunnerPtr& runner,
                                                        const std::string& colour) {
    for (const auto& [r, view] : views_)
        if (r == runner.get()) return view;
    views_.emplace_back(runner.get(), std::make_shared<RunnerView>(runner, colour));
    return views_.back().second;
}

void PlayState::MakeInterface() {
    auto description = Vesk::Interface::LoadDescription("data/game/res/gameInterface/game-interface.xml");
    if (!description) {
        Log("RACE: no race interface");
        return;
    }
    Vesk::GameInterfaceParams p;
    p.xml = description->document_element();
    p.parent = root_;
    p.playerPointer = ViewOf(player_, "green");
    p.updateCoroutines = &tasks_;
    p.participantsNumber = participantCount_;
    p.gameType = def_.gameType;
    p.touchEventForButtons = [this](int tag, Vesk::Button&) { ButtonAction(tag); };
    interface_ = Vesk::GameInterface::Create(p);
    interface_->AddParticipant(p.playerPointer);
}

PlayState::~PlayState() {
    tasks_.Clear();
    if (Vesk::EventDispatcher* dispatcher = Vesk::Services().dispatcher)
        for (unsigned id : listeners_) dispatcher->RemoveListener(id);
    // The nodes go first and take their bodies out of the world; then the world itself, which no
    // new body may reach afterwards.
    interface_.reset();
    opponents_.clear();
    views_.clear();
    ReleaseRootNode();
    root_.reset();
    inputLayer_.reset();
    if (def_.world) {
        def_.world->SetContactHandlers({});
        if (def_.track) Vesk::Physics::DestroyBodies(*def_.track);
        if (auto* r = dynamic_cast<PhysicsRunner*>(player_.get()))
            Vesk::Physics::DestroyBodies(*r->GetPlayer());
        Vesk::Physics::ConnectWorld(nullptr);
    }
    def_.track.reset();
    def_.world.reset();
    Log("~~~~~~~~~PlayState.__destructor ~~~~~~~~~");
}

void PlayState::AttachFigure(const RaceRunnerPtr& runner) {
    auto gameplay = def_.track ? def_.track->GetLayer("Gameplay") : nullptr;
    if (!gameplay || !dynamic_cast<TrackRunner*>(runner.get())) return;
    Vesk::SkeletonParams params;
    params.id = runner->GetName() + "Figure";
    params.parent = Vesk::NodePtr(gameplay);
    params.json = "data/game/res/" + runner->GetCharacterId() + ".json";
    params.atlas = "character-atlas.atlas";
    params.x = runner->GetX();
    params.y = runner->GetY();
    params.cameraMask = Vesk::Physics::kTrackCameraFlag;
    params.scale = kFigureScale;
    auto node = Vesk::SkeletonAnimation::Create(params);
    node->SetAnimation(0, "idle", true);
    figures_.push_back({runner, node, "idle"});
}

void PlayState::UpdateFigures() {
    for (Figure& f : figures_) {
        auto runner = f.runner.lock();
        if (!runner) continue;
        f.node->SetX(runner->GetX());
        f.node->SetY(runner->GetY());
        const auto* course = dynamic_cast<const TrackRunner*>(runner.get());
        std::string animation = "idle";
        if (runner->HasFinished())
            animation = "victory";
        else if (course && !course->IsOnGround())
            animation = "jump";
        else if (runner->IsWalking() || raceState_ == "race")
            animation = "run";
        if (animation != f.animation) {
            f.node->SetAnimation(0, animation, animation != "jump");
            f.animation = animation;
        }
    }
}

RaceRunnerPtr PlayState::MakeRunner(const TrackRunner::Def& def) {
    if (def_.makeRunner) {
        if (RaceRunnerPtr runner = def_.makeRunner(def)) return runner;
    }
    return std::make_shared<TrackRunner>(def);
}

void PlayState::Screen(const std::string& suffix) const {
    std::string name = "Track";
    if (def_.track) name += def_.track->GetAreaUid() + def_.track->GetTrackUid();
    const Vesk::TablePtr& data = Vesk::G().data;
    const std::string character = data ? data->GetText("selectedCharacterId") : "";
    Vesk::platform::GetAnalytics().ScreenNameWithDimension(name + suffix, 1, character);
}

void PlayState::Start() {
    Log("RACE: start " + def_.gameType);
    Screen("PreRace");
    // The player walks to the top place of the entrance stack: the start line.
    player_->WalkTo(entityXStack_.back(), 2000);
    entityXStack_.pop_back();
}

void PlayState::Stop() {
    tasks_.Clear();
    Log("RACE: stopped");
}

void PlayState::Pause() {
    Log("RACE: paused");
}
void PlayState::Resume() {
    Log("RACE: resumed");
}

Task PlayState::WaitingGameStart(PlayState* self) {
    // A single race shows its loading screen for a while and waits for the start button;
    // the other types pass through at once.
    const double hold = self->def_.gameType == "single" ? self->def_.gateMs : 100;
    while (self->gateMs_ < hold ||
           (self->def_.gameType == "single" && !self->def_.autoStart && !self->startPressed_)) {
        co_await Yield();
        self->gateMs_ += Vesk::Delta();
    }
    Log("RACE: gate open");
    self->tasks_.Remove("WaitingGameStart");
}

Task PlayState::WaitOrSkip(PlayState* self, double ms) {
    double waited = 0;
    while (waited < ms && !self->skip_) {
        co_await Yield();
        waited += Vesk::Delta();
    }
}

Task PlayState::CreateParticipants(PlayState* self) {
    while (self->player_->IsWalking()) co_await Yield();
    if (self->def_.gameType == "single") {
        Log("RACE: skip label shown");
        if (self->interface_) self->interface_->ShowSkipPreRaceLabel(self->tasks_);
    }
    Log("RACE: ready");
    if (self->interface_) self->interface_->ShowReadyText(self->tasks_);
    // Bots for the places left, as many as there are runs to replay.
    std::vector<Entry> entries = self->def_.players;
    const bool bots = self->def_.gameType == "single" || self->def_.gameType == "quick";
    if (bots) {
        const int available = static_cast<int>(entries.size() + self->savedRuns_.size());
        self->participantCount_ = std::min(self->participantCount_, available);
        std::set<std::string> taken;
        for (const Entry& e : entries) taken.insert(e.characterId);
        for (const std::string& c : self->def_.botCharacters) {
            if (static_cast<int>(entries.size()) >= self->participantCount_) break;
            if (taken.insert(c).second) entries.push_back({c, c, false});
        }
        self->participantCount_ = std::min<int>(self->participantCount_, static_cast<int>(entries.size()));
    }
    co_await Yield();
    for (std::size_t k = 1; k < entries.size() && static_cast<int>(k) < self->participantCount_; ++k) {
        co_await WaitOrSkip(self, RaceEntrance::NextArrivalWait(self->random_));
        const Entry& entry = entries[k];
        std::optional<RunForBot> run;
        if (!entry.remote) {
            const int i = RaceEntrance::DrawRun(self->random_, self->savedRuns_.size());
            if (i < 0) break;
            run = self->savedRuns_[static_cast<std::size_t>(i)];
            self->savedRuns_.erase(self->savedRuns_.begin() + i);
        }
        const double place = self->entityXStack_.empty() ? self->startX_ : self->entityXStack_.back();
        if (!self->entityXStack_.empty()) self->entityXStack_.pop_back();
        self->AddOtherParticipant(entry, run ? &*run : nullptr, place);
    }
    auto walking = [self] {
        if (self->player_->IsWalking()) return true;
        return std::any_of(self->opponents_.begin(), self->opponents_.end(),
                           [](const RaceRunnerPtr& o) { return o->IsWalking(); });
    };
    while (walking()) co_await Yield();
    co_await StartRun(self);
    self->skip_ = false;
    self->tasks_.Remove("CreateParticipants");
}

void PlayState::AddOtherParticipant(const Entry& entry, const RunForBot* run, double placeX) {
    TrackRunner::Def p;
    p.name = entry.name;
    p.characterId = entry.characterId;
    p.opponent = true;
    p.x = startX_ - 20;
    p.y = player_->GetY() + RaceEntrance::OpponentYOffset(static_cast<int>(opponents_.size()));
    p.groundY = p.y;
    if (run) {
        p.replay = run->frames;
        p.replayTime = run->time;
        p.replayScore = run->score;
    }
    RaceRunnerPtr opponent;
    if (!def_.makeRunner && run && run->frames) {
        // The replay consumes its frames: every race gets its own copy.
        Vesk::EnemyParams e;
        e.id = entry.name;
        e.characterId = entry.characterId;
        e.x = p.x;
        e.y = p.y;
        e.yDiff = RaceEntrance::OpponentYOffset(static_cast<int>(opponents_.size()));
        e.savedRun = std::make_shared<Vesk::SavedRun>(std::make_shared<Vesk::RunFrames>(*run->frames), "bot",
                                                      run->score, run->time);
        e.cameraMask = Vesk::Physics::kTrackCameraFlag;
        static const char* const colours[] = {"red", "blue", "yellow"};
        e.color = colours[opponents_.size() % 3];
        auto gameplay = def_.track ? def_.track->GetLayer("Gameplay") : nullptr;
        e.parent = gameplay ? Vesk::NodePtr(gameplay) : root_;
        // Opponents are drawn as their character, at the course runners' figure scale.
        e.json = "data/game/res/" + entry.characterId + ".json";
        e.atlas = "character-atlas.atlas";
        if (gameplay) e.scale = kFigureScale;
        opponent = std::make_shared<EnemyRunner>(Vesk::Enemy::Create(e), tasks_, finishX_, entry.name,
                                                 entry.characterId);
    } else {
        opponent = MakeRunner(p);
        AttachFigure(opponent);
    }
    opponent->WalkTo(placeX, RaceEntrance::WalkInMs(skip_));
    opponents_.push_back(opponent);
    Log("RACE: opponent " + entry.name);
}

Task PlayState::StartRun(PlayState* self) {
    co_await WaitOrSkip(self, 2000);
    if (self->def_.track && !self->def_.track->GetLayer("Gameplay"))
        throw Vesk::Error("The Gameplay layer is nil.");
    Log("RACE: get set");
    if (self->interface_) {
        self->interface_->ShowGetSetText(self->tasks_);
        self->interface_->HideSkipPreRaceLabel(self->tasks_);
        self->interface_->ShowBoostButton(self->tasks_);
    }
    for (const RaceRunnerPtr& o : self->opponents_)
        o->WalkTo(self->startX_, RaceEntrance::WalkToStartMs(self->skip_));
    if (self->opponents_.empty()) co_await WaitOrSkip(self, 2000);
    static const char* const colours[] = {"red", "blue", "yellow"};
    for (std::size_t i = 0; i < self->opponents_.size(); ++i) {
        const RaceRunnerPtr& o = self->opponents_[i];
        self->finish_.AddParticipant(o.get(), Vesk::FinishHandling::LabelName(o->GetName()),
                                     o->GetCharacterId(), true);
        if (self->interface_) self->interface_->AddParticipant(self->ViewOf(o, colours[i % 3]));
    }
    self->finish_.RemoveEmptyScoreInterfaces();
    if (self->interface_) self->interface_->RemoveEmptyScoreInterfaces();
    // The camera's move to the start line.
    co_await WaitOrSkip(self, 2000);
    self->tasks_.Start("StartCountdown", StartCountdown(self));
}

Task PlayState::StartCountdown(PlayState* self) {
    // Every word is shown for at least one frame, however long the frames are.
    self->countingDown_ = true;
    if (self->interface_) {
        // The interface shows the words; the race begins with its start word.
        self->interface_->StartCountdown(self->tasks_);
        co_await Yield();
        while (self->tasks_.Has("DisplayingCountdown")) co_await Yield();
    }
    for (const char* word : {"3", "2", "1"}) {
        if (self->interface_) break;
        Log(std::string("RACE: countdown ") + word);
        double shown = 0;
        do {
            co_await Yield();
            shown += Vesk::Delta();
        } while (shown < 1000);
    }
    Log("RACE: go");
    self->Screen("Race");
    self->countingDown_ = false;
    self->raceState_ = "race";
    self->raceTimeMs_ = 0;
    for (const RaceRunnerPtr& o : self->opponents_)
        self->tasks_.Start("EnemyTrackerFor" + o->GetCharacterId(), EnemyTracker(self, o));
    self->tasks_.Remove("StartCountdown");
}

Task PlayState::EnemyTracker(PlayState* self, RaceRunnerPtr opponent) {
    while (!opponent->HasFinished()) co_await Yield();
    Log("RACE: finished " + opponent->GetName() + " " + Ms(opponent->GetFinishTime()) + " ms, " +
        std::to_string(opponent->GetFinishScore()) + " ingredients");
    if (self->def_.onFinish)
        self->def_.onFinish(*opponent, opponent->GetFinishTime(), opponent->GetFinishScore());
    const bool all = self->finish_.EnemyReachedGoal(
        opponent.get(), opponent->GetFinishTime(), opponent->GetFinishScore(), [] { Log("RACE: tape cut"); });
    if (self->interface_) self->interface_->EnemyReachedGoal(self->ViewOf(opponent, ""));
    if (all)
        self->FinalLineUp();
    else if (self->raceState_ == "postRace")
        self->LineUp(*opponent);
    self->tasks_.Remove("EnemyTrackerFor" + opponent->GetCharacterId());
}

void PlayState::Touch() {
    if (leaving_ || !IsGateOpen()) return;
    player_->Jump();
    contacts_.SetOnGround(false);
}

void PlayState::ButtonAction(int tag) {
    switch (tag) {
        case 0:
            if (raceState_ == "race" && player_->Boost(kBoostMinus)) Log("RACE: boost");
            break;
        case 1:
            // The race keeps running under the pause panel.
            pauseVisible_ = true;
            Log("RACE: pause menu");
            Screen("PauseMenu");
            break;
        case 2:
        case 6:
            Leave("exit");
            break;
        case 3:
            restarted_ = true;
            Leave("restart");
            break;
        default:
            break;
    }
}

void PlayState::PauseAction(const std::string& button) {
    if (!pauseVisible_ || leaving_) return;
    if (button == "resume") {
        pauseVisible_ = false;
        Screen(raceState_ == "preRace" ? "PreRace" : raceState_ == "race" ? "Race" : "PostRace");
    } else if (button == "restart") {
        ButtonAction(3);
    } else if (button == "exit") {
        ButtonAction(2);
    }
}

void PlayState::StopPlayStateWithError(const std::string& message) {
    Log("RACE: error exit: " + message);
    errorMessage_ = "";
}

void PlayState::Leave(const std::string& why) {
    if (leaving_) return;
    leaving_ = true;
    Log("RACE: leave (" + why + ")");
    tasks_.Clear();
    // The manager keeps the state alive until the end of the frame.
    if (def_.manager) {
        if (def_.manager->GetTopGameState() == this) def_.manager->PopGameState();
        def_.manager->DeleteGameState(def_.managerId);
    }
    if (why == "restart" && def_.onRestart) def_.onRestart();
}

void PlayState::Update() {
    if (leaving_) return;
    // 1. Before the start the player is held on the start line's height.
    if (raceState_ == "preRace") player_->SetY(startY_ - 0.2);
    // 2. The start gate.
    if (!IsGateOpen()) {
        tasks_.ResumeAll();
        return;
    }
    // 4. Tasks.
    tasks_.ResumeAll();
    if (leaving_) return;
    // The race clock starts at 0 in the frame of the start word, then counts frame time.
    if (raceState_ != "preRace") {
        if (clockRunning_) raceTimeMs_ += Vesk::Delta();
        clockRunning_ = true;
    }
    // 5. Jump reset while on the ground.
    if (contacts_.OnGround()) player_->ResetJumping();
    // 6.-7. The runners.
    player_->Update(raceState_, raceTimeMs_);
    for (const RaceRunnerPtr& o : opponents_) o->Update(raceState_, raceTimeMs_);
    // 8. The race interface.
    if (interface_) interface_->Update(player_->GetScore(), raceState_, kBoostMinus, startX_, finishX_);
    UpdateFigures();
    // 9. The camera: ahead of the player and at its height, until the finish takes it over.
    if (def_.track && raceState_ != "postRace") {
        if (const auto& camera = def_.track->GetRaceCamera()) {
            auto gameplay = def_.track->GetLayer("Gameplay");
            camera->SetX(camera->AheadOf(player_->GetX()));
            camera->FollowCamera(player_->GetY(), gameplay ? gameplay->GetY() : 0);
        }
    }
    // 10. The finish test.
    if (raceState_ == "race" && player_->GetX() > finishX_) Finish();
    // The fall-out: below the track the runner is put back onto it.
    if (auto* r = dynamic_cast<PhysicsRunner*>(player_.get());
        r && raceState_ == "race" && r->GetY() < PhysicsRunner::kFallOutY)
        r->CheckFallOut(interface_ ? interface_->GetLabelByName("text-game-breaker") : nullptr);
    // 11. Skip after a single-player finish: every opponent takes its recorded result.
    if (raceState_ == "postRace" && def_.gameType == "single" && skip_)
        for (const RaceRunnerPtr& o : opponents_) o->SetFinishedBySaved();
    // 12. The track.
    if (def_.track) def_.track->Update();
    // The physics step; its contact handlers only set flags, scores and tasks for the next frame.
    if (def_.world) {
        contacts_.NewStep();
        def_.world->Step(Vesk::Delta() / 1000);
    }
    // 13. The error exit.
    if (errorMessage_ && errorMessage_->empty()) Leave("error");
}

void PlayState::Finish() {
    raceState_ = "postRace";
    if (def_.track) def_.track->ShowPodium();
    // The track counts as played (the track data must name it in the identifier table).
    Vesk::Globals& g = Vesk::G();
    if (def_.track && g.data && g.GUIDS) {
        const std::string key = def_.track->GetAreaUid() + "_" + def_.track->GetTrackUid();
        if (Vesk::TablePtr entry = g.GUIDS->GetTable(key); entry && entry->Get("guid").IsText())
            g.data->Ensure("recentPlayed")->Set("guid_" + entry->GetText("guid"), true);
    }
    const double time = raceTimeMs_;
    const int score = player_->GetScore();
    player_->SetFinished(time, score);
    Log("RACE: finished " + player_->GetName() + " " + Ms(time) + " ms, " + std::to_string(score) +
        " ingredients");
    if (def_.onFinish) def_.onFinish(*player_, time, score);
    const bool all = finish_.DisplayScore(player_.get(), time, score, def_.gameType == "single",
                                          [] { Log("RACE: tape cut"); });
    if (interface_) interface_->DisplayScore();
    if (all)
        FinalLineUp();
    else
        LineUp(*player_);
    if (!pauseVisible_) Screen("PostRace");
}

void PlayState::LineUp(RaceRunner& runner) {
    if (finishedEnemyXTable_.empty()) return;
    const double slot = finishedEnemyXTable_.front();
    finishedEnemyXTable_.erase(finishedEnemyXTable_.begin());
    if (std::round(runner.GetX() * 10) != std::round(slot * 10)) runner.WalkTo(slot, 1000);
    runner.SetY(finishY_);
}

void PlayState::FinalLineUp() {
    std::vector<double> slots = RaceEntrance::FinishSlots(finishX_, participantCount_);
    const std::vector<Vesk::FinishCard> cards = finish_.GetTimeSortedGameInterfaces();
    std::size_t k = 0;
    for (auto it = cards.rbegin(); it != cards.rend() && k < slots.size(); ++it, ++k) {
        RaceRunner* runner = nullptr;
        if (it->runner == player_.get()) runner = player_.get();
        for (const RaceRunnerPtr& o : opponents_)
            if (it->runner == o.get()) runner = o.get();
        if (runner) runner->WalkTo(slots[k], 1000);
    }
    Log("RACE: all runners in");
}

// Contact target ---------------------------------------------------------------------------

bool PlayState::PlayerRising() const {
    return player_->IsRising();
}

Vesk::RaceContactTarget::Point PlayState::PlayerPosition() const {
    return {player_->GetX(), player_->GetY()};
}

Vesk::RaceContactTarget::HitResult PlayState::TakeAHit(const std::optional<Point>& teleport) {
    return player_->TakeAHit(teleport);
}

int PlayState::AddScore(int points) {
    return player_->AddScore(points);
}

void PlayState::AnimateBasket(int) {}

void PlayState::ThrowIngredients(int lost, Point) {
    Log("RACE: lost " + std::to_string(lost));
}

void PlayState::PickedUp(Vesk::platform::PhysicsShape& shape, bool) {
    Vesk::platform::PhysicsWorldBody* body = shape.GetBody();
    Vesk::NodePtr node;
    std::string task;
    if (body && body->IsDynamic()) {
        // A thrown ingredient: its body goes off after the step; its fading task is replaced.
        node = Vesk::Physics::NodeOfBody(body);
        body->SetEnabled(false);
        task = "dynamicIngredient_" + (node ? node->GetId() : std::string("lost"));
    } else {
        // A pick-up of the map: never reported again.
        shape.SetCategory(0);
        if (def_.track)
            if (auto gameplay = def_.track->GetLayer("Gameplay"))
                node = gameplay->GetIngredientByIndex(shape.GetTag());
        task = "staticIngredient_" + std::to_string(++pickUpCount_);
    }
    if (node) tasks_.Start(task, HidePickUp(node, 1500));
}

Task PlayState::HidePickUp(std::weak_ptr<Vesk::Node> node, double ms) {
    double waited = 0;
    while (waited < ms) {
        co_await Yield();
        waited += Vesk::Delta();
    }
    if (auto n = node.lock()) n->SetVisible(false);
}

void PlayState::KickBall(Vesk::platform::PhysicsShape& ball, Vesk::platform::PhysicsShape& other) {
    Vesk::platform::PhysicsWorldBody* body = ball.GetBody();
    if (!body) return;
    const double a = Vesk::Units::GetAspectCoefficient();
    double vx = 0, vy = 0;
    if (Vesk::platform::PhysicsWorldBody* kicker = other.GetBody(); kicker && kicker->IsDynamic()) {
        vx = kicker->GetVelocityX();
        vy = kicker->GetVelocityY();
    }
    body->SetVelocity(vx + Vesk::Units::ToPixels(5.29166 / a), vy + Vesk::Units::ToPixels(15.29166 / a));
    tasks_.Start("ballHit", BallHit(body->weak_from_this()));
}

Task PlayState::BallHit(std::weak_ptr<Vesk::platform::PhysicsWorldBody> ball) {
    // For two seconds the ball loses a fifth of its speed every 300 ms.
    double total = 0, gathered = 0;
    while (total < 2000) {
        co_await Yield();
        if (gathered > 300) {
            if (auto b = ball.lock()) b->SetVelocity(b->GetVelocityX() * 0.8, b->GetVelocityY() * 0.8);
            gathered -= 300;
        }
        gathered += Vesk::Delta();
        total += Vesk::Delta();
    }
}

void PlayState::OnAir() {
    player_->OnAir();
}

}  // namespace states

