#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/TaskTable.h"
#include "engine/meta/PropertyObject.h"

namespace Vesk {

// Rocks the object's `rotation` (degrees) endlessly in a task of the table: upwards first until it
// passes `firstLimit` (default a random whole number from 1 to 3), then down below `low`, up above
// `high`, and so on, by Delta() / slowness degrees a frame. The task name defaults to the object's
// id followed by "-rotate". The owner removes the task; it also ends once the object is gone.
void RotateObject(TaskTable& tasks, const std::shared_ptr<PropertyObject>& object,
                  std::optional<std::string> name = std::nullopt,
                  std::optional<double> firstLimit = std::nullopt, double low = -3, double high = 3,
                  double slowness = 700);

// Pulses the object's `scale` endlessly: growing first until above `maximum`, then shrinking until
// below `minimum`, by Delta() / slowness a frame. The name defaults to the id followed by "-scale".
void ScaleObject(TaskTable& tasks, const std::shared_ptr<PropertyObject>& object,
                 std::optional<std::string> name = std::nullopt, double minimum = 0.95, double maximum = 1.05,
                 double slowness = 20000);

}  // namespace Vesk
