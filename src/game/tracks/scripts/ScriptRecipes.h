#pragma once

#include <map>
#include <optional>
#include <string>

#include "game/tracks/scripts/ScriptRecipe.h"

namespace Vesk {

// The recipes of the scripted tracks of the hat area and the islands, by module name
// ("tracks.<area>.<track>.script").
class ScriptRecipes {
public:
    static const std::map<std::string, ScriptRecipe>& All();
    static std::optional<ScriptRecipe> Find(const std::string& module);
};

}  // namespace Vesk
