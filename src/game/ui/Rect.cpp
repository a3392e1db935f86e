/*
 * Reads rectangles and single attributes out of script tables and XML elements. Every number
 * passes the same range check before it is stored, and a value that fails leaves the caller's
 * default in place. That is how partly filled descriptions still give a complete rectangle.
 */
#include "game/ui/Rect.h"

#include <cmath>
#include <string>

#include "platform/Log.h"

namespace Vesk {

namespace {
// Screen descriptions place and size things on screens a few thousand pixels wide; a number far
// beyond that (or not finite) is a typo, and casting it to float or int later would be undefined.
constexpr double kLargestDescriptionNumber = 1e7;

bool InDescriptionRange(double n) {
    return std::isfinite(n) && std::fabs(n) <= kLargestDescriptionNumber;
}

// Leaves `out` untouched on failure; text counts only if ParseNumber accepts it.
bool AsNumber(const Value& v, double& out) {
    double n = 0;
    if (v.IsNumber())
        n = v.AsNumber();
    else if (!v.IsText() || !ParseNumber(v.AsText(), n))
        return false;
    if (!InDescriptionRange(n)) return false;
    out = n;
    return true;
}

// An unreadable named field does not end the search: with x = "abc" and 5 as first entry, the
// result is 5. The fallback applies only when both fail.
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
    // The results are ignored on purpose: a failed read keeps the member's initial value, so an
    // element with only width="0.5" gives 0, 0, 0.5, 1.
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
    // Text that is no number is refused silently; only a number out of range is logged.
    if (!ParseNumber(attr.value(), n)) return false;
    if (!InDescriptionRange(n)) {
        Log(std::string("Screen description: ") + name + "=\"" + attr.value() +
            "\" refused (not a number from -" + FormatNumber(kLargestDescriptionNumber) + " to " +
            FormatNumber(kLargestDescriptionNumber) + ")");
        return false;
    }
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
