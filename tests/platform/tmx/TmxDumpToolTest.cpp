#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TestSupport.h"

namespace Vesk {
namespace {

struct Result {
    int status = -1;
    std::string out;
};

Result RunDump(const std::string& map) {
    auto run = testing::RunCommand(std::string("'") + FENNOK_BIN_DIR + "/fennok-tmxdump' '" + map + "' 2>&1");
    return {run.status, run.output};
}

TEST(TmxDumpTool, PrintsEveryRsTiledMap) {
    const std::string dir = testing::SharedTestData("tmx/rs-tiled");
    int maps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".tmx") continue;
        ++maps;
        SCOPED_TRACE(entry.path().filename().string());
        Result r = RunDump(entry.path().string());
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.rfind("map ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("layer \"Tile Layer 1\""), std::string::npos) << r.out;
    }
    EXPECT_EQ(maps, 8);
    // Base64 and csv versions of one map print the same tile count and gid sum.
    const std::string csv = RunDump(dir + "/tiled_csv.tmx").out;
    EXPECT_NE(
        csv.find("layer \"Tile Layer 1\" 100x100 encoding=csv compression=none tiles=161 gidsum=5963\n"),
        std::string::npos)
        << csv;
    const std::string zlib = RunDump(dir + "/tiled_base64_zlib.tmx").out;
    EXPECT_NE(zlib.find("100x100 encoding=base64 compression=zlib tiles=161 gidsum=5963\n"),
              std::string::npos)
        << zlib;
    EXPECT_NE(zlib.find("objectgroup \"Object group\" objects=4\n"), std::string::npos) << zlib;
}

TEST(TmxDumpTool, RefusedMapPrintsItsMessageAndFails) {
    testing::TempDir tmp;
    const std::string path = (tmp.Path() / "short.tmx").string();
    std::ofstream(path)
        << "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
           "<layer name=\"a\" width=\"2\" height=\"1\"><data encoding=\"csv\">0</data></layer></map>";
    Result r = RunDump(path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, path + ": layer 'a': csv data has 1 tiles, expected 2\n");
}

}  // namespace
}  // namespace Vesk
