#include "game/states/LoadingState.h"

#include <pugixml.hpp>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/race/SingleRace.h"
#include "game/raceui/LoadingScreen.h"
#include "game/save/DataTable.h"
#include "game/states/PlayState.h"
#include "game/tracks/Track.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/RootNode.h"
#include "game/ui/Sprite.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/files/FileUtils.h"
#include "platform/physics/PhysicsWorld.h"

namespace states {

using namespace Vesk;

namespace {
// The state announces itself before its base is built.
TablePtr Announce() {
    Log("LoadingState.__constructor");
    platform::GetAnalytics().ScreenName("LoadingState");
    return nullptr;
}

// Builds and loads the single race on the selected track; the player starts it by the button.
void ConstructSingleRace() {
    Globals& g = G();
    SingleRaceRequest request;
    request.manager = g.manager.get();
    TablePtr selected = g.global ? g.global->GetTable("selectedTrack") : nullptr;
    if (selected && selected->Get("uid").IsText() && !selected->GetText("uid").empty()) {
        const CatalogueContext c = LoadingScreen::GameServices().catalogue;
        if (auto area = TrackCatalogue::GetAreaByIndex(c, static_cast<int>(selected->GetNumber("index")))) {
            request.areaUid = area->uid;
            request.trackUid = selected->GetText("uid");
        }
    }
    // Leaving the race in any way (exit, next, rematch) comes back here, and Resume builds the
    // next one the same way.
    states::PlayState::Def def = MakeSingleRace(request);
    def.autoStart = false;
    g.manager->LoadGameState("PlayState", std::make_shared<states::PlayState>(def));
}

// Until the menus exist, the game goes from the loading screen straight into a single race on
// the first beach track, through the postcard's start task (which counts the play).
Task StartSingleRace(std::weak_ptr<LoadingScreen> postcard, TaskTable* tasks) {
    co_await WaitMs(2000);
    Globals& g = G();
    if (!g.manager || g.manager->IsGameStateLoaded("PlayState")) co_return;
    auto screen = postcard.lock();
    if (!screen) {
        try {
            ConstructSingleRace();
            g.manager->PushGameState("PlayState");
        } catch (const Error& e) {
            Log(std::string("LoadingState: the race could not be built: ") + e.what());
            Physics::ConnectWorld(nullptr);
        }
        co_return;
    }
    if (g.global) {
        const CatalogueContext c = LoadingScreen::GameServices().catalogue;
        TrackCatalogue::SelectTrack(c, "Track1", "Beach");
    }
    RaceLauncher launcher;
    launcher.isRaceLoaded = [] { return G().manager && G().manager->IsGameStateLoaded("PlayState"); };
    launcher.constructRace = [](const std::string&, const std::vector<PlayerEntry>&) {
        ConstructSingleRace();
    };
    launcher.pushRace = [] { G().manager->PushGameState("PlayState"); };
    launcher.onFailed = [](const std::string&) { Physics::ConnectWorld(nullptr); };
    try {
        screen->SetStartPlayStateCoRoutine("single", {}, *tasks, "startPlayState", false,
                                           std::move(launcher));
    } catch (const std::exception& e) {
        Log(std::string("LoadingState: the race could not be started: ") + e.what());
    }
}
}  // namespace

LoadingState::LoadingState() : GameState(Announce()) {
    auto root = RootNode::Make("LoadingState_RootNode");
    root_ = root->GetNode();
    SetRootNode(root);

    // The loading screen: the loading picture centred on the visible screen and the loading text.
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

    Globals& g = G();
    // The world catalogue, when the game ships one.
    if (platform::FileExists("data/game/worlds.xml")) {
        pugi::xml_document doc;
        std::string error;
        if (ReadXmlFile("data/game/worlds.xml", doc, &error)) {
            auto worlds = MakeTable();
            AnyXmlToTable(doc.document_element(), worlds);
            g.global->Set("worlds", worlds);
        } else {
            Log("LoadingState: worlds.xml refused: " + error);
        }
    }
    if (auto worlds = g.global->GetTable("worlds")) {
        std::string selected = g.data->GetText("selectedWorld");
        for (const auto& [key, world] : worlds->Entries()) {
            auto w = world.AsTable();
            if (w && (w->GetText("uid") == selected || w->GetText("name") == selected))
                g.global->Set("world", w);
        }
    }
    g.global->Set("selectedTrack", MakeTable());
    g.global->Set("characters", MakeTable());
    if (!g.data->Get("selectedCharacterId").IsText() || g.data->GetText("selectedCharacterId").empty())
        g.data->Set("selectedCharacterId", "fennoktroll");
    auto player = g.data->Ensure("player");
    if (!player->Get("name").IsText()) player->Set("name", "Player");
    WriteSaveData(g.data);
    postcard_ = LoadingScreen::ForGame(root_, 13, &tasks_);
    tasks_.Start("startSingleRace", StartSingleRace(postcard_, &tasks_));
}

void LoadingState::Resume() {
    if (postcard_) postcard_->Hide();
    if (tasks_.Has("startSingleRace") || tasks_.Has("startPlayState")) return;
    tasks_.Start("startSingleRace", StartSingleRace(postcard_, &tasks_));
}

void LoadingState::Update() {
    tasks_.ResumeAll();
}

}  // namespace states
