/*
 * Answers questions about the track catalogue and picks the track to race on. The queries walk
 * nested tables of worlds, areas and tracks from a CatalogueContext, with two scopes: lookups by
 * index search c.worlds, while first, last, unlocked and random choices look only at c.world. A
 * track is locked or open by matching its requirements against guid keys in the save data, and
 * raceable when it also passes the context's isBuilt hook. SelectTrack brings these together,
 * drawing an area or track when asked and recording the result in a selection table.
 */
#include "game/tracks/TrackCatalogue.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/core/Frame.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

// The engine is seeded on the first call and then shared, so later draws continue one sequence
// instead of repeating its start.
int DrawDefault(int lo, int hi) {
    static std::mt19937 engine(RunSeed());
    return std::uniform_int_distribution<int>(lo, hi)(engine);
}

// Both bounds are inclusive and lo must not exceed hi. Callers rule out an empty list first, draw
// from 1 to its size and subtract 1: a draw of 3 from three entries gives index 2.
int Draw(const CatalogueContext& c, int lo, int hi) {
    int r = c.random ? c.random(lo, hi) : DrawDefault(lo, hi);
    // A generator handing back something out of range must not index past the list.
    if (r < lo || r > hi) r = lo;
    return r;
}

// The (uid, record) pairs of a keyed table of records, in the table's order.
std::vector<std::pair<std::string, TablePtr>> Records(const TablePtr& table) {
    std::vector<std::pair<std::string, TablePtr>> out;
    if (!table) return out;
    for (const auto& [key, value] : table->Entries()) {
        // Plain values among the records are skipped, so callers can use each returned table
        // without checking it.
        if (!value.IsTable()) continue;
        out.emplace_back(key.IsText() ? key.AsText() : key.ToString(), value.AsTable());
    }
    return out;
}

// A null world or a missing "areas" table gives an empty list, so loops over it simply do nothing;
// TracksOf works the same way.
std::vector<std::pair<std::string, TablePtr>> AreasOf(const TablePtr& world) {
    return Records(world ? world->GetTable("areas") : nullptr);
}

std::vector<std::pair<std::string, TablePtr>> TracksOf(const TablePtr& area) {
    return Records(area ? area->GetTable("tracks") : nullptr);
}

// A usable track index: a finite whole-number-sized value (data decides the rest).
bool IsIndex(const Value& v) {
    // NaN and infinities would spoil the comparisons, and the 1e9 limit keeps the later casts to
    // int in range.
    return v.IsNumber() && std::isfinite(v.AsNumber()) && std::fabs(v.AsNumber()) < 1e9;
}

// Compares as doubles, so 5.5 does not match 5, and an index stored as text never matches.
bool HasIndex(const TablePtr& track, int index) {
    Value v = track->Get("index");
    return v.IsNumber() && v.AsNumber() == static_cast<double>(index);
}

// Every track record of the current world.
std::vector<TablePtr> WorldTracks(const CatalogueContext& c) {
    std::vector<TablePtr> out;
    for (const auto& [uid, area] : AreasOf(c.world))
        for (const auto& [tuid, track] : TracksOf(area)) out.push_back(track);
    return out;
}

// Whether the guid key of an identifier name is held in one of the save data's maps.
bool Held(const CatalogueContext& c, const std::string& name, bool inMedals, bool inHat) {
    if (!c.guids) return false;
    TablePtr id = c.guids->GetTable(name);
    Value guid = id ? id->Get("guid") : Value();
    // A guid may be stored as a number or as text; both end up as text so that they form the same
    // kind of key, as "12" becomes "guid_12".
    if (guid.IsNumber()) guid = FormatNumber(guid.AsNumber());
    if (!guid.IsText()) return false;
    std::string key = "guid_" + guid.AsText();
    // Any table missing along the way counts as not held, so empty save data unlocks nothing.
    TablePtr guids = c.data ? c.data->GetTable("guids") : nullptr;
    TablePtr medals = guids ? guids->GetTable("medals") : nullptr;
    TablePtr hat = guids ? guids->GetTable("hat") : nullptr;
    bool m = medals && medals->Has(key);
    bool h = hat && hat->Has(key);
    return (inMedals && m) || (inHat && h);
}

// Unlocked, and built so that a race can run on it.
bool IsRaceable(const CatalogueContext& c, const std::string& areaUid, const std::string& uid,
                const TablePtr& track) {
    return !TrackCatalogue::IsLocked(c, track) && TrackCatalogue::IsBuilt(c, areaUid, uid);
}

bool AreaHasRaceableTrack(const CatalogueContext& c, const std::string& areaUid, const TablePtr& area) {
    for (const auto& [uid, track] : TracksOf(area))
        if (IsRaceable(c, areaUid, uid, track)) return true;
    return false;
}

