#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Vesk {

class Table;
using TablePtr = std::shared_ptr<Table>;

// A dynamic value: nil, boolean, number (double), text or table (shared, compared by identity).
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int n) : v_(static_cast<double>(n)) {}
    Value(long n) : v_(static_cast<double>(n)) {}
    Value(long long n) : v_(static_cast<double>(n)) {}
    Value(unsigned n) : v_(static_cast<double>(n)) {}
    Value(unsigned long n) : v_(static_cast<double>(n)) {}
    Value(unsigned long long n) : v_(static_cast<double>(n)) {}
    Value(double n) : v_(n) {}
    Value(float n) : v_(static_cast<double>(n)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(TablePtr t);

    bool IsNil() const { return v_.index() == 0; }
    bool IsBool() const { return v_.index() == 1; }
    bool IsNumber() const { return v_.index() == 2; }
    bool IsText() const { return v_.index() == 3; }
    bool IsTable() const { return v_.index() == 4; }

    // Typed reads; a value of another kind gives the fallback.
    bool AsBool(bool fallback = false) const { return IsBool() ? std::get<1>(v_) : fallback; }
    double AsNumber(double fallback = 0) const { return IsNumber() ? std::get<2>(v_) : fallback; }
    const std::string& AsText() const;
    std::string AsText(std::string_view fallback) const { return IsText() ? std::get<3>(v_) : std::string(fallback); }
    const TablePtr& AsTable() const;

    // Truth as scripts see it: nil and false are false, everything else true.
    bool Truthy() const { return !(IsNil() || (IsBool() && !std::get<1>(v_))); }

    // "nil", "boolean", "number", "string" or "table".
    const char* TypeName() const;
    // A short printable form (numbers with up to 14 significant digits).
    std::string ToString() const;

    friend bool operator==(const Value& a, const Value& b);
    friend bool operator<(const Value& a, const Value& b);

private:
    std::variant<std::monostate, bool, double, std::string, TablePtr> v_;
};

// Number formatting shared by the log, the XML table format and the race texts: at most 14
// significant digits, no trailing zeros, exponent form only for exponents below -4 or from 14 on.
std::string FormatNumber(double n);

// Reads a whole text as a number the way scripts do (leading/trailing blanks allowed, decimal,
// exponent or hexadecimal form); returns false when the text is not a number.
bool ParseNumber(std::string_view text, double& out);

// A table with a list part (keys 1..n) and a keyed part, held by shared_ptr.
class Table : public std::enable_shared_from_this<Table> {
public:
    using Entry = std::pair<Value, Value>;

    static TablePtr Make();
    static TablePtr Make(std::initializer_list<Entry> entries);
    static TablePtr List(std::initializer_list<Value> items);

    Value Get(const Value& key) const;
    // Setting nil removes the entry; a nil or NaN key is ignored.
    void Set(const Value& key, Value value);
    bool Has(const Value& key) const { return !Get(key).IsNil(); }
    void Remove(const Value& key) { Set(key, Value()); }

    // Typed reads with fallbacks.
    double GetNumber(const Value& key, double fallback = 0) const { return Get(key).AsNumber(fallback); }
    std::string GetText(const Value& key, std::string_view fallback = "") const { return Get(key).AsText(fallback); }
    bool GetBool(const Value& key, bool fallback = false) const { return Get(key).AsBool(fallback); }
    // The nested table under the key, or null.
    TablePtr GetTable(const Value& key) const;
    // The nested table under the key, created when missing or not a table.
    TablePtr Ensure(const Value& key);

    // The list part.
    std::size_t Length() const { return list_.size(); }
    void Append(Value value);
    const std::vector<Value>& ListPart() const { return list_; }
    void Insert(std::size_t position, Value value);  // 1-based, like table.insert
    Value RemoveAt(std::size_t position);            // 1-based, like table.remove

    // Every entry: the list part in order (keys 1..n), then the keyed part in key order.
    std::vector<Entry> Entries() const;
    std::size_t Count() const { return list_.size() + map_.size(); }
    bool Empty() const { return list_.empty() && map_.empty(); }
    void Clear();

    // A copy of this table whose nested tables are copied too.
    TablePtr DeepCopy() const;
    // Equal keys and values, nested tables compared the same way.
    static bool DeepEqual(const TablePtr& a, const TablePtr& b);

private:
    std::vector<Value> list_;
    std::map<Value, Value> map_;
};

inline TablePtr MakeTable() { return Table::Make(); }

}  // namespace Vesk
