/*
 * Keeps recorded runs in memory, writes them to run files and maintains the index that lists a
 * record and recent runs per track. A save goes from SaveToFileForTrack to SaveTask, which takes a
 * shared PendingSave through Begin, WriteFrames and Finish; CompletePendingSaves can drive the
 * same object to its end instead. PlanSave and PlaceRun work out on plain values what enters and
 * leaves a track, so saving and start-up recovery follow one rule. RecoverIndex and TidyRuns bring
 * the index and the files on disk back together, writing the index before they delete what it no
 * longer needs.
 */
#include "game/runs/SavedRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "engine/core/Error.h"
#include "engine/system/Util.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

std::string DefaultRandomChars() {
    return Util::GetRandomString(4);
}

long long DefaultWallClock() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A frame of a parameter table: {x, y, t, a, aF} by position (the recorder's form) or by name.
RunFrame FrameFromTable(const TablePtr& t) {
    RunFrame f;
    // A RunFrame starts with all five field bits set, so they are cleared here and take sets a bit
    // when it finds a number.
    f.fields = 0;
    auto take = [&](const char* name, int position, double& out, RunFrame::Field field) {
        Value v = t->Get(name);
        // The name wins; the position is tried when the named value is absent or not a number.
        if (!v.IsNumber()) v = t->Get(position);
        if (v.IsNumber()) {
            out = v.AsNumber();
            f.fields |= field;
        }
    };
    double a = 0;
    take("x", 1, f.x, RunFrame::X);
    take("y", 2, f.y, RunFrame::Y);
    take("t", 3, f.t, RunFrame::T);
    take("a", 4, a, RunFrame::A);
    take("aF", 5, f.aF, RunFrame::AF);
    // The bound comes before the rounding because a value outside the int range could not be
    // converted. A refused value leaves f.a at 0 with its field bit still set.
    if (f.Has(RunFrame::A) && std::isfinite(a) && std::fabs(a) < 1e9) f.a = static_cast<int>(std::lround(a));
    return f;
}

// Turns one index entry into a RunEntry, or nothing when the file name is not plain or the time is
// not a finite number. A missing score does not cost the entry its place; it counts as 0.
std::optional<RunEntry> EntryFromTable(const Value& v, const std::string& trackKey) {
    if (!v.IsTable()) return std::nullopt;
    const TablePtr& t = v.AsTable();
    Value file = t->Get("file");
    if (!file.IsText() || !SavedRun::IsPlainFileName(file.AsText())) {
        Log("SavedRun: Ignored run of " + trackKey +
            " with a file name that is not a plain name: " + file.ToString());
        return std::nullopt;
    }
    Value time = t->Get("time");
    if (!time.IsNumber() || !std::isfinite(time.AsNumber())) {
        Log("SavedRun: Ignored run of " + trackKey + " without a time: " + file.AsText());
        return std::nullopt;
    }
    RunEntry e;
    e.file = file.AsText();
    e.time = time.AsNumber();
    double score = t->GetNumber("score", 0);
    // The cast drops the fraction, so 1250.9 becomes 1250. The bound keeps the value within what
    // long long holds.
    e.score = std::isfinite(score) && std::fabs(score) < 1e15 ? static_cast<long long>(score) : 0;
    return e;
}

TablePtr EntryToTable(const RunEntry& e) {
    return Table::Make({{"file", e.file}, {"time", e.time}, {"score", e.score}});
}

}  // namespace

SavedRun::SavedRun(std::shared_ptr<RunFrames> frames, std::string file, long long score, double time,
                   int countOfSavedRuns)
    : frames_(frames ? std::move(frames) : std::make_shared<RunFrames>()),
      fileForRun_(std::move(file)),
      score_(score),
      time_(time),
      countOfSavedRuns_(countOfSavedRuns) {
    Log("SavedRun.__constructor");
}