// Searches all worlds, not just the current one; when two share an area uid, the first in table
// order wins.
TablePtr FindArea(const CatalogueContext& c, const std::string& areaUid) {
    for (const auto& [wkey, world] : Records(c.worlds)) {
        TablePtr areas = world->GetTable("areas");
        if (!areas) continue;
        if (TablePtr area = areas->GetTable(areaUid)) return area;
    }
    return nullptr;
}

}  // namespace

TablePtr TrackCatalogue::EmptySelection() {
    return Table::Make({{"index", 0}, {"isLong", false}, {"name", ""}, {"uid", ""}});
}

std::function<int(int, int)> TrackCatalogue::SeededRandom(unsigned seed) {
    // Held by shared_ptr so that copies of the returned function advance one engine; a copy
    // continues the sequence rather than replaying it.
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(*engine); };
}

// Should two tracks carry the same index, the first in table order is found, here and in
// GetTrackByIndex.
std::optional<AreaRef> TrackCatalogue::GetAreaByIndex(const CatalogueContext& c, int index) {
    for (const auto& [wkey, world] : Records(c.worlds))
        for (const auto& [uid, area] : AreasOf(world))
            for (const auto& [tuid, track] : TracksOf(area))
                if (HasIndex(track, index)) return AreaRef{uid, area};
    return std::nullopt;
}

TablePtr TrackCatalogue::GetTrackByIndex(const CatalogueContext& c, int index) {
    for (const auto& [wkey, world] : Records(c.worlds))
        for (const auto& [uid, area] : AreasOf(world))
            for (const auto& [tuid, track] : TracksOf(area))
                if (HasIndex(track, index)) return track;
    Log("track index: `" + std::to_string(index) + "` did not found from the maps");
    return nullptr;
}

int TrackCatalogue::GetLastTrackIndex(const CatalogueContext& c) {
    bool any = false;
    double best = 0;
    for (const auto& track : WorldTracks(c)) {
        Value v = track->Get("index");
        if (!IsIndex(v)) continue;
        // The flag lets the first usable index in whatever its value, so a world with only
        // negative indexes is handled too.
        if (!any || v.AsNumber() > best) best = v.AsNumber();
        any = true;
    }
    return any ? static_cast<int>(best) : 0;
}

int TrackCatalogue::GetFirstTrackIndex(const CatalogueContext& c) {
    bool any = false;
    double best = 0;
    for (const auto& track : WorldTracks(c)) {
        Value v = track->Get("index");
        if (!IsIndex(v)) continue;
        // Without the flag the initial 0 would beat every positive index: for tracks 3 and 5 the
        // answer must be 3.
        if (!any || v.AsNumber() < best) best = v.AsNumber();
        any = true;
    }
    return any ? static_cast<int>(best) : 0;
}

TablePtr TrackCatalogue::GetLastUnlockedTrack(const CatalogueContext& c) {
    TablePtr best;
    for (const auto& track : WorldTracks(c)) {
        // Checks the lock alone, not whether the track is built; GetNextUnlocked asks for both.
        if (!IsIndex(track->Get("index")) || IsLocked(c, track)) continue;
        if (!best || track->GetNumber("index") > best->GetNumber("index")) best = track;
    }
    // Never null: with nothing unlocked the caller gets a table holding only index 0.
    return best ? best : Table::Make({{"index", 0}});
}

// Wraps around: with tracks 1 to 12, index 1 leads to 12 and index 7 to 6. The ends come from the
// current world but the lookup covers all worlds, and a gap in the numbering gives null.
TablePtr TrackCatalogue::GetPreviousTrackFromIndex(const CatalogueContext& c, int index) {
    if (index <= GetFirstTrackIndex(c)) return GetTrackByIndex(c, GetLastTrackIndex(c));
    return GetTrackByIndex(c, index - 1);
}

TablePtr TrackCatalogue::GetNextTrackFromIndex(const CatalogueContext& c, int index) {
    if (index >= GetLastTrackIndex(c)) return GetTrackByIndex(c, GetFirstTrackIndex(c));
    return GetTrackByIndex(c, index + 1);
}

// Returns the following track if it is raceable, otherwise the raceable track with the highest
// index, not the nearest one. From index 4, with 5 locked and 1 to 4 and 7 raceable, the answer is
// 7.
TablePtr TrackCatalogue::GetNextUnlocked(const CatalogueContext& c, int index) {
    TablePtr next = GetNextTrackFromIndex(c, index);
    TablePtr best;
    for (const auto& [areaUid, area] : AreasOf(c.world))
        for (const auto& [uid, track] : TracksOf(area)) {
            if (!IsIndex(track->Get("index")) || !IsRaceable(c, areaUid, uid, track)) continue;
            // Compares table identity, not content, so the current world has to share its track
            // tables with the list of worlds.
            if (track == next) return next;
            if (!best || track->GetNumber("index") > best->GetNumber("index")) best = track;
        }
    return best ? best : Table::Make({{"index", 0}});
}

