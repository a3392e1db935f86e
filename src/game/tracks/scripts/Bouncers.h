#pragma once

#include "platform/physics/PhysicsContact.h"

namespace Vesk {

class Node;

// The bouncing mushrooms of the hat-island tracks: shapes of the slow category there belong to
// mushroom skeletons, which bounce and throw whatever touches them up into the air.
class Bouncers {
public:
    static constexpr const char* kSound = "data/game/sounds/balloon.mp3";
    // Normals with |y| below this are side hits (more than 45 degrees away from vertical).
    static constexpr double kSideLimit = 0.70711;

    // A contact begins; true when it touched a bouncer.
    static bool Begin(const platform::PhysicsContact& contact);
    // -1 for a side hit (the runner is sent back), +1 otherwise, also for a contact without a
    // normal (the runner's sensor only overlaps, so only its solid circle can be hit side-on).
    static int Direction(double normalX, double normalY);
    // Side hits by one bouncer that send the runner back; later ones throw it on.
    static constexpr int kMostSendBacks = 2;
    // The bouncer node's property that counts them (the node is remade with each race).
    static constexpr const char* kSentBack = "sentBack";
    // Counts one more send-back by the bouncer; false once it has sent the runner back enough.
    static bool MaySendBack(Node* bouncer);
};

}  // namespace Vesk
