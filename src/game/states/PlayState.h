#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/state/GameState.h"
#include "game/race/FinishHandling.h"
#include "game/race/RaceBall.h"
#include "game/race/RaceContacts.h"
#include "game/race/RaceCourse.h"
#include "game/race/RaceEntrance.h"
#include "game/race/RaceFallOut.h"
#include "game/race/RacePoles.h"
#include "game/race/RaceRunner.h"
#include "game/race/TrackRunner.h"
#include "game/results/RaceResults.h"
#include "game/runs/RunFile.h"
#include "game/ui/SkeletonAnimation.h"

namespace Vesk {
class Audio;
class GameInterface;
class LoadingScreen;
class PauseInterface;
class UpdateInterface;
class GamePlayTutorial;
class RaceRunnerView;
class Manager;
class Node;
class Track;
class CharacterData;
class RealTimeRooms;
class Player;
namespace platform {
class PhysicsWorld;
class PhysicsWorldBody;
}  // namespace platform
}  // namespace Vesk

namespace states {

using Vesk::RaceCourse;
using Vesk::RaceEntrance;
using Vesk::RaceFallOut;
using Vesk::RaceResults;
using Vesk::RaceRunner;
using Vesk::RaceRunnerPtr;
using Vesk::TrackRunner;

// The race state: runs one race from the start gate to the last finisher. Phases only move
// forward: "preRace", "race", "postRace". Leaving (exit, restart, error exit) always goes through
// the manager, which deletes the state at the end of the frame.
class PlayState : public Vesk::GameState, private Vesk::RaceContactTarget {
public:
    // Where a runner of the entrance comes from.
    struct Entry {
        std::string name;
        std::string characterId;
        bool remote = false;
        // The character's record (skeleton files, marker place); null: the id's own files.
        std::shared_ptr<const Vesk::CharacterData> character = nullptr;
        bool declined = false;      // a remote player who declined the invitation: dropped
        bool disconnected = false;  // a remote player who left the room: dropped
        std::string gssId{};        // a remote player's participant id in the room
    };
    struct RunForBot {
        std::shared_ptr<const Vesk::RunFrames> frames;
        double time = 0;  // ms
        int score = 0;
    };
    // Everything a race is built from; the defaults give a "single" race.
    struct Def {
        std::string gameType = "single";
        std::vector<Entry> players;  // the local player first
        std::shared_ptr<Vesk::Track> track;
        double startX = 17, startY = 20, finishX = 250, finishY = 20;  // used without a track
        // The race's physics world (the track's bodies are in it): the race's contact handlers are
        // registered on it and it is stepped once a frame. May be null.
        std::shared_ptr<Vesk::platform::PhysicsWorld> world;
        std::vector<RunForBot> runs;               // what bots replay
        std::shared_ptr<const RaceCourse> course;  // null: read from the track
        std::vector<std::string> botCharacters;    // shuffled, free for bots (without `characters`)
        // The game's character records. Given, bots take them instead of `botCharacters`: the
        // race shuffles the list in place (the game's list keeps the new order) and leaves out
        // the players' characters and those that never run as bots; a bot is named by its
        // character's name key, which the screens translate.
        std::shared_ptr<std::vector<std::shared_ptr<const Vesk::CharacterData>>> characters;
        Vesk::Manager* manager = nullptr;
        std::string managerId = "PlayState";
        unsigned seed = 1;
        double gateMs = 3000;   // the start gate holds at least this long (without the loading screen)
        bool autoStart = true;  // the gate opens by itself (no start button is pressed)
        // The wall clock in whole seconds (the start gate counts from the construction); empty:
        // the system clock.
        std::function<double()> wallSeconds;
        // The first race's lesson (while the save data's tutorial flag `gamePlay` is set); a race
        // whose screen cannot be read goes on without it.
        std::string tutorialScreen = "data/game/res/gameInterface/game-play-tutorial.xml";
        // Builds the race interface (HUD, countdown words, race clock, result records) from
        // "data/game/res/gameInterface/game-interface.xml", the pause interface and the loading
        // screen as the start gate; without them the race keeps its own clock and gate.
        bool withInterface = false;
        // Makes a runner; null: the race's own TrackRunner.
        std::function<RaceRunnerPtr(const TrackRunner::Def&)> makeRunner;
        // The local player runs with a physics body in `world` (not with makeRunner, which
        // decides itself); false, or without a world: the race's own TrackRunner.
        bool physicsPlayer = true;
        // Told every finish, in order: the runner, its time in ms, its score.
        std::function<void(const RaceRunner&, double, int)> onFinish;
        // Runs a restart: builds and pushes the next race (after this one is deleted).
        std::function<void()> onRestart;
        // Runs when the player leaves with "next", before the race is left.
        std::function<void()> onNext;
        // The results after the last finisher (cards, rewards, post-race screens); they come with
        // the race interface. The player's run goes into `runStore` once the winner is known.
        std::shared_ptr<Vesk::RunStore> runStore;
        Vesk::RewardInput rewardBase;  // the track's part of the rewards
        bool noNextTrack = false;      // no other unlocked track follows this one
        Vesk::RunSaveSettings runSaveSettings;
        std::string areaNameKey, trackNameKey;  // translation keys of the area's and track's names
        // The real-time rooms of an online race ("quick", "friends", "invited"); null: offline.
        std::shared_ptr<Vesk::RealTimeRooms> rooms;
    };

