/*
 * Reads JSON by recursive descent: one position moves forward through the text while every value
 * met is appended to a flat array, a container before its children. Finished members wait on a
 * stack shared by the open containers; when a container closes, its own entries are sorted if it
 * is an object, stripped of repeated names and moved out as one contiguous block, which is what
 * lets lookups halve their way to a name. Strings stay views into the text unless an escape forces
 * a decoded copy into a side buffer. The first failure records its message and unwinds the
 * recursion through false returns, and the values are then dropped.
 */
#include "platform/skeleton/JsonDocument.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "platform/skeleton/JsonValue.h"

namespace Vesk::platform {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives -1 for anything that is no hex digit, so callers test for a negative result.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the well-formed UTF-8 sequence (RFC 3629: no overlong forms, no surrogates, nothing
// above U+10FFFF) that starts with the byte at `at`, which is 0x80 or above; 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    // Past the end this yields 0, which lies outside every range that tail accepts, so a sequence
    // cut off by the end of the text fails with no bounds check of its own.
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const auto tail = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
        const unsigned b = byte(i);
        return b >= lo && b <= hi;
    };
    const unsigned lead = byte(0);
    // Two-byte forms start at C2 because C0 and C1 could only encode values below 0x80, which
    // would be overlong.
    if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
    // After E0 the second byte starts at A0: E0 A0 80 is U+0800, the first code that needs three
    // bytes.
    if (lead == 0xE0) return tail(1, 0xA0) && tail(2) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) return tail(1) && tail(2) ? 3 : 0;
    // ED A0 80 would be U+D800, so the second byte stops at 9F to keep surrogates out.
    if (lead == 0xED) return tail(1, 0x80, 0x9F) && tail(2) ? 3 : 0;
    // F0 90 80 80 is U+10000, the first code that needs four bytes; a lower second byte would be
    // overlong.
    if (lead == 0xF0) return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3) return tail(1) && tail(2) && tail(3) ? 4 : 0;
    // F4 8F BF BF is U+10FFFF, the last code point there is.
    if (lead == 0xF4) return tail(1, 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
    return 0;
}

// Writes one to four bytes and returns the place after them; the caller must have the room.
// U+20AC, for example, becomes E2 82 AC. Surrogates are not checked here, so ParseString joins or
// refuses them first.
char* PutUtf8(char* out, std::uint32_t code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Objects this small are put in order by insertion, which needs no buffer; larger ones by a
// merge sort. Both keep equal names in their order in the text.
constexpr std::size_t kInsertionSortLimit = 32;

}  // namespace

bool JsonDocument::Fail(std::string_view what) {
    if (!error_.empty()) return false;
    std::size_t line = 1, column = 1;
    const std::size_t end = std::min(pos_, text_.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text_[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    error_ = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    error_ += what;
    return false;
}

// Everything is reset first, so a document can be parsed into again, but views and JsonValues
// taken from the earlier parse are then no longer valid. `error` may be null and is left untouched
// on success.
bool JsonDocument::Parse(std::string_view text, std::string* error, int maxDepth) {
    values_.clear();
    members_.clear();
    keys_.clear();
    pending_.clear();
    unescaped_.reset();
    unescapedSize_ = 0;
    error_.clear();
    text_ = text;
    pos_ = 0;
    maxDepth_ = maxDepth;
    // Most values of a skeleton file take a dozen characters or more.
    values_.reserve(text.size() / 8 + 4);
    // These sizes are only estimates; the vectors still grow when a text holds more.
    members_.reserve(text.size() / 8 + 4);
    keys_.reserve(text.size() / 8 + 4);
    bool ok = true;
    // No JSON value starts with EF, so an incomplete mark is refused here with a message of its
    // own.
    if (!text_.empty() && static_cast<unsigned char>(text_[0]) == 0xEF) {
        if (text_.size() >= 3 && static_cast<unsigned char>(text_[1]) == 0xBB &&
            static_cast<unsigned char>(text_[2]) == 0xBF) {
            pos_ = 3;
        } else {
            ok = Fail("invalid byte order mark");
        }
    }
    if (ok) {
        SkipSpace();
        ok = ParseValue(0);
    }
    if (ok) {
        SkipSpace();
        // A zero byte after the value ends the text, as it ends a C string; files padded with
        // zeros have always been read that way.
        if (pos_ != text_.size() && text_[pos_] != '\0') ok = Fail("more text after the value");
    }
    if (!ok) {
        if (error) *error = error_;
        values_.clear();
        return false;
    }
    return true;
}

void JsonDocument::SkipSpace() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
        ++pos_;
    }
}

