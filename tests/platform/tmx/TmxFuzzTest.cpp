/*
 * Feeds randomly damaged maps to TmxMap::Parse and checks that they are either refused with a
 * message or read into a map that holds together. Seeds supplies good maps in six encodings,
 * Mutate damages a copy of one, and ExpectSound examines what the reader accepts. The undamaged
 * seeds are parsed first, so a later refusal can be put down to the damage. The generator starts
 * from a fixed number, so with the same standard library a case number leads back to the same
 * text.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "TmxTestMaps.h"
#include "platform/tmx/TmxMap.h"
#include "platform/tmx/TmxReader.h"

namespace Vesk::platform {
namespace {

using testing::DataElement;
using testing::MapText;
using testing::TmxEncoding;

// What must hold of any map the reader accepts, whatever bytes it came from.
void ExpectSound(const TmxMap& map) {
    for (const TmxLayer* layer : map.TileLayers()) {
        ASSERT_GT(layer->width, 0);
        ASSERT_GT(layer->height, 0);
        // Both sides are widened before multiplying, since the product of two large int sizes
        // could overflow.
        const std::size_t cells =
            static_cast<std::size_t>(layer->width) * static_cast<std::size_t>(layer->height);
        ASSERT_EQ(layer->gids.size(), cells);
        ASSERT_EQ(layer->flags.size(), cells);
        for (std::uint32_t gid : layer->gids) {
            // The top four bits carry flip flags in the file and must have been moved to the flags
            // array.
            ASSERT_EQ(gid & 0xF0000000u, 0u);
            // Gid 0 marks an empty cell and belongs to no tileset.
            if (gid) {
                ASSERT_TRUE(map.TilesetForGid(gid)) << gid;
            }
        }
    }
    for (const TmxLayer* group : map.ObjectGroups()) {
        for (const TmxObject& o : group->objects) {
            if (o.gid) {
                ASSERT_TRUE(map.TilesetForGid(o.gid));
            }
            if (o.shape == TmxObjectShape::Polygon || o.shape == TmxObjectShape::Polyline) {
                ASSERT_FALSE(o.points.empty());
            }
        }
    }
}

std::vector<std::string> Seeds() {
    std::vector<std::uint32_t> gids;
    // Gids run through 0 to 4, matching the four tiles asked of MapText below, and every seventh
    // cell gets the horizontal flip bit. Cell 7 becomes 0x80000002, while cell 0 carries the bit
    // on an empty gid.
    for (int i = 0; i < 24; ++i)
        gids.push_back(static_cast<std::uint32_t>(i % 5) | (i % 7 == 0 ? 0x80000000u : 0));
    const std::string objects =
        "<objectgroup id=\"2\" name=\"ground\"><properties><property name=\"type\" value=\"obstacle\"/>"
        "<property name=\"n\" type=\"int\" value=\"3\"/></properties>"
        "<object id=\"1\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"
        "<object id=\"2\" x=\"5\" y=\"6\"><polygon points=\"0,0 10,0 10,10\"/></object>"
        "<object id=\"3\" gid=\"2\" x=\"5\" y=\"6\" width=\"32\" height=\"32\"/></objectgroup>"
        "<group name=\"g\"><imagelayer name=\"sky\"><image source=\"sky.png\" width=\"4\" "
        "height=\"4\"/></imagelayer></group>";
    std::vector<std::string> seeds;
    // The committed fixture maps, so every feature they carry is mutated too.
    for (const char* file : {"small-csv.tmx", "small-xml.tmx", "small-base64.tmx", "small-zlib.tmx",
                             "small-gzip.tmx", "small-zstd.tmx"}) {
        std::string text;
        const std::string error = TmxReader::ReadFile(testing::FixturePath(file), 1 << 20, text);
        // Throws because a fatal gtest assertion needs a function returning void. A fixture that
        // cannot be read thus fails the test instead of thinning out the seeds.
        if (!error.empty()) throw std::runtime_error(std::string(file) + ": " + error);
        seeds.push_back(text);
    }
    for (TmxEncoding e : {TmxEncoding::Csv, TmxEncoding::Xml, TmxEncoding::Base64, TmxEncoding::Zlib,
                          TmxEncoding::Gzip, TmxEncoding::Zstd}) {
        seeds.push_back(MapText(6, 4, DataElement(gids, e), 4, objects));
    }
    return seeds;
}

std::string Mutate(std::string text, std::mt19937& rng) {
    // Gives an index from 0 to n - 1. For n of 0 it gives 0, as n - 1 would wrap round to the
    // largest size.
    auto pick = [&](std::size_t n) {
        return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng) : 0;
    };
    // Pieces that random bytes would seldom form: numbers at or past a range, such as 4294967295,
    // the largest 32-bit value, along with stray markup, base64 padding and a compression name.
    static const char* kTokens[] = {"0",       "-1",      "4294967295", "99999999", "\"",    "<",
                                    ">",       "/>",      "=",          ",",        "==",    "\n",
                                    "<tile/>", "</data>", "<layer>",    "&amp;",    "1e308", "zlib"};
    const int edits = 1 + static_cast<int>(pick(4));
    // Stops once the text is empty, because the edits need a valid position in it.
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = pick(text.size());
        switch (pick(6)) {
            case 0:
                text[at] = static_cast<char>(pick(256));
                break;
            case 1:
                // Removes up to 16 characters; erase stops at the end of the text by itself.
                text.erase(at, 1 + pick(16));
                break;
            case 2:
                text.insert(at, 1, static_cast<char>(pick(256)));
                break;
            case 3:
                text.insert(at, kTokens[pick(std::size(kTokens))]);
                break;
            case 4:
                text.resize(at);
                break;
            case 5: {
                const std::size_t len = 1 + pick(32);
                // substr makes a copy first, so inserting into the same string cannot disturb the
                // piece being repeated.
                text.insert(pick(text.size()), text.substr(at, len));
                break;
            }
        }
    }
    return text;
}

TEST(TmxFuzz, RandomMutationsAreRefusedOrReadSoundly) {
    std::mt19937 rng(20261227);
    const std::vector<std::string> seeds = Seeds();
    for (const std::string& seed : seeds) {
        std::string error;
        auto map = TmxMap::Parse(seed, testing::FixturePath(""), &error);
        ASSERT_TRUE(map) << error;  // the seeds themselves are good maps
        ExpectSound(*map);
    }
    int accepted = 0;
    int refused = 0;
    for (int i = 0; i < 4000; ++i) {
        // Takes the twelve seeds in turn, so each is damaged 333 or 334 times.
        const std::string text = Mutate(seeds[static_cast<std::size_t>(i) % seeds.size()], rng);
        std::string error;
        auto map = TmxMap::Parse(text, testing::FixturePath(""), &error);
        if (map) {
            ++accepted;
            EXPECT_TRUE(error.empty());
            ExpectSound(*map);
        } else {
            ++refused;
            EXPECT_FALSE(error.empty()) << "refused without a message, case " << i;
        }
        // A failed assertion inside ExpectSound leaves just that helper, so the loop asks for
        // failures here, stops at the first bad case and prints the text that caused it.
        if (::testing::Test::HasFailure()) FAIL() << "case " << i << ":\n" << text;
    }
    // Both outcomes must occur, or the mutations are not reaching the reader's checks.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 1000);
}

}  // namespace
}  // namespace Vesk::platform
