#include "game/save/DataTable.h"

#include "engine/core/Error.h"
#include "engine/system/Path.h"
#include "engine/xml/DataConverter.h"
#include "game/save/SaveWriteHold.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"
#include "platform/system/Device.h"

namespace Vesk {

namespace {

long long writes = 0;

// A part that must be a table: raises when something else is stored there.
void RequireTableOrAbsent(const TablePtr& parent, const char* key, const std::string& name) {
    Value v = parent->Get(key);
    if (!v.IsNil() && !v.IsTable()) throw Error("Save data: " + name + " is not a table!");
}

void DefaultText(const TablePtr& t, const char* key, const char* fallback) {
    if (!t->Get(key).IsText()) t->Set(key, fallback);
}

void DefaultValue(const TablePtr& t, const char* key, Value fallback) {
    if (t->Get(key).IsNil()) t->Set(key, std::move(fallback));
}

// True unless the boolean false is stored.
void DefaultTrue(const TablePtr& t, const char* key) {
    Value v = t->Get(key);
    if (!(v.IsBool() && !v.AsBool())) t->Set(key, true);
}

}  // namespace

TablePtr DataTable::Create(const std::string& path, bool repair) {
    if (!platform::FileExists(Path(path))) throw Error("File does not exist!");
    std::string error;
    TablePtr data = ReadTableFromXml(path, &error);
    if (!data) throw Error("File could not be read! " + error);

    if (repair && data->Get("player").IsNil()) data->Set("player", Table::Make());
    Value playerValue = data->Get("player");
    if (playerValue.IsNil()) throw Error("Save data has no player table!");
    if (!playerValue.IsTable()) throw Error("Save data: player is not a table!");
    TablePtr player = playerValue.AsTable();
    RequireTableOrAbsent(player, "hat", "player.hat");
    RequireTableOrAbsent(player, "kitchen", "player.kitchen");
    RequireTableOrAbsent(player, "tutorials", "player.tutorials");
    RequireTableOrAbsent(data, "guids", "guids");

    DefaultText(data, "selectedWorld", "Verururezodu");
    DefaultText(data, "selectedArea", "Fennokhouse");
    DefaultText(data, "selectedCharacterId", "fennoktroll");

    Value language = data->Get("selectedLanguage");
    std::string code = language.IsText() ? language.AsText() : platform::DeviceLanguage();
    if (code != "fi" && code != "ja") code = "en";
    data->Set("selectedLanguage", code);

    TablePtr hat = player->Ensure("hat");
    for (const char* key :
         {"missedRoll", "goodRoll", "reRoll", "dailyRolled", "pressedTime", "startTime", "targetTime"})
        DefaultValue(hat, key, 0);
    TablePtr kitchen = player->Ensure("kitchen");
    for (const char* key : {"startTime", "targetTime", "cookedJamTotal", "remainingJam"})
        DefaultValue(kitchen, key, 0);
    DefaultValue(kitchen, "currentPot", "small");

    DefaultValue(player, "name", "Player");
    DefaultValue(player, "emerald", 0);
    DefaultValue(player, "ruby", 0);
    DefaultValue(player, "rubyEarned", false);
    DefaultValue(player, "boughtJam", 0);
    DefaultValue(player, "noJamBonusRuns", 0);
    DefaultValue(player, "jam", 0);
    DefaultValue(player, "totalJam", player->Get("jam"));
    DefaultValue(player, "ingredients", 0);
    DefaultValue(player, "totalIngredients", player->Get("ingredients"));

    TablePtr guids = data->Ensure("guids");
    for (const char* key : {"unlock", "map", "pc", "mapUnlock", "medals", "tentParts", "hat", "shown",
                            "played", "finished", "baskets", "recentPlayed", "leaderboardType"})
        DefaultValue(guids, key, Table::Make());

    TablePtr tutorials = player->Ensure("tutorials");
    DefaultTrue(tutorials, "changeWorldMap");
    DefaultTrue(data, "wasLoggedInToGpgs");
    return data;
}

TablePtr ReadSaveData() {
    try {
        return DataTable::Create(":data.xml");
    } catch (const Error&) {
    }

    // Keep the failed main file's bytes before anything can write over them.
    const std::string main = Path(":data.xml");
    std::string damaged;
    if (platform::ReadFile(main, damaged)) {
        if (platform::WriteFileAtomic(Path(":data.xml.damaged"), damaged))
            Log("Kept the damaged data.xml as data.xml.damaged");
    }

    Log("Reading from backup.");
    try {
        TablePtr data = DataTable::Create(":data.xml.bak");
        // The backup is the last good data: put it in the main file too, so the write that
        // follows start-up moves good data (not the damaged file) into the backup.
        std::string backup;
        if (platform::ReadFile(Path(":data.xml.bak"), backup)) platform::WriteFileAtomic(main, backup);
        return data;
    } catch (const Error&) {
    }

    Log("Trying to fix data.xml");
    try {
        return DataTable::Create(":data.xml", true);
    } catch (const Error&) {
    }

    Log("Reading from template.");
    try {
        return DataTable::Create(kSaveDataTemplate);
    } catch (const Error& e) {
        throw Error(std::string("Could not read the save data: data.xml, its backup and the template ") +
                    kSaveDataTemplate + " all failed (" + e.what() + ")");
    }
}

bool WriteSaveData(const TablePtr& data) {
    if (SaveWriteHold::Keep(data)) return true;
    ++writes;
    return WriteTableToXml(":data.xml", data, "data");
}

long long SaveDataWriteCount() {
    return writes;
}

}  // namespace Vesk
