/*
 * Checks how tileset and image names in a map turn into paths, and which names are turned down. A
 * test takes either a map of the fixture project through TmxMap::Load or text from the helpers
 * through TmxMap::Parse, then compares the resolved paths or the error message. Load gets a map's
 * path; Parse gets text plus the folder that relative names start from, which is why the maps
 * folder is passed by hand there. RootedAt sets the limit that names may not leave. Tests share
 * only the fixture files, which they read; special layouts are built in a TempDir.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TmxTestMaps.h"
#include "platform/tmx/TmxMap.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

namespace fs = std::filesystem;
using testing::DataElement;
using testing::FixturePath;
using testing::MapText;
using testing::TmxEncoding;

// A Tiled project: maps/, tilesets/ and images/ side by side, a second map one folder deeper.
std::string Project(const std::string& relative = "") {
    // Normalizing works on the text alone and does not follow links. It is needed because the
    // tests compare paths as strings, so "a/./b" and "a/b" would count as different.
    return fs::path(FixturePath("project/" + relative)).lexically_normal().string();
}

// Every other option keeps its default; a test that needs more, such as imageDir, sets it on the
// returned copy.
TmxOptions RootedAt(const std::string& root) {
    TmxOptions options;
    options.rootDir = root;
    return options;
}

// Changes the first match only. A missing match throws, since unchanged text would let a test pass
// or fail on a map it never meant to build.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("fixture has no " + from);
    return text.replace(at, from.size(), to);
}

// A one-cell map whose only tileset is the file `source`.
std::string MapNamingTileset(const std::string& source) {
    // The new attribute goes in front of the tileset's name, and the inline attributes stay. The
    // source is pasted in without XML escaping, so it must not hold a quote, an ampersand or a
    // less-than sign.
    return Replace(MapText(1, 1, DataElement({1}, TmxEncoding::Csv)), "name=\"t\" tilewidth",
                   "source=\"" + source + "\" name=\"t\" tilewidth");
}

// A one-cell map whose inline tileset shows the image `source`, and `extra` after its layer.
std::string MapNamingImage(const std::string& source, const std::string& extra = "") {
    // The tileset comes before the layer and the extra text after it, so the first match is the
    // tileset's image even if the extra text has images of its own.
    return Replace(MapText(1, 1, DataElement({1}, TmxEncoding::Csv), 4, extra), "source=\"t.png\"",
                   "source=\"" + source + "\"");
}

TEST(TmxPaths, TiledProjectLoadsWithTilesetsAndImagesBesideTheMapsFolder) {
    std::string error;
    auto map = TmxMap::Load(Project("maps/level.tmx"), &error, RootedAt(Project()));
    ASSERT_TRUE(map) << error;
    ASSERT_EQ(map->tilesets.size(), 2u);
    const TmxTileset& terrain = map->tilesets[0];
    // The name as written stays in source, while the resolved path goes to sourcePath, or to path
    // for an image.
    EXPECT_EQ(terrain.source, "../tilesets/terrain.tsx");
    EXPECT_EQ(terrain.sourcePath, Project("tilesets/terrain.tsx"));
    EXPECT_EQ(terrain.image.source, "../images/terrain.png");
    EXPECT_EQ(terrain.image.path, Project("images/terrain.png"));
    EXPECT_EQ(terrain.GidCount(), 8u);
    // Gid 1 on the ground layer lies in the first tileset, whose eight gids are 1 to 8, so this
    // one starts at 9.
    const TmxTileset& pictures = map->tilesets[1];
    EXPECT_EQ(pictures.firstGid, 9u);
    // The lines below dereference these pointers, so a missing tile has to end the test here.
    ASSERT_TRUE(pictures.FindTileForGid(9) && pictures.FindTileForGid(10));
    EXPECT_EQ(pictures.FindTileForGid(9)->image.path, Project("images/cloud.png"));
    EXPECT_EQ(pictures.FindTileForGid(10)->image.path, Project("images/sun.png"));
    const TmxLayer* backdrop = map->FindLayer("backdrop");
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->image.path, Project("images/sky.png"));
    // Every resolved name is a real file of the project.
    for (const std::string& path : {terrain.sourcePath, terrain.image.path, pictures.sourcePath,
                                    pictures.FindTileForGid(9)->image.path, backdrop->image.path}) {
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
    }
    const TmxLayer& ground = *map->TileLayers().at(0);
    const std::uint32_t gids[] = {0, 9, 0, 10, 1, 2, 3, 4};
    // The layer is four cells wide and listed row by row: i = 5 is column 1, row 1, which holds
    // gid 2. Gid 0 is an empty cell.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ground.GidAt(i % 4, i / 4), gids[i]) << i;

    // Two folders down, the same tileset through ../../.
    auto deep = TmxMap::Load(Project("maps/area/deep.tmx"), &error, RootedAt(Project()));
    ASSERT_TRUE(deep) << error;
    EXPECT_EQ(deep->tilesets.at(0).sourcePath, Project("tilesets/terrain.tsx"));
    // The image name is measured from the tileset file's folder. Measured from maps/area,
    // "../images" would end in maps/images; the shallower map can't show the difference, as maps/
    // and tilesets/ sit at the same depth.
    EXPECT_EQ(deep->tilesets.at(0).image.path, Project("images/terrain.png"));
    EXPECT_EQ(deep->FindLayer("backdrop")->image.path, Project("images/sky.png"));
    EXPECT_EQ(deep->TileLayers().at(0)->GidAt(1, 0), 6u);
}

// The same map loads in the test above; without options it already fails at its first tileset.
// Load starts the message with the map's path, where Parse writes "map".
TEST(TmxPaths, WithoutARootTheMapsOwnFolderIsTheLimit) {
    std::string error;
    EXPECT_FALSE(TmxMap::Load(Project("maps/level.tmx"), &error));
    EXPECT_EQ(error, Project("maps/level.tmx") +
                         ": tileset 1: tileset source '../tilesets/terrain.tsx' leads outside the root "
                         "folder '" +
                         Project("maps") + "'");
}

// All five spellings reduce to one file. From maps, "area/../../tilesets" goes to maps/area, back
// to maps, up to the project and down into tilesets.
TEST(TmxPaths, NamesThatClimbButStayInsideTheRootAreTaken) {
    const char* names[] = {"../tilesets/terrain.tsx", "./../tilesets/terrain.tsx",
                           "../maps/../tilesets/terrain.tsx", "area/../../tilesets/terrain.tsx",
                           "../../project/tilesets/terrain.tsx"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string error;
        // Only the map is text in memory; the tileset file is read from the project on disk.
        auto map = TmxMap::Parse(MapNamingTileset(name), Project("maps"), &error, RootedAt(Project()));
        ASSERT_TRUE(map) << error;
        EXPECT_EQ(map->tilesets.at(0).sourcePath, Project("tilesets/terrain.tsx"));
    }
    // Out of the root and back in is still inside once the name is reduced.
    std::string error;
    auto map = TmxMap::Parse(MapNamingImage("../../project/images/sun.png"), Project("maps"), &error,
                             RootedAt(Project()));
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->tilesets.at(0).image.path, Project("images/sun.png"));
}

// Names are judged before the file is looked for: paths such as C:/tiles/terrain.tsx need not
// exist, yet the message speaks of the name and not of a missing file. Drive letters and network
// shares count as absolute on whatever platform the test runs.
TEST(TmxPaths, AbsoluteNamesAndNamesThatLeaveTheRootAreRefused) {
    const std::string root = Project();
    const std::string outside = " leads outside the root folder '" + root + "'";
    const std::string absolute = " is an absolute path; name it relative to the file";
    // From maps, one step up is the root and a second leaves it. "../tilesets/../../x" goes to the
    // root, into tilesets, back to the root and then above it, so it is refused although it enters
    // a folder of the project on the way.
    const struct {
        const char* what;
        std::string text;
        std::string message;  // the whole message after "map: "
    } rows[] = {
        {"tileset by absolute path", MapNamingTileset("/etc/passwd"),
         "tileset 1: tileset source '/etc/passwd'" + absolute},
        {"tileset by a drive letter", MapNamingTileset("C:/tiles/terrain.tsx"),
         "tileset 1: tileset source 'C:/tiles/terrain.tsx'" + absolute},
        {"tileset on a network share", MapNamingTileset("\\\\server\\tiles\\terrain.tsx"),
         "tileset 1: tileset source '\\\\server\\tiles\\terrain.tsx'" + absolute},
        {"tileset two folders up", MapNamingTileset("../../terrain.tsx"),
         "tileset 1: tileset source '../../terrain.tsx'" + outside},
        {"tileset that climbs in a roundabout way", MapNamingTileset("../tilesets/../../x/terrain.tsx"),
         "tileset 1: tileset source '../tilesets/../../x/terrain.tsx'" + outside},
        {"tileset without a name", MapNamingTileset(""), "tileset 1: tileset has an empty source"},
        {"tileset image two folders up", MapNamingImage("../../outside.png"),
         "tileset 1: image source '../../outside.png'" + outside},
        {"tileset image by absolute path", MapNamingImage("/usr/share/pixmaps/x.png"),
         "tileset 1: image source '/usr/share/pixmaps/x.png'" + absolute},
        {"image layer three folders up",
         MapNamingImage("t.png",
                        "<imagelayer name=\"sky\"><image source=\"../../../sky.png\"/></imagelayer>"),
         "imagelayer 'sky': image source '../../../sky.png'" + outside},
        {"collection tile image by absolute path",
         Replace(MapNamingImage("t.png"), "<image source=\"t.png\" width=\"64\" height=\"64\"/>",
                 "<tile id=\"0\"><image source=\"/tmp/x.png\" width=\"8\" height=\"8\"/></tile>"),
         "tileset 1: tile 0: image source '/tmp/x.png'" + absolute},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::string error;
        EXPECT_FALSE(TmxMap::Parse(row.text, Project("maps"), &error, RootedAt(root)));
        // Comparing the whole message also fixes which part is named first: tileset, then tile,
        // then image.
        EXPECT_EQ(error, "map: " + row.message);
    }
}

// The tileset's own name is accepted, and its image is then held to the same root. From
// game/tilesets, two steps up reach the folder above game.
TEST(TmxPaths, ATilesetInsideTheRootMayNotNameAnImageOutsideIt) {
    testing::TempDir dir;
    fs::create_directories(dir.Path() / "game/maps");
    fs::create_directories(dir.Path() / "game/tilesets");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before Parse opens it.
    std::ofstream(dir.Path() / "game/tilesets/escape.tsx")
        << "<tileset name=\"e\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\" columns=\"1\">"
           "<image source=\"../../secret.png\" width=\"8\" height=\"8\"/></tileset>";
    const std::string root = (dir.Path() / "game").string();
    std::string error;
    EXPECT_FALSE(TmxMap::Parse(MapNamingTileset("../tilesets/escape.tsx"),
                               (dir.Path() / "game/maps").string(), &error, RootedAt(root)));
    EXPECT_EQ(error,
              "map: tileset 1: '../tilesets/escape.tsx': image source '../../secret.png' leads outside the "
              "root folder '" +
                  root + "'");
}

// As text, link/t.tsx stays inside the root, so comparing names is not enough: the refusal depends
// on where the link leads on disk.
TEST(TmxPaths, ALinkInsideTheRootThatLeadsOutIsRefused) {
    testing::TempDir dir;
    fs::create_directories(dir.Path() / "game/maps");
    fs::create_directories(dir.Path() / "elsewhere");
    std::ofstream(dir.Path() / "elsewhere/t.tsx")
        << "<tileset name=\"t\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"4\" columns=\"2\"/>";
    fs::create_directory_symlink(dir.Path() / "elsewhere", dir.Path() / "game/maps/link");
    const std::string root = (dir.Path() / "game").string();
    std::string error;
    EXPECT_FALSE(TmxMap::Parse(MapNamingTileset("link/t.tsx"), (dir.Path() / "game/maps").string(), &error,
                               RootedAt(root)));
    EXPECT_EQ(error,
              "map: tileset 1: tileset source 'link/t.tsx' leads outside the root folder '" + root + "'");
    // The same file through a name that stays inside is read.
    fs::create_directories(dir.Path() / "game/sets");
    // A copy has no link on its path. Its success shows that the tileset's content was not the
    // reason for the refusal above.
    fs::copy_file(dir.Path() / "elsewhere/t.tsx", dir.Path() / "game/sets/t.tsx");
    EXPECT_TRUE(TmxMap::Parse(MapNamingTileset("../sets/t.tsx"), (dir.Path() / "game/maps").string(), &error,
                              RootedAt(root)))
        << error;
}

// The map's tileset would lie inside this root, so what fails is the place of the map itself, and
// that is reported before any tileset.
TEST(TmxPaths, AMapOutsideItsRootIsRefused) {
    std::string error;
    EXPECT_FALSE(TmxMap::Load(Project("maps/level.tmx"), &error, RootedAt(Project("tilesets"))));
    EXPECT_EQ(error, Project("maps/level.tmx") + ": the map's folder '" + Project("maps") +
                         "' lies outside the root folder '" + Project("tilesets") + "'");
}

// With imageDir set, the image path is that folder joined with the name; neither the map's folder
// nor the root goes in front.
TEST(TmxPaths, WithAnImageFolderImagesAreNamesInsideIt) {
    TmxOptions options = RootedAt(Project());
    options.imageDir = "textures/720";
    std::string error;
    auto map = TmxMap::Parse(MapNamingImage("tiles/beach.png"), Project("maps"), &error, options);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->tilesets.at(0).image.path, "textures/720/tiles/beach.png");
    // Climbing is measured from the image folder, not from the map: the texture set is the limit.
    EXPECT_FALSE(TmxMap::Parse(MapNamingImage("../540/tiles/beach.png"), Project("maps"), &error, options));
    // From textures/720 the name leads to textures/540, a neighbour of the image folder and so
    // outside it.
    EXPECT_EQ(error,
              "map: tileset 1: image source '../540/tiles/beach.png' leads outside the image folder "
              "'textures/720'");
    // A tileset file is still found from the map, inside the root.
    auto project = TmxMap::Load(Project("maps/level.tmx"), &error, options);
    // The image named in this message is written in the tileset file, so that file was found and
    // read before the load failed.
    EXPECT_FALSE(project);
    EXPECT_NE(
        error.find("image source '../images/terrain.png' leads outside the image folder 'textures/720'"),
        std::string::npos)
        << error;
}

}  // namespace
}  // namespace Vesk::platform
