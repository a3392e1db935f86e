/*
 * Checks how typed values are stored and converted, from a single Property through the ordered
 * PropertyContainer and the freely extensible PropertyObject to NativeNamespaces, which turns flat
 * function names into dotted ones. A Property settles its type when it is built and converts later
 * writes to it; the container relies on this when it assigns to an id it already has.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/meta/NativeNamespaces.h"
#include "engine/meta/PropertyContainer.h"
#include "engine/meta/PropertyObject.h"

namespace Vesk {
namespace {

TEST(Property, TypeFollowsTheValue) {
    struct Case {
        Value value;
        int askedType;
        int type;
        Value stored;
    };
    // The asked type matters just between number types: 3.7 asked as integer is cut to 3, but 2.5
    // asked as string stays a float and "hat" asked as integer stays a string. With no type asked,
    // a number becomes a float, even a whole one such as 3.
    const std::vector<Case> cases{
        {true, Property::TYPE_INVALID, Property::TYPE_BOOLEAN, true},
        {3, Property::TYPE_INVALID, Property::TYPE_FLOAT, 3},
        {3.7, Property::TYPE_INTEGER, Property::TYPE_INTEGER, 3},
        {2.5, Property::TYPE_STRING, Property::TYPE_FLOAT, 2.5},
        {"hat", Property::TYPE_INTEGER, Property::TYPE_STRING, "hat"},
    };
    for (const auto& c : cases) {
        Property p("p", c.value, c.askedType);
        EXPECT_EQ(p.GetType(), c.type) << c.value.ToString();
        EXPECT_EQ(p.GetValue(), c.stored) << c.value.ToString();
    }
    try {
        Property bad("p", Value());
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Invalid value type for Property constructor: nil (nil)");
    }
}

TEST(Property, ValueWritesKeepTheTypeAndInvalidKeepsNothing) {
    Property p("n", 1, Property::TYPE_INTEGER);
    // Writes are converted to the integer type: 4.9 is cut to 4 and the text "12" is parsed to 12.
    // Once the type is set to invalid, a write leaves nil.
    p.SetValue(4.9);
    EXPECT_EQ(p.GetValue(), Value(4));
    p.SetValue("12");
    EXPECT_EQ(p.GetValue(), Value(12));
    EXPECT_EQ(p.GetType(), Property::TYPE_INTEGER);
    p.SetType(Property::TYPE_INVALID);
    p.SetValue(5);
    EXPECT_TRUE(p.GetValue().IsNil());
}

TEST(PropertyContainer, IndexByPositionOrIdAssignInsertsOrUpdates) {
    PropertyContainer c;
    c.Assign("speed", 2);
    c.Assign("name", "runner");
    c.Assign("speed", "7");  // existing: converted to its type
    ASSERT_EQ(c.GetSize(), 2u);
    // Positions start at 1, so with two elements both 0 and 3 give null. The second write to
    // "speed" turned "7" into a number and kept its first place in the order.
    EXPECT_EQ(c.GetElementByIndex(1)->GetId(), "speed");
    EXPECT_EQ(c.GetElementByIndex(1)->GetValue(), Value(7));
    EXPECT_EQ(c.GetElementByIndex(3), nullptr);
    EXPECT_EQ(c.GetElementByIndex(0), nullptr);
    EXPECT_EQ(c.GetElementById("name")->GetValue(), Value("runner"));
    EXPECT_EQ(c.GetElementById("none"), nullptr);
    std::vector<std::string> order;
    for (const auto& p : c) order.push_back(p.GetId());
    EXPECT_EQ(order, (std::vector<std::string>{"speed", "name"}));
}

TEST(PropertyObject, UnhandledWritesBecomeMembersAndBoundClassIsKept) {
    PropertyObject o;
    EXPECT_TRUE(o.GetProperty("speed").IsNil());
    o.SetProperty("speed", 4);
    EXPECT_EQ(o.GetProperty("speed"), Value(4));
    // "BoundClass" has a place of its own and does not become a member, unlike "speed" above.
    o.SetProperty("BoundClass", "Vesk.Layer");
    EXPECT_EQ(o.GetBoundClass(), "Vesk.Layer");
    EXPECT_TRUE(o.GetMember("BoundClass").IsNil());
}

TEST(NativeNamespaces, KeysSplitIntoNamespacesAndFileOperationsTakeThePathRule) {
    NativeNamespaces ns;
    std::vector<std::string> seen;
    // Stands in for the host functions and notes the first argument as it arrives, after any path
    // rule was applied.
    auto record = [&seen](const std::vector<Value>& args) {
        seen.push_back(args.empty() ? "" : args[0].ToString());
        return std::vector<Value>{true};
    };
    // Underscores separate the namespaces, and a double one counts as a single separator. The
    // second argument is the path rule, which maps ":a" to "/save/a"; it is applied to the file
    // functions, while Analytics.SendEvent gets its text untouched.
    ns.Install({{"Util_FileSystem_FileExists", record},
                {"FileExists", record},
                {"XmlUtils__ReadXmlFile", record},
                {"Analytics_SendEvent", record}},
               [](const std::string& p) { return p.rfind(':', 0) == 0 ? "/save/" + p.substr(1) : p; });
    std::vector<Value> results;
    struct Case {
        std::string name;
        std::string argument;
        std::string received;
    };
    const std::vector<Case> cases{
        {"Util.FileSystem.FileExists", ":data.xml", "/save/data.xml"},
        {"FileExists", ":a", "/save/a"},
        {"XmlUtils.ReadXmlFile", "data/game/x.xml", "data/game/x.xml"},
        {"Analytics.SendEvent", ":not-a-path", ":not-a-path"},
    };
    for (const auto& c : cases) {
        seen.clear();
        ASSERT_TRUE(ns.Call(c.name, {c.argument}, results)) << c.name;
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], c.received) << c.name;
        EXPECT_EQ(results, std::vector<Value>{true});
    }
    // A known namespace without the operation and an unknown namespace both answer false. The
    // operation's bare name existing at the root does not help "Nowhere.FileExists".
    EXPECT_FALSE(ns.Call("Util.Missing", {}, results));
    EXPECT_FALSE(ns.Call("Nowhere.FileExists", {}, results));
    EXPECT_NE(ns.Find("Util.FileSystem"), nullptr);
}

}  // namespace
}  // namespace Vesk
