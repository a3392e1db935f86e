#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "game/ui/Rect.h"

namespace Vesk {

// A point of the catalogue: a map position (fractions of the map), a scroll place (percent of the
// scroll range) or a spawn point (race units).
struct CataloguePoint {
    double x = 0, y = 0;
    friend bool operator==(const CataloguePoint&, const CataloguePoint&) = default;
};

// A picture of the catalogue: a texture and the cell of it that is shown.
struct CataloguePicture {
    std::string file;
    Rect rect;
};

struct CatalogueTrack {
    std::string uid;
    std::string areaKey;
    std::string worldKey;
    int index = 0;
    std::string nameKey;  // translation key of the track's name
    bool isLong = false;
    int ballDifficulty = 2;  // 1 to 4
    Rect rect;               // the track's cell in SheetFile()
    CataloguePoint spawn{0, 20};
    std::vector<std::string> requiresAll;  // identifier names, every one needed
    std::vector<std::string> requiresAny;  // identifier names, any one opens the track again
    CataloguePoint mapPosition;
    CataloguePicture mapImage;
    CataloguePoint mapTransition;
    TablePtr record;  // the catalogue's own record, for the track catalogue's operations

    // "<area>_<uid>", the identifier of the track (and the name of its map button).
    std::string Identifier() const { return areaKey + "_" + uid; }
    // "medal_<area>_<uid>_<kind>" for the kinds "time", "ingredients", "win" and "ball".
    std::string MedalIdentifier(const std::string& kind) const {
        return "medal_" + Identifier() + "_" + kind;
    }
    std::string BallUnlockIdentifier() const { return Identifier() + "_ballUnlock"; }
    // The area's sheet of track pictures.
    std::string SheetFile() const { return "tracks/" + areaKey + "/tracks.png"; }
    // The folder of the track's description, scripts and recordings.
    std::string Folder() const { return "data/game/tracks/" + areaKey + "/" + uid + "/"; }
    bool HasRequirements() const { return !requiresAll.empty(); }
};

struct CatalogueArea {
    std::string key;
    std::string worldKey;
    std::string nameKey;
    bool enabled = false;
    std::optional<CataloguePicture> loadingImage;  // the pre-race postcard's picture
    std::vector<CatalogueTrack> tracks;            // by index
    TablePtr record;
};

struct CatalogueWorld {
    std::string key;
    std::string uid;
    std::string unlockGuidId;  // "none" for a free world
    double price = 0;          // jam
    double emerald = 0;
    std::string unlockImage;  // the purchase banner
    std::vector<std::string> pieces;
    std::string mapCharactersPath;
    std::string ingredientsFile;
    std::vector<CatalogueArea> areas;  // by their first track's index; areas without tracks last
    TablePtr record;

    bool IsFree() const { return unlockGuidId == "none"; }
    // Lowest and highest track index of the world; 0 when it has no tracks.
    int FirstIndex() const;
    int LastIndex() const;
};

// A typed, read-only view over the world catalogue table (`global.worlds`) for the menus: worlds,
// their areas and tracks in the game's order (by track index), each field converted once with its
// default. The table stays the truth: the view is built again when the table changes. What does
// not fit (a missing field, a value of the wrong kind) takes its default and is listed in Problems().
class WorldCatalogue {
public:
    WorldCatalogue() = default;
    // Builds the view from a world catalogue table; a null table gives an empty catalogue.
    static WorldCatalogue FromTable(const TablePtr& worlds);
    // Builds the view from `global.worlds`.
    static WorldCatalogue FromGlobals();

    const std::vector<CatalogueWorld>& Worlds() const { return worlds_; }
    bool Empty() const { return worlds_.empty(); }
    const CatalogueWorld* FindWorld(const std::string& key) const;
    // An area by key, searched over all worlds.
    const CatalogueArea* FindArea(const std::string& key) const;
    const CatalogueTrack* FindTrack(const std::string& areaKey, const std::string& uid) const;
    const CatalogueTrack* TrackByIndex(int index) const;
    // Every track of every world, by index.
    std::vector<const CatalogueTrack*> Tracks() const;
    // "<where>: <what>" for every value that was not usable, in the order met.
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    std::vector<CatalogueWorld> worlds_;
    std::vector<std::string> problems_;
};

}  // namespace Vesk
