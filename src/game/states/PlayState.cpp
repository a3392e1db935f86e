/*
 * Runs one race, from the start gate to the results, as a frame-driven state with coroutines
 * beside it. The constructor builds the scene; once the gate opens, CreateParticipants brings in
 * the opponents, StartRun sends them to the line and StartCountdown moves raceState_ from
 * "preRace" to "race". Finish moves it on to "postRace". Update works in a fixed order: tasks,
 * clock, runners, interface, camera, track and then the physics step, whose contacts take effect
 * in the next frame. The gate's tasks live in gateTasks_ and the race's in tasks_, and Leave ends
 * it all once.
 */
#include "game/states/PlayState.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <set>

#include "engine/containers/TimeModifier.h"
#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/core/Value.h"
#include "engine/input/EventDispatcher.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/system/EngineAccess.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/UpdateInterface.h"
#include "game/online/GameSharingService.h"
#include "game/online/ScoreMetadata.h"
#include "game/online/rooms/RealTimeRooms.h"
#include "game/physics/Physics.h"
#include "game/race/Enemy.h"
#include "game/race/EnemyRunner.h"
#include "game/race/PhysicsRunner.h"
#include "game/race/Player.h"
#include "game/race/RaceCamera.h"
#include "game/race/RaceDevelopment.h"
#include "game/race/RaceRunnerView.h"
#include "game/raceui/GameInterface.h"
#include "game/raceui/GamePlayTutorial.h"
#include "game/raceui/LoadingScreen.h"
#include "game/raceui/PauseInterface.h"
#include "game/runs/SavedRun.h"
#include "game/save/DataTable.h"
#include "game/tracks/Layer.h"
#include "game/tracks/Track.h"
#include "game/tracks/TrackScripts.h"
#include "game/ui/RootNode.h"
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
// Rounds to whole milliseconds for the log, so 61234.6 is written from 61235.
std::string Ms(double ms) {
    return Vesk::FormatNumber(std::round(ms));
}
// The steady clock is not moved when the system time is changed, so the difference of two calls is
// real elapsed time. A single value means nothing by itself.
double MonotonicMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
// The update prompt leaves upwards, then waits out of sight below the screen for its next showing.
Task HideUpdateInterface(std::weak_ptr<Vesk::Node> weak, Vesk::TaskTable* tasks) {
    // The prompt is locked here and again after the wait, but not across the co_await, so this
    // task does not keep a prompt alive that the state has released.
    if (auto prompt = weak.lock())
        Vesk::Transition::EaseInOutQuad(*tasks, "hideUpdateInterface2", prompt, "y", -1, 300);
    while (tasks->Has("hideUpdateInterface2")) co_await Yield();
    if (auto prompt = weak.lock()) {
        prompt->SetY(2);
        prompt->SetVisible(false);
    }
    tasks->Remove("hideUpdateInterface");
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
    // Stays 0 until the runner is in, so this view cannot be used to read a running time.
    double GetTime() const override { return runner_->HasFinished() ? runner_->GetFinishTime() : 0; }
    // Live while the runner races, then fixed at the finish score, so what happens to the runner
    // after the line no longer changes the number shown.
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
    Vesk::RaceDevelopment::ResetProfile();
    // The start gate counts from here, in whole seconds of wall clock.
    const double startSeconds = def_.wallSeconds ? def_.wallSeconds() : Vesk::WallSeconds();
    // Cleared at the start of each race, so that a true left behind by an earlier one does not
    // count for this one.
    if (Vesk::G().global) Vesk::G().global->Set("doubleScoreAfterTrack", false);
    if (def_.players.empty()) throw Vesk::Error("0 is not enough players, should be at least 1");
    // A player without a character, or a remote one who declined or left, does not run.
    for (Entry& e : def_.players)
        if (e.character) e.characterId = e.character->GetId();
    // Erasing keeps the order of the rest. Whichever entry is first afterwards is treated as the
    // local player from here on.
    std::erase_if(def_.players,
                  [](const Entry& e) { return e.characterId.empty() || e.declined || e.disconnected; });
    // Tested again because the filter can empty a list that had entries: two players who both
    // declined leave none, and front() below needs one.
    if (def_.players.empty()) throw Vesk::Error("0 is not enough players, should be at least 1");
    // In these two types the room decides how many run, and CreateParticipants adds no bots to
    // them. Elsewhere participantCount_ is a wish that bots fill up.
    if (def_.gameType == "friends" || def_.gameType == "invited")
        participantCount_ = static_cast<int>(def_.players.size());
    // Replaces the object made for 4 in the initialiser list, now that the real count is known.
    // The callbacks capture this and look at results_ when they run, not now, because the results
    // are built further down.
    finish_ = Vesk::FinishHandling(participantCount_,
                                   {[] { Log("RACE: skip offered"); }, [] { Log("RACE: skip withdrawn"); },
                                    [this] {
                                        Log("RACE: results");
                                        StartResults();
                                    },
                                    [this](const Vesk::FinishCard& card) {
                                        // The cast holds because participants are registered with
                                        // a pointer to RaceRunner, both here and in StartRun.
                                        // Registering some other type would break it.
                                        if (results_ && card.runner)
                                            results_->ShowCard(*static_cast<const RaceRunner*>(card.runner),
                                                               card.referenceTime);
                                    }});
    // Without a track the lines come from the definition, so the rest of the race can work with
    // the same four numbers either way.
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
    {
        const Vesk::TablePtr& global = Vesk::G().global;
        // SpawnPoint is handed a null table when there is no global table, so it is called in that
        // case too.
        const RaceEntrance::Point spawn = RaceEntrance::SpawnPoint(
            global ? global->GetTable("selectedTrack") : nullptr, Vesk::Units::GetAspectCoefficient());
        spawnX_ = spawn.x;
        spawnY_ = spawn.y;
    }
    // A course given in the definition wins over one derived from the track. With neither, course_
    // stays null.
    course_ = def_.course;
    if (!course_ && def_.track) course_ = std::make_shared<RaceCourse>(RaceCourse::FromTrack(*def_.track));
    // Needs finishX_ from above. LineUp takes these places from the front, one for each runner
    // that comes in.
    finishedEnemyXTable_ = RaceEntrance::FinishSlots(finishX_, participantCount_);
    savedRuns_ = def_.runs;
    // Used as a stack from the back: Start takes the player's place, then CreateParticipants takes
    // one for each arriving opponent.
    entityXStack_ = RaceEntrance::EntrancePlaces(startX_, participantCount_);
    // Draws from the race's seeded generator. The order of draws matters: moving this call would
    // change what later draws yield for the same seed.
    if (def_.characters) RaceEntrance::ShuffleCharacters(*def_.characters, random_);
    // The start and finish poles.
    if (def_.track) poles_.Make(*def_.track, participantCount_);
    // The track's bodies were made before its maps found their places along the track.
    if (def_.world && def_.track) {
        Vesk::Physics::ConnectWorld(def_.world.get());
        Vesk::Physics::PlaceBodies(*def_.track);
        Vesk::Physics::ScaleShapesWithNodes(*def_.track);
        // The track's own moving things (a ball of the map) are drawn where their bodies are.
        std::function<void(const Vesk::NodePtr&)> collect = [&](const Vesk::NodePtr& node) {
            // Walks the whole tree of the track and keeps the nodes with a dynamic body. They join
            // the thrown ingredients in thrown_, whose nodes Update moves to their bodies after
            // each physics step. A static body stays put and needs no such care.
            if (auto body = Vesk::Physics::WorldBody(*node); body && body->IsDynamic())
                thrown_.push_back(node);
            for (const auto& child : node->GetChildren()) collect(child);
        };
        collect(def_.track);
    }

    TrackRunner::Def p;
    p.name = def_.players.front().name;
    p.characterId = def_.players.front().characterId;
    p.x = spawnX_;
    // 0.2 below the start line, the same height at which Update holds the player until the race
    // begins.
    p.y = startY_ - 0.2;
    p.groundY = startY_ - 0.2;
    p.course = course_;
    p.scale = 1 / Vesk::Units::GetAspectCoefficient();
    // A runner factory in the definition beats the physics player. Without a world, or when no
    // physics player is asked for, the race falls back to MakeRunner below.
    if (def_.physicsPlayer && def_.world && !def_.makeRunner) {
        // The player's body goes into the race's world, its node into the gameplay layer.
        Vesk::Physics::ConnectWorld(def_.world.get());
        Vesk::PlayerParams pp;
        pp.id = p.name;
        pp.characterId = p.characterId;
        pp.x = spawnX_;
        pp.y = spawnY_;
        pp.cameraMask = Vesk::Physics::kTrackCameraFlag;
        auto gameplay = def_.track ? def_.track->GetLayer("Gameplay") : nullptr;
        // The scale, depth and body size below depend on this layer as well. Without it the player
        // keeps the defaults of its parameters.
        if (gameplay) pp.parent = Vesk::NodePtr(gameplay);
        // Drawn like the opponents; its body is sized for the track's running speed.
        pp.json = "data/game/res/" + p.characterId + ".json";
        pp.atlas = "character-atlas.atlas";
        if (const auto& record = def_.players.front().character) {
            if (!record->GetJsonFile().empty()) pp.json = record->GetJsonFile();
            if (!record->GetAtlasFile().empty()) pp.atlas = record->GetAtlasFile();
            pp.indicatorCoordinates = record->GetIndicatorCoordinates();
        }
        pp.indicatorRect = RaceEntrance::Colour(1).rect;
        pp.color = RaceEntrance::Colour(1).color;
        if (gameplay) pp.scale = kFigureScale;
        // The player runs in front of every opponent (they stand one step further back each).
        if (gameplay && def_.track->GetCharactersNode()) pp.localZ = def_.track->GetCharactersLocalZ();
        if (gameplay) pp.bodyScale = Vesk::PhysicsRunner::BodyScale(def_.track->GetCharactersScale());
        // The player reads the race's clock through this and keeps no copy, so it follows every
        // change Update makes to raceTimeMs_.
        pp.raceClock = [this] { return raceTimeMs_; };
        // Online, the runner streams its run through the room; a quick race only while its
        // match is being made (a failed one races locally).
        if (IsOnline()) {
            Vesk::RoomService& room = def_.rooms->Service();
            if (def_.gameType != "quick" || room.Is(Vesk::RoomService::RoomState::CreatingRace))
                pp.gssParticipant = room.GetOwnRealTimeParticipant();
            pp.gssService = def_.rooms;
        }
        auto player = Vesk::Player::Create(pp);
        // The run is not written from within the player. Finish fetches its frames and hands them
        // to the results, which also lets a run with a fall be left out.
        player->SetSaveRunToFile(false);
        player_ = std::make_shared<Vesk::PhysicsRunner>(player, tasks_, p.name, p.characterId,
                                                        def_.track ? def_.track->GetAreaUid() : "",
                                                        def_.track ? def_.track->GetTrackUid() : "");
    } else {
        // A course runner has no node of its own, so it gets a figure to be drawn with.
        // AttachFigure leaves runners of other kinds alone.
        player_ = MakeRunner(p);
        AttachFigure(player_);
    }
    // Hits of the runner with a body come in through contacts_ instead. The callback holds the
    // runner as a plain pointer because it is stored in that same runner; a shared pointer would
    // keep the runner alive for good.
    if (auto* runner = dynamic_cast<TrackRunner*>(player_.get()))
        runner->onHit = [this, runner](const RaceCourse::Thing& o) {
            Log("RACE: hit obstacle at " + Vesk::FormatNumber(std::round(o.x * 10) / 10) + ", carrying " +
                std::to_string(runner->GetScore()));
            // The course runner loses its ingredients inside its own step: what it carried before
            // the step, less what it carries now.
            const int lost = scoreBeforeFrame_ - runner->GetScore();
            if (lost > 0) {
                AnimateBasket(runner->GetScore());
                ThrowIngredients(lost, {runner->GetX(), runner->GetY() + 3});
            }
        };
    fallOut_ = std::make_shared<RaceFallOut>(player_);
    // The last argument tells the player (false) from the opponents, which StartRun registers with
    // true.
    finish_.AddParticipant(player_.get(), player_->GetName(), player_->GetCharacterId(), false);

    // The beach ball, on the tracks that have one.
    if (def_.track && def_.world) {
        const Vesk::Globals& g = Vesk::G();
        if (Vesk::RaceBall::HasBall(def_.track->GetAreaUid(), def_.track->GetTrackUid(), g.data, g.GUIDS) &&
            ball_.Make(*def_.track, startX_ + 4, startY_ + 4))
            Log("RACE: beach ball");
    }

    auto root = Vesk::RootNode::Make("PlayState_RootNode");
    root_ = root->GetNode();
    SetRootNode(root);
    if (def_.track) root_->AddChild(def_.track);
    // The camera starts at the player's height.
    if (def_.track)
        if (const auto& camera = def_.track->GetRaceCamera()) {
            auto gameplay = def_.track->GetLayer("Gameplay");
            camera->FollowCamera(player_->GetY(), gameplay ? gameplay->GetY() : 0);
        }
    MakeInputLayer();
    MakeAudio();
    if (def_.withInterface)
        if (auto description =
                Vesk::Interface::LoadDescription("data/game/res/loading-interface/update-interface.xml")) {
            Vesk::UpdateInterfaceParams u;
            u.xml = description->document_element();
            u.parent = root_;
            // Above the results (12), the loading screen (13) and the tutorial (14), which hang on
            // the same root.
            u.localZ = 20;
            u.cancelFunction = [this] {
                // Reads updateInterface_ when the button is pressed. By then the assignment below
                // has been made, although the member is still empty while this function is being
                // written into the parameters.
                tasks_.Start("hideUpdateInterface", HideUpdateInterface(updateInterface_, &tasks_));
            };
            updateInterface_ = Vesk::UpdateInterface::Create(u);
            updateInterface_->SetVisible(false);
        }
    Vesk::NodeParams ip;
    ip.id = "interfaces";
    ip.parent = root_;
    interfaces_ = Vesk::Node::Create(ip);
    if (def_.withInterface) {
        MakeInterface();
        // Games with other players wait for them first.
        if (interface_ && def_.gameType != "single") interface_->ShowWaitingPlayersText(tasks_);
        MakePauseInterface();
    }
    // Built only with a race interface. Without one results_ stays null, which is why its users
    // test it first.
    if (interface_) MakeResults();
    // Baskets caught are counted in the save data, by the track's identifier.
    if (def_.track) {
        const Vesk::Globals& g = Vesk::G();
        // The identifier joins area and track with an underscore, for example "Beach_Track2".
        // Finish builds its key into the identifier table the same way, so the two must change
        // together.
        contacts_.SetBasketTally({g.data, g.GUIDS, def_.track->GetAreaUid() + "_" + def_.track->GetTrackUid(),
                                  g.achievements.get(), [] { Vesk::WriteSaveData(Vesk::G().data); }});
    }
    // The handlers capture this, so the destructor replaces them with empty ones before the world
    // is released. They are set after the track and the player are in place.
    if (def_.world)
        def_.world->SetContactHandlers(
            {[this](const Vesk::platform::PhysicsContact& c) { return contacts_.Begin(c); },
             [this](const Vesk::platform::PhysicsContact& c) { contacts_.PostSolve(c); },
             [this](const Vesk::platform::PhysicsContact& c) { contacts_.Separate(c); }});

    // Started near the end, when the scene they use has been built. Update does not resume tasks_
    // while the gate is closed, so the entrance waits for the gate.
    tasks_.Start("CreateParticipants", CreateParticipants(this));
    tasks_.Start("birds", Birds(this));
    MakeStartGate(startSeconds);
    Vesk::RaceDevelopment::Publish(def_.track, player_.get(), interface_);
    Log("Constructed PlayState");
}

