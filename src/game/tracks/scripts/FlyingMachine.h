#pragma once

#include <memory>
#include <string>

#include "platform/physics/PhysicsContact.h"

namespace Vesk {

class SkeletonAnimation;
class Track;

// The flying machine with its balloon: every contact with a slow-category shape of the track
// bounces the balloon and launches the runner (or the ball) up and forward at a fixed speed.
class FlyingMachine {
public:
    static constexpr const char* kSound = "data/game/sounds/balloon.mp3";

    // Builds the machine and the balloon on the gameplay node "ship".
    void Load(Track& track, const std::string& module);
    // A contact begins; true when it touched a launching shape.
    bool Begin(const platform::PhysicsContact& contact);

    std::shared_ptr<SkeletonAnimation> GetMachine() const { return machine_.lock(); }
    std::shared_ptr<SkeletonAnimation> GetBalloon() const { return balloon_.lock(); }

private:
    std::weak_ptr<SkeletonAnimation> machine_;
    std::weak_ptr<SkeletonAnimation> balloon_;
};

}  // namespace Vesk
