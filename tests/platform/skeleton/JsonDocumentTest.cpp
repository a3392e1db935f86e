/*
 * Holds JsonDocument to nlohmann::json as the reference reader. Texts both must take are parsed
 * twice, turned by the two Canonical overloads into one string form and compared; texts both must
 * refuse are checked for a refusal and a message that gives a line. A seeded run of damaged
 * skeleton texts tries the same agreement beyond the written lists. The later tests pin what that
 * comparison does not show: exact messages, member lookup, the depth limit and the words
 * SkeletonData::Parse puts around a reader error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SkeletonFixtures.h"
#include "platform/skeleton/JsonDocument.h"
#include "platform/skeleton/JsonValue.h"
#include "platform/skeleton/SkeletonData.h"

namespace Vesk::platform {
namespace {

// Seventeen significant digits tell any two different finite doubles apart, so equal text means
// equal values. The longest result, such as -1.7976931348623157e+308, has 24 characters and fits
// the buffer.
std::string Number(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);  // "-0" for minus zero
    return buffer;
}

// The length in front also keeps Canonical's separators unambiguous: a key "a=" gives 2:a=, so its
// equals sign can't be taken for the one before the value.
std::string Text(std::string_view text) {
    return std::to_string(text.size()) + ":" + std::string(text);
}

// One spelling of a value for both readers: members in the order they are walked, numbers as the
// double they read, strings with their length so that embedded zeros count.
std::string Canonical(const nlohmann::json& json) {
    switch (json.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return json.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            // Whole numbers go through double, the form the other overload compares.
            // 9007199254740993 therefore counts as 9007199254740992, and -0, which nlohmann stores
            // as an integer, as plain 0.
            return "n" + Number(json.get<double>());
        case nlohmann::json::value_t::string:
            return "s" + Text(json.get_ref<const std::string&>());
        case nlohmann::json::value_t::array: {
            std::string out = "[";
            for (const auto& element : json) out += Canonical(element) + ",";
            return out + "]";
        }
        case nlohmann::json::value_t::object: {
            std::string out = "{";
            // nlohmann keeps members sorted by key, and a repeated name keeps its last value.
            // {"b": 1, "a": 2, "b": 3} is spelled {1:a=n2,1:b=n3,}.
            for (auto it = json.begin(); it != json.end(); ++it)
                out += Text(it.key()) + "=" + Canonical(*it) + ",";
            return out + "}";
        }
        default:
            return "?";
    }
}

// Must spell every kind exactly as the overload above does, since the tests compare the two
// results as strings; a change to one needs the same change in the other.
std::string Canonical(JsonValue value) {
    switch (value.GetType()) {
        case JsonValue::Type::Null:
            return "null";
        case JsonValue::Type::Boolean:
            return value.Boolean() ? "true" : "false";
        case JsonValue::Type::Number:
            return "n" + Number(value.Number());
        case JsonValue::Type::String:
            return "s" + Text(value.Text());
        case JsonValue::Type::Array: {
            std::string out = "[";
            for (JsonValue element : value) out += Canonical(element) + ",";
            return out + "]";
        }
        case JsonValue::Type::Object: {
            std::string out = "{";
            // Walking by index gives the name along with the value. The index order itself is
            // under test: it has to be nlohmann's sorted order, with repeated names already
            // reduced to one.
            for (std::size_t i = 0; i < value.Size(); ++i)
                out += Text(value.Key(i)) + "=" + Canonical(value.At(i)) + ",";
            return out + "}";
        }
    }
    return "?";
}

std::string ManyMembers() {
    // More members than are put in order by insertion, backwards, with names given twice.
    std::string text = "{";
    // Writes k15 down to k0, then k44 down to k1, so k1 to k15 come twice and the later, smaller
    // number must win: k15 is 60 first and ends as 15. With "last" the object keeps 46 of 61
    // written members. Sorting is by bytes, so k10 comes before k2.
    for (int i = 60; i > 0; --i) text += "\"k" + std::to_string(i % 45) + "\": " + std::to_string(i) + ",";
    return text + "\"last\": true}";
}

TEST(JsonDocument, ReadsWhatNlohmannReadsTheSameWay) {
    // Some entries sit on an edge: 1e-400 underflows to 0 and is still taken, and
    // 18446744073709551616 is one past the largest 64-bit integer. The two texts with an explicit
    // length carry a zero byte, which nlohmann treats as the end of input, so whatever follows it
    // is ignored.
    const std::vector<std::string> documents = {
        "{}",
        "[]",
        "  \t\r\n[ 1 , [ ] , { } ]\n ",
        "0",
        "-0",
        "-0.0",
        "1E+2",
        "0.0e-0",
        "1.5e3",
        "-2.25",
        "3.141592653589793238462643",
        "1e-400",
        "4e-320",
        "9007199254740993",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "123456789012345678901234567890",
        "1.7976931348623157e308",
        "true",
        "false",
        "null",
        R"("")",
        R"("\"\\\/\b\f\n\r\t")",
        R"("a\u00e9\u4E2D\ud83d\ude00z")",
        R"("\u0000x")",
        "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x90\x8d\x88 \x7f\"",
        "\xef\xbb\xbf{\"a\": 1}",
        R"({"b": 1, "a": 2, "b": 3})",
        R"({"b": {"x": 1}, "a": [1, {"z": 0, "y": 1}], "b": [2]})",
        R"({"": 1, "a\u0000": 2, "a": 3, "A": 4, "\u00e9": 5, "z": 6})",
        R"([{"time": 0, "value": 12.5, "curve": [0.1, 2, 0.3, 4]}, {"time": 0.4}])",
        std::string("{\"a\": 1}\0", 9),
        std::string("[2] \0 and then anything", 24),
        ManyMembers(),
        std::string(testing::kTinyJson),
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        nlohmann::json expected;
        // Passing iterators hands over the whole string, embedded zero bytes included. The
        // assertion also proves that the entry belongs in this list.
        ASSERT_NO_THROW(expected = nlohmann::json::parse(text.begin(), text.end()));
        JsonDocument document;
        std::string error;
        ASSERT_TRUE(document.Parse(text, &error)) << error;
        EXPECT_EQ(Canonical(document.Root()), Canonical(expected));
    }
}

TEST(JsonDocument, RefusesWhatNlohmannRefuses) {
    // The number entries break the JSON grammar or overflow a double, the latter even without an
    // exponent, as in 1 followed by 400 zeros. The byte entries near the end cover stray, cut-off
    // and overlong UTF-8, an encoded surrogate and code points above U+10FFFF. A byte order mark
    // must be complete and have a value after it.
    const std::vector<std::string> documents = {
        "",
        " \n ",
        "{",
        "[1, 2",
        "[1,]",
        R"({"a": 1,})",
        R"({"a"})",
        R"({"a" 1})",
        "{a: 1}",
        "{'a': 1}",
        "[1 2]",
        "01",
        "-01",
        "1.",
        ".5",
        "+1",
        "-",
        "1e",
        "1e+",
        "0x10",
        "NaN",
        "Infinity",
        "-Infinity",
        "1e999",
        "-1e999",
        "1" + std::string(400, '0'),
        "tru",
        "nul",
        "truex",
        "True",
        "{} {}",
        "[1]x",
        std::string("\0", 1),
        std::string("\"a\0b\"", 5),
        "\"abc",
        "\"a\x01\"",
        "\"tab\there\"",
        R"("\x")",
        R"("\u12")",
        R"("\u12G4")",
        R"("\ud800")",
        R"("\ud800x")",
        R"("\ud800\u0041")",
        R"("\udc00")",
        "\"\xff\"",
        "\"\x80\"",
        "\"\xc0\x80\"",
        "\"\xc3\"",
        "\"\xe0\x80\x80\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xf5\x80\x80\x80\"",
        "\"\xe2\x82\"",
        "\xef\xbb{}",
        "\xef\xbb\xbf",
        "// note\n{}",
        "/* note */ {}",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        nlohmann::json refused;
        // The base exception type is needed because nlohmann reports bad syntax as parse_error but
        // 1e999 as out_of_range.
        EXPECT_THROW(refused = nlohmann::json::parse(text.begin(), text.end()), nlohmann::json::exception);
        JsonDocument document;
        std::string error;
        EXPECT_FALSE(document.Parse(text, &error));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; a miss gives npos.
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