// Needs root_ as its parent. Without a dispatcher the layer still exists but no input arrives;
// that leaves Touch to be called directly.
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
    // The listeners capture this. Their ids are kept so that the destructor can take them out of
    // the dispatcher, which outlives the race.
    listeners_.push_back(dispatcher->AddTouchListener(std::move(touch), inputLayer_));
    Vesk::KeyListener keys;
    keys.onPressed = [this](const Vesk::KeyEvent& key) {
        if (key.key == Vesk::KeyCode::Space) Touch();
    };
    listeners_.push_back(dispatcher->AddKeyListener(std::move(keys), inputLayer_));
}

// Gives one view per runner, found by the runner's address, so the interface sees the same object
// at the start, at the finish and when a runner is dropped. The colour counts only in the call
// that creates the view; later callers pass an empty one.
std::shared_ptr<Vesk::RaceRunnerView> PlayState::ViewOf(const RaceRunnerPtr& runner,
                                                        const std::string& colour) {
    for (const auto& [r, view] : views_)
        if (r == runner.get()) return view;
    views_.emplace_back(runner.get(), std::make_shared<RunnerView>(runner, colour));
    return views_.back().second;
}

void PlayState::MakeInterface() {
    auto description = Vesk::Interface::LoadDescription("data/game/res/gameInterface/game-interface.xml");
    // interface_ stays null and the race goes on without a display. Clock, countdown and skip have
    // their own path for that case.
    if (!description) {
        Log("RACE: no race interface");
        return;
    }
    Vesk::GameInterfaceParams p;
    p.xml = description->document_element();
    p.parent = interfaces_;
    p.playerPointer = ViewOf(player_, RaceEntrance::Colour(1).color);
    // The HUD starts with what the player carries at the start.
    p.displayScore = std::to_string(player_->GetScore());
    if (def_.track) {
        p.areaUid = def_.track->GetAreaUid();
        p.trackUid = def_.track->GetTrackUid();
    }
    p.updateCoroutines = &tasks_;
    p.participantsNumber = participantCount_;
    p.gameType = def_.gameType;
    p.touchEventForButtons = [this](int tag, Vesk::Button&) { ButtonAction(tag); };
    interface_ = Vesk::GameInterface::Create(p);
    interface_->AddParticipant(p.playerPointer);
    // The boost button, the gauge and the basket follow the player's boosts and hits.
    if (auto* runner = dynamic_cast<Vesk::PhysicsRunner*>(player_.get()))
        runner->SetDisplay(interface_.get());
}

void PlayState::MakeResults() {
    Vesk::Globals& g = Vesk::G();
    RaceResults::Def r;
    r.gameType = def_.gameType;
    if (def_.track) {
        r.areaUid = def_.track->GetAreaUid();
        r.trackUid = def_.track->GetTrackUid();
        r.track = def_.track;
    }
    Vesk::NodeParams sp;
    sp.id = "results";
    sp.parent = root_;
    sp.localZ = 12;
    r.screens = Vesk::Node::Create(sp);
    r.cardLift = kCardLift;
    r.cardScale = kCardScale;
    // A card hangs over its runner wherever the track's camera shows the runner.
    r.toScreen = [weak = std::weak_ptr<Vesk::Track>(def_.track)](double x, double y, double& px, double& py) {
        auto track = weak.lock();
        auto camera = track ? track->GetRaceCamera() : nullptr;
        auto gameplay = track ? track->GetLayer("Gameplay") : nullptr;
        if (!camera || !gameplay) return false;
        Vesk::Affine toScreen;
        if (!camera->PlaneTransform(Vesk::Units::ToNormalized(gameplay->GetPixelZ()), toScreen)) return false;
        // The transform on the right applies first: a point in track units becomes pixels, then
        // moves from the layer into its parent, then onto the screen.
        const Vesk::Vec2 p = (toScreen * gameplay->NodeToParentTransform())
                                 .Apply({Vesk::Units::ToPixels(x), Vesk::Units::ToPixels(y)});
        px = p.x;
        py = p.y;
        return true;
    };
    r.data = g.data;
    r.guids = g.GUIDS;
    r.runStore = def_.runStore;
    r.runSaveSettings = def_.runSaveSettings;
    r.achievements = g.achievements.get();
    r.leaderboards = g.gssService.get();
    r.ads = g.ads.get();
    // The result buttons go through ButtonAction with the same tags as the race interface, so
    // leaving and restarting follow one path.
    r.actions.exit = [this] { ButtonAction(2); };
    r.actions.rematch = [this] { ButtonAction(3); };
    r.actions.next = [this] { ButtonAction(6); };
    // A skip can come from this state or from the interface, and either one counts. Clearing must
    // therefore reset both, or the next question would still be answered with yes.
    r.skip = [this] { return skip_ || (interface_ && interface_->GetSkip()); };
    r.clearSkip = [this] {
        skip_ = false;
        if (interface_) interface_->SetSkip(false);
    };
    r.setSkipButtonVisible = [this](bool visible) {
        if (!interface_) return;
        if (auto skip = interface_->GetButtonByName("skip")) skip->SetVisible(visible);
        if (!visible) interface_->HideSkipPreRaceLabel(tasks_);
    };
    r.hideRacetrack = [this] {
        if (!interface_) return;
        if (auto strip = interface_->GetSpriteByName("racetrack"))
            Vesk::Transition::EaseOutQuad(tasks_, "hideRacetrack", strip, "y", 1.5 * Vesk::Units::GetTop(),
                                          1000);
    };
    r.hidePauseButton = [this] {
        if (!interface_) return;
        if (auto pause = interface_->GetButtonByName("pauseMenu")) pause->SetVisible(false);
    };
    r.rewardBase = def_.rewardBase;
    r.areaNameKey = def_.areaNameKey;
    r.trackNameKey = def_.trackNameKey;
    r.noNextTrack = def_.noNextTrack;
    results_ = std::make_unique<RaceResults>(std::move(r), tasks_);
    // The player is the first runner the results know; StartRun adds the opponents once they stand
    // at the line.
    results_->AddRunner(player_);
}

