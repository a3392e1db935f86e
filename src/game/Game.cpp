/*
 * Builds the game's global objects, runs one frame of them and takes them down again. The host
 * calls StartUp, then Load, then lets the director drive Update; ShutDown ends the run. State is
 * shared through G(): Load fills it in dependency order, since the view, localizer, audio and
 * manager take earlier objects as arguments. Callbacks handed to those objects look G() up when
 * called instead of capturing it, so they may be registered before their target exists and they
 * cope with a global that is null.
 */
#include "game/Game.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <pugixml.hpp>

#include "engine/containers/TimeModifier.h"
#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/input/EventDispatcher.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/PropertyLayer.h"
#include "engine/state/Manager.h"
#include "engine/system/Debug.h"
#include "engine/system/DevelopmentGlobals.h"
#include "engine/system/Director.h"
#include "engine/system/EngineAccess.h"
#include "engine/system/FileConsole.h"
#include "engine/system/Input.h"
#include "engine/system/TimeCop.h"
#include "engine/system/Util.h"
#include "engine/view/View.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/adverts/AdManager.h"
#include "game/audio/Audio.h"
#include "game/online/GameSharingService.h"
#include "game/progression/AchievementManager.h"
#include "game/progression/GameServiceAchievements.h"
#include "game/runs/DiskRunStore.h"
#include "game/runs/SavedRun.h"
#include "game/save/DataTable.h"
#include "game/save/SaveFolder.h"
#include "game/save/SaveWriteHold.h"
#include "game/states/LoadingState.h"
#include "game/ui/Label.h"
#include "game/ui/NodeDebug.h"
#include "game/ui/RootNode.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/FileUtils.h"
#include "platform/net/NtpClient.h"
#include "platform/net/TimeServers.h"
#include "platform/render/Renderer.h"
#include "platform/system/Device.h"
#include "platform/video/RewardedVideo.h"

