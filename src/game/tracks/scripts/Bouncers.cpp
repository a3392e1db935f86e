#include "game/tracks/scripts/Bouncers.h"

#include "engine/meta/Units.h"
#include "game/physics/Physics.h"
#include "game/physics/ShapeKind.h"
#include "game/tracks/scripts/ScriptNodes.h"
#include "game/ui/SkeletonAnimation.h"
#include "platform/Log.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace Vesk {

int Bouncers::Direction(double normalY) {
    return -kSideLimit < normalY && normalY < kSideLimit ? -1 : 1;
}

bool Bouncers::Begin(const platform::PhysicsContact& contact) {
    const bool aIsBouncer = contact.shapeA && contact.shapeA->GetCategory() == kCategorySlow;
    const bool bIsBouncer = contact.shapeB && contact.shapeB->GetCategory() == kCategorySlow;
    if (!aIsBouncer && !bIsBouncer) return false;
    ScriptNodes::PlaySound(kSound);
    const int dir = Direction(contact.normalY);
    platform::PhysicsWorldBody* bouncerBody = aIsBouncer ? contact.BodyA() : contact.BodyB();
    platform::PhysicsWorldBody* other = aIsBouncer ? contact.BodyB() : contact.BodyA();
    if (auto mushroom = std::dynamic_pointer_cast<SkeletonAnimation>(Physics::NodeOfBody(bouncerBody))) {
        mushroom->SetAnimation(0, "bounce", false);
        mushroom->AddAnimation(0, "idle", true, 0);
    } else {
        // A map that puts a plain slow shape on a bouncer track: it still throws, unanimated.
        Log("Bouncers: a slow shape without a mushroom");
    }
    if (!other || other->IsDestroyed()) return true;
    const double a = Units::GetAspectCoefficient();
    const double vx = other->GetVelocityX();
    if (ScriptNodes::BodyCategory(other) == kCategoryCharacterBody)
        other->SetVelocity((vx + Units::ToPixels(0.2 / a)) * dir, Units::ToPixels(18 / a));
    else
        other->SetVelocity(vx + Units::ToPixels(7 / a), Units::ToPixels(26 / a));
    return true;
}

}  // namespace Vesk
