#pragma once

#include "platform/physics/PhysicsContact.h"

namespace Vesk {

// The bouncing mushrooms of the hat-island tracks: shapes of the slow category there belong to
// mushroom skeletons, which bounce and throw whatever touches them up into the air.
class Bouncers {
public:
    static constexpr const char* kSound = "data/game/sounds/balloon.mp3";
    // Normals with |y| below this are side hits (more than 45 degrees away from vertical).
    static constexpr double kSideLimit = 0.70711;

    // A contact begins; true when it touched a bouncer.
    static bool Begin(const platform::PhysicsContact& contact);
    // -1 for a side hit (the runner is sent back), +1 otherwise.
    static int Direction(double normalY);
};

}  // namespace Vesk
