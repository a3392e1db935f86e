/*
 * Counts steps towards achievements, keeps the counts in an XML file and unlocks what reaches its
 * count, first in the local record, then on the game service. Construction indexes the definitions
 * by guid and by step key, then loads the progress. Steps and totals count only for a guid with
 * both a definition and a progress record. Sync makes the missing records, so it has to run before
 * a new achievement can count. It is a coroutine spread over frames: it waits for the service's
 * list, pushes unsent unlocks, adds records, then sets totals from the save data.
 */
#include "game/progression/AchievementManager.h"

#include <cmath>

#include "engine/system/Path.h"
#include "engine/system/Util.h"
#include "engine/xml/DataConverter.h"
#include "game/progression/AchievementService.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

constexpr const char* kDefinitionMark = "__guid_";
constexpr const char* kTentTotalName = "achievement_collect_tent";

// Key of a progress record and of a medal in the save data: guid 12 becomes guid_12. Sync splits
// the key at the underscore to get the guid back, so both places depend on this form.
std::string GuidKey(const std::string& guid) {
    return "guid_" + guid;
}

}  // namespace

const std::vector<std::string>& AchievementManager::BallTotalNames() {
    static const std::vector<std::string> names = {"achievement_beach_ball_1x", "achievement_beach_ball_5x",
                                                   "achievement_beach_ball_10x",
                                                   "achievement_beach_ball_20x"};
    return names;
}

const std::vector<std::string>& AchievementManager::JarTotalNames() {
    static const std::vector<std::string> names = {
        "achievement_first_jar_of_jam", "achievement_10_jars_of_jam",  "achievement_30_jars_of_jam",
        "achievement_100_jars_of_jam",  "achievement_500_jars_of_jam", "achievement_1000_jars_of_jam"};
    return names;
}

// The progress starts as an empty table and ReadProgress replaces it only after a successful read,
// so the other methods can use it without a null test.
AchievementManager::AchievementManager(AchievementManagerDef def)
    : def_(std::move(def)), achievementProgress_(Table::Make()) {
    if (!def_.achievementsFile.empty()) ReadDefinitions(def_.achievementsFile);
    ReadProgress();
    Log("AchievementManager.__constructor");
}

AchievementManager::~AchievementManager() {
    Log("~~~~~~~~~ AchievementManager.__destructor ~~~~~~~~~");
}

// Gives nothing for a missing steps table, a count that is not a number, an infinity or a NaN.
// With a NaN the test count <= taken would be false for ever.
std::optional<double> AchievementManager::CountOf(const TablePtr& definition) {
    TablePtr steps = definition ? definition->GetTable("steps") : nullptr;
    if (!steps) return std::nullopt;
    Value count = steps->Get("count");
    if (!count.IsNumber() || !std::isfinite(count.AsNumber())) return std::nullopt;
    return count.AsNumber();
}

void AchievementManager::ReadDefinitions(const std::string& file) {
    std::string error;
    TablePtr table = ReadTableFromXml(file, &error);
    if (!table) {
        Log("AchievementManager: no achievement definitions (" + error + ")");
        return;
    }
    for (const auto& [key, value] : table->Entries()) {
        if (!key.IsText()) continue;
        const std::string& k = key.AsText();
        const std::size_t mark = k.find(kDefinitionMark);
        if (mark == std::string::npos) continue;
        // Cuts the mark out and joins what stands on both sides: __guid_12 gives 12. A key that is
        // nothing but the mark gives an empty guid, which is refused below.
        const std::string guid = k.substr(0, mark) + k.substr(mark + std::string(kDefinitionMark).size());
        if (!value.IsTable() || guid.empty()) {
            Log("AchievementManager: achievement definition " + k + " is not a table with a guid; left out");
            continue;
        }
        const TablePtr& definition = value.AsTable();
        // Without a count the achievement could never be reached, or would be reached by any step.
        if (!CountOf(definition)) {
            Log("AchievementManager: achievement definition " + k + " has no steps count; left out");
            continue;
        }
        achievements_[guid] = definition;
        // Entries of steps that are tables are step keys; the count is a number and so stays out
        // of the index. One step key can lead to several guids, and the set holds each guid once.
        for (const auto& [stepKey, stepValue] : definition->GetTable("steps")->Entries())
            if (stepKey.IsText() && stepValue.IsTable()) guidsBySteps_[stepKey.AsText()].insert(guid);
    }
}

