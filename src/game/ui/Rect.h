#pragma once

#include <pugixml.hpp>

#include "engine/core/Value.h"

namespace Vesk {

// A texture rectangle in fractions of the texture's width and height, y from the top.
struct Rect {
    double x = 0, y = 0, width = 1, height = 1;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// {x, y, width, height} from a table: the named field, else the positional entry (1 to 4), else
// 0, 0, 1, 1; texts are read as numbers and a zero is a value. Anything but a table gives the
// whole texture.
Rect ToRect(const Value& value);
// The same from an element's attributes `x`, `y`, `width` and `height`; a null element gives the
// whole texture.
Rect ToRect(const pugi::xml_node& element);

// Attribute helpers shared by the widget classes.
namespace xmlattr {
// The attribute as a number; false when it is missing, does not read as one, or is not finite
// or beyond ten million either way (logged).
bool Number(const pugi::xml_node& element, const char* name, double& out);
// The attribute's text; false when it is missing.
bool Text(const pugi::xml_node& element, const char* name, std::string& out);
// A flag of the game's data: on for "true" or "1" only.
bool IsTrueOrOne(const std::string& text);
}  // namespace xmlattr

}  // namespace Vesk
