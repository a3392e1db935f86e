#pragma once

#include "engine/core/Task.h"

namespace Vesk {

// The last frame's duration in milliseconds; every timer, tween and time-out counts it.
double Delta();
// Set by the frame loop before each frame (and by tests driving frames by hand).
void SetDelta(double ms);

// The wall clock as the game reads it, in whole seconds since the epoch. With scripted time (a
// fixed frame step) it starts at a fixed moment and advances with the frames, so one script gives
// one race however fast the machine runs it.
double WallSeconds();
// A seed for draws that differ from run to run; the same every run while time is scripted.
unsigned RunSeed();
// Scripted time on or off; the frame time counted so far starts again at 0.
void SetScriptedTime(bool on);
bool IsScriptedTime();

// Waits until at least `ms` milliseconds of frame time have passed (yields every frame).
Task WaitMs(double ms);

}  // namespace Vesk
