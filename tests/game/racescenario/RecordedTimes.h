#pragma once

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "game/tracks/TrackDescription.h"
#include "platform/files/FileUtils.h"

namespace Vesk::testing {

// The fastest and slowest recorded times (ms) a beach track's description lists for its bots.
struct RecordedTimes {
    double fastest = 1e12, slowest = 0;
};

inline RecordedTimes RecordedTimesOf(const std::string& track) {
    RecordedTimes times;
    std::string error;
    const std::string folder = "data/game/tracks/Beach/" + track + "/";
    auto description =
        TrackDescription::Read(platform::FullPathForFilename(folder + "track.xml"), folder, 1, &error);
    EXPECT_TRUE(description) << error;
    if (!description) return times;
    for (const BotEntry& bot : description->GetBots()) {
        times.fastest = std::min(times.fastest, bot.time);
        times.slowest = std::max(times.slowest, bot.time);
    }
    return times;
}

}  // namespace Vesk::testing
