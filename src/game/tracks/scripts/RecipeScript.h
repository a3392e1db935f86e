#pragma once

#include <memory>
#include <optional>
#include <string>

#include "game/tracks/TrackScripts.h"
#include "game/tracks/scripts/FlyingMachine.h"
#include "game/tracks/scripts/ScriptRecipe.h"
#include "game/tracks/scripts/Storm.h"
#include "game/tracks/scripts/TentPart.h"

namespace Vesk {

// A track script made of the pieces its recipe names: scenery, the tent part, the storm, the
// flying machine, slow zones and bouncers. The module keeps one instance for the whole run, so
// the storm's timers go on from race to race while Load rebuilds the race's own nodes.
class RecipeScript : public TrackScript {
public:
    // The module's top level: logs the recipe's banner.
    RecipeScript(std::string module, ScriptRecipe recipe);

    void Load(Track& track) override;
    void Update(Track& track) override;
    void PhysicsContactBegin(const platform::PhysicsContact& contact, const NodePtr& player,
                             const NodePtr& raceInterface, TaskTable& tasks) override;
    void PhysicsContactSeperate(const platform::PhysicsContact& contact, const NodePtr& player,
                                const NodePtr& raceInterface, TaskTable& tasks) override;

    const std::string& GetModule() const { return module_; }
    const ScriptRecipe& GetRecipe() const { return recipe_; }
    // The pieces, where the recipe has them (else null).
    TentPart* GetTentPart() { return tent_ ? &*tent_ : nullptr; }
    Storm* GetStorm() { return storm_ ? &*storm_ : nullptr; }
    FlyingMachine* GetFlyingMachine() { return machine_ ? &*machine_ : nullptr; }

    // What a track must hold for this recipe.
    static ScriptNeeds NeedsOf(const ScriptRecipe& recipe);

private:
    std::string module_;
    ScriptRecipe recipe_;
    std::optional<TentPart> tent_;
    std::optional<Storm> storm_;
    std::optional<FlyingMachine> machine_;
};

}  // namespace Vesk
