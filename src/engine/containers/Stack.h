#pragma once

#include <optional>
#include <utility>
#include <vector>

namespace Vesk {

// A plain stack (the runners' start places).
template <class T>
class Stack {
public:
    void PushBack(T value) { items_.push_back(std::move(value)); }
    // The top item; nothing when empty.
    std::optional<T> Back() const {
        if (items_.empty()) return std::nullopt;
        return items_.back();
    }
    // Removes the top item; nothing happens when empty.
    void Pop() {
        if (!items_.empty()) items_.pop_back();
    }
    // Removes the top item and gives it; nothing when empty.
    std::optional<T> PopBack() {
        if (items_.empty()) return std::nullopt;
        T top = std::move(items_.back());
        items_.pop_back();
        return top;
    }
    std::size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }

private:
    std::vector<T> items_;
};

}  // namespace Vesk