void PlayState::StartResults() {
    if (!results_) return;
    std::vector<const RaceRunner*> order;
    // Takes the runners in the order of the time-sorted cards and passes over cards without a
    // runner.
    for (const Vesk::FinishCard& card : finish_.GetTimeSortedGameInterfaces())
        if (card.runner) order.push_back(static_cast<const RaceRunner*>(card.runner));
    results_->Start(order);
}

PlayState::~PlayState() {
    // Cleared only if it still points to this race. After a restart the next race may have
    // installed its own generator already, and that one has to stay.
    if (Vesk::TrackScripts::RaceRandom() == &random_) Vesk::TrackScripts::SetRaceRandom(nullptr);
    // The coroutines hold this state as a plain pointer and use the nodes, so they go before
    // anything they touch.
    tasks_.Clear();
    gateTasks_.Clear();
    if (Vesk::EventDispatcher* dispatcher = Vesk::Services().dispatcher)
        for (unsigned id : listeners_) dispatcher->RemoveListener(id);
    // The nodes go first and take their bodies out of the world; then the world itself, which no
    // new body may reach afterwards.
    results_.reset();
    interface_.reset();
    pauseInterface_.reset();
    updateInterface_.reset();
    loadingScreen_.reset();
    interfaces_.reset();
    ball_ = Vesk::RaceBall();
    thrown_.clear();
    opponents_.clear();
    views_.clear();
    ReleaseRootNode();
    root_.reset();
    inputLayer_.reset();
    if (def_.world) {
        // The handlers are emptied first, so that removing bodies cannot call back into a state
        // being destroyed. The bodies of the track and the player are then taken out while the
        // world still exists, and last the world is disconnected.
        def_.world->SetContactHandlers({});
        if (def_.track) Vesk::Physics::DestroyBodies(*def_.track);
        if (auto* r = dynamic_cast<Vesk::PhysicsRunner*>(player_.get()))
            Vesk::Physics::DestroyBodies(*r->GetPlayer());
        Vesk::Physics::ConnectWorld(nullptr);
    }
    def_.track.reset();
    def_.world.reset();
    Log("~~~~~~~~~PlayState.__destructor ~~~~~~~~~");
}

void PlayState::AttachFigure(const RaceRunnerPtr& runner) {
    auto gameplay = def_.track ? def_.track->GetLayer("Gameplay") : nullptr;
    // Does nothing without a Gameplay layer to draw in, or for a runner that is not a course
    // runner and so brings its own node.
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
        // The figure does not own its runner, so one whose runner is gone is simply left where it
        // stands.
        auto runner = f.runner.lock();
        if (!runner) continue;
        f.node->SetX(runner->GetX());
        f.node->SetY(runner->GetY());
        const auto* course = dynamic_cast<const TrackRunner*>(runner.get());
        // The tests run from strongest to weakest: a finished runner shows its victory even while
        // it walks to its place, and one in the air shows its jump even in the race.
        std::string animation = "idle";
        if (runner->HasFinished())
            animation = "victory";
        else if (course && !course->IsOnGround())
            animation = "jump";
        else if (runner->IsWalking() || raceState_ == "race")
            animation = "run";
        // Set only on a change, since setting an animation starts it from its beginning. The jump
        // is the one that does not loop.
        if (animation != f.animation) {
            f.node->SetAnimation(0, animation, animation != "jump");
            f.animation = animation;
        }
    }
}

RaceRunnerPtr PlayState::MakeRunner(const TrackRunner::Def& def) {
    // The factory may decline by returning null, in which case the plain course runner is made
    // after all.
    if (def_.makeRunner) {
        if (RaceRunnerPtr runner = def_.makeRunner(def)) return runner;
    }
    return std::make_shared<TrackRunner>(def);
}

// Builds the name from area, track and phase: Beach, Track2 and "PreRace" give
// "TrackBeachTrack2PreRace". Without a track it is just "TrackPreRace". The selected character
// goes along as the dimension.
void PlayState::Screen(const std::string& suffix) const {
    std::string name = "Track";
    if (def_.track) name += def_.track->GetAreaUid() + def_.track->GetTrackUid();
    const Vesk::TablePtr& data = Vesk::G().data;
    const std::string character = data ? data->GetText("selectedCharacterId") : "";
    Vesk::platform::GetAnalytics().ScreenNameWithDimension(name + suffix, 1, character);
}

void PlayState::Start() {
    Log("RACE: start " + def_.gameType);
    // The track script's random schedules come from this race's seeded generator.
    Vesk::TrackScripts::SetRaceRandom(&random_);
    Screen("PreRace");
    // The player walks to the top place of the entrance stack: the start line.
    player_->WalkTo(entityXStack_.back(), 2000);
    // Taken off the stack so that the first opponent gets the next place and not the player's.
    entityXStack_.pop_back();
    // The first race on the beach's second track unlocks the ball for every track.
    const Vesk::Globals& g = Vesk::G();
    if (def_.track && def_.track->GetAreaUid() == "Beach" && def_.track->GetTrackUid() == "Track2" &&
        g.data && g.GUIDS) {
        Vesk::TablePtr ballMode = g.GUIDS->GetTable("unlock_ball");
        Vesk::TablePtr here = g.GUIDS->GetTable("Beach_Track2_ballUnlock");
        Vesk::TablePtr unlock = g.data->Ensure("guids")->Ensure("unlock");
        // Nothing is written unless both entries exist in the identifier table and the first one
        // is not yet marked as unlocked. The save follows at once, before the animation.
        if (ballMode && here && !unlock->GetBool("guid_" + ballMode->GetText("guid"))) {
            unlock->Set("guid_" + here->GetText("guid"), true);
            Vesk::WriteSaveData(g.data);
            Log("RACE: ball mode unlocked");
            if (interface_) interface_->AnimateBallModeUnlock(g.data, g.GUIDS);
        }
    }
}

void PlayState::Stop() {
    if (Vesk::TrackScripts::RaceRandom() == &random_) Vesk::TrackScripts::SetRaceRandom(nullptr);
    // A restart keeps the room, because the same group may race again. RestartPlayState has
    // already left it where a new match is wanted.
    if (!restarted_) {
        roomLeaved_ = true;
        LeaveTheRoom();
    }
    tasks_.Clear();
    gateTasks_.Clear();
    if (Vesk::Audio* audio = Sound()) {
        audio->StopMusic();
        audio->StopSounds();
    }
    if (const auto& modifier = Vesk::G().timeModifier) modifier->Reset();
    // The menus run at the game's own frame rate again, with variable frame time.
    if (const Vesk::TablePtr& global = Vesk::G().global; global && global->Get("fps").IsNumber())
        Vesk::EngineAccess::SetVariableDeltaTime(global->GetNumber("fps"));
    Log("RACE: stopped");
}

void PlayState::Pause() {
    // EnemyTracker watches this flag. Once it is set, it stops waiting for the remote player's
    // record.
    roomLeaved_ = true;
    if (!restarted_) LeaveTheRoom();
    if (Vesk::Audio* audio = Sound()) audio->PauseMusic();
    if (const auto& modifier = Vesk::G().timeModifier) modifier->Reset();
    Log("RACE: paused");
}
// A restarting race skips this, so that the room survives for the next one.
void PlayState::ApplicationEnteredBackground() {
    if (restarted_) return;
    roomLeaved_ = true;
    LeaveTheRoom();
}

// A single race can simply go on. Online, a race that has not reached "postRace" is ended with an
// error message.
void PlayState::ApplicationEnteredForeground() {
    // The others raced on meanwhile: an unfinished online race cannot go on.
    if (def_.gameType != "single" && raceState_ != "postRace")
        StopPlayStateWithError("Unable to continue running.");
}

void PlayState::Resume() {
    // Start installed this generator, but another state may have changed it in between, so it is
    // set again for the track's scripts.
    Vesk::TrackScripts::SetRaceRandom(&random_);
    if (Vesk::Audio* audio = Sound()) audio->ResumeMusic();
    if (const auto& modifier = Vesk::G().timeModifier) modifier->Reset();
    Log("RACE: resumed");
}

// Sound --------------------------------------------------------------------------------------

const std::vector<std::string>& PlayState::Sounds() {
    static const std::vector<std::string> sounds = {
        "data/game/sounds/achievement.mp3", "data/game/sounds/ball.mp3", "data/game/sounds/birds1.mp3",
        "data/game/sounds/birds2.mp3", "data/game/sounds/ingredient.mp3"};
    return sounds;
}

// Null when the game has no audio, so callers test it before use.
Vesk::Audio* PlayState::Sound() const {
    return Vesk::G().audio.get();
}

void PlayState::MakeAudio() {
    Vesk::Audio* audio = Sound();
    if (!audio) return;
    audio->LoadMusic({kMusic});
    audio->LoadSound(Sounds());
    // Every race starts its tune from the top; it waits, paused, for the walk to the start line.
    audio->RestartMusic(kMusic, true);
    // StartRun resumes the music when the runners are called to the line.
    audio->PauseMusic();
}

void PlayState::PlaySound(const std::string& file) {
    if (Vesk::Audio* audio = Sound()) audio->PlaySound(file);
}

bool PlayState::IsMuted() const {
    if (Vesk::Audio* audio = Sound()) return audio->IsMuted();
    return mutedWithoutAudio_;
}

void PlayState::SetMuted(bool muted) {
    // Remembered even when there is an audio object. IsMuted falls back to this value if there is
    // none, so the mute button still toggles.
    mutedWithoutAudio_ = muted;
    Log(std::string("RACE: sound ") + (muted ? "off" : "on"));
    if (Vesk::Audio* audio = Sound()) {
        if (muted)
            audio->Mute();
        else
            audio->SetDefaultAudio();
    }
}

Task PlayState::Birds(PlayState* self) {
    // Now and then a bird, until the runners go to the start line.
    std::uniform_real_distribution<double> wait(6000, 15000);
    std::uniform_int_distribution<int> which(1, 2);
    int bird = which(self->random_);
    double count = 0;
    for (;;) {
        co_await Yield();
        // The threshold is drawn anew in each frame, so a bird sings in the first frame whose draw
        // does not exceed the time gathered: no earlier than 6 s and by 15 s at the latest. At 7 s
        // the chance is 1000 out of 9000, about 11 percent per frame. The loop has no end of its
        // own; StartRun removes the task.
        if (count < wait(self->random_)) {
            count += Vesk::Delta();
            continue;
        }
        self->PlaySound("data/game/sounds/birds" + std::to_string(bird) + ".mp3");
        bird = which(self->random_);
        count = 0;
    }
}

// Pause interface and start gate ---------------------------------------------------------------

void PlayState::MakePauseInterface() {
    auto description = Vesk::Interface::LoadDescription("data/game/res/gameInterface/pause-interface.xml");
    if (!description) {
        Log("RACE: no pause interface");
        return;
    }
    Vesk::PauseInterfaceParams p;
    p.xml = description->document_element();
    p.parent = interfaces_;
    // The panel hides itself on resume; restart and exit end the race, and the panel with it.
    p.onResume = [this] {
        pauseVisible_ = false;
        Log("RACE: resume");
        Screen(raceState_ == "preRace" ? "PreRace" : raceState_ == "race" ? "Race" : "PostRace");
    };
    p.onRestart = [this] { RestartPlayState(); };
    p.onExit = [this] { Leave("exit"); };
    p.isMuted = [this] { return IsMuted(); };
    p.setMuted = [this](bool muted) { SetMuted(muted); };
    pauseInterface_ = Vesk::PauseInterface::Create(p);
}

