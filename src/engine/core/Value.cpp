/*
 * Implements dynamically typed values and the tables that hold them. Set keeps keys 1 to n
 * unbroken in list_ and puts other keys in map_, moving entries between the two as gaps open or
 * close, while Get uses ListIndex to choose which part to read. Entries flattens both parts into
 * pairs, which DeepCopy feeds back through Set and DeepEqual looks up through Get.
 */
#include "engine/core/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "engine/core/Error.h"

namespace Vesk {

Value::Value(TablePtr t) {
    // A null pointer stores no table, so the value stays nil.
    if (t) v_ = std::move(t);
}

const std::string& Value::AsText() const {
    static const std::string empty;
    return IsText() ? std::get<3>(v_) : empty;
}

const TablePtr& Value::AsTable() const {
    static const TablePtr none;
    // The shared null lets callers such as GetTable ask for a table without checking the type
    // first; std::get would throw on a mismatch.
    return IsTable() ? std::get<4>(v_) : none;
}

const char* Value::TypeName() const {
    switch (v_.index()) {
        case 0: return "nil";
        case 1: return "boolean";
        case 2: return "number";
        case 3: return "string";
        default: return "table";
    }
}

std::string Value::ToString() const {
    switch (v_.index()) {
        case 0: return "nil";
        case 1: return std::get<1>(v_) ? "true" : "false";
        case 2: return FormatNumber(std::get<2>(v_));
        case 3: return std::get<3>(v_);
        default: {
            char buf[48];
            std::snprintf(buf, sizeof buf, "table: %p", static_cast<const void*>(std::get<4>(v_).get()));
            return buf;
        }
    }
}

bool operator==(const Value& a, const Value& b) {
    if (a.v_.index() != b.v_.index()) return false;
    switch (a.v_.index()) {
        case 0: return true;
        case 1: return std::get<1>(a.v_) == std::get<1>(b.v_);
        case 2: return std::get<2>(a.v_) == std::get<2>(b.v_);
        case 3: return std::get<3>(a.v_) == std::get<3>(b.v_);
        default: return std::get<4>(a.v_) == std::get<4>(b.v_);
    }
}

bool operator<(const Value& a, const Value& b) {
    // Different types order by their index: nil, boolean, number, string, table.
    if (a.v_.index() != b.v_.index()) return a.v_.index() < b.v_.index();
    switch (a.v_.index()) {
        case 0: return false;
        case 1: return std::get<1>(a.v_) < std::get<1>(b.v_);
        case 2: return std::get<2>(a.v_) < std::get<2>(b.v_);
        case 3: return std::get<3>(a.v_) < std::get<3>(b.v_);
        // Orders tables by identity, not content, in line with operator==, which compares the
        // pointers.
        default: return std::get<4>(a.v_).owner_before(std::get<4>(b.v_));
    }
}

std::string FormatNumber(double n) {
    if (std::isnan(n)) return n > 0 ? "nan" : "-nan";
    if (std::isinf(n)) return n > 0 ? "inf" : "-inf";
    char buf[64];
    // Fourteen significant digits hide rounding noise: 3.0 prints as "3" and 0.1 + 0.2 as "0.3".
    std::snprintf(buf, sizeof buf, "%.14g", n);
    return buf;
}

bool ParseNumber(std::string_view text, double& out) {
    std::string s(text);
    const char* begin = s.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r' || *begin == '\f' || *begin == '\v')
        ++begin;
    if (*begin == '\0') return false;
    // strtod accepts "inf" and "nan", which scripts do not read as numbers.
    const char* p = begin;
    if (*p == '+' || *p == '-') ++p;
    // Only the first character after the sign is checked here, so "-.5" goes on to strtod, and so
    // does "0x10", which it reads as 16.
    if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.')) return false;
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    if (end == begin) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r' || *end == '\f' || *end == '\v') ++end;
    // Only white space may follow the number: "12 " is accepted, while "12px" fails and leaves out
    // unchanged.
    if (*end != '\0') return false;
    out = v;
    return true;
}

namespace {
// The 1-based list index a key stands for, or 0.
std::size_t ListIndex(const Value& key) {
    if (!key.IsNumber()) return 0;
    double d = key.AsNumber();
    // Fractions, zero and negatives are not list indexes: 2.0 gives 2, 2.5 gives 0. The upper
    // bound keeps the cast below within range.
    if (d < 1 || d > 1e15 || std::floor(d) != d) return 0;
    return static_cast<std::size_t>(d);
}
}  // namespace

TablePtr Table::Make() { return std::make_shared<Table>(); }

TablePtr Table::Make(std::initializer_list<Entry> entries) {
    auto t = Make();
    for (const auto& [k, v] : entries) t->Set(k, v);
    return t;
}

TablePtr Table::List(std::initializer_list<Value> items) {
    auto t = Make();
    // Appending nil adds nothing, so the items after a nil close up: 1, nil, 3 becomes a list of
    // two.
    for (const auto& v : items) t->Append(v);
    return t;
}

Value Table::Get(const Value& key) const {
    if (std::size_t i = ListIndex(key); i >= 1 && i <= list_.size()) return list_[i - 1];
    auto it = map_.find(key);
    return it == map_.end() ? Value() : it->second;
}

void Table::Set(const Value& key, Value value) {
    // Nil and NaN are refused as keys; NaN compares false with everything, which would break an
    // ordered lookup.
    if (key.IsNil() || (key.IsNumber() && std::isnan(key.AsNumber()))) return;
    std::size_t i = ListIndex(key);
    if (i >= 1 && i <= list_.size()) {
        if (!value.IsNil()) {
            list_[i - 1] = std::move(value);
            return;
        }
        // A hole: the tail moves to the keyed part so the list stays unbroken.
        for (std::size_t j = i + 1; j <= list_.size(); ++j) map_[Value(static_cast<double>(j))] = list_[j - 1];
        // Shrinks only after the tail has been saved: clearing key 2 of {a, b, c} moves c to key 3
        // of map_ and leaves {a} in the list.
        list_.resize(i - 1);
        return;
    }
    if (i == list_.size() + 1 && !value.IsNil()) {
        list_.push_back(std::move(value));
        // The list now owns this index, so a keyed entry under it must go.
        map_.erase(key);
        // Pull following keys out of the keyed part.
        for (;;) {
            // With {a} in the list and c under key 3, setting key 2 to b appends b, then finds key
            // 3 here and ends with {a, b, c}.
            auto it = map_.find(Value(static_cast<double>(list_.size() + 1)));
            if (it == map_.end()) break;
            list_.push_back(std::move(it->second));
            map_.erase(it);
        }
        return;
    }
    // Assigning nil deletes the key, so map_ gets no nil values from here.
    if (value.IsNil())
        map_.erase(key);
    else
        map_[key] = std::move(value);
}

TablePtr Table::GetTable(const Value& key) const { return Get(key).AsTable(); }

TablePtr Table::Ensure(const Value& key) {
    if (auto t = GetTable(key)) return t;
    auto t = Make();
    // Replaces whatever was under the key if it was not a table, such as a number.
    Set(key, t);
    return t;
}

void Table::Append(Value value) { Set(Value(static_cast<double>(list_.size() + 1)), std::move(value)); }

void Table::Insert(std::size_t position, Value value) {
    if (value.IsNil()) return;
    // A position outside the list means the end: 0 or 99 on three items both become 4.
    if (position < 1 || position > list_.size() + 1) position = list_.size() + 1;
    list_.insert(list_.begin() + static_cast<std::ptrdiff_t>(position - 1), std::move(value));
}

Value Table::RemoveAt(std::size_t position) {
    if (position < 1 || position > list_.size()) return Value();
    Value v = list_[position - 1];
    // Later list items move down one index, so the old item 3 answers to key 2 after position 2 is
    // removed; map_ is not touched.
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(position - 1));
    return v;
}

