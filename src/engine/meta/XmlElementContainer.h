#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace Vesk {

class XmlElement;

// The child elements of one element, in document order: found by position or by tag, counted,
// iterated, assigned by tag, and added to at the end or at a position.
class XmlElementContainer {
public:
    XmlElementContainer(std::shared_ptr<pugi::xml_document> document, pugi::xml_node element);

    // 1-based, like every container of the game; nothing past the end.
    std::optional<XmlElement> GetElementByIndex(std::size_t position) const;
    // The first child with that tag.
    std::optional<XmlElement> GetElementById(const std::string& tag) const;
    // A text key: the first child with that tag takes the value as its `value` (which changes its
    // attribute "value" when it has one); without such a child a new one with that tag and that
    // attribute is added. Any other key is no write (false).
    bool Assign(const Value& key, const Value& value);
    // Adds the element at the end (see XmlElement::AddChild).
    bool Insert(XmlElement& element);
    // Adds the element so that it stands at `position` (0 is the front; past the end: the end).
    bool InsertAt(XmlElement& element, std::size_t position);
    std::size_t GetSize() const;
    // Every child element in order.
    std::vector<XmlElement> Elements() const;
    // The child after `previous` (the first one without), nothing at the end.
    std::optional<XmlElement> GetNextElement(const XmlElement* previous = nullptr) const;

private:
    std::shared_ptr<pugi::xml_document> document_;
    pugi::xml_node element_;
};

}  // namespace Vesk
