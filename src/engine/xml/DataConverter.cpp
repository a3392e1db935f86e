#include "engine/xml/DataConverter.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "engine/system/Path.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;

// Attributes that let keys and texts the plain form cannot carry survive a round trip. Readers
// that do not know them still read every entry written in the plain form.
constexpr const char* kKeyTypeAttr = "keytype";  // on "_": "string" or "hex" (a text key)
constexpr const char* kEncAttr = "enc";          // "hex": the element text is hex of the bytes

// A number as the table format stores it: finite only. "1e999" would read as infinity, be written
// back as "inf" and be lost on the next read, so it is refused like any other bad number.
bool ParseFinite(std::string_view text, double& out) {
    double n = 0;
    if (!ParseNumber(text, n) || !std::isfinite(n)) return false;
    out = n;
    return true;
}

bool IsFiniteNumber(const Value& v) {
    return v.IsNumber() && std::isfinite(v.AsNumber());
}

// Tags the plain form writes as they are: a conservative subset of XML names.
bool IsPlainTag(std::string_view s) {
    if (s.empty()) return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(s.front())) return false;
    for (char c : s)
        if (!(alpha(c) || (c >= '0' && c <= '9') || c == '-' || c == '.')) return false;
    return true;
}

// Control characters cannot be stored in XML 1.0 text, and a CR would be read back as LF.
bool NeedsHex(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

std::string ToHex(std::string_view s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool FromHex(std::string_view s, std::string& out) {
    if (s.size() % 2 != 0) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    out.reserve(s.size() / 2);
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int hi = nibble(s[i]), lo = nibble(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// The element's own text. Whitespace holding a line break or tab is only layout of a
// hand-written file (our writer stores such texts as hex), so it counts as no text.
std::string_view TextOf(const pugi::xml_node& node) {
    std::string_view text = node.child_value();
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos &&
        text.find_first_of("\t\r\n") != std::string_view::npos)
        return {};
    return text;
}

void SetText(pugi::xml_node& node, const std::string& text) {
    node.append_child(pugi::node_pcdata).set_value(text.c_str(), text.size());
}

// Writes the entries of `table` (at nesting level `depth`) below `element`; false when too deep.
// A table nested too deep (or a table that holds itself) stops the write at once, so the cost
// stays linear even for tables that refer to themselves many times.
bool WriteEntries(const Table& table, pugi::xml_node& element, int depth, std::string& error) {
    if (depth > kMaxXmlDepth) {
        error = "table nested deeper than " + std::to_string(kMaxXmlDepth) + " levels";
        return false;
    }
    for (const auto& [key, value] : table.Entries()) {
        if (!(value.IsText() || value.IsNumber() || value.IsBool() || value.IsTable())) continue;
        // No reader could take a non-finite number back; writing one would only lose it later.
        if ((value.IsNumber() && !IsFiniteNumber(value)) || (key.IsNumber() && !IsFiniteNumber(key))) {
            Log("DataConverter: left out " + key.ToString() + " = " + value.ToString() +
                ": a number that is not finite");
            continue;
        }
        pugi::xml_node child;
        if (key.IsText()) {
            const std::string& k = key.AsText();
            if (k.empty()) continue;
            if (IsPlainTag(k)) {
                child = element.append_child(k.c_str());
            } else {
                child = element.append_child("_");
                bool hex = NeedsHex(k);
                child.append_attribute("key").set_value(hex ? ToHex(k).c_str() : k.c_str());
                child.append_attribute(kKeyTypeAttr).set_value(hex ? "hex" : "string");
            }
        } else if (key.IsNumber() || key.IsBool()) {
            child = element.append_child("_");
            child.append_attribute("key").set_value(key.ToString().c_str());
        } else {
            continue;
        }
        if (value.IsTable()) {
            if (!WriteEntries(*value.AsTable(), child, depth + 1, error)) return false;
        } else if (value.IsText()) {
            const std::string& text = value.AsText();
            child.append_attribute("type").set_value("string");
            if (NeedsHex(text)) {
                child.append_attribute(kEncAttr).set_value("hex");
                SetText(child, ToHex(text));
            } else {
                SetText(child, text);
            }
        } else {
            child.append_attribute("type").set_value(value.IsNumber() ? "number" : "boolean");
            SetText(child, value.ToString());
        }
    }
    return true;
}

// The entry's key; nil for a key that cannot be read, so the entry is left out rather than
// landing on "_" over another entry.
Value ReadKey(const pugi::xml_node& child) {
    std::string_view tag = child.name();
    if (tag != "_") return Value(tag);
    pugi::xml_attribute keyAttr = child.attribute("key");
    if (!keyAttr) return Value("_");
    std::string_view text = keyAttr.value();
    std::string_view keyType = child.attribute(kKeyTypeAttr).value();
    if (keyType == "string") return text.empty() ? Value("_") : Value(text);
    if (keyType == "hex") {
        std::string decoded;
        return FromHex(text, decoded) && !decoded.empty() ? Value(std::move(decoded)) : Value("_");
    }
    if (text == "true") return Value(true);
    if (text == "false") return Value(false);
    double n = 0;
    if (ParseFinite(text, n)) return Value(n);
    // A number out of range is bad data; any other text is the written form of a plain key.
    if (ParseNumber(text, n)) return Value();
    return Value("_");
}

std::string TooDeep() {
    return "XML nested deeper than " + std::to_string(kMaxXmlDepth) + " levels";
}

// Reads the children of `element` (a table at nesting level `depth`) into `out`. A child table
// that would nest too deep is left out and `error` says so.
void ReadEntries(const pugi::xml_node& element, Table& out, int depth, std::string& error) {
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        Value key = ReadKey(child);
        if (key.IsNil()) {
            Log(std::string("DataConverter: left out an entry whose key is not a finite number: ") +
                child.attribute("key").value());
            continue;
        }
        std::string_view raw = TextOf(child);
        if (raw.empty()) {
            if (depth >= kMaxXmlDepth) {
                error = TooDeep();
                continue;
            }
            auto sub = Table::Make();
            ReadEntries(child, *sub, depth + 1, error);
            out.Set(key, sub);
            continue;
        }
        std::string text(raw);
        if (std::string_view(child.attribute(kEncAttr).value()) == "hex") {
            std::string decoded;
            if (!FromHex(raw, decoded)) continue;
            text = std::move(decoded);
        }
        std::string_view type = child.attribute("type").value();
        if (type == "number") {
            double n = 0;
            if (ParseFinite(text, n))
                out.Set(key, n);
            else if (ParseNumber(text, n))
                Log("DataConverter: left out " + key.ToString() + ": the number " + text +
                    " is out of range");
        } else if (type == "boolean") {
            out.Set(key, text.find("true") != std::string::npos);
        } else {
            out.Set(key, std::move(text));
        }
    }
}

Value ConvertText(std::string_view text, bool keepTexts) {
    if (keepTexts) return Value(text);
    if (text == "true") return Value(true);
    if (text == "false") return Value(false);
    double n = 0;
    if (ParseFinite(text, n)) return Value(n);
    return Value(text);
}

TablePtr RectTable(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = text.find_first_not_of(" \t\r\n", i);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(" \t\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        parts.emplace_back(text.substr(start, end - start));
        i = end;
    }
    static const char* names[] = {"x", "y", "width", "height"};
    static const double defaults[] = {0, 0, 1, 1};
    auto rect = Table::Make();
    for (std::size_t k = 0; k < 4; ++k)
        rect->Set(names[k], k < parts.size() ? Value(parts[k]) : Value(defaults[k]));
    return rect;
}

void AnyEntries(const pugi::xml_node& element, Table& out, bool keepTexts, int depth, std::string& error) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        std::string_view name = a.name();
        if (name == "rect")
            out.Set(name, RectTable(a.value()));
        else
            out.Set(name, ConvertText(a.value(), keepTexts));
    }
    const std::string listTag = std::string(element.name());
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        Value value;
        std::string_view text = TextOf(child);
        if (!text.empty()) {
            value = ConvertText(text, keepTexts);
        } else {
            if (depth >= kMaxXmlDepth) {
                error = TooDeep();
                continue;
            }
            auto sub = Table::Make();
            AnyEntries(child, *sub, keepTexts, depth + 1, error);
            value = sub;
        }
        std::string tag = child.name();
        if (!listTag.empty() && tag + "s" == listTag)
            out.Append(std::move(value));
        else
            out.Set(tag, std::move(value));
    }
}

