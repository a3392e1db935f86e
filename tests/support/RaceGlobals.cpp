/*
 * Fills the game's global state from its real data files, so that race tests can start without the
 * whole game. SetUpRaceGlobals must run before HoldMedal, which looks names up in GUIDS and writes
 * to the save data.
 */
#include "RaceGlobals.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "engine/meta/Units.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/save/DataTable.h"
#include "platform/files/FileUtils.h"

namespace Vesk::testing {

TablePtr ReadGameTable(const std::string& path, bool attributesAsTexts) {
    auto table = MakeTable();
    pugi::xml_document doc;
    // A failed read marks the test as failed, but the table is still returned.
    EXPECT_TRUE(ReadXmlFile(path, doc)) << path;
    AnyXmlToTable(doc.document_element(), table, attributesAsTexts);
    return table;
}

void SetUpRaceGlobals(const std::filesystem::path& saves) {
    platform::AddDefaultSearchRoots();
    platform::SetWritablePath(saves.string());
    Units::Set(1920, 0.5625, 1);
    Globals& g = G();
    g.data = ReadSaveData();
    g.data->Ensure("player")->Ensure("tutorials")->Set("gamePlay", false);
    g.GUIDS = ReadGameTable("data/game/guids.xml", true);
    g.global = Table::Make();
    TablePtr worlds = ReadGameTable("data/game/worlds.xml", false);
    g.global->Set("worlds", worlds);
    // The nil test keeps the first entry that is a table; entries of other kinds are passed over.
    for (const auto& [key, world] : worlds->Entries())
        if (auto w = world.AsTable(); w && g.global->Get("world").IsNil()) g.global->Set("world", w);
}

void HoldMedal(const std::string& identifier) {
    // An unknown name fails the test and writes nothing.
    TablePtr id = G().GUIDS ? G().GUIDS->GetTable(identifier) : nullptr;
    ASSERT_TRUE(id) << identifier;
    G().data->Ensure("guids")->Ensure("medals")->Set("guid_" + id->GetText("guid"), 1);
}

}  // namespace Vesk::testing
