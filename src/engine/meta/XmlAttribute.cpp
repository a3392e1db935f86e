/*
 * Keeps an XML attribute in one of two forms, a handle into a pugixml document or a loose name and
 * text held in the object. Getters and setters test the handle first, so the same calls work
 * before and after Attach switches to the document form. Access by property name ends in those
 * same calls.
 */
#include "engine/meta/XmlAttribute.h"

namespace Vesk {

std::string XmlText(const Value& value) {
    return value.IsText() ? value.AsText() : value.ToString();
}

XmlAttribute::XmlAttribute(std::string name, std::string value)
    : name_(std::move(name)), value_(std::move(value)) {}

XmlAttribute::XmlAttribute(std::shared_ptr<pugi::xml_document> document, pugi::xml_attribute attribute)
    : document_(std::move(document)), attribute_(attribute) {}

void XmlAttribute::Attach(std::shared_ptr<pugi::xml_document> document, pugi::xml_attribute attribute) {
    document_ = std::move(document);
    attribute_ = attribute;
    // The getters read the handle from here on, so the loose texts are dropped; a caller that
    // wants them in the document must write them there itself.
    name_.clear();
    value_.clear();
}

std::string XmlAttribute::GetId() const {
    return attribute_ ? attribute_.name() : name_;
}

void XmlAttribute::SetId(const std::string& name) {
    if (attribute_)
        attribute_.set_name(name.c_str());
    else
        name_ = name;
}

std::string XmlAttribute::GetValue() const {
    return attribute_ ? attribute_.value() : value_;
}

void XmlAttribute::SetValue(const std::string& value) {
    if (attribute_)
        attribute_.set_value(value.c_str());
    else
        value_ = value;
}

bool operator==(const XmlAttribute& a, const XmlAttribute& b) {
    // Two handles on one document attribute are equal, while a loose attribute equals only itself,
    // even if name and text match another.
    if (a.attribute_ || b.attribute_) return a.attribute_ == b.attribute_;
    return &a == &b;
}

Value XmlAttribute::ReadProperty(const std::string& name) const {
    if (name == "id") return GetId();
    if (name == "value") return GetValue();
    return {};
}

bool XmlAttribute::WriteProperty(const std::string& name, const Value& value) {
    // Nil is refused, so the attribute keeps its text and SetProperty merely erases an ordinary
    // member of that name.
    if (value.IsNil()) return false;
    if (name == "id") return SetId(XmlText(value)), true;
    if (name == "value") return SetValue(XmlText(value)), true;
    return false;
}

}  // namespace Vesk