void AchievementManager::ReadProgress() {
    const std::string& file = def_.progressFile;
    const std::string main = Path(file);
    const std::string backup = Path(file + ".bak");
    std::string error;
    TablePtr progress;
    // A missing main file is no error: nothing is logged and the backup gets its chance.
    // ReadTableFromXml is given the configured name, while the platform file calls get the result
    // of Path.
    if (platform::FileExists(main)) {
        progress = ReadTableFromXml(file, &error);
        if (!progress) {
            Log("AchievementManager: the progress file cannot be read (" + error + "); trying its backup");
            // Keep the bytes for whoever looks into it before a write can move them anywhere.
            std::string damaged;
            if (platform::ReadFile(main, damaged))
                platform::WriteFileAtomic(Path(file + ".damaged"), damaged);
        }
    }
    if (!progress && platform::FileExists(backup)) {
        progress = ReadTableFromXml(file + ".bak", &error);
        if (progress) {
            Log("AchievementManager: progress read from the backup");
            // The backup is the last good progress: put it in the main file as well, so that the
            // next write moves good progress, not the damaged file, into the backup.
            std::string bytes;
            if (platform::ReadFile(backup, bytes)) platform::WriteFileAtomic(main, bytes);
        } else {
            Log("AchievementManager: the progress backup cannot be read either (" + error + ")");
        }
    }
    // When neither file gives a table the empty one stays, and Sync later fills it with records at
    // zero steps.
    if (progress) achievementProgress_ = progress;
}

// Writes the whole table, not a change. The callers here go on after a failure, so the counts stay
// in memory and the next successful write includes them.
bool AchievementManager::WriteProgress() {
    if (WriteTableToXml(def_.progressFile, achievementProgress_, "achievements")) return true;
    Log("AchievementManager: the progress file could not be written");
    return false;
}

// Turns an identifier name into the text guid that keys achievements_. A guid stored as a number
// is formatted as text first, since it could not match a text key otherwise; an empty text counts
// as no guid.
std::optional<std::string> AchievementManager::GuidOf(const std::string& name) const {
    TablePtr entry = def_.guids ? def_.guids->GetTable(name) : nullptr;
    if (!entry) return std::nullopt;
    Value guid = entry->Get("guid");
    if (guid.IsNumber()) return FormatNumber(guid.AsNumber());
    if (!guid.IsText() || guid.AsText().empty()) return std::nullopt;
    return guid.AsText();
}

std::string AchievementManager::NameOf(const std::string& guid) const {
    auto it = achievements_.find(guid);
    return it == achievements_.end() ? guid : it->second->GetText("name", guid);
}

// Asked anew at each use instead of being kept, because the answer may change or become null
// between two frames of Sync.
AchievementService* AchievementManager::Service() const {
    return def_.service ? def_.service() : nullptr;
}

TablePtr AchievementManager::GetProgressRecord(const std::string& guid) const {
    return achievementProgress_->GetTable(GuidKey(guid));
}

TablePtr AchievementManager::GetAchievement(const std::string& name) const {
    std::optional<std::string> guid = GuidOf(name);
    if (!guid) return nullptr;
    auto it = achievements_.find(*guid);
    return it == achievements_.end() ? nullptr : it->second;
}

