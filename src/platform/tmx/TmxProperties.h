#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk::platform {

// The value kinds a map property can carry; "object" holds an object id, "class" nested members.
enum class TmxPropertyType { String, Int, Float, Bool, Color, File, Object, Class };

// One typed property; `value` keeps the text as written, the typed field matching `type` is filled.
struct TmxProperty {
    std::string name;
    TmxPropertyType type = TmxPropertyType::String;
    std::string value;
    std::int64_t intValue = 0;         // Int and Object
    double floatValue = 0.0;           // Float, and Int as a number
    bool boolValue = false;            // Bool
    std::uint32_t colorValue = 0;      // Color as 0xAARRGGBB; an empty colour is 0
    std::string propertyType;          // Class: the name of the custom type
    std::vector<TmxProperty> members;  // Class: its member values
};

// Properties of a map, tileset, tile, layer or object, in file order.
class TmxProperties {
public:
    void Add(TmxProperty property) { items_.push_back(std::move(property)); }
    // The property of that name (the last one when a file repeats a name), or nullptr.
    const TmxProperty* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // The text as written, or the fallback when absent.
    std::string GetString(std::string_view name, const std::string& fallback = "") const;
    // Int and float values, and string values that read fully as a number; else the fallback.
    double GetNumber(std::string_view name, double fallback = 0.0) const;
    // Bool values, and the texts "true"/"false"; else the fallback.
    bool GetBool(std::string_view name, bool fallback = false) const;
    const std::vector<TmxProperty>& All() const { return items_; }
    std::size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }

private:
    std::vector<TmxProperty> items_;
};

const char* TmxPropertyTypeName(TmxPropertyType type);

}  // namespace Vesk::platform
