#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "platform/render/Renderer.h"

namespace Vesk {

class AchievementManager;

// How the player's time of this race stands against the record the track had before it, at the
// hundredths the time is shown in.
enum class RecordOutcome { NewRecord, Equalled, Slower };
// `previousRecordMs` below 0: the track had no record, so any finished time is one.
RecordOutcome CompareWithRecord(double previousRecordMs, double timeMs);

struct ShareParams {
    std::function<void(bool)> setBadge;             // the exit screen's store badge on or off
    std::function<bool(platform::Image&)> capture;  // a picture of the screen; empty: the renderer's
    AchievementManager* achievements = nullptr;     // null: the manager is not in place yet
    TablePtr data;                                  // for the analytics dimension
    std::string areaUid, trackUid;
    std::string shopLink = "https://shop.fennok.example/mobile";
    std::string folder;  // where the desktop share writes; "" : the writable folder
    // What the race did to the record when the share is made; empty: a race without a record.
    std::function<RecordOutcome()> outcome;
};

// Shares a picture of the screen with three texts. On the desktop the share sheet is two files in
// the writable folder: the picture ("share.png") and the texts, one a line ("share.txt").
class PostRaceShare {
public:
    static constexpr const char* kTaskName = "IncrementShareAchievement";
    static constexpr const char* kPictureFile = "share.png";
    static constexpr const char* kTextFile = "share.txt";

    explicit PostRaceShare(ShareParams params);

    // Badge on, the share sheet 50 ms later, badge off after 50 ms more, and the share step of the
    // achievements 4000 ms after that. A second call restarts it.
    void ShareScreenShot(TaskTable& tasks);

    // The three texts in their order; the first says what the race did to the record.
    static std::array<std::string, 3> Texts(const std::string& shopLink,
                                            RecordOutcome outcome = RecordOutcome::NewRecord);
    // The translation keys of the first text for each outcome.
    static constexpr const char* kNewRecordKey = "0pvyje";
    static constexpr const char* kEqualledKey = "eq8rcd";
    static constexpr const char* kSlowerKey = "rc3fnk";
    // The desktop share sheet; false with a logged line when a file cannot be written.
    static bool ShareWithAny(const std::string& folder, const std::array<std::string, 3>& texts,
                             const platform::Image& picture);

private:
    static Task Run(std::shared_ptr<ShareParams> params, TaskTable* tasks);
    std::shared_ptr<ShareParams> params_;
};

}  // namespace Vesk
