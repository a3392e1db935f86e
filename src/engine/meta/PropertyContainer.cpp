/*
 * Finds properties by walking the vector from the front; the pointers it returns point into that
 * vector, so adding a property can invalidate them.
 */
#include "engine/meta/PropertyContainer.h"

namespace Vesk {

Property* PropertyContainer::GetElementByIndex(std::size_t position) {
    if (position == 0 || position > elements_.size()) return nullptr;
    return &elements_[position - 1];
}

Property* PropertyContainer::GetElementById(const std::string& id) {
    for (auto& p : elements_)
        if (p.GetId() == id) return &p;
    return nullptr;
}

const Property* PropertyContainer::GetElementById(const std::string& id) const {
    for (const auto& p : elements_)
        if (p.GetId() == id) return &p;
    return nullptr;
}

void PropertyContainer::Assign(const std::string& id, const Value& value, int type) {
    if (Property* p = GetElementById(id)) {
        p->SetValue(value);
        return;
    }
    // A nil or table value throws in the Property constructor and leaves the list unchanged.
    elements_.emplace_back(id, value, type);
}

}  // namespace Vesk
