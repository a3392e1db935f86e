/*
 * Keeps scores and achievements in an XML file with a second copy beside it. Read lets ReadOne
 * parse the main file and turns to the ".bak" copy only when the main one is damaged; Write
 * renders the whole store once with ToXml and writes that text to both places. ReadOne refuses a
 * whole file for faults of its frame, but drops single boards, scores or achievements for faults
 * of their own.
 */
#include "game/online/ServiceStore.h"

#include <cmath>
#include <pugixml.hpp>
#include <sstream>

#include "engine/core/Value.h"
#include "engine/system/Path.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

// ToXml writes this name and ReadOne demands it, so changing it makes every file already saved
// count as damaged.
constexpr const char* kRoot = "gameservice";

// Leaves `out` untouched unless the attribute exists and parses to a finite number, so an infinity
// or NaN from the file cannot get into a score.
bool ReadNumber(const pugi::xml_node& node, const char* name, double& out) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return false;
    double v = 0;
    if (!ParseNumber(a.value(), v) || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool FitsId(const std::string& id) {
    return !id.empty() && id.size() <= ServiceStore::kMaxIdBytes;
}

// Missing is kept apart from Damaged because a file that does not exist yet is a normal start,
// with nothing to log or recover.
enum class Outcome { Missing, Read, Damaged };

// Assigns `out` only when it returns Read, and fills `why` only when it returns Damaged; Read
// relies on both.
Outcome ReadOne(const std::string& full, ServiceStore& out, std::string& why) {
    std::string bytes;
    if (!platform::FileExists(full)) return Outcome::Missing;
    if (!platform::ReadFile(full, bytes, ServiceStore::kMaxFileBytes)) {
        why = "unreadable or larger than " + std::to_string(ServiceStore::kMaxFileBytes) + " bytes";
        return Outcome::Damaged;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed) {
        why = std::string("not well-formed: ") + parsed.description();
        return Outcome::Damaged;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != kRoot) {
        why = std::string("its root is <") + root.name() + ">";
        return Outcome::Damaged;
    }
    ServiceStore store;
    for (pugi::xml_node board : root.children("board")) {
        const std::string id = board.attribute("id").value();
        if (!FitsId(id)) {
            Log("GameService: a board without a fitting id is refused");
            continue;
        }
        // Has to come before store.boards[id] below, which would create the board. The first board
        // with an id wins.
        if (store.boards.count(id)) {
            Log("GameService: board " + id + " stands twice; the second is refused");
            continue;
        }
        if (store.boards.size() >= ServiceStore::kMaxBoards) {
            Log("GameService: more than " + std::to_string(ServiceStore::kMaxBoards) + " boards; board " +
                id + " is refused");
            continue;
        }
        // The board exists from here on, even when all its scores are refused and it stays empty.
        auto& entries = store.boards[id];
        for (pugi::xml_node score : board.children("score")) {
            const std::string player = score.attribute("player").value();
            ServiceStore::Entry e;
            // Read as a double like the other numbers; the range check below makes the later cast
            // to an integer well defined. A fraction is cut off, so "12.7" becomes week 12.
            double week = 0;
            e.metadata = score.attribute("metadata").value();
            e.weekMetadata = score.attribute("weekMetadata").value();
            // One failed condition refuses the whole score, so no half-read entry is stored. The
            // count check makes the first score of a player win, and the limit lets in entry 10000
            // but not entry 10001.
            const bool ok = FitsId(player) && !entries.count(player) && ReadNumber(score, "best", e.best) &&
                            ReadNumber(score, "week", week) && week >= 0 && week < 1e9 &&
                            ReadNumber(score, "weekBest", e.weekBest) &&
                            e.metadata.size() <= ServiceStore::kMaxMetadataBytes &&
                            e.weekMetadata.size() <= ServiceStore::kMaxMetadataBytes &&
                            entries.size() < ServiceStore::kMaxEntriesPerBoard;
            if (!ok) {
                // The player id may itself be what was too long, so the log line shows at most
                // kMaxIdBytes of it.
                Log("GameService: a score of board " + id + " is damaged and refused (player \"" +
                    player.substr(0, ServiceStore::kMaxIdBytes) + "\")");
                continue;
            }
            e.week = static_cast<long long>(week);
            entries[player] = e;
        }
    }
    for (pugi::xml_node a : root.children("achievements")) {
        const std::string player = a.attribute("player").value();
        if (!FitsId(player)) {
            Log("GameService: achievements without a fitting player id are refused");
            continue;
        }
        // Several elements for the same player are merged into one set, where a repeated id has no
        // effect.
        auto& unlocked = store.achievements[player];
        for (pugi::xml_node u : a.children("unlocked")) {
            const std::string id = u.attribute("id").value();
            if (FitsId(id))
                unlocked.insert(id);
            else
                Log("GameService: an achievement of player " + player + " without a fitting id is refused");
        }
    }
    out = std::move(store);
    return Outcome::Read;
}

// The maps and sets are walked in key order, so equal stores give equal text. The element and
// attribute names must match those ReadOne looks up.
std::string ToXml(const ServiceStore& store) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kRoot);
    root.append_attribute("version") = 1;
    for (const auto& [id, entries] : store.boards) {
        pugi::xml_node board = root.append_child("board");
        board.append_attribute("id") = id.c_str();
        for (const auto& [player, e] : entries) {
            pugi::xml_node s = board.append_child("score");
            s.append_attribute("player") = player.c_str();
            s.append_attribute("best") = FormatNumber(e.best).c_str();
            s.append_attribute("metadata") = e.metadata.c_str();
            s.append_attribute("week") = std::to_string(e.week).c_str();
            s.append_attribute("weekBest") = FormatNumber(e.weekBest).c_str();
            s.append_attribute("weekMetadata") = e.weekMetadata.c_str();
        }
    }
    for (const auto& [player, unlocked] : store.achievements) {
        pugi::xml_node a = root.append_child("achievements");
        a.append_attribute("player") = player.c_str();
        for (const std::string& id : unlocked) a.append_child("unlocked").append_attribute("id") = id.c_str();
    }
    std::ostringstream text;
    doc.save(text, "  ");
    return text.str();
}

}  // namespace