std::optional<bool> AchievementManager::IncrementAchievementByGuid(const std::string& guid,
                                                                   const std::optional<std::string>& subKey) {
    if (!InPlace()) return std::nullopt;
    auto it = achievements_.find(guid);
    if (it == achievements_.end()) return std::nullopt;
    TablePtr record = GetProgressRecord(guid);
    // Without a record the step is dropped, not saved up: this method does not create one.
    if (!record) return std::nullopt;
    // The dereference relies on ReadDefinitions, which admits no definition without a finite
    // count.
    const double count = *CountOf(it->second);
    const std::string name = NameOf(guid);

    double taken = 0;
    Value current = record->Get("takenSteps");
    if (subKey) {
        TablePtr perKey = current.IsTable() ? current.AsTable() : nullptr;
        // Sync creates records with the number 0, so the first step with a sub-key swaps that
        // number for a table. Each sub-key is then measured alone against the count: with a count
        // of 3, two steps on one key and two on another reach nothing, and a third on either does.
        if (!perKey) {
            perKey = Table::Make();
            record->Set("takenSteps", perKey);
        }
        taken = perKey->GetNumber(*subKey, 0) + 1;
        perKey->Set(*subKey, taken);
    } else {
        // Adding to one sub-key's count would credit a track that was never raced.
        if (current.IsTable()) {
            Log("AchievementManager \"" + name + "\" is counted per sub-key; a step without one is ignored");
            return std::nullopt;
        }
        taken = current.AsNumber(0) + 1;
        record->Set("takenSteps", taken);
    }
    Log("AchievementManager \"" + name + "\" incremented by one step! (" + FormatNumber(taken) + "/" +
        FormatNumber(count) + ")");
    // Not a test for equality, so steps after completion still answer true: with a count of 3,
    // both the third and the fourth step do. Unlock ignores the repeat because the record is
    // already unlocked.
    const bool reached = count <= taken;
    // Unlock is told not to write, so the count and the unlocked flag go to the file together in
    // the one write that follows.
    if (reached) Unlock(guid, false);
    WriteProgress();
    return reached;
}

std::optional<bool> AchievementManager::IncrementAchievementByName(const std::string& name) {
    std::optional<std::string> guid = GuidOf(name);
    if (!guid) return std::nullopt;
    return IncrementAchievementByGuid(*guid);
}

std::map<std::string, TablePtr> AchievementManager::IncrementAchievementByStep(
    const std::string& first, const std::string& second, std::optional<std::string> subKey) {
    std::map<std::string, TablePtr> reached;
    // The arguments are joined with an underscore and must equal a step key of the definitions
    // exactly; an unknown key gives an empty map.
    auto it = guidsBySteps_.find(first + "_" + second);
    if (it == guidsBySteps_.end()) return reached;
    for (const std::string& guid : it->second) {
        std::optional<bool> r = IncrementAchievementByGuid(guid, subKey);
        // An uncounted step answers nothing and is left out, just like one below the count. The
        // lookup cannot insert an entry, since a reached guid was found in achievements_ a moment
        // before.
        if (r && *r) reached[guid] = achievements_[guid];
    }
    return reached;
}

std::optional<bool> AchievementManager::SetTotalStepsTakenByGuid(const std::string& guid,
                                                                 std::optional<double> total) {
    if (!InPlace()) return std::nullopt;
    auto it = achievements_.find(guid);
    if (it == achievements_.end() || !total) return std::nullopt;
    TablePtr record = GetProgressRecord(guid);
    // A record counted per sub-key holds a table here and is refused, as one total cannot be
    // divided among its keys.
    if (!record || !record->Get("takenSteps").IsNumber()) return std::nullopt;
    if (!std::isfinite(*total)) {
        Log("AchievementManager \"" + NameOf(guid) + "\" refused a total that is not a number");
        return std::nullopt;
    }
    const double count = *CountOf(it->second);
    // The total replaces the count even when it is lower, but the unlocked flag is not taken back:
    // 12 followed by 8 leaves an achievement with a count of 10 unlocked.
    record->Set("takenSteps", *total);
    Log("AchievementManager \"" + NameOf(guid) + "\" taken steps set to " + FormatNumber(*total) +
        " steps! (" + FormatNumber(*total) + "/" + FormatNumber(count) + ")");
    const bool reached = count <= *total;
    if (reached) Unlock(guid, false);
    WriteProgress();
    return reached;
}

