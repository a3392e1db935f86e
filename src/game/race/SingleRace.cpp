#include "game/race/SingleRace.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <pugixml.hpp>
#include <random>

#include "engine/core/Frame.h"
#include "engine/core/Error.h"
#include "engine/state/Manager.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/race/PlayerEntry.h"
#include "game/runs/DiskRunStore.h"
#include "game/runs/OpponentRuns.h"
#include "game/tracks/Track.h"
#include "game/tracks/TrackCatalogue.h"
#include "platform/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace Vesk {

std::vector<std::string> CharacterIds() {
    std::vector<std::string> ids;
    pugi::xml_document doc;
    std::string error;
    if (!ReadXmlFile(kCharacterFile, doc, &error)) {
        Log("Characters: " + error);
        return ids;
    }
    for (pugi::xml_node c : doc.document_element().children())
        if (c.type() == pugi::node_element) ids.emplace_back(c.name());
    return ids;
}

CharacterList GameCharacters() {
    // Read once per identifier table: the list is the game's own, and races shuffle it in place.
    static std::weak_ptr<Table> readWith;
    static CharacterList list;
    const TablePtr& guids = G().GUIDS;
    if (list && readWith.lock() == guids && guids) return list;
    list = std::make_shared<std::vector<std::shared_ptr<const CharacterData>>>();
    readWith = guids;
    pugi::xml_document doc;
    std::string error;
    if (!ReadXmlFile(kCharacterFile, doc, &error)) {
        Log("Characters: " + error);
        return list;
    }
    try {
        for (auto& record : CharacterData::ListFromXml(doc.document_element(), guids))
            list->push_back(record);
    } catch (const std::exception& e) {
        // A broken record stops the list, never the race: the bots fall back to the ids.
        Log(std::string("Characters: ") + e.what());
        list->clear();
    }
    return list;
}