bool ServiceStore::Read(const std::string& path, ServiceStore& out) {
    const std::string full = Path(path);
    std::string why;
    const Outcome main = ReadOne(full, out, why);
    // With no main file the store starts empty, and a ".bak" that may still be there is not looked
    // at.
    if (main == Outcome::Missing) {
        out = ServiceStore{};
        return true;
    }
    if (main == Outcome::Read) return true;
    Log("GameService: " + path + " is damaged (" + why + "); it is kept as " + path +
        ".damaged and the previous copy is read");
    std::string bytes;
    if (platform::ReadFile(full, bytes, kMaxFileBytes)) platform::WriteFileAtomic(full + ".damaged", bytes);
    std::string backupWhy;
    // A missing copy and a damaged one both end in an empty store, but only the damaged one sets
    // backupWhy and is logged. The result is false even when the copy was read well.
    if (ReadOne(full + ".bak", out, backupWhy) != Outcome::Read) {
        if (!backupWhy.empty()) Log("GameService: " + path + ".bak is damaged too (" + backupWhy + ")");
        out = ServiceStore{};
    }
    return false;
}

bool ServiceStore::Write(const std::string& path, const ServiceStore& store) {
    const std::string full = Path(path);
    const std::string text = ToXml(store);
    // The main file goes first: if that fails, the function returns before touching ".bak", which
    // keeps the text of an earlier write.
    if (!platform::WriteFileAtomic(full, text)) {
        Log("GameService: " + path + " could not be written");
        return false;
    }
    // A second whole copy: should the file be damaged from outside, every board is still in it.
    if (!platform::WriteFileAtomic(full + ".bak", text)) Log("GameService: " + path + ".bak could not be written");
    // The store counts as written once the main file is in place; a failed second copy is only
    // logged.
    return true;
}

}  // namespace Vesk
