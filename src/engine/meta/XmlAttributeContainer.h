#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/meta/XmlAttribute.h"

namespace Vesk {

// The attributes of one element, in document order: found by position or by name, counted,
// iterated, and assigned by name (which is how new attributes are made).
class XmlAttributeContainer {
public:
    XmlAttributeContainer(std::shared_ptr<pugi::xml_document> document, pugi::xml_node element);

    // 1-based, like every container of the game; nothing past the end.
    std::optional<XmlAttribute> GetElementByIndex(std::size_t position) const;
    // The first attribute of that name.
    std::optional<XmlAttribute> GetElementById(const std::string& name) const;
    // A text key: the attribute of that name takes the value, or a new one is added. Any other key
    // is no write (false).
    bool Assign(const Value& key, const Value& value);
    // Adds the attribute at the end and points it at its place in the element; an attribute that
    // already belongs to an element is copied. False when the element is gone or the name is empty.
    bool Insert(XmlAttribute& attribute);
    std::size_t GetSize() const;
    // Every attribute in order.
    std::vector<XmlAttribute> Elements() const;
    // The attribute after `previous` (the first one without), nothing at the end.
    std::optional<XmlAttribute> GetNextElement(
        const std::optional<XmlAttribute>& previous = std::nullopt) const;

private:
    std::shared_ptr<pugi::xml_document> document_;
    pugi::xml_node element_;
};

}  // namespace Vesk
