#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/ui/Button.h"
#include "game/ui/ButtonLibrary.h"
#include "game/ui/Label.h"

namespace Vesk {

// The pop-up that hands the player an item: it flies in spinning, pulses until touched, then flies
// to its end point and shrinks away.
class ItemPopup {
public:
    struct Point {
        std::optional<double> x;  // missing: 0.5
        std::optional<double> y;  // missing: top / 2
    };

    // The task of the item's entrance and exit, "<item>-enable-item"; its pulse adds "-animate".
    static std::string TaskName(const std::string& item) { return item + "-enable-item"; }

    // Builds the pop-up from the item's entry of the library under `parent` (z 100, its label at
    // 101) and starts its entrance. `startX` missing: 1.5; `startY` missing: the top. Null with a
    // logged line when the library has no such item.
    static std::shared_ptr<Button> EnableItem(TaskTable& tasks, const NodePtr& parent,
                                              const ButtonLibrary& library, const std::string& item,
                                              const std::string& amount, std::optional<double> startX = {},
                                              std::optional<double> startY = {}, Point end = {});

    // The entrance, only while no task K runs; touches are ignored until it ends.
    static void AnimationCharacterEnabled(TaskTable& tasks, const std::shared_ptr<Button>& button,
                                          const std::string& k, const std::shared_ptr<Label>& label);
    // The exit: replaces a running task K; the button leaves its parent at the end.
    static void AnimationRemoveCharacterEnabled(TaskTable& tasks, const std::shared_ptr<Button>& button,
                                                const std::string& k, const std::shared_ptr<Label>& label,
                                                Point end);

private:
    static Task Entrance(std::weak_ptr<Button> button, std::weak_ptr<Label> label, TaskTable* tasks,
                         std::string k);
    static Task Exit(std::weak_ptr<Button> button, std::weak_ptr<Label> label, TaskTable* tasks,
                     std::string k, double x, double y);
    static Task Pulse(std::weak_ptr<Button> button, std::string name);
};

}  // namespace Vesk
