#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/meta/Property.h"

namespace Vesk {

// A node's custom properties in insertion order, found by position or by id.
class PropertyContainer {
public:
    // 1-based position, like every container of the game; null past the end.
    Property* GetElementByIndex(std::size_t position);
    // The first property with the id, or null.
    Property* GetElementById(const std::string& id);
    const Property* GetElementById(const std::string& id) const;
    // An existing property takes the value (its type unchanged); otherwise a new one is inserted.
    void Assign(const std::string& id, const Value& value, int type = Property::TYPE_INVALID);
    void Insert(Property property) { elements_.push_back(std::move(property)); }
    std::size_t GetSize() const { return elements_.size(); }

    std::vector<Property>::iterator begin() { return elements_.begin(); }
    std::vector<Property>::iterator end() { return elements_.end(); }
    std::vector<Property>::const_iterator begin() const { return elements_.begin(); }
    std::vector<Property>::const_iterator end() const { return elements_.end(); }

private:
    std::vector<Property> elements_;
};

}  // namespace Vesk
