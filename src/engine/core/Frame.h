#pragma once

#include "engine/core/Task.h"

namespace Vesk {

// The last frame's duration in milliseconds; every timer, tween and time-out counts it.
double Delta();
// Set by the frame loop before each frame (and by tests driving frames by hand).
void SetDelta(double ms);

// Waits until at least `ms` milliseconds of frame time have passed (yields every frame).
Task WaitMs(double ms);

}  // namespace Vesk
