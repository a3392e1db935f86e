#include "game/tracks/scripts/Bouncers.h"

#include "engine/meta/Units.h"
#include "game/physics/Physics.h"
#include "game/physics/ShapeKind.h"
#include "game/tracks/scripts/ScriptNodes.h"
#include "game/ui/Node.h"
#include "game/ui/SkeletonAnimation.h"
#include "platform/Log.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace Vesk {

int Bouncers::Direction(double normalX, double normalY) {
    // A sensor's overlap carries no normal at all; it cannot tell a side from a top.
    if (normalX == 0 && normalY == 0) return 1;
    return -kSideLimit < normalY && normalY < kSideLimit ? -1 : 1;
}

bool Bouncers::MaySendBack(Node* bouncer) {
    // Without a node there is nothing to count on, and a runner sent back uncounted could be
    // sent back for ever.
    if (!bouncer) return false;
    PropertyContainer& properties = bouncer->GetProperties();
    const Property* sent = properties.GetElementById(kSentBack);
    const double count = sent && sent->GetValue().IsNumber() ? sent->GetValue().AsNumber() : 0;
    if (count >= kMostSendBacks) return false;
    properties.Assign(kSentBack, count + 1);
    return true;
}

bool Bouncers::Begin(const platform::PhysicsContact& contact) {
    const bool aIsBouncer = contact.shapeA && contact.shapeA->GetCategory() == kCategorySlow;
    const bool bIsBouncer = contact.shapeB && contact.shapeB->GetCategory() == kCategorySlow;
    if (!aIsBouncer && !bIsBouncer) return false;
    ScriptNodes::PlaySound(kSound);
    platform::PhysicsWorldBody* bouncerBody = aIsBouncer ? contact.BodyA() : contact.BodyB();
    platform::PhysicsWorldBody* other = aIsBouncer ? contact.BodyB() : contact.BodyA();
    const NodePtr bouncer = Physics::NodeOfBody(bouncerBody);
    if (auto mushroom = std::dynamic_pointer_cast<SkeletonAnimation>(bouncer)) {
        mushroom->SetAnimation(0, "bounce", false);
        mushroom->AddAnimation(0, "idle", true, 0);
    } else {
        // A map that puts a plain slow shape on a bouncer track: it still throws, unanimated.
        Log("Bouncers: a slow shape without a mushroom");
    }
    if (!other || other->IsDestroyed()) return true;
    const double a = Units::GetAspectCoefficient();
    const double vx = other->GetVelocityX();
    if (ScriptNodes::BodyCategory(other) == kCategoryCharacterBody) {
        // A runner that keeps running into the same bouncer's side is thrown on in the end, as
        // one pressed against an obstacle is put past it.
        int dir = Direction(contact.normalX, contact.normalY);
        if (dir < 0 && !MaySendBack(bouncer.get())) dir = 1;
        other->SetVelocity((vx + Units::ToPixels(0.2 / a)) * dir, Units::ToPixels(18 / a));
    } else {
        other->SetVelocity(vx + Units::ToPixels(7 / a), Units::ToPixels(26 / a));
    }
    return true;
}

}  // namespace Vesk
