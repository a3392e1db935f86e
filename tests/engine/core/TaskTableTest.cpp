/*
 * Runs small coroutines through a TaskTable one ResumeAll pass at a time and checks, between
 * passes, what the table holds and what the coroutines have done. Start files a task under a name
 * without running its body; a pass then takes it to its next yield, its end or its error. Finished
 * tasks leave the table, while a failed one keeps its entry but is no longer live. The coroutines
 * report through pointers to locals of the test, so those locals must outlive the passes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/core/TaskTable.h"

namespace Vesk {
namespace {

// The increment comes before the yield, so `count` equals the resumes so far until it reaches
// `frames`. Ending takes one more resume: with 2 frames, the third pass leaves the loop.
Task Counter(int* count, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++*count;
        co_await Yield();
    }
}

// `name` is taken by value because the coroutine frame keeps the copy; a reference would dangle
// once the caller's temporary string is gone.
Task SelfRemoving(TaskTable* table, std::string name, std::vector<std::string>* trace) {
    trace->push_back(name + ":start");
    co_await Yield();
    trace->push_back(name + ":end");
    table->Remove(name);
    // Still running after its own entry is gone: the frame must stay valid until resume returns.
    trace->push_back(name + ":after-remove");
}

Task RemovesOther(TaskTable* table, std::string other) {
    table->Remove(other);
    co_return;
}

Task Failing() {
    co_await Yield();
    throw Error("boom");
}

BasicTask<int> Child(int* steps) {
    ++*steps;
    co_await Yield();
    ++*steps;
    co_await Yield();
    co_return 42;
}

Task Parent(int* steps, int* result) {
    *result = co_await Child(steps);
}

TEST(TaskTable, ReplacesByName) {
    TaskTable table;
    int a = 0, b = 0;
    table.Start("t", Counter(&a, 10));
    table.ResumeAll();
    table.Start("t", Counter(&b, 10));
    table.ResumeAll();
    // Had the first counter survived under the same name, `a` would be 2 after the second pass.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(table.Size(), 1u);
}

TEST(TaskTable, SelfRemovalKeepsFrameUntilResumeReturns) {
    TaskTable table;
    std::vector<std::string> trace;
    table.Start("self", SelfRemoving(&table, "self", &trace));
    table.ResumeAll();
    EXPECT_TRUE(table.Has("self"));
    table.ResumeAll();
    EXPECT_FALSE(table.Has("self"));
    EXPECT_EQ(trace, (std::vector<std::string>{"self:start", "self:end", "self:after-remove"}));
}

TEST(TaskTable, RemovalOfAnotherDuringPassSkipsIt) {
    TaskTable table;
    int count = 0;
    // Names are resumed in key order: "a" runs first and removes "b".
    table.Start("a", RemovesOther(&table, "b"));
    table.Start("b", Counter(&count, 5));
    table.ResumeAll();
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(table.Has("b"));
}

TEST(TaskTable, EndedTaskLeavesTable) {
    TaskTable table;
    int count = 0;
    table.Start("c", Counter(&count, 2));
    for (int i = 0; i < 5; ++i) table.ResumeAll();
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(table.Has("c"));
}

TEST(TaskTable, FailingTaskRaisesWithItsNameAndIsSkippedAfter) {
    TaskTable table;
    table.Start("bad", Failing());
    table.ResumeAll();
    try {
        table.ResumeAll();
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "(coroutine id: bad) boom");
    }
    EXPECT_TRUE(table.Has("bad"));
    EXPECT_FALSE(table.IsLive("bad"));
    EXPECT_NO_THROW(table.ResumeAll());
}

TEST(TaskTable, AwaitedChildYieldsWholeChainAndGivesResult) {
    TaskTable table;
    int steps = 0, result = 0;
    table.Start("p", Parent(&steps, &result));
    table.ResumeAll();
    EXPECT_EQ(steps, 1);
    table.ResumeAll();
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(result, 0);
    table.ResumeAll();
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(table.Has("p"));
}

TEST(TaskTable, YieldOutsideTaskDoesNothing) {
    int count = 0;
    Task t = Counter(&count, 3);
    // With no table driving it, the yields do not suspend, so one RunNow goes through the three
    // rounds to the end.
    t.RunNow();
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(t.Done());
}

TEST(TaskTable, WaitCountsFrameTime) {
    TaskTable table;
    int frames = 0;
    SetDelta(25);
    table.Start("w", WaitMs(100));
    // The bound of 100 turns a wait that never ends into a failed check instead of a hang.
    while (table.Has("w") && frames < 100) {
        table.ResumeAll();
        ++frames;
    }
    EXPECT_EQ(frames, 5);  // the first resume starts the wait, four frames of 25 ms end it
}

}  // namespace
}  // namespace Vesk
