/*
 * Builds the inputs that hat tests run on, all in memory: a guid table, the characters parsed from
 * the catalogue against that table, and a zeroed save. HatGuids comes first, because HatCharacters
 * needs its result. RecordingHatHub takes the hub's place and turns calls into text lines, and
 * PrizeText does the same for a prize, so a test can compare plain strings.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "game/progression/CharacterData.h"
#include "game/progression/HatHub.h"
#include "game/progression/HatRolls.h"

namespace Vesk::testing {

// A small catalogue: three common, two rare and one epic hat character, and two that the hat
// never gives.
inline const char* kHatCatalogue = R"(<characters>
  <fennoktroll guidName="pc_fennoktroll"/>
  <c1 unlock="hat" price="common" guidName="pc_c1"/>
  <c2 unlock="hat" price="common" guidName="pc_c2"/>
  <c3 unlock="hat" guidName="pc_c3"/>
  <r1 unlock="hat" price="rare" guidName="pc_r1"/>
  <r2 unlock="hat" price="rare" guidName="pc_r2"/>
  <e1 unlock="hat" price="epic" guidName="pc_e1"/>
  <j1 unlock="jam" price="100" guidName="pc_j1"/>
</characters>)";

// Each key maps to a table with one "guid" entry. Keys and values differ on purpose-checkable
// points: "pc_c1" holds "pcc1", without the underscore, so a mix-up of name and guid shows in a
// test. Track entries are keyed by guidName and hold "track" plus the uid.
inline TablePtr HatGuids() {
    auto g = Table::Make();
    for (const char* id : {"fennoktroll", "c1", "c2", "c3", "r1", "r2", "e1", "j1"})
        g->Set(std::string("pc_") + id, Table::Make({{"guid", std::string("pc") + id}}));
    for (const auto& t : HatRolls::TrackTable()) g->Set(t.guidName, Table::Make({{"guid", "track" + t.uid}}));
    return g;
}

inline std::vector<std::shared_ptr<CharacterData>> HatCharacters(const TablePtr& guids) {
    pugi::xml_document doc;
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void. The document is
    // destroyed on return, so its nodes are gone by then.
    EXPECT_TRUE(doc.load_string(kHatCatalogue));
    return CharacterData::ListFromXml(doc.document_element(), guids);
}

// A save as the hat reads it: no roll made yet unless told.
inline TablePtr HatSave() {
    auto data = Table::Make();
    auto player = data->Ensure("player");
    player->Set("jam", 0);
    player->Set("emerald", 0);
    player->Set("ingredients", 0);
    player->Set("ruby", 0);
    player->Set("rubyEarned", false);
    auto hat = player->Ensure("hat");
    for (const char* k : {"goodRoll", "reRoll", "missedRoll"}) hat->Set(k, 0);
    player->Ensure("tutorials")->Set("firstRoll", true);
    data->Ensure("guids")->Ensure("pc");
    data->Ensure("guids")->Ensure("hat");
    return data;
}

// Records what the hat asks of the hub, as lines.
struct RecordingHatHub : HatHub {
    // Lines stand in call order. The positions, and the target of an item, are dropped and so
    // cannot be checked through this list.
    std::vector<std::string> calls;
    void EnableCharacter(const std::string& id, const std::string& key, double, double) override {
        calls.push_back("EnableCharacter " + id + " " + key);
    }
    void EnableTrack(const HatTrack& t, double, double) override {
        calls.push_back("EnableTrack " + t.uid + " " + t.mapName + " " + t.name + " " + t.hatButton);
    }
    void EnableItem(const std::string& item, const std::string& amount, double, double,
                    HatItemTarget) override {
        calls.push_back("EnableItem " + item + " " + amount);
    }
    void GuideToMagrel() override { calls.push_back("GuideToMagrel"); }
    // Labels and ribbons are only counted, so refreshes do not get in among the lines that a test
    // compares.
    void UpdateLabels() override { ++labelUpdates; }
    void AddJamRibbons() override { ++ribbons; }
    void PlayHatAnimation(const std::string& name, bool loop) override {
        calls.push_back("PlayHatAnimation " + name + (loop ? " loop" : " once"));
    }
    int labelUpdates = 0;
    int ribbons = 0;
};

inline std::string PrizeText(const HatPrize& p) {
    // Indexed by the value of HatPrize::Kind, so the words must stay in the enum's order, and a
    // new kind needs its word here. A first-roll character with id "c1" gives "character c1
    // (first)".
    static const char* kinds[] = {"character", "ruby", "track", "emerald", "ingredients"};
    std::string s = kinds[static_cast<int>(p.kind)];
    if (p.kind == HatPrize::Kind::Character || p.kind == HatPrize::Kind::Track) s += " " + p.id;
    if (p.kind == HatPrize::Kind::Ingredients) s += " " + std::to_string(p.amount);
    if (p.firstRoll) s += " (first)";
    return s;
}

}  // namespace Vesk::testing
