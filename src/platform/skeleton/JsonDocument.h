#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk::platform {

class JsonValue;

// A JSON text read in one pass into one flat array of values, for readers that look at every
// value once. Strings without escapes are views into the text, so the text must outlive the
// document. Object members are kept sorted by name, and of a name given twice the last one counts.
class JsonDocument {
public:
    enum class Type : std::uint8_t { Null, Boolean, Number, String, Array, Object };

    struct Value {
        Type type = Type::Null;
        bool boolean = false;
        std::uint32_t first = 0;  // arrays and objects: their first member in the member list
        std::uint32_t count = 0;  // arrays and objects: how many members
        double number = 0;
        std::string_view text;  // strings, unescaped
    };

    static constexpr int kDefaultMaxDepth = 512;

    JsonDocument() = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // Reads `text` (RFC 8259, strict; a UTF-8 byte order mark is skipped). False with a message
    // naming the line and column in `error` when the text is not valid JSON.
    bool Parse(std::string_view text, std::string* error, int maxDepth = kDefaultMaxDepth);

    // The top-level value; only after Parse succeeded.
    JsonValue Root() const;

private:
    friend class JsonValue;
    struct Pending {
        std::string_view key;
        std::uint32_t value;
    };

    bool ParseValue(int depth);
    bool ParseString(std::string_view& out);
    bool ParseNumber(double& out);
    bool ParseLiteral(std::string_view word);
    bool Fail(std::string_view what);
    void SkipSpace();
    void Close(std::size_t valueIndex, std::size_t pendingStart, bool object);

    std::vector<Value> values_;
    std::vector<std::uint32_t> members_;  // value indices, one block per array or object
    std::vector<std::string_view> keys_;  // beside members_: the member names of objects
    std::vector<Pending> pending_;        // members of the containers still open
    std::unique_ptr<char[]> unescaped_;   // strings with escapes, decoded
    std::size_t unescapedSize_ = 0;
    std::string_view text_;
    std::size_t pos_ = 0;
    int maxDepth_ = kDefaultMaxDepth;
    std::string error_;
};

}  // namespace Vesk::platform