// Seeded damage to a whole skeleton text: one byte changed, dropped or doubled at a time, each
// read by both readers, which must agree on taking it and on what it holds.
TEST(JsonDocument, AgreesWithNlohmannOnDamagedSkeletons) {
    const std::string original = testing::kTinyJson;
    // A braced list of char gets no terminator, so sizeof is the number of entries, 19, and the
    // '\0' in it is a real choice.
    const char replacements[] = {'"', '\\', '{', '}', '[',  ']',    ',',    ':',    '0',   '-',
                                 'e', '.',  ' ', 'u', '\0', '\x01', '\x7f', '\xc3', '\xff'};
    // The fixed seed and the wrapping 32-bit arithmetic make each run damage the text in the same
    // way, so a failure can be repeated.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after few steps, the last one simply
        // alternating, so they are shifted out before the modulo uses below.
        return seed >> 8;
    };
    int accepted = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = original;
        // Position, kind and replacement are drawn in this order from one sequence. Adding or
        // moving a draw changes the texts of all later rounds.
        const std::size_t at = next() % text.size();
        switch (next() % 3) {
            case 0:
                // The byte drawn may equal the one already there; the text then stays whole and
                // counts as accepted.
                text[at] = replacements[next() % sizeof replacements];
                break;
            case 1:
                text.erase(at, 1);
                break;
            default:
                text.insert(at, 1, text[at]);
                break;
        }
        SCOPED_TRACE(text);
        bool nlohmannTook = true;
        nlohmann::json expected;
        try {
            expected = nlohmann::json::parse(text.begin(), text.end());
        } catch (const nlohmann::json::exception&) {
            nlohmannTook = false;
        }
        JsonDocument document;
        std::string error;
        const bool took = document.Parse(text, &error);
        // Stops at the first disagreement, with the damaged text in the trace, and so before Root
        // is compared with a value nlohmann never produced.
        ASSERT_EQ(took, nlohmannTook) << error;
        if (took) {
            ASSERT_EQ(Canonical(document.Root()), Canonical(expected));
            ++accepted;
        } else {
            ++refused;
        }
    }
    // Both kinds were met, so both sides of the agreement were tried.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 100);
}

