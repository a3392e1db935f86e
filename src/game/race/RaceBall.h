#pragma once

#include <memory>

#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/ui/Sprite.h"

namespace Vesk {

class Track;
namespace platform {
class PhysicsWorldBody;
}

// The beach ball of a race: a dynamic body on the "Gameplay" layer that runners kick along. It
// waits at the start line until the race begins and stops rolling when it gets too far ahead.
class RaceBall {
public:
    static constexpr const char* kHideTask = "Hide-beach-ball";

    // Whether the track has a ball: the beach's second track always, any other once its
    // "<area>_<track>_ballUnlock" identifier is in the save data's unlocks.
    static bool HasBall(const std::string& areaUid, const std::string& trackUid, const TablePtr& data,
                        const TablePtr& guids);

    // Puts the ball at (x, y) on the track's "Gameplay" layer with the runners' scale and order.
    // False (and no ball) without that layer or without a world to put its body in.
    bool Make(Track& track, double x, double y);
    bool Exists() const { return ball_ != nullptr; }
    const std::shared_ptr<Sprite>& GetNode() const { return ball_; }
    std::shared_ptr<platform::PhysicsWorldBody> GetBody() const;
    double GetX() const;
    double GetY() const;

    // Before the race: at rest, at height y.
    void HoldAt(double y);
    // Rolls no further ahead than `distance` past the runner: its horizontal speed goes.
    void StopAhead(double runnerX, double distance);
    // The node follows its body after a physics step.
    void Follow();
    // Whether the ball came in with the player: at or past the finish line or the player.
    bool IsIn(double finishX, double playerX) const;
    // The ball shrinks away over 800 ms (task "Hide-beach-ball").
    void Hide(TaskTable& tasks);

private:
    std::shared_ptr<Sprite> ball_;
};

}  // namespace Vesk
