/*
 * Runs the built fennok-tmxdump program as a separate process and compares its exit status and
 * printed text with the expected ones. RunDump passes its arguments on as command line text, so
 * paths go through Quoted to survive spaces, and it joins the error stream to the output so that
 * messages can be compared in the same string. The statuses checked are 0 for a printed map or the
 * help, 1 for a refused map and 2 for wrong arguments.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "TmxTestMaps.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

struct Result {
    int status = -1;
    std::string out;
};

Result RunDump(const std::string& args) {
    auto run = testing::RunCommand(std::string("'") + FENNOK_BIN_DIR + "/fennok-tmxdump' " + args + " 2>&1");
    return {run.status, run.output};
}

// Single quotes keep the shell from splitting or expanding the path, provided the path holds no
// single quote itself.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

TEST(TmxDumpTool, PrintsTheSmallMapAlikeInEveryEncoding) {
    const struct {
        const char* file;
        const char* encoding;
    } rows[] = {
        {"small-csv.tmx", "encoding=csv compression=none"},
        {"small-xml.tmx", "encoding=xml compression=none"},
        {"small-base64.tmx", "encoding=base64 compression=none"},
        {"small-zlib.tmx", "encoding=base64 compression=zlib"},
        {"small-gzip.tmx", "encoding=base64 compression=gzip"},
        {"small-zstd.tmx", "encoding=base64 compression=zstd"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        Result r = RunDump(Quoted(testing::FixturePath(row.file)));
        EXPECT_EQ(r.status, 0) << r.out;
        // Ten tiles on the ground summing to 58; six flipped copies of gid 2 inside the groups.
        EXPECT_EQ(r.out, std::string("map 6x4 tiles 16x16\n") + "layer \"ground\" 6x4 " + row.encoding +
                             " tiles=10 gidsum=58\n" + "layer \"flipped\" 6x4 " + row.encoding +
                             " tiles=6 gidsum=12\n" + "objectgroup \"deep\" objects=2\n" +
                             "objectgroup \"shapes\" objects=8\n");
    }
}

TEST(TmxDumpTool, RootOptionLetsAProjectMapReachItsTilesets) {
    const std::string project = testing::FixturePath("project");
    const std::string map = project + "/maps/level.tmx";
    // The map in maps/ names its tileset as ../tilesets/terrain.tsx. With the project folder as
    // root that path stays inside; without the option, as below, the same path counts as leading
    // outside and the map is refused.
    Result rooted = RunDump("--root " + Quoted(project) + " " + Quoted(map));
    EXPECT_EQ(rooted.status, 0) << rooted.out;
    EXPECT_EQ(rooted.out,
              "map 4x2 tiles 16x16\nlayer \"ground\" 4x2 encoding=csv compression=none tiles=6 gidsum=29\n");
    Result strict = RunDump(Quoted(map));
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.out.find(
                  ": tileset 1: tileset source '../tilesets/terrain.tsx' leads outside the root folder"),
              std::string::npos)
        << strict.out;
}

TEST(TmxDumpTool, AnswersHelpAndRefusesWhatItDoesNotKnow) {
    const std::string usage = "usage: fennok-tmxdump [--root DIR] MAP.tmx\n";
    const struct {
        const char* args;
        int status;
    } rows[] = {{"--help", 0}, {"", 2}, {"--frobnicate x.tmx", 2}, {"a.tmx b.tmx", 2}, {"--root", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args);
        Result r = RunDump(row.args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.out, usage);
    }
}

TEST(TmxDumpTool, RefusedMapPrintsItsMessageAndFails) {
    testing::TempDir tmp;
    const std::string path = (tmp.Path() / "short.tmx").string();
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the tool reads it. The layer is 2 by 1 but lists one value.
    std::ofstream(path)
        << "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
           "<layer name=\"a\" width=\"2\" height=\"1\"><data encoding=\"csv\">0</data></layer></map>";
    Result r = RunDump(path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, path + ": layer 'a': csv data has 1 tiles, expected 2\n");
}

}  // namespace
}  // namespace Vesk