TEST(JsonDocument, MessagesSayWhereAndWhat) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Lines and columns count from 1. A bad literal is placed at its first character, the t in
    // column 8, while a text that ends early is placed one past its end: "[1, 2" has five
    // characters and reports column 6.
    const std::vector<Case> cases = {
        {"{\n  \"a\": tru\n}", "line 2, column 8: invalid literal"},
        {"[1, 2", "line 1, column 6: expected ',' or ']'"},
        {"[1, ", "line 1, column 5: unexpected end of text"},
        {"[1e999]", "line 1, column 2: number overflow parsing '1e999'"},
        {"\"\xff\"", "line 1, column 2: invalid UTF-8 in a string"},
        {R"("\ud800")", "line 1, column 8: a high surrogate without a low one after it"},
        {"{} x", "line 1, column 4: more text after the value"},
    };
    for (const Case& c : cases) {
        JsonDocument document;
        std::string error;
        EXPECT_FALSE(document.Parse(c.text, &error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(JsonDocument, LooksUpMembersAndSizesLikeTheOldReader) {
    JsonDocument document;
    std::string error;
    ASSERT_TRUE(document.Parse(R"({"list": [1, "two", null], "none": null, "word": "w", "obj": {"k": 1},
        "k01": 1, "k02": 2, "k03": 3, "k04": 4, "k05": 5, "k06": 6, "k07": 7, "k08": 8, "k09": 9})",
                               &error))
        << error;
    const JsonValue root = document.Root();
    // Four members with words for names and nine numbered ones.
    EXPECT_EQ(root.Size(), 13u);
    EXPECT_EQ(root.Find("list").Size(), 3u);
    EXPECT_EQ(root.Find("none").Size(), 0u);  // null counts none, any other single value one
    EXPECT_EQ(root.Find("word").Size(), 1u);
    EXPECT_TRUE(root.Find("none").IsNull());
    EXPECT_FALSE(root.Find("missing"));
    EXPECT_FALSE(root.Find("list").Find("k"));  // not an object
    // "k" exists only inside "obj" and is also the start of k01 to k09, so a lookup must neither
    // descend nor accept a partial name.
    EXPECT_FALSE(root.Find("k"));
    for (int i = 1; i <= 9; ++i) {
        const JsonValue member = root.Find("k0" + std::to_string(i));
        ASSERT_TRUE(member) << i;
        EXPECT_EQ(member.Number(), i);
    }
    // These names would sort directly before and after the run k01 to k09, where a search that is
    // off by one would return a neighbour.
    EXPECT_FALSE(root.Find("k00"));
    EXPECT_FALSE(root.Find("k10"));
    EXPECT_EQ(root.Find("list").At(1).Text(), "two");
    EXPECT_EQ(root.Find("obj").Find("k").Number(), 1);
}

TEST(JsonDocument, MinusZeroWrittenAsAWholeNumberHasNoSign) {
    JsonDocument document;
    std::string error;
    ASSERT_TRUE(document.Parse("[-0, -0.0, -0e0]", &error)) << error;
    // The sign bit is read directly because 0.0 == -0.0 holds. A fraction or an exponent makes the
    // number a floating one, which keeps its sign.
    EXPECT_FALSE(std::signbit(document.Root().At(0).Number()));
    EXPECT_TRUE(std::signbit(document.Root().At(1).Number()));
    EXPECT_TRUE(std::signbit(document.Root().At(2).Number()));
}

TEST(JsonDocument, NestingIsBoundedByTheCaller) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    JsonDocument document;
    std::string error;
    EXPECT_TRUE(document.Parse(nested(5), &error, 5)) << error;
    // The limit is inclusive: five levels pass with a limit of 5 and six do not. The same document
    // is parsed again afterwards, so a refusal must not spoil the next call.
    EXPECT_FALSE(document.Parse(nested(6), &error, 5));
    EXPECT_NE(error.find("nesting too deep"), std::string::npos) << error;
    EXPECT_TRUE(document.Parse(nested(JsonDocument::kDefaultMaxDepth), &error)) << error;
    EXPECT_FALSE(document.Parse(nested(JsonDocument::kDefaultMaxDepth + 1), &error));
}