// Expects pos_ on the first character of the value and leaves it just behind the last. The value
// takes its slot before its children do, which puts the top-level value at index 0, where Root
// looks for it.
bool JsonDocument::ParseValue(int depth) {
    if (pos_ >= text_.size()) return Fail("unexpected end of text");
    // Kept as an index, not a reference, because parsing children appends to values_ and may move
    // its storage.
    const std::size_t index = values_.size();
    values_.emplace_back();
    const char c = text_[pos_];
    if (c == '{' || c == '[') {
        const bool object = c == '{';
        const char close = object ? '}' : ']';
        // Bounds the recursion. The top level has depth 0, so a limit of 512 admits 512 nested
        // containers and refuses the 513th; plain values are not limited.
        if (depth >= maxDepth_) return Fail("nesting too deep");
        values_[index].type = object ? Type::Object : Type::Array;
        ++pos_;
        // Entries below this mark belong to the enclosing containers and must be left alone.
        const std::size_t start = pending_.size();
        SkipSpace();
        // Empty containers are settled before the loop, so inside it a member must follow every
        // comma and "[1,]" fails.
        if (pos_ < text_.size() && text_[pos_] == close) {
            ++pos_;
            Close(index, start, object);
            return true;
        }
        for (;;) {
            // Stays empty for array elements, which still get an entry so that keys_ and members_
            // keep the same positions.
            std::string_view key;
            if (object) {
                if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("expected a member name");
                if (!ParseString(key)) return false;
                SkipSpace();
                if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("expected ':'");
                ++pos_;
                SkipSpace();
            }
            // Taken before the call: the child will land at exactly this index, while afterwards
            // the size also counts its descendants.
            const auto child = static_cast<std::uint32_t>(values_.size());
            if (!ParseValue(depth + 1)) return false;
            // Added only once the child is complete. By then a nested container has removed its
            // own entries, so those of this container lie side by side.
            pending_.push_back({key, child});
            SkipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                SkipSpace();
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == close) {
                ++pos_;
                break;
            }
            return Fail(object ? "expected ',' or '}'" : "expected ',' or ']'");
        }
        Close(index, start, object);
        return true;
    }
    if (c == '"') {
        std::string_view text;
        if (!ParseString(text)) return false;
        values_[index].type = Type::String;
        values_[index].text = text;
        return true;
    }
    if (c == 't' || c == 'f') {
        const bool value = c == 't';
        if (!ParseLiteral(value ? "true" : "false")) return false;
        values_[index].type = Type::Boolean;
        values_[index].boolean = value;
        return true;
    }
    // The new slot is already Null, so only the word needs checking.
    if (c == 'n') return ParseLiteral("null");
    if (c == '-' || IsDigit(c)) {
        double number = 0;
        if (!ParseNumber(number)) return false;
        values_[index].type = Type::Number;
        values_[index].number = number;
        return true;
    }
    return Fail("unexpected character");
}

