/*
 * Shared helpers for the race interface tests: a runner whose state is plain public data, a
 * one-frame step for a task table and a full press of a button. Tests write the runner's fields
 * directly, and the getters return them at the next reading.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/core/Frame.h"
#include "engine/core/TaskTable.h"
#include "game/race/RaceRunnerView.h"
#include "game/ui/Button.h"

namespace Vesk::testing {

// A runner whose every reading the test sets.
struct FakeRunner : RaceRunnerView {
    FakeRunner(std::string n, std::string c, std::string type, std::string colour)
        : name(std::move(n)),
          character(std::move(c)),
          participantType(std::move(type)),
          color(std::move(colour)) {}
    std::string name, character, participantType, color;
    double x = 0;
    int animation = 0;
    double time = 0;
    int score = 0;
    bool disconnected = false;
    bool remote = false;

    std::string GetName() const override { return name; }
    std::string GetCharacter() const override { return character; }
    std::string GetParticipantType() const override { return participantType; }
    std::string GetIndicatorColor() const override { return color; }
    double GetX() const override { return x; }
    int GetAnimationState() const override { return animation; }
    double GetTime() const override { return time; }
    int GetScore() const override { return score; }
    bool IsDisconnected() const override { return disconnected; }
    bool IsRemote() const override { return remote; }
};

// One frame of `ms` for the table.
inline void RunFrame(TaskTable& tasks, double ms) {
    // The length has to be set first, because tasks read the global frame length as they resume.
    // It stays set after the call.
    SetDelta(ms);
    tasks.ResumeAll();
}

// A touch that begins and ends in the middle of the button.
inline void Press(Button& button) {
    const Vec2 size = button.GetContentSize();
    const Vec2 at = button.NodeToSceneTransform().Apply({size.x / 2, size.y / 2});
    TouchEvent touch{1, at.x, at.y};
    // A refused touch leaves this function alone: the release is skipped, but the calling test
    // carries on with the failure recorded.
    ASSERT_TRUE(button.OnTouchBegan(touch)) << button.GetId() << " takes no touch";
    button.OnTouchEnded(touch);
}

}  // namespace Vesk::testing
