#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace Vesk {

// A list of values that equals another such list when some value of one equals some value of
// the other: AnyOf(platform) == AnyOf("Linux", "Windows", "Mac") tests membership. It is never
// equal to a plain value (the constructor is explicit, so no conversion sneaks in).
class AnyOfList {
public:
    explicit AnyOfList(std::vector<Value> values) : values_(std::move(values)) {}
    const std::vector<Value>& Values() const { return values_; }
    friend bool operator==(const AnyOfList& a, const AnyOfList& b);

private:
    std::vector<Value> values_;
};

template <class... Ts>
AnyOfList AnyOf(Ts&&... values) {
    return AnyOfList(std::vector<Value>{Value(std::forward<Ts>(values))...});
}

// The maximal non-empty runs of characters of `text` that are not in `separators`; empty fields
// vanish. A separator may be written escaped ("%." is a dot).
std::vector<std::string> Split(std::string_view text, std::string_view separators = ":");

// "2.0.3" -> 20003: each dot field reduced to its first run of digits, written with at least two
// digits, joined and read as one number. A field without digits counts as "00".
double VersionNumber(std::string_view versionText);

namespace Util {

// The constructor parameter convention: nothing, or a first argument that is nil, gives a new
// empty table; exactly one table gives that very table (defaults written into it reach the
// caller); anything else gives a list of the arguments.
TablePtr ParametersToTable(const std::vector<Value>& arguments);
inline TablePtr ParametersToTable() {
    return MakeTable();
}
inline TablePtr ParametersToTable(const TablePtr& table) {
    return table ? table : MakeTable();
}

// True when the file can be opened for reading (plain path: no save-folder rule, no search paths).
bool FileExists(const std::string& path);

// The value's text left-filled with "0" up to `length`; a length that is not a number raises
// "No target length given.".
std::string AddLeadingZeros(const Value& value, const Value& length);

// The number of entries of a table; anything else raises.
std::size_t GetTableSize(const Value& table);
bool IsKeyInCollection(const Value& key, const TablePtr& table);
// A new table with the same entries; a value that is not a table comes back unchanged.
Value ShallowTableCopy(const Value& value);
// Shuffles the list part in place (Fisher-Yates from the end, using the game's generator).
void ShuffleTable(const TablePtr& list);

// The entries of a table in sorted key order. Keys of the same kind compare directly, keys of
// different kinds by their text forms. A null table raises.
using KeyOrder = std::function<bool(const Value&, const Value&)>;
std::vector<Table::Entry> PairsByKeys(const TablePtr& table, const KeyOrder& order = {});

// The value at the end of a dotted path of names below `root`, or nil as soon as a step is
// missing; a path that is not a text raises.
Value GetField(const Value& path, const TablePtr& root);

// Sums `valueField` over `object` and the tables reached through `nextField`, stopping when the
// chain ends or `endCondition` returns false for an object.
double GetValueRecursively(const TablePtr& object, const std::string& valueField,
                           const std::string& nextField,
                           const std::function<bool(const TablePtr&)>& endCondition = {});

// Rounds half upwards: floor(n * 10^decimals + 0.5) / 10^decimals (2.5 -> 3, -2.5 -> -2). A text
// that reads as a number is accepted; anything else raises.
double RoundNumber(const Value& number, int decimals = 0);

// The game's random generator; seeded from the clock at start-up, by tests with a fixed seed.
std::mt19937& RandomGenerator();
void SeedRandom(std::uint32_t seed);
// A uniform integer from lo to hi, both included.
int RandomInt(int lo, int hi);

// `length` characters drawn uniformly from 0-9, A-Z and a-z.
std::string GetRandomString(int length = 4);

// The race time text "M:SS:CC", rounded to hundredths first with the carry into the minutes.
// A value that is not a number raises; negative and non-finite times read "0:00:00".
std::string SecondsToTimeString(const Value& seconds);
std::string SecondsToTimeString(double seconds);

// The coarse remaining-time text ("2 d", "1 h 2 min", "2 min 5 s", "42 s").
std::string SecondsToHourString(const Value& seconds, const std::string& secondWord = "s",
                                const std::string& minuteWord = "min", const std::string& hourWord = "h",
                                const std::string& dayWord = "d");

// The smaller of two race time texts, comparing minutes, seconds and hundredths as numbers (a
// missing or unreadable field counts as 99); nothing when they are equal.
std::optional<std::string> GetSmallerTimeString(const std::string& a, const std::string& b);

// Where the store's version of the app comes from: "2.0.3", or "" when the store gives none.
using StoreVersionSource = std::function<std::string()>;

struct AppVersionCheck {
    bool isLatest = false;    // the installed version is at least the store's
    bool storeKnown = false;  // the store answered with a version
};

// The store's version text as a version number, or nothing when it cannot be one: fewer than three
// dot-separated parts, a part that does not start with a digit, or more digits than a number holds
// exactly. The store's text comes from outside; a wrong number would offer or hide an update.
std::optional<double> StoreVersionNumber(std::string_view storeText);

// Compares the installed version number (`fennokVersion` of the save data) with the store's. A
// store text that reads as no version counts as no answer.
AppVersionCheck IsLatestAppVersion(const StoreVersionSource& storeVersion, double installedVersion);

}  // namespace Util
}  // namespace Vesk