std::shared_ptr<SavedRun> SavedRun::Create(const TablePtr& params) {
    Value run = params ? params->Get("run") : Value();
    std::string file = params ? params->GetText("file", "Unknown") : "Unknown";
    double scoreNumber = params ? params->GetNumber("score", 0) : 0;
    long long score =
        std::isfinite(scoreNumber) && std::fabs(scoreNumber) < 1e15 ? static_cast<long long>(scoreNumber) : 0;
    double time = params ? params->GetNumber("time", 0) : 0;
    double countNumber = params ? params->GetNumber("countOfSavedRuns", 3) : 3;
    // A count outside 1 to 100, or one that is not finite, falls back to 3; a fraction is cut, so
    // 4.7 gives 4.
    int count = std::isfinite(countNumber) && countNumber >= 1 && countNumber <= 100
                    ? static_cast<int>(countNumber)
                    : 3;
    if (run.IsText()) return FromText(run.AsText(), file, score, time, count);
    if (!run.IsTable()) throw Error(std::string("SavedRun:_constructor(...) ") + run.TypeName());
    auto frames = std::make_shared<RunFrames>();
    // Frames given as a table do not pass through the RunFile checks that a text goes through;
    // list items that are not tables are skipped.
    for (const Value& v : run.AsTable()->ListPart())
        if (v.IsTable()) frames->push_back(FrameFromTable(v.AsTable()));
    return std::make_shared<SavedRun>(frames, file, score, time, count);
}

std::shared_ptr<SavedRun> SavedRun::FromText(std::string_view text, std::string file, long long score,
                                             double time, int countOfSavedRuns) {
    // The file name serves only the report here. The run takes its score and time from the
    // arguments, and the header values in the checked text are left aside.
    std::optional<CheckedRun> checked = RunFile::Read(text, file);
    if (!checked) return nullptr;
    auto frames = std::make_shared<RunFrames>(std::move(checked->frames));
    return std::make_shared<SavedRun>(frames, std::move(file), score, time, countOfSavedRuns);
}

std::shared_ptr<SavedRun> SavedRun::Load(RunStore& store, const RunEntry& entry) {
    if (!IsPlainFileName(entry.file)) {
        Log("SavedRun: Refused to load a run file that is not a plain name: " + entry.file);
        return nullptr;
    }
    std::string text;
    if (!store.ReadRunFile(entry.file, text)) {
        Log("SavedRun: Could not read run file " + store.Describe(entry.file));
        return nullptr;
    }
    // The run's GetFile therefore gives the name in the store's log form, not the plain name of
    // the index entry.
    return FromText(text, store.Describe(entry.file), entry.score, entry.time);
}

std::optional<RewindPoint> SavedRun::PopBackToTime(double t) {
    while (!frames_->empty()) {
        // The frame that answers is removed as well. With frames at 0, 16, 32 and 48 and t = 20,
        // the frames at 48, 32 and 16 go, the answer is the place at 16, and the frame at 0 stays.
        // The deque is shared, so other holders of GetFrames see it shrink.
        RunFrame f = frames_->back();
        frames_->pop_back();
        if (f.t <= t) return RewindPoint{f.x, f.y, f.t};
    }
    return std::nullopt;
}

const std::string& SavedRun::GetSavingCoroutineName() {
    static const std::string name = "SavedRun:SaveRun";
    return name;
}

bool SavedRun::IsPlainFileName(const std::string& name) {
    // Two dots in a row are refused anywhere in the name, so "a..b" fails too, while a single dot
    // as before an extension passes.
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    // Bytes are read as unsigned so that those above 0x7f, as in UTF-8 names, do not turn negative
    // and fail the control character test.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f) return false;
    return true;
}

std::string SavedRun::RunFileName(const std::string& trackKey, double time, long long score) {
    return "savedruns_" + trackKey + "_" + FormatNumber(time) + "_" + std::to_string(score) +
           RUN_FILE_EXTENSION;
}

