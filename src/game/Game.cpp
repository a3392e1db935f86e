#include "game/Game.h"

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
#include "game/online/LeaderboardStandIn.h"
#include "game/progression/AchievementManagerStandIn.h"
#include "game/save/DataTable.h"
#include "game/states/LoadingState.h"
#include "game/ui/RootNode.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/FileUtils.h"
#include "platform/net/NtpClient.h"
#include "platform/net/TimeServers.h"
#include "platform/system/Device.h"
#include "platform/video/RewardedVideo.h"

namespace Vesk::Game {

namespace {

RunOptions& Options() {
    static RunOptions options;
    return options;
}

void SaveData() {
    WriteSaveData(G().data);
}

void StartTimer(const char* name) {
    if (TimeCop* cop = GetTimeCop()) cop->Start(name);
}

void StopTimer(const char* name) {
    if (TimeCop* cop = GetTimeCop()) cop->Stop(name);
}

// The identifier table: one entry per child of the root, its attributes as texts.
TablePtr ReadGuids() {
    auto guids = MakeTable();
    pugi::xml_document doc;
    std::string error;
    if (!ReadXmlFile("data/game/guids.xml", doc, &error)) {
        Log("GUIDS: " + error);
        return guids;
    }
    AnyXmlToTable(doc.document_element(), guids, true);
    return guids;
}

void StartNetworkTime(Globals& g) {
    g.ntpClient = std::make_unique<platform::NtpClient>();
    if (g.offline) return;
    for (const char* host : platform::timeservers::kPreferred) g.ntpClient->AddServer(host);
    for (const char* host : platform::timeservers::kFallback) g.ntpClient->AddServer(host);
    g.ntpClient->Start();
}

}  // namespace

void StartUp(const RunOptions& options) {
    Options() = options;
    Util::SeedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
    Globals& g = G();
    g.updateCoroutines.Clear();
    // The director's event dispatcher exists before anything listens to it.
    g.dispatcher = std::make_unique<EventDispatcher>();
    g.offline = options.offline || std::getenv("FENNOK_OFFLINE") != nullptr;
    Debug::SetVersionText(kFennokVersion);
    platform::AddDefaultSearchRoots();
    PropertyLayer::Install();
    // Analytics events go to JSON lines in the save folder.
    std::string saveFolder = platform::GetWritablePath();
    if (!saveFolder.empty()) platform::SetAnalytics(std::make_shared<platform::FileAnalytics>(saveFolder));
}

void Load() {
    Debug::TracebackCall([] {
        Globals& g = G();
        Log("Loading the game...");
        if (Debug::IsDevelopmentVersion()) {
            SetTimeCop(std::make_unique<TimeCop>());
            StartTimer("Load");
        }

        g.data = ReadSaveData();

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
        g.view = std::make_unique<View>(viewDef);
        EngineAccess::SetVariableDeltaTime(viewDef.fps);
        if (Options().onViewReady) Options().onViewReady();

        Input::Init(*g.dispatcher, [] { return G().manager ? G().manager->GetGameStateLevel() : 0; });

        Localizer::Def loc;
        loc.languages = Localizer::DefaultLanguages();
        loc.data = g.data;
        loc.resourcePaths = g.view->GetResourcePaths();
        loc.developmentVersion = Debug::IsDevelopmentVersion();
        g.localizer = std::make_unique<Localizer>(loc);

        g.audioEngine = std::make_unique<platform::AudioEngine>();
        g.audio = std::make_unique<Audio>(*g.audioEngine, g.data, SaveData);
        if (g.data->GetBool("mute")) g.audio->Mute();
        // The localizer is in place by now; the services translate through it.
        auto Translate = [](const std::string& key) {
            return G().localizer ? G().localizer->GetString(key) : key;
        };
        g.rewardedVideo = std::make_unique<platform::RewardedVideo>();
        g.ads = std::make_unique<AdManager>(*g.rewardedVideo, *g.audio, Translate);
        g.leaderboards = std::make_unique<LeaderboardStandIn>(Translate);
        g.achievements = std::make_unique<AchievementManagerStandIn>();

        auto scene = RootNode::Make("ManagerScene");
        // Point (0, 0) of every state is the bottom-left corner of the visible screen.
        scene->GetNode()->SetSceneRoot(true);
        scene->GetNode()->SetPixelPosition(g.view->Visible().x, g.view->Visible().y);
        Manager::Def managerDef;
        managerDef.scene = scene;
        managerDef.traceback = [](std::function<void()> f) { Debug::TracebackCall(f); };
        managerDef.onForeground = [] {
            if (G().ntpClient && EngineAccess::IsIos() && !G().offline) G().ntpClient->Start();
        };
        managerDef.onBackground = [] {
            if (G().ntpClient && EngineAccess::IsIos()) G().ntpClient->ResetCache();
        };
        g.manager = std::make_unique<Manager>(managerDef);

        g.gssServiceIsPlaceholder = true;
        StartNetworkTime(g);

        TimeModifierDef tm;
        tm.maximumSpeed = 1.5;
        tm.minimumSpeed = 0.9;
        tm.toleranceDown = -0.025;
        tm.toleranceUp = 0.025;
        g.timeModifier = std::make_shared<TimeModifier>(tm);

        auto loading = std::make_shared<states::LoadingState>();
        g.manager->LoadGameState("LoadingState", loading);
        g.manager->PushGameState("LoadingState");

        Director::Get().Schedule([] {
            if (Debug::IsDevelopmentMachine())
                Debug::TracebackCall(Update);
            else
                Update();
        });
        Director::Get().OnEndOfFrame([] {
            if (G().manager) G().manager->CollectDeleted();
        });

        // Every desktop counts as a development machine, so only a development version starts muted.
        if (Debug::IsDevelopmentMachine() && Debug::IsDevelopmentVersion()) g.audio->Mute();
        if (std::getenv("HOME")) g.fileConsole = FileConsole::CreateForThisRun();
        StopTimer("Load");
    });
}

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
    if (g.ntpClient) g.ntpClient->Poll();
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
        ReportUpdateTimer(*cop, Delta());
    }
}

void ApplicationEnteredBackground() {
    Log("Application entered background");
    if (G().manager) G().manager->ApplicationEnteredBackground();
}

void ApplicationEnteredForeground() {
    Log("Application entered foreground");
    if (G().manager) G().manager->ApplicationEnteredForeground();
}

void ShutDown() {
    ResetGlobals();
    platform::SetAnalytics(nullptr);
    SetTimeCop(nullptr);
    Director::Get().Reset();
}

}  // namespace Vesk::Game
