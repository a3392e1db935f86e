/*
 * Connects the menus to a single race. Start hands the loading screen a set of callbacks from
 * Launcher, which build the race from the selected track, load it into the manager as "PlayState"
 * and push it. While the race runs, its own callbacks report back: a restart sets a flag that
 * TakeRematch later reads and clears, and "next" moves the selection on through SelectNextTrack.
 * The selected track is read from the globals at each step and is not passed along.
 */
#include "game/menus/MenuRace.h"

#include <exception>
#include <memory>

#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/race/SingleRace.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/PlayState.h"
#include "game/tracks/TrackCatalogue.h"
#include "platform/Log.h"

namespace Vesk {

namespace {
bool& Rematch() {
    // One flag for the whole process, set by the race's onRestart and cleared by TakeRematch.
    static bool rematch = false;
    return rematch;
}
}  // namespace

bool MenuRace::TakeRematch() {
    const bool asked = Rematch();
    Rematch() = false;
    return asked;
}

void MenuRace::ConstructSelectedRace() {
    Globals& g = G();
    SingleRaceRequest request;
    request.manager = g.manager.get();
    TablePtr selected = g.global ? g.global->GetTable("selectedTrack") : nullptr;
    // Area and track are filled in together or not at all: without a text uid, or with an index
    // that finds no area, the request goes on with neither.
    if (selected && selected->Get("uid").IsText() && !selected->GetText("uid").empty()) {
        const CatalogueContext c = LoadingScreen::GameServices().catalogue;
        if (auto area = TrackCatalogue::GetAreaByIndex(c, static_cast<int>(selected->GetNumber("index")))) {
            request.areaUid = area->uid;
            request.trackUid = selected->GetText("uid");
        }
    }
    states::PlayState::Def def = MakeSingleRace(request);
    def.autoStart = false;
    // The state that started the race starts the same one again when it is back on top.
    def.onRestart = [] { Rematch() = true; };
    // "next" leaves like "exit", with the following open track selected for the menus.
    def.onNext = [] { SelectNextTrack(); };
    // Only loads the state; pushRace puts it on top later. The name must be the same here, in
    // isRaceLoaded and in pushRace.
    g.manager->LoadGameState("PlayState", std::make_shared<states::PlayState>(def));
}

bool MenuRace::SelectNextTrack() {
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    TablePtr selected = c.global ? c.global->GetTable("selectedTrack") : nullptr;
    const int index = selected ? static_cast<int>(selected->GetNumber("index")) : 0;
    // Track indices start at 1, so 0 stands for no selection.
    if (index <= 0) return false;
    TablePtr next = TrackCatalogue::GetNextUnlocked(c, index);
    const int nextIndex = next ? static_cast<int>(next->GetNumber("index")) : 0;
    // Getting the current track back also means that there is no next one.
    if (nextIndex <= 0 || nextIndex == index) return false;
    auto area = TrackCatalogue::GetAreaByIndex(c, nextIndex);
    // Every way to fail lies before SelectTrack, so a false result leaves the selection as it was.
    if (!area) return false;
    TrackCatalogue::SelectTrack(c, next->GetText("uid"), area->uid);
    if (c.data) c.data->Set("selectedArea", area->uid);
    Log("MenuRace: next track " + area->uid + "/" + next->GetText("uid"));
    return true;
}

RaceLauncher MenuRace::Launcher() {
    RaceLauncher launcher;
    launcher.isRaceLoaded = [] { return G().manager && G().manager->IsGameStateLoaded("PlayState"); };
    // Both arguments are ignored: the track comes from the global selection at the time of the
    // call.
    launcher.constructRace = [](const std::string&, const std::vector<PlayerEntry>&) {
        ConstructSelectedRace();
    };
    launcher.pushRace = [] { G().manager->PushGameState("PlayState"); };
    // A half-built race must leave nothing in the shared physics world.
    launcher.onFailed = [](const std::string&) { Physics::ConnectWorld(nullptr); };
    return launcher;
}

bool MenuRace::Start(LoadingScreen* screen, TaskTable& tasks, const std::string& gameType) {
    if (!screen) {
        Log("MenuRace: no loading screen to start the race behind");
        return false;
    }
    // A start already under way keeps its task, and a second request is turned down without a log
    // line.
    if (tasks.Has(kStartTask)) return false;
    try {
        screen->SetStartPlayStateCoRoutine(gameType, {}, tasks, kStartTask, false, Launcher());
    } catch (const std::exception& e) {
        // An exception thrown while the start is set up becomes a log line and false, so the
        // calling menu carries on.
        Log(std::string("MenuRace: the race could not be started: ") + e.what());
        return false;
    }
    return true;
}

}  // namespace Vesk