// The panel knows best whether it is shown, as it can hide itself. The flag stands in when no
// panel was built.
bool PlayState::IsPauseVisible() const {
    return pauseInterface_ ? pauseInterface_->IsShown() : pauseVisible_;
}

// Uses the loading screen as the gate when it can be built, and a plain waiting task otherwise;
// the return keeps the two from running together. Both run in gateTasks_, because tasks_ is not
// resumed before the gate opens and a gate task in there would wait for itself.
void PlayState::MakeStartGate(double startSeconds) {
    if (def_.withInterface)
        if (auto description =
                Vesk::Interface::LoadDescription("data/game/res/loading-screen/loading-screen.xml")) {
            Vesk::LoadingScreenParams p;
            p.xml = description->document_element();
            p.parent = root_;
            p.localZ = 13;
            p.coroutinesTable = &gateTasks_;
            // The game's services: the video offer goes through the game's ad manager.
            p.services = Vesk::LoadingScreen::GameServices();
            // startSeconds was read from the same clock, so the screen's count stays consistent
            // when a definition supplies its own.
            if (def_.wallSeconds) p.services.wallSeconds = def_.wallSeconds;
            loadingScreen_ = Vesk::LoadingScreen::Create(p);
            loadingScreen_->SetWaitingGameStart(def_.gameType, gateTasks_, startSeconds);
            // A race that no one starts by the button (the tools, the tests) lets itself begin.
            if (def_.autoStart) loadingScreen_->StartGame();
            return;
        }
    gateTasks_.Start("WaitingGameStart", WaitingGameStart(this));
}

// Serves both kinds of gate: the flag is read by WaitingGameStart, the call goes to the loading
// screen.
void PlayState::PressStart() {
    startPressed_ = true;
    if (loadingScreen_) loadingScreen_->StartGame();
}

Task PlayState::WaitingGameStart(PlayState* self) {
    // A single race shows its loading screen for a while and waits for the start button;
    // the other types pass through at once.
    const double hold = self->def_.gameType == "single" ? self->def_.gateMs : 100;
    // A single race has to meet both conditions, so pressing start early does not shorten the
    // hold, and a finished hold still waits for the button unless autoStart is set. For other
    // types 100 ms of frame time is enough.
    while (self->gateMs_ < hold ||
           (self->def_.gameType == "single" && !self->def_.autoStart && !self->startPressed_)) {
        co_await Yield();
        self->gateMs_ += Vesk::Delta();
    }
    self->gateTasks_.Remove("WaitingGameStart");
}

// Waits for `ms` of frame time or until a skip. If a skip is already set it returns without giving
// up a frame, so a chain of such waits collapses at once.
Task PlayState::WaitOrSkip(PlayState* self, double ms) {
    double waited = 0;
    while (waited < ms && !self->GetSkip()) {
        co_await Yield();
        waited += Vesk::Delta();
    }
}

// Leads the race from the opened gate to the countdown. The steps depend on their order: the
// handshake may replace the player list, the list decides how many bots are needed, and each
// arrival takes a place and perhaps a run from the stores.
Task PlayState::CreateParticipants(PlayState* self) {
    if (self->IsOnline()) {
        if (self->def_.gameType == "quick") co_await QuickHandshake(self);
        // The room is sound: the race goes into its pre-race phase and streams its data.
        Vesk::RoomService& room = self->def_.rooms->Service();
        // The handshake may have left the room. Then no state is set and no data is sent, and the
        // race goes on with recordings.
        if (room.IsUsable()) {
            room.SetRoomState(Vesk::RoomService::RoomState::PreRace);
            room.StartBroadcastingUnreliableRaceData();
            Log("RACE: room ready, race data on");
        }
    }
    // The first race teaches the controls first; the entrance goes on underneath.
    const Vesk::TablePtr& data = Vesk::G().data;
    Vesk::TablePtr player = data ? data->GetTable("player") : nullptr;
    Vesk::TablePtr tutorials = player ? player->GetTable("tutorials") : nullptr;
    if (self->def_.gameType == "single" && tutorials && tutorials->GetBool("gamePlay"))
        self->PlayTutorialGamePlay();
    // With a tutorial up, the entrance neither waits for the player's walk nor offers the skip.
    // The wait for the tutorial itself comes after the opponents have walked in.
    if (!self->tutorial_) {
        while (self->player_->IsWalking()) co_await Yield();
        if (self->def_.gameType == "single") {
            Log("RACE: skip label shown");
            if (self->interface_) self->interface_->ShowSkipPreRaceLabel(self->tasks_);
        }
    }
    Log("RACE: ready");
    if (self->interface_) self->interface_->ShowReadyText(self->tasks_);
    // Bots for the places left, as many as there are runs to replay.
    std::vector<Entry> entries = self->def_.players;
    const bool bots = self->def_.gameType == "single" || self->def_.gameType == "quick";
    if (bots) {
        // With one player, two saved runs and four places wanted, three can run, so the count
        // drops to 3. Without this cut a bot would be planned that has nothing to replay.
        const int available = static_cast<int>(entries.size() + self->savedRuns_.size());
        self->participantCount_ = std::min(self->participantCount_, available);
        std::set<std::string> taken;
        // Keeps a bot from wearing a character that is already in the race.
        for (const Entry& e : entries) taken.insert(e.characterId);
        if (self->def_.characters) {
            const int places = self->participantCount_ - static_cast<int>(entries.size());
            for (const auto& c : RaceEntrance::PickBotCharacters(*self->def_.characters, taken, places))
                entries.push_back({c->GetName(), c->GetId(), false, c});
        } else {
            for (const std::string& c : self->def_.botCharacters) {
                if (static_cast<int>(entries.size()) >= self->participantCount_) break;
                // insert reports false for a character that is already taken, so duplicates in the
                // list are passed over without using up a place.
                if (taken.insert(c).second) entries.push_back({c, c, false});
            }
        }
        // Shrinks again when there were fewer free characters than places, because the finish must
        // not wait for runners that do not exist.
        self->participantCount_ = std::min<int>(self->participantCount_, static_cast<int>(entries.size()));
    }
    co_await Yield();
    // Starts at 1, because entry 0 is the local player, who is on the track already.
    for (std::size_t k = 1; k < entries.size() && static_cast<int>(k) < self->participantCount_; ++k) {
        co_await WaitOrSkip(self, RaceEntrance::NextArrivalWait(self->random_));
        const Entry& entry = entries[k];
        std::optional<RunForBot> run;
        // A remote player the room no longer lists runs a recorded run instead.
        const bool mirrored = entry.remote && self->IsOnline() &&
                              self->def_.rooms->Service().GetRealTimeParticipants().count(entry.gssId) > 0;
        // Each run drawn is taken out of savedRuns_, so no two bots here replay the same one. When
        // none is left the remaining entries are dropped. The list in def_.runs stays whole for
        // SynchronizedStart.
        if (!mirrored) {
            const int i = RaceEntrance::DrawRun(self->random_, self->savedRuns_.size());
            if (i < 0) break;
            run = self->savedRuns_[static_cast<std::size_t>(i)];
            self->savedRuns_.erase(self->savedRuns_.begin() + i);
        }
        // With no place left on the stack, the opponent walks to the start line itself.
        const double place = self->entityXStack_.empty() ? self->startX_ : self->entityXStack_.back();
        if (!self->entityXStack_.empty()) self->entityXStack_.pop_back();
        self->AddOtherParticipant(entry, run ? &*run : nullptr, place);
    }
    // The countdown must not begin while someone still walks in, so the player and the opponents
    // are both asked. After them a running tutorial is waited for.
    auto walking = [self] {
        if (self->player_->IsWalking()) return true;
        return std::any_of(self->opponents_.begin(), self->opponents_.end(),
                           [](const RaceRunnerPtr& o) { return o->IsWalking(); });
    };
    while (walking()) co_await Yield();
    while (self->tutorial_ && self->tutorial_->IsRunning()) co_await Yield();
    co_await StartRun(self);
    // A skip used to shorten the entrance must end here. Left on, it would give the opponents of a
    // single race their recorded results as soon as the player finishes.
    self->SetSkip(false);
    self->tasks_.Remove("CreateParticipants");
}

void PlayState::AddOtherParticipant(const Entry& entry, const RunForBot* run, double placeX) {
    TrackRunner::Def p;
    p.name = entry.name;
    p.characterId = entry.characterId;
    p.opponent = true;
    p.x = spawnX_;
    // The offset depends on how many opponents came before, so they stand one behind another and
    // not on the same line.
    p.y = player_->GetY() + RaceEntrance::OpponentYOffset(static_cast<int>(opponents_.size()));
    p.groundY = p.y;
    if (run) {
        p.replay = run->frames;
        p.replayTime = run->time;
        p.replayScore = run->score;
    }
    RaceRunnerPtr opponent;
    std::shared_ptr<Vesk::RealTimeParticipant> record;
    if (entry.remote && IsOnline()) {
        const auto& participants = def_.rooms->Service().GetRealTimeParticipants();
        if (auto it = participants.find(entry.gssId); it != participants.end()) record = it->second;
    }
    // Recorded frames or a live record from the room call for an EnemyRunner, unless a runner
    // factory was given. The rest become whatever MakeRunner returns, described by `p`.
    if (!def_.makeRunner && ((run && run->frames) || record)) {
        // The replay consumes its frames: every race gets its own copy.
        Vesk::EnemyParams e;
        e.gssParticipant = record;
        e.id = entry.name;
        e.characterId = entry.characterId;
        e.x = p.x;
        e.y = p.y;
        e.yDiff = RaceEntrance::OpponentYOffset(static_cast<int>(opponents_.size()));
        // `run` points to a local of the caller and is valid only during this call. The frames are
        // copied into a new object that the opponent owns.
        if (run && run->frames)
            e.savedRun = std::make_shared<Vesk::SavedRun>(std::make_shared<Vesk::RunFrames>(*run->frames),
                                                          "bot", run->score, run->time);
        e.cameraMask = Vesk::Physics::kTrackCameraFlag;
        // The k-th entry of the players list wears the k-th colour (the player is the first).
        const RaceEntrance::RunnerColour& colour =
            RaceEntrance::Colour(static_cast<int>(opponents_.size()) + 2);
        e.color = colour.color;
        e.indicatorRect = colour.rect;
        auto gameplay = def_.track ? def_.track->GetLayer("Gameplay") : nullptr;
        e.parent = gameplay ? Vesk::NodePtr(gameplay) : root_;
        // Opponents are drawn as their character, at the course runners' figure scale.
        e.json = "data/game/res/" + entry.characterId + ".json";
        e.atlas = "character-atlas.atlas";
        if (entry.character) {
            if (!entry.character->GetJsonFile().empty()) e.json = entry.character->GetJsonFile();
            if (!entry.character->GetAtlasFile().empty()) e.atlas = entry.character->GetAtlasFile();
            e.indicatorCoordinates = entry.character->GetIndicatorCoordinates();
        }
        // Behind the player and behind the opponents that came before, however close the replay
        // runs to them (a replay of the player's own run lies right under the player).
        if (gameplay && def_.track->GetCharactersNode())
            e.localZ = def_.track->GetCharactersLocalZ() - 1 - static_cast<double>(opponents_.size());
        if (gameplay) e.scale = kFigureScale;
        // Its jumps are heard near the player.
        auto playerNode = [this]() -> const Vesk::Node* {
            // The node is looked up at each call: the runner with a body has its own, a course
            // runner is found through its figure. Null means there is nothing to measure the
            // distance from.
            if (auto* r = dynamic_cast<Vesk::PhysicsRunner*>(player_.get())) return r->GetPlayer().get();
            for (const Figure& f : figures_)
                if (f.runner.lock() == player_) return f.node.get();
            return nullptr;
        };
        opponent = std::make_shared<Vesk::EnemyRunner>(Vesk::Enemy::Create(e), tasks_, finishX_, entry.name,
                                                       entry.characterId, playerNode);
    } else {
        opponent = MakeRunner(p);
        AttachFigure(opponent);
    }
    opponent->WalkTo(placeX, RaceEntrance::WalkInMs(GetSkip()));
    // Added last on purpose. Until here the size of opponents_ is the number of earlier opponents,
    // which sets the offset, the colour and the depth of this one.
    opponents_.push_back(opponent);
    Log("RACE: opponent " + entry.name);
}