// Moves the entries from pendingStart on into members_ and keys_. For {"b":1,"a":2,"b":3} the sort
// gives a:2, b:1, b:3, the first b is dropped, and count becomes 2. The dropped value stays in
// values_, but no member refers to it.
void JsonDocument::Close(std::size_t valueIndex, std::size_t pendingStart, bool object) {
    auto begin = pending_.begin() + static_cast<std::ptrdiff_t>(pendingStart);
    auto end = pending_.end();
    const auto byKey = [](const Pending& a, const Pending& b) { return a.key < b.key; };
    // Names already in order skip the sort; equal neighbours count as ordered.
    if (object && end - begin > 1 && !std::is_sorted(begin, end, byKey)) {
        if (static_cast<std::size_t>(end - begin) <= kInsertionSortLimit) {
            for (auto it = begin + 1; it != end; ++it) {
                const Pending moving = *it;
                auto hole = it;
                // The strict comparison stops at an equal name, so a later duplicate stays behind
                // the earlier one.
                while (hole != begin && moving.key < (hole - 1)->key) {
                    *hole = *(hole - 1);
                    --hole;
                }
                *hole = moving;
            }
        } else {
            std::stable_sort(begin, end, byKey);
        }
    }
    if (object && end - begin > 1) {
        // Of members of one name the last one stands.
        auto out = begin;
        for (auto it = begin; it != end; ++it) {
            // An entry is skipped when its right neighbour has the same name, which leaves the
            // last of each run. This relies on the sort having kept duplicates in text order.
            if (it + 1 != end && (it + 1)->key == it->key) continue;
            *out++ = *it;
        }
        end = out;
    }
    Value& value = values_[valueIndex];
    // Inner containers have written their blocks before this one starts, so the block is never
    // interrupted.
    value.first = static_cast<std::uint32_t>(members_.size());
    value.count = static_cast<std::uint32_t>(end - begin);
    for (auto it = begin; it != end; ++it) {
        members_.push_back(it->value);
        keys_.push_back(it->key);
    }
    // Hands the stack back to the enclosing container as it was before this one opened.
    pending_.resize(pendingStart);
}

// What follows the word is not looked at: in "nullx" the x is refused by the caller. On a mismatch
// pos_ stays at the first letter, where the message then points.
bool JsonDocument::ParseLiteral(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return Fail("invalid literal");
    pos_ += word.size();
    return true;
}

// Serves member names and string values alike, with pos_ on the opening quote. The first loop only
// checks and ends in a view of the text; the second runs from the first backslash on and decodes.
bool JsonDocument::ParseString(std::string_view& out) {
    ++pos_;  // the opening quote
    const std::size_t start = pos_;
    const std::size_t size = text_.size();
    while (pos_ < size) {
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            out = text_.substr(start, pos_ - start);
            ++pos_;
            return true;
        }
        // pos_ stays on the backslash, so the second loop meets it again after the plain part
        // before it has been copied.
        if (c == '\\') break;
        if (c < 0x20) return Fail("control character in a string");
        if (c < 0x80) {
            ++pos_;
            continue;
        }
        const std::size_t length = Utf8Length(text_, pos_);
        if (length == 0) return Fail("invalid UTF-8 in a string");
        pos_ += length;
    }
    // Tells running out of text from the break at a backslash.
    if (pos_ >= size) return Fail("unterminated string");
    // Escapes: the string is decoded into the buffer, which the text's size always bounds since
    // no escape decodes longer than it is written.
    if (!unescaped_) unescaped_ = std::make_unique_for_overwrite<char[]>(size);
    // Decoded strings are packed one after another. The buffer is allocated once and does not grow
    // during a parse, so views handed out earlier keep pointing at the right bytes.
    char* const begin = unescaped_.get() + unescapedSize_;
    char* w = std::copy(text_.data() + start, text_.data() + pos_, begin);
    while (pos_ < size) {
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            ++pos_;
            const auto length = static_cast<std::size_t>(w - begin);
            out = std::string_view(begin, length);
            unescapedSize_ += length;
            return true;
        }
        if (c < 0x20) return Fail("control character in a string");
        if (c >= 0x80) {
            const std::size_t length = Utf8Length(text_, pos_);
            if (length == 0) return Fail("invalid UTF-8 in a string");
            w = std::copy(text_.data() + pos_, text_.data() + pos_ + length, w);
            pos_ += length;
            continue;
        }
        if (c != '\\') {
            *w++ = static_cast<char>(c);
            ++pos_;
            continue;
        }
        if (pos_ + 1 >= size) return Fail("unterminated string");
        const char e = text_[pos_ + 1];
        // Steps over the backslash and its letter. The `continue` in each simple case goes on with
        // the outer loop; only 'u' leaves the switch for the code below it.
        pos_ += 2;
        switch (e) {
            case '"':
                *w++ = '"';
                continue;
            case '\\':
                *w++ = '\\';
                continue;
            case '/':
                *w++ = '/';
                continue;
            case 'b':
                *w++ = '\b';
                continue;
            case 'f':
                *w++ = '\f';
                continue;
            case 'n':
                *w++ = '\n';
                continue;
            case 'r':
                *w++ = '\r';
                continue;
            case 't':
                *w++ = '\t';
                continue;
            case 'u':
                break;
            default:
                // Back onto the letter after the backslash, so that the message points at it.
                pos_ -= 1;
                return Fail("invalid escape in a string");
        }
        // Reads four hex digits without moving pos_, or gives -1 when fewer are left or one is
        // invalid; "00e9" gives 233.
        const auto codeAt = [&](std::size_t at) -> long {
            if (at + 4 > size) return -1;
            long code = 0;
            for (std::size_t i = 0; i < 4; ++i) {
                const int digit = Hex(text_[at + i]);
                if (digit < 0) return -1;
                code = code * 16 + digit;
            }
            return code;
        };
        long code = codeAt(pos_);
        if (code < 0) return Fail("'\\u' must be followed by 4 hex digits");
        pos_ += 4;
        // A high surrogate takes its low partner along below, so a low one met here stands alone.
        if (code >= 0xDC00 && code <= 0xDFFF) return Fail("a low surrogate without a high one before it");
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (pos_ + 2 > size || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
                return Fail("a high surrogate without a low one after it");
            const long low = codeAt(pos_ + 2);
            if (low < 0) return Fail("'\\u' must be followed by 4 hex digits");
            if (low < 0xDC00 || low > 0xDFFF) return Fail("a high surrogate without a low one after it");
            // Six characters: the backslash, the u and four digits of the second escape.
            pos_ += 6;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        w = PutUtf8(w, static_cast<std::uint32_t>(code));
    }
    return Fail("unterminated string");
}