    explicit PlayState(Def def);
    ~PlayState() override;

    void Start() override;
    void Update() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void ApplicationEnteredBackground() override;
    void ApplicationEnteredForeground() override;

    // A touch that began and was not taken by a button: the player jumps.
    void Touch();
    // The race interface's buttons: 0 boost, 1 pause menu, 2 exit, 3 rematch, 6 next.
    void ButtonAction(int tag);
    // The pause interface's buttons: "resume", "restart", "mute", "exit" (nothing while it is
    // not shown).
    void PauseAction(const std::string& button);
    bool IsPauseVisible() const;
    const std::shared_ptr<Vesk::PauseInterface>& GetPauseInterface() const { return pauseInterface_; }
    // The start gate's loading screen, when the race shows one.
    const std::shared_ptr<Vesk::LoadingScreen>& GetLoadingScreen() const { return loadingScreen_; }
    // The update prompt, built hidden with the race interface, for the game service's sign-in.
    const std::shared_ptr<Vesk::UpdateInterface>& GetUpdateInterface() const { return updateInterface_; }
    // The node holding the race interface and the pause interface.
    const std::shared_ptr<Vesk::Node>& GetInterfacesNode() const { return interfaces_; }
    // Cutting the finish tape (the first runner in): the finish poles play their cut.
    void SetFinishLineAnimation(Vesk::TaskTable& tasks);
    const Vesk::RacePoles& GetPoles() const { return poles_; }
    const Vesk::RaceBall& GetBall() const { return ball_; }
    // The first race's lesson while it runs (or after), else null.
    const std::shared_ptr<Vesk::GamePlayTutorial>& GetTutorial() const { return tutorial_; }
    // Sound: music and effects through the game's audio, when the game has one.
    static constexpr const char* kMusic = "data/game/music/Tune_Birch.mp3";
    static const std::vector<std::string>& Sounds();
    // Skip (the label after the player's finish, or during the entrance).
    // The race interface's skip area sets the same flag.
    void SetSkip(bool skip);
    bool GetSkip() const;
    // The error exit: the race interface shows the text, and 2000 ms later the state leaves.
    void StopPlayStateWithError(const std::string& message);
    // The error text while the error exit runs; "" once it has run its course.
    const std::optional<std::string>& GetPlayStateErrorMessage() const { return errorMessage_; }
    // The race has left its room (remote opponents are no longer waited for).
    bool IsRoomLeaved() const { return roomLeaved_; }
    // The text shown for a room error type.
    static std::string RoomErrorText(const std::string& type);

