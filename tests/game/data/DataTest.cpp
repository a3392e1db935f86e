// Checks the data that the build generated and the tables written by hand, and saves contact
// sheets of the textures and the characters for people to look at.
#include <gtest/gtest.h>

#include <fstream>

#include "DataPictures.h"
#include "support/TestSupport.h"

namespace Vesk::datacheck {
namespace {

// Generated files are read from the build folder, so the data must have been built before these
// tests run. The hand-written tables come from the source folder.
const fs::path kGenerated = fs::path(FENNOK_BUILD_DIR) / "data" / "game";
const fs::path kSource = fs::path(FENNOK_SOURCE_DIR) / "data" / "game";

// Each character skeleton must have all of these. The contact sheet test keeps its own list of the
// same names without "run", so a new name has to be added there too.
const std::vector<std::string> kCharacterAnimations = {"idle", "run",     "jump",   "doubleJump", "fall",
                                                       "fallDown", "victory", "finish", "trip"};

// Every skeleton the game names, with its atlas and the animations it is played with.
struct SkeletonCase {
    // `json` is relative to the generated data folder and `atlas` to the folder of one texture
    // set, so one case serves all three sets.
    std::string json, atlas;
    std::vector<std::string> animations;
};
// The order counts for the picture: an entry's index sets its place on the sheet, and its first
// animation is the one drawn. An entry that begins with "start" needs at least seven names,
// because the drawing picks from indices 2, 4 and 6.
const std::vector<SkeletonCase> kTracksideSkeletons = {
    {"res/trackside-characters/poles.json", "poles.atlas",
     {"startIdleLoop", "finishIdleLoop", "finishCut", "finishCutIdleLoop", "animationLoop"}},
    {"res/trackside-characters/fireworks.json", "poles.atlas", {"animationLoop"}},
    {"res/trackside-characters/obstacle-zappel.json", "character-atlas.atlas", {"animationLoop1"}},
    {"res/trackside-characters/bmushroom2.json", "bmushrooms.atlas", {"idle", "bounce"}},
    {"res/wave.json", "tracks/Beach/wave.atlas", {"animationLoop1", "animationLoop3"}},
    {"res/menuItems/kitchen/pot.json", "kitchen-animations.atlas",
     {"emptySmall", "emptyMedium", "emptyLarge", "fillingSmall", "fillingMedium", "fillingLarge", "boilingSmall",
      "boilingMedium", "boilingLarge"}},
    {"res/menuItems/kitchen/clock.json", "kitchen-animations.atlas", {"animationStop"}},
    {"res/trackside-characters/rain.json", "effects.atlas", {"animationLoop1"}},
    {"res/trackside-characters/thunderstorm-clouds.json", "effects.atlas", {"thunder2"}},
    {"res/trackside-characters/big-flower.json", "trackside-characters.atlas", {"animationLoop"}},
    {"res/trackside-characters/fmachine.json", "fmachine.atlas", {"animationLoop"}},
    {"res/trackside-characters/balloon.json", "fmachine.atlas", {"idle", "bounce"}},
    {"res/trackside-characters/ford-front.json", "effects.atlas", {"animationLoop"}},
    {"res/trackside-characters/ford-back.json", "effects.atlas", {"animationLoop"}},
    {"res/menuItems/finger.json", "menu-map-details.atlas", {"tap"}},
    {"res/menuItems/tent.json", "menu-map-details.atlas", {"animationLoop"}},
    {"res/menuItems/campfireZappelsIsland.json", "menu-map-details.atlas", {"animationLoop"}},
    {"res/menuItems/magrel-hat.json", "kitchen-animations.atlas", {"idle"}},
    {"res/pre-menu-items/quick-match.json", "pre-menu-item.atlas",
     {"start", "en-drop", "en-idle", "fi-drop", "fi-idle", "ja-drop", "ja-idle"}},
    {"res/pre-menu-items/world-map.json", "pre-menu-item.atlas",
     {"start", "en-drop", "en-idle", "fi-drop", "fi-idle", "ja-drop", "ja-idle"}},
};

// File names without folder or extension; the test adds both.
const std::vector<std::string> kSounds = {
    "jump1", "jump2", "boost", "ingredient", "take-a-hit", "achievement", "start-counting", "go", "count-clock",
    "count-score-game", "count-score-menu", "menu-button", "add-medal", "ball", "banner-end", "start-banner-drop2",
    "scale-label", "jam", "eat", "invite", "area-selection", "map-character-selection", "zappi", "thunder", "rain",
    "balloon", "birds1", "birds2", "firework1", "firework2"};
const std::vector<std::string> kMusic = {"Tune_Alder", "Tune_Birch"};

// Puts all problems into one string. Comparing it with "" then prints the whole list when a check
// fails, not just a count.
std::string Join(const Problems& problems) {
    std::string out;
    for (const auto& p : problems) out += p + "\n";
    return out;
}

// A load error is recorded but does not stop the test, since ASSERT cannot be used in a function
// that returns a value. The caller then goes on with whatever was parsed.
pugi::xml_document Load(const fs::path& path) {
    pugi::xml_document doc;
    const auto result = doc.load_file(path.c_str());
    EXPECT_TRUE(result) << path << ": " << result.description();
    return doc;
}

// A file that cannot be opened gives an empty string. Parsed as JSON without exceptions, that
// becomes a discarded value, which the callers can test for.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The data-folder path of a file named in the tables ("data/game/res/x.json" -> res/x.json).
fs::path Generated(std::string path) {
    // The prefix is 10 characters long and is removed only at the very start; a path without it is
    // used as it is.
    if (path.rfind("data/game/", 0) == 0) path = path.substr(10);
    return kGenerated / path;
}

TEST(GeneratedData, TextureSetsExistMarkedAndScaled) {
    EXPECT_EQ(Join(CheckTextureSets(kGenerated / "textures")), "");
}

TEST(GeneratedData, CharacterSkeletonsHaveEveryAnimationAndRegion) {
    const auto guids = Load(kSource / "guids.xml");
    const auto chars = Load(kSource / "res/menuItems/character-data.xml");
    std::vector<std::pair<std::string, std::string>> skeletons;
    // Stops on any problem, because the loop below works on the skeleton list that this call
    // fills.
    ASSERT_EQ(Join(CheckCharacters(chars, IdentifierNames(guids), &skeletons)), "");
    // Guards against a short or empty list, with which the loop would pass having checked little
    // or nothing.
    ASSERT_GE(skeletons.size(), 7u);
    // The same skeleton is checked against the atlas of each set, so a region that is missing at
    // one resolution alone is still found.
    for (const auto& [json, atlas] : skeletons)
        for (const char* set : {"540", "720", "1080"})
            EXPECT_EQ(Join(CheckSkeletonFile(Generated(json), kGenerated / "textures" / set / atlas, kCharacterAnimations)),
                      "");
}

TEST(GeneratedData, TracksideAndMenuSkeletonsHaveTheirAnimations) {
    // The failure message adds the JSON name, as one atlas serves several entries.
    for (const auto& c : kTracksideSkeletons)
        for (const char* set : {"540", "720", "1080"})
            EXPECT_EQ(Join(CheckSkeletonFile(kGenerated / c.json, kGenerated / "textures" / set / c.atlas, c.animations)),
                      "")
                << c.json;
}

TEST(GeneratedData, SoundsAndMusicAreMp3) {
    // One expectation per file, so a single run reports all the bad files.
    for (const auto& s : kSounds) EXPECT_EQ(Join(CheckMp3(kGenerated / "sounds" / (s + ".mp3"))), "");
    for (const auto& m : kMusic) EXPECT_EQ(Join(CheckMp3(kGenerated / "music" / (m + ".mp3"))), "");
}

TEST(Tables, GuidsFollowTheRules) {
    const auto guids = Load(kSource / "guids.xml");
    EXPECT_EQ(Join(CheckGuids(guids)), "");
    const auto names = IdentifierNames(guids);
    // A sample of names looked up one by one, with the first and last of the numbered tents and
    // hats, so that a shortened run is noticed.
    for (const char* n : {"unlock_ball", "most_jam", "tent_Track1", "tent_Track6", "ZappelsIslandHat_Hat1",
                          "ZappelsIslandHat_Hat6", "achievement_collect_tent", "achievement_100_jars_of_jam",
                          "achievement_beach_ball_20x", "map_police", "map_gorsel6", "pc_pirra", "pc_tobrick"})
        EXPECT_TRUE(names.count(n)) << n;
}

TEST(Tables, WorldCatalogueFollowsTheRulesAndItsTexturesExist) {
    const auto guids = Load(kSource / "guids.xml");
    const auto worlds = Load(kSource / "worlds.xml");
    // Filled by CheckWorlds with the textures the catalogue uses; each must then exist in all
    // three sets.
    std::vector<std::string> textures;
    EXPECT_EQ(Join(CheckWorlds(worlds, IdentifierNames(guids), &textures)), "");
    for (const auto& t : textures)
        for (const char* set : {"540", "720", "1080"})
            EXPECT_TRUE(fs::exists(kGenerated / "textures" / set / t)) << set << "/" << t;
    // The catalogue the Parts name: two worlds, five areas, 28 tracks, index 1 first.
    int tracks = 0;
    // Adds up the children of each area's tracks element. A missing element acts as an empty one
    // in pugixml and adds 0.
    for (auto w : worlds.document_element().children())
        for (auto a : w.child("areas").children()) tracks += static_cast<int>(std::distance(a.child("tracks").begin(), a.child("tracks").end()));
    EXPECT_EQ(tracks, 28);
    // The path steps from any world through its areas element to any area, so it counts areas over
    // all worlds.
    EXPECT_EQ(worlds.document_element().select_nodes("*/areas/*").size(), 5u);
    // A missing step gives a null node whose children are null too, so a gap anywhere in the chain
    // ends as false without a crash.
    EXPECT_TRUE(worlds.document_element().child("Verururezodu").child("areas").child("Fennokhouse").child("tracks").child("Track1"));
}

TEST(ContactSheets, TexturesAndCharactersArePictured) {
    std::vector<fs::path> pictures;
    for (const auto& e : fs::recursive_directory_iterator(kGenerated / "textures" / "1080"))
        if (e.is_regular_file() && e.path().extension() == ".png") pictures.push_back(e.path());
    // Directory iteration has no fixed order; sorting keeps each picture in the same place from
    // run to run.
    std::sort(pictures.begin(), pictures.end());
    ASSERT_FALSE(pictures.empty());
    const fs::path sheet = Vesk::testing::TestOutputDir() / "data" / "textures-1080.png";
    // This call also creates the output's data folder. The later pictures are written straight
    // through cairo, which needs that folder, so this has to come first.
    ASSERT_TRUE(SaveContactSheet(pictures, sheet));
    EXPECT_TRUE(ReadPngSize(sheet));

    // Every character in a few frames of its run, and in each of its animations.
    const auto chars = Load(kSource / "res/menuItems/character-data.xml");
    std::vector<std::string> ids;
    // The element names double as the names of the skeleton files, as in res/<name>.json.
    for (auto c : chars.document_element().children()) ids.push_back(c.name());
    Atlas atlas;
    const fs::path atlasPath = kGenerated / "textures/1080/character-atlas.atlas";
    ASSERT_EQ(Join(CheckAtlasFile(atlasPath, &atlas)), "");
    // Shared by all three groups of drawings, so an atlas page is decoded once even when many
    // skeletons use it.
    PageCache pages;
    const std::vector<std::string> others = {"idle", "jump", "doubleJump", "fall", "fallDown", "victory", "finish", "trip"};
    // Four run frames plus eight other animations make 12 columns, 2160 pixels wide.
    const int cell = 180, columns = 4 + static_cast<int>(others.size());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * cell, static_cast<int>(ids.size()) * cell);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.55, 0.82, 0.95);
    cairo_paint(cr);
    for (std::size_t row = 0; row < ids.size(); ++row) {
        // With exceptions turned off, broken JSON gives a discarded value, and the assertion below
        // can name the character.
        const auto json = nlohmann::json::parse(Slurp(kGenerated / "res" / (ids[row] + ".json")), nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << ids[row];
        for (int col = 0; col < columns; ++col) {
            const bool run = col < 4;
            const std::string anim = run ? "run" : others[static_cast<std::size_t>(col - 4)];
            // The run columns show 0, 0.125, 0.25 and 0.375 seconds; the other animations are all
            // shown at 0.3.
            const double time = run ? col * 0.125 : 0.3;
            // The feet go to the middle of the cell, 22 pixels above its lower edge: row 0 stands
            // at y = 158.
            DrawSkeletonPose(cr, json, atlas, atlasPath.parent_path(), pages, anim, time, col * cell + cell / 2.0,
                             (row + 1.0) * cell - 22, 0.55);
        }
    }
    cairo_destroy(cr);
    // One large run frame per character.
    for (const auto& id : ids) {
        // Parsed again without a check, because the loop above has already stopped the test on any
        // file that does not parse.
        const auto json = nlohmann::json::parse(Slurp(kGenerated / "res" / (id + ".json")), nullptr, false);
        cairo_surface_t* one = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 400);
        cairo_t* c1 = cairo_create(one);
        cairo_set_source_rgb(c1, 0.55, 0.82, 0.95);
        cairo_paint(c1);
        DrawSkeletonPose(c1, json, atlas, atlasPath.parent_path(), pages, "run", 0.1, 200, 380, 1.3);
        cairo_destroy(c1);
        EXPECT_EQ(cairo_surface_write_to_png(one, (Vesk::testing::TestOutputDir() / "data" / ("run-" + id + ".png")).c_str()),
                  CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(one);
    }
    // The trackside and menu skeletons, each in its first animation.
    {
        // The sheet has 6 x 4 = 24 places for 20 entries. A list longer than 24 needs more rows,
        // or the extra ones fall outside the surface.
        const int size = 300;
        cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 6 * size, 4 * size);
        cairo_t* c2 = cairo_create(sheet);
        cairo_set_source_rgb(c2, 0.55, 0.82, 0.95);
        cairo_paint(c2);
        for (std::size_t i = 0; i < kTracksideSkeletons.size(); ++i) {
            const auto& c = kTracksideSkeletons[i];
            const fs::path path = kGenerated / "textures/1080" / c.atlas;
            // A fresh atlas for each entry, since the regions of one file must not mix with those
            // of another.
            Atlas a;
            ASSERT_EQ(Join(CheckAtlasFile(path, &a)), "");
            const auto json = nlohmann::json::parse(Slurp(kGenerated / c.json), nullptr, false);
            ASSERT_FALSE(json.is_discarded()) << c.json;
            // Entries starting with "start" show an idle pose in a language picked by index: entry
            // 18 takes animations[2], "en-idle", and entry 19 takes animations[4], "fi-idle".
            // Entry 7 is in column 1 and row 1, so its feet are at (450, 560).
            DrawSkeletonPose(c2, json, a, path.parent_path(), pages,
                             c.animations.front() == "start" ? c.animations[2 + 2 * (i % 3)] : c.animations.front(), 0.4,
                             (i % 6) * size + size / 2.0, (i / 6 + 1.0) * size - 40, 0.6);
        }
        cairo_destroy(c2);
        EXPECT_EQ(cairo_surface_write_to_png(sheet, (Vesk::testing::TestOutputDir() / "data" / "skeletons.png").c_str()),
                  CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(sheet);
    }
    const fs::path poses = Vesk::testing::TestOutputDir() / "data" / "characters.png";
    // The character grid was finished long before, but its surface is kept until this write and
    // released after it.
    EXPECT_EQ(cairo_surface_write_to_png(s, poses.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
}

}  // namespace
}  // namespace Vesk::datacheck