void PlayState::PlayTutorialGamePlay() {
    Vesk::GamePlayTutorialParams p;
    p.parent = root_;
    p.tasks = &tasks_;
    p.description = def_.tutorialScreen;
    // Captures nothing and reads the global save data, so it does not depend on this state still
    // being there. Storing false keeps the lesson from coming up in the next single race.
    p.onDone = [] {
        const Vesk::TablePtr& data = Vesk::G().data;
        if (!data) return;
        data->Ensure("player")->Ensure("tutorials")->Set("gamePlay", false);
        Vesk::WriteSaveData(data);
    };
    tutorial_ = Vesk::GamePlayTutorial::Create(p);
    // Without the tutorial's screen tutorial_ stays null, and CreateParticipants then takes its
    // ordinary way with the skip offer.
    if (tutorial_) {
        tutorial_->GetInterface()->SetLocalZ(14);
        Log("RACE: tutorial");
    } else {
        Log("RACE: no tutorial screen, racing without the lesson");
    }
}

Task PlayState::StartRun(PlayState* self) {
    // Ends the endless bird task, so the sounds stop before the start.
    self->tasks_.Remove("birds");
    co_await WaitOrSkip(self, 2000);
    if (self->def_.track && !self->def_.track->GetLayer("Gameplay"))
        throw Vesk::Error("The Gameplay layer is nil.");
    Log("RACE: get set");
    // MakeAudio left the tune paused at its beginning, so it is first heard here.
    if (Vesk::Audio* audio = self->Sound()) audio->ResumeMusic();
    if (self->interface_) {
        self->interface_->ShowGetSetText(self->tasks_);
        self->interface_->HideSkipPreRaceLabel(self->tasks_);
        self->interface_->ShowBoostButton(self->tasks_);
    }
    for (const RaceRunnerPtr& o : self->opponents_) {
        o->WalkTo(self->startX_, RaceEntrance::WalkToStartMs(self->GetSkip()));
        o->HideNameLabel();
    }
    // With nobody walking to the line, this pause keeps the start from following straight on the
    // call to get set.
    if (self->opponents_.empty()) co_await WaitOrSkip(self, 2000);
    // The camera's move to the start line; the runners' cards wait for it and for the walkers.
    if (self->def_.track)
        if (const auto& camera = self->def_.track->GetRaceCamera())
            camera->MoveToStartLine(self->tasks_, self->player_->GetX());
    double moved = 0;
    auto walking = [self] {
        return std::any_of(self->opponents_.begin(), self->opponents_.end(),
                           [](const RaceRunnerPtr& o) { return o->IsWalking(); });
    };
    // Both conditions must be met: two seconds for the camera's move and no opponent still
    // walking. A walk of 3 s therefore holds the start for 3 s, while a short one still waits out
    // the two.
    while (moved < 2000 || walking()) {
        co_await Yield();
        moved += Vesk::Delta();
    }
    // Registers each opponent with the finish handling, the interface and the results in the same
    // order. Colour i + 2 matches the one given in AddOtherParticipant, as colour 1 belongs to the
    // player.
    for (std::size_t i = 0; i < self->opponents_.size(); ++i) {
        const RaceRunnerPtr& o = self->opponents_[i];
        self->finish_.AddParticipant(o.get(), Vesk::FinishHandling::LabelName(o->GetName()),
                                     o->GetCharacterId(), true);
        if (self->interface_)
            self->interface_->AddParticipant(
                self->ViewOf(o, RaceEntrance::Colour(static_cast<int>(i) + 2).color));
        if (self->results_) self->results_->AddRunner(o);
    }
    // Runs after the last opponent is registered, since places still empty by now will not be
    // filled.
    self->finish_.RemoveEmptyScoreInterfaces();
    if (self->interface_) self->interface_->RemoveEmptyScoreInterfaces();
    if (self->IsOnline()) co_await SynchronizedStart(self);
    // A task of its own, so CreateParticipants can end and take its name out of the table while
    // the countdown runs.
    self->tasks_.Start("StartCountdown", StartCountdown(self));
}

Task PlayState::StartCountdown(PlayState* self) {
    // Every word is shown for at least one frame, however long the frames are.
    self->countingDown_ = true;
    if (self->interface_) {
        // The interface shows the words; the race begins with its start word.
        self->interface_->StartCountdown(self->tasks_);
        // Gives the interface one frame before its task is looked up; then this task waits until
        // the words are through.
        co_await Yield();
        while (self->tasks_.Has("DisplayingCountdown")) co_await Yield();
    }
    for (const char* word : {"3", "2", "1"}) {
        // With an interface the words were already shown above, so this count is left at once.
        // Without one each word lasts at least 1000 ms, about three seconds in all.
        if (self->interface_) break;
        Log(std::string("RACE: countdown ") + word);
        double shown = 0;
        do {
            co_await Yield();
            shown += Vesk::Delta();
        } while (shown < 1000);
    }
    Log("RACE: go");
    // While the pause panel is up its own screen name stays reported. Resuming reports the race
    // then.
    if (!self->IsPauseVisible()) self->Screen("Race");
    self->countingDown_ = false;
    self->raceState_ = "race";
    self->raceTimeMs_ = 0;
    // Wall time at the start. Finish compares it with the race clock to measure how far the two
    // have drifted apart.
    self->raceStartTime_ = MonotonicMs();
    for (const RaceRunnerPtr& o : self->opponents_)
        self->tasks_.Start("EnemyTrackerFor" + o->GetCharacterId(), EnemyTracker(self, o));
    self->tasks_.Remove("StartCountdown");
}

// Follows one opponent until it is in, gone or given up. A remote one is first watched through its
// room record; a bot, or a remote one turned into a bot, goes straight to waiting for its own
// finish. The runner is passed by value, so it stays alive as long as this task.
Task PlayState::EnemyTracker(PlayState* self, RaceRunnerPtr opponent) {
    auto* mirror = dynamic_cast<Vesk::EnemyRunner*>(opponent.get());
    std::shared_ptr<Vesk::Enemy> enemy = mirror ? mirror->GetEnemy() : nullptr;
    std::shared_ptr<Vesk::RealTimeParticipant> record = enemy ? enemy->GetGssParticipant() : nullptr;
    if (record && !self->roomLeaved_) {
        // A remote player: its room says when it is in, or that it has gone. One that became a
        // bot meanwhile is followed as a bot at once.
        while (!self->roomLeaved_ && !record->IsFinished() && !record->IsDisconnected() &&
               !enemy->IsChangedToLocal())
            co_await Yield();
        // This side has left the room, so no result will come through it. The task ends without
        // reporting a finish.
        if (self->roomLeaved_ && !enemy->IsChangedToLocal()) {
            self->tasks_.Remove("EnemyTrackerFor" + opponent->GetCharacterId());
            co_return;
        }
        // Gone before reaching the line: the opponent gets no result and its place in the score
        // list is dropped. If it was the last one awaited, the drop completes the race and the
        // final line-up follows.
        if (!enemy->IsChangedToLocal() && record->IsDisconnected() && !record->IsFinished()) {
            enemy->SetFinished();
            Log("RACE: dropped " + opponent->GetName());
            std::optional<bool> all = self->finish_.DropScoreInterface(opponent.get());
            if (self->interface_) self->interface_->DropScoreInterface(self->ViewOf(opponent, ""));
            if (all && *all)
                self->FinalLineUp();
            else if (self->raceState_ == "postRace")
                self->LineUp(*opponent);
            self->tasks_.Remove("EnemyTrackerFor" + opponent->GetCharacterId());
            co_return;
        }
        if (!enemy->IsChangedToLocal()) {
            enemy->SetFinished();
            co_await Yield();
            // A remote runner's time and ingredients come from its record, not from what this
            // device has drawn.
            mirror->SetRemoteResult(record->GetTime(), static_cast<int>(record->GetIngredients()));
        }
    }
    while (!opponent->HasFinished()) co_await Yield();
    Log("RACE: finished " + opponent->GetName() + " " + Ms(opponent->GetFinishTime()) + " ms, " +
        std::to_string(opponent->GetFinishScore()) + " ingredients");
    if (self->def_.onFinish)
        self->def_.onFinish(*opponent, opponent->GetFinishTime(), opponent->GetFinishScore());
    // Told before the finish handling, whose callback may open the results; by then this runner's
    // time and score have to be there.
    if (self->results_)
        self->results_->Finished(*opponent, opponent->GetFinishTime(), opponent->GetFinishScore());
    const bool all =
        self->finish_.EnemyReachedGoal(opponent.get(), opponent->GetFinishTime(), opponent->GetFinishScore(),
                                       [self] { self->SetFinishLineAnimation(self->tasks_); });
    // The view was created in StartRun, so the empty colour has no effect here.
    if (self->interface_) self->interface_->EnemyReachedGoal(self->ViewOf(opponent, ""));
    if (all)
        self->FinalLineUp();
    else if (self->raceState_ == "postRace")
        self->LineUp(*opponent);
    self->tasks_.Remove("EnemyTrackerFor" + opponent->GetCharacterId());
}

