/*
 * Runs the built fennok-trackview program through the shell and judges it by what it leaves
 * behind: a PNG for a track position, or an exit status for bad input. The picture tests load each
 * PNG into a Picture, count its colours, compare ground pixels with a sky pixel, and then compare
 * the pictures of one track with each other. CatalogueTracks supplies the tracks for the wider
 * test. The program must already be built under FENNOK_BUILD_DIR.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace Vesk {
namespace {

namespace fs = std::filesystem;

// Pixel (x, y) is at index y * width + x, with row 0 at the top; alpha is dropped.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // RGB packed
};

// Returns false if the file cannot be decoded or converted, and leaves out untouched then.
bool LoadPicture(const fs::path& path, Picture& out) {
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded) return false;
    // Converting gives four bytes a pixel in the order R, G, B, A, whatever format the PNG was
    // stored in, so the loop below can use fixed offsets.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // A surface row may be padded, so rows are stepped by pitch in bytes and not by width * 4.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < out.width; ++x)
            out.pixels[static_cast<std::size_t>(y) * out.width + x] =
                (row[x * 4] << 16) | (row[x * 4 + 1] << 8) | row[x * 4 + 2];
    }
    SDL_FreeSurface(rgba);
    return true;
}

// Share of pixels that differ clearly between two pictures of one size.
double Difference(const Picture& a, const Picture& b) {
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const std::uint32_t p = a.pixels[i], q = b.pixels[i];
        int d = 0;
        for (int shift : {16, 8, 0}) d += std::abs(int((p >> shift) & 255) - int((q >> shift) & 255));
        // d is the sum over the three channels, from 0 to 765. A change of 10 in each gives 30 and
        // does not count; 11 in each gives 33 and does.
        if (d > 30) ++differ;
    }
    return static_cast<double>(differ) / static_cast<double>(a.pixels.size());
}

// Distinct colours (to four levels a channel) of every other pixel of the rows.
std::size_t Colours(const Picture& p, int fromRow, int toRow) {
    std::set<std::uint32_t> seen;
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < p.width; x += 2)
            seen.insert(p.pixels[static_cast<std::size_t>(y) * p.width + x] >> 2);
    return seen.size();
}

TEST(Trackview, RendersBeachTrack1AtStartMiddleAndFinish) {
    const fs::path program = fs::path(FENNOK_BUILD_DIR) / "bin" / "fennok-trackview";
    ASSERT_TRUE(fs::exists(program)) << program;
    const fs::path out = testing::TestOutputDir() / "tracks";
    fs::create_directories(out);
    const std::vector<std::string> positions = {"22", "130", "255"};
    std::vector<Picture> pictures;
    for (const std::string& x : positions) {
        SCOPED_TRACE(x);
        const fs::path file = out / ("Beach-Track1-" + x + ".png");
        // Without this, a picture left by an earlier run would pass for a new one if the program
        // wrote nothing.
        fs::remove(file);
        // The paths stand in single quotes so that spaces in them survive the shell. Only standard
        // output is thrown away; error messages still show.
        const std::string command = "cd '" + std::string(FENNOK_BUILD_DIR) +
                                    "' && SDL_VIDEODRIVER=offscreen " + "SDL_AUDIODRIVER=dummy '" +
                                    program.string() + "' Beach/Track1 --x " + x + " --out '" +
                                    file.string() + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Picture p;
        ASSERT_TRUE(LoadPicture(file, p)) << file;
        EXPECT_EQ(p.width, 1280);
        EXPECT_EQ(p.height, 720);
        // Not empty: the lower half holds ground, scenery and pick-ups in many colours, and the
        // bottom rows are ground, not the sky's clear colour.
        EXPECT_GT(Colours(p, p.height / 2, p.height), 200u);
        // Pixel 5 lies in the top row, which is taken to be sky. The ground sample is at row 680,
        // column 640 of a 1280 by 720 picture.
        const std::uint32_t sky = p.pixels[5];
        const std::uint32_t ground =
            p.pixels[static_cast<std::size_t>(p.height - 40) * p.width + p.width / 2];
        EXPECT_NE(sky >> 4, ground >> 4);
        pictures.push_back(std::move(p));
    }
    // Three places on the track give three different pictures.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_GT(Difference(pictures[i], pictures[j]), 0.05) << positions[i] << " and " << positions[j];
}

// Every track of the catalogue, as listed in its order: area and track uid.
std::vector<std::pair<std::string, std::string>> CatalogueTracks() {
    std::vector<std::pair<std::string, std::string>> tracks;
    pugi::xml_document doc;
    // A file that does not load gives an empty list, which the caller's count check turns into a
    // failure.
    if (!doc.load_file(testing::SourcePath("data/game/worlds.xml").c_str())) return tracks;
    // The names are those of the elements themselves. A missing areas or tracks element adds
    // nothing, because pugixml answers it with an empty node.
    for (pugi::xml_node world : doc.document_element().children())
        for (pugi::xml_node area : world.child("areas").children())
            for (pugi::xml_node track : area.child("tracks").children())
                tracks.emplace_back(area.name(), track.name());
    return tracks;
}

// Each track at its start, halfway and at its finish: the pictures land in the test output, where
// they can be looked at, and each shows a drawn track, different at each place.
TEST(Trackview, EveryTrackShowsItsStartMiddleAndFinish) {
    const fs::path program = fs::path(FENNOK_BUILD_DIR) / "bin" / "fennok-trackview";
    ASSERT_TRUE(fs::exists(program)) << program;
    const fs::path out = testing::TestOutputDir() / "tracks";
    fs::create_directories(out);
    const auto tracks = CatalogueTracks();
    // Guards against a loop that checks too few tracks or none; the number has to change with the
    // catalogue.
    ASSERT_EQ(tracks.size(), 28u);
    for (const auto& [area, uid] : tracks) {
        SCOPED_TRACE(area + "/" + uid);
        pugi::xml_document description;
        ASSERT_TRUE(description.load_file(
            testing::SourcePath("data/game/tracks/" + area + "/" + uid + "/track.xml").c_str()));
        // A missing element or attribute reads as 0. If both are missing, the check below compares
        // 20 with 0 and stops the test.
        const double start = description.document_element().child("start").attribute("x").as_double();
        const double finish = description.document_element().child("finish").attribute("x").as_double();
        // More than 20 units between the two keep the three places apart: start 10 and finish 31
        // give 14, 20 and 33.
        ASSERT_LT(start + 20, finish);
        std::vector<Picture> pictures;
        const std::vector<int> places = {static_cast<int>(start + 4), static_cast<int>((start + finish) / 2),
                                         static_cast<int>(finish + 2)};
        for (int x : places) {
            SCOPED_TRACE(x);
            const fs::path file = out / (area + "-" + uid + "-" + std::to_string(x) + ".png");
            fs::remove(file);
            const std::string command = "cd '" + std::string(FENNOK_BUILD_DIR) +
                                        "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                        program.string() + "' " + area + "/" + uid + " --x " +
                                        std::to_string(x) + " --out '" + file.string() + "' > /dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            Picture p;
            ASSERT_TRUE(LoadPicture(file, p)) << file;
            EXPECT_GT(Colours(p, p.height / 2, p.height), 150u);
            // Most of the bottom rows are ground, not the sky's colour (a gap may show some sky).
            const std::uint32_t sky = p.pixels[5];
            // Every fourth pixel of the last 20 rows is sampled. A picture 1280 wide gives 320 *
            // 20 = 6400 samples, of which more than 3200 must be ground.
            std::size_t ground = 0, seen = 0;
            for (int y = p.height - 20; y < p.height; ++y)
                for (int x = 0; x < p.width; x += 4, ++seen)
                    ground += (p.pixels[static_cast<std::size_t>(y) * p.width + x] >> 4) != (sky >> 4);
            EXPECT_GT(ground * 2, seen);
            pictures.push_back(std::move(p));
        }
        for (std::size_t i = 0; i < pictures.size(); ++i)
            for (std::size_t j = i + 1; j < pictures.size(); ++j)
                EXPECT_GT(Difference(pictures[i], pictures[j]), 0.05) << places[i] << " and " << places[j];
    }
}

// Pins the exit statuses: 1 for a track that does not exist, 2 for arguments that cannot be used.
TEST(Trackview, RefusesAnUnknownTrackAndBadArguments) {
    const fs::path program = fs::path(FENNOK_BUILD_DIR) / "bin" / "fennok-trackview";
    ASSERT_TRUE(fs::exists(program));
    struct Case {
        std::string arguments;
        int status;
    };
    const Case cases[] = {{"Beach/Nowhere", 1}, {"Beach", 2}, {"Beach/Track1 --x fast", 2}, {"", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The arguments go in unquoted, so the shell splits the case with --x into three words and
        // the empty case passes none.
        const std::string command = "cd '" + std::string(FENNOK_BUILD_DIR) +
                                    "' && SDL_VIDEODRIVER=offscreen '" + program.string() + "' " +
                                    c.arguments + " > /dev/null 2>&1";
        // std::system returns a wait status, not the exit code; WEXITSTATUS has a meaning only
        // once WIFEXITED has confirmed a normal exit.
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
    }
}

}  // namespace
}  // namespace Vesk