std::vector<Table::Entry> Table::Entries() const {
    std::vector<Entry> out;
    out.reserve(Count());
    // List items come first and in order, so a copy built by calling Set on each pair grows its
    // list by plain appends.
    for (std::size_t i = 0; i < list_.size(); ++i) out.emplace_back(Value(static_cast<double>(i + 1)), list_[i]);
    for (const auto& kv : map_) out.push_back(kv);
    return out;
}

void Table::Clear() {
    list_.clear();
    map_.clear();
}

namespace {
TablePtr CopyRec(const Table& t, std::map<const Table*, TablePtr>& seen) {
    auto copy = Table::Make();
    // Registered before its contents are copied, so a table that contains itself finds this copy
    // instead of recursing forever, and a table reached twice stays one shared table in the
    // result.
    seen[&t] = copy;
    for (const auto& [k, v] : t.Entries()) {
        if (v.IsTable()) {
            auto it = seen.find(v.AsTable().get());
            copy->Set(k, it != seen.end() ? it->second : CopyRec(*v.AsTable(), seen));
        } else {
            // Values that are not tables are copied directly. Keys are passed on as they are, so a
            // table used as a key remains the same table in the copy.
            copy->Set(k, v);
        }
    }
    return copy;
}

bool EqualRec(const Table* a, const Table* b, std::set<std::pair<const Table*, const Table*>>& seen) {
    if (a == b) return true;
    if (!a || !b) return false;
    // A pair already met counts as equal, which ends cycles. A real difference is still found by
    // the call that first entered the pair, and its false travels up.
    if (!seen.insert({a, b}).second) return true;
    // With equal counts, finding each entry of a in b is enough; no second pass from b to a is
    // needed.
    if (a->Count() != b->Count()) return false;
    for (const auto& [k, v] : a->Entries()) {
        Value w = b->Get(k);
        if (v.IsTable() && w.IsTable()) {
            if (!EqualRec(v.AsTable().get(), w.AsTable().get(), seen)) return false;
        } else if (!(v == w)) {
            return false;
        }
    }
    return true;
}
}  // namespace

TablePtr Table::DeepCopy() const {
    std::map<const Table*, TablePtr> seen;
    return CopyRec(*this, seen);
}

bool Table::DeepEqual(const TablePtr& a, const TablePtr& b) {
    std::set<std::pair<const Table*, const Table*>> seen;
    return EqualRec(a.get(), b.get(), seen);
}

}  // namespace Vesk
