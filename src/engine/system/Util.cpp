/*
 * Holds helpers for texts, tables, random numbers, times and version numbers. Split() cuts the
 * input of both version parsers and of GetField(). ShuffleTable() and GetRandomString() draw
 * through RandomInt() from the one generator behind RandomGenerator(), so each draw moves the same
 * sequence on. IsLatestAppVersion() fetches the store's text, has StoreVersionNumber() turn it
 * into a number and compares that with the installed one.
 */
#include "engine/system/Util.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "engine/core/Frame.h"
#include "engine/core/Error.h"
#include "platform/Log.h"

namespace Vesk {

// Compares each pair until one matches. An empty list therefore equals nothing, not even itself,
// and two lists that both equal a third need not equal each other.
bool operator==(const AnyOfList& a, const AnyOfList& b) {
    for (const auto& x : a.values_)
        for (const auto& y : b.values_)
            if (x == y) return true;
    return false;
}

std::vector<std::string> Split(std::string_view text, std::string_view separators) {
    // "%x" names the character x itself; a trailing lone "%" is a plain percent sign.
    std::string set;
    for (std::size_t i = 0; i < separators.size(); ++i) {
        // The escape consumes two characters: "%." adds only the dot, and "%%" adds one percent
        // sign.
        if (separators[i] == '%' && i + 1 < separators.size()) {
            set.push_back(separators[++i]);
        } else {
            set.push_back(separators[i]);
        }
    }
    std::vector<std::string> fields;
    std::string current;
    for (char c : text) {
        if (set.find(c) != std::string::npos) {
            if (!current.empty()) fields.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next field
            // is collected.
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) fields.push_back(std::move(current));
    return fields;
}

double VersionNumber(std::string_view versionText) {
    std::string digits;
    for (const auto& field : Split(versionText, ".")) {
        std::string run;
        auto first = std::find_if(field.begin(), field.end(),
                                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        for (auto it = first; it != field.end() && std::isdigit(static_cast<unsigned char>(*it)); ++it)
            run.push_back(*it);
        while (run.size() < 2) run.insert(run.begin(), '0');
        // Padding keeps the fields aligned: "2.0.3" becomes "02", "00" and "03", joined to
        // "020003" and read as 20003. Runs longer than two digits are kept whole.
        digits += run;
    }
    if (digits.empty()) return 0;
    return std::strtod(digits.c_str(), nullptr);
}

namespace Util {

TablePtr ParametersToTable(const std::vector<Value>& arguments) {
    if (arguments.empty() || arguments.front().IsNil()) return MakeTable();
    if (arguments.size() == 1 && arguments.front().IsTable()) return arguments.front().AsTable();
    auto list = MakeTable();
    // Later nils keep their places, as positional arguments do.
    for (std::size_t i = 0; i < arguments.size(); ++i)
        list->Set(Value(static_cast<double>(i + 1)), arguments[i]);
    return list;
}

bool FileExists(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

std::string AddLeadingZeros(const Value& value, const Value& length) {
    if (!length.IsNumber()) throw Error("No target length given.");
    std::string text = value.ToString();
    const double target = length.AsNumber();
    // A huge target would only fill memory; no caller asks for more than a few digits.
    const double capped = std::min(target, 1024.0);
    while (static_cast<double>(text.size()) < capped) text.insert(text.begin(), '0');
    return text;
}

std::size_t GetTableSize(const Value& table) {
    if (!table.IsTable()) throw Error("Argument given to Util.GetTableSize() wasn't a table.");
    return table.AsTable()->Count();
}

bool IsKeyInCollection(const Value& key, const TablePtr& table) {
    return table && table->Has(key);
}

Value ShallowTableCopy(const Value& value) {
    if (!value.IsTable()) return value;
    auto copy = MakeTable();
    for (const auto& [k, v] : value.AsTable()->Entries()) copy->Set(k, v);
    return Value(copy);
}

void ShuffleTable(const TablePtr& list) {
    if (!list) return;
    // Positions count from 1. Each pass settles position i with an element drawn from 1 to i; i
    // itself is included, so an element may stay where it is. Lists shorter than two skip the
    // loop.
    for (std::size_t i = list->Length(); i >= 2; --i) {
        const auto j = static_cast<std::size_t>(RandomInt(1, static_cast<int>(i)));
        Value a = list->Get(Value(static_cast<double>(i)));
        Value b = list->Get(Value(static_cast<double>(j)));
        list->Set(Value(static_cast<double>(i)), b);
        list->Set(Value(static_cast<double>(j)), a);
    }
}

std::vector<Table::Entry> PairsByKeys(const TablePtr& table, const KeyOrder& order) {
    if (!table) throw Error("bad argument #1 to 'Util.PairsByKeys' (table expected, got nil)");
    auto entries = table->Entries();
    auto byDefault = [](const Value& a, const Value& b) {
        if (std::string_view(a.TypeName()) == b.TypeName()) return a < b;
        const auto ta = a.ToString();
        const auto tb = b.ToString();
        if (ta != tb) return ta < tb;
        return std::string_view(a.TypeName()) < b.TypeName();
    };
    // The sort is stable, so keys that a supplied `order` treats as equal keep their sequence from
    // Entries().
    std::stable_sort(entries.begin(), entries.end(), [&](const Table::Entry& a, const Table::Entry& b) {
        return order ? order(a.first, b.first) : byDefault(a.first, b.first);
    });
    return entries;
}

Value GetField(const Value& path, const TablePtr& root) {
    if (!path.IsText()) throw Error("Expected string as parameter #1 (`path`).");
    Value current{root};
    // Split() drops empty names, so "a..b" reads like "a.b" and an empty path gives back the root
    // value. Names are looked up as text keys, even when they look like numbers.
    for (const auto& name : Split(path.AsText(), ".")) {
        if (!current.IsTable()) return Value();
        current = current.AsTable()->Get(Value(name));
        if (current.IsNil()) return Value();
    }
    return current;
}

double GetValueRecursively(const TablePtr& object, const std::string& valueField,
                           const std::string& nextField,
                           const std::function<bool(const TablePtr&)>& endCondition) {
    if (!object || valueField.empty() || nextField.empty())
        throw Error("Invalid parameters to Util.GetValueRecursively().");
    double sum = 0;
    TablePtr current = object;
    // A chain that loops back on itself would never end; stop at the first object seen twice.
    std::vector<const Table*> seen;
    // The condition is tested before the object's value is added, so the object that fails it is
    // left out of the sum.
    while (current && (!endCondition || endCondition(current))) {
        // Values 1, 2 and 3 in a chain that returns to its first object add up to 6, with no
        // object counted twice.
        if (std::find(seen.begin(), seen.end(), current.get()) != seen.end()) break;
        seen.push_back(current.get());
        Value v = current->Get(Value(valueField));
        if (v.IsNil()) throw Error("Got nil value while recursing fields.");
        sum += v.AsNumber();
        // Only the link is followed here; a missing value in a visited object has already raised
        // above instead of counting as 0.
        current = current->GetTable(Value(nextField));
    }
    return sum;
}

double RoundNumber(const Value& number, int decimals) {
    double n = 0;
    if (number.IsNumber()) {
        n = number.AsNumber();
    } else if (!(number.IsText() && ParseNumber(number.AsText(), n))) {
        throw Error(std::string("Parameter `number` is not a number. Got type: `") + number.TypeName() + "`");
    }
    const double scale = std::pow(10.0, decimals);
    // With one decimal 1.25 becomes 12.5, then 13 after adding 0.5 and flooring, and finally 1.3.
    // Negative decimals round to the left of the point: 1234 with -2 gives 1200.
    return std::floor(n * scale + 0.5) / scale;
}

std::mt19937& RandomGenerator() {
    // Built and seeded on first use. SeedRandom() replaces the state of this same object, so
    // references to it stay valid and later draws follow the new seed.
    static std::mt19937 generator(RunSeed());
    return generator;
}

void SeedRandom(std::uint32_t seed) {
    RandomGenerator().seed(seed);
}

int RandomInt(int lo, int hi) {
    // The distribution requires its lower bound not to exceed the upper one, hence the swap.
    if (hi < lo) std::swap(lo, hi);
    return std::uniform_int_distribution<int>(lo, hi)(RandomGenerator());
}

std::string GetRandomString(int length) {
    static constexpr std::string_view kAlphabet =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string out;
    // 61 is the last index of the 62 characters, so it has to change together with the alphabet. A
    // length of 0 or less gives an empty text.
    for (int i = 0; i < length; ++i) out.push_back(kAlphabet[static_cast<std::size_t>(RandomInt(0, 61))]);
    return out;
}

std::string SecondsToTimeString(const Value& seconds) {
    if (!seconds.IsNumber())
        throw Error(std::string("Parameter `timeElapsed` is not a number. Got type: `") + seconds.TypeName() +
                    "`");
    return SecondsToTimeString(seconds.AsNumber());
}

std::string SecondsToTimeString(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return "0:00:00";
    // Fixed-point formatting rounds the stored value to the nearest hundredth; the whole
    // hundredths are then split, so a rounding up to 60 s carries into the minutes.
    char buf[64];
    // 59.996 is written as "60.00", which splits into minute 1, second 0 and hundredth 0 and reads
    // "1:00:00".
    std::snprintf(buf, sizeof buf, "%.2f", seconds);
    const std::string text = buf;
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    // Times beyond the range of whole numbers show only their minutes modulo 60 anyway.
    const long double wholeSeconds = std::strtold(whole.c_str(), nullptr);
    const long long cc = std::atoll(text.substr(dot + 1).c_str());
    const long long ss = static_cast<long long>(std::fmod(wholeSeconds, 60.0L));
    // Whole hours are dropped: 3725.5 s is 62 minutes and 5.5 seconds, and reads "2:05:50".
    const long long mm = static_cast<long long>(std::fmod(std::floor(wholeSeconds / 60.0L), 60.0L));
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", mm, ss, cc);
    return buf;
}

std::string SecondsToHourString(const Value& seconds, const std::string& secondWord,
                                const std::string& minuteWord, const std::string& hourWord,
                                const std::string& dayWord) {
    if (!seconds.IsNumber())
        throw Error(std::string("Parameter `timeElapsed` is not a number. Got type: `") + seconds.TypeName() +
                    "`");
    double t = seconds.AsNumber();
    if (!std::isfinite(t) || t < 0) t = 0;
    // The cap keeps the value inside the range of long long, where converting a larger double
    // would be undefined.
    const long long total = static_cast<long long>(std::min(std::floor(t), 9.0e15));
    const long long days = total / 86400;
    const long long hours = total / 3600 % 24;
    const long long minutes = total / 60 % 60;
    const long long secs = total % 60;
    auto n = [](long long v) { return std::to_string(v); };
    // A started day counts as a whole one: 90000 s is a day and an hour and reads "2 d".
    if (days >= 1) return n(days + 1) + " " + dayWord;
    if (hours >= 1 && minutes >= 1)
        return n(hours) + " " + hourWord + " " + n(minutes + 1) + " " + minuteWord;
    if (hours >= 1) return n(hours + 1) + " " + hourWord;
    // Below an hour nothing is rounded up, as the seconds are shown too: 125 s reads "2 min 5 s".
    if (minutes >= 1) return n(minutes) + " " + minuteWord + " " + n(secs) + " " + secondWord;
    return n(secs) + " " + secondWord;
}

std::optional<std::string> GetSmallerTimeString(const std::string& a, const std::string& b) {
    auto fields = [](const std::string& text) {
        // Fields are read by position, so an empty field keeps its place and counts as 99.
        std::vector<double> out(3, 99);
        std::size_t start = 0;
        // A short text leaves the later fields at 99, so "1:05" compares as 1, 5, 99 and loses to
        // "1:05:20". Anything after the third field is ignored.
        for (int i = 0; i < 3 && start <= text.size(); ++i) {
            const auto end = std::min(text.find(':', start), text.size());
            double v = 0;
            if (ParseNumber(text.substr(start, end - start), v)) out[static_cast<std::size_t>(i)] = v;
            start = end + 1;
        }
        return out;
    };
    const auto fa = fields(a);
    const auto fb = fields(b);
    // The first field that differs decides, so minutes outweigh seconds and "0:59:99" is smaller
    // than "1:00:00". Equality is numeric: "1:5:0" and "1:05:00" give nothing.
    for (std::size_t i = 0; i < 3; ++i) {
        if (fa[i] < fb[i]) return a;
        if (fb[i] < fa[i]) return b;
    }
    return std::nullopt;
}

std::optional<double> StoreVersionNumber(std::string_view storeText) {
    // Fields of up to six digits, fifteen in all: every such number is exact in a double.
    constexpr std::size_t kFieldDigits = 6, kAllDigits = 15;
    const std::vector<std::string> fields = Split(storeText, ".");
    if (fields.size() < 3) return std::nullopt;
    std::string digits;
    for (std::size_t i = 0; i < 3; ++i) {
        std::string run;
        for (char c : fields[i]) {
            // Digits count only at the start of a field: "3b" gives 3 while "b3" leaves the run
            // empty and refuses the text. VersionNumber() would take the 3 from both.
            if (!std::isdigit(static_cast<unsigned char>(c))) break;
            run.push_back(c);
        }
        if (run.empty() || run.size() > kFieldDigits) return std::nullopt;
        while (run.size() < 2) run.insert(run.begin(), '0');
        digits += run;
    }
    // Three fields of six digits would make eighteen, so the total needs its own limit.
    if (digits.size() > kAllDigits) return std::nullopt;
    return std::strtod(digits.c_str(), nullptr);
}

AppVersionCheck IsLatestAppVersion(const StoreVersionSource& storeVersion, double installedVersion) {
    const std::string store = storeVersion ? storeVersion() : std::string();
    Log("Store Version: " + store);
    Log("Local Version: " + FormatNumber(installedVersion));
    // No answer and an unreadable answer both return false for isLatest, so callers must look at
    // storeKnown before they take that as an outdated app.
    if (store.empty()) return {false, false};
    const std::optional<double> parsed = StoreVersionNumber(store);
    if (!parsed) {
        Log("Store Version unreadable: unknown");
        return {false, false};
    }
    const double storeNumber = *parsed;
    Log("-----------------------------______________________________");
    Log("Store Version: " + FormatNumber(storeNumber));
    Log("Local Version: " + FormatNumber(installedVersion));
    // Equal versions count as latest: 20003 installed against "2.0.3" gives true. The installed
    // number must use the same joined form as StoreVersionNumber().
    return {installedVersion >= storeNumber, true};
}

}  // namespace Util
}  // namespace Vesk
