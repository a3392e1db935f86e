#pragma once

// Checks of the shipped opponent recordings: each one is a sound run file of its track, replays
// from the track's start and keeps to the track's ranges of recordings.xml, and the track
// description's entry gives the same time and score as the file's header.

#include <map>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk::datacheck {

// What a track's recordings keep to (one `track` element of recordings.xml).
struct RecordingRange {
    double firstX = 0;
    std::vector<double> firstY;  // any of them, to kFirstYTolerance
    double minTime = 0, maxTime = 0;
    double minScore = 0, maxScore = 0;
};

// The recorder's grid: one frame every 400/3 ms; the start heights are written to three decimals.
constexpr double kFirstYTolerance = 0.005;
// The animation time scale of a moving runner: at least 0.7, at most this at full speed.
constexpr double kMinAnimationFactor = 0.7;
constexpr double kMaxAnimationFactor = 1.355;
// A recording stops within a few frames of the finish line.
constexpr double kFinishReach = 1.5;

// "<area>/<track>" -> range. Problems name the element that is wrong; such an element is left out.
std::map<std::string, RecordingRange> ReadRecordingRanges(const pugi::xml_document& doc,
                                                          std::vector<std::string>& problems);

// What a recording is checked against: the description's entry and the track's lines.
struct RecordingExpectation {
    double entryTime = 0;
    double entryScore = 0;
    double startX = 0;
    double finishX = 0;
    std::optional<RecordingRange> range;  // none: only the file and its entry are checked
};

// One problem line per fault found in a recording's text.
std::vector<std::string> CheckRecording(std::string_view text, const RecordingExpectation& expected);

// The entries of one track's `bots`: six, bot_01 to bot_06, no file named twice.
std::vector<std::string> CheckBotList(const std::vector<std::string>& files);

}  // namespace Vesk::datacheck
