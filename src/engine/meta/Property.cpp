/*
 * Keeps a value in the field that matches its type and converts on writing, so reading just picks
 * the field. The type must be set before SetValue runs, because it decides both the conversion and
 * the target; the other fields may hold leftovers, which are ignored.
 */
#include "engine/meta/Property.h"

#include <cmath>

#include "engine/core/Error.h"

namespace Vesk {

namespace {
// True counts as 1, the text "0x10" as 16, and text that is no number, nil and tables as 0.
double NumberOf(const Value& v) {
    if (v.IsNumber()) return v.AsNumber();
    if (v.IsBool()) return v.AsBool() ? 1 : 0;
    double n = 0;
    if (v.IsText() && ParseNumber(v.AsText(), n)) return n;
    return 0;
}
}  // namespace

Property::Property(std::string id, const Value& value, int type) : id_(std::move(id)) {
    if (value.IsBool()) {
        type_ = TYPE_BOOLEAN;
    } else if (value.IsNumber()) {
        type_ = type == TYPE_INTEGER ? TYPE_INTEGER : TYPE_FLOAT;
    } else if (value.IsText()) {
        type_ = TYPE_STRING;
    } else {
        throw Error(std::string("Invalid value type for Property constructor: ") + value.TypeName() + " (" +
                    value.ToString() + ")");
    }
    SetValue(value);
}

void Property::SetType(int type) {
    // Reads before the type changes, since GetValue goes by the type. A real 2.7 turned into an
    // integer becomes 2 and stays 2 when turned back.
    Value kept = GetValue();
    type_ = type;
    SetValue(kept);
}

Value Property::GetValue() const {
    switch (type_) {
        case TYPE_BOOLEAN:
            return boolean_;
        case TYPE_INTEGER:
            return static_cast<double>(integer_);
        case TYPE_FLOAT:
            return real_;
        case TYPE_STRING:
            return text_;
        default:
            return {};
    }
}

void Property::SetValue(const Value& value) {
    switch (type_) {
        case TYPE_BOOLEAN:
            // Script truth applies, so the number 0 and the text "false" both become true.
            boolean_ = value.Truthy();
            break;
        case TYPE_INTEGER:
            integer_ = static_cast<long long>(std::trunc(NumberOf(value)));
            break;
        case TYPE_FLOAT:
            real_ = NumberOf(value);
            break;
        case TYPE_STRING:
            text_ = value.IsText() ? value.AsText() : value.ToString();
            break;
        default:
            break;
    }
}

std::string Property::ToString() const {
    Value v = GetValue();
    return v.IsText() ? v.AsText() : v.ToString();
}

}  // namespace Vesk
