/*
 * Turns the loosely typed world catalogue table into sorted structs of worlds, areas and tracks.
 * FromTable walks the nested tables with one Reader, whose getters convert a field, fall back to a
 * default and append to a shared problem list, so a bad field never stops the build; an entry that
 * is not a table is noted and skipped. Sorting runs from the inside out: tracks, then areas by
 * their first track, then worlds by their lowest index. The lookups scan in that order and return
 * pointers into the catalogue, which hold only while it stays alive and unchanged.
 */
#include "game/menus/WorldCatalogue.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/Globals.h"

namespace Vesk {

namespace {

// Table keys may be numbers as well as texts. Both become text here, so that they can be compared
// with a record's uid and used in lookups.
std::string KeyText(const Value& key) {
    return key.IsText() ? key.AsText() : key.ToString();
}

// Reads the catalogue's values, which are numbers or texts depending on how they were written,
// and notes what does not fit.
class Reader {
public:
    // Keeps a reference to the caller's list, so the list must outlive the Reader.
    explicit Reader(std::vector<std::string>& problems) : problems_(problems) {}

    void Problem(const std::string& where, const std::string& what) {
        problems_.push_back(where + ": " + what);
    }

    // A null table reads like a missing field. Numbers and booleans are turned into text; any
    // other kind counts as absent and is noted only when the field is required.
    std::string Text(const TablePtr& t, const char* name, const std::string& where, bool required,
                     const std::string& fallback = "") {
        const Value v = t ? t->Get(name) : Value();
        if (v.IsText()) return v.AsText();
        if (v.IsNumber()) return FormatNumber(v.AsNumber());
        if (v.IsBool()) return v.AsBool() ? "true" : "false";
        if (required) Problem(where, std::string("no ") + name);
        return fallback;
    }

    // Accepts a number or a text that parses as one. An empty result means "keep your default",
    // and the caller decides what that is.
    std::optional<double> Number(const TablePtr& t, const char* name, const std::string& where,
                                 bool required) {
        const Value v = t ? t->Get(name) : Value();
        double n = 0;
        if (v.IsNumber())
            n = v.AsNumber();
        else if (!v.IsText() || !ParseNumber(v.AsText(), n)) {
            // A value of the wrong kind is noted even for an optional field; an absent one only
            // when it is required.
            if (!v.IsNil())
                Problem(where, std::string(name) + " is not a number");
            else if (required)
                Problem(where, std::string("no ") + name);
            return std::nullopt;
        }
        // Infinity and NaN are turned away here because callers compare, floor and cast the
        // result, and converting such a value to int is undefined.
        if (!std::isfinite(n)) {
            Problem(where, std::string(name) + " is not a finite number");
            return std::nullopt;
        }
        return n;
    }

    // Only the exact texts "true" and "false" count besides a real boolean. "True" or the number 1
    // is noted and gives the fallback, while an absent field gives it silently.
    bool Bool(const TablePtr& t, const char* name, const std::string& where, bool fallback) {
        const Value v = t ? t->Get(name) : Value();
        if (v.IsBool()) return v.AsBool();
        if (v.IsNil()) return fallback;
        if (v.IsText() && (v.AsText() == "true" || v.AsText() == "false")) return v.AsText() == "true";
        Problem(where, std::string(name) + " is not true or false");
        return fallback;
    }

    // Once the table exists both coordinates are required, but each falls back alone: with
    // fallback (0, 20) and only x = 5 written, the result is (5, 20) and one problem.
    CataloguePoint Point(const TablePtr& t, const std::string& where, bool required,
                         CataloguePoint fallback) {
        if (!t) {
            if (required) Problem(where, "missing");
            return fallback;
        }
        const auto x = Number(t, "x", where, true);
        const auto y = Number(t, "y", where, true);
        return {x.value_or(fallback.x), y.value_or(fallback.y)};
    }

