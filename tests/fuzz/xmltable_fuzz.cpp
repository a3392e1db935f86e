// The XML table format: any element reads into a table, and what is written reads back as the
// same table (after one write the text no longer changes). Numbers read are always finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "engine/core/Value.h"
#include "engine/xml/DataConverter.h"

namespace {

std::string Written(const Vesk::TablePtr& table) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("data");
    Vesk::TableToXml(table, root);
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

Vesk::TablePtr Read(const std::string& text) {
    pugi::xml_document doc;
    Vesk::fuzz::Check(
        static_cast<bool>(doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single)),
        "what the writer wrote parses");
    auto table = Vesk::Table::Make();
    Vesk::XmlToTable(doc.document_element(), table);
    return table;
}

void CheckFinite(const Vesk::TablePtr& table, int depth = 0) {
    Vesk::fuzz::Check(depth <= Vesk::kMaxXmlDepth + 1, "nesting stays within the limit");
    for (const auto& [key, value] : table->Entries()) {
        if (key.IsNumber()) Vesk::fuzz::Check(std::isfinite(key.AsNumber()), "finite numeric keys");
        if (value.IsNumber()) Vesk::fuzz::Check(std::isfinite(value.AsNumber()), "finite numbers");
        if (value.IsTable()) CheckFinite(value.AsTable(), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vesk::fuzz::QuietLog();
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single)) return 0;
    pugi::xml_node root = doc.document_element();
    if (!root) return 0;

    auto first = Vesk::Table::Make();
    Vesk::XmlToTable(root, first);
    CheckFinite(first);
    // One write may settle what the text cannot carry (an empty text reads as an empty table);
    // from then on a write and a read change nothing.
    const std::string once = Written(first);
    auto second = Read(once);
    CheckFinite(second);
    const std::string twice = Written(second);
    auto third = Read(twice);
    Vesk::fuzz::Check(twice == Written(third), "the written text is stable");
    Vesk::fuzz::Check(Vesk::Table::DeepEqual(second, third), "a write then a read gives the same table");

    // The reader of the game's other data files.
    for (bool keepTexts : {false, true}) {
        auto any = Vesk::Table::Make();
        Vesk::AnyXmlToTable(root, any, keepTexts);
        CheckFinite(any);
    }
    return 0;
}