struct Refusal {
    std::string reason;
    bool logged = false;
};

std::map<std::string, Refusal>& Refusals() {
    static std::map<std::string, Refusal> refusals;
    return refusals;
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// pugixml also accepts several top-level elements; a well-formed document has exactly one.
bool HasOneRoot(const pugi::xml_document& doc) {
    int roots = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) ++roots;
    return roots == 1;
}

bool ParsesAsXml(const std::string& bytes) {
    pugi::xml_document doc;
    return doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_minimal).status == pugi::status_ok &&
           HasOneRoot(doc);
}

}  // namespace

bool ReadXmlFile(const std::string& path, pugi::xml_document& doc, std::string* error, std::size_t maxBytes) {
    doc.reset();
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        doc.reset();
        return false;
    };
    std::string full = platform::FullPathForFilename(Path(path));
    if (full.empty() || !platform::FileExists(full)) return fail("File does not exist: " + path);
    std::error_code ec;
    auto size = std::filesystem::file_size(full, ec);
    if (!ec && size > maxBytes)
        return fail("File is larger than " + std::to_string(maxBytes) + " bytes: " + path);
    std::string bytes;
    if (!platform::ReadFile(full, bytes, maxBytes)) return fail("File could not be read: " + path);
    pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), kParseFlags);
    if (!result) {
        return fail("XML error in " + path + " at offset " + std::to_string(result.offset) + ": " +
                    result.description());
    }
    if (!HasOneRoot(doc)) return fail("XML without exactly one root element: " + path);
    return true;
}

