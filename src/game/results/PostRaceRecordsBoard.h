#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/online/GameSharingService.h"

namespace Vesk {

class PostRaceExitScreen;

struct RecordsBoardParams {
    std::weak_ptr<PostRaceExitScreen> exitScreen;  // the board's labels live there
    GameSharingService* service = nullptr;         // required
    TablePtr data;                                 // the save data (`player.noJamBonusRuns`, tutorials)
    std::string areaUid, trackUid;                 // the selected track
    std::string guid;                              // its identifier guid; "" when GUIDS has none
    // The run-saving task the refresh waits for, so the run of this race is in the run index.
    std::string savingTaskName = "SavedRun:SaveRun";
    // The local record of the track: time text and score ("" and "" when there is none).
    std::function<std::pair<std::string, std::string>()> localRecord;
    std::function<bool()> videoLoaded;                        // a rewarded video is ready
    std::function<void()> showVideoOffer;                     // bring in the video offer
    std::function<void(const std::string&)> showSharePrompt;  // bring in the share prompt with a record
    std::function<bool(const TablePtr&)> writeSaveData;       // empty: the save file
    // The service is given this long (frame time from the refresh's start) to sign in and load;
    // then the board stops waiting and shows the "no table" text.
    double timeoutMs = 15000;
};

// The records board of the exit screen: the track's weekly top 5, the player's own record, and
// the choice between the share prompt (a new record) and the video offer after a race.
class PostRaceRecordsBoard {
public:
    static constexpr const char* kTaskName = "GameInterface:UpdatePublicRecords";
    static constexpr int kOfferAfterRuns = 3;

    explicit PostRaceRecordsBoard(RecordsBoardParams params);

    // Refreshes the board as a task of `tasks` (nothing while one runs). `playerTime` is the race
    // time text of the player's run; `shareAllowed` false never brings the share prompt.
    void UpdatePublicRecords(TaskTable& tasks, const std::string& playerTime, bool shareAllowed = true);
    // The records button: the service's own leaderboard when signed in, else sign-in and a
    // refresh that cannot bring the share prompt.
    void OnRecordsPressed(TaskTable& tasks, const std::string& playerTime);

private:
    struct Texts {
        std::string notSignedIn, signedInEmpty, you, noTable;
    };
    static Task Refresh(std::shared_ptr<RecordsBoardParams> params, Texts texts, TaskTable* tasks,
                        std::string p, bool shareAllowed);

    std::shared_ptr<RecordsBoardParams> params_;
    Texts texts_;
};

}  // namespace Vesk