void AchievementManager::SetTotalStepsTakenByName(const std::string& name, std::optional<double> total) {
    std::optional<std::string> guid = GuidOf(name);
    if (!guid) {
        Log("AchievementManager:SetTotalStepsTakenByName Guid with given name not found " + name);
        return;
    }
    SetTotalStepsTakenByGuid(*guid, total);
}

bool AchievementManager::Unlock(const std::string& guid, bool write) {
    if (!InPlace()) return false;
    TablePtr record = GetProgressRecord(guid);
    // Makes a repeated unlock harmless: nothing is sent, written or logged a second time. The
    // false answer therefore does not mean that the achievement is locked.
    if (!record || record->Get("unlocked").Truthy()) return false;
    record->Set("unlocked", true);
    bool answer = false;
    AchievementService* service = Service();
    // When signed out, only the local flag is set; unlockedGss stays unset, and that is how Sync
    // later finds the unlocks it has to send.
    if (service && service->SignedIn()) {
        answer = service->UnlockAchievementByGuid(guid);
        // Sent is sent: an achievement the service does not know would only be sent again.
        record->Set("unlockedGss", true);
    }
    if (write) WriteProgress();
    Log("AchievementManager \"" + NameOf(guid) + "\" UNLOCKED!");
    return answer;
}

bool AchievementManager::UnlockAchievementByGuid(const std::string& guid) {
    return Unlock(guid, true);
}

void AchievementManager::UnlockAchievementByName(const std::string& name) {
    if (std::optional<std::string> guid = GuidOf(name)) UnlockAchievementByGuid(*guid);
}

void AchievementManager::TestForNotUnlockedAchievements(TaskTable& tasks) {
    Log("AchievementManager:TestForNotUnlockedAchievements");
    AchievementService* service = Service();
    // The fetch is requested before the task starts, so that Sync finds it under way and waits for
    // it. Sync keeps the pointer to the task table, which must outlive the task.
    if (service && service->SignedIn()) service->FetchAchievements();
    if (!tasks.Has(kAchievementSyncTask)) tasks.Start(kAchievementSyncTask, Sync(&tasks));
}

int AchievementManager::BallMedalCount(const TablePtr& medals) const {
    int count = 0;
    if (!def_.guids || !medals) return 0;
    for (const auto& [key, value] : def_.guids->Entries()) {
        if (!key.IsText() || key.AsText().find("_ball") == std::string::npos) continue;
        std::optional<std::string> guid = GuidOf(key.AsText());
        // A medal entry counts when its number is above zero; a missing one reads as 0. Several
        // medals on one track would still add 1, since the number itself is not summed.
        if (guid && medals->GetNumber(GuidKey(*guid), 0) > 0) ++count;
    }
    return count;
}

