#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Value.h"

namespace Vesk {

// What the catalogue operations read and write. The game fills it from its globals
// (`global.worlds`, `global.world`, the save data, `GUIDS`, `GOD_MODE`, `global`); tests build it
// from fixtures.
struct CatalogueContext {
    TablePtr worlds;       // world key -> world record
    TablePtr world;        // the current world's record
    TablePtr data;         // the save data (`guids.medals`, `guids.hat`, `selectedArea`)
    TablePtr guids;        // identifier table: name -> {guid = ...}
    TablePtr global;       // receives `selectedTrack`; may be null
    bool godMode = false;  // every track unlocked
    // A whole number drawn uniformly from lo to hi (both included); the game's generator when empty.
    std::function<int(int lo, int hi)> random;
    // Whether a track's folder holds its description, so that a race can be built on it. Random
    // draws and the next-track choice pass over tracks that are not built; an explicit selection
    // still takes them (the race then refuses with a logged line). Empty: every track is built.
    std::function<bool(const std::string& areaUid, const std::string& trackUid)> isBuilt;
};

// An area found by a track index: its uid and its record.
struct AreaRef {
    std::string uid;
    TablePtr area;
};

// Questions about the world catalogue: which area holds a track, browsing in a world with
// wrap-around, which tracks are locked, and the selection of the next race's track.
class TrackCatalogue {
public:
    // The area (over all worlds) holding the track with that index; nothing when none has it.
    static std::optional<AreaRef> GetAreaByIndex(const CatalogueContext& c, int index);
    // The track record with that index over all worlds; null (and a log line) when none has it.
    static TablePtr GetTrackByIndex(const CatalogueContext& c, int index);
    // Highest and lowest track index of the current world; 0 when it has no tracks.
    static int GetLastTrackIndex(const CatalogueContext& c);
    static int GetFirstTrackIndex(const CatalogueContext& c);
    // The current world's unlocked track with the highest index; the record {index = 0} when none.
    static TablePtr GetLastUnlockedTrack(const CatalogueContext& c);
    // Index - 1, wrapping from the world's first index to its last.
    static TablePtr GetPreviousTrackFromIndex(const CatalogueContext& c, int index);
    // Index + 1, wrapping from the world's last index to its first.
    static TablePtr GetNextTrackFromIndex(const CatalogueContext& c, int index);
    // The next track when it is unlocked and built, else the current world's last unlocked built
    // track; the record {index = 0} when there is none.
    static TablePtr GetNextUnlocked(const CatalogueContext& c, int index);
    // True when the track's requirements are not met by the medals and hat wins of the save data.
    static bool IsLocked(const CatalogueContext& c, const TablePtr& track);
    // Fills and returns the selected-track record (also kept as `selectedTrack` of `c.global`).
    // trackUid may be "random"; without an area uid a random area is drawn. Null means nothing
    // (the area lists no tracks); the empty record means no selection could be made.
    static TablePtr SelectTrack(const CatalogueContext& c, const std::string& trackUid,
                                const std::optional<std::string>& areaUid = std::nullopt);
    // Draws an area of the current world that holds an unlocked track and stores its uid in the
    // save key `selectedArea`; nothing (and a log line) when the world holds no unlocked track.
    static std::optional<std::string> SelectRandomArea(const CatalogueContext& c);

    // True when "data/game/tracks/<area>/<track>/track.xml" is found on the search paths; the game's
    // `CatalogueContext::isBuilt`.
    static bool HasTrackDescription(const std::string& areaUid, const std::string& trackUid);
    // Whether the context counts the track as built (its `isBuilt`, or true without one).
    static bool IsBuilt(const CatalogueContext& c, const std::string& areaUid, const std::string& trackUid);

    // The record that stands for no selection: {index 0, isLong false, name "", uid ""}.
    static TablePtr EmptySelection();
    // A generator for `CatalogueContext::random` with a fixed seed (tests, replays).
    static std::function<int(int, int)> SeededRandom(unsigned seed);
};

}  // namespace Vesk
