#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/ui/Interface.h"

namespace Vesk {

class AdManager;
class VideoAdSpinner;
class VideoAdLabel;

struct VideoOfferParams : InterfaceParams {
    std::string description = "data/game/res/gameInterface/video-interface.xml";  // read when `xml` is empty
    TablePtr data;                                                                // the save data: jam
    AdManager* ads = nullptr;                                                     // required
    // Shows the jam pop-up with the amount (the race interface's item pop-up); the offer then
    // waits while the task of that name runs.
    std::function<void(int)> showJamPopup;
    std::string jamPopupTask = "jam-enable-item-animate";
    std::function<bool(const TablePtr&)> writeSaveData;  // empty: the save file
    std::function<int(int, int)> random;                 // empty: the game's generator
    std::string areaUid, trackUid;
};

// The offer after some races: watch a rewarded video for one or two jam. Only a video watched to
// its end pays; a dismissed or failed one pays nothing.
class PostRaceVideoOffer : public Interface {
public:
    static constexpr const char* kShowTask = "showVideoInterface";
    static constexpr const char* kHideTask = "hide-big-video";
    static constexpr const char* kRewardTask = "GameInterface.CreateHideBigVideoCoroutine";
    static constexpr const char* kVideoTask = "PostRaceVideo";
    static constexpr const char* kFreeKey = "f7vjam";

    PostRaceVideoOffer();
    static std::shared_ptr<PostRaceVideoOffer> Create(const VideoOfferParams& params);

    // 1, or 2 one time in three; drawn once when the offer is built.
    int GetJamAmount() const { return jamAmount_; }

    // Brings the offer in once `boardClosed` answers true; `noJamBonusRuns` restarts from 0.
    void ShowVideoInterface(TaskTable& tasks, std::function<bool()> boardClosed);
    // The video button: plays the video; the exit button: closes the offer.
    void OnVideo(TaskTable& tasks);
    void Hide(TaskTable& tasks);
    // What the last video paid (0 until one was watched to its end).
    int GetPaidJam() const { return paidJam_; }

private:
    static Task ShowTask(std::weak_ptr<PostRaceVideoOffer> self, TaskTable* tasks,
                         std::function<bool()> closed);
    static Task HideTask(std::weak_ptr<PostRaceVideoOffer> self, TaskTable* tasks);
    static Task RewardTask(std::weak_ptr<PostRaceVideoOffer> self, TaskTable* tasks);
    void Screen(const std::string& name) const;
    void Write() const;

    TablePtr data_;
    AdManager* ads_ = nullptr;
    std::function<void(int)> showJamPopup_;
    std::string jamPopupTask_;
    std::function<bool(const TablePtr&)> write_;
    std::string areaUid_, trackUid_;
    int jamAmount_ = 1;
    int paidJam_ = 0;
    TaskTable* tasks_ = nullptr;
    std::shared_ptr<VideoAdSpinner> spinner_;
    std::shared_ptr<VideoAdLabel> failure_;
    std::shared_ptr<pugi::xml_document> description_;
};

}  // namespace Vesk
