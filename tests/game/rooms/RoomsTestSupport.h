#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "game/online/rooms/LoopbackRoomNetwork.h"
#include "game/online/rooms/RoomClient.h"
#include "game/progression/CharacterData.h"

namespace Vesk::testing {

// A broker in memory and the games that talk to it, all on one clock that the test moves.
struct LoopbackRooms {
    double now = 1.7e12;  // ms since 1970, for the broker and every game alike
    std::shared_ptr<LoopbackRoomNetwork> net;
    struct Game {
        std::shared_ptr<RoomLink> link;
        std::shared_ptr<RoomClient> client;
    };
    std::vector<Game> games;

    explicit LoopbackRooms(RoomBroker::Def def = {}) {
        def.clockMs = [this] { return now; };
        net = std::make_shared<LoopbackRoomNetwork>(def);
    }
    RoomClient& Add(const std::string& name, std::function<bool(const std::string&)> known = {}) {
        Game g;
        g.link = net->Connect();
        RoomClient::Def d;
        d.link = g.link;
        d.name = name;
        d.monotonicMs = [this] { return now; };
        d.knownCharacter = std::move(known);
        g.client = std::make_shared<RoomClient>(d);
        games.push_back(g);
        return *games.back().client;
    }
    RoomClient& operator[](std::size_t i) { return *games[i].client; }
    // One frame of `ms` for every game, in order.
    void Frame(double ms = 25) {
        now += ms;
        for (auto& g : games) g.client->Update();
    }
    void Frames(int n, double ms = 25) {
        for (int i = 0; i < n; ++i) Frame(ms);
    }
};

// Five characters; "dune" may not run as a bot.
inline std::vector<std::shared_ptr<const CharacterData>> TestCharacters() {
    static pugi::xml_document doc;
    doc.load_string(R"(<characters>
        <fennoktroll labelname="nameTroll" guidName="pc_a"/>
        <pirra labelname="namePirra" guidName="pc_b"/>
        <dune labelname="nameDune" guidName="pc_c" noBotSpawn="true"/>
        <wandrel labelname="nameWandrel" guidName="pc_d"/>
        <gorsel labelname="nameGorsel" guidName="pc_e"/>
    </characters>)");
    auto guids = Table::Make();
    for (const char* n : {"pc_a", "pc_b", "pc_c", "pc_d", "pc_e"})
        guids->Set(n, Table::Make({{"guid", std::string("G") + n}}));
    std::vector<std::shared_ptr<const CharacterData>> out;
    for (auto& c : CharacterData::ListFromXml(doc.document_element(), guids)) out.push_back(c);
    return out;
}

}  // namespace Vesk::testing
