#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>

#include "engine/meta/PropertyObject.h"

namespace Vesk {

// One attribute of an XML element: its name (`id`) and its text (`value`), both read and written by
// name. Made on its own from a name and a value it belongs to no element until a container inserts it.
class XmlAttribute : public PropertyObject {
public:
    XmlAttribute(std::string name, std::string value);
    // A handle on an attribute of a document that `document` keeps alive.
    XmlAttribute(std::shared_ptr<pugi::xml_document> document, pugi::xml_attribute attribute);

    std::string GetId() const;
    void SetId(const std::string& name);
    std::string GetValue() const;
    void SetValue(const std::string& value);
    // The text form of an attribute is its value.
    std::string ToString() const { return GetValue(); }

    // Whether it belongs to an element.
    bool IsAttached() const { return static_cast<bool>(attribute_); }
    // Points this object at an attribute of a document (what a container does on insertion).
    void Attach(std::shared_ptr<pugi::xml_document> document, pugi::xml_attribute attribute);

    friend bool operator==(const XmlAttribute& a, const XmlAttribute& b);

protected:
    Value ReadProperty(const std::string& name) const override;
    bool WriteProperty(const std::string& name, const Value& value) override;

private:
    std::shared_ptr<pugi::xml_document> document_;
    pugi::xml_attribute attribute_;
    std::string name_, value_;  // while it belongs to no element
};

// The text that a value is stored as in an attribute or an element's data: texts as they are,
// numbers in the game's number form, flags "true" and "false".
std::string XmlText(const Value& value);

}  // namespace Vesk
