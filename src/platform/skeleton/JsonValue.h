#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/skeleton/JsonDocument.h"

namespace Vesk::platform {

// A look at one value of a JsonDocument, or at none (a member that is missing). Cheap to copy;
// valid while the document is.
class JsonValue {
public:
    using Type = JsonDocument::Type;

    JsonValue() = default;
    JsonValue(const JsonDocument* document, std::uint32_t index) : document_(document), index_(index) {}

    explicit operator bool() const { return document_ != nullptr; }
    Type GetType() const { return Get().type; }
    bool IsNull() const { return Get().type == Type::Null; }
    bool IsBoolean() const { return Get().type == Type::Boolean; }
    bool IsNumber() const { return Get().type == Type::Number; }
    bool IsString() const { return Get().type == Type::String; }
    bool IsArray() const { return Get().type == Type::Array; }
    bool IsObject() const { return Get().type == Type::Object; }

    bool Boolean() const { return Get().boolean; }
    double Number() const { return Get().number; }
    std::string_view Text() const { return Get().text; }

    // Members of an array or object; null counts none and any other single value one.
    std::size_t Size() const {
        const JsonDocument::Value& v = Get();
        if (v.type == Type::Array || v.type == Type::Object) return v.count;
        return v.type == Type::Null ? 0 : 1;
    }
    bool Empty() const { return Size() == 0; }

    // Member `i` of an array or object (objects in name order), and its name.
    JsonValue At(std::size_t i) const {
        return {document_, document_->members_[Get().first + static_cast<std::uint32_t>(i)]};
    }
    std::string_view Key(std::size_t i) const {
        return document_->keys_[Get().first + static_cast<std::uint32_t>(i)];
    }
    // The member of an object named `key`; none when it has no such member or is no object.
    JsonValue Find(std::string_view key) const {
        const JsonDocument::Value& v = Get();
        if (v.type != Type::Object) return {};
        const std::string_view* keys = document_->keys_.data() + v.first;
        std::size_t lo = 0, hi = v.count;
        // Halve while there are many; the last few are told apart by length and first letter
        // before any comparison of the whole name.
        while (hi - lo > 8) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (keys[mid] < key) {
                lo = mid + 1;
            } else if (keys[mid] == key) {
                return {document_, document_->members_[v.first + mid]};
            } else {
                hi = mid;
            }
        }
        for (std::size_t i = lo; i < hi; ++i) {
            const std::string_view k = keys[i];
            if (k.size() == key.size() && (key.empty() || k[0] == key[0]) && k == key)
                return {document_, document_->members_[v.first + i]};
        }
        return {};
    }

    // Walks the members of an array or object (values only; objects in name order).
    class Iterator {
    public:
        Iterator(const JsonValue* parent, std::size_t i) : parent_(parent), i_(i) {}
        JsonValue operator*() const { return parent_->At(i_); }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return i_ != other.i_; }

    private:
        const JsonValue* parent_;
        std::size_t i_;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, Size()}; }

private:
    const JsonDocument::Value& Get() const { return document_->values_[index_]; }

    const JsonDocument* document_ = nullptr;
    std::uint32_t index_ = 0;
};

inline JsonValue JsonDocument::Root() const {
    return {this, 0};
}

}  // namespace Vesk::platform
