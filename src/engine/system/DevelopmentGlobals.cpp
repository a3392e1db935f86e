/*
 * Keeps a process-wide table of weak pointers under a fixed set of names. Set does the filtering
 * by version and name, so Get needs no check of its own and finds nothing where Set stored
 * nothing.
 */
#include "engine/system/DevelopmentGlobals.h"

#include <algorithm>
#include <map>

#include "engine/system/Debug.h"

namespace Vesk {

namespace {
std::map<std::string, std::weak_ptr<PropertyObject>>& Entries() {
    static std::map<std::string, std::weak_ptr<PropertyObject>> entries;
    return entries;
}
}  // namespace

const std::vector<std::string>& DevelopmentGlobals::Names() {
    static const std::vector<std::string> names = {"ROOT", "TRACK", "CAMERA", "PLAYER", "INTERFACE"};
    return names;
}

bool DevelopmentGlobals::IsName(const std::string& name) {
    const auto& names = Names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

void DevelopmentGlobals::Set(const std::string& name, const std::shared_ptr<PropertyObject>& object) {
    if (!Debug::IsDevelopmentVersion() || !IsName(name)) return;
    if (object)
        Entries()[name] = object;
    else
        Entries().erase(name);
}

// Uses find so that asking does not add an entry. An entry whose object has died stays in the map,
// but lock() turns it into null.
std::shared_ptr<PropertyObject> DevelopmentGlobals::Get(const std::string& name) {
    auto it = Entries().find(name);
    return it == Entries().end() ? nullptr : it->second.lock();
}

void DevelopmentGlobals::Clear() {
    Entries().clear();
}

}  // namespace Vesk
