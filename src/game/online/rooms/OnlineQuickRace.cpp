/*
 * Takes a chosen track to a running online race. Run looks up the track's room variant, connects
 * to the room service, asks for a quick game and updates the rooms each frame until the room has
 * left its no-race state. It then builds a single race, gives it the same rooms and pushes the
 * play state. Environment variables can set the service address and the player's name and id.
 */
#include "game/online/rooms/OnlineQuickRace.h"

#include <cstdlib>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/core/Value.h"
#include "engine/state/Manager.h"
#include "game/Globals.h"
#include "game/online/rooms/EnetRoomLink.h"
#include "game/online/rooms/RealTimeRooms.h"
#include "game/online/rooms/RoomClient.h"
#include "game/race/SingleRace.h"
#include "game/states/PlayState.h"
#include "platform/Log.h"

namespace Vesk {

namespace {
// A variable that is set but empty counts as not set.
std::string Env(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}
}  // namespace

RoomClient::Def OnlineQuickRace::DesktopRoomDef(std::string& where) {
    std::string host;
    std::uint16_t port = 0;
    const std::string address = Env("FENNOK_ROOMS", "127.0.0.1");
    if (!EnetRoomLink::ParseAddress(address, host, port)) {
        // ParseAddress may have left part of the bad text in host, so host and port are both set
        // anew.
        Log("ROOMS: FENNOK_ROOMS is not host:port: " + address + ", using the loopback service");
        host = "127.0.0.1";
        port = EnetRoomLink::DEFAULT_PORT;
    }
    where = host + ":" + std::to_string(port);
    RoomClient::Def def;
    def.link = std::make_shared<EnetRoomLink>(host, port);
    def.name = Env("FENNOK_PLAYER_NAME", "");
    // The name comes from the environment first, then from the player table of the game data, and
    // is "Player" when neither gives one.
    if (def.name.empty()) {
        const TablePtr& data = G().data;
        TablePtr player = data ? data->GetTable("player") : nullptr;
        def.name = player ? player->GetText("name", "Player") : "Player";
    }
    def.playerId = Env("FENNOK_PLAYER_ID", "");
    auto characters = GameCharacters();
    // Without a character list every id counts as unknown.
    def.knownCharacter = [characters](const std::string& id) {
        if (!characters) return false;
        for (const auto& c : *characters)
            if (c && c->GetId() == id) return true;
        return false;
    };
    return def;
}

std::shared_ptr<RealTimeRooms> OnlineQuickRace::MakeRooms() {
    std::string where;
    RoomClient::Def def = DesktopRoomDef(where);
    Log("ROOMS: " + def.name + " joins the room service at " + where);
    return std::make_shared<RealTimeRooms>(std::make_shared<RoomClient>(def));
}

// Looks up "<areaUid>_<trackUid>" and reads its "google" text as hexadecimal, so "1F" gives 31.
// Zero stands for no variant, whether the entry is missing, unreadable or too large.
double OnlineQuickRace::VariantOf(const std::string& areaUid, const std::string& trackUid) {
    const TablePtr& guids = G().GUIDS;
    TablePtr entry = guids ? guids->GetTable(areaUid + "_" + trackUid) : nullptr;
    const std::string text = entry ? entry->GetText("google") : "";
    // Eight hexadecimal digits fit in 32 bits, so strtoull cannot overflow.
    if (text.empty() || text.size() > 8) return 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 16);
    // The end check refuses trailing characters: "1G" would otherwise pass as 1.
    if (!end || *end != '\0' || v > RoomService::MAX_VARIANT) return 0;
    return static_cast<double>(v);
}

// The ids are taken by value because the coroutine still needs them after it has been suspended,
// when a caller's strings may be gone.
Task OnlineQuickRace::Run(std::string areaUid, std::string trackUid) {
    Globals& g = G();
    const double variant = VariantOf(areaUid, trackUid);
    if (variant <= 0) {
        Log("ROOMS: the track " + areaUid + "/" + trackUid + " has no room variant, no online race");
        co_return;
    }
    std::shared_ptr<RealTimeRooms> rooms = MakeRooms();
    rooms->QuickGame(4, variant);
    // As the postcard does: a moment at least, and while the room has not left its no-race state.
    double waited = 0;
    // Both conditions have to end. With a Delta of 16 the first needs seven rounds, as six give
    // only 96.
    while (waited < 100 || rooms->Service().Is(RoomService::RoomState::NotRace)) {
        co_await Yield();
        rooms->Update();
        waited += Delta();
    }
    // Checked after the wait, since other code ran during those frames and may have loaded a play
    // state.
    if (!g.manager || g.manager->IsGameStateLoaded("PlayState")) co_return;
    try {
        SingleRaceRequest request;
        request.areaUid = areaUid;
        request.trackUid = trackUid;
        request.manager = g.manager.get();
        states::PlayState::Def def = MakeSingleRace(request);
        def.gameType = "quick";
        // The player's name in the room is its name on the track too.
        if (const char* name = std::getenv("FENNOK_PLAYER_NAME"); name && *name && !def.players.empty())
            def.players.front().name = name;
        // Run's own pointer goes away when the coroutine ends, so the race has to take the rooms
        // with it.
        def.rooms = rooms;
        g.manager->LoadGameState("PlayState", std::make_shared<states::PlayState>(def));
        g.manager->PushGameState("PlayState");
    } catch (const Error& e) {
        Log(std::string("ROOMS: the online race could not be built: ") + e.what());
    }
}

}  // namespace Vesk
