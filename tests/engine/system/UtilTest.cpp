/*
 * Checks the general helpers: time and version texts, splitting, number formatting, table tools,
 * random strings, file checks and the store version comparison. Most tests walk a table of inputs
 * and expected results, and print the input when one fails. Expected errors go through ErrorOf,
 * which turns a thrown Error into its text so that the exact message can be compared. The random
 * tests seed the generator first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/system/Util.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// Catches only Error; an exception of another type passes through and fails the test. The marker
// text makes a call that did not throw show up plainly in the comparison.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(TimeText, RoundsToHundredthsWithCarry) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Rounding happens before the split into minutes and seconds, so 59.996 becomes 60.00 and then
    // "1:00:00", never "0:60:00". Hours are dropped: 3661.5 s is 1 h 1 min 1.5 s and shows as
    // "1:01:50", and 3599.999 rounds up to a full hour and shows zero. Negative input gives zero.
    const Case cases[] = {
        {0, "0:00:00"},        {7.5, "0:07:50"},      {65.25, "1:05:25"},  {59.9951, "1:00:00"},
        {59.996, "1:00:00"},   {60, "1:00:00"},       {59.994, "0:59:99"}, {119.996, "2:00:00"},
        {600, "10:00:00"},     {3599.999, "0:00:00"}, {3661.5, "1:01:50"}, {0.004, "0:00:00"},
        {0.005001, "0:00:01"}, {-3, "0:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(Util::SecondsToTimeString(c.seconds), c.text) << c.seconds;
    // 59.995 is stored just below the half hundredth, so fixed-point rounding keeps 59.99.
    EXPECT_EQ(Util::SecondsToTimeString(59.995), "0:59:99");
    // NaN is still of number type, so it gives zero here and does not raise as the non-numbers
    // below do.
    EXPECT_EQ(Util::SecondsToTimeString(std::numeric_limits<double>::quiet_NaN()), "0:00:00");
}

TEST(TimeText, NonNumberRaisesWithType) {
    // Text is refused even when it reads as a number, unlike in RoundNumber, which accepts "1.25".
    EXPECT_EQ(ErrorOf([] { Util::SecondsToTimeString(Value("12")); }),
              "Parameter `timeElapsed` is not a number. Got type: `string`");
    EXPECT_EQ(ErrorOf([] { Util::SecondsToTimeString(Value()); }),
              "Parameter `timeElapsed` is not a number. Got type: `nil`");
    EXPECT_EQ(Util::SecondsToTimeString(Value(7.5)), "0:07:50");
}

TEST(TimeText, HourStrings) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Below an hour the figures are exact. Above it the last unit shown is counted one up: 3700 s
    // is 1 h 1 min 40 s and gives "1 h 2 min", while 3600 s and 7230 s have no whole minute past
    // the hour and give "2 h" and "3 h". Exactly one day gives "2 d".
    const Case cases[] = {
        {90061, "2 d"}, {3700, "1 h 2 min"}, {7230, "3 h"}, {125, "2 min 5 s"}, {42, "42 s"},
        {0, "0 s"},     {86400, "2 d"},      {3600, "2 h"}, {60, "1 min 0 s"},
    };
    for (const auto& c : cases) EXPECT_EQ(Util::SecondsToHourString(Value(c.seconds)), c.text) << c.seconds;
    // The first unit argument names the seconds and the second the minutes.
    EXPECT_EQ(Util::SecondsToHourString(Value(125), "sek", "min", "t", "pv"), "2 min 5 sek");
    EXPECT_EQ(ErrorOf([] { Util::SecondsToHourString(Value(true)); }),
              "Parameter `timeElapsed` is not a number. Got type: `boolean`");
}

TEST(TimeText, SmallerOfTwo) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<std::string> smaller;
    };
    // Equal times have no smaller one, so the result is empty. An empty text loses to any time on
    // the other side. In "0:x:00" the middle field counts as 99, which makes 98 the smaller.
    const Case cases[] = {
        {"1:02:50", "0:59:99", "0:59:99"},    {"0:59:99", "1:02:50", "0:59:99"},
        {"1:02:50", "1:02:50", std::nullopt}, {"", "0:10:00", "0:10:00"},
        {"0:10:00", "", "0:10:00"},           {"0:10:01", "0:10:00", "0:10:00"},
        {"0:x:00", "0:98:00", "0:98:00"},    // unreadable counts as 99
        {"10:00:00", "9:59:99", "9:59:99"},  // numbers, not texts
    };
    for (const auto& c : cases)
        EXPECT_EQ(Util::GetSmallerTimeString(c.a, c.b), c.smaller) << c.a << " vs " << c.b;
}

TEST(Split, MaximalNonEmptyRuns) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* separators;
        V fields;
    };
    // The separators form a set of characters, so ": " splits at a colon or a space. Runs of
    // separators, also at either end, produce no empty fields. A "%" before another character does
    // not disturb the split, and on its own it is a separator itself.
    const Case cases[] = {
        {"2.0.3", ".", {"2", "0", "3"}},
        {"2.0.3", "%.", {"2", "0", "3"}},
        {"  a  b c ", " ", {"a", "b", "c"}},
        {"", ":", {}},
        {":::", ":", {}},
        {"a::b:", ":", {"a", "b"}},
        {"a:b c", ": ", {"a", "b", "c"}},
        {"50%off", "%", {"50", "off"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Split(c.text, c.separators), c.fields) << c.text;
    EXPECT_EQ(Split("x:y"), (V{"x", "y"}));  // ":" by default
}

TEST(VersionNumber, DigitsOfEachField) {
    struct Case {
        const char* text;
        double number;
    };
    // Each field gives its digits, and the later ones are padded to two places: "1.123.4" joins 1,
    // 123 and 04 into 112304. A leading "v" and suffixes such as "-rc1" are left out. Incomplete
    // texts still give a number: "2..3" has the fields 2 and 3, hence 203, and text without digits
    // gives 0. StoreVersionNumber refuses such texts.
    const Case cases[] = {
        {"2.0.3", 20003},  {"2.0.3dev", 20003},  {"3dev", 3}, {"2.10.0", 21000}, {"1.123.4", 112304},
        {"v2.1.7", 20107}, {"2.0.3-rc1", 20003}, {"", 0},     {"dev", 0},        {"2..3", 203},
    };
    for (const auto& c : cases) EXPECT_EQ(VersionNumber(c.text), c.number) << c.text;
}

TEST(AnyOf, EqualWhenAnyValueMatches) {
    // Equality here means that the two lists share a value, so it is not transitive: two different
    // names can each equal the same longer list. An empty list shares nothing. Integers and
    // doubles compare as numbers.
    EXPECT_TRUE(AnyOf("Linux") == AnyOf("Linux", "Windows", "Mac"));
    EXPECT_TRUE(AnyOf("Mac", "iPad") == AnyOf("Linux", "Windows", "Mac"));
    EXPECT_FALSE(AnyOf("Android") == AnyOf("Linux", "Windows", "Mac"));
    EXPECT_FALSE(AnyOf() == AnyOf("Linux"));
    EXPECT_TRUE(AnyOf(1, "x") == AnyOf(2.0, 1.0));
    EXPECT_FALSE(AnyOf("1") == AnyOf(1));  // kinds differ
}

TEST(ParametersToTable, SharesASingleTable) {
    auto caller = Table::Make({{"x", 1}});
    auto params = Util::ParametersToTable(caller);
    EXPECT_EQ(params, caller);
    // The table is handed back itself, not copied, so a write to it is visible to the caller.
    params->Set("y", 2);  // a default written by a constructor
    EXPECT_EQ(caller->GetNumber("y"), 2);
    EXPECT_EQ(Util::ParametersToTable(std::vector<Value>{Value(caller)}), caller);

    auto none = Util::ParametersToTable();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->Empty());
    EXPECT_TRUE(Util::ParametersToTable(TablePtr{})->Empty());
    // A list that begins with nil gives an empty table; the 3 after it is not taken over.
    EXPECT_TRUE(Util::ParametersToTable(std::vector<Value>{Value(), Value(3)})->Empty());

    // Several values become a list counted from 1. A table among them is then an ordinary element
    // and stays the same object.
    auto list = Util::ParametersToTable(std::vector<Value>{Value(1), Value("a"), Value(caller)});
    ASSERT_EQ(list->Length(), 3u);
    EXPECT_EQ(list->Get(1), Value(1));
    EXPECT_EQ(list->Get(2), Value("a"));
    EXPECT_EQ(list->Get(3), Value(caller));
}

TEST(Util, LeadingZeros) {
    // The length is a minimum: 123 is not cut to two digits. The value may be given as text, the
    // length may not, so "2" and nil raise the same error.
    EXPECT_EQ(Util::AddLeadingZeros(7, 2), "07");
    EXPECT_EQ(Util::AddLeadingZeros(123, 2), "123");
    EXPECT_EQ(Util::AddLeadingZeros("5", 3), "005");
    EXPECT_EQ(Util::AddLeadingZeros(7, 0), "7");
    EXPECT_EQ(ErrorOf([] { Util::AddLeadingZeros(7, "2"); }), "No target length given.");
    EXPECT_EQ(ErrorOf([] { Util::AddLeadingZeros(7, Value()); }), "No target length given.");
}

TEST(Util, RoundHalfUp) {
    struct Case {
        Value n;
        int decimals;
        double result;
    };
    // Halves go up towards positive infinity, not away from zero: 2.5 gives 3, but -2.5 gives -2.
    // With one decimal, 1.25 is scaled to 12.5, rounded to 13 and scaled back to 1.3. The sign of
    // the zero from -0.4 is not really tested, as the comparison treats 0 and -0 as equal.
    const Case cases[] = {
        {12.5, 0, 13},  {2.5, 0, 3}, {-2.5, 0, -2},   {"1.25", 1, 1.3},
        {1.24, 1, 1.2}, {7, 0, 7},   {-0.4, 0, -0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Util::RoundNumber(c.n, c.decimals), c.result) << c.n.ToString();
    EXPECT_THROW(Util::RoundNumber(Value("abc")), Error);
    EXPECT_THROW(Util::RoundNumber(Value()), Error);
}

TEST(Util, TableTools) {
    auto t = Table::Make({{"a", 1}, {"b", 2}});
    // The appended value takes key 1, so the size counts two named keys and one list entry, and
    // key 1 is found below.
    t->Append("first");
    EXPECT_EQ(Util::GetTableSize(Value(t)), 3u);
    EXPECT_EQ(ErrorOf([] { Util::GetTableSize(Value(3)); }),
              "Argument given to Util.GetTableSize() wasn't a table.");
    EXPECT_TRUE(Util::IsKeyInCollection("a", t));
    EXPECT_TRUE(Util::IsKeyInCollection(1, t));
    EXPECT_FALSE(Util::IsKeyInCollection("c", t));
    // A null collection holds no keys and does not raise.
    EXPECT_FALSE(Util::IsKeyInCollection("a", nullptr));

    auto nested = MakeTable();
    t->Set("n", nested);
    Value copy = Util::ShallowTableCopy(Value(t));
    ASSERT_TRUE(copy.IsTable());
    EXPECT_NE(copy.AsTable(), t);
    // Has to come before the write to the copy below, which makes the two tables differ.
    EXPECT_TRUE(Table::DeepEqual(copy.AsTable(), t));
    EXPECT_EQ(copy.AsTable()->GetTable("n"), nested);  // shallow: nested table shared
    copy.AsTable()->Set("a", 9);
    EXPECT_EQ(t->GetNumber("a"), 1);
    // A value that is not a table comes back as it is.
    EXPECT_EQ(Util::ShallowTableCopy(Value("x")), Value("x"));
}

TEST(Util, PairsByKeysSortsMixedKeys) {
    auto t = Table::Make({{"b", 1}, {"a", 2}});
    t->Set(10, "ten");
    t->Set(2, "two");
    std::vector<std::string> keys;
    for (const auto& [k, v] : Util::PairsByKeys(t)) keys.push_back(k.ToString());
    // Numbers among themselves by value (2 before 10), across kinds by text form.
    EXPECT_EQ(keys, (std::vector<std::string>{"2", "10", "a", "b"}));

    std::vector<std::string> reversed;
    // The comparison swaps its operands, which turns the order round.
    for (const auto& [k, v] : Util::PairsByKeys(Table::Make({{"a", 1}, {"c", 2}, {"b", 3}}),
                                                [](const Value&x, const Value&y) { return y < x; }))
        reversed.push_back(k.AsText());
    EXPECT_EQ(reversed, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(ErrorOf([] { Util::PairsByKeys(nullptr); }),
              "bad argument #1 to 'Util.PairsByKeys' (table expected, got nil)");
}

TEST(Util, GetFieldFollowsDottedPath) {
    auto root = Table::Make({{"Vesk", Table::Make({{"Manager", Table::Make({{"id", "m"}})}})}});
    EXPECT_EQ(Util::GetField("Vesk.Manager.id", root), Value("m"));
    // The walk ends with nil both at a missing key and when a step would go into something other
    // than a table, such as the text stored under "id".
    EXPECT_TRUE(Util::GetField("Vesk.Missing.id", root).IsNil());
    EXPECT_TRUE(Util::GetField("Vesk.Manager.id.deeper", root).IsNil());
    EXPECT_EQ(ErrorOf([&] { Util::GetField(Value(1), root); }), "Expected string as parameter #1 (`path`).");
}

TEST(Util, ValueRecursivelySumsUpTheChain) {
    auto top = Table::Make({{"x", 1}});
    auto middle = Table::Make({{"x", 2}, {"parent", top}});
    auto leaf = Table::Make({{"x", 4}, {"parent", middle}});
    // The field is summed from the leaf upwards: 4 + 2 + 1 = 7. The condition in the next check
    // turns down `top`, leaving 6.
    EXPECT_EQ(Util::GetValueRecursively(leaf, "x", "parent"), 7);
    EXPECT_EQ(Util::GetValueRecursively(leaf, "x", "parent", [&](const TablePtr& t) { return t != top; }), 6);
    EXPECT_EQ(ErrorOf([] { Util::GetValueRecursively(nullptr, "x", "parent"); }),
              "Invalid parameters to Util.GetValueRecursively().");
    // A table in the chain without the field raises an error; it does not count as zero.
    middle->Remove("x");
    EXPECT_EQ(ErrorOf([&] { Util::GetValueRecursively(leaf, "x", "parent"); }),
              "Got nil value while recursing fields.");
    // A loop in the chain ends instead of hanging.
    middle->Set("x", 2);
    // The chain now leads from top back to leaf. The sum stays 7 because each table is counted
    // once.
    top->Set("parent", leaf);
    EXPECT_EQ(Util::GetValueRecursively(leaf, "x", "parent"), 7);
    top->Remove("parent");  // break the reference cycle
}

TEST(Util, RandomStringsAndShuffle) {
    // A fixed seed is meant to keep the statistical checks below repeatable from run to run.
    Util::SeedRandom(1234);
    EXPECT_EQ(Util::GetRandomString().size(), 4u);
    EXPECT_EQ(Util::GetRandomString(0), "");
    std::set<char> seen;
    for (int i = 0; i < 200; ++i)
        for (char c : Util::GetRandomString(16)) {
            // The cast is needed because isalnum is undefined for negative char values.
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
            seen.insert(c);
        }
    // 26 capitals, 26 small letters and 10 digits make 62. Each is expected about 52 times in 3200
    // draws, so a missing one points to a wrong range.
    EXPECT_EQ(seen.size(), 62u);  // 3200 draws reach every character

    auto list = Table::List({1, 2, 3, 4, 5, 6});
    Util::ShuffleTable(list);
    // A multiset ignores the order but keeps repeats, so a lost or doubled element would show.
    std::multiset<double> items;
    for (const auto& v : list->ListPart()) items.insert(v.AsNumber());
    EXPECT_EQ(items, (std::multiset<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(list->Length(), 6u);
    // Every element reaches every place over many shuffles.
    std::set<std::pair<double, int>> placed;
    for (int round = 0; round < 200; ++round) {
        Util::ShuffleTable(list);
        for (int i = 0; i < 6; ++i)
            placed.insert({list->ListPart()[static_cast<std::size_t>(i)].AsNumber(), i});
    }
    // Six elements in six places make 36 pairs. With an even shuffle each comes up about 33 times
    // in 200 rounds.
    EXPECT_EQ(placed.size(), 36u);
}

TEST(Util, FileExistsOnPlainPaths) {
    testing::TempDir dir;
    const auto file = (dir.Path() / "a.txt").string();
    EXPECT_FALSE(Util::FileExists(file));
    // The temporary stream creates the file and closes it within this statement.
    std::ofstream(file) << "x";
    EXPECT_TRUE(Util::FileExists(file));
    EXPECT_FALSE(Util::FileExists(""));
}

TEST(Util, LatestAppVersion) {
    struct Case {
        const char* store;
        double installed;
        bool latest;
        bool known;
    };
    // An installed version newer than the store's also counts as latest, as with "2.0.2" against
    // 20003. The installed number is the same in each case because the expected "Local Version"
    // line below spells it out.
    const Case cases[] = {
        {"2.0.4", 20003, false, true}, {"2.0.3", 20003, true, true},  {"2.0.2", 20003, true, true},
        {"", 20003, false, false},     {"2.1.0", 20003, false, true},
    };
    for (const auto& c : cases) {
        testing::LogCapture log;
        auto check = Util::IsLatestAppVersion([&] { return std::string(c.store); }, c.installed);
        EXPECT_EQ(check.isLatest, c.latest) << c.store;
        EXPECT_EQ(check.storeKnown, c.known) << c.store;
        // Ends the test when lines are missing, before the first two are read by index.
        ASSERT_GE(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[0], std::string("Store Version: ") + c.store);
        EXPECT_EQ(log.Lines()[1], "Local Version: 20003");
        // The divider line is logged only when the store's version could be read.
        EXPECT_EQ(log.Contains("-----------------------------______________________________"), c.known);
    }
    // With no function to ask for the store's text, the version is simply unknown.
    EXPECT_FALSE(Util::IsLatestAppVersion({}, 20003).storeKnown);
}

}  // namespace
}  // namespace Vesk