void RefuseTableWrites(const std::string& path, const std::string& reason) {
    if (reason.empty())
        Refusals().erase(path);
    else
        Refusals()[path] = Refusal{reason, false};
}

bool WriteTableToXml(const std::string& path, const TablePtr& table, const std::string& rootTag) {
    if (auto it = Refusals().find(path); it != Refusals().end()) {
        if (!it->second.logged)
            Log("DataConverter: nothing written to " + path + " (" + it->second.reason + ")");
        it->second.logged = true;
        return false;
    }
    if (!table || !IsPlainTag(rootTag)) {
        Log("DataConverter: nothing written to " + path + " (no table or a root tag that is no XML name)");
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(rootTag.c_str());
    root.append_attribute("format_version").set_value("1");
    std::string error;
    if (!WriteEntries(*table, root, 1, error)) {
        Log("DataConverter: nothing written to " + path + " (" + error + ")");
        return false;
    }
    StringWriter writer;
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);

    const std::string full = Path(path);
    std::error_code ec;
    if (std::filesystem::is_regular_file(full, ec)) {
        std::string previous;
        if (!platform::ReadFile(full, previous)) {
            Log("DataConverter: could not read the previous " + path + " for its backup");
        } else if (ParsesAsXml(previous)) {
            if (!platform::WriteFileAtomic(full + ".bak", previous))
                Log("DataConverter: could not write " + path + ".bak");
        } else {
            // Damaged bytes must not replace the last good backup.
            Log("DataConverter: " + path + " was damaged; kept as " + path + ".damaged");
            platform::WriteFileAtomic(full + ".damaged", previous);
        }
    }
    return platform::WriteFileAtomic(full, writer.text);
}

TablePtr ReadTableFromXml(const std::string& path, std::string* error) {
    std::string source = path;
    if (!platform::FileExists(Path(path))) {
        std::string templ = "data/game/templates/" + (path.starts_with(':') ? path.substr(1) : path);
        if (!platform::FileExists(templ)) {
            if (error) *error = "File does not exist: " + path;
            return nullptr;
        }
        source = templ;
    }
    pugi::xml_document doc;
    if (!ReadXmlFile(source, doc, error)) return nullptr;
    auto table = Table::Make();
    std::string message;
    ReadEntries(doc.document_element(), *table, 1, message);
    if (!message.empty()) {
        if (error) *error = message + ": " + source;
        return nullptr;
    }
    return table;
}

void AnyXmlToTable(const pugi::xml_node& element, const TablePtr& out, bool keepTexts) {
    if (!out || !element) return;
    std::string error;
    AnyEntries(element, *out, keepTexts, 1, error);
    if (!error.empty()) Log("DataConverter: " + error + "; the deeper part is left out");
}

void TableToXml(const TablePtr& table, pugi::xml_node& element) {
    if (!table || !element) return;
    std::string error;
    if (!WriteEntries(*table, element, 1, error))
        Log("DataConverter: " + error + "; the deeper part is left out");
}

void XmlToTable(const pugi::xml_node& element, const TablePtr& out) {
    if (!out || !element) return;
    std::string error;
    ReadEntries(element, *out, 1, error);
    if (!error.empty()) Log("DataConverter: " + error + "; the deeper part is left out");
}

}  // namespace Vesk
