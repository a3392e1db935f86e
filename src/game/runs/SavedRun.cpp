#include "game/runs/SavedRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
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
    f.fields = 0;
    auto take = [&](const char* name, int position, double& out, RunFrame::Field field) {
        Value v = t->Get(name);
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
    if (f.Has(RunFrame::A) && std::isfinite(a) && std::fabs(a) < 1e9) f.a = static_cast<int>(std::lround(a));
    return f;
}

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
    int count = std::isfinite(countNumber) && countNumber >= 1 && countNumber <= 100
                    ? static_cast<int>(countNumber)
                    : 3;
    if (run.IsText()) return FromText(run.AsText(), file, score, time, count);
    if (!run.IsTable()) throw Error(std::string("SavedRun:_constructor(...) ") + run.TypeName());
    auto frames = std::make_shared<RunFrames>();
    for (const Value& v : run.AsTable()->ListPart())
        if (v.IsTable()) frames->push_back(FrameFromTable(v.AsTable()));
    return std::make_shared<SavedRun>(frames, file, score, time, count);
}

std::shared_ptr<SavedRun> SavedRun::FromText(std::string_view text, std::string file, long long score,
                                             double time, int countOfSavedRuns) {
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
    return FromText(text, store.Describe(entry.file), entry.score, entry.time);
}

std::optional<RewindPoint> SavedRun::PopBackToTime(double t) {
    while (!frames_->empty()) {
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
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f) return false;
    return true;
}

std::string SavedRun::RunFileName(const std::string& trackKey, double time, long long score) {
    return "savedruns_" + trackKey + "_" + FormatNumber(time) + "_" + std::to_string(score) +
           RUN_FILE_EXTENSION;
}

std::size_t SavedRun::ChunkSize(std::size_t frameCount) {
    return static_cast<std::size_t>(std::floor(static_cast<double>(frameCount) / 120.0 + 0.5));
}

std::string SavedRun::TimeText(double seconds) {
    return Util::SecondsToTimeString(seconds);
}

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
    if (runs.record) t->Set("record", EntryToTable(*runs.record));
    return t;
}

TablePtr SavedRun::GetRunsBySelectedTrack(RunStore& store, const std::string& trackKey) {
    return RunsToTable(ReadTrackRuns(store.ReadIndex(), trackKey));
}

RecordText SavedRun::GetRecordBySelectedTrack(RunStore& store, const std::string& trackKey) {
    TrackRuns runs = ReadTrackRuns(store.ReadIndex(), trackKey);
    if (!runs.record) return {};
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

RunSavePlan SavedRun::PlanSave(const TrackRuns& runs, const std::string& trackKey, double time,
                               long long score, int countOfSavedRuns,
                               const std::function<std::string()>& randomChars) {
    const std::size_t count = static_cast<std::size_t>(std::max(1, countOfSavedRuns));
    RunSavePlan plan;
    plan.isRecord = !(runs.record && runs.record->time < time);

    // The name must differ from every file the track lists now, the ones about to be replaced
    // included, or deleting a replaced file would delete the new one.
    std::set<std::string> taken;
    for (const auto& e : runs.recent) taken.insert(e.file);
    if (runs.record) taken.insert(runs.record->file);
    std::string base = RunFileName(trackKey, time, score);
    base.resize(base.size() - std::string(RUN_FILE_EXTENSION).size());
    std::string name = base + RUN_FILE_EXTENSION;
    for (int attempt = 0; taken.count(name) != 0; ++attempt) {
        std::string chars = randomChars ? randomChars() : DefaultRandomChars();
        // A generator that keeps repeating itself must not hold the save for ever.
        if (attempt >= 64) chars += std::to_string(attempt);
        name = base + chars + RUN_FILE_EXTENSION;
    }
    plan.entry = RunEntry{name, time, score};

    plan.after = runs;
    std::vector<std::string> leaving;
    if (plan.isRecord) {
        if (runs.record) leaving.push_back(runs.record->file);
        plan.after.record = plan.entry;
    } else {
        plan.after.recent.clear();
        plan.after.recent.push_back(plan.entry);
        for (std::size_t i = 0; i < runs.recent.size(); ++i) {
            if (i + 1 < count)
                plan.after.recent.push_back(runs.recent[i]);
            else
                leaving.push_back(runs.recent[i].file);
        }
    }
    std::set<std::string> kept;
    for (const auto& e : plan.after.recent) kept.insert(e.file);
    if (plan.after.record) kept.insert(plan.after.record->file);
    for (const auto& f : leaving)
        if (kept.count(f) == 0 &&
            std::find(plan.toDelete.begin(), plan.toDelete.end(), f) == plan.toDelete.end())
            plan.toDelete.push_back(f);
    return plan;
}

void SavedRun::SaveToFileForTrack(TaskTable& tasks, std::shared_ptr<RunStore> store, std::string trackKey,
                                  RunSaveSettings settings) {
    tasks.Start(GetSavingCoroutineName(),
                SaveTask(shared_from_this(), std::move(store), std::move(trackKey), std::move(settings)));
}

// The file is written whole before the index names it, and replaced files are deleted only once
// the new index is written: a save cut off at any point leaves the previous runs usable.
Task SavedRun::SaveTask(std::shared_ptr<SavedRun> run, std::shared_ptr<RunStore> store, std::string trackKey,
                        RunSaveSettings settings) {
    Log("Saving run to file...");
    TablePtr index = store->ReadIndex();
    if (!index) index = Table::Make();
    TrackRuns runs = ReadTrackRuns(index, trackKey);

    const RunFrames& frames = *run->frames_;
    const std::size_t chunk = ChunkSize(frames.size());
    RunSavePlan plan =
        PlanSave(runs, trackKey, run->time_, run->score_, run->countOfSavedRuns_, settings.randomChars);
    // The area comes from the save data, which a hand may have edited: never write outside the folder.
    if (!IsPlainFileName(plan.entry.file)) {
        Log("SavedRun: Refused to save a run under a name that is not a plain name: " + plan.entry.file);
        co_return;
    }
    Log("Saving new run to " + store->Describe(plan.entry.file));

    long long recordedAt = settings.wallClock ? settings.wallClock() : DefaultWallClock();
    std::string text = RunFile::Header(run->time_, run->score_, trackKey, recordedAt);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        text += " " + RunFile::FrameLine(frames[i]) + "\n";
        if (chunk != 0 && (i + 1) % chunk == 0) co_await Yield();
    }
    text += "}\n";

    std::string error;
    if (!store->WriteRunFile(plan.entry.file, text, error)) {
        Log("Could not open file " + error);
        co_return;
    }

    index->Set(trackKey, Table::Make({{"runs", RunsToTable(plan.after)}}));
    index->Set("formatVersion", RECORDSXML_FORMAT_VERSION);
    if (!store->WriteIndex(index)) {
        Log("Could not write the run index; the new run is dropped");
        store->DeleteRunFile(plan.entry.file);
        co_return;
    }
    for (const auto& file : plan.toDelete) store->DeleteRunFile(file);
    Log("Saved to file.");
}

}  // namespace Vesk