void PlayState::Touch() {
    // Input is ignored while the gate is closed and once the race is being left.
    if (leaving_ || !IsGateOpen()) return;
    // The results get the touch first. If they use it, it must not make the runner jump as well.
    if (results_ && results_->Touch()) return;
    player_->Jump();
    // Update resets the jump while the ground flag is set. Left on, it would undo this jump in the
    // next frame, before the physics step has lifted the runner.
    contacts_.SetOnGround(false);
}

void PlayState::ButtonAction(int tag) {
    switch (tag) {
        case 0:
            // Counts only during the race and only when a boost really began, so pressing again
            // during one, or with too few ingredients, logs nothing.
            if (raceState_ == "race" && player_->Boost(kBoostMinus)) Log("RACE: boost");
            break;
        case 1:
            // The race keeps running under the pause panel.
            pauseVisible_ = true;
            if (pauseInterface_) pauseInterface_->Show();
            Log("RACE: pause menu");
            Screen("PauseMenu");
            break;
        case 2:
            Leave("exit");
            break;
        case 6:
            // onNext runs before Leave, and the test keeps a second press from calling it again,
            // since leaving_ is set by then.
            if (!leaving_ && def_.onNext) def_.onNext();
            Leave("exit");
            break;
        case 3:
            RestartPlayState();
            break;
        default:
            break;
    }
}

void PlayState::PauseAction(const std::string& button) {
    // Does the work of the panel's buttons by name. It has no effect while the panel is hidden, so
    // a late call cannot resume or restart a race.
    if (!IsPauseVisible() || leaving_) return;
    if (button == "resume") {
        pauseVisible_ = false;
        if (pauseInterface_) pauseInterface_->Hide();
        Log("RACE: resume");
        Screen(raceState_ == "preRace" ? "PreRace" : raceState_ == "race" ? "Race" : "PostRace");
    } else if (button == "restart") {
        RestartPlayState();
    } else if (button == "mute") {
        SetMuted(!IsMuted());
    } else if (button == "exit") {
        Leave("exit");
    }
}

void PlayState::RestartPlayState() {
    // A quick race looks for a new match; a friends' room stays together.
    if (def_.gameType == "quick") LeaveTheRoom();
    // Set before Leave, because Stop, Pause and the background hook read it to decide whether the
    // room is kept.
    restarted_ = true;
    Leave("restart");
}

// Sets both places that GetSkip reads; changing one alone would leave the other's answer standing.
void PlayState::SetSkip(bool skip) {
    skip_ = skip;
    if (interface_) interface_->SetSkip(skip);
}

bool PlayState::GetSkip() const {
    return skip_ || (interface_ && interface_->GetSkip());
}

void PlayState::StopPlayStateWithError(const std::string& message) {
    Log("RACE: error exit: " + message);
    // The message has three states: absent means no error, a text means it is being shown, and an
    // empty one tells Update to leave. A second error replaces the text but does not start a
    // second wait.
    errorMessage_ = message;
    if (tasks_.Has("StopPlayStateWithError")) return;
    if (interface_) interface_->ShowErrorInterface(tasks_, message);
    tasks_.Start("StopPlayStateWithError", ErrorExit(this));
}

Task PlayState::ErrorExit(PlayState* self) {
    double waited = 0;
    while (waited < 2000) {
        co_await Yield();
        waited += Vesk::Delta();
    }
    // The empty text is the signal for Update to leave. Leaving from there and not from here means
    // the task table is not cleared while this task runs.
    self->errorMessage_ = "";
    self->tasks_.Remove("StopPlayStateWithError");
}

std::string PlayState::RoomErrorText(const std::string& type) {
    static const std::map<std::string, std::string> keys = {
        {"unknown", "95b64c"}, {"host_disconnected", "5e60a5"}, {"not_enough_players", "a146d6"}};
    auto it = keys.find(type);
    // An unknown type is returned as it is, so the text is not empty for it. Without a localizer
    // the key itself is shown.
    if (it == keys.end()) return type;
    const auto& localizer = Vesk::G().localizer;
    return localizer ? localizer->GetString(it->second) : it->second;
}

bool PlayState::IsOnline() const {
    // A single race stays local even when a room service was passed in, so most online steps test
    // this and not the service alone.
    return def_.rooms != nullptr && def_.gameType != "single";
}

// Null for a course runner, which cannot stream a run. Callers test for it.
Vesk::Player* PlayState::OnlinePlayer() const {
    auto* r = dynamic_cast<Vesk::PhysicsRunner*>(player_.get());
    return r ? r->GetPlayer().get() : nullptr;
}

void PlayState::LeaveTheRoom() {
    if (def_.rooms) def_.rooms->Service().LeaveRoom();
    // Leaving the room is not enough: the player would go on updating its race data, so that is
    // switched off as well.
    if (Vesk::Player* player = OnlinePlayer()) player->SetUpdateInRaceData(false);
}

// Waits for the matched players, agrees on the line-up with them and puts the result into
// def_.players. Every failure leaves the room and ends here normally, so the race still takes
// place, against recordings if nobody else is left.
Task PlayState::QuickHandshake(PlayState* self) {
    Vesk::RealTimeRooms& rooms = *self->def_.rooms;
    Vesk::RoomService& room = rooms.Service();
    std::map<std::string, bool> used;
    for (const Entry& e : self->def_.players) used[e.characterId] = true;
    bool givenUp = false;
    if (!room.IsUsable()) {
        Log("CreateParticipants ---1.1 FAILED");
        self->LeaveTheRoom();
        givenUp = true;
    } else {
        double waited = 0;
        while (!room.IsConnectedSetReady()) {
            // Gives up after more than 20 s of frame time without a full set of ready players.
            if (waited > 20000) {
                Log("CreateParticipants ---2.2 NO PLAYERS FOUND");
                self->LeaveTheRoom();
                givenUp = true;
                break;
            }
            // A room that fails while it fills will never be ready.
            if (!room.IsUsable()) {
                Log("CreateParticipants ---1.1 FAILED");
                self->LeaveTheRoom();
                givenUp = true;
                break;
            }
            co_await Yield();
            waited += Vesk::Delta();
        }
    }
    rooms.ClearFriendRoom();
    if (!givenUp) {
        std::vector<Vesk::PlayerEntry> list;
        const Entry& local = self->def_.players.front();
        Vesk::PlayerEntry first;
        first.name = local.name;
        first.character = local.character;
        first.connected = true;
        first.gssId = "";
        list.push_back(first);
        Vesk::RealTimeRooms::Characters characters;
        if (self->def_.characters) characters = *self->def_.characters;
        // The callbacks refer to this local, which lives in the coroutine's frame. They must not
        // be called after this function has ended.
        bool done = false;
        Vesk::RealTimeRooms::Callbacks callbacks;
        callbacks.onFail = [self, &done](const std::string& type) {
            Log("CreateParticipants handshake failed: " + type);
            self->LeaveTheRoom();
            done = true;
        };
        callbacks.onSuccessIsHost = [&room, &done] {
            // The host tells the others that the line-up stands; a guest only notes that it is
            // done.
            room.BroadcastReliableReadyData();
            done = true;
        };
        callbacks.onSuccessNotHost = [&done] { done = true; };
        while (!done) {
            // Tried once per frame until it returns true or a callback has set `done`.
            if (rooms.SetGamePlayers(list, characters, used, callbacks, "quick")) break;
            if (done) break;
            co_await Yield();
        }
        std::vector<Entry> players = {local};
        for (std::size_t i = 1; i < list.size(); ++i) {
            const Vesk::PlayerEntry& p = list[i];
            // Index 0 is the local player, added above. Those without a character and those who
            // declined or left do not run, as in the constructor.
            if (!p.character || p.declined || p.disconnected) continue;
            Entry e{p.name, p.character->GetId(), true, p.character};
            // CreateParticipants and AddOtherParticipant use this id to find the player's live
            // record in the room.
            e.gssId = p.gssId.value_or("");
            players.push_back(e);
            Log("RACE: remote player " + p.name + " (" + e.gssId + ") runs " + e.characterId);
        }
        // `local` refers into this list. Its copy already sits in `players`, and it is not used
        // after the assignment.
        self->def_.players = players;
    }
    if (self->def_.players.size() <= 1) {
        // Nobody to race against: a race against recorded runs.
        if (Vesk::Player* player = self->OnlinePlayer()) {
            player->ChangeToLocal();
            player->SetUpdateInRaceData(false);
        }
        Log("RACE: no remote players, racing against recordings");
    }
}

// Agrees with the remote players on one start moment. Without a remote opponent or a player with a
// body it returns at once, and the countdown follows directly. If the agreement fails, the remote
// opponents are turned into recordings.
Task PlayState::SynchronizedStart(PlayState* self) {
    Vesk::Player* player = self->OnlinePlayer();
    std::vector<Vesk::SyncRunner> others;
    int count = 0;
    std::vector<std::shared_ptr<Vesk::Enemy>> remote;
    for (std::size_t i = 0; i < self->opponents_.size(); ++i) {
        auto* mirror = dynamic_cast<Vesk::EnemyRunner*>(self->opponents_[i].get());
        // Opponents without a mirrored enemy take no part in the timing.
        if (!mirror) continue;
        std::shared_ptr<Vesk::Enemy> enemy = mirror->GetEnemy();
        Vesk::SyncRunner r;
        r.key = "opponent" + std::to_string(i + 1);
        r.participant = enemy->GetGssParticipant();
        // These capture the enemy as a shared pointer, so it outlives the wait. The player's
        // functions below use a plain pointer, which holds as long as player_ does.
        r.getTime = [enemy] { return enemy->GetTime(); };
        r.setTime = [enemy](double t) { enemy->SetTime(t); };
        if (r.participant) {
            ++count;
            remote.push_back(enemy);
        }
        // Bots join the list too, so their times can be set, but `count` covers just those with a
        // record in the room.
        others.push_back(r);
    }
    if (count == 0 || !player) co_return;
    Vesk::SyncRunner own;
    own.key = "player";
    own.participant = player->GetGssParticipant();
    own.getTime = [player] { return player->GetTime(); };
    own.setTime = [player](double t) { player->SetTime(t); };
    const Vesk::StartSynchronizer::Result result =
        co_await Vesk::RealTimeRooms::SynchronizeStartTiming(self->def_.rooms.get(), count, own, others);
    if (result.ok) {
        self->def_.rooms->Service().SetRoomState(Vesk::RoomService::RoomState::InRace);
        Log("RACE: start at " + Vesk::FormatNumber(result.startStamp) + ", reached at " +
            Vesk::FormatNumber(result.reachedAt) + ", the frame before at " + Vesk::FormatNumber(result.frameBefore));
        co_return;
    }
    const std::string text = RoomErrorText(result.error);
    // The remote players become recorded runs.
    for (const auto& enemy : remote) {
        if (!enemy->GetGssParticipant()) continue;
        enemy->ChangeToLocal();
        // Runs not yet used come first. When the entrance has used them up, the full list of the
        // definition is drawn from instead.
        const std::vector<RunForBot>& pool = self->savedRuns_.empty() ? self->def_.runs : self->savedRuns_;
        const int i = RaceEntrance::DrawRun(self->random_, pool.size());
        if (i >= 0 && pool[static_cast<std::size_t>(i)].frames) {
            const RunForBot& run = pool[static_cast<std::size_t>(i)];
            enemy->SetSavedRun(std::make_shared<Vesk::SavedRun>(
                std::make_shared<Vesk::RunFrames>(*run.frames), "bot", run.score, run.time));
        }
    }
    // A friends' race without the friends is ended with a message, while a quick race goes on
    // against the recordings.
    if (self->def_.gameType == "friends" || self->def_.gameType == "invited")
        self->StopPlayStateWithError(text);
    self->LeaveTheRoom();
}

