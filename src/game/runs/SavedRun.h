#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/runs/RunFile.h"
#include "game/runs/RunStore.h"

namespace Vesk {

// One run as the run index lists it: a plain file name in the save folder, time (ms) and score.
struct RunEntry {
    std::string file;
    double time = 0;
    long long score = 0;
    friend bool operator==(const RunEntry&, const RunEntry&) = default;
};

// A track's entry of the run index: recent runs (newest first) and the record run.
struct TrackRuns {
    std::vector<RunEntry> recent;
    std::optional<RunEntry> record;
    friend bool operator==(const TrackRuns&, const TrackRuns&) = default;
};

// What saving one run changes: the new entry, the track's runs afterwards, and the files that leave
// the index and are deleted once the new index is written.
struct RunSavePlan {
    RunEntry entry;
    bool isRecord = false;
    TrackRuns after;
    std::vector<std::string> toDelete;
};

// Where the saving task gets its randomness and its clock (tests fix both).
struct RunSaveSettings {
    std::function<std::string()> randomChars;  // four characters of 0-9, A-Z, a-z
    std::function<long long()> wallClock;      // seconds since 1970
};

// A position the recording held at some race time (the fall-out respawn goes back to it).
struct RewindPoint {
    double x = 0;
    double y = 0;
    double t = 0;
};

// The record time and score of a track as texts ("M:SS:CC" and the score), both "" without one.
struct RecordText {
    std::string time;
    std::string score;
};

// A recorded run in memory, and the player's runs kept per track in the run index: the record
// run (the fastest) and up to three recent runs. Lives in a shared_ptr (the saving task keeps it).
class SavedRun : public std::enable_shared_from_this<SavedRun> {
public:
    static constexpr int SAVEDRUN_FORMAT_VERSION = RunFile::FORMAT_VERSION;
    static constexpr int RECORDSXML_FORMAT_VERSION = 1;
    static constexpr const char* RUN_FILE_EXTENSION = ".run";

    // A run over the given frames, which it uses as its own storage (a replay consumes them).
    explicit SavedRun(std::shared_ptr<RunFrames> frames = nullptr, std::string file = "Unknown",
                      long long score = 0, double time = 0, int countOfSavedRuns = 3);
    ~SavedRun() = default;
    SavedRun(const SavedRun&) = delete;
    SavedRun& operator=(const SavedRun&) = delete;

    // From a parameter table: `run` (a list of frames, each {x, y, t, a, aF} by position or by
    // name, or the text of a run file), `file`, `score`, `time`, `countOfSavedRuns`. A text that
    // cannot be read or fails its checks gives null (logged); any other kind of `run` raises.
    static std::shared_ptr<SavedRun> Create(const TablePtr& params);
    // From the text of a run file; null when it cannot be read or fails its checks (logged).
    static std::shared_ptr<SavedRun> FromText(std::string_view text, std::string file, long long score,
                                              double time, int countOfSavedRuns = 3);
    // Reads a run file of the store; null when missing, unreadable or the name is not plain.
    static std::shared_ptr<SavedRun> Load(RunStore& store, const RunEntry& entry);

    const std::shared_ptr<RunFrames>& GetFrames() const { return frames_; }
    long long GetScore() const { return score_; }
    void SetScore(long long score) { score_ = score; }
    double GetTime() const { return time_; }
    void SetTime(double time) { time_ = time; }
    const std::string& GetFile() const { return fileForRun_; }
    int GetCountOfSavedRuns() const { return countOfSavedRuns_; }

    // Removes frames from the back until one at or before t is removed and gives its place;
    // nothing once the frames run out.
    std::optional<RewindPoint> PopBackToTime(double t);

    // Starts (replacing) the saving task "SavedRun:SaveRun" in tasks: the run is written as a run
    // file over about 120 frames and then entered in the index under trackKey ("<area>_<track>").
    void SaveToFileForTrack(TaskTable& tasks, std::shared_ptr<RunStore> store, std::string trackKey,
                            RunSaveSettings settings = {});
    static const std::string& GetSavingCoroutineName();
    // Finishes at once every save whose task still lives (quitting must not lose a run that is
    // being written); their tasks then end when next resumed. Answers how many were finished.
    static int CompletePendingSaves();

    // Start-up: runs files that the index does not list are left by a save cut off between its
    // run file and its index. One newer than every listed run of its track is entered as that
    // save would have entered it; an older or unreadable one is deleted.
    static void TidyRuns(RunStore& store, int countOfSavedRuns = 3);
    // The index, from the store (which falls back on its backup); when neither can be read, one
    // rebuilt from the run files, so that no earlier run is lost by writing a smaller index.
    static TablePtr RecoverIndex(RunStore& store, int countOfSavedRuns = 3);

    // The track's `runs` table of the index (names checked), or an empty table.
    static TablePtr GetRunsBySelectedTrack(RunStore& store, const std::string& trackKey);
    // The track's record as texts, or two empty texts.
    static RecordText GetRecordBySelectedTrack(RunStore& store, const std::string& trackKey);
    // The whole index, or an empty table.
    static TablePtr GetAllRuns(RunStore& store);

    // Removes the run index of the earlier format and every run file it lists.
    static void ConvertFormatVersionRecordXml(RunStore& store);

    // The track's runs of an index; entries with a name that is not a plain file name of the save
    // folder, or without a time, are left out with a log line.
    static TrackRuns ReadTrackRuns(const TablePtr& index, const std::string& trackKey);
    // The `runs` table form of a track's runs.
    static TablePtr RunsToTable(const TrackRuns& runs);
    // A name without folders: not empty, no "/", "\", ":" or "..", no control characters.
    static bool IsPlainFileName(const std::string& name);
    // "savedruns_<trackKey>_<time>_<score>" and the extension.
    static std::string RunFileName(const std::string& trackKey, double time, long long score);
    // What saving a run of this time and score does to the track's runs. The new name differs
    // from every listed file and from every file for which `exists` answers true.
    static RunSavePlan PlanSave(const TrackRuns& runs, const std::string& trackKey, double time,
                                long long score, int countOfSavedRuns,
                                const std::function<std::string()>& randomChars,
                                const std::function<bool(const std::string&)>& exists = {});
    // Enters `entry` in the track's runs (record, or newest recent run); answers the files that
    // leave the runs.
    static std::vector<std::string> PlaceRun(TrackRuns& runs, const RunEntry& entry, int countOfSavedRuns);
    // Frames written between two pauses of the saving task: round(n / 120), 0 for no pause.
    static std::size_t ChunkSize(std::size_t frameCount);
    // A race time in seconds as "M:SS:CC".
    static std::string TimeText(double seconds);

private:
    struct PendingSave;
    static Task SaveTask(std::shared_ptr<PendingSave> job);
    // Saves whose tasks live; a task that is replaced or destroyed lets its save go.
    static std::vector<std::weak_ptr<PendingSave>>& PendingSaves();

    std::shared_ptr<RunFrames> frames_;
    std::string fileForRun_;
    long long score_ = 0;
    double time_ = 0;
    int countOfSavedRuns_ = 3;
};

}  // namespace Vesk