    // A cell: the table the reader made of a `rect` attribute. A `rect` that stayed a text (written
    // as a child element, or as a single number) was never split and shows the whole texture.
    Rect Cell(const TablePtr& owner, const std::string& where, bool required) {
        const Value v = owner ? owner->Get("rect") : Value();
        if (v.IsTable()) {
            const TablePtr& t = v.AsTable();
            for (const char* part : {"x", "y", "width", "height"}) {
                const Value p = t->Get(part);
                double n = 0;
                // An absent part passes without a note, and a bad part is only noted: the whole
                // value still goes to ToRect below.
                if (!p.IsNil() && !p.IsNumber() && !(p.IsText() && ParseNumber(p.AsText(), n)))
                    Problem(where, std::string("rect part ") + part + " is not a number");
            }
            return ToRect(v);
        }
        if (!v.IsNil())
            Problem(where, "rect is not a cell of four numbers (it must be an attribute)");
        else if (required)
            Problem(where, "no rect");
        return {};
    }

private:
    std::vector<std::string>& problems_;
};

// The field values of an `all` element, or the field names of an `any` element, in table order.
std::vector<std::string> Names(const TablePtr& t, bool values) {
    std::vector<std::string> out;
    if (!t) return out;
    for (const auto& [key, value] : t->Entries()) {
        // Keys are taken whatever their value is. With `values` set, entries that are neither text
        // nor number are left out without a note.
        if (!values) {
            out.push_back(KeyText(key));
        } else if (value.IsText()) {
            out.push_back(value.AsText());
        } else if (value.IsNumber()) {
            out.push_back(FormatNumber(value.AsNumber()));
        }
    }
    return out;
}

// Builds one track from its record, which must not be null. The keys it was found under are its
// identity; problems found inside the record leave defaults behind but still yield a track.
CatalogueTrack ReadTrack(Reader& r, const std::string& worldKey, const std::string& areaKey,
                         const std::string& uid, const TablePtr& t) {
    const std::string where = "track " + areaKey + "/" + uid;
    CatalogueTrack track;
    track.record = t;
    track.worldKey = worldKey;
    track.areaKey = areaKey;
    track.uid = uid;
    // The key is the fallback, so a missing uid is noted once and does not also count as a
    // mismatch. On a real mismatch the track keeps the key.
    const std::string ownUid = r.Text(t, "uid", where, true, uid);
    if (ownUid != uid) r.Problem(where, "uid " + ownUid + " differs from its key");
    if (auto index = r.Number(t, "index", where, true)) {
        // The range is checked before the cast, since converting a double that int cannot hold is
        // undefined. An index of 2.5 is noted and the track keeps 0, the value that TrackByIndex
        // never finds.
        if (*index != std::floor(*index) || std::fabs(*index) > std::numeric_limits<int>::max())
            r.Problem(where, "index is not a whole number");
        else
            track.index = static_cast<int>(*index);
    }
    track.nameKey = r.Text(t, "name", where, true);
    track.isLong = r.Bool(t, "isLong", where, false);
    if (auto ball = r.Number(t, "ballDifficulty", where, false)) {
        // Out of range or fractional values are noted and leave the default of 2: 3 is taken, 5
        // and 2.5 are not.
        if (*ball >= 1 && *ball <= 4 && *ball == std::floor(*ball))
            track.ballDifficulty = static_cast<int>(*ball);
        else
            r.Problem(where, "ballDifficulty is not 1 to 4");
    }
    track.rect = r.Cell(t, where, true);
    // A track without a spawn table keeps the struct's default silently; one with an incomplete
    // table is noted and filled from the same numbers.
    if (TablePtr spawn = t->GetTable("spawn")) track.spawn = r.Point(spawn, where + " spawn", true, {0, 20});
    if (TablePtr req = t->GetTable("requirements")) {
        // The two tables are written differently: `all` carries the identifier names as values,
        // `any` carries them as keys.
        track.requiresAll = Names(req->GetTable("all"), true);
        track.requiresAny = Names(req->GetTable("any"), false);
    }
    TablePtr map = t->GetTable("map");
    if (!map) {
        r.Problem(where, "no map");
    } else {
        track.mapPosition = r.Point(map->GetTable("position"), where + " map position", true, {});
        track.mapTransition = r.Point(map->GetTable("transition"), where + " map transition", true, {});
        TablePtr image = map->GetTable("image");
        if (!image) {
            r.Problem(where, "no map image");
        } else {
            track.mapImage.file = r.Text(image, "file", where + " map image", true);
            track.mapImage.rect = r.Cell(image, where + " map image", true);
        }
    }
    return track;
}

// An area without tracks gets the largest int, which sorts it last. Otherwise the front track is
// read, so the tracks must already be sorted.
int LowestIndex(const CatalogueArea& area) {
    return area.tracks.empty() ? std::numeric_limits<int>::max() : area.tracks.front().index;
}

}  // namespace

// The `any` flag lets the first track set the value whatever its index is; starting from 0 alone
// would hide a lowest index of 3.
int CatalogueWorld::FirstIndex() const {
    int best = 0;
    bool any = false;
    for (const auto& area : areas)
        for (const auto& track : area.tracks)
            if (!any || track.index < best) best = track.index, any = true;
    return best;
}

// Needs the same flag as FirstIndex, here so that a world with only negative indices does not
// report 0.
int CatalogueWorld::LastIndex() const {
    int best = 0;
    bool any = false;
    for (const auto& area : areas)
        for (const auto& track : area.tracks)
            if (!any || track.index > best) best = track.index, any = true;
    return best;
}

// A null table returns an empty catalogue without noting a problem. Entries are visited in table
// order, which is therefore the order of the problem list and the tie-break of the stable sorts.
WorldCatalogue WorldCatalogue::FromTable(const TablePtr& worlds) {
    WorldCatalogue catalogue;
    Reader r(catalogue.problems_);
    if (!worlds) return catalogue;
    for (const auto& [wkeyValue, wvalue] : worlds->Entries()) {
        const std::string wkey = KeyText(wkeyValue);
        if (!wvalue.IsTable()) {
            r.Problem("world " + wkey, "not a world record");
            continue;
        }
        const TablePtr& w = wvalue.AsTable();
        const std::string where = "world " + wkey;
        CatalogueWorld world;
        world.record = w;
        world.key = wkey;
        // Unlike a track, a world keeps the uid from its record even when it differs from the key;
        // FindWorld goes by the key.
        world.uid = r.Text(w, "uid", where, true, wkey);
        if (world.uid != wkey) r.Problem(where, "uid " + world.uid + " differs from its key");
        TablePtr unlock = w->GetTable("unlock");
        if (!unlock) {
            r.Problem(where, "no unlock");
            world.unlockGuidId = "none";
        } else {
            // A missing guidId makes the world free. It has to be read before the image below,
            // because IsFree() looks at it and a free world needs no purchase banner.
            world.unlockGuidId = r.Text(unlock, "guidId", where + " unlock", true, "none");
            world.price = r.Number(unlock, "price", where + " unlock", true).value_or(0);
            world.emerald = r.Number(unlock, "emerald", where + " unlock", true).value_or(0);
            world.unlockImage = r.Text(unlock, "image", where + " unlock", !world.IsFree());
        }
        if (TablePtr pieces = w->GetTable("pieces")) {
            for (const Value& piece : pieces->ListPart())
                if (piece.IsTable())
                    world.pieces.push_back(r.Text(piece.AsTable(), "file", where + " piece", true));
        }
        if (world.pieces.empty()) r.Problem(where, "no map pieces");
        world.mapCharactersPath =
            r.Text(w->GetTable("mapCharacters"), "path", where + " mapCharacters", true);
        world.ingredientsFile = r.Text(w->GetTable("ingredients"), "file", where + " ingredients", true);
        TablePtr areas = w->GetTable("areas");
        if (!areas) r.Problem(where, "no areas");
        // Without an areas table the loop has nothing to visit, and the world is still added with
        // no areas.
        for (const auto& [akeyValue, avalue] : areas ? areas->Entries() : std::vector<Table::Entry>{}) {
            const std::string akey = KeyText(akeyValue);
            if (!avalue.IsTable()) {
                r.Problem("area " + akey, "not an area record");
                continue;
            }
            const TablePtr& a = avalue.AsTable();
            CatalogueArea area;
            area.record = a;
            area.key = akey;
            area.worldKey = wkey;
            area.nameKey = r.Text(a, "name", "area " + akey, true);
            area.enabled = r.Bool(a, "enabled", "area " + akey, false);
            // The loading image stays unset unless both tables exist. Its cell is optional, so a
            // missing rect is not noted.
            if (TablePtr loading = a->GetTable("loading"))
                if (TablePtr image = loading->GetTable("image"))
                    area.loadingImage =
                        CataloguePicture{r.Text(image, "file", "area " + akey + " loading image", true),
                                         r.Cell(image, "area " + akey + " loading image", false)};
            if (TablePtr tracks = a->GetTable("tracks")) {
                for (const auto& [uidValue, tvalue] : tracks->Entries()) {
                    const std::string uid = KeyText(uidValue);
                    if (!tvalue.IsTable()) {
                        r.Problem("track " + akey + "/" + uid, "not a track record");
                        continue;
                    }
                    area.tracks.push_back(ReadTrack(r, wkey, akey, uid, tvalue.AsTable()));
                }
                // An area without tracks may lack a loading table; only one with tracks is
                // reported.
                if (!area.tracks.empty() && !a->GetTable("loading"))
                    r.Problem("area " + akey, "has tracks but no loading");
            }
            // Must come before the areas are sorted, because LowestIndex reads the front track.
            // Tracks with equal indices keep their table order.
            std::stable_sort(
                area.tracks.begin(), area.tracks.end(),
                [](const CatalogueTrack& x, const CatalogueTrack& y) { return x.index < y.index; });
            world.areas.push_back(std::move(area));
        }
        std::stable_sort(
            world.areas.begin(), world.areas.end(),
            [](const CatalogueArea& x, const CatalogueArea& y) { return LowestIndex(x) < LowestIndex(y); });
        catalogue.worlds_.push_back(std::move(world));
    }
    // The first world is the one holding the game's first track.
    std::stable_sort(catalogue.worlds_.begin(), catalogue.worlds_.end(),
                     [](const CatalogueWorld& x, const CatalogueWorld& y) {
                         // FirstIndex and LastIndex are both 0 for a world without tracks, and
                         // also for one whose tracks all have index 0. Such worlds go last;
                         // otherwise their 0 would put them ahead of a world starting at 1.
                         const bool xe = x.FirstIndex() == 0 && x.LastIndex() == 0;
                         const bool ye = y.FirstIndex() == 0 && y.LastIndex() == 0;
                         if (xe != ye) return ye;
                         return x.FirstIndex() < y.FirstIndex();
                     });
    return catalogue;
}

// Without globals or a worlds table this gives an empty catalogue. The result is a snapshot, so
// later changes to the table need another call.
WorldCatalogue WorldCatalogue::FromGlobals() {
    const Globals& g = G();
    return FromTable(g.global ? g.global->GetTable("worlds") : nullptr);
}

const CatalogueWorld* WorldCatalogue::FindWorld(const std::string& key) const {
    for (const auto& world : worlds_)
        if (world.key == key) return &world;
    return nullptr;
}

// If two worlds hold an area with the same key, the one in the earlier world wins, and FindTrack
// searches only that area.
const CatalogueArea* WorldCatalogue::FindArea(const std::string& key) const {
    for (const auto& world : worlds_)
        for (const auto& area : world.areas)
            if (area.key == key) return &area;
    return nullptr;
}

const CatalogueTrack* WorldCatalogue::FindTrack(const std::string& areaKey, const std::string& uid) const {
    if (const CatalogueArea* area = FindArea(areaKey))
        for (const auto& track : area->tracks)
            if (track.uid == uid) return &track;
    return nullptr;
}

// Index 0 is what a track without a usable index keeps, so it never matches. For a duplicate index
// the first track in world and area order is returned.
const CatalogueTrack* WorldCatalogue::TrackByIndex(int index) const {
    for (const auto& world : worlds_)
        for (const auto& area : world.areas)
            for (const auto& track : area.tracks)
                if (track.index == index && index != 0) return &track;
    return nullptr;
}

// Sorted once more because the worlds' index ranges may interleave: indices 1 and 5 in one world
// and 3 in the next come out as 1, 3, 5.
std::vector<const CatalogueTrack*> WorldCatalogue::Tracks() const {
    std::vector<const CatalogueTrack*> out;
    for (const auto& world : worlds_)
        for (const auto& area : world.areas)
            for (const auto& track : area.tracks) out.push_back(&track);
    std::stable_sort(out.begin(), out.end(),
                     [](const CatalogueTrack* x, const CatalogueTrack* y) { return x->index < y->index; });
    return out;
}

}  // namespace Vesk