void PlayState::Leave(const std::string& why) {
    // Makes leaving a one-time step: a button, an error and a restart may ask for it in the same
    // frame.
    if (leaving_) return;
    leaving_ = true;
    Log("RACE: leave (" + why + ")");
    tasks_.Clear();
    // The manager keeps the state alive until the end of the frame.
    if (def_.manager) {
        // Popped only when on top, so that a state lying above this one is not removed by mistake.
        if (def_.manager->GetTopGameState() == this) def_.manager->PopGameState();
        def_.manager->DeleteGameState(def_.managerId);
    }
    // Comes after this state is off the stack, so the next race can take its place.
    if (why == "restart" && def_.onRestart) def_.onRestart();
}

void PlayState::Update() {
    // The object still exists until the manager deletes it, but its tasks are cleared and it must
    // not move on.
    if (leaving_) return;
    // Ahead of the gate test, so the room is served while players still look at the loading
    // screen.
    if (def_.rooms) def_.rooms->Update();
    // 1. Before the start the player and the ball are held on the start line's height.
    if (raceState_ == "preRace") {
        player_->SetY(startY_ - 0.2);
        ball_.HoldAt(startY_ + 1);
    }
    // 2. The start gate: only its own tasks run; theirs failing does not stop the race.
    if (!IsGateOpen()) {
        try {
            gateTasks_.ResumeAll();
        } catch (const Vesk::Error& e) {
            Log(std::string("RACE: start gate task failed: ") + e.what());
        }
        if (IsGateOpen()) Log("RACE: gate open");
        // The race's tasks are not run in this frame, even if the gate has just opened; they begin
        // with the next one.
        return;
    }
    if (gateTasks_.Size() > 0) gateTasks_.ResumeAll();
    // 3. The ball rolls no further than 18 ahead of the player.
    const double a = Vesk::Units::GetAspectCoefficient();
    ball_.StopAhead(player_->GetX(), 18 / a);
    // 4. Tasks.
    tasks_.ResumeAll();
    // A task may have left the race; the rest of the frame would then work for a state that is on
    // its way out.
    if (leaving_) return;
    // The race clock starts at 0 in the frame of the start word, then counts frame time. With a
    // race interface its clock is the race's: the runners read the one of the frame before.
    if (interface_) {
        raceTimeMs_ = interface_->GetTime();
    } else if (raceState_ != "preRace") {
        // The flag lets the first frame pass without counting. With frames of 16 ms the clock
        // reads 0, 16, 32.
        if (clockRunning_) raceTimeMs_ += Vesk::Delta();
        clockRunning_ = true;
    }
    // 5. Jump reset while on the ground.
    if (contacts_.OnGround()) player_->ResetJumping();
    // 6.-7. The runners.
    scoreBeforeFrame_ = player_->GetScore();
    player_->Update(raceState_, raceTimeMs_);
    fallOut_->Note(raceState_, raceTimeMs_);
    for (const RaceRunnerPtr& o : opponents_) o->Update(raceState_, raceTimeMs_);
    // The course runner has no body to touch the ball with: running into it kicks it.
    if (raceState_ == "race" && ball_.Exists() && !dynamic_cast<Vesk::PhysicsRunner*>(player_.get()) &&
        !tasks_.Has("ballHit")) {
        const double dx = ball_.GetX() - player_->GetX(), dy = ball_.GetY() - player_->GetY();
        // A kick needs the ball less than 0.8 away along the track and between 0.5 below and 2
        // above the runner. A ball at 10.5 / 1 with the runner at 10 / 0 is inside. The test for
        // "ballHit" above keeps one touch from kicking again in each following frame.
        if (std::fabs(dx) < 0.8 && dy > -0.5 && dy < 2)
            if (auto body = ball_.GetBody()) {
                Log("ball");
                PlaySound("data/game/sounds/ball.mp3");
                // KickBallBody adds its own push on top, so the ball leaves with 5 + 5.29166,
                // about 10.3 units divided by the aspect coefficient.
                KickBallBody(*body, Vesk::Units::ToPixels(5 / a), 0);
            }
    }
    // 8. The race interface.
    if (interface_) interface_->Update(player_->GetScore(), raceState_, kBoostMinus, startX_, finishX_);
    UpdateFigures();
    if (results_) results_->Update();
    const auto& camera = def_.track ? def_.track->GetRaceCamera() : nullptr;
    auto gameplay = def_.track ? def_.track->GetLayer("Gameplay") : nullptr;
    // 9. Before the race the camera keeps the player's height; its x waits for the start line.
    if (raceState_ == "preRace" && camera)
        camera->FollowCamera(player_->GetY(), gameplay ? gameplay->GetY() : 0);
    // 10. In the race: ahead of the player and at its height, the finish, the fall-out.
    if (raceState_ == "race") {
        if (def_.track && !gameplay) throw Vesk::Error("The Gameplay layer is nil.");
        if (camera) {
            camera->SetX(camera->AheadOf(player_->GetX()));
            camera->FollowCamera(player_->GetY(), gameplay ? gameplay->GetY() : 0);
        }
        // Finish changes raceState_ to "postRace", so the fall-out test below has to ask for the
        // state again; a runner that has just finished is not put back onto the track.
        if (player_->GetX() > finishX_) Finish();
        // The fall-out: below the track the runner is put back onto it. The runner with a body
        // comes back where it last stood (it runs without a race interface too).
        if (raceState_ == "race" && player_->GetY() < RaceFallOut::kBelowTrack) {
            bool fell = false;
            if (auto* r = dynamic_cast<Vesk::PhysicsRunner*>(player_.get()))
                fell = r->CheckFallOut(interface_ ? interface_->GetGameBreakerLabel() : nullptr);
            else if (interface_)
                fell = interface_->ShowGameBreakerLabel(tasks_, fallOut_);
            if (fell) {
                Log("RACE: fell out");
                fellOut_ = true;  // the race still counts, but its run is not kept
            }
        }
    } else if (const auto& modifier = Vesk::G().timeModifier) {
        // Outside the race, game time runs at its normal pace, so a change made during the race
        // does not reach the walk-in or the results.
        modifier->Reset();
    }
    // 11. Skip after a single-player finish: every opponent takes its recorded result.
    if (raceState_ == "postRace" && def_.gameType == "single" && GetSkip())
        for (const RaceRunnerPtr& o : opponents_) o->SetFinishedBySaved();
    // 12. The track.
    if (def_.track) def_.track->Update();
    // The physics step; its contact handlers only set flags, scores and tasks for the next frame.
    if (def_.world) {
        // Prepares the contact target for the contacts that the step below is about to report.
        contacts_.NewStep();
        // The frame time is in milliseconds and the world takes seconds: 16 ms become 0.016.
        def_.world->Step(Vesk::Delta() / 1000);
        ball_.Follow();
        // The list holds weak pointers, so nodes removed from the scene are cleared out before the
        // rest follow their bodies.
        std::erase_if(thrown_, [](const std::weak_ptr<Vesk::Node>& n) { return n.expired(); });
        for (const auto& weak : thrown_)
            if (auto node = weak.lock()) Vesk::Physics::FollowBodies(*node);
    }
    // 13. The error exit.
    if (errorMessage_ && errorMessage_->empty()) Leave("error");
}

void PlayState::Finish() {
    // 1. The camera swings to the finish line.
    if (def_.track)
        if (const auto& camera = def_.track->GetRaceCamera()) {
            auto gameplay = def_.track->GetLayer("Gameplay");
            if (gameplay) camera->MoveToFinish(tasks_, finishX_, finishY_, *gameplay);
        }
    // 2.
    raceState_ = "postRace";
    if (IsOnline()) def_.rooms->Service().SetRoomState(Vesk::RoomService::RoomState::PostRace);
    if (def_.track) def_.track->ShowPodium();
    // 3. The track counts as played (the track data must name it in the identifier table).
    Vesk::Globals& g = Vesk::G();
    // Stays empty when the track has no text entry in the identifier table. Then the track is
    // neither marked as played nor is a time sent to a leaderboard.
    std::string trackGuid;
    if (def_.track && g.GUIDS) {
        const std::string key = def_.track->GetAreaUid() + "_" + def_.track->GetTrackUid();
        if (Vesk::TablePtr entry = g.GUIDS->GetTable(key); entry && entry->Get("guid").IsText())
            trackGuid = entry->GetText("guid");
    }
    if (g.data && !trackGuid.empty())
        g.data->Ensure("guids")->Ensure("recentPlayed")->Set("guid_" + trackGuid, true);
    // 4. The ball came in with the player: it shrinks away and the player gets the ball ribbon.
    if (ball_.IsIn(finishX_, player_->GetX())) {
        ball_.Hide(tasks_);
        Log("RACE: ball ribbon");
        if (interface_) interface_->GivePlayerBallRibbon();
        if (results_) results_->GiveBallRibbon();
        if (g.data) Vesk::WriteSaveData(g.data);
    }
    // The finish time is read after this frame's tick, as the HUD shows it.
    const double time = interface_ ? interface_->GetTime() : raceTimeMs_;
    const int score = player_->GetScore();
    player_->SetFinished(time, score);
    // How far the race clock drifted from the wall clock over the race.
    {
        const double real = MonotonicMs() - raceStartTime_;
        const double d = (interface_ ? interface_->GetTime() : time) - real;
        const std::string label = def_.track ? def_.track->GetAreaUid() + def_.track->GetTrackUid() : "";
        // The sign is carried by the name of the timing, as the value sent is positive: a clock 40
        // ms behind gives d = -40 and is reported as 40 under the negative name.
        if (d < 0)
            Vesk::platform::GetAnalytics().UserTiming(
                "TrackRunToleranceNegative", -d, "self.interface_:GetTime() - realTimePassed * -1", label);
        else
            Vesk::platform::GetAnalytics().UserTiming("TrackRunTolerancePositive", d,
                                                      "self.interface_:GetTime() - realTimePassed", label);
    }
    Log("RACE: finished " + player_->GetName() + " " + Ms(time) + " ms, " + std::to_string(score) +
        " ingredients");
    if (def_.onFinish) def_.onFinish(*player_, time, score);
    if (results_) {
        // Comes before the finish handling below, whose callback may open the results and needs
        // this entry to be there.
        results_->Finished(*player_, time, score);
        // A course runner returns its recording here. For the runner with a body the frames of its
        // saved run take over, if there is one.
        std::shared_ptr<Vesk::RunFrames> run = player_->RecordedRun();
        if (auto* physics = dynamic_cast<Vesk::PhysicsRunner*>(player_.get()))
            if (const auto& saved = physics->GetPlayer()->GetSavedRun()) run = saved->GetFrames();
        if (!fellOut_) results_->KeepPlayerRun(run, time, score);
    }
    // Returns true when the last awaited runner is in. The callback cuts the tape, which only the
    // first finisher does.
    const bool all = finish_.DisplayScore(player_.get(), time, score, def_.gameType == "single",
                                          [this] { SetFinishLineAnimation(tasks_); });
    if (interface_) interface_->DisplayScore();
    if (all)
        FinalLineUp();
    else
        LineUp(*player_);
    player_->SetGpgsFinished();
    // The time goes to the track's leaderboard, tagged with the player's name and ingredients.
    if (g.gssService && !trackGuid.empty())
        g.gssService->SubmitScoreByTrackGuid(
            trackGuid, std::round(time),
            Vesk::ScoreMetadata::Compose(player_->GetName(), std::to_string(score)));
    // Left out while the pause panel is up; resuming reports the phase then.
    if (!IsPauseVisible()) Screen("PostRace");
}

