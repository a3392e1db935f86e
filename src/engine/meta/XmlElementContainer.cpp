/*
 * Gives access by position, tag and iteration to the child elements of one node, stepping over
 * text and comments with two small walkers. Lookups walk the live tree, so they cost time with the
 * number of children and see changes at once. Insertions make a temporary XmlElement for the
 * parent and leave the rules for moving or copying to it.
 */
#include "engine/meta/XmlElementContainer.h"

#include "engine/meta/XmlElement.h"

namespace Vesk {

namespace {
pugi::xml_node FirstElement(const pugi::xml_node& parent) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) return n;
    return {};
}

pugi::xml_node NextElement(pugi::xml_node node) {
    for (node = node.next_sibling(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element) return node;
    return {};
}
}  // namespace

XmlElementContainer::XmlElementContainer(std::shared_ptr<pugi::xml_document> document, pugi::xml_node element)
    : document_(std::move(document)), element_(element) {}

std::optional<XmlElement> XmlElementContainer::GetElementByIndex(std::size_t position) const {
    if (position == 0) return std::nullopt;
    std::size_t i = 0;
    // Only elements count: with text, a, a comment and b as children, position 2 is b.
    for (pugi::xml_node n = FirstElement(element_); n; n = NextElement(n))
        if (++i == position) return XmlElement(document_, n);
    return std::nullopt;
}

std::optional<XmlElement> XmlElementContainer::GetElementById(const std::string& tag) const {
    pugi::xml_node n = element_.child(tag.c_str());
    if (!n) return std::nullopt;
    return XmlElement(document_, n);
}

bool XmlElementContainer::Assign(const Value& key, const Value& value) {
    if (!key.IsText() || !element_) return false;
    if (auto existing = GetElementById(key.AsText())) {
        existing->SetProperty("value", value);
        return true;
    }
    pugi::xml_node added = element_.append_child(key.AsText().c_str());
    if (!added) return false;
    // Key speed with a true flag adds an element speed whose attribute value reads "true".
    added.append_attribute("value").set_value(XmlText(value).c_str());
    return true;
}

bool XmlElementContainer::Insert(XmlElement& element) {
    // A temporary handle is enough, since it names the same node, and AddChild repoints the
    // caller's element rather than the parent.
    XmlElement parent(document_, element_);
    return parent.AddChild(element);
}

bool XmlElementContainer::InsertAt(XmlElement& element, std::size_t position) {
    XmlElement parent(document_, element_);
    pugi::xml_node before = FirstElement(element_);
    // For a new element and children a, b, c, position 1 stops at b and the element lands between
    // a and b. Position 5 runs out, and the empty node left in before means append.
    for (std::size_t i = 0; i < position && before; ++i) before = NextElement(before);
    return parent.InsertChildBefore(element, before);
}

std::size_t XmlElementContainer::GetSize() const {
    std::size_t n = 0;
    for (pugi::xml_node c = FirstElement(element_); c; c = NextElement(c)) ++n;
    return n;
}

std::vector<XmlElement> XmlElementContainer::Elements() const {
    std::vector<XmlElement> out;
    // The handles are gathered before the caller sees them, so moving children while looping over
    // the result does not upset the loop.
    for (pugi::xml_node c = FirstElement(element_); c; c = NextElement(c)) out.emplace_back(document_, c);
    return out;
}

std::optional<XmlElement> XmlElementContainer::GetNextElement(const XmlElement* previous) const {
    if (!previous) return GetElementByIndex(1);
    // An element of another parent, or one moved away since the last step, ends the iteration
    // instead of leading into foreign siblings.
    if (previous->GetNode().parent() != element_) return std::nullopt;
    pugi::xml_node next = NextElement(previous->GetNode());
    if (!next) return std::nullopt;
    return XmlElement(document_, next);
}

}  // namespace Vesk