bool TrackCatalogue::HasTrackDescription(const std::string& areaUid, const std::string& trackUid) {
    if (areaUid.empty() || trackUid.empty()) return false;
    return platform::FileExists("data/game/tracks/" + areaUid + "/" + trackUid + "/track.xml");
}

bool TrackCatalogue::IsBuilt(const CatalogueContext& c, const std::string& areaUid,
                             const std::string& trackUid) {
    // Without a hook every track counts as built.
    return !c.isBuilt || c.isBuilt(areaUid, trackUid);
}

// The order of the checks matters: god mode opens even a null track, a null track is otherwise
// locked, and a track without requirements is open.
bool TrackCatalogue::IsLocked(const CatalogueContext& c, const TablePtr& track) {
    if (c.godMode) return false;
    if (!track) return true;
    TablePtr requirements = track->GetTable("requirements");
    if (!requirements) return false;
    bool locked = false;
    if (TablePtr all = requirements->GetTable("all")) {
        for (const auto& [key, value] : all->Entries()) {
            // A name that is not an identifier can never be held, so it keeps the track locked.
            if (!value.IsText() || !Held(c, value.AsText(), true, true)) {
                locked = true;
                break;
            }
        }
    }
    // `any` names other ways in: one of them held as a medal or a hat win opens the track too.
    if (locked) {
        // Reached only after an entry of `all` failed. Here the names are the table's keys,
        // whereas `all` holds them as values.
        if (TablePtr any = requirements->GetTable("any")) {
            for (const auto& [key, value] : any->Entries()) {
                if (key.IsText() && Held(c, key.AsText(), true, true)) return false;
            }
        }
    }
    return locked;
}

std::optional<std::string> TrackCatalogue::SelectRandomArea(const CatalogueContext& c) {
    // Drawing only among the areas that qualify gives each of them the same chance as drawing
    // again and again over all areas, and it ends when none qualifies.
    std::vector<std::string> open;
    for (const auto& [uid, area] : AreasOf(c.world))
        if (AreaHasRaceableTrack(c, uid, area)) open.push_back(uid);
    if (open.empty()) {
        Log("Random area: none, the current world holds no unlocked track");
        return std::nullopt;
    }
    const std::string& uid = open[static_cast<std::size_t>(Draw(c, 1, static_cast<int>(open.size())) - 1)];
    // The choice is written to the save data at once, so it stays there even if SelectTrack then
    // finds no track.
    if (c.data) c.data->Set("selectedArea", uid);
    Log("Random area: " + uid);
    return uid;
}

TablePtr TrackCatalogue::SelectTrack(const CatalogueContext& c, const std::string& trackUid,
                                     const std::optional<std::string>& areaUid) {
    TablePtr selected = EmptySelection();
    // Stored before anything can fail, so an earlier selection does not survive an unsuccessful
    // call.
    if (c.global) c.global->Set("selectedTrack", selected);

    // A given area is taken as it is; only its absence triggers the draw, with its write to the
    // save data.
    std::optional<std::string> areaKey = areaUid ? areaUid : SelectRandomArea(c);
    TablePtr area = areaKey ? FindArea(c, *areaKey) : nullptr;
    if (!area || trackUid.empty()) {
        Log("No area selected!?");
        return selected;
    }
    auto tracks = TracksOf(area);
    // An area without tracks answers null, while the other failures return the empty selection, so
    // callers must be ready for both.
    if (tracks.empty()) return nullptr;

    std::string uid = trackUid;
    // Locks and the built check apply only to this random draw; a track named by uid is selected
    // whatever its state.
    if (uid == "random") {
        std::vector<std::string> open;
        for (const auto& [tuid, track] : tracks)
            if (IsRaceable(c, *areaKey, tuid, track)) open.push_back(tuid);
        if (open.empty()) {
            Log("No unlocked track in area: " + *areaKey);
            return selected;
        }
        uid = open[static_cast<std::size_t>(Draw(c, 1, static_cast<int>(open.size())) - 1)];
    }
    // The "tracks" table is known to exist here, since the list taken from it was not empty.
    TablePtr track = area->GetTable("tracks")->GetTable(uid);
    if (!track) {
        Log("Track " + uid + " is not in area: " + *areaKey);
        return selected;
    }
    selected->Set("track", track);
    selected->Set("index", track->Get("index"));
    // Anything but a real boolean counts as false.
    selected->Set("isLong", track->Get("isLong").IsBool() ? track->GetBool("isLong") : false);
    Value ball = track->Get("ballDifficulty");
    // The catalogue writes its numbers as texts elsewhere too; readers take either.
    selected->Set("ballDifficulty", ball.IsNil() ? Value(std::string("2")) : ball);
    // Taken from the record itself, not from the key it was found under.
    selected->Set("uid", track->Get("uid"));
    selected->Set("name", track->Get("name"));
    selected->Set("areaName", area->Get("name"));
    return selected;
}

}  // namespace Vesk
