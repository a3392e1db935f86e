#pragma once

#include <string>

#include "engine/core/Value.h"

namespace Vesk {

// A typed custom property of a node: an id, a type and a value of that type.
class Property {
public:
    static constexpr int TYPE_INVALID = -1;
    static constexpr int TYPE_BOOLEAN = 1;
    static constexpr int TYPE_INTEGER = 2;
    static constexpr int TYPE_FLOAT = 3;
    static constexpr int TYPE_STRING = 4;

    // The type follows the value: booleans, numbers (whole when `type` asks for TYPE_INTEGER, else
    // real) and texts; any other value raises
    // "Invalid value type for Property constructor: <kind> (<value>)".
    Property(std::string id, const Value& value, int type = TYPE_INVALID);

    const std::string& GetId() const { return id_; }
    void SetId(std::string id) { id_ = std::move(id); }
    int GetType() const { return type_; }
    // Changing the type converts the kept value to it (an invalid type keeps nothing).
    void SetType(int type);
    // Nil for TYPE_INVALID.
    Value GetValue() const;
    // Converted to the current type; ignored for TYPE_INVALID. The type never changes here.
    void SetValue(const Value& value);
    // The value as text.
    std::string ToString() const;

private:
    std::string id_;
    int type_ = TYPE_INVALID;
    bool boolean_ = false;
    long long integer_ = 0;
    double real_ = 0;
    std::string text_;
};

}  // namespace Vesk
