#pragma once

#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"

namespace Vesk {

class Node;

// A screen that keeps the tasks of its models in a table of its own, so that the models may
// remove their tasks when they go, whatever outlives what when the hub is torn down. The table is
// resumed by this task, kept in the hub's table: once per frame while the hub is the top state,
// as if its tasks were the hub's own. A task of the screen's table that fails is logged and left
// out; the others go on. Ends once `owner` is gone; `tasks` must live as long as `owner`.
Task DriveScreenTasks(std::weak_ptr<Node> owner, TaskTable* tasks, std::string name);

}  // namespace Vesk
