/*
 * Places two looping skeletons on one gameplay node and turns contacts with slow-category shapes
 * into launches. Load has to run first for the balloon to bounce; a contact without it still plays
 * the sound and throws the body. The skeletons are held weakly, so this object does not keep them
 * alive after their scene is gone.
 */
#include "game/tracks/scripts/FlyingMachine.h"

#include "engine/meta/Units.h"
#include "game/physics/ShapeKind.h"
#include "game/tracks/Track.h"
#include "game/tracks/scripts/ScriptNodes.h"
#include "game/ui/SkeletonAnimation.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace Vesk {

void FlyingMachine::Load(Track& track, const std::string& module) {
    NodePtr ship = ScriptNodes::RequireGameplayNode(track, module, "ship");
    const double a = Units::GetAspectCoefficient();
    ScriptNodes::SkeletonSpec s;
    s.parent = ship;
    s.atlas = "fmachine.atlas";
    s.ax = 0;
    s.localZ = 100;
    s.y = 1.1 / a;
    s.scale = 1;
    s.timeScale = 1;
    s.id = "fmachine";
    s.json = "data/game/res/trackside-characters/fmachine.json";
    s.x = 1.6 / a;
    s.animation = "animationLoop";
    machine_ = ScriptNodes::MakeSkeleton(s);
    // The spec is reused: parent, atlas, height, scales and depth carry over, and just these four
    // fields change.
    s.id = "balloon";
    s.json = "data/game/res/trackside-characters/balloon.json";
    s.x = 2.5 / a;
    s.animation = "idle";
    balloon_ = ScriptNodes::MakeSkeleton(s);
}

bool FlyingMachine::Begin(const platform::PhysicsContact& contact) {
    const bool aIsLauncher = contact.shapeA && contact.shapeA->GetCategory() == kCategorySlow;
    const bool bIsLauncher = contact.shapeB && contact.shapeB->GetCategory() == kCategorySlow;
    if (!aIsLauncher && !bIsLauncher) return false;
    // Nothing is queued behind: the balloon stays on its bounce until the next one.
    if (auto balloon = balloon_.lock()) balloon->SetAnimation(0, "bounce", false);
    ScriptNodes::PlaySound(kSound);
    platform::PhysicsWorldBody* other = aIsLauncher ? contact.BodyB() : contact.BodyA();
    // The contact still counts as handled, though no body is left to throw.
    if (!other || other->IsDestroyed()) return true;
    const double a = Units::GetAspectCoefficient();
    // The speed is replaced, not added to, so a fast arrival flies no further than a slow one.
    if (ScriptNodes::BodyCategory(other) == kCategoryCharacterBody)
        other->SetVelocity(Units::ToPixels(13 / a), Units::ToPixels(22 / a));
    else
        other->SetVelocity(Units::ToPixels(15 / a), Units::ToPixels(30 / a));
    return true;
}

}  // namespace Vesk
