/*
 * Checks how the field of a race is put together from character data. Entries are built with
 * PlayerEntry::Local and PlayerEntry::Bot, AppendBots fills the list up from a shuffled character
 * list, and Filter removes entries in place. MakeCharacters parses a small XML list into the
 * characters both tests draw on, and Names turns a list of entries into one string, so that order,
 * names and characters are compared in a single check.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "game/race/PlayerEntry.h"

namespace Vesk {
namespace {

using Characters = std::vector<std::shared_ptr<const CharacterData>>;

// Five characters; "dune" may not run as a bot.
Characters MakeCharacters() {
    static pugi::xml_document doc;
    // Loading replaces the tree of the static document, so node handles from an earlier call must
    // not be used after the next one.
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
    Characters out;
    for (auto& c : CharacterData::ListFromXml(doc.document_element(), guids)) out.push_back(c);
    return out;
}

// Joins name/character-id pairs with commas and writes - for an entry without a character, as in
// me/fennoktroll,nameGorsel/gorsel.
std::string Names(const std::vector<PlayerEntry>& players) {
    std::string out;
    for (const auto& p : players)
        out += (out.empty() ? "" : ",") + p.name + "/" + (p.character ? p.character->GetId() : "-");
    return out;
}

TEST(PlayerEntry, LocalPlayerFirstThenBotsNamedByTheirCharacterKey) {
    const Characters all = MakeCharacters();
    auto byId = [&](const std::string& id) { return PlayerEntry::FindCharacter(all, id); };
    struct Case {
        std::string name;
        std::vector<std::string> shuffled;  // character ids in the shuffled order
        int places;
        std::size_t runs;
        int count;
        std::string players;
    };
    // The expected count is 1 for the local player plus the smallest of places - 1, the runs and
    // the characters that may still be used. In the third case that is 1 + min(3, 1, 3) = 2, in
    // the last 1 + min(3, 6, 1) = 2, because dune is passed over.
    const std::vector<Case> cases{
        {"three bots fill four places",
         {"pirra", "wandrel", "gorsel", "fennoktroll"},
         4,
         6,
         4,
         "Player/fennoktroll,namePirra/pirra,nameWandrel/wandrel,nameGorsel/gorsel"},
        {"the player's character and non-bots are passed over",
         {"fennoktroll", "dune", "gorsel", "pirra"},
         3,
         6,
         3,
         "Player/fennoktroll,nameGorsel/gorsel,namePirra/pirra"},
        {"fewer runs than places lower the count",
         {"pirra", "wandrel", "gorsel"},
         4,
         1,
         2,
         "Player/fennoktroll,namePirra/pirra"},
        {"no runs: the player alone", {"pirra", "wandrel"}, 4, 0, 1, "Player/fennoktroll"},
        {"characters run out: the count is the places filled",
         {"dune", "pirra"},
         4,
         6,
         2,
         "Player/fennoktroll,namePirra/pirra"},
    };
    for (const auto& c : cases) {
        Characters shuffled;
        for (const auto& id : c.shuffled) shuffled.push_back(byId(id));
        std::vector<PlayerEntry> players{PlayerEntry::Local("Player", byId("fennoktroll"))};
        EXPECT_EQ(PlayerEntry::AppendBots(players, shuffled, c.places, c.runs), c.count) << c.name;
        EXPECT_EQ(Names(players), c.players) << c.name;
        // Stops the test before players[0] is read from an empty list.
        ASSERT_FALSE(players.empty());
        EXPECT_FALSE(players[0].IsBot()) << c.name;
        EXPECT_EQ(players[0].gssId, std::optional<std::string>("")) << c.name;
        EXPECT_TRUE(players[0].connected) << c.name;
        for (std::size_t i = 1; i < players.size(); ++i) EXPECT_TRUE(players[i].IsBot()) << c.name;
    }
}

// Each of the three entries in the middle breaks one condition only, so each has to be dropped for
// its own reason; the first and the last stay in their order.
TEST(PlayerEntry, FilterDropsEntriesWithoutCharacterDeclinedOrDisconnected) {
    const Characters all = MakeCharacters();
    std::vector<PlayerEntry> players;
    players.push_back(PlayerEntry::Local("me", all[0]));
    PlayerEntry none;
    none.name = "none";
    players.push_back(none);
    PlayerEntry declined = PlayerEntry::Local("declined", all[1]);
    declined.declined = true;
    players.push_back(declined);
    PlayerEntry gone = PlayerEntry::Local("gone", all[3]);
    gone.disconnected = true;
    players.push_back(gone);
    players.push_back(PlayerEntry::Bot(all[4]));
    PlayerEntry::Filter(players);
    EXPECT_EQ(Names(players), "me/fennoktroll,nameGorsel/gorsel");
    EXPECT_EQ(PlayerEntry::FindCharacter(all, "nobody"), nullptr);
}

}  // namespace
}  // namespace Vesk