// The skeleton reader keeps its own words around the document's: too deep wins over broken.
TEST(JsonDocument, SkeletonMessagesAroundTheReader) {
    struct Case {
        std::string text;
        const char* start;
    };
    // The depth check counts brackets past the point where reading stops. "{x" breaks at column 2,
    // yet 65 brackets after it still give the depth message, while one brace and 63 brackets make
    // 64, which is allowed, and the syntax error shows. The same holds behind a zero byte: with 63
    // brackets the reader sees just {} and finds no bones.
    const std::vector<Case> cases = {
        {"{\"bones\": [}", "not valid JSON: line 1, column 12: "},
        {"\xef\xbb\xbf{\"bones\": 5}", "\"bones\" is missing or empty"},
        {std::string(64, '[') + std::string(64, ']'), "the top level is not an object"},
        {std::string(65, '[') + std::string(65, ']'), "nesting deeper than 64"},
        {"{x" + std::string(65, '['), "nesting deeper than 64"},
        {"{x" + std::string(63, '['), "not valid JSON: line 1, column 2: "},
        {std::string("{}\0", 3) + std::string(65, '['), "nesting deeper than 64"},
        {std::string("{}\0", 3) + std::string(63, '['), "\"bones\" is missing or empty"},
    };
    std::string error;
    auto atlas = Atlas::Parse(testing::kTinyAtlas, &error);
    ASSERT_TRUE(atlas) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, a message left by the previous case could satisfy the check below.
        error.clear();
        EXPECT_FALSE(SkeletonData::Parse(c.text, atlas, 1, &error));
        EXPECT_EQ(error.rfind(c.start, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace Vesk::platform