    // The touch node under the root: touches that no button above it took make the player jump.
    const std::shared_ptr<Vesk::Node>& GetInputLayer() const { return inputLayer_; }
    const std::shared_ptr<Vesk::Node>& GetRoot() const { return root_; }
    // The contact handlers, registered on the race's physics world.
    Vesk::RaceContacts& Contacts() { return contacts_; }

    const std::string& GetPhase() const { return raceState_; }
    double GetRaceTime() const { return raceTimeMs_; }
    bool IsCountingDown() const { return countingDown_; }
    const RaceRunnerPtr& GetPlayer() const { return player_; }
    const std::vector<RaceRunnerPtr>& GetOpponents() const { return opponents_; }
    const Vesk::FinishHandling& GetFinish() const { return finish_; }
    // The race interface, when the race has one.
    const std::shared_ptr<Vesk::GameInterface>& GetInterface() const { return interface_; }
    // The results, when the race has an interface.
    RaceResults* GetResults() const { return results_.get(); }
    int GetParticipantCount() const { return participantCount_; }
    Vesk::TaskTable& Tasks() { return tasks_; }
    double GetFinishX() const { return finishX_; }
    const std::shared_ptr<const RaceCourse>& GetCourse() const { return course_; }
    bool IsLeaving() const { return leaving_; }
    bool IsGateOpen() const { return !gateTasks_.Has("WaitingGameStart"); }
    // Opens the start gate (the "start-game" button of the loading screen).
    void PressStart();
    // The start gate's own tasks (the gate, its button pulses and the video).
    Vesk::TaskTable& GateTasks() { return gateTasks_; }
    static constexpr int kBoostMinus = 4;
    // The node scale of a runner's figure on the gameplay layer. A skeleton's scale counts twice
    // (at load and when drawn): 5 stands the generated characters about a sixth of the screen tall.
    static constexpr double kFigureScale = 5;
    // How far above a runner's feet its result card hangs (gameplay units), and its size on the
    // screen against its description.
    static constexpr double kCardLift = 5.5;
    static constexpr double kCardScale = 0.6;

private:
    // RaceContactTarget
    Point PlayerPosition() const override;
    bool PlayerRising() const override;
    HitResult TakeAHit(const std::optional<Point>& teleport) override;
    bool CanTakeAHit() const override { return player_ && player_->CanTakeAHit(); }
    int AddScore(int points) override;
    void AnimateBasket(int score) override;
    void ThrowIngredients(int lost, Point from) override;
    void PickedUp(Vesk::platform::PhysicsShape& shape, bool basket) override;
    void KickBall(Vesk::platform::PhysicsShape& ball, Vesk::platform::PhysicsShape& other) override;
    void OnAir() override;
    void PlaySound(const std::string& file) override;
    void ScriptContactBegin(const Vesk::platform::PhysicsContact& contact) override;
    void ScriptContactPostSolve(const Vesk::platform::PhysicsContact& contact) override;
    void ScriptContactSeparate(const Vesk::platform::PhysicsContact& contact) override;

