#pragma once

// Checks of the game's data files, shared by the command-line data check and the tests: each
// check returns the problems it found, in file order, each naming the file and the reference.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

namespace Vesk::datacheck {

namespace fs = std::filesystem;
using Problems = std::vector<std::string>;

// True when a text would be read as a number by the table readers ("12", " 0x1f ", "1e3", "-.5").
bool ReadsAsNumber(const std::string& text);

struct PngSize {
    int width = 0, height = 0;
};
// Width and height from a PNG file's header; nothing when the file is not a PNG.
std::optional<PngSize> ReadPngSize(const fs::path& path);

// The three texture sets exist, are marked by "_", hold the same files, and the smaller sets are
// the 1080 pictures at 2/3 and 1/2 size (to the pixel).
Problems CheckTextureSets(const fs::path& texturesDir);

struct AtlasPage {
    std::string file;
    int width = 0, height = 0;
};
struct AtlasRegion {
    std::size_t page = 0;
    int x = 0, y = 0, width = 0, height = 0;
};
struct Atlas {
    std::vector<AtlasPage> pages;
    std::map<std::string, AtlasRegion> regions;
};
// Reads the text atlas format (page line, size/format/filter/repeat, regions with bounds).
std::optional<Atlas> ParseAtlas(const std::string& text, std::string& error);
// Parses the atlas and checks that its pages exist with the stated sizes and hold every region.
Problems CheckAtlasFile(const fs::path& atlasPath, Atlas* parsed = nullptr);

// Structure of a skeleton in the JSON skeleton format 4.x: bones, slots, skins and animations
// refer to each other and every attachment's region is in the atlas; `animations` must exist.
Problems CheckSkeleton(const nlohmann::json& skeleton, const Atlas& atlas,
                       const std::vector<std::string>& animations, const std::string& label);
Problems CheckSkeletonFile(const fs::path& jsonPath, const fs::path& atlasPath,
                           const std::vector<std::string>& animations);

// The file starts (after an optional ID3v2 tag) with an MPEG audio frame, and a second frame
// follows where the first one's header says it ends.
Problems CheckMp3(const fs::path& path);

// Identifier table: unique names, `guid` without "_" and not a number, unique guids, `google`
// eight lower-case hexadecimal digits at most 7fffffff and unique.
Problems CheckGuids(const pugi::xml_document& guids);
std::set<std::string> IdentifierNames(const pugi::xml_document& guids);

// World catalogue: structure, authoring rules, identifiers of every track, one open track per
// world. `textures` receives every texture the catalogue names.
Problems CheckWorlds(const pugi::xml_document& worlds, const std::set<std::string>& identifiers,
                     std::vector<std::string>* textures = nullptr);

// Character catalogue: "fennoktroll" present, unique ids, known unlock methods, prices,
// indicator coordinates and identifiers. `skeletons` receives (json, atlas) of every character.
Problems CheckCharacters(const pugi::xml_document& characters, const std::set<std::string>& identifiers,
                         std::vector<std::pair<std::string, std::string>>* skeletons = nullptr);

}  // namespace Vesk::datacheck
