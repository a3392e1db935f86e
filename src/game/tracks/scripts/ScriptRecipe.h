#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/ui/Rect.h"

namespace Vesk {

// A row of mirrored waves on one wave layer: wave k (from 1) stands at (x0 + (k - 1) * step) / a.
struct WaveRowSpec {
    std::string layer;
    int count = 0;
    double x0 = 0, step = 0, scale = 1, timeScale = 1;
    std::string animation = "animationLoop1";
};

// One half of a ford, on a node of the gameplay layer; x and y are divided by a.
struct FordSpec {
    std::string parent;
    bool front = true;
    double x = 0, y = 0, scale = 1;
};

// The island's collectable tent part of one track.
struct TentSpec {
    std::string identifier;  // its name in the identifier table ("tent_Track1")
    Rect cell;               // its picture in "tent.png"
    double x = 0, y = 0;     // on the gameplay node "tent", divided by a
};

// Rain, and on the storm tracks a dark cloud and thunder.
struct StormSpec {
    bool cloud = true;
    double cloudScale = 21;
    bool thunder = true;
    bool loopedRain = false;  // the rain's loop starts with the race
    // Past this mark (the runner's x times a) the storm ends; the tilt before it is vx * a / 717
    // instead of vx / a / 717.
    std::optional<double> endMark;
};

// What one track script does, step by step in the order the fields are listed: everything a
// scripted track of the islands and the hat area adds when it is built and on contacts.
struct ScriptRecipe {
    std::string banner;        // logged once, when the module is first loaded
    std::string cloudFixOver;  // "Clouds" drawn in front of this layer (when both exist)
    std::vector<std::string> preloads;
    std::vector<FordSpec> fords;
    bool fordLog = false;  // logs what was found for the first ford node
    std::optional<TentSpec> tent;
    std::optional<StormSpec> storm;
    bool flower = false;
    bool flyingMachine = false;
    std::vector<std::string> scaleLogs;  // wave layers whose scale is logged ("!:! SCALE <n>: ")
    std::vector<WaveRowSpec> waves;
    bool slowZones = false;
    bool bouncers = false;
};

// The names a script finds in its track: missing ones make the track invalid.
struct ScriptNeeds {
    std::vector<std::string> layers;
    std::vector<std::string> gameplayNodes;  // top nodes of the gameplay layer's maps
    std::vector<std::string> identifiers;    // entries of the identifier table
};

}  // namespace Vesk
