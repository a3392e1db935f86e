/*
 * Keeps one process-wide registry of script modules by name and creates a module's script the
 * first time `Load` asks for it. The same registry holds the current script with its name and the
 * race's random generator. `Load` does not make a script current; that takes a separate
 * `SetCurrent` call, which also publishes the name in the global table.
 */
#include "game/tracks/TrackScripts.h"

#include <map>

#include "engine/core/Error.h"
#include "engine/core/Value.h"
#include "game/Globals.h"
#include "game/tracks/Beach/Track1/Track1Script.h"
#include "game/tracks/Beach/Track2/Track2Script.h"
#include "game/tracks/scripts/BeachTrack4Script.h"
#include "game/tracks/scripts/RecipeScript.h"
#include "game/tracks/scripts/ScriptRecipes.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

// `instance` is null until the first `Load`, and `topLevelRuns` counts the factory calls that
// returned, including those that gave null.
struct Module {
    TrackScripts::Factory factory;
    std::shared_ptr<TrackScript> instance;
    int topLevelRuns = 0;
};

// `current` shares ownership with the module's `instance`, whereas `raceRandom` is borrowed and
// never deleted here.
struct Registry {
    std::map<std::string, Module> modules;
    std::shared_ptr<TrackScript> current;
    std::string currentName;
    std::mt19937* raceRandom = nullptr;
};

// Shared by the three Beach modules that `Needs` lists by name.
ScriptNeeds BeachNeeds() {
    ScriptNeeds needs;
    needs.layers = {"Gameplay", "Waves1", "Waves2", "Waves3"};
    return needs;
}

// The modules shipped with the game; each track folder with a script adds its line here.
void RegisterBuiltIns(Registry& registry) {
    registry.modules["tracks.Beach.Track1.script"].factory = &Track1Script::Make;
    registry.modules["tracks.Beach.Track2.script"].factory = &Track2Script::Make;
    registry.modules["tracks.Beach.Track4.script"].factory = &BeachTrack4Script::Make;
    for (const auto& [name, recipe] : ScriptRecipes::All())
        registry.modules[name].factory = [name, recipe] {
            return std::make_unique<RecipeScript>(name, recipe);
        };
}

// Built on the first call, with the built-ins already in place, so even a `Register` made during
// static initialisation meets them and cannot take their names.
Registry& TheRegistry() {
    static Registry registry = [] {
        Registry r;
        RegisterBuiltIns(r);
        return r;
    }();
    return registry;
}

}  // namespace

std::string TrackScripts::ModuleName(const std::string& area, const std::string& track,
                                     const std::string& script) {
    return "tracks." + area + "." + track + "." + script;
}

// A taken name is refused rather than replaced, which keeps an existing factory and its live
// instance together; `Forget` frees the name.
bool TrackScripts::Register(const std::string& moduleName, Factory factory) {
    Registry& r = TheRegistry();
    if (!factory || moduleName.empty()) {
        Log("TRACK SCRIPTS: refused an empty module: \"" + moduleName + "\"");
        return false;
    }
    if (r.modules.count(moduleName)) {
        Log("TRACK SCRIPTS: module already registered: " + moduleName);
        return false;
    }
    r.modules[moduleName].factory = std::move(factory);
    return true;
}

bool TrackScripts::IsRegistered(const std::string& moduleName) {
    return TheRegistry().modules.count(moduleName) != 0;
}

std::shared_ptr<TrackScript> TrackScripts::Load(const std::string& moduleName) {
    Registry& r = TheRegistry();
    auto it = r.modules.find(moduleName);
    // A description naming a script the game does not have is broken data: its track is not
    // built, as the module loader of any script would refuse it.
    if (it == r.modules.end()) throw Error("module '" + moduleName + "' not found");
    Module& module = it->second;
    // A factory that returns null leaves `instance` empty, so the next `Load` calls it again and
    // the count rises again.
    if (!module.instance) {
        module.instance = module.factory();
        ++module.topLevelRuns;
        if (!module.instance) Log("TRACK SCRIPTS: module " + moduleName + " made no script");
    }
    return module.instance;
}

std::shared_ptr<TrackScript> TrackScripts::Current() {
    return TheRegistry().current;
}

const std::string& TrackScripts::CurrentName() {
    return TheRegistry().currentName;
}

void TrackScripts::SetCurrent(const std::string& moduleName, std::shared_ptr<TrackScript> script) {
    Registry& r = TheRegistry();
    r.current = std::move(script);
    // The test is on `r.current` because `script` has been moved from. A null script clears the
    // name whatever `moduleName` says.
    r.currentName = r.current ? moduleName : std::string();
    // The run-time table names the loaded module; the hooks themselves stay here.
    if (G().global) {
        if (r.current)
            G().global->Set("trackScript", r.currentName);
        else
            G().global->Set("trackScript", Value());
    }
}

// An unknown module and one not yet loaded both give 0.
int TrackScripts::TopLevelRuns(const std::string& moduleName) {
    auto& modules = TheRegistry().modules;
    auto it = modules.find(moduleName);
    return it == modules.end() ? 0 : it->second.topLevelRuns;
}

std::vector<std::string> TrackScripts::Names() {
    std::vector<std::string> names;
    for (const auto& [name, module] : TheRegistry().modules) names.push_back(name);
    return names;
}

void TrackScripts::Forget(const std::string& moduleName) {
    Registry& r = TheRegistry();
    auto it = r.modules.find(moduleName);
    if (it == r.modules.end()) return;
    // The registry's own share is dropped first, or the script would stay alive and current after
    // its module is gone. Two nulls also match, which just clears an already empty current script.
    if (r.current == it->second.instance) SetCurrent("", nullptr);
    r.modules.erase(it);
}

void TrackScripts::Unload(const std::string& moduleName) {
    Registry& r = TheRegistry();
    auto it = r.modules.find(moduleName);
    if (it == r.modules.end()) return;
    if (r.current == it->second.instance) SetCurrent("", nullptr);
    // Anyone still holding the old pointer keeps that script alive; the next `Load` makes a fresh
    // one and the count starts again at 1.
    it->second.instance.reset();
    it->second.topLevelRuns = 0;
}

// Answers from the fixed names and the recipes, not from the registry, so a module added through
// `Register` under another name gets nothing.
std::optional<ScriptNeeds> TrackScripts::Needs(const std::string& moduleName) {
    if (moduleName == "tracks.Beach.Track1.script" || moduleName == "tracks.Beach.Track2.script" ||
        moduleName == "tracks.Beach.Track4.script")
        return BeachNeeds();
    if (auto recipe = ScriptRecipes::Find(moduleName)) return RecipeScript::NeedsOf(*recipe);
    return std::nullopt;
}

// The pointer is stored as given, so the owner must set null before the generator is destroyed.
void TrackScripts::SetRaceRandom(std::mt19937* random) {
    TheRegistry().raceRandom = random;
}

std::mt19937* TrackScripts::RaceRandom() {
    return TheRegistry().raceRandom;
}

}  // namespace Vesk
