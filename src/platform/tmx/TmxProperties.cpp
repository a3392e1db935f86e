/*
 * Looks a property up by name and converts it to what the caller asks for. The getters all go
 * through Find, so a repeated name resolves the same way in each, and an absent name gives the
 * caller's fallback.
 */
#include "platform/tmx/TmxProperties.h"

#include <charconv>
#include <cmath>

namespace Vesk::platform {

const TmxProperty* TmxProperties::Find(std::string_view name) const {
    // Walking from the back lets the last of several equal names win. The pointer goes stale once
    // Add grows the vector.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (it->name == name) return &*it;
    }
    return nullptr;
}

std::string TmxProperties::GetString(std::string_view name, const std::string& fallback) const {
    const TmxProperty* p = Find(name);
    return p ? p->value : fallback;
}

// Object ids land in the default branch and give the fallback, although the reader fills
// floatValue for them too.
double TmxProperties::GetNumber(std::string_view name, double fallback) const {
    const TmxProperty* p = Find(name);
    if (!p) return fallback;
    switch (p->type) {
        case TmxPropertyType::Int:
        case TmxPropertyType::Float:
            return p->floatValue;
        case TmxPropertyType::String: {
            double v = 0.0;
            const char* begin = p->value.data();
            const char* end = begin + p->value.size();
            auto [ptr, ec] = std::from_chars(begin, end, v);
            // The whole text has to be the number: "12px" stops at the p and gives the fallback.
            if (ec == std::errc() && ptr == end && std::isfinite(v)) return v;
            return fallback;
        }
        default:
            return fallback;
    }
}

bool TmxProperties::GetBool(std::string_view name, bool fallback) const {
    const TmxProperty* p = Find(name);
    if (!p) return fallback;
    if (p->type == TmxPropertyType::Bool) return p->boolValue;
    // Other kinds are judged by exact text, so a string "1" or "True" gives the fallback.
    if (p->value == "true") return true;
    if (p->value == "false") return false;
    return fallback;
}

const char* TmxPropertyTypeName(TmxPropertyType type) {
    switch (type) {
        case TmxPropertyType::String:
            return "string";
        case TmxPropertyType::Int:
            return "int";
        case TmxPropertyType::Float:
            return "float";
        case TmxPropertyType::Bool:
            return "bool";
        case TmxPropertyType::Color:
            return "color";
        case TmxPropertyType::File:
            return "file";
        case TmxPropertyType::Object:
            return "object";
        case TmxPropertyType::Class:
            return "class";
    }
    return "string";
}

}  // namespace Vesk::platform
