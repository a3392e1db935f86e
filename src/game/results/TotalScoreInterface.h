#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/results/RaceRewards.h"
#include "game/ui/Interface.h"

namespace Vesk {

struct TotalScoreParams : InterfaceParams {
    std::string description =
        "data/game/res/gameInterface/total-score-interface.xml";  // read when `xml` is empty
    TablePtr data;                                                // for the analytics dimension
    std::string areaUid, trackUid;
};

// The total-score board after the podium: it shows what RaceRewards granted and adds it up. The
// rewards are in the save file before the board moves, so leaving early loses nothing.
class TotalScoreInterface : public Interface {
public:
    static constexpr const char* kTaskName = "showing-total-score-interface";
    static constexpr const char* kToggleTask = "toggle-totalScore";
    static constexpr const char* kTitleKey = "q2tscr";
    static constexpr platform::Color kHighlight{129, 174, 205, 255};

    TotalScoreInterface();
    static std::shared_ptr<TotalScoreInterface> Create(const TotalScoreParams& params);

    // Fills the labels from the grant at once, then slides the board in and plays its zooms as the
    // task kTaskName; answers that name.
    std::string ShowTotalScoreInterface(TaskTable& tasks, const RewardGrant& grant);
    // The board's sequence has ended.
    bool IsShown() const { return shown_; }
    // Shown, and the player has touched it away.
    bool IsClosed() const;
    // The player's touch: slides the board out.
    void Close(TaskTable& tasks);

private:
    void Fill(const RewardGrant& grant);
    static Task Show(std::weak_ptr<TotalScoreInterface> self, TaskTable* tasks, RewardGrant grant);

    TablePtr data_;
    std::string areaUid_, trackUid_;
    TaskTable* tasks_ = nullptr;
    bool shown_ = false;
    std::shared_ptr<pugi::xml_document> description_;
};

}  // namespace Vesk
