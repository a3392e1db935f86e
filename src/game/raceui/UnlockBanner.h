#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/ui/Interface.h"

namespace Vesk {

// The banners that announce an unlock during a race: ball mode, and a collected tent part.
class UnlockBanner : public Interface {
public:
    static constexpr const char* kBallTask = "show-ball-mode";
    static constexpr const char* kTentTask = "show-tent-mode";
    static constexpr const char* kBallDescription = "data/game/res/gameInterface/ball-mode-unlock.xml";
    static constexpr const char* kTentDescription = "data/game/res/gameInterface/tent-unlock.xml";
    static constexpr double kBallShowMs = 5000, kTentShowMs = 3500, kSlideMs = 800;
    static constexpr int kTentParts = 6;
    static constexpr const char* kNewKey = "w3nnew";
    static constexpr const char* kBallInfoKey = "b9lmod";

    UnlockBanner();

    struct BallParams {
        NodePtr parent;  // the race interface; the banner joins it at local z 12
        TablePtr data;   // `guids.unlock` gets `unlock_ball`
        TablePtr guids;
        std::function<bool(const TablePtr&)> writeSaveData;  // empty: the save file
        std::string description = kBallDescription;
    };
    // Marks ball mode unlocked, writes the save data and shows the banner until it is touched or
    // 5000 ms have passed.
    static std::shared_ptr<UnlockBanner> AnimateBallModeUnlock(TaskTable& tasks, const BallParams& params);

    struct TentParams {
        NodePtr parent;
        Rect tentRect;         // the part's picture in the sheet
        int tentCount = 0;     // parts collected so far
        std::string infoText;  // the text of "xfxm0s"
        std::string description = kTentDescription;
    };
    static std::shared_ptr<UnlockBanner> AnimateTentUnlock(TaskTable& tasks, const TentParams& params);

    void Dismiss() { dismissed_ = true; }
    bool IsDismissed() const { return dismissed_; }

private:
    static std::shared_ptr<UnlockBanner> Build(const std::string& description, const NodePtr& parent);
    static Task Show(std::weak_ptr<UnlockBanner> self, TaskTable* tasks, std::string name, std::string slide,
                     double showMs, bool sound, bool dismissible);

    bool dismissed_ = false;
    std::shared_ptr<pugi::xml_document> description_;
};

}  // namespace Vesk
