#include "game/save/DataTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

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
// Set at start-up when data.xml or its backup exists but cannot be read (permissions, a folder in
// its place): the player's progress may still be in it, so nothing may write over either file.
// The table writer refuses the path itself, which also stops writers other than WriteSaveData.
std::string untouchable;

// Why a save file cannot serve: "" when it can be opened and read, else "missing" or
// "unreadable (<cause>)".
std::string AccessProblem(const std::string& full) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(full, ec))) return "missing";
    errno = 0;
    std::FILE* f = std::fopen(full.c_str(), "rb");
    if (!f) return std::string("unreadable (") + std::strerror(errno) + ")";
    char byte = 0;
    errno = 0;
    std::size_t got = std::fread(&byte, 1, 1, f);
    int cause = std::ferror(f) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(f);
    if (got == 0 && cause != 0) return std::string("unreadable (") + std::strerror(cause) + ")";
    return "";
}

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
    untouchable.clear();
    RefuseTableWrites(":data.xml", "");
    // Why each attempt failed, logged once the attempts are over.
    std::vector<std::string> reasons;
    // A failed repair of data.xml fails for the reason already given for data.xml.
    auto attempt = [&reasons](const std::string& path, const char* name, bool repair) -> TablePtr {
        try {
            return DataTable::Create(path, repair);
        } catch (const Error& e) {
            if (repair) return nullptr;
            std::string problem = AccessProblem(Path(path));
            reasons.push_back(std::string("Save data: ") + name + " " +
                              (problem.empty() ? std::string("damaged (") + e.what() + ")" : problem));
            return nullptr;
        }
    };
    auto logReasons = [&reasons] {
        for (const auto& line : reasons) Log(line);
    };

    const std::string main = Path(":data.xml");
    const std::string backupPath = Path(":data.xml.bak");
    for (const std::string& full : {main, backupPath}) {
        std::string problem = AccessProblem(full);
        if (problem.starts_with("unreadable")) untouchable = full + " is " + problem;
    }
    if (!untouchable.empty()) RefuseTableWrites(":data.xml", untouchable + "; it is kept as it is");

    if (TablePtr data = attempt(":data.xml", "data.xml", false)) return data;

    // Keep the failed main file's bytes before anything can write over them.
    std::string damaged;
    if (untouchable.empty() && platform::ReadFile(main, damaged)) {
        if (platform::WriteFileAtomic(Path(":data.xml.damaged"), damaged))
            Log("Kept the damaged data.xml as data.xml.damaged");
    }

    Log("Reading from backup.");
    if (TablePtr data = attempt(":data.xml.bak", "data.xml.bak", false)) {
        // The backup is the last good data: put it in the main file too, so the write that
        // follows start-up moves good data (not the damaged file) into the backup.
        std::string backup;
        if (untouchable.empty() && platform::ReadFile(backupPath, backup))
            platform::WriteFileAtomic(main, backup);
        logReasons();
        if (!untouchable.empty()) Log("Save data: " + untouchable + "; nothing is saved in this run");
        return data;
    }

    Log("Trying to fix data.xml");
    if (TablePtr data = attempt(":data.xml", "data.xml", true)) {
        logReasons();
        if (!untouchable.empty()) Log("Save data: " + untouchable + "; nothing is saved in this run");
        return data;
    }

    Log("Reading from template.");
    try {
        TablePtr data = DataTable::Create(kSaveDataTemplate);
        logReasons();
        if (!untouchable.empty()) Log("Save data: " + untouchable + "; nothing is saved in this run");
        return data;
    } catch (const Error& e) {
        logReasons();
        throw Error(std::string("Could not read the save data: data.xml, its backup and the template ") +
                    kSaveDataTemplate + " all failed (" + e.what() + ")");
    }
}

bool WriteSaveData(const TablePtr& data) {
    if (SaveWriteHold::Keep(data)) return true;
    ++writes;
    return WriteTableToXml(":data.xml", data, "data");
}

bool SaveDataWritesRefused() {
    return !untouchable.empty();
}

long long SaveDataWriteCount() {
    return writes;
}

}  // namespace Vesk
