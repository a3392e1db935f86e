/*
 * Picks and loads the runs that opponents replay in a race. FromTrackBots turns a track's bot list
 * into BotRecording entries, and GetSavedRunsForBots fills the places in order from those entries
 * and from the player's own runs in the store. The two Load methods append to the shared `runs`
 * vector on success and leave it alone otherwise, so a place that yields nothing closes up instead
 * of leaving a null. Each recording is removed from the list when it is drawn, which keeps it from
 * being used twice in a race.
 */
#include "game/runs/OpponentRuns.h"

#include <chrono>
#include <cmath>
#include <random>

#include "engine/core/Frame.h"
#include "engine/core/Error.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

std::optional<std::string> ReadDataFile(const std::string& path) {
    if (!platform::FileExists(path)) return std::nullopt;
    std::string text;
    // A file that is there but cannot be read counts as an empty run (refused by the checks).
    if (!platform::ReadFile(path, text, RunFile::MAX_TEXT_BYTES + 1)) text.clear();
    return text;
}

double DefaultRandom() {
    // Seeded once, on the first draw; later calls continue the same sequence, whichever
    // OpponentRuns asks.
    static std::mt19937 engine(RunSeed());
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

// Index 0 .. size-1 from a draw, safe against a generator that answers 1 or more.
std::size_t Pick(double u, std::size_t size) {
    // The negated test also catches NaN, which fails every comparison, and turns it into 0.
    if (!(u >= 0)) u = 0;
    auto i = static_cast<std::size_t>(std::floor(u * static_cast<double>(size)));
    // With size 4 a draw of 0.6 gives index 2, and a draw of 1 gives 4, cut back to 3. The size
    // must not be 0, since size - 1 would wrap; callers test for an empty list first.
    return std::min(i, size - 1);
}

}  // namespace

OpponentRuns::OpponentRuns(std::shared_ptr<RunStore> store, RecordingReader reader, Random random)
    : store_(std::move(store)),
      reader_(reader ? std::move(reader) : RecordingReader(ReadDataFile)),
      random_(random ? std::move(random) : Random(DefaultRandom)) {}

std::vector<BotRecording> OpponentRuns::FromTrackBots(const TablePtr& bots, const std::string& area,
                                                      const std::string& track) {
    std::vector<BotRecording> out;
    if (!bots) return out;
    for (const Value& v : bots->ListPart()) {
        if (!v.IsTable()) continue;
        const TablePtr& t = v.AsTable();
        if (!t->Get("file").IsText()) continue;
        BotRecording r;
        r.file = "data/game/tracks/" + area + "/" + track + "/" + t->GetText("file");
        r.time = t->GetNumber("time", 0);
        double score = t->GetNumber("score", 0);
        // Converting a double outside the range of long long is undefined, so the size is tested
        // before the cast. The fraction is cut off: 1234.9 becomes 1234.
        r.score = std::isfinite(score) && std::fabs(score) < 1e15 ? static_cast<long long>(score) : 0;
        r.difficulty = t->GetNumber("difficulty", 0);
        out.push_back(r);
    }
    return out;
}

bool OpponentRuns::LoadSavedUserRun(const RunEntry& entry, std::vector<std::shared_ptr<SavedRun>>& runs,
                                    int place) {
    if (!store_) return false;
    auto run = SavedRun::Load(*store_, entry);
    if (!run) {
        Log("OpponentRuns: own run " + entry.file + " for place " + std::to_string(place) +
            " could not be loaded");
        return false;
    }
    runs.push_back(run);
    return true;
}

bool OpponentRuns::LoadSavedBotRun(const BotRecording& entry, std::vector<std::shared_ptr<SavedRun>>& runs,
                                   int place) {
    std::optional<std::string> text = reader_(entry.file);
    // A missing file stops the race setup with an exception, while text that yields no run below
    // is logged and lets the caller try another source.
    if (!text) throw Error("Opponent recording is missing from the game's data: " + entry.file);
    auto run = SavedRun::FromText(*text, entry.file, entry.score, entry.time);
    if (!run) {
        Log("OpponentRuns: recording " + entry.file + " for place " + std::to_string(place) + " gave no run");
        return false;
    }
    runs.push_back(run);
    return true;
}

std::vector<std::shared_ptr<SavedRun>> OpponentRuns::GetSavedRunsForBots(const std::string& trackKey,
                                                                         std::vector<BotRecording> recordings,
                                                                         int places) {
    std::vector<std::shared_ptr<SavedRun>> runs;
    TrackRuns own;
    // Without a store `own` stays empty, and the places are filled from recordings alone.
    if (store_) own = SavedRun::ReadTrackRuns(store_->ReadIndex(), trackKey);
    bool recordTaken = false;
    auto takeRecording = [&](std::size_t index) {
        // Copied before the erase, which destroys the element. The index must be below the current
        // size.
        BotRecording r = recordings[index];
        recordings.erase(recordings.begin() + static_cast<std::ptrdiff_t>(index));
        return r;
    };
    auto loadRecord = [&](int place) {
        if (LoadSavedUserRun(*own.record, runs, place)) recordTaken = true;
        return recordTaken;
    };
    for (int place = 1; place <= places; ++place) {
        const std::size_t i = static_cast<std::size_t>(place - 1);
        const RunEntry* latest = i < own.recent.size() ? &own.recent[i] : nullptr;
        if (place <= 2 && latest) {
            if (!LoadSavedUserRun(*latest, runs, place) && !recordings.empty())
                LoadSavedBotRun(takeRecording(Pick(random_(), recordings.size())), runs, place);
        } else if (!recordings.empty()) {
            const double count = static_cast<double>(recordings.size());
            // A record widens the range by a quarter of the count, so it gets a fifth of the draws
            // however many recordings remain. With 4 recordings n is 5: a draw of 0.5 gives r = 3,
            // the third recording, and 0.85 gives r = 5, past the list, which means the record.
            // Once the record is taken, such a draw falls back to the last recording.
            const double n = own.record ? count + count / 4 : count;
            double u = random_();
            if (!(u >= 0) || u >= 1) u = 0;
            const std::size_t r = static_cast<std::size_t>(std::floor(u * n)) + 1;
            bool loaded;
            if (r > recordings.size() && own.record && !recordTaken)
                loaded = loadRecord(place);
            else
                loaded = LoadSavedBotRun(takeRecording(std::min(r, recordings.size()) - 1), runs, place);
            // The failed recording is already off the list. The place tries the record if it is
            // still free, otherwise the recent run with the same index; if that fails too, the
            // place is left out and the result is shorter than `places`.
            if (!loaded) {
                if (own.record && !recordTaken)
                    loadRecord(place);
                else if (latest)
                    LoadSavedUserRun(*latest, runs, place);
            }
        } else if (latest) {
            LoadSavedUserRun(*latest, runs, place);
        }
    }
    return runs;
}

}  // namespace Vesk