// Walks the JSON grammar first, because the conversion alone would also take forms such as "1."
// that JSON forbids. `whole` stays true without a fraction or exponent, so "-0" becomes 0 while
// "-0.0" keeps its sign.
bool JsonDocument::ParseNumber(double& out) {
    const std::size_t start = pos_;
    const std::size_t size = text_.size();
    bool whole = true;
    if (text_[pos_] == '-') ++pos_;
    if (pos_ >= size || !IsDigit(text_[pos_])) return Fail("invalid number");
    // A leading zero stands alone: in "01" the number ends after the 0 and the caller refuses the
    // 1.
    if (text_[pos_] == '0') {
        ++pos_;
    } else {
        while (pos_ < size && IsDigit(text_[pos_])) ++pos_;
    }
    if (pos_ < size && text_[pos_] == '.') {
        whole = false;
        ++pos_;
        if (pos_ >= size || !IsDigit(text_[pos_])) return Fail("invalid number: a digit must follow '.'");
        while (pos_ < size && IsDigit(text_[pos_])) ++pos_;
    }
    if (pos_ < size && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        whole = false;
        ++pos_;
        if (pos_ < size && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (pos_ >= size || !IsDigit(text_[pos_]))
            return Fail("invalid number: a digit must follow the exponent");
        while (pos_ < size && IsDigit(text_[pos_])) ++pos_;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    // Independent of the locale and bounded by `last`, so the text needs no terminator.
    const auto [ptr, ec] = std::from_chars(first, last, out);
    if (ec == std::errc::result_out_of_range) {
        // Too large (refused below) or too small (nearly always zero): the C library says which.
        std::string copy(first, last);
        // strtod expects the decimal point of the current locale, so the '.' is exchanged for it.
        // 1e400 then comes out infinite, 1e-400 as zero.
        const char point = *std::localeconv()->decimal_point;
        std::replace(copy.begin(), copy.end(), '.', point);
        out = std::strtod(copy.c_str(), nullptr);
    } else if (ec != std::errc() || ptr != last) {
        return Fail("invalid number");
    }
    if (!std::isfinite(out)) {
        // Moves back so that the reported place is the start of the number, not its end.
        pos_ = start;
        return Fail("number overflow parsing '" + std::string(first, last) + "'");
    }
    // A whole number is an integer: minus zero is plain zero.
    if (whole && out == 0) out = 0;
    return true;
}

}  // namespace Vesk::platform
