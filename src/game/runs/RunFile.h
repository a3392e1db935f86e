#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk {

// One sample of a runner: position (normalized units times the recording device's aspect
// coefficient), race-clock time in ms, animation state and animation time scale.
struct RunFrame {
    enum Field : std::uint8_t { X = 1, Y = 2, T = 4, A = 8, AF = 16, All = 31 };
    double x = 0;
    double y = 0;
    double t = 0;
    int a = 0;
    double aF = 1;
    // Which of the five fields the frame carried; a frame read from a file may lack some.
    std::uint8_t fields = All;

    bool Has(Field f) const { return (fields & f) != 0; }
    friend bool operator==(const RunFrame&, const RunFrame&) = default;
};

using RunFrames = std::deque<RunFrame>;

// A run text as read, before its content is checked: the value after "return".
struct RunText {
    enum class Kind { Empty, Number, Table };
    struct FrameEntry {
        std::string name;  // empty for a positional value
        int position = 0;  // 1, 2, ... for positional values
        double value = 0;
    };
    struct Entry {
        std::string name;  // empty for a positional entry
        int position = 0;  // 1, 2, ... for positional entries
        bool isFrame = false;
        double number = 0;
        std::vector<FrameEntry> frame;
    };
    Kind kind = Kind::Empty;
    double number = 0;
    std::vector<Entry> entries;  // in the order they stand
};

// A run text whose content passed the checks.
struct CheckedRun {
    RunFrames frames;
    double time = 0;  // header values, for tools; the game takes a run's time and score elsewhere
    double score = 0;
    double recordedAt = 0;  // seconds since 1970; 0 when the text does not say
};

// The recorded-run text format (version 1): run files of the player and the shipped opponent
// recordings. Reading never evaluates anything, is bounded in size and refuses what breaks the
// grammar with a message saying where it stopped.
class RunFile {
public:
    static constexpr int FORMAT_VERSION = 1;
    // The largest run text read; a run of an hour at 60 frames a second fits several times.
    static constexpr std::size_t MAX_TEXT_BYTES = 32u * 1024u * 1024u;

    // Reads a text by the format's grammar; nothing and a message naming the line and column where
    // it stopped when it breaks the grammar or is longer than maxBytes.
    static std::optional<RunText> Parse(std::string_view text, std::string& error,
                                        std::size_t maxBytes = MAX_TEXT_BYTES);

    // The content checks: one report line per problem (empty when the run is sound).
    static std::vector<std::string> Check(const RunText& run);
    // The frames and header of a run that passed `Check`.
    static CheckedRun Frames(const RunText& run);

    // Reads and checks a run text. On failure logs what went wrong (the corruption report names
    // `fileForReport` and shows the first lines of the text) and gives nothing.
    static std::optional<CheckedRun> Read(std::string_view text, const std::string& fileForReport,
                                          std::size_t maxBytes = MAX_TEXT_BYTES);

    // The corruption report logged for a run whose checks found problems.
    static std::string CorruptionReport(const std::vector<std::string>& problems,
                                        const std::string& fileForReport,
                                        std::optional<std::string_view> text);

    // The whole text of a run file for the track key ("<area>_<track>").
    static std::string Write(const RunFrames& frames, double time, long long score,
                             const std::string& trackKey, long long recordedAt);
    // One frame line, without its leading space: {x=24.000;y=21.260;t=0.000;a=1;aF=1.000};
    static std::string FrameLine(const RunFrame& frame);
    // The header lines 1 to 8.
    static std::string Header(double time, long long score, const std::string& trackKey,
                              long long recordedAt);

    // The track key that the first line of a run file names ("-- Saved run for <key>"); "" without.
    static std::string TrackKeyOf(std::string_view text);

    // Turns a run text of the first format (frames with `time`, `animation` and `animationFactor`;
    // time and score in the first comment line) into a text of the current format, stamped with
    // recordedAt. A text already current gives "" (logged); a text that cannot be read gives ""
    // (logged); any other version raises "Unknown format version!".
    static std::string ConvertFromVersion0(std::string_view text, long long recordedAt);
};

}  // namespace Vesk