Task AchievementManager::Sync(TaskTable* tasks) {
    // Wait for the fetch (signing out ends the wait).
    for (;;) {
        AchievementService* service = Service();
        // The value -1 keeps the loop waiting and 1, tested below, means that a list can be read.
        // Any other value ends the wait without a list, and the rest of the sync still runs.
        if (!service || !service->SignedIn() || service->FetchingAchievements() != -1) break;
        co_await Yield{};
    }

    // The service's list is compared once a run, with the first list that holds anything.
    TablePtr list;
    if (AchievementService* service = Service();
        service && service->FetchingAchievements() == 1 && !testedFromGooglePlay_) {
        TablePtr fetched = service->GetAchievements();
        // A null or empty list leaves the flag unset, so a later sync in the same run can still
        // make the comparison.
        if (fetched && !fetched->Empty()) {
            list = fetched;
            testedFromGooglePlay_ = true;
        }
    }

    // Push what the service has not received, one unlock a frame.
    std::vector<std::string> keys;
    // The keys are copied because the loop below yields, and other code may add records in
    // between. For the same reason each record is looked up again.
    for (const auto& [key, value] : achievementProgress_->Entries())
        if (key.IsText() && value.IsTable()) keys.push_back(key.AsText());
    for (const std::string& key : keys) {
        TablePtr record = achievementProgress_->GetTable(key);
        if (!record) continue;
        AchievementService* service = Service();
        if (!service || !service->SignedIn()) continue;
        const std::vector<std::string> fields = Split(key, "_");
        if (fields.size() < 2) {
            Log("AchievementManager: progress record " + key + " names no guid; not sent");
            continue;
        }
        const std::string& guid = fields[1];
        const bool unlocked = record->Get("unlocked").Truthy();
        bool push = unlocked && !record->Get("unlockedGss").Truthy();
        // Covers an unlock marked as sent that the service's list shows as locked: it is sent
        // again. An achievement absent from the list is not.
        if (!push && unlocked && list) {
            if (std::optional<std::string> id = service->GetAchievementId(guid)) {
                TablePtr entry = list->GetTable(*id);
                push = entry && !entry->Get("unlocked").Truthy();
            }
        }
        if (!push) continue;
        // Stores the service's answer, so a refused unlock is tried again by the next sync.
        record->Set("unlockedGss", service->UnlockAchievementByGuid(guid));
        co_await Yield{};
    }

    WriteProgress();

    // Records for the definitions without one, and the ball totals.
    TablePtr data = def_.saveData ? def_.saveData() : nullptr;
    TablePtr savedGuids = data ? data->GetTable("guids") : nullptr;
    TablePtr medals = savedGuids ? savedGuids->GetTable("medals") : nullptr;
    // One count serves every definition: it walks the whole identifier table.
    const int ballMedals = medals ? BallMedalCount(medals) : 0;
    std::map<std::string, std::string> ballNameByGuid;
    for (const std::string& name : BallTotalNames())
        if (std::optional<std::string> guid = GuidOf(name)) ballNameByGuid[*guid] = name;
    std::vector<std::string> guids;
    for (const auto& [guid, definition] : achievements_) guids.push_back(guid);
    for (const std::string& guid : guids) {
        // The record has to exist before the total is set below, because SetTotalStepsTakenByGuid
        // refuses a guid without one.
        if (!GetProgressRecord(guid)) {
            achievementProgress_->Set(
                GuidKey(guid),
                Table::Make(
                    {{"guid", guid}, {"unlocked", false}, {"unlockedGss", false}, {"takenSteps", 0}}));
        }
        if (medals) {
            auto ball = ballNameByGuid.find(guid);
            // A count of zero is not written, so it cannot overwrite steps already recorded.
            if (ball != ballNameByGuid.end() && ballMedals > 0)
                SetTotalStepsTakenByName(ball->second, ballMedals);
            co_await Yield{};
        }
        // Each accepted total rewrites the progress file, so yielding keeps these writes in
        // separate frames.
        co_await Yield{};
    }

    // Jars cooked: everything ever had less what was bought.
    for (const std::string& name : JarTotalNames()) {
        // Read again for each name, since the save data may change during the yields. All the jar
        // achievements get the same figure: with 40 jars in total and 5 bought, each is set to 35,
        // which unlocks those with a count of up to 35.
        TablePtr current = def_.saveData ? def_.saveData() : nullptr;
        TablePtr player = current ? current->GetTable("player") : nullptr;
        // Without save data there is no figure to set, and 0 would wipe the counted jars.
        if (player)
            SetTotalStepsTakenByName(name,
                                     player->GetNumber("totalJam", 0) - player->GetNumber("boughtJam", 0));
        co_await Yield{};
    }

    TablePtr current = def_.saveData ? def_.saveData() : nullptr;
    TablePtr currentGuids = current ? current->GetTable("guids") : nullptr;
    if (TablePtr tentParts = currentGuids ? currentGuids->GetTable("tentParts") : nullptr)
        SetTotalStepsTakenByName(kTentTotalName, static_cast<double>(tentParts->Count()));

    // Comes last because TestForNotUnlockedAchievements looks for this name: until it is removed,
    // another call starts no second sync beside this one.
    tasks->Remove(kAchievementSyncTask);
}

}  // namespace Vesk
