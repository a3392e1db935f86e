#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "game/runs/RunStore.h"
#include "game/runs/SavedRun.h"

namespace Vesk {

// One shipped opponent recording of a track as its description lists it; the race takes the
// time and score from here, never from the recording's header.
struct BotRecording {
    std::string file;  // "data/game/tracks/<area>/<track>/" + the entry's file
    double time = 0;
    long long score = 0;
    double difficulty = 0;
};

// Chooses the runs the opponents of a race replay: the player's own latest runs on the track for
// the first two places, then shipped recordings drawn at random, with a chance of the player's
// record run (taken at most once). Every run is read afresh, since a replay consumes its frames,
// and every recording is used at most once per race.
class OpponentRuns {
public:
    // The text of a shipped recording; nothing when the file is not in the game's data.
    using RecordingReader = std::function<std::optional<std::string>(const std::string& path)>;
    // Uniform in [0, 1).
    using Random = std::function<double()>;

    // Defaults: recordings read through the data search paths, the standard random generator.
    explicit OpponentRuns(std::shared_ptr<RunStore> store, RecordingReader reader = nullptr,
                          Random random = nullptr);

    // The recordings of a track from its description's `bots` list ({file, time, score,
    // difficulty}; numbers 0 when absent, entries without a file left out).
    static std::vector<BotRecording> FromTrackBots(const TablePtr& bots, const std::string& area,
                                                   const std::string& track);

    // The runs for `places` opponent places on the track ("<area>_<track>"), in place order
    // without gaps. `recordings` is used up. A recording named but not in the data raises.
    std::vector<std::shared_ptr<SavedRun>> GetSavedRunsForBots(const std::string& trackKey,
                                                               std::vector<BotRecording> recordings,
                                                               int places);

    // Loads one of the player's runs into place `place` (appended to `runs`); false when the file
    // is missing, unreadable or damaged.
    bool LoadSavedUserRun(const RunEntry& entry, std::vector<std::shared_ptr<SavedRun>>& runs, int place);
    // Loads a shipped recording the same way; false when it yields no run.
    bool LoadSavedBotRun(const BotRecording& entry, std::vector<std::shared_ptr<SavedRun>>& runs, int place);

private:
    std::shared_ptr<RunStore> store_;
    RecordingReader reader_;
    Random random_;
};

}  // namespace Vesk
