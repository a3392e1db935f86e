#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/meta/PropertyObject.h"

namespace Vesk {

// The objects a developer reaches by name from the development console: ROOT (the top state's root
// node), and during a race TRACK, CAMERA (the race camera), PLAYER and INTERFACE. Only development
// versions keep them. Entries are weak: naming an object never keeps it alive, and a name whose
// object is gone answers nothing.
class DevelopmentGlobals {
public:
    // "ROOT", "TRACK", "CAMERA", "PLAYER", "INTERFACE".
    static const std::vector<std::string>& Names();
    static bool IsName(const std::string& name);

    // Ignored outside development versions and for a name not in Names(); null forgets the name.
    static void Set(const std::string& name, const std::shared_ptr<PropertyObject>& object);
    // The object under the name, or null.
    static std::shared_ptr<PropertyObject> Get(const std::string& name);
    static void Clear();
};

}  // namespace Vesk