namespace Vesk::Game {

namespace {

// Keeps the copy made by StartUp for Load, which takes no arguments. Without a StartUp call the
// defaults of RunOptions apply.
RunOptions& Options() {
    static RunOptions options;
    return options;
}

// Handed to Audio as its save callback. It reads G().data at the time of the call, so it writes
// the table that is current then.
void SaveData() {
    WriteSaveData(G().data);
}

// Does nothing while there is no TimeCop. Load creates one in development versions, so callers
// need no version check of their own.
void StartTimer(const char* name) {
    if (TimeCop* cop = GetTimeCop()) cop->Start(name);
}

void StopTimer(const char* name) {
    if (TimeCop* cop = GetTimeCop()) cop->Stop(name);
}

// The identifier table: one entry per child of the root, its attributes as texts.
TablePtr ReadGuids() {
    // A failed read is logged and gives an empty table, not null, so start-up goes on and lookups
    // in G().GUIDS need no null check.
    auto guids = MakeTable();
    pugi::xml_document doc;
    std::string error;
    if (!ReadXmlFile("data/game/guids.xml", doc, &error)) {
        Log("GUIDS: " + error);
        return guids;
    }
    // The last argument keeps attribute values as texts. Converted to a number, an identifier such
    // as 0012 would lose its leading zeros.
    AnyXmlToTable(doc.document_element(), guids, true);
    return guids;
}

// Looks the label up on each call and does nothing when no label was made or the globals have been
// reset.
void UpdateFrameStats() {
    if (const auto& label = G().frameStats) label->SetString(Director::Get().GetFrameStats().GetText());
}

// The frame statistics of development versions, in the lower left corner above every screen.
void ShowFrameStats(Globals& g, const NodePtr& scene) {
    Director& director = Director::Get();
    director.SetDisplayStats(true);
    // The renderer is looked up on each request; a run without one reports default-constructed
    // statistics.
    director.SetRenderStatsSource(
        [] { return G().renderer ? G().renderer->LastFrameStats() : platform::RenderStats{}; });
    LabelParams p;
    p.id = "FrameStats";
    p.string = "";
    p.size = 20;
    p.x = 0.005;
    p.y = 0.005;
    p.parent = scene;
    auto label = Label::Create(p);
    label->SetAlignment(platform::TextStyle::Align::Left);
    label->EnableOutline({0, 0, 0, 255}, 2);
    g.frameStats = label;
    // The figures are counted after the frame is drawn; the next frame shows them.
    director.OnEndOfFrame(UpdateFrameStats);
}

// The stats stay over the screens: the scene draws its children in the order they came.
void KeepFrameStatsOnTop(const NodePtr& scene) {
    // Removing and adding again moves the label to the end of the child list. The reference is to
    // the global itself, which still holds the label while it has no parent. A label that is not a
    // child of this scene is left where it is.
    const auto& label = G().frameStats;
    if (!label || !scene || label->GetParent() != scene) return;
    label->RemoveFromParent();
    scene->AddChild(label);
}

// The game's own console commands: dumps of the named nodes and the save-folder self-test.
void RegisterConsoleCommands(FileConsole& console) {
    // Reads args[0] unchecked, so a command must test its argument count first. A name with no
    // object behind it is logged here and gives null, and the caller just stops.
    auto named = [](const ConsoleInput& in) -> std::shared_ptr<PropertyObject> {
        auto object = DevelopmentGlobals::Get(in.args[0]);
        if (!object) Log("CONSOLE: nothing is named " + in.args[0] + " now");
        return object;
    };
    auto logLines = [](const std::string& text) {
        for (const std::string& line : Split(text, "\n")) Log(line);
    };
    // The handlers return false for wrong arguments and true once the call was well formed, even
    // if there was nothing to show. "hierarchy" without a name gives false; a valid name that is
    // unset at the moment gives true plus a log line.
    console.Register("hierarchy", "hierarchy <NAME>", [named, logLines](const ConsoleInput& in) {
        if (in.args.size() != 1 || !DevelopmentGlobals::IsName(in.args[0])) return false;
        auto object = named(in);
        if (!object) return true;
        if (!Debug::IsNode(object)) {
            Log("CONSOLE: " + in.args[0] + " is no node");
            return true;
        }
        logLines(Debug::GetHierarchyString(dynamic_cast<const Node*>(object.get())));
        return true;
    });
    console.Register("nodeinfo", "nodeinfo <NAME>", [named, logLines](const ConsoleInput& in) {
        if (in.args.size() != 1 || !DevelopmentGlobals::IsName(in.args[0])) return false;
        // Unlike "hierarchy", this accepts any named object, with no test that it is a node.
        if (auto object = named(in)) logLines(Debug::GetNodeInfo(object.get()));
        return true;
    });
    console.Register("testfilewrite", "testfilewrite", [](const ConsoleInput& in) {
        if (!in.args.empty()) return false;
        const std::string folder = platform::GetWritablePath();
        if (folder.empty()) {
            Log("CONSOLE: no writable folder in this run");
            return true;
        }
        Debug::TestFileWrite(folder, platform::FullPathForFilename("data/test.xml"));
        return true;
    });
}

void StartNetworkTime(Globals& g) {
    // The client is created offline too, but gets no servers and is not started. Update can
    // therefore poll it in both cases, while the foreground handler in Load has to test the
    // offline flag itself.
    g.ntpClient = std::make_unique<platform::NtpClient>();
    if (g.offline) return;
    for (const char* host : platform::timeservers::kPreferred) g.ntpClient->AddServer(host);
    for (const char* host : platform::timeservers::kFallback) g.ntpClient->AddServer(host);
    g.ntpClient->Start();
}

}  // namespace

void StartUp(const RunOptions& options) {
    Options() = options;
    Util::SeedRandom(RunSeed());
    Globals& g = G();
    g.updateCoroutines.Clear();
    // The director's event dispatcher exists before anything listens to it.
    g.dispatcher = std::make_unique<EventDispatcher>();
    // The variable's presence is what counts: even an empty value switches the network off. It
    // can't switch a run back online that was started with the offline option.
    g.offline = options.offline || std::getenv("FENNOK_OFFLINE") != nullptr;
    Debug::SetVersionText(kFennokVersion);
    platform::AddDefaultSearchRoots();
    PropertyLayer::Install();
    // Analytics events go to JSON lines in the save folder.
    std::string saveFolder = platform::GetWritablePath();
    // Without a writable folder no analytics sink is installed here.
    if (!saveFolder.empty()) platform::SetAnalytics(std::make_shared<platform::FileAnalytics>(saveFolder));
}

void Load() {
    Debug::TracebackCall([] {
        Globals& g = G();
        Log("Loading the game...");
        if (Debug::IsDevelopmentVersion()) {
            // The cop must be set before the timer starts, otherwise StartTimer finds none and the
            // load time is lost.
            SetTimeCop(std::make_unique<TimeCop>());
            StartTimer("Load");
        }

        // A kill mid-write leaves temporary files and run files the index never got to list.
        SaveFolder::RemoveStaleTemporaryFiles();
        g.data = ReadSaveData();
        {
            // The inner block ends the store's life as soon as the run files are tidied.
            DiskRunStore runs;
            SavedRun::TidyRuns(runs);
        }
        // The version, the sound setting and the loading state's repairs each ask for a write
        // before the first frame; the hold turns them into one synced write when Load ends.
        SaveWriteHold startUpWrites;

        double version = VersionNumber(kFennokVersion);
        Log(std::string("Version: ") + kFennokVersion + " (" + FormatNumber(version) + ")");
        g.data->Set("fennokVersion", version);
        WriteSaveData(g.data);

        Log("Language: " + platform::DeviceLanguage());
        Log("Selected language: " + g.data->GetText("selectedLanguage"));
        Log("");

        g.global = Table::Make({{"fps", 40}, {"fpsPlayState", 30}});
        g.achievementManagerIsPlaceholder = true;
        g.GUIDS = ReadGuids();

        View::Def viewDef;
        viewDef.fps = g.global->GetNumber("fps", 40);
        viewDef.addSearchPath = [](const std::string& dir) { platform::AddSearchPath(dir); };
        if (Options().headless) {
            viewDef.frameWidth = 1024;
            viewDef.frameHeight = 768;
        }
        viewDef.windowWidth = Options().windowWidth;
        viewDef.windowHeight = Options().windowHeight;
        g.view = std::make_unique<View>(viewDef);
        EngineAccess::SetVariableDeltaTime(viewDef.fps);
        if (Options().onViewReady) Options().onViewReady();

        // The manager is created further down, so the level is asked for on each call and is 0
        // until then.
        Input::Init(*g.dispatcher, [] { return G().manager ? G().manager->GetGameStateLevel() : 0; });

        Localizer::Def loc;
        loc.languages = Localizer::DefaultLanguages();
        loc.data = g.data;
        loc.resourcePaths = g.view->GetResourcePaths();
        loc.developmentVersion = Debug::IsDevelopmentVersion();
        g.localizer = std::make_unique<Localizer>(loc);

        auto scene = RootNode::Make("ManagerScene");
        if (Debug::IsDevelopmentVersion()) ShowFrameStats(g, scene->GetNode());

        g.audioEngine = std::make_unique<platform::AudioEngine>();
        // Audio gets a reference to the engine, and the ads below get references to the video
        // service and to Audio, so these lines can't change places.
        g.audio = std::make_unique<Audio>(*g.audioEngine, g.data, SaveData);
        if (g.data->GetBool("mute")) g.audio->Mute();
        // The localizer is in place by now; the services translate through it.
        auto Translate = [](const std::string& key) {
            return G().localizer ? G().localizer->GetString(key) : key;
        };
        g.rewardedVideo = std::make_unique<platform::RewardedVideo>();
        g.ads = std::make_unique<AdManager>(*g.rewardedVideo, *g.audio, Translate);
        {
            AchievementManagerDef def;
            def.achievementsFile = "data/game/achievements.xml";
            def.guids = g.GUIDS;
            // Static because def.service hands out its address, which has to stay valid after Load
            // returns. The lambda gives null while the service is a placeholder and picks up the
            // real one as soon as the flag is cleared.
            static GameServiceAchievements serviceAchievements(
                [] { return G().gssServiceIsPlaceholder ? nullptr : G().gssService.get(); });
            def.service = []() -> AchievementService* { return &serviceAchievements; };
            def.saveData = [] { return G().data; };
            def.inPlace = [] { return !G().achievementManagerIsPlaceholder; };
            g.achievements = std::make_unique<AchievementManager>(std::move(def));
        }

        // Point (0, 0) of every state is the bottom-left corner of the visible screen.
        scene->GetNode()->SetSceneRoot(true);
        scene->GetNode()->SetPixelPosition(g.view->Visible().x, g.view->Visible().y);
        Manager::Def managerDef;
        managerDef.scene = scene;
        managerDef.traceback = [](std::function<void()> f) { Debug::TracebackCall(f); };
        // Development versions only: the console's ROOT follows the top state.
        managerDef.onTopRootChanged = [sceneNode = scene->GetNode()](const SceneObjectPtr& root) {
            DevelopmentGlobals::Set("ROOT", NodeOf(root));
            // A new top root may have been added to the scene after the label and would be drawn
            // over it.
            KeepFrameStatsOnTop(sceneNode);
        };
        managerDef.onForeground = [] {
            // An offline client has no servers, so returning to the foreground must not start it.
            if (G().ntpClient && EngineAccess::IsIos() && !G().offline) G().ntpClient->Start();
        };
        managerDef.onBackground = [] {
            if (G().ntpClient && EngineAccess::IsIos()) G().ntpClient->ResetCache();
        };
        g.manager = std::make_unique<Manager>(managerDef);

        g.gssServiceIsPlaceholder = true;
        g.gssService.reset();
        g.godMode = false;  // the cheat mode is never saved
        StartNetworkTime(g);

        TimeModifierDef tm;
        tm.maximumSpeed = 1.5;
        tm.minimumSpeed = 0.9;
        tm.toleranceDown = -0.025;
        tm.toleranceUp = 0.025;
        g.timeModifier = std::make_shared<TimeModifier>(tm);

        states::LoadingStateDef loadingDef;
        loadingDef.race = Options().race;
        loadingDef.onlineQuick = Options().onlineQuick;
        // With a step of 0 clockSeconds stays unset. Otherwise the clock gives whole seconds
        // counted in frames: at 0.025 seconds per frame, frame 119 gives floor(2.975) = 2 and
        // frame 120 gives 3.
        if (const double step = Options().fixedFrameSeconds; step > 0)
            loadingDef.clockSeconds = [step] {
                return std::floor(static_cast<double>(Director::Get().FrameCount()) * step);
            };
        auto loading = std::make_shared<states::LoadingState>(loadingDef);
        // The push refers to the state by the name it is loaded under, so loading comes first.
        // Both wait until here because the state's screen may use the globals created above.
        g.manager->LoadGameState("LoadingState", loading);
        g.manager->PushGameState("LoadingState");

        // On a development machine each frame runs under the traceback boundary; elsewhere Update
        // is called directly.
        Director::Get().Schedule([] {
            if (Debug::IsDevelopmentMachine())
                Debug::TracebackCall(Update);
            else
                Update();
        });
        // Collecting at the end of the frame keeps it out of Update, where the manager may still
        // be working with its states.
        Director::Get().OnEndOfFrame([] {
            if (G().manager) G().manager->CollectDeleted();
        });

        // Every desktop counts as a development machine, so only a development version starts muted.
        if (Debug::IsDevelopmentMachine() && Debug::IsDevelopmentVersion()) g.audio->Mute();
        // Without HOME no console is made. The pointer is tested again before the commands are
        // registered, as creation may also give null.
        if (std::getenv("HOME")) g.fileConsole = FileConsole::CreateForThisRun();
        if (g.fileConsole) RegisterConsoleCommands(*g.fileConsole);
        StopTimer("Load");
    });
}

// The cop's calls are nested: "Update" starts before its children and stops after them. Without a
// cop the same work runs untimed. Each global is tested for null before use.
void Update() {
    Globals& g = G();
    TimeCop* cop = GetTimeCop();
    if (cop) {
        cop->Start("Update");
        cop->Child("Update")->Start("fileConsole_Update");
    }
    if (g.fileConsole) g.fileConsole->Update();
    if (cop) {
        cop->Child("Update")->Stop("fileConsole_Update");
        cop->Child("Update")->Start("coroutines");
    }
    // The network clock, the game service and the rewarded video are updated before the coroutines
    // and the manager, which thus see this frame's results. Their time is counted under
    // "coroutines".
    if (g.ntpClient) g.ntpClient->Poll();
    if (g.gssService) g.gssService->Update();
    if (g.rewardedVideo) g.rewardedVideo->Update(Delta());
    g.updateCoroutines.ResumeAll();
    if (cop) {
        cop->Child("Update")->Stop("coroutines");
        cop->Child("Update")->Start("manager_Update");
    }
    if (g.manager) g.manager->Update();
    if (cop) {
        cop->Child("Update")->Stop("manager_Update");
        cop->Stop("Update");
        // Reported after "Update" has stopped, so the figures cover the whole frame.
        ReportUpdateTimer(*cop, Delta());
    }
}

// The host may report this before Load has made the manager or after ShutDown has dropped it; then
// it is just logged. Network time is handled by the onBackground callback that Load gives the
// manager.
void ApplicationEnteredBackground() {
    Log("Application entered background");
    if (G().manager) G().manager->ApplicationEnteredBackground();
}

void ApplicationEnteredForeground() {
    Log("Application entered foreground");
    if (G().manager) G().manager->ApplicationEnteredForeground();
}

void ShutDown() {
    // A window closed while the results write the run must not lose it.
    SavedRun::CompletePendingSaves();
    // Pending run saves are completed before this, while the globals still exist. The director is
    // reset last, which drops the callbacks Load scheduled.
    ResetGlobals();
    DevelopmentGlobals::Clear();
    platform::SetAnalytics(nullptr);
    SetTimeCop(nullptr);
    Director::Get().Reset();
}

}  // namespace Vesk::Game
