#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/ui/Interface.h"

namespace Vesk {

struct SharePromptParams : InterfaceParams {
    std::string description = "data/game/res/gameInterface/big-share.xml";  // read when `xml` is empty
    TablePtr data;                                       // the save data: the share's 100 ingredients
    std::function<void()> share;                         // opens the share sheet (PostRaceShare)
    std::function<bool(const TablePtr&)> writeSaveData;  // empty: the save file
    std::string areaUid, trackUid;
};

// The prompt that congratulates the player on a new record and pays 100 ingredients for sharing it.
class PostRaceSharePrompt : public Interface {
public:
    static constexpr int kShareReward = 100;
    static constexpr const char* kShowTask = "showBigShareInterface";
    static constexpr const char* kHideTask = "hide big share";
    static constexpr const char* kTitleKey = "n4rcrd";
    static constexpr const char* kEqualledTitleKey = "eqr4cd";
    static constexpr const char* kRewardKey = "s8hr1g";

    PostRaceSharePrompt();
    static std::shared_ptr<PostRaceSharePrompt> Create(const SharePromptParams& params);

    // Shows the record time and brings the prompt in once `boardClosed` answers true (the player
    // has closed the total-score board).
    // The title says whether the record was beaten or equalled.
    void SetEqualled(bool equalled);
    void ShowBigShareInterface(TaskTable& tasks, std::function<bool()> boardClosed,
                               const std::string& recordTime);
    // The share button's reward; the exit and background buttons only close the prompt.
    void OnShare();
    void Hide(TaskTable& tasks);
    // Whether the share button has paid this prompt's reward.
    bool HasPaid() const { return paid_; }

private:
    static Task ShowTask(std::weak_ptr<PostRaceSharePrompt> self, TaskTable* tasks,
                         std::function<bool()> closed);
    static Task HideTask(std::weak_ptr<PostRaceSharePrompt> self, TaskTable* tasks);
    void Screen(const std::string& name) const;

    TablePtr data_;
    std::function<void()> share_;
    std::function<bool(const TablePtr&)> write_;
    std::string areaUid_, trackUid_;
    TaskTable* tasks_ = nullptr;
    bool paid_ = false;
    std::shared_ptr<pugi::xml_document> description_;
};

}  // namespace Vesk
