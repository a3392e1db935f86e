/*
 * Turns contact events into speed changes for the player: Begin slows it and plays a sound when
 * its body touches a slow shape, and Separate gives the speed back when that pair parts.
 */
#include "game/tracks/scripts/SlowZones.h"

#include "game/physics/ShapeKind.h"
#include "game/race/Player.h"
#include "game/tracks/scripts/ScriptNodes.h"

namespace Vesk {

bool SlowZones::IsBodyInZone(const platform::PhysicsContact& contact) {
    return contact.ShapeOfCategory(kCategorySlow) && contact.ShapeOfCategory(kCategoryCharacterBody);
}

bool SlowZones::Begin(const platform::PhysicsContact& contact, const NodePtr& player,
                      const NodePtr& raceInterface, TaskTable& tasks) {
    if (!contact.ShapeOfCategory(kCategorySlow)) return false;
    if (!contact.ShapeOfCategory(kCategoryCharacterBody)) return true;
    // Either cast may give null: without a Player nothing is slowed but the sound still plays, and
    // SlowPlayer may receive a null display.
    if (auto* runner = dynamic_cast<Player*>(player.get()))
        runner->SlowPlayer(kSpeed, dynamic_cast<BoostDisplay*>(raceInterface.get()), tasks);
    ScriptNodes::PlaySound(kSound);
    return true;
}

void SlowZones::Separate(const platform::PhysicsContact& contact, const NodePtr& player) {
    if (!IsBodyInZone(contact)) return;
    if (auto* runner = dynamic_cast<Player*>(player.get())) runner->ResetSpeed();
}

}  // namespace Vesk
