#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/TaskTable.h"
#include "game/ui/Interface.h"

namespace Vesk {

// What the exit screen's buttons do; the race state fills them in. Each runs once a touch ends on
// its button, after the button's own press look. Empty: the button does nothing.
struct PostRaceActions {
    std::function<void()> exit;     // leave the race for the menus
    std::function<void()> rematch;  // the same race again
    std::function<void()> share;    // share a picture of the screen (no reward here)
    std::function<void()> records;  // the track's leaderboard, or sign-in
    std::function<void()> next;     // the next unlocked track
};

struct ExitScreenParams : InterfaceParams {
    std::string description = "data/game/res/gameInterface/exit-interface.xml";  // read when `xml` is empty
    std::string gameType = "single";  // "friends" and "invited" games offer neither next nor rematch
    PostRaceActions actions;
    std::string areaNameKey;  // translation keys of the selected area and track
    std::string trackNameKey;
    TaskTable* tasks = nullptr;  // runs the records board's slide; none: the board stays put
};

// The screen after a race: exit, rematch, share, next and the records board with its rows.
class PostRaceExitScreen : public Interface {
public:
    // Button tags as the race state's handler knows them.
    enum Tag : int { kExit = 2, kRematch = 3, kShare = 4, kRecords = 5, kNext = 6 };
    static constexpr platform::Color kHighlight{129, 174, 205, 255};
    static constexpr platform::Color kRowColor{255, 255, 255, 255};

    PostRaceExitScreen();
    static std::shared_ptr<PostRaceExitScreen> Create(const ExitScreenParams& params);

    // The tag of one of the five buttons; -1 for any other id.
    static int TagOf(const std::string& buttonId);
    bool IsFriendsGame() const { return gameType_ == "friends" || gameType_ == "invited"; }

    // Slides the screen in (y 0 in 1500 ms) and gives the records board its tilt and shrink.
    void SlideIn(TaskTable& tasks);
    static constexpr const char* kSlideTask = "GetExitButtons";
    // While sharing, the buttons make way for the store badge.
    void SetVisibleStoreBadge(bool flag);
    // The buttons' idle motion once the total-score board is done; `noNextTrack` deactivates next.
    void MoveExitBanners(TaskTable& tasks, bool noNextTrack);

    // The records board slides in from beyond the right edge (the trophy button) and back out
    // (the cross on its corner); nothing while a slide runs.
    void ToggleRecords(TaskTable& tasks);
    static constexpr const char* kRecordsSlideTask = "show-records";
    static constexpr double kRecordsOpenX = 0.98;
    static constexpr double kRecordsClosedX = 2;
    // Whether the board is in (or sliding in).
    bool IsRecordsOpen() const { return recordsOpen_; }

private:
    void InitGameButtons(const PostRaceActions& actions);
    void InitRecordsToggle(TaskTable* tasks);
    void InitExitInterface(const std::string& areaNameKey, const std::string& trackNameKey);
    static Task ShrinkRecords(std::weak_ptr<Button> records, TaskTable* tasks, std::string name);

    std::string gameType_ = "single";
    bool recordsOpen_ = false;
    bool badgeShown_ = false;
    std::shared_ptr<pugi::xml_document> description_;
};

}  // namespace Vesk
