/*
 * Finds, lists and adds the attributes of one element by walking pugixml's own list, so nothing is
 * cached and changes made elsewhere show at once. Results are handles that share the document and
 * stay usable after the container is gone. Assign changes the first attribute of a name, or builds
 * a loose one and passes it to Insert, which writes it into the element.
 */
#include "engine/meta/XmlAttributeContainer.h"

namespace Vesk {

XmlAttributeContainer::XmlAttributeContainer(std::shared_ptr<pugi::xml_document> document,
                                             pugi::xml_node element)
    : document_(std::move(document)), element_(element) {}

std::optional<XmlAttribute> XmlAttributeContainer::GetElementByIndex(std::size_t position) const {
    if (position == 0) return std::nullopt;
    std::size_t i = 0;
    // With attributes x and y, position 2 counts i to 1 at x and 2 at y and returns y; position 3
    // runs out and gives nothing.
    for (pugi::xml_attribute a : element_.attributes())
        if (++i == position) return XmlAttribute(document_, a);
    return std::nullopt;
}

std::optional<XmlAttribute> XmlAttributeContainer::GetElementById(const std::string& name) const {
    pugi::xml_attribute a = element_.attribute(name.c_str());
    if (!a) return std::nullopt;
    return XmlAttribute(document_, a);
}

bool XmlAttributeContainer::Assign(const Value& key, const Value& value) {
    if (!key.IsText() || !element_) return false;
    if (auto existing = GetElementById(key.AsText())) {
        existing->SetValue(XmlText(value));
        return true;
    }
    XmlAttribute made(key.AsText(), XmlText(value));
    return Insert(made);
}

bool XmlAttributeContainer::Insert(XmlAttribute& attribute) {
    const std::string name = attribute.GetId();
    if (!element_ || name.empty()) return false;
    // No search for an existing attribute of that name happens here; Assign looks first, and a
    // direct caller that wants unique names must do so too.
    pugi::xml_attribute added = element_.append_attribute(name.c_str());
    if (!added) return false;
    added.set_value(attribute.GetValue().c_str());
    // An attribute that was already attached keeps naming its source, not the copy just added.
    if (!attribute.IsAttached()) attribute.Attach(document_, added);
    return true;
}

std::size_t XmlAttributeContainer::GetSize() const {
    std::size_t n = 0;
    for (pugi::xml_attribute a : element_.attributes()) {
        (void)a;
        ++n;
    }
    return n;
}

std::vector<XmlAttribute> XmlAttributeContainer::Elements() const {
    std::vector<XmlAttribute> out;
    for (pugi::xml_attribute a : element_.attributes()) out.emplace_back(document_, a);
    return out;
}

std::optional<XmlAttribute> XmlAttributeContainer::GetNextElement(
    const std::optional<XmlAttribute>& previous) const {
    if (!previous) return GetElementByIndex(1);
    for (pugi::xml_attribute a : element_.attributes()) {
        // Handles compare by the document attribute they name, so a loose attribute or one of
        // another element matches nothing and ends the iteration.
        if (XmlAttribute(document_, a) == *previous) {
            pugi::xml_attribute next = a.next_attribute();
            if (!next) return std::nullopt;
            return XmlAttribute(document_, next);
        }
    }
    return std::nullopt;
}

}  // namespace Vesk
