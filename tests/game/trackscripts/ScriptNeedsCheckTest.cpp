/*
 * Runs the script-needs check on small tracks written to a temporary folder and compares the
 * problems it returns. Check wraps the layers a test names in a track.xml beside a gameplay map,
 * reads the description back through TrackDescription and hands it to CheckTrackScript with the
 * area, the track and the known identifiers. An empty list means the check found nothing missing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/datacheck/ScriptNeedsCheck.h"
#include "game/tracks/TrackDescription.h"
#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

namespace fs = std::filesystem;

const char* kPoles =
    "<leftPole json=\"p.json\" atlas=\"p.atlas\"/><rightPole json=\"p.json\" atlas=\"p.atlas\"/>";

class ScriptNeedsCheckTest : public ::testing::Test {
protected:
    std::vector<std::string> Check(const std::string& area, const std::string& track,
                                   const std::string& layers, const std::string& map,
                                   const std::set<std::string>& ids = {"tent_Track6"},
                                   const std::string& script = "script") {
        // The unnamed stream closes at the end of this statement, so the map is complete on disk
        // before the description is read.
        std::ofstream(dir_.Path() / "gameplay.tmx") << map;
        std::string placed = layers;
        // "<layer " is 7 characters long, so the coordinates go in right after it and the search
        // goes on from there. Searching again from the same place would find the same tag forever.
        for (std::size_t at = 0; (at = placed.find("<layer ", at)) != std::string::npos; at += 7)
            placed.insert(at + 7, "x=\"0\" y=\"0\" ");
        std::ofstream(dir_.Path() / "track.xml")
            << "<track script=\"" << script << "\"><layers>" << placed
            << "<layer x=\"0\" y=\"0\" name=\"Gameplay\"><tiledmap tmx=\"gameplay.tmx\"/></layer></layers>"
               "<start>"
            << kPoles << "</start><finish>" << kPoles << "</finish></track>";
        std::string error;
        auto description =
            TrackDescription::Read((dir_.Path() / "track.xml").string(), dir_.Path().string(), 1, &error);
        // An unreadable description ends the test with the reader's own message.
        if (!description) throw std::runtime_error(error);
        return datacheck::CheckTrackScript(*description, dir_.Path(), area, track, ids);
    }
    static std::string Map(const std::string& body) {
        return "<?xml version=\"1.0\"?><map width=\"1\" height=\"1\" tilewidth=\"64\" tileheight=\"64\">" +
               body + "</map>";
    }
    TempDir dir_;
};

TEST_F(ScriptNeedsCheckTest, ACompleteTrackPasses) {
    const auto problems =
        Check("ZappelsIsland", "Track6", "<layer name=\"RainFront\"/><layer name=\"DarkCloud\"/>",
              Map("<objectgroup name=\"tent\"/><group name=\"g\"><layer name=\"plant\"/></group>"));
    // front() is evaluated only when the expectation fails, so never on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(ScriptNeedsCheckTest, EachMissingNameIsReported) {
    const std::string m = "script tracks.ZappelsIsland.Track6.script needs the ";
    // The comparison depends on the order too: layer, gameplay node, identifier.
    EXPECT_EQ(Check("ZappelsIsland", "Track6", "<layer name=\"RainFront\"/>",
                    Map("<objectgroup name=\"plant\"/>"), {}),
              (std::vector<std::string>{m + "layer \"DarkCloud\"", m + "gameplay node \"tent\"",
                                        m + "identifier \"tent_Track6\""}));
}

TEST_F(ScriptNeedsCheckTest, ANodeTakenInByATileLayerIsNoTopNode) {
    const auto problems =
        Check("ZappelsIsland", "Hidden", "<layer name=\"Waves2\"/><layer name=\"Waves3\"/>",
              Map("<layer name=\"ocean1\"/><layer name=\"ocean1-front\"/><objectgroup name=\"ocean1-back\"/>"
                  "<objectgroup name=\"ocean2-front\"/><objectgroup name=\"ocean2-back\"/>"));
    // Only ocean1-front is reported: it is a tile layer whose name starts with that of the earlier
    // tile layer ocean1. ocean1-back shares that start but is an object group, so it stays a top
    // node.
    EXPECT_EQ(problems,
              (std::vector<std::string>{
                  "script tracks.ZappelsIsland.Hidden.script needs the gameplay node \"ocean1-front\" as a "
                  "top node (a tile layer named like the start of it takes it in)"}));
}

TEST_F(ScriptNeedsCheckTest, UnknownAndAbsentScripts) {
    EXPECT_EQ(
        Check("Fennokhouse", "Track1", "", Map(""), {}, "script"),
        (std::vector<std::string>{"script tracks.Fennokhouse.Track1.script is not built into the game"}));
    EXPECT_TRUE(Check("Fennokhouse", "Track1", "", Map(""), {}, "").empty());
}

}  // namespace
}  // namespace Vesk::testing
