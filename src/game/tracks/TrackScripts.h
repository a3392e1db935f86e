#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/TaskTable.h"
#include "game/tracks/scripts/ScriptRecipe.h"
#include "game/ui/Node.h"
#include "platform/physics/PhysicsContact.h"

namespace Vesk {

class Track;

// The hooks of one track script module; each one does nothing unless the module defines it.
// Contact hooks run after the race's own handling of the event; the contact always proceeds.
class TrackScript {
public:
    virtual ~TrackScript() = default;
    // Once per track build, after the layers, sky, bots, lines and podium exist.
    virtual void Load(Track& track) { (void)track; }
    // Every track update, after the layers moved and streamed.
    virtual void Update(Track& track) { (void)track; }
    virtual void PhysicsContactBegin(const platform::PhysicsContact& contact, const NodePtr& player,
                                     const NodePtr& raceInterface, TaskTable& tasks) {
        (void)contact, (void)player, (void)raceInterface, (void)tasks;
    }
    virtual void PhysicsContactPostSolve(const platform::PhysicsContact& contact, const NodePtr& player,
                                         const NodePtr& raceInterface, TaskTable& tasks) {
        (void)contact, (void)player, (void)raceInterface, (void)tasks;
    }
    virtual void PhysicsContactSeperate(const platform::PhysicsContact& contact, const NodePtr& player,
                                        const NodePtr& raceInterface, TaskTable& tasks) {
        (void)contact, (void)player, (void)raceInterface, (void)tasks;
    }
};

// Track scripts are C++ modules compiled into the game, known by their module name
// ("tracks.<area>.<track>.<script>"). Nothing is ever loaded or evaluated from data: a track
// description can only name a module that is built in. A module's top level (its factory) runs
// the first time a track names it; the instance then stays for the rest of the run.
class TrackScripts {
public:
    using Factory = std::function<std::unique_ptr<TrackScript>()>;

    // The module name a track description's `script` stands for.
    static std::string ModuleName(const std::string& area, const std::string& track,
                                  const std::string& script);
    // Adds a module; false (and a logged line) when the name is taken or the factory empty.
    static bool Register(const std::string& moduleName, Factory factory);
    static bool IsRegistered(const std::string& moduleName);
    // The module's one instance, made on first use. An unknown name raises
    // "module '<name>' not found".
    static std::shared_ptr<TrackScript> Load(const std::string& moduleName);
    // The script of the track built last (null when it has none).
    static std::shared_ptr<TrackScript> Current();
    static const std::string& CurrentName();
    static void SetCurrent(const std::string& moduleName, std::shared_ptr<TrackScript> script);
    // How many times a module's top level ran (once per run unless Forget was called).
    static int TopLevelRuns(const std::string& moduleName);
    static std::vector<std::string> Names();
    // Drops a module and its instance (tests).
    static void Forget(const std::string& moduleName);
    // Drops a module's instance but keeps the module: its top level runs again on the next Load,
    // as in a new run of the game (tests).
    static void Unload(const std::string& moduleName);

    // What a built-in module looks up in its track (layers, gameplay nodes, identifiers); empty
    // for a module that is not built in.
    static std::optional<ScriptNeeds> Needs(const std::string& moduleName);

    // The running race's seeded generator, which scripts draw their random schedules from (so a
    // seeded race is repeatable); null while no race runs.
    static void SetRaceRandom(std::mt19937* random);
    static std::mt19937* RaceRandom();
};

}  // namespace Vesk
