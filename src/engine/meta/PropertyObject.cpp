/*
 * Answers reads and writes by name through the virtual handlers first and falls back to a
 * per-object member map, where a nil read or a false write is what passes the name on.
 */
#include "engine/meta/PropertyObject.h"

namespace Vesk {

Value PropertyObject::GetProperty(const std::string& name) const {
    Value v = ReadProperty(name);
    if (!v.IsNil()) return v;
    return GetMember(name);
}

void PropertyObject::SetProperty(const std::string& name, const Value& value) {
    if (WriteProperty(name, value)) return;
    SetMember(name, value);
}

Value PropertyObject::GetMember(const std::string& name) const {
    auto it = members_.find(name);
    return it == members_.end() ? Value() : it->second;
}

void PropertyObject::SetMember(const std::string& name, const Value& value) {
    // Storing nil removes the entry, so the map never holds a nil, and a missing member and a
    // cleared one read alike.
    if (value.IsNil())
        members_.erase(name);
    else
        members_[name] = value;
}

Value PropertyObject::ReadProperty(const std::string& name) const {
    if (name == "BoundClass") return boundClass_.empty() ? Value() : Value(boundClass_);
    return {};
}

bool PropertyObject::WriteProperty(const std::string& name, const Value& value) {
    if (name == "BoundClass") {
        // A value that is not text, nil included, clears the binding, which then reads as nil.
        boundClass_ = value.IsText() ? value.AsText() : std::string();
        return true;
    }
    return false;
}

}  // namespace Vesk
