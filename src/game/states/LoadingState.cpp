/*
 * Brings the game from its first frame to the title. The constructor reads the world and character
 * catalogues into the globals, repairs the save data against them and starts either a requested
 * race or the sign-in. Update then drives everything: its first pass makes the game service,
 * compares versions and builds the menu states, and later passes wait for time, sign-in and the
 * update dialog before the picture slides away. The tasks coordinate through their names in
 * tasks_, where an entry still present holds back the next step; loaded_ and updateInterface_
 * decide whether the first pass runs again.
 */
#include "game/states/LoadingState.h"

#include <chrono>
#include <cmath>
#include <pugixml.hpp>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/system/Debug.h"
#include "engine/system/EngineAccess.h"
#include "engine/tween/Transition.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/MenuRace.h"
#include "game/menus/UpdateInterface.h"
#include "game/online/GameSharingService.h"
#include "game/online/rooms/OnlineQuickRace.h"
#include "game/race/SingleRace.h"
#include "game/raceui/LoadingScreen.h"
#include "game/save/DataTable.h"
#include "game/states/MenuState.h"
#include "game/states/PreMenuState.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/RootNode.h"
#include "game/ui/Sprite.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/system/FrameClock.h"
#include "platform/web/WebTools.h"

namespace states {

using namespace Vesk;

namespace {
// The state announces itself before its base is built.
TablePtr Announce() {
    Log("LoadingState.__constructor");
    platform::GetAnalytics().ScreenName("LoadingState");
    return nullptr;
}

// Whole seconds only, which the wait in Update has to reckon with.
double MonotonicSeconds() {
    return std::floor(platform::MonotonicMs() / 1000);
}

// Fills only the hooks the caller left empty, so a caller can replace any of them. Afterwards def_
// can call all four without testing them.
LoadingStateDef WithDefaults(LoadingStateDef def) {
    if (!def.makeGameService)
        def.makeGameService = [] {
            GameSharingServiceDef gss;
            gss.achievementsXml = "data/game/res/gss/achievements.xml";
            gss.leaderboardsXml = "data/game/res/gss/leaderboards.xml";
            return std::make_shared<GameSharingService>(gss);
        };
    if (!def.storeVersion) def.storeVersion = [] { return platform::GetWebTools().GetStoreVersion(); };
    if (!def.clockSeconds) def.clockSeconds = MonotonicSeconds;
    if (!def.isIos) def.isIos = [] { return EngineAccess::IsIos(); };
    return def;
}

// The world catalogue; start-up stops when there is none, as every later screen needs a world.
TablePtr ReadWorlds() {
    const char* path = "data/game/worlds.xml";
    pugi::xml_document doc;
    std::string error;
    if (!ReadXmlFile(path, doc, &error))
        throw Error(std::string("Start-up: cannot read ") + path + ": " + error);
    auto worlds = MakeTable();
    AnyXmlToTable(doc.document_element(), worlds);
    bool any = false;
    // Entries that are not tables are tolerated; a single table among them is enough to go on.
    for (const auto& [key, world] : worlds->Entries()) any = any || world.IsTable();
    if (!any) throw Error(std::string("Start-up: ") + path + " holds no world");
    return worlds;
}

// The first world of the catalogue file (document order), for a saved world the catalogue lacks.
std::string FirstWorldUid() {
    pugi::xml_document doc;
    if (!ReadXmlFile("data/game/worlds.xml", doc, nullptr)) return "";
    // Comments and other non-element nodes are skipped, so the name answered belongs to a real
    // element. An empty string means the file could not be read or has no element.
    for (pugi::xml_node w : doc.document_element().children())
        if (w.type() == pugi::node_element) return w.name();
    return "";
}

// Development start: the race on the requested track through the postcard's start task, and the
// next one each time the race is left.
Task DevelopmentRaceTask(std::weak_ptr<LoadingScreen> postcard, TaskTable* tasks, std::string area,
                         std::string track, bool online) {
    // The strings are taken by value and so live in the coroutine's frame across this wait;
    // references could dangle once the starter has returned.
    co_await WaitMs(2000);
    Globals& g = G();
    if (!g.manager || g.manager->IsGameStateLoaded("PlayState")) co_return;
    if (g.global) TrackCatalogue::SelectTrack(LoadingScreen::GameServices().catalogue, track, area);
    if (online) {
        co_await OnlineQuickRace::Run(area, track);
        tasks->Remove("startSingleRace");
        co_return;
    }
    // The weak pointer does not keep the postcard alive during the wait. If it has gone meanwhile,
    // the race is built and pushed here directly, and a failure is logged rather than thrown.
    auto screen = postcard.lock();
    if (!screen) {
        try {
            MenuRace::ConstructSelectedRace();
            g.manager->PushGameState("PlayState");
        } catch (const Error& e) {
            Log(std::string("LoadingState: the race could not be built: ") + e.what());
        }
        co_return;
    }
    MenuRace::Start(screen.get(), *tasks, "single");
}
}  // namespace

// Announce runs while the base's argument is evaluated, and def_ is complete before the body
// starts, so the body may call its hooks. An Error thrown in here means the state is never built.
LoadingState::LoadingState(LoadingStateDef def) : GameState(Announce()), def_(WithDefaults(std::move(def))) {
    Globals& g = G();
    // The world catalogue and the current world; a saved world the catalogue lacks falls back to
    // the first one, so no screen ever meets a missing world.
    TablePtr worlds = ReadWorlds();
    g.global->Set("worlds", worlds);
    const std::string saved = g.data->GetText("selectedWorld");
    TablePtr world = worlds->GetTable(saved);
    if (!world) {
        const std::string first = FirstWorldUid();
        Log("LoadingState: the saved world \"" + saved + "\" is not in the catalogue, using \"" + first +
            "\"");
        world = worlds->GetTable(first);
    }
    // This sets the world for the run only; the saved selectedWorld is left as it was.
    g.global->Set("world", world);
    g.global->Set("selectedTrack", MakeTable());

    auto root = RootNode::Make("LoadingState_RootNode");
    root_ = root->GetNode();
    SetRootNode(root);
    if (auto description =
            Interface::LoadDescription("data/game/res/loading-interface/background-interface.xml")) {
        InterfaceParams params;
        params.xml = description->document_element();
        params.parent = root_;
        params.localZ = 2;
        loading_ = Interface::Create(params);
        background_ = loading_->GetSpriteByName("loading-screen");
        background_->SetY(Units::GetTop() / 2);
    }

    // The character catalogue, in file order; start-up stops without it.
    const std::vector<std::string> characters = CharacterIds();
    if (characters.empty()) throw Error(std::string("Start-up: ") + kCharacterFile + " holds no character");
    auto list = MakeTable();
    for (const std::string& id : characters) list->Append(Table::Make({{"id", id}}));
    g.global->Set("characters", list);

    // Repairs of the save data.
    const std::string character = g.data->GetText("selectedCharacterId");
    // A saved character the catalogue does not list is replaced.
    if (std::find(characters.begin(), characters.end(), character) == characters.end())
        g.data->Set("selectedCharacterId", "fennoktroll");
    TablePtr areas = world ? world->GetTable("areas") : nullptr;
    // The area must exist in the world chosen above, so one belonging only to another world is
    // replaced as well.
    if (!g.data->Get("selectedArea").IsText() || !areas || !areas->GetTable(g.data->GetText("selectedArea")))
        g.data->Set("selectedArea", "Fennokhouse");
    auto player = g.data->Ensure("player");
    if (!player->GetTable("tutorials")) player->Set("tutorials", MakeTable());
    if (player->GetTable("tutorials")->Get("characterBought") != Value(true)) {
        TablePtr pirra = g.GUIDS ? g.GUIDS->GetTable("pc_pirra") : nullptr;
        // The key is the prefix plus the guid: a guid of "7" sets "guid_7". Without the test for
        // an empty guid, a bare "guid_" would be stored.
        if (pirra && !pirra->GetText("guid").empty())
            g.data->Ensure("guids")->Ensure("pc")->Set("guid_" + pirra->GetText("guid"), true);
        else
            Log("LoadingState: GUIDS has no pc_pirra");
    }
    WriteSaveData(g.data);

    // Taken after the catalogues and repairs, so the minimum showing time in Update does not
    // include the time they took.
    startTime_ = def_.clockSeconds();
    // The defaults of DataTable::Create fill only an absent name; here a name that is not text is
    // replaced too, which needs a write of its own.
    if (!player->Get("name").IsText()) {
        player->Set("name", "Player");
        WriteSaveData(g.data);
    }

    if (!def_.race.empty()) {
        StartDevelopmentRace();
        return;
    }
    // Not reached on a development start, which therefore never signs in from here.
    if (g.data->GetBool("wasLoggedInToGpgs") && !def_.isIos()) tasks_.Start(kSignInTask, SignInTask(this));
}

LoadingState::~LoadingState() {
    Log("~~~~~~~~~ LoadingState.__destructor ~~~~~~~~~");
}

// Splits the request at its first slash: "Fennokhouse/a/b" gives the area "Fennokhouse" and the
// track "a/b". Without a slash both parts stay empty, nothing is found and the request raises. A
// valid one shows the postcard and starts the race task.
bool LoadingState::StartDevelopmentRace() {
    const auto slash = def_.race.find('/');
    const std::string area = slash == std::string::npos ? "" : def_.race.substr(0, slash);
    const std::string track = slash == std::string::npos ? "" : def_.race.substr(slash + 1);
    CatalogueContext c = LoadingScreen::GameServices().catalogue;
    c.global = nullptr;  // asking must not select
    bool found = false;
    if (TablePtr worlds = c.worlds)
        for (const auto& [key, world] : worlds->Entries()) {
            TablePtr w = world.AsTable();
            TablePtr areas = w ? w->GetTable("areas") : nullptr;
            TablePtr a = areas ? areas->GetTable(area) : nullptr;
            TablePtr tracks = a ? a->GetTable("tracks") : nullptr;
            // The track may be in any world of the catalogue, not just the current one.
            found = found || (tracks && !track.empty() && tracks->GetTable(track));
        }
    if (!found) throw Error("Start-up: --race " + def_.race + " names no track of the world catalogue");
    postcard_ = LoadingScreen::ForGame(root_, 13, &tasks_);
    tasks_.Start("startSingleRace", DevelopmentRaceTask(postcard_, &tasks_, area, track, def_.onlineQuick));
    return true;
}

Task LoadingState::SignInTask(LoadingState* self) {
    // The game-service object exists from the first frame on; this task first runs after it.
    Globals& g = G();
    Log("gssService:SignIn()");
    if (g.gssService) {
        g.gssService->SignIn();
        // Initialize works through this state's task table and answers a task name. Update waits
        // while that name is present, and FirstPass can remove it to stop the waiting.
        self->initGssCouroutineName_ = g.gssService->Initialize(self->tasks_, false, true);
    }
    self->tasks_.Remove(kSignInTask);
    co_return;
}

// Runs from Update whenever loaded_ is false: once at the start, and again after the update dialog
// is dismissed. The second run skips the version check and goes straight to the menus.
void LoadingState::FirstPass() {
    Globals& g = G();
    // One game-service object for the run: a second pass (after the update dialog) keeps it.
    if (!g.gssService) {
        g.gssService = def_.makeGameService();
        g.gssServiceIsPlaceholder = false;
        ++gameServicesMade_;
    }
    if (showUpdateInterface_) {
        // Cleared before the check, so a later pass does not ask the store again.
        showUpdateInterface_ = false;
        const double installed = g.data->GetNumber("fennokVersion");
        const Util::AppVersionCheck check = Util::IsLatestAppVersion(def_.storeVersion, installed);
        if (!check.isLatest && check.storeKnown) {
            tasks_.Remove(initGssCouroutineName_);
            ShowUpdateInterface();
        } else if (!check.storeKnown) {
            // With the store's version unknown no dialog appears, and the game service's
            // initialisation is dropped so that Update does not wait for it.
            tasks_.Remove(initGssCouroutineName_);
            updateInterface_.reset();
        } else {
            updateInterface_.reset();
        }
    }
    // Also true when the dialog was wanted but its description could not be loaded; start-up then
    // continues without it.
    if (!updateInterface_) {
        LoadPreMenuState();
        AddSplash();
        g.achievementManagerIsPlaceholder = false;
    }
    loaded_ = true;
}

void LoadingState::ShowUpdateInterface() {
    auto description = Interface::LoadDescription("data/game/res/loading-interface/update-interface.xml");
    if (!description) return;
    UpdateInterfaceParams p;
    p.xml = description->document_element();
    p.localZ = 3;
    p.y = 2;
    p.parent = root_;
    p.cancelFunction = [this] { DismissUpdateInterface(); };
    updateInterface_ = UpdateInterface::Create(p);
    // The dialog is created at y = 2 and slides to 0 within 300 ms.
    Transition::EaseInOutQuad(tasks_, "showUpdateInterface", updateInterface_, "y", 0, 300);
    platform::GetAnalytics().ScreenName("UpdateDialog");
}

void LoadingState::DismissUpdateInterface() {
    tasks_.Start("hideUpdateInterface", HideUpdateInterfaceTask(this));
}

// Slides the dialog out, then hands control back to FirstPass. Between clearing loaded_ and
// emptying updateInterface_ there is no co_await, so Update cannot run a pass that still sees the
// dialog.
Task LoadingState::HideUpdateInterfaceTask(LoadingState* self) {
    if (self->updateInterface_)
        Transition::EaseInOutQuad(self->tasks_, "hideUpdateInterface2", self->updateInterface_, "y", -1, 300);
    while (self->tasks_.Has("hideUpdateInterface2")) co_await Yield();
    self->loaded_ = false;
    if (self->updateInterface_) {
        self->updateInterface_->SetY(2);
        self->updateInterface_->SetVisible(false);
    }
    // Kept in dismissed_ instead of being released here, so the dialog object outlives its own
    // dismissal.
    self->dismissed_ = std::move(self->updateInterface_);
    self->updateInterface_.reset();
    // The task's entry stays in the table during this pause and holds back HideLoadingScreen,
    // while Update gets to run FirstPass again.
    co_await WaitMs(100);
    self->tasks_.Remove("hideUpdateInterface");
}

void LoadingState::AddSplash() {
    // There is no background when its description could not be loaded. The child test keeps a
    // repeated call from adding a second splash.
    if (!background_ || background_->GetChildByName("splash")) return;
    SpriteParams p;
    p.id = "splash";
    p.file = "splash.png";
    p.parent = background_;
    p.localZ = 1;
    p.ax = 0.5;
    p.ay = 0.5;
    auto splash = Sprite::Create(p);
    // Right of the loading picture, in its own coordinates: the slide brings it onto the screen.
    splash->SetX(1.5 / Units::GetAspectCoefficient());
    splash->SetY(Units::GetTop() / 2);
}

// Builds the title and the menu while the loading picture still covers the screen. States already
// loaded are kept, so calling this again is harmless.
void LoadingState::LoadPreMenuState() {
    Manager& manager = *G().manager;
    if (!manager.IsGameStateLoaded("PreMenuState")) {
        std::shared_ptr<GameState> title;
        Debug::TracebackCall([&] { title = std::make_shared<PreMenuState>(); });
        manager.LoadGameState("PreMenuState", title);
    }
    if (!manager.IsGameStateLoaded("MenuState")) {
        std::shared_ptr<GameState> hub;
        Debug::TracebackCall([&] { hub = std::make_shared<MenuState>(); });
        manager.LoadGameState("MenuState", hub);
    }
}

void LoadingState::StartPreMenuState() {
    Manager& manager = *G().manager;
    // The pop names no state, so it comes before the push, while this state is still the current
    // one.
    manager.PopGameState();
    manager.PushGameState("PreMenuState");
}

void LoadingState::HideLoadingScreen() {
    // Update calls this on every frame once its conditions hold; the entry makes the repeats do
    // nothing while the change is running.
    if (tasks_.Has("change")) return;
    tasks_.Start("change", ChangeTask(this));
}

// Hides the label, pauses for 500 ms, slides the picture for 2000 ms and then switches states.
// With an aspect coefficient of 2 the slide ends at x = 0.5 - 1/2 = 0. Without a background the
// slide is skipped.
Task LoadingState::ChangeTask(LoadingState* self) {
    if (self->loading_)
        if (auto label = self->loading_->GetLabelByName("loading")) label->SetVisible(false);
    co_await WaitMs(500);
    if (self->background_) {
        Transition::EaseInOutCubic(self->tasks_, "back", self->background_, "x",
                                   0.5 - 1 / Units::GetAspectCoefficient(), 2000);
        while (self->tasks_.Has("back")) co_await Yield();
    }
    self->tasks_.Remove("change");
    // The last use of self, because this call pops the state the task belongs to.
    self->StartPreMenuState();
}

void LoadingState::Update() {
    // A development start bypasses FirstPass, so it gets a game service but no version check and
    // no menu states.
    if (!def_.race.empty()) {
        if (!G().gssService) {
            G().gssService = def_.makeGameService();
            G().gssServiceIsPlaceholder = false;
            ++gameServicesMade_;
        }
        tasks_.ResumeAll();
        return;
    }
    if (!loaded_) FirstPass();
    // With the whole-second clock, a start at 10 passes at 14 and not at 13, so the picture stays
    // for more than 3 and up to about 4 seconds.
    if (startTime_ + 3 < def_.clockSeconds() && !tasks_.Has(initGssCouroutineName_) && !updateInterface_ &&
        !tasks_.Has("hideUpdateInterface"))
        HideLoadingScreen();
    // Resumed last, so tasks find what this frame's FirstPass has set up, the game service above
    // all.
    tasks_.ResumeAll();
}

void LoadingState::Start() {
    Log("Starting LoadingState");
    if (G().audio) G().audio->PlaySound("data/game/sounds/birds1.mp3");
}

void LoadingState::Stop() {
    Log("Stopping LoadingState");
}

void LoadingState::Pause() {
    Log("Pausing LoadingState");
}

void LoadingState::Resume() {
    Log("Resuming LoadingState");
    if (def_.race.empty()) return;
    // Development start: back from a race, the next one follows.
    if (postcard_) postcard_->Hide();
    // Either entry means a race is already being started, and a second task would start another.
    if (tasks_.Has("startSingleRace") || tasks_.Has(MenuRace::kStartTask)) return;
    // The slash is certain to be there: the constructor raises for a request without one.
    const auto slash = def_.race.find('/');
    tasks_.Start("startSingleRace", DevelopmentRaceTask(postcard_, &tasks_, def_.race.substr(0, slash),
                                                        def_.race.substr(slash + 1), def_.onlineQuick));
}

}  // namespace states