    static Vesk::Task WaitingGameStart(PlayState* self);
    static Vesk::Task CreateParticipants(PlayState* self);
    static Vesk::Task StartRun(PlayState* self);
    static Vesk::Task StartCountdown(PlayState* self);
    static Vesk::Task EnemyTracker(PlayState* self, RaceRunnerPtr opponent);
    // Online races: the quick match's handshake, the synchronised start, the error exit.
    static Vesk::Task QuickHandshake(PlayState* self);
    static Vesk::Task SynchronizedStart(PlayState* self);
    static Vesk::Task ErrorExit(PlayState* self);
    bool IsOnline() const;
    // Leaves the room and stops the local runner's race data for good.
    void LeaveTheRoom();
    // The local runner with a body, when the race has one.
    Vesk::Player* OnlinePlayer() const;
    static Vesk::Task WaitOrSkip(PlayState* self, double ms);
    static Vesk::Task BallHit(std::weak_ptr<Vesk::platform::PhysicsWorldBody> ball);
    static Vesk::Task ThrownIngredient(std::weak_ptr<Vesk::Node> node, std::string task,
                                       Vesk::TaskTable* tasks);
    static Vesk::Task Birds(PlayState* self);
    void KickBallBody(Vesk::platform::PhysicsWorldBody& ball, double vx, double vy);
    void MakeAudio();
    void PlayTutorialGamePlay();
    void MakePauseInterface();
    void MakeStartGate(double startSeconds);
    void RestartPlayState();
    void SetMuted(bool muted);
    bool IsMuted() const;
    Vesk::Audio* Sound() const;
    void AddOtherParticipant(const Entry& entry, const RunForBot* run, double placeX);
    void Finish();
    void LineUp(RaceRunner& runner);
    void FinalLineUp();
    void Leave(const std::string& why);
    // Reports the analytics screen "Track" + area + track + suffix with the selected character.
    void Screen(const std::string& suffix) const;
    RaceRunnerPtr MakeRunner(const TrackRunner::Def& def);
    // The figure drawn for a runner that has no node of its own (the course runner).
    void AttachFigure(const RaceRunnerPtr& runner);
    void UpdateFigures();
    void MakeInputLayer();
    void MakeInterface();
    std::shared_ptr<Vesk::RaceRunnerView> ViewOf(const RaceRunnerPtr& runner, const std::string& colour);

    Def def_;
    std::shared_ptr<Vesk::Node> root_;
    std::shared_ptr<Vesk::Node> inputLayer_;
    std::shared_ptr<Vesk::GameInterface> interface_;
    std::unique_ptr<RaceResults> results_;
    void MakeResults();
    void StartResults();
    std::shared_ptr<Vesk::Node> interfaces_;
    std::shared_ptr<Vesk::PauseInterface> pauseInterface_;
    std::shared_ptr<Vesk::UpdateInterface> updateInterface_;
    std::shared_ptr<Vesk::LoadingScreen> loadingScreen_;
    Vesk::TaskTable gateTasks_;
    Vesk::RacePoles poles_;
    Vesk::RaceBall ball_;
    std::shared_ptr<RaceFallOut> fallOut_;
    std::shared_ptr<Vesk::GamePlayTutorial> tutorial_;
    // Nodes of dynamic bodies (thrown ingredients, the map's own) that follow their bodies.
    std::vector<std::weak_ptr<Vesk::Node>> thrown_;
    int thrownCount_ = 0;
    int scoreBeforeFrame_ = 0;
    double raceStartTime_ = 0;  // monotonic ms when the race phase began
    bool mutedWithoutAudio_ = false;
    std::vector<std::pair<RaceRunner*, std::shared_ptr<Vesk::RaceRunnerView>>> views_;
    std::vector<unsigned> listeners_;
    std::shared_ptr<const RaceCourse> course_;
    std::string raceState_ = "preRace";
    int participantCount_ = 4;
    Vesk::TaskTable tasks_;
    double startX_, startY_, finishX_, finishY_;
    double spawnX_ = 0, spawnY_ = 20;  // where runners appear (the selected track's spawn point)
    std::vector<double> entityXStack_;
    std::vector<double> finishedEnemyXTable_;
    std::vector<RunForBot> savedRuns_;
    RaceRunnerPtr player_;
    std::vector<RaceRunnerPtr> opponents_;
    struct Figure {
        std::weak_ptr<RaceRunner> runner;
        std::shared_ptr<Vesk::SkeletonAnimation> node;
        std::string animation;
    };
    std::vector<Figure> figures_;
    Vesk::FinishHandling finish_;
    Vesk::RaceContacts contacts_;
    std::mt19937 random_;
    double raceTimeMs_ = 0;
    double gateMs_ = 0;
    bool countingDown_ = false;
    bool clockRunning_ = false;
    int pickUpCount_ = 0;
    bool skip_ = false;
    bool startPressed_ = false;
    bool pauseVisible_ = false;
    bool leaving_ = false;
    bool restarted_ = false;
    bool fellOut_ = false;
    std::optional<std::string> errorMessage_;
    bool roomLeaved_ = false;
};

}  // namespace states