void PlayState::LineUp(RaceRunner& runner) {
    // With no place left the runner stays where it stopped.
    if (finishedEnemyXTable_.empty()) return;
    const double slot = finishedEnemyXTable_.front();
    finishedEnemyXTable_.erase(finishedEnemyXTable_.begin());
    // Places are compared in tenths: 12.34 and 12.31 both round to 123, so no walk is started for
    // a difference nobody would see.
    if (std::round(runner.GetX() * 10) != std::round(slot * 10)) runner.WalkTo(slot, 1000);
    runner.SetY(finishY_);
}

void PlayState::FinalLineUp() {
    // A fresh set of places, since LineUp has been using up the other one in order of arrival.
    std::vector<double> slots = RaceEntrance::FinishSlots(finishX_, participantCount_);
    const std::vector<Vesk::FinishCard> cards = finish_.GetTimeSortedGameInterfaces();
    std::size_t k = 0;
    // Goes through the sorted cards backwards: of three runners the last card gets the first
    // place, the middle one the second and the first card the third. It stops when either list
    // runs out.
    for (auto it = cards.rbegin(); it != cards.rend() && k < slots.size(); ++it, ++k) {
        RaceRunner* runner = nullptr;
        // A card carries just a pointer, so its runner is searched for among the player and the
        // opponents. Cards that match none still use up a place.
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

void PlayState::AnimateBasket(int score) {
    if (interface_) interface_->AnimateBasket(tasks_, score);
}

void PlayState::ThrowIngredients(int lost, Point from) {
    Log("RACE: lost " + std::to_string(lost));
    auto gameplay = def_.track ? def_.track->GetLayer("Gameplay") : nullptr;
    // Without a layer to draw in or a world to fly in there is nothing to throw; the loss itself
    // has been booked already.
    if (!gameplay || !def_.world || lost <= 0) return;
    const double a = Vesk::Units::GetAspectCoefficient();
    // The current world's ingredients, one of the first five of its six pictures.
    std::string file = "ingredients.png";
    if (const Vesk::TablePtr& global = Vesk::G().global)
        if (Vesk::TablePtr world = global->GetTable("world"))
            if (Vesk::TablePtr ingredients = world->GetTable("ingredients"))
                if (ingredients->Get("file").IsText()) file = ingredients->GetText("file");
    std::uniform_int_distribution<int> column(0, 4);
    std::uniform_int_distribution<int> lift(800, 1000);
    for (int i = 1; i <= lost; ++i) {
        Vesk::SpriteParams p;
        p.texture = file;
        // Cuts one sixth out of the picture: column 2 starts at 2/6, about 0.333 of its width.
        p.rect = Vesk::Rect{column(random_) * (1.0 / 6), 0, 1.0 / 6, 1};
        p.parent = Vesk::NodePtr(gameplay);
        p.x = from.x;
        p.y = from.y;
        p.cameraMask = Vesk::Physics::kTrackCameraFlag;
        auto sprite = Vesk::Sprite::Create(p);
        if (def_.track->GetCharactersNode()) {
            sprite->SetScale(def_.track->GetCharactersScale());
            sprite->SetLocalZ(def_.track->GetCharactersLocalZ());
        }
        Vesk::Physics::CreateJamIngredient(true, sprite);
        // Each thrown one has its own name: picking it up replaces its own fading task.
        const std::string id = "ingredient" + std::to_string(++thrownCount_);
        sprite->SetId(id);
        auto body = Vesk::Physics::WorldBody(*sprite);
        // A sprite that got no body would hang in the air, so it is taken out again.
        if (!body) {
            sprite->RemoveFromParent();
            continue;
        }
        // Each one flies further back than the one before: with a coefficient of 1 the first three
        // get -2.7, -5.7 and -8.7 along the track. Upwards they get 16 to 20, by chance, so they
        // spread out.
        body->SetVelocity(Vesk::Units::ToPixels(0.3 - 3.0 * i / a),
                          Vesk::Units::ToPixels(lift(random_) / 1000.0 * 20 / a));
        thrown_.push_back(sprite);
        const std::string task = "dynamicIngredient_" + id;
        tasks_.Start(task, ThrownIngredient(sprite, task, &tasks_));
    }
}

Task PlayState::ThrownIngredient(std::weak_ptr<Vesk::Node> weak, std::string task, Vesk::TaskTable* tasks) {
    // It may be picked up again while it flies or lies; it fades from 2.5 s and is gone at 5 s.
    double passed = 0;
    bool fading = false, gone = false;
    // The fade starts at 2.5 s and lasts 2.5 s, so at 5 s the node is hidden and its body switched
    // off. The task lives on to 6 s and then removes its name. The two flags let each step happen
    // once.
    while (passed < 6000) {
        co_await Yield();
        passed += Vesk::Delta();
        auto node = weak.lock();
        // The sprite is held weakly and may go with the scene, which ends the task early.
        if (!node) break;
        if (!fading && passed >= 2500) {
            fading = true;
            Vesk::Transition::EaseInOutCubic(*tasks, task + "-opacity", node, "opacity", 0, 2500);
        }
        if (!gone && passed >= 5000) {
            gone = true;
            node->SetVisible(false);
            if (auto body = Vesk::Physics::WorldBody(*node)) body->SetEnabled(false);
        }
    }
    tasks->Remove(task);
}

void PlayState::SetFinishLineAnimation(Vesk::TaskTable& tasks) {
    // Called for each runner that comes in, so the tape is cut by the first one and later calls do
    // nothing.
    if (poles_.IsCut()) return;
    Log("RACE: tape cut");
    poles_.SetFinishLineAnimation(tasks);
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
        // From now on its flight away is tweened, no longer the body's.
        std::erase_if(thrown_, [&node](const std::weak_ptr<Vesk::Node>& n) { return n.lock() == node; });
    } else {
        // A pick-up of the map: never reported again.
        shape.SetCategory(0);
        // The shape's tag is the ingredient's index in the Gameplay layer. Without a track or
        // layer the node stays null and is passed on like that.
        if (def_.track)
            if (auto gameplay = def_.track->GetLayer("Gameplay"))
                node = gameplay->GetIngredientByIndex(shape.GetTag());
        // The counter gives each pick-up a task name of its own, so several can fly off at the
        // same time.
        task = "staticIngredient_" + std::to_string(++pickUpCount_);
    }
    Vesk::RaceContacts::AnimatePickUp(tasks_, node, task);
}

void PlayState::KickBall(Vesk::platform::PhysicsShape& ball, Vesk::platform::PhysicsShape& other) {
    Vesk::platform::PhysicsWorldBody* body = ball.GetBody();
    if (!body) return;
    double vx = 0, vy = 0;
    // A kicker passes on its speed only if its body is dynamic; from a fixed shape the ball gets
    // just the basic push.
    if (Vesk::platform::PhysicsWorldBody* kicker = other.GetBody(); kicker && kicker->IsDynamic()) {
        vx = kicker->GetVelocityX();
        vy = kicker->GetVelocityY();
    }
    KickBallBody(*body, vx, vy);
}

void PlayState::KickBallBody(Vesk::platform::PhysicsWorldBody& body, double vx, double vy) {
    const double a = Vesk::Units::GetAspectCoefficient();
    // Replaces the ball's old speed. A kicker running at 4 units with a coefficient of 1 sends it
    // off at about 9.3 forwards and 15.3 upwards.
    body.SetVelocity(vx + Vesk::Units::ToPixels(5.29166 / a), vy + Vesk::Units::ToPixels(15.29166 / a));
    // The task holds the body weakly, so braking does not keep a ball alive that has been removed.
    tasks_.Start("ballHit", BallHit(body.weak_from_this()));
}

Task PlayState::BallHit(std::weak_ptr<Vesk::platform::PhysicsWorldBody> ball) {
    // For two seconds the ball loses a fifth of its speed every 300 ms.
    double total = 0, gathered = 0;
    while (total < 2000) {
        co_await Yield();
        if (gathered > 300) {
            if (auto b = ball.lock()) b->SetVelocity(b->GetVelocityX() * 0.8, b->GetVelocityY() * 0.8);
            // The surplus is carried over, so the rhythm holds with uneven frames. In two seconds
            // the ball is braked about six times, which leaves 0.8 to the sixth, roughly a quarter
            // of its speed.
            gathered -= 300;
        }
        gathered += Vesk::Delta();
        total += Vesk::Delta();
    }
}

void PlayState::OnAir() {
    player_->OnAir();
}

// The track script's hooks come after the race's own handling, with the player's node and the race
// interface.
void PlayState::ScriptContactBegin(const Vesk::platform::PhysicsContact& contact) {
    if (auto script = def_.track ? def_.track->GetScript() : nullptr) {
        auto* runner = dynamic_cast<Vesk::PhysicsRunner*>(player_.get());
        // A course runner has no Player to offer, so the script receives null for it here and in
        // the two hooks below.
        script->PhysicsContactBegin(contact, runner ? runner->GetPlayer() : nullptr, interface_, tasks_);
    }
}

void PlayState::ScriptContactPostSolve(const Vesk::platform::PhysicsContact& contact) {
    if (auto script = def_.track ? def_.track->GetScript() : nullptr) {
        auto* runner = dynamic_cast<Vesk::PhysicsRunner*>(player_.get());
        script->PhysicsContactPostSolve(contact, runner ? runner->GetPlayer() : nullptr, interface_, tasks_);
    }
}

void PlayState::ScriptContactSeparate(const Vesk::platform::PhysicsContact& contact) {
    if (auto script = def_.track ? def_.track->GetScript() : nullptr) {
        auto* runner = dynamic_cast<Vesk::PhysicsRunner*>(player_.get());
        script->PhysicsContactSeperate(contact, runner ? runner->GetPlayer() : nullptr, interface_, tasks_);
    }
}

}  // namespace states