states::PlayState::Def MakeSingleRace(const SingleRaceRequest& request) {
    Globals& g = G();
    const unsigned seed =
        request.seed ? request.seed : RunSeed();
    std::mt19937 random(seed);

    states::PlayState::Def def;
    def.gameType = "single";
    def.manager = request.manager;
    def.seed = seed;
    def.withInterface = request.withInterface;

    // The race's bodies go into the one world of the manager's scene; a race built without a
    // manager (tools) gets a world of its own.
    auto world = request.manager ? request.manager->GetPhysicsWorld()
                                 : std::make_shared<platform::PhysicsWorld>(Physics::RaceWorldDef());
    // Tracks arrive one by one: the catalogue lists some whose folder is not made yet.
    if (!TrackCatalogue::HasTrackDescription(request.areaUid, request.trackUid))
        throw Error("RACE: the track " + request.areaUid + "/" + request.trackUid +
                    " is not built yet: no data/game/tracks/" + request.areaUid + "/" + request.trackUid +
                    "/track.xml");
    Physics::ConnectWorld(world.get());
    TrackParams params;
    params.areaUid = request.areaUid;
    params.trackUid = request.trackUid;
    // A track that fails half-built must not leave its bodies in the shared world.
    const std::vector<std::shared_ptr<platform::PhysicsWorldBody>> before = world->GetBodies();
    try {
        def.track = Track::Create(params);
    } catch (...) {
        Physics::ConnectWorld(nullptr);
        const std::vector<std::shared_ptr<platform::PhysicsWorldBody>> made = world->GetBodies();
        for (const auto& body : made)
            if (std::find(before.begin(), before.end(), body) == before.end()) world->DestroyBody(body);
        throw;
    }
    def.world = world;

    // The local player from the save data.
    std::string name = "Player";
    std::string character = "fennoktroll";
    if (g.data) {
        if (auto player = g.data->GetTable("player"); player && player->Get("name").IsText())
            name = player->GetText("name");
        if (g.data->Get("selectedCharacterId").IsText() && !g.data->GetText("selectedCharacterId").empty())
            character = g.data->GetText("selectedCharacterId");
    }
    // The runners come from the character records; without them (a broken list) from the ids.
    CharacterList characters = GameCharacters();
    if (characters && !characters->empty()) {
        def.characters = characters;
        def.players = {{name, character, false, PlayerEntry::FindCharacter(*characters, character)}};
    } else {
        def.players = {{name, character, false}};
        def.botCharacters = CharacterIds();
        std::shuffle(def.botCharacters.begin(), def.botCharacters.end(), random);
    }

    // The opponents' runs: the player's latest runs on the track, then the track's recordings.
    def.runStore = request.runStore ? request.runStore : std::make_shared<DiskRunStore>();
    std::vector<BotRecording> recordings;
    for (const BotEntry& bot : def.track->GetBotRunFiles())
        recordings.push_back({bot.file, bot.time, static_cast<long long>(bot.score), bot.difficulty});
    std::uniform_real_distribution<double> unit(0, 1);
    OpponentRuns opponents(def.runStore, nullptr, [&random, &unit] { return unit(random); });
    const std::string trackKey = request.areaUid + "_" + request.trackUid;
    try {
        for (const std::shared_ptr<SavedRun>& run : opponents.GetSavedRunsForBots(trackKey, recordings, 3))
            if (run && run->GetFrames() && !run->GetFrames()->empty())
                def.runs.push_back({run->GetFrames(), run->GetTime(), static_cast<int>(run->GetScore())});
    } catch (const std::exception& e) {
        // A broken recording costs the race its opponents, never the race itself.
        Log(std::string("RACE: opponents' runs refused: ") + e.what());
        def.runs.clear();
    }

    // The track's part of the rewards, from the catalogue.
    def.rewardBase.areaUid = request.areaUid;
    def.rewardBase.trackUid = request.trackUid;
    if (g.global && g.global->GetTable("worlds")) {
        CatalogueContext c;
        c.worlds = g.global->GetTable("worlds");
        c.world = g.global->GetTable("world");
        c.data = g.data;
        c.guids = g.GUIDS;
        c.global = g.global;
        c.isBuilt = TrackCatalogue::HasTrackDescription;
        c.godMode = g.godMode;
        if (TablePtr selected = TrackCatalogue::SelectTrack(c, request.trackUid, request.areaUid)) {
            def.rewardBase.isLong = selected->GetBool("isLong");
            def.trackNameKey = selected->GetText("name");
            // The lock rule reads the catalogue's own record, which holds the requirements.
            def.rewardBase.trackLocked = TrackCatalogue::IsLocked(c, selected->GetTable("track"));
            // How hard the track's ball is to bring in, for the ball prize (a text or a number).
            const Value ball = selected->Get("ballDifficulty");
            double difficulty = 0;
            if (ball.IsNumber())
                difficulty = ball.AsNumber();
            else if (ball.IsText() && !ParseNumber(ball.AsText(), difficulty))
                difficulty = 0;
            if (std::isfinite(difficulty) && difficulty >= 1 && difficulty <= 4)
                def.rewardBase.ballDifficulty = static_cast<int>(difficulty);
            const int index = static_cast<int>(selected->GetNumber("index"));
            TablePtr next = TrackCatalogue::GetNextUnlocked(c, index);
            const int nextIndex = next ? static_cast<int>(next->GetNumber("index")) : 0;
            def.noNextTrack = nextIndex == 0 || nextIndex == index;
        }
    }
    // The area's name key from whichever world holds it.
    if (TablePtr worlds = g.global ? g.global->GetTable("worlds") : nullptr)
        for (const auto& [key, world] : worlds->Entries()) {
            TablePtr w = world.AsTable();
            TablePtr areas = w ? w->GetTable("areas") : nullptr;
            if (TablePtr area = areas ? areas->GetTable(request.areaUid) : nullptr) {
                def.areaNameKey = area->GetText("name");
                if (TablePtr tracks = area->GetTable("tracks"))
                    if (TablePtr t = tracks->GetTable(request.trackUid)) {
                        if (def.trackNameKey.empty()) def.trackNameKey = t->GetText("name");
                    }
            }
        }
    return def;
}

}  // namespace Vesk
