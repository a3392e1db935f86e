/*
 * Holds the table that says which parts each scripted track gets, as data that RecipeScript
 * carries out. Make fills it from shared wave rows and two builders, where StormTrack extends
 * IslandTrack and single tracks then adjust the result. The table is built on the first call to
 * All and is constant from then on. That first call must come after this file's globals are
 * initialised, because Make copies the shared wave rows.
 */
#include "game/tracks/scripts/ScriptRecipes.h"

namespace Vesk {

namespace {

const char* kZappi = "data/game/sounds/zappi.mp3";
const char* kThunder = "data/game/sounds/thunder.mp3";
const char* kRain = "data/game/sounds/rain.mp3";
const char* kBalloon = "data/game/sounds/balloon.mp3";

// The values match the fields of WaveRowSpec by position, so reordering those fields would
// silently mix up the numbers.
WaveRowSpec Row(const char* layer, int count, double x0, double step, double scale, double timeScale,
                const char* animation = "animationLoop1") {
    return {layer, count, x0, step, scale, timeScale, animation};
}

// Two waves, at 21 / a and 89 / a.
const WaveRowSpec kIslandWaves2 = Row("Waves2", 2, 21, 68, 8, 1.05);
// Two waves, at 52 / a and 158 / a, larger and slower than the row above.
const WaveRowSpec kIslandWaves3 = Row("Waves3", 2, 52, 106, 10, 0.55);

ScriptRecipe IslandTrack(const char* tent, Rect cell, double x, double y) {
    ScriptRecipe r;
    r.preloads = {kZappi};
    r.tent = TentSpec{tent, cell, x, y};
    r.slowZones = true;
    return r;
}

// An island track with a storm on top; cloud and thunder keep their defaults, which are on.
ScriptRecipe StormTrack(const char* tent, Rect cell, double x, double y, double cloudScale) {
    ScriptRecipe r = IslandTrack(tent, cell, x, y);
    // Replaces the list from IslandTrack instead of adding to it, so kZappi has to be named again.
    r.preloads = {kThunder, kRain, kZappi};
    StormSpec storm;
    storm.cloudScale = cloudScale;
    r.storm = storm;
    return r;
}

std::map<std::string, ScriptRecipe> Make() {
    std::map<std::string, ScriptRecipe> all;

    ScriptRecipe cloud1;
    cloud1.cloudFixOver = "Mountains";
    all["tracks.Hat.Cloud1.script"] = cloud1;

    ScriptRecipe river;
    river.banner = "!:! TRACK SCRIPT";
    river.cloudFixOver = "Mountains";
    river.waves = {Row("Waves2", 3, 12, 26.5, 5, 1.5, "animationLoop3")};
    all["tracks.Hat.River.script"] = river;

    ScriptRecipe hidden;
    hidden.banner = "!:! Zappel TRACK SCRIPT";
    // The scale is left out and stays 1. The first entry matters for fordLog, which reports on
    // that node.
    hidden.fords = {{"ocean1-front", true, 1.46, 1.15},
                    {"ocean1-back", false, 1.46, 1.18},
                    {"ocean2-front", true, 1.63, 1.08},
                    {"ocean2-back", false, 1.65, 1.1}};
    hidden.fordLog = true;
    hidden.scaleLogs = {"Waves2"};
    hidden.waves = {kIslandWaves2, kIslandWaves3};
    hidden.slowZones = true;
    all["tracks.ZappelsIsland.Hidden.script"] = hidden;

    ScriptRecipe track1 = IslandTrack("tent_Track1", {0, 0.5, 0.33, 0.5}, 1.85, 1.77);
    track1.cloudFixOver = "Mountains";
    all["tracks.ZappelsIsland.Track1.script"] = track1;
    all["tracks.ZappelsIsland.Track2.script"] = IslandTrack("tent_Track2", {0.33, 0, 0.33, 0.5}, 2.8, 1.635);
    all["tracks.ZappelsIsland.Track3.script"] = IslandTrack("tent_Track3", {0, 0, 0.33, 0.5}, 1.73, 1.91);

    ScriptRecipe track4 = StormTrack("tent_Track4", {0.66, 0, 0.33, 0.5}, 2.775, 1.55, 21);
    // Valid because StormTrack has filled the optional; on a recipe from IslandTrack this access
    // would be undefined.
    track4.storm->loopedRain = true;
    all["tracks.ZappelsIsland.Track4.script"] = track4;

    ScriptRecipe track5 = StormTrack("tent_Track5", {0.66, 0.5, 0.33, 0.5}, 0.85, 1.5, 21);
    // These waves roll faster than those of every other track.
    track5.waves = {Row("Waves2", 2, 21, 68, 8, 3.5)};
    all["tracks.ZappelsIsland.Track5.script"] = track5;

    ScriptRecipe track6 = StormTrack("tent_Track6", {0.33, 0.5, 0.33, 0.5}, 1.52, 1.35, 20);
    // The one recipe here with an end mark: its storm is over once the runner's x times a passes
    // 144.
    track6.storm->endMark = 144;
    track6.flower = true;
    all["tracks.ZappelsIsland.Track6.script"] = track6;

    ScriptRecipe hat1;
    hat1.preloads = {kBalloon};
    hat1.flyingMachine = true;
    hat1.waves = {kIslandWaves2, kIslandWaves3};
    all["tracks.ZappelsIslandHat.Hat1.script"] = hat1;

    ScriptRecipe bouncers;
    bouncers.preloads = {kBalloon};
    bouncers.bouncers = true;
    // Each name gets its own copy, so later changes to the local recipe would not reach these
    // entries.
    all["tracks.ZappelsIslandHat.Hat2.script"] = bouncers;
    all["tracks.ZappelsIslandHat.Hat5.script"] = bouncers;
    all["tracks.ZappelsIslandHat.Hat6.script"] = bouncers;

    // Starts as a copy to keep the bouncers flag; the preloads are then replaced, which is why
    // kBalloon is listed again.
    ScriptRecipe hat3 = bouncers;
    hat3.preloads = {kRain, kBalloon};
    StormSpec rain;
    // Without a cloud, NeedsOf asks the track for "RainFront" but not for "DarkCloud".
    rain.cloud = false;
    rain.thunder = false;
    rain.loopedRain = true;
    hat3.storm = rain;
    all["tracks.ZappelsIslandHat.Hat3.script"] = hat3;

    ScriptRecipe hat4;
    // The ocean1 nodes carry two fords each, the second 1.2 / a further right (0.93 and 2.13 in
    // front, 0.95 and 2.15 behind). Only the last half sets a scale, 0.98.
    hat4.fords = {{"ocean1-front", true, 0.93, 1.13}, {"ocean1-back", false, 0.95, 1.16},
                  {"ocean1-front", true, 2.13, 1.13}, {"ocean1-back", false, 2.15, 1.16},
                  {"ocean2-front", true, 1.63, 1.08}, {"ocean2-back", false, 1.65, 1.1},
                  {"ocean3-front", true, 0.41, 0.96}, {"ocean3-back", false, 0.41, 1, 0.98}};
    hat4.waves = {kIslandWaves2, kIslandWaves3};
    hat4.slowZones = true;
    all["tracks.ZappelsIslandHat.Hat4.script"] = hat4;
    return all;
}

}  // namespace

const std::map<std::string, ScriptRecipe>& ScriptRecipes::All() {
    static const std::map<std::string, ScriptRecipe> all = Make();
    return all;
}

// Returns a copy that the caller may change or move from without touching the table. An unknown
// module gives nullopt and adds no entry.
std::optional<ScriptRecipe> ScriptRecipes::Find(const std::string& module) {
    const auto& all = All();
    auto it = all.find(module);
    if (it == all.end()) return std::nullopt;
    return it->second;
}

}  // namespace Vesk
