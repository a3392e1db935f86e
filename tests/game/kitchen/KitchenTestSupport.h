/*
 * Supplies the recording doubles and the fixture for tests that run KitchenCooking against a real
 * save file and hand-moved clocks. A test prepares the save, calls Make() to build the kitchen
 * over the fixture's data, tasks, view and boards, then steps it with Frame(), which runs the
 * tasks and advances both clocks. What the kitchen shows lands in RecordingKitchenView, most of it
 * as lines stamped with the frame number, and the scores it sends land in RecordingBoards.
 * Restart() reloads the save from disk, so unsaved changes are lost.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Frame.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/online/GameSharingService.h"
#include "support/RecordingAchievementManager.h"
#include "game/progression/KitchenCooking.h"
#include "game/progression/KitchenView.h"
#include "game/save/DataTable.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk::testing {

// Every call of the kitchen, as a line of the timeline ("<frame> <what>").
struct RecordingKitchenView : KitchenView {
    int frame = 0;
    std::vector<std::string> lines;
    std::string potLabel, loading, cookTime, ing, potAnimation;
    bool cookVisible = true, cookActive = true, banner = false, offline = false;
    // Stays -1 until the first SetLoadingBarRect, which tells an untouched bar from one of width
    // 0.
    double barWidth = -1;
    bool tutorial = false;
    int jamAnimations = 0;

    void Add(const std::string& s) { lines.push_back(std::to_string(frame) + " " + s); }
    void SetPotLabel(const std::string& t) override {
        potLabel = t;
        Add("pot " + t);
    }
    void SetLoadingLabel(const std::string& t) override {
        loading = t;
        Add("loading " + t);
    }
    void ShowCookButton(bool v) override {
        cookVisible = v;
        Add(std::string("cook ") + (v ? "shown" : "hidden"));
    }
    void SetCookButtonActive(bool a) override {
        cookActive = a;
        Add(std::string("cook ") + (a ? "active" : "inactive"));
    }
    void ShowBanner(bool v) override {
        banner = v;
        Add(std::string("banner ") + (v ? "shown" : "hidden"));
    }
    void ShowOffline(bool v) override {
        // Logs changes only, so a state repeated every frame adds one line. As offline starts
        // false, a first ShowOffline(false) logs nothing.
        if (v != offline) Add(std::string("offline ") + (v ? "shown" : "hidden"));
        offline = v;
    }
    void PlayPot(const std::string& a, bool loop) override {
        potAnimation = a;
        Add("pot plays " + a + (loop ? " looped" : " once"));
    }
    void SetLoadingBarRect(double, double, double w, double) override { barWidth = w; }
    void PlaySound(const std::string& f) override { Add("sound " + f); }
    void StopSounds() override { Add("sounds stop"); }
    void SetCookTimeLabel(const std::string& t) override { cookTime = t; }
    void SetIngredientsLabel(const std::string& t) override {
        ing = t;
        Add("ing " + t);
    }
    void SetMammaLabel() override { Add("mamma"); }
    void AnimateJamLabel() override {
        ++jamAnimations;
        Add("jam label");
    }
    bool HasKitchenTutorial() const override { return tutorial; }
    void RemoveTutorialKitchen() override {
        tutorial = false;
        Add("kitchen tutorial ends");
    }
    void PlayTutorialCharacterBought() override { Add("characterBought tutorial"); }
    void AddJamRibbons() override { Add("jam ribbons"); }
    void UpdateLabels() override { Add("hub labels"); }
};

// A leaderboard service that keeps every score it is sent.
struct RecordingBoards : GameSharingService {
    struct Submit {
        std::string guid;
        double score;
        std::string name;
    };
    std::vector<Submit> submits;
    bool SubmitScoreByTrackGuid(const std::string& guid, std::optional<double> score,
                                std::optional<std::string> name) override {
        submits.push_back({guid, score.value_or(-1), name.value_or("")});
        return true;
    }
};

// A kitchen over a fresh save folder with clocks moved by hand.
class KitchenTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::AddDefaultSearchRoots();
        platform::SetWritablePath(saves_.Path().string());
        data_ = ReadSaveData();
        guids_ = Table::Make();
        guids_->Set("most_jam", Table::Make({{"guid", "boardMostJam"}}));
    }
    void TearDown() override {
        // The kitchen goes first, while the tasks and view it points to still exist; then the
        // writable path and the frame delta are cleared for the next test.
        kitchen_.reset();
        platform::SetWritablePath("");
        SetDelta(0);
    }
    void Make(bool withAchievements = true) {
        view_.frame = frame_;
        KitchenCooking::Def def;
        def.data = data_;
        def.guids = guids_;
        def.tasks = &tasks_;
        def.view = &view_;
        def.leaderboards = &boards_;
        def.achievements = withAchievements ? &achievements_ : nullptr;
        // Offline reads as time 0, but net_ still advances in Frame(), so coming back online shows
        // the time that passed.
        def.networkTime = [this] { return online_ ? net_ : 0; };
        def.monotonicMs = [this] { return mono_; };
        // Counts the kitchen's own writes and still puts them on disk; SaveBatch() writes past
        // this counter.
        def.write = [this](const TablePtr& d) {
            ++writes_;
            return WriteSaveData(d);
        };
        kitchen_ = std::make_unique<KitchenCooking>(std::move(def));
    }
    // The game ends here and starts again from what is on disk.
    void Restart() {
        // The old kitchen goes before its tasks are cleared and its table is replaced. The view,
        // boards and clocks carry over, so the timeline continues across the restart.
        kitchen_.reset();
        tasks_.Clear();
        data_ = DataTable::Create(":data.xml");
        Make();
        kitchen_->SetCurrentTime();
    }
    // One frame: the tasks run, then every clock moves on by `ms`.
    void Frame(double ms = 1000) {
        SetDelta(ms);
        view_.frame = ++frame_;
        // Tasks see the clocks from before this step: the first frame runs at net_ 100000 and
        // leaves 100001 for the second. The frame number has already risen, so that first frame's
        // lines begin with 1.
        tasks_.ResumeAll();
        mono_ += ms;
        net_ += ms / 1000;
    }
    void FramesWhileCooking(int limit = 100000) {
        for (int i = 0; i < limit && tasks_.Has(KitchenCooking::kCookingTask); ++i) Frame();
        ASSERT_FALSE(tasks_.Has(KitchenCooking::kCookingTask));
    }
    TablePtr Player() { return data_->GetTable("player"); }
    TablePtr Kitchen() { return data_->GetTable("player")->GetTable("kitchen"); }
    TablePtr Disk() { return DataTable::Create(":data.xml"); }
    // A saved batch of `total` jars with `remaining` left, started `elapsed` seconds before now.
    void SaveBatch(int total, int remaining, double elapsed, const std::string& pot = "small") {
        Kitchen()->Set("currentPot", pot);
        // Seconds per jar; a pot other than small or medium takes 150. Five jars in the small pot
        // last 5 * 360 = 1800 s, so with 1000 s elapsed the batch ends 800 s from now.
        const double cook = pot == "small" ? 360 : pot == "medium" ? 225 : 150;
        Kitchen()->Set("startTime", net_ - elapsed);
        Kitchen()->Set("targetTime", net_ - elapsed + total * cook);
        Kitchen()->Set("cookedJamTotal", total);
        // Taken as given and not worked out from elapsed, so a save can hold jars that are due but
        // not yet handed out.
        Kitchen()->Set("remainingJam", remaining);
        WriteSaveData(data_);
    }

    TempDir saves_;
    LogCapture log_;
    TablePtr data_, guids_;
    TaskTable tasks_;
    RecordingKitchenView view_;
    RecordingBoards boards_;
    testing::RecordingAchievementManager achievements_;
    std::unique_ptr<KitchenCooking> kitchen_;
    double net_ = 100000;
    bool online_ = true;
    double mono_ = 100000;
    int frame_ = 0;
    int writes_ = 0;
};

}  // namespace Vesk::testing