std::size_t SavedRun::ChunkSize(std::size_t frameCount) {
    // Rounds half up: 59 frames give 0, 60 give 1 and 3600 give 30.
    return static_cast<std::size_t>(std::floor(static_cast<double>(frameCount) / 120.0 + 0.5));
}

std::string SavedRun::TimeText(double seconds) {
    return Util::SecondsToTimeString(seconds);
}

// A missing index, track or runs table gives an empty result. Entries refused here also vanish
// from the index at the track's next save, because the track is then written back from this
// result.
TrackRuns SavedRun::ReadTrackRuns(const TablePtr& index, const std::string& trackKey) {
    TrackRuns out;
    TablePtr track = index ? index->GetTable(trackKey) : nullptr;
    TablePtr runs = track ? track->GetTable("runs") : nullptr;
    if (!runs) return out;
    for (const Value& v : runs->ListPart())
        if (auto e = EntryFromTable(v, trackKey)) out.recent.push_back(*e);
    if (runs->Has("record")) out.record = EntryFromTable(runs->Get("record"), trackKey);
    return out;
}

TablePtr SavedRun::RunsToTable(const TrackRuns& runs) {
    TablePtr t = Table::Make();
    for (const auto& e : runs.recent) t->Append(EntryToTable(e));
    // The record stands under its own key beside the list, which is how ReadTrackRuns finds it
    // again.
    if (runs.record) t->Set("record", EntryToTable(*runs.record));
    return t;
}

TablePtr SavedRun::GetRunsBySelectedTrack(RunStore& store, const std::string& trackKey) {
    return RunsToTable(ReadTrackRuns(store.ReadIndex(), trackKey));
}

RecordText SavedRun::GetRecordBySelectedTrack(RunStore& store, const std::string& trackKey) {
    TrackRuns runs = ReadTrackRuns(store.ReadIndex(), trackKey);
    if (!runs.record) return {};
    // The index holds milliseconds and TimeText takes seconds: 83500 becomes 83.5, shown as
    // "1:23:50".
    return {TimeText(runs.record->time / 1000.0), std::to_string(runs.record->score)};
}

TablePtr SavedRun::GetAllRuns(RunStore& store) {
    TablePtr index = store.ReadIndex();
    return index ? index : Table::Make();
}

void SavedRun::ConvertFormatVersionRecordXml(RunStore& store) {
    TablePtr old = store.ReadOldIndex();
    if (!old) return;
    store.DeleteOldIndex();
    // Nothing is carried over to the current index. Runs are taken whatever their key, and names
    // are checked before deletion so that the old index cannot point outside the save folder.
    for (const auto& [key, track] : old->Entries()) {
        TablePtr runs = track.IsTable() ? track.AsTable()->GetTable("runs") : nullptr;
        if (!runs) continue;
        for (const auto& [position, run] : runs->Entries()) {
            if (!run.IsTable() || !run.AsTable()->Get("file").IsText()) continue;
            std::string file = run.AsTable()->GetText("file");
            if (!IsPlainFileName(file)) {
                Log("SavedRun: Ignored old run with a file name that is not a plain name: " + file);
                continue;
            }
            store.DeleteRunFile(file);
        }
    }
}

