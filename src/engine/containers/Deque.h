#pragma once

#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Error.h"

namespace Vesk {

// A double-ended queue kept in a list that may be shared with its maker: made over a list, it
// works in that very list, so what it removes is gone from the maker's list too (a recorded
// run's frames are consumed by the replay this way).
template <class T>
class Deque {
public:
    using Storage = std::deque<T>;

    Deque() : items_(std::make_shared<Storage>()) {}
    explicit Deque(std::shared_ptr<Storage> items)
        : items_(items ? std::move(items) : std::make_shared<Storage>()) {}
    explicit Deque(std::vector<T> items)
        : items_(std::make_shared<Storage>(std::make_move_iterator(items.begin()),
                                           std::make_move_iterator(items.end()))) {}

    void PushFront(T value) { items_->push_front(std::move(value)); }
    void PushBack(T value) { items_->push_back(std::move(value)); }

    // Removes up to n items from the front, stopping early when empty; gives the last one
    // removed, or nothing when none was. n below 1 raises.
    std::optional<T> PopFront(long long n = 1) {
        CheckPosition(n);
        std::optional<T> last;
        for (long long i = 0; i < n && !items_->empty(); ++i) {
            last = std::move(items_->front());
            items_->pop_front();
        }
        return last;
    }
    std::optional<T> PopBack(long long n = 1) {
        CheckPosition(n);
        std::optional<T> last;
        for (long long i = 0; i < n && !items_->empty(); ++i) {
            last = std::move(items_->back());
            items_->pop_back();
        }
        return last;
    }

    // The n-th item from the front (1 is the front), not removed; nothing past the back.
    std::optional<T> GetFront(long long n = 1) const {
        CheckPosition(n);
        if (static_cast<unsigned long long>(n) > items_->size()) return std::nullopt;
        return (*items_)[static_cast<std::size_t>(n - 1)];
    }
    std::optional<T> GetBack(long long n = 1) const {
        CheckPosition(n);
        if (static_cast<unsigned long long>(n) > items_->size()) return std::nullopt;
        return (*items_)[items_->size() - static_cast<std::size_t>(n)];
    }

    // Above 0 counts from the front, below 0 from the back; 0 gives nothing.
    std::optional<T> At(long long i) const {
        if (i > 0) return GetFront(i);
        if (i < 0 && i != std::numeric_limits<long long>::min()) return GetBack(-i);
        return std::nullopt;
    }

    std::size_t GetSize() const { return items_->size(); }
    bool Empty() const { return items_->empty(); }
    const std::shared_ptr<Storage>& Items() const { return items_; }

private:
    static void CheckPosition(long long n) {
        if (n < 1) throw Error("Position must be a positive integer.");
    }

    std::shared_ptr<Storage> items_;
};

}  // namespace Vesk
