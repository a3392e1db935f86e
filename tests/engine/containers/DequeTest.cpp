/*
 * Checks Deque and Stack at their edges: what they return when empty, how positions count from
 * either end, and which arguments raise. A Deque built on a shared list works in that list, so the
 * first test watches both at once. Reads and pops that find nothing give nullopt, while a position
 * below one given to the front and back methods is an error.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/containers/Deque.h"
#include "engine/containers/Stack.h"
#include "engine/core/Error.h"

namespace Vesk {
namespace {

using StringDeque = Deque<std::string>;

std::shared_ptr<StringDeque::Storage> Abc() {
    return std::make_shared<StringDeque::Storage>(StringDeque::Storage{"a", "b", "c"});
}

TEST(Deque, WorksInTheMakersList) {
    auto list = Abc();
    StringDeque deque(list);
    EXPECT_EQ(deque.GetSize(), 3u);
    EXPECT_EQ(deque.At(1), "a");
    // Positive positions count from the front and negative ones from the back, so three elements
    // answer to 1 to 3 and -1 to -3. Zero and anything further out give nullopt.
    EXPECT_EQ(deque.At(-1), "c");
    EXPECT_EQ(deque.At(-3), "a");
    EXPECT_EQ(deque.At(0), std::nullopt);
    EXPECT_EQ(deque.At(4), std::nullopt);
    EXPECT_EQ(deque.At(-4), std::nullopt);

    EXPECT_EQ(deque.PopFront(), "a");
    EXPECT_EQ(*list, (StringDeque::Storage{"b", "c"}));  // gone from the maker's list too
    deque.PushFront("z");
    EXPECT_EQ(deque.GetFront(1), "z");
    EXPECT_EQ(list->front(), "z");
    deque.PushBack("y");
    EXPECT_EQ(deque.GetBack(), "y");
    EXPECT_EQ(deque.GetBack(2), "c");
    EXPECT_EQ(deque.GetFront(2), "b");
    EXPECT_EQ(deque.GetSize(), 4u);
}

TEST(Deque, PoppingPastTheEnd) {
    StringDeque two(std::vector<std::string>{"a", "b"});
    EXPECT_EQ(two.PopFront(5), "b");  // stops early, gives the last removed
    EXPECT_TRUE(two.Empty());
    EXPECT_EQ(two.PopFront(), std::nullopt);
    EXPECT_EQ(two.PopBack(3), std::nullopt);
    EXPECT_EQ(two.GetSize(), 0u);
    two.PushBack("again");
    EXPECT_EQ(two.GetFront(), "again");
    EXPECT_EQ(two.GetBack(), "again");

    StringDeque three(Abc());
    // Removes "c", then "b", and returns the last one removed; "a" remains.
    EXPECT_EQ(three.PopBack(2), "b");
    EXPECT_EQ(three.GetSize(), 1u);
    EXPECT_EQ(three.GetFront(), "a");

    StringDeque empty;
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_EQ(empty.GetFront(), std::nullopt);
    empty.PushFront("x");
    empty.PushFront("w");
    EXPECT_EQ(empty.At(1), "w");
    EXPECT_EQ(empty.At(2), "x");
}

TEST(Deque, PositionsBelowOneRaise) {
    StringDeque deque(Abc());
    // At takes zero and negative positions, but these four methods count from a fixed end and
    // refuse them.
    const std::function<void()> calls[] = {
        [&] { deque.GetFront(0); },
        [&] { deque.GetBack(-1); },
        [&] { deque.PopFront(0); },
        [&] { deque.PopBack(-2); },
    };
    for (const auto& call : calls) {
        try {
            call();
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // calls are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Position must be a positive integer.");
        }
    }
    EXPECT_EQ(deque.GetSize(), 3u);  // nothing was removed
}

TEST(Stack, PushPopBack) {
    Stack<double> stack;
    EXPECT_EQ(stack.PopBack(), std::nullopt);
    EXPECT_EQ(stack.Back(), std::nullopt);
    stack.Pop();  // nothing happens
    EXPECT_TRUE(stack.Empty());
    stack.PushBack(0.1);
    stack.PushBack(0.2);
    EXPECT_EQ(stack.Back(), 0.2);
    EXPECT_EQ(stack.Size(), 2u);
    stack.Pop();
    // Pop has already dropped 0.2, so 0.1 is the last value left.
    EXPECT_EQ(stack.PopBack(), 0.1);
    EXPECT_EQ(stack.PopBack(), std::nullopt);
    stack.PushBack(3);
    EXPECT_EQ(stack.Back(), 3);
}

}  // namespace
}  // namespace Vesk
