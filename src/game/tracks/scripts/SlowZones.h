#pragma once

#include "engine/core/TaskTable.h"
#include "game/ui/Node.h"
#include "platform/physics/PhysicsContact.h"

namespace Vesk {

// Shapes of the type "slow" on the island tracks: while the runner's body is inside one it runs
// slowly and jumps low. Only the body counts; its sensor and the ball pass through unnoticed.
class SlowZones {
public:
    static constexpr double kSpeed = -6;
    static constexpr const char* kSound = "data/game/sounds/zappi.mp3";

    // A contact begins. True when one of its shapes is a slow zone, whatever touched it (such a
    // contact is then the zone's alone).
    static bool Begin(const platform::PhysicsContact& contact, const NodePtr& player,
                      const NodePtr& raceInterface, TaskTable& tasks);
    // A contact ends: the runner's body leaving a zone runs at its own speed again.
    static void Separate(const platform::PhysicsContact& contact, const NodePtr& player);
    // One shape is a slow zone and the other the runner's body.
    static bool IsBodyInZone(const platform::PhysicsContact& contact);
};

}  // namespace Vesk
