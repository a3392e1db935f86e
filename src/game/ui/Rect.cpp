#include "game/ui/Rect.h"

namespace Vesk {

namespace {
bool AsNumber(const Value& v, double& out) {
    if (v.IsNumber()) {
        out = v.AsNumber();
        return true;
    }
    if (v.IsText()) return ParseNumber(v.AsText(), out);
    return false;
}

double Field(const TablePtr& t, const char* name, int position, double fallback) {
    double n = 0;
    if (AsNumber(t->Get(name), n)) return n;
    if (AsNumber(t->Get(position), n)) return n;
    return fallback;
}
}  // namespace

Rect ToRect(const Value& value) {
    if (!value.IsTable() || !value.AsTable()) return {};
    const auto& t = value.AsTable();
    return {Field(t, "x", 1, 0), Field(t, "y", 2, 0), Field(t, "width", 3, 1), Field(t, "height", 4, 1)};
}

Rect ToRect(const pugi::xml_node& element) {
    if (!element) return {};
    Rect r;
    xmlattr::Number(element, "x", r.x);
    xmlattr::Number(element, "y", r.y);
    xmlattr::Number(element, "width", r.width);
    xmlattr::Number(element, "height", r.height);
    return r;
}

namespace xmlattr {

bool Number(const pugi::xml_node& element, const char* name, double& out) {
    if (!element) return false;
    auto attr = element.attribute(name);
    if (!attr) return false;
    double n = 0;
    if (!ParseNumber(attr.value(), n)) return false;
    out = n;
    return true;
}

bool Text(const pugi::xml_node& element, const char* name, std::string& out) {
    if (!element) return false;
    auto attr = element.attribute(name);
    if (!attr) return false;
    out = attr.value();
    return true;
}

bool IsTrueOrOne(const std::string& text) {
    return text == "true" || text == "1";
}

}  // namespace xmlattr

}  // namespace Vesk
