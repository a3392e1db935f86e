/*
 * Fills the hooks through which the invitation screens reach the rest of the game, and prepares
 * the launch of a friend race. FromGlobals binds sign-in, rooms, characters and pictures to
 * lambdas that look things up at each call, so a service that appears later is picked up.
 * FriendRaceLauncher returns steps that build a PlayState from the players list, load it as
 * "PlayState" and push it under that same name, so loading has to come before pushing.
 */
#include "game/menus/screens/InviteServices.h"

#include <cstdlib>

#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/online/GameSharingService.h"
#include "game/online/rooms/OnlineQuickRace.h"
#include "game/online/rooms/RealTimeRooms.h"
#include "game/online/rooms/RoomClient.h"
#include "game/physics/Physics.h"
#include "game/race/SingleRace.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/PlayState.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"

namespace Vesk {

namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The pointer is borrowed from the globals. A placeholder service counts as none, so signedIn
// answers false and signIn does nothing.
GameSharingService* Gss() {
    Globals& g = G();
    return g.gssServiceIsPlaceholder ? nullptr : g.gssService.get();
}
}  // namespace

std::shared_ptr<RealTimeRooms> InviteServices::MakeDesktopRooms() {
    std::string where;
    RoomClient::Def def = OnlineQuickRace::DesktopRoomDef(where);
    def.pickFriends = true;
    def.inboxDeclines = Env("FENNOK_INBOX") == "decline";
    Log("ROOMS: " + def.name + " joins the room service at " + where + " for friend games");
    return std::make_shared<RealTimeRooms>(std::make_shared<RoomClient>(def));
}

InviteServices InviteServices::FromGlobals() {
    InviteServices s;
    s.signedIn = [] {
        GameSharingService* gss = Gss();
        return gss && gss->SignedIn();
    };
    s.signIn = [](TaskTable& tasks) {
        if (GameSharingService* gss = Gss()) gss->SignIn(nullptr, &tasks);
    };
    s.rooms = [] { return MakeDesktopRooms(); };
    s.characters = [] {
        auto list = GameCharacters();
        return list ? *list : std::vector<std::shared_ptr<const CharacterData>>{};
    };
    s.pictureExists = [](const std::string& name) {
        return Services().resolveTexture && Services().resolveTexture(name) != nullptr;
    };
    // newInvitations stays unset here, and calling an empty std::function throws, so callers have
    // to test it first.
    return s;
}

RaceLauncher InviteServices::FriendRaceLauncher(std::shared_ptr<RealTimeRooms> rooms) {
    RaceLauncher launcher;
    launcher.isRaceLoaded = [] { return G().manager && G().manager->IsGameStateLoaded("PlayState"); };
    launcher.constructRace = [rooms](const std::string& gameType, const std::vector<PlayerEntry>& players) {
        Globals& g = G();
        SingleRaceRequest request;
        request.manager = g.manager.get();
        TablePtr selected = g.global ? g.global->GetTable("selectedTrack") : nullptr;
        // Without a selected uid, or when no area has that index, the request keeps its default
        // area and track.
        const CatalogueContext c = LoadingScreen::GameServices().catalogue;
        if (selected && !selected->GetText("uid").empty())
            if (auto area =
                    TrackCatalogue::GetAreaByIndex(c, static_cast<int>(selected->GetNumber("index")))) {
                request.areaUid = area->uid;
                request.trackUid = selected->GetText("uid");
            }
        states::PlayState::Def def = MakeSingleRace(request);
        def.gameType = gameType;
        def.rooms = rooms;
        std::vector<states::PlayState::Entry> entries;
        for (std::size_t i = 0; i < players.size(); ++i) {
            const PlayerEntry& p = players[i];
            // An entry without a character is left out, but i still counts places in players: if
            // entry 0 is dropped, entry 1 is still marked remote.
            if (!p.character) continue;
            states::PlayState::Entry e;
            // Only the first player can borrow a name from the single race's own definition; a
            // nameless friend stays nameless.
            e.name = p.name.empty() && i == 0 && !def.players.empty() ? def.players.front().name : p.name;
            e.characterId = p.character->GetId();
            e.character = p.character;
            e.remote = i > 0;
            e.declined = p.declined;
            e.disconnected = p.disconnected;
            e.gssId = p.gssId.value_or("");
            entries.push_back(e);
        }
        // With no usable entry, the players that MakeSingleRace set up stay in place.
        if (!entries.empty()) def.players = entries;
        g.manager->LoadGameState("PlayState", std::make_shared<states::PlayState>(def));
    };
    launcher.pushRace = [] { G().manager->PushGameState("PlayState"); };
    launcher.onFailed = [](const std::string&) { Physics::ConnectWorld(nullptr); };
    return launcher;
}

}  // namespace Vesk