// Changes runs in place. A record replaces the old record, which leaves altogether instead of
// moving to the recent runs; those stay as they are. A slower run goes to the front of the recent
// runs and pushes the oldest out: with a count of 3, new run D turns A, B, C into D, A, B, and C
// leaves.
std::vector<std::string> SavedRun::PlaceRun(TrackRuns& runs, const RunEntry& entry, int countOfSavedRuns) {
    const std::size_t count = static_cast<std::size_t>(std::max(1, countOfSavedRuns));
    // A run without a rival or with an equal time is a record too: 50000 against a record of 50000
    // replaces it.
    const bool isRecord = !(runs.record && runs.record->time < entry.time);
    std::vector<std::string> leaving;
    if (isRecord) {
        if (runs.record) leaving.push_back(runs.record->file);
        runs.record = entry;
    } else {
        std::vector<RunEntry> recent{entry};
        for (std::size_t i = 0; i < runs.recent.size(); ++i) {
            // The new run already holds one of the count places, so one fewer of the old runs
            // stays.
            if (i + 1 < count)
                recent.push_back(runs.recent[i]);
            else
                leaving.push_back(runs.recent[i].file);
        }
        runs.recent = std::move(recent);
    }
    // A file that left one place may still be listed in another, and deleting it would break that
    // entry. Names that are still listed, and repeats, are taken out of the answer.
    std::set<std::string> kept;
    for (const auto& e : runs.recent) kept.insert(e.file);
    if (runs.record) kept.insert(runs.record->file);
    std::vector<std::string> out;
    for (const auto& f : leaving)
        if (kept.count(f) == 0 && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    return out;
}

RunSavePlan SavedRun::PlanSave(const TrackRuns& runs, const std::string& trackKey, double time,
                               long long score, int countOfSavedRuns,
                               const std::function<std::string()>& randomChars,
                               const std::function<bool(const std::string&)>& exists) {
    RunSavePlan plan;
    // The same test as in PlaceRun; the two must change together, or isRecord would disagree with
    // where the run is put.
    plan.isRecord = !(runs.record && runs.record->time < time);

    // The name must differ from every file the track lists now, the ones about to be replaced
    // included, or deleting a replaced file would delete the new one; and from every file on
    // disk, which may belong to a run an unreadable index no longer lists.
    std::set<std::string> taken;
    for (const auto& e : runs.recent) taken.insert(e.file);
    if (runs.record) taken.insert(runs.record->file);
    auto isTaken = [&](const std::string& n) { return taken.count(n) != 0 || (exists && exists(n)); };
    std::string base = RunFileName(trackKey, time, score);
    // The extension comes off so that the random characters can go in before it. The first name
    // tried has none.
    base.resize(base.size() - std::string(RUN_FILE_EXTENSION).size());
    std::string name = base + RUN_FILE_EXTENSION;
    for (int attempt = 0; isTaken(name); ++attempt) {
        std::string chars = randomChars ? randomChars() : DefaultRandomChars();
        // A generator that keeps repeating itself must not hold the save for ever.
        if (attempt >= 64) chars += std::to_string(attempt);
        name = base + chars + RUN_FILE_EXTENSION;
    }
    plan.entry = RunEntry{name, time, score};
    // PlaceRun works on this copy, so the caller's runs stay as they were.
    plan.after = runs;
    plan.toDelete = PlaceRun(plan.after, plan.entry, countOfSavedRuns);
    return plan;
}

// One save in progress. The task writes it a chunk per frame; quitting finishes it at once.
struct SavedRun::PendingSave {
    // Keeps the run alive while it is written. Its frames are not copied: frames popped before
    // their chunk is written are missing from the file.
    std::shared_ptr<SavedRun> run;
    std::shared_ptr<RunStore> store;
    std::string trackKey;
    RunSaveSettings settings;
    // Begun and done let the task and Complete share the job: whichever comes second sees how far
    // it got.
    bool begun = false;
    bool done = false;
    // Read in Begin and written back by Finish with this track's entry and the format version
    // changed.
    TablePtr index;
    RunSavePlan plan;
    // The file's text gathers here in memory; the store receives nothing before Finish.
    std::string text;
    std::size_t next = 0;  // the next frame to write
    std::size_t chunk = 0;

    // Reads the index and names the file; false when the save ends here.
    bool Begin() {
        begun = true;
        Log("Saving run to file...");
        // This is never null, so Finish can set values in it unchecked.
        index = RecoverIndex(*store, run->countOfSavedRuns_);
        TrackRuns runs = ReadTrackRuns(index, trackKey);
        chunk = ChunkSize(run->frames_->size());
        // The raw pointer is enough because PlanSave uses the function only during the call, while
        // store holds the object.
        RunStore* s = store.get();
        plan = PlanSave(runs, trackKey, run->time_, run->score_, run->countOfSavedRuns_, settings.randomChars,
                        [s](const std::string& name) { return s->RunFileExists(name); });
        // The area comes from the save data, which a hand may have edited: never write outside the folder.
        if (!IsPlainFileName(plan.entry.file)) {
            Log("SavedRun: Refused to save a run under a name that is not a plain name: " + plan.entry.file);
            done = true;
            return false;
        }
        Log("Saving new run to " + store->Describe(plan.entry.file));
        long long recordedAt = settings.wallClock ? settings.wallClock() : DefaultWallClock();
        text = RunFile::Header(run->time_, run->score_, trackKey, recordedAt);
        return true;
    }

    // Writes up to `count` more frame lines (0: all); true once every frame is written.
    bool WriteFrames(std::size_t count) {
        const RunFrames& frames = *run->frames_;
        // A count of 0 takes all that remain, which serves both Complete and runs too short for a
        // chunk size.
        std::size_t end = count == 0 ? frames.size() : std::min(frames.size(), next + count);
        for (; next < end; ++next) text += " " + RunFile::FrameLine(frames[next]) + "\n";
        return next >= frames.size();
    }

    // The file is written whole before the index names it, and replaced files are deleted only
    // once the new index is written: a save cut off at any point leaves the previous runs usable.
    void Finish() {
        // Set before the writing, so a save that fails is not tried again when its task resumes.
        done = true;
        text += "}\n";
        std::string error;
        // On failure the index has not been touched and still lists the earlier runs.
        if (!store->WriteRunFile(plan.entry.file, text, error)) {
            Log("Could not open file " + error);
            return;
        }
        index->Set(trackKey, Table::Make({{"runs", RunsToTable(plan.after)}}));
        index->Set("formatVersion", RECORDSXML_FORMAT_VERSION);
        if (!store->WriteIndex(index)) {
            Log("Could not write the run index; the new run is dropped");
            // Left on disk, the file would be unlisted, and a later TidyRuns could enter the run
            // that was just reported as dropped.
            store->DeleteRunFile(plan.entry.file);
            return;
        }
        for (const auto& file : plan.toDelete) store->DeleteRunFile(file);
        Log("Saved to file.");
    }

    // Goes on from wherever the task stopped: it begins the save if needed, adds the frames from
    // next onwards and finishes, all without a pause.
    void Complete() {
        if (done) return;
        if (!begun && !Begin()) return;
        WriteFrames(0);
        Finish();
    }
};

std::vector<std::weak_ptr<SavedRun::PendingSave>>& SavedRun::PendingSaves() {
    static std::vector<std::weak_ptr<PendingSave>> saves;
    return saves;
}

void SavedRun::SaveToFileForTrack(TaskTable& tasks, std::shared_ptr<RunStore> store, std::string trackKey,
                                  RunSaveSettings settings) {
    auto job = std::make_shared<PendingSave>();
    // This needs the run to be owned by a shared_ptr already; otherwise shared_from_this throws.
    job->run = shared_from_this();
    job->store = std::move(store);
    job->trackKey = std::move(trackKey);
    job->settings = std::move(settings);
    auto& saves = PendingSaves();
    // Saves whose tasks have ended are swept out here, so the list does not grow with each run
    // saved.
    std::erase_if(saves, [](const auto& w) { return w.expired(); });
    // The list takes its weak pointer before the move below empties job. From then on the task is
    // the owner.
    saves.push_back(job);
    tasks.Start(GetSavingCoroutineName(), SaveTask(std::move(job)));
}

int SavedRun::CompletePendingSaves() {
    int finished = 0;
    // Taken out first: finishing one may not start another, but the list must not change under us.
    auto saves = std::move(PendingSaves());
    // A moved-from vector has no promised content, so it is emptied explicitly.
    PendingSaves().clear();
    for (const auto& weak : saves)
        if (auto job = weak.lock(); job && !job->done) {
            job->Complete();
            // Counts saves brought to their end, including one that was refused or could not be
            // written.
            ++finished;
        }
    return finished;
}

Task SavedRun::SaveTask(std::shared_ptr<PendingSave> job) {
    if (job->done) co_return;
    if (!job->Begin()) co_return;
    // A pause after every whole chunk, so a run is written over about 120 frames.
    for (;;) {
        const std::size_t before = job->next;
        const bool all = job->WriteFrames(job->chunk);
        // A chunk cut short by the end of the frames does not pause. With 300 frames the chunk is
        // 3 and there are 100 pauses; with 250 it is 2 and there are 125. A chunk of 0 writes
        // everything in the first pass.
        if (job->chunk != 0 && job->next - before == job->chunk) {
            co_await Yield();
            // CompletePendingSaves may have finished this job during the pause; going on would
            // write the file and the index a second time.
            if (job->done) co_return;
        }
        if (all) break;
    }
    job->Finish();
}

namespace {

// A run file as its header describes it.
struct DiskRun {
    std::string file;
    std::string trackKey;
    // A text that gives no recording time leaves 0, which sorts the run as the oldest.
    double recordedAt = 0;
    double time = 0;
    long long score = 0;
};

// Here the header's time and score do count, since no index entry supplies them. Nothing comes
// back for a file that is missing, fails the checks or names no usable track.
std::optional<DiskRun> ReadDiskRun(RunStore& store, const std::string& name) {
    std::string text;
    if (!store.ReadRunFile(name, text)) return std::nullopt;
    std::optional<CheckedRun> checked = RunFile::Read(text, store.Describe(name));
    if (!checked) return std::nullopt;
    DiskRun run;
    run.file = name;
    run.trackKey = RunFile::TrackKeyOf(text);
    run.recordedAt = checked->recordedAt;
    run.time = checked->time;
    run.score = std::isfinite(checked->score) && std::fabs(checked->score) < 1e15
                    ? static_cast<long long>(checked->score)
                    : 0;
    // Tracks share the top level of the index with "formatVersion", so a track of that name would
    // collide with the version number.
    if (run.trackKey.empty() || run.trackKey == "formatVersion" || !std::isfinite(run.time) ||
        !std::isfinite(run.recordedAt))
        return std::nullopt;
    return run;
}

std::set<std::string> ListedFiles(const TablePtr& index) {
    std::set<std::string> files;
    if (!index) return files;
    for (const auto& [key, track] : index->Entries()) {
        // Skips values such as the format version number, which are not tracks.
        if (!key.IsText() || !track.IsTable()) continue;
        // Entries that ReadTrackRuns refuses do not count as listed.
        TrackRuns runs = SavedRun::ReadTrackRuns(index, key.AsText());
        for (const auto& e : runs.recent) files.insert(e.file);
        if (runs.record) files.insert(runs.record->file);
    }
    return files;
}

// Enters the runs in the order they were recorded; answers the files that left the index.
std::vector<std::string> Adopt(const TablePtr& index, std::vector<DiskRun> runs, int countOfSavedRuns) {
    // Oldest first, because PlaceRun puts a run in front of those before it. On an empty track,
    // times of 50000, 48000 and 49000 in that order end with 48000 as the record and 49000 as
    // recent, while the first leaves.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const DiskRun& a, const DiskRun& b) { return a.recordedAt < b.recordedAt; });
    std::vector<std::string> leaving;
    for (const auto& r : runs) {
        // Read anew for each run, since an earlier pass may have changed the same track.
        TrackRuns track = SavedRun::ReadTrackRuns(index, r.trackKey);
        for (auto& f : SavedRun::PlaceRun(track, RunEntry{r.file, r.time, r.score}, countOfSavedRuns))
            leaving.push_back(std::move(f));
        index->Set(r.trackKey, Table::Make({{"runs", SavedRun::RunsToTable(track)}}));
        Log("SavedRun: Entered the unlisted run file " + r.file + " in the run index");
    }
    index->Set("formatVersion", SavedRun::RECORDSXML_FORMAT_VERSION);
    std::set<std::string> listed = ListedFiles(index);
    // A file that left in one step may still be listed in the finished index and must then be
    // kept.
    std::erase_if(leaving, [&](const std::string& f) { return listed.count(f) != 0; });
    return leaving;
}

}  // namespace

TablePtr SavedRun::RecoverIndex(RunStore& store, int countOfSavedRuns) {
    if (TablePtr index = store.ReadIndex()) return index;
    TablePtr index = Table::Make();
    // No index and no sign of a damaged one means that nothing has been saved yet, so an empty
    // index is right.
    if (!store.IndexUnreadable()) return index;
    Log("SavedRun: The run index and its backup cannot be read; it is rebuilt from the run files");
    std::vector<DiskRun> runs;
    for (const auto& name : store.ListRunFiles())
        if (auto r = ReadDiskRun(store, name)) runs.push_back(std::move(*r));
    // Nothing is deleted here: the files stay on disk until an index that lists them is written.
    Adopt(index, std::move(runs), countOfSavedRuns);
    return index;
}

void SavedRun::TidyRuns(RunStore& store, int countOfSavedRuns) {
    std::vector<std::string> onDisk = store.ListRunFiles();
    TablePtr index = RecoverIndex(store, countOfSavedRuns);
    // RecoverIndex gives back a table either way, so the store is asked whether that table was
    // rebuilt and still has to be written.
    const bool rebuilt = store.IndexUnreadable();
    std::set<std::string> listed = ListedFiles(index);
    std::vector<std::string> unlisted;
    for (const auto& name : onDisk)
        if (listed.count(name) == 0) unlisted.push_back(name);
    // The usual start ends here, before any run file is opened for comparison.
    if (unlisted.empty() && !rebuilt) return;

    // The newest listed run of each track: an unlisted file older than it was replaced by a
    // later save that was cut off before it could delete it.
    std::map<std::string, double> newest;
    for (const auto& name : listed)
        if (auto r = ReadDiskRun(store, name)) {
            // A track seen for the first time starts at 0. Listed files that cannot be read add
            // nothing, so a track with no readable listed run has no entry here.
            double& at = newest[r->trackKey];
            at = std::max(at, r->recordedAt);
        }
    std::vector<DiskRun> adopt;
    std::vector<std::string> remove;
    for (const auto& name : unlisted) {
        std::optional<DiskRun> r = ReadDiskRun(store, name);
        if (!r) {
            Log("SavedRun: Removed the unreadable unlisted run file " + name);
            remove.push_back(name);
        } else if (auto it = newest.find(r->trackKey); it != newest.end() && r->recordedAt <= it->second) {
            Log("SavedRun: Removed the replaced run file " + name);
            remove.push_back(name);
        } else {
            adopt.push_back(std::move(*r));
        }
    }
    // A rebuilt index exists only in memory so far, so it is written even when no run is added.
    if (!adopt.empty() || rebuilt) {
        // Entering runs can push others out of the index; their files join those to be removed.
        for (auto& f : Adopt(index, std::move(adopt), countOfSavedRuns)) remove.push_back(std::move(f));
        if (!store.WriteIndex(index)) {
            Log("SavedRun: Could not write the tidied run index; no run file is removed");
            return;
        }
    }
    // Reached after the index is written or when it needed no change, so a file goes only when the
    // stored index does not depend on it.
    for (const auto& name : remove) store.DeleteRunFile(name);
}

}  // namespace Vesk
