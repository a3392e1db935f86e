/*
 * Turns a recipe into the working parts of a track. The constructor makes the tent, storm and
 * flying machine objects once; each Load checks the names the recipe needs, then adds the scenery
 * and lets those objects build their nodes. Afterwards Update drives the storm, while a beginning
 * contact is offered to one part after another until one claims it.
 */
#include "game/tracks/scripts/RecipeScript.h"

#include <algorithm>

#include "engine/meta/Units.h"
#include "game/tracks/Layer.h"
#include "game/tracks/Track.h"
#include "game/tracks/scripts/Bouncers.h"
#include "game/tracks/scripts/ScriptNodes.h"
#include "game/tracks/scripts/SlowZones.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

// The search is linear, which keeps the names in the order they were first asked for.
void AddOnce(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

}  // namespace

RecipeScript::RecipeScript(std::string module, ScriptRecipe recipe)
    : module_(std::move(module)), recipe_(std::move(recipe)) {
    // The members are read here, not the parameter, which has already been moved from.
    if (!recipe_.banner.empty()) Log(recipe_.banner);
    if (recipe_.tent) tent_.emplace(*recipe_.tent);
    if (recipe_.storm) storm_.emplace(*recipe_.storm);
    if (recipe_.flyingMachine) machine_.emplace();
}

// Must name whatever Load later requires, or a track could fail with part of its scenery already
// built. The layer in cloudFixOver is left out because CloudFix simply skips a missing one. A
// recipe with scale log "Waves2" and wave rows on "Waves2" and "Waves3" yields the layers
// Gameplay, Waves2, Waves3.
ScriptNeeds RecipeScript::NeedsOf(const ScriptRecipe& r) {
    ScriptNeeds needs;
    needs.layers.push_back("Gameplay");
    if (r.storm) {
        needs.layers.push_back("RainFront");
        if (r.storm->cloud) needs.layers.push_back("DarkCloud");
    }
    for (const std::string& layer : r.scaleLogs) AddOnce(needs.layers, layer);
    for (const WaveRowSpec& row : r.waves) AddOnce(needs.layers, row.layer);
    // Several fords may share a parent node, which then needs checking just once.
    for (const FordSpec& ford : r.fords) AddOnce(needs.gameplayNodes, ford.parent);
    if (r.tent) {
        needs.gameplayNodes.push_back("tent");
        needs.identifiers.push_back(r.tent->identifier);
    }
    if (r.flower) needs.gameplayNodes.push_back("plant");
    if (r.flyingMachine) needs.gameplayNodes.push_back("ship");
    return needs;
}

void RecipeScript::Load(Track& track) {
    // Refused whole before anything is added: a track lacking one name gets none of its scenery.
    ScriptNodes::Check(track, module_, NeedsOf(recipe_));
    ScriptNodes::CloudFix(track, recipe_.cloudFixOver);
    if (!recipe_.preloads.empty()) ScriptNodes::LoadSounds(recipe_.preloads);
    if (!recipe_.fords.empty()) {
        NodePtr first = ScriptNodes::RequireGameplayNode(track, module_, recipe_.fords.front().parent);
        if (recipe_.fordLog) Log("local z: " + first->GetBoundClass());
        for (const FordSpec& ford : recipe_.fords)
            ScriptNodes::MakeFord(ScriptNodes::RequireGameplayNode(track, module_, ford.parent), ford);
    }
    if (tent_) tent_->Load(track, module_);
    if (storm_) storm_->Load(track, module_);
    if (recipe_.flower) {
        const double a = Units::GetAspectCoefficient();
        ScriptNodes::SkeletonSpec s;
        s.parent = ScriptNodes::RequireGameplayNode(track, module_, "plant");
        s.id = "plant";
        s.json = "data/game/res/trackside-characters/big-flower.json";
        s.atlas = "trackside-characters.atlas";
        s.animation = "animationLoop";
        s.ax = 0;
        s.localZ = 100;
        s.x = 2.8 / a;
        s.y = 0.9 / a;
        s.scale = 1.2;
        s.timeScale = 1;
        ScriptNodes::MakeSkeleton(s);
    }
    if (machine_) machine_->Load(track, module_);
    for (const std::string& layer : recipe_.scaleLogs) {
        // The layer's number is the last character of its name ("Waves2").
        Log("!:! SCALE " + layer.substr(layer.size() - 1) + ": " +
            FormatNumber(ScriptNodes::RequireLayer(track, module_, layer)->GetScale()));
    }
    // The rows come after the scale logs, and each one adds its waves to a layer that Check has
    // already found.
    for (const WaveRowSpec& row : recipe_.waves)
        ScriptNodes::MakeWaveRow(*ScriptNodes::RequireLayer(track, module_, row.layer), row);
}

void RecipeScript::Update(Track& track) {
    if (storm_) storm_->Update(track);
}

void RecipeScript::PhysicsContactBegin(const platform::PhysicsContact& contact, const NodePtr& player,
                                       const NodePtr& raceInterface, TaskTable& tasks) {
    // The order decides who gets a contact, since the first part to return true ends the search.
    // Bouncers and the flying machine both answer to the slow category, so in a recipe with both
    // the bouncers would take every such contact and the machine would never launch.
    if (recipe_.slowZones && SlowZones::Begin(contact, player, raceInterface, tasks)) return;
    if (tent_ && tent_->Begin(contact, player, raceInterface, tasks)) return;
    if (recipe_.bouncers && Bouncers::Begin(contact)) return;
    if (machine_) machine_->Begin(contact);
}

// The end of a contact matters to the slow zones alone; the other parts are told just of its
// beginning.
void RecipeScript::PhysicsContactSeperate(const platform::PhysicsContact& contact, const NodePtr& player,
                                          const NodePtr&, TaskTable&) {
    if (recipe_.slowZones) SlowZones::Separate(contact, player);
}

}  // namespace Vesk
