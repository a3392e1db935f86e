/*
 * Looks up a beach track's time limits in the recordings file, for tests that check race times;
 * the search roots must be set up first.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <pugixml.hpp>
#include <string>

#include "platform/files/FileUtils.h"

namespace Vesk::testing {

// The fastest and slowest times (ms) that a beach track's shipped recordings keep to
// (data/game/tracks/recordings.xml).
struct RecordedTimes {
    // Inverted on purpose: if the file or the track isn't found, fastest stays above slowest, so a
    // caller can detect it with one comparison.
    double fastest = 1e12, slowest = 0;
};

inline RecordedTimes RecordedTimesOf(const std::string& track) {
    RecordedTimes times;
    pugi::xml_document doc;
    const std::string path = platform::FullPathForFilename("data/game/tracks/recordings.xml");
    EXPECT_TRUE(doc.load_file(path.c_str())) << path;
    for (pugi::xml_node t : doc.document_element().children("track"))
        if (std::string(t.attribute("area").value()) == "Beach" && t.attribute("track").value() == track) {
            times.fastest = t.attribute("minTime").as_double();
            times.slowest = t.attribute("maxTime").as_double();
        }
    return times;
}

}  // namespace Vesk::testing
