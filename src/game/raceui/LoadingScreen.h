#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/race/PlayerEntry.h"
#include "game/race/RaceLauncher.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/ButtonLibrary.h"
#include "game/ui/Interface.h"

namespace Vesk {

class AdManager;
class GameSharingService;
namespace platform {
class Analytics;
}

// What the loading screen reads and whom it tells. The game fills it from its globals; tests give
// fixtures and recorders. Anything left empty is skipped.
struct LoadingScreenServices {
    CatalogueContext catalogue;  // worlds, save data, GUIDS, `global` (the selected track lives there)
    std::vector<std::shared_ptr<const CharacterData>> characters;  // the character catalogue
    platform::Analytics* analytics = nullptr;
    AdManager* ads = nullptr;
    GameSharingService* gameService = nullptr;
    std::function<void()> saveData;       // writes the whole save data
    std::function<double()> wallSeconds;  // the wall clock in whole seconds
    std::string characterButtonsPath = ButtonLibrary::kCharacterButtons;
};

struct LoadingScreenParams : InterfaceParams {
    TaskTable* coroutinesTable = nullptr;  // the owner's table (the video runs in it)
    LoadingScreenServices services;
};

// The postcard shown while a race is prepared: the track's and area's names and picture, the kind
// of game, a stamp of the selected character and three tips. It starts races (the start task) and,
// inside a race, holds the race's start behind it (the start gate) until the race may begin.
class LoadingScreen : public Interface {
public:
    struct WaitingNames {
        std::string root = "WaitingGameStart";
        std::string startButton = "WaitingGameStartStartButton";
        std::string videoButton = "WaitingGameStartVideoButton";
        std::string videoShow = "WaitingGameStartVideoShow";
    };
    static constexpr double kForcedWaitMs = 3000;
    // The longest a quick game waits for the game service to leave its no-race state.
    static constexpr double kQuickGameWaitLimitMs = 10000;

    LoadingScreen();
    ~LoadingScreen() override;
    static std::shared_ptr<LoadingScreen> Create(const LoadingScreenParams& params);
    // The game's own services: the globals' catalogue, save data and identifiers, analytics, the
    // ad manager, the whole save data written at once and the system's wall clock.
    static LoadingScreenServices GameServices();
    // A postcard from "data/game/res/loading-screen/loading-screen.xml" with the game's services;
    // null (with a logged line) when the description cannot be read.
    static std::shared_ptr<LoadingScreen> ForGame(const NodePtr& parent, int localZ, TaskTable* tasks);
    static constexpr const char* kDescription = "data/game/res/loading-screen/loading-screen.xml";

    // The postcard for the selected track and character; the kind of game's text.
    void Show(const std::string& gameType);
    void Hide();

    // Completes the players list, makes sure a track is selected, counts the play, starts a quick
    // game's matching, shows the postcard and stores under `name` the task that builds and pushes
    // the race. A quick game on a track without a room variant raises before anything is shown.
    void SetStartPlayStateCoRoutine(const std::string& gameType, std::vector<PlayerEntry> players,
                                    TaskTable& tasks, const std::string& name, bool reload,
                                    RaceLauncher launcher);
    // The start gate: the task "WaitingGameStart", which holds the race until it may begin.
    void SetWaitingGameStart(const std::string& gameType, TaskTable& tasks, double startTimeSeconds);
    const WaitingNames& GetWaitingCoroutineNames() const { return names_; }

    // Lets a held race begin (the start button, the end of the video).
    void StartGame() { startGame_ = true; }
    bool IsStartGame() const { return startGame_; }
    // The start button is on screen (the gate waits for a touch on it).
    bool IsStartOffered() const { return IsVisible() && startButton_ && startButton_->IsVisible(); }
    bool IsVideoOffered() const { return IsVisible() && videoButton_ && videoButton_->IsVisible(); }

    // The text key of a kind of game.
    static std::string GameTypeKey(const std::string& gameType);
    // The players list when none is given: the local player with the selected character.
    std::vector<PlayerEntry> LocalPlayers() const;
    const std::shared_ptr<Button>& GetStamp() const { return stamp_; }
    // The identifier "<area>_<track>" of the selection, or "" when none can be found.
    std::string SelectedIdentifier() const;

private:
    void Build(const LoadingScreenParams& params);
    void MakeStamp();
    void Report(const std::string& screenName) const;
    std::string SelectedAreaUid() const;
    std::string Translate(const std::string& key) const;

    static Task StartTask(std::weak_ptr<LoadingScreen> weak, TaskTable* tasks, std::string name,
                          std::string gameType, std::vector<PlayerEntry> players, bool reload,
                          RaceLauncher launcher, GameSharingService* service);
    static Task GateTask(std::weak_ptr<LoadingScreen> weak, TaskTable* tasks, std::string gameType,
                         double startTime);

    LoadingScreenServices services_;
    TaskTable* coroutinesTable_ = nullptr;
    std::shared_ptr<Sprite> frontCard_, backCard_;
    std::shared_ptr<Label> areaLabel_, trackLabel_, gameTypeLabel_;
    std::shared_ptr<Button> startButton_, videoButton_;
    std::shared_ptr<Sprite> loadIndicator_;
    std::shared_ptr<Label> noVideo_, doubleScore_;
    ButtonLibrary characterButtons_;
    std::shared_ptr<Button> stamp_;
    bool startGame_ = false;
    WaitingNames names_;
};

}  // namespace Vesk
