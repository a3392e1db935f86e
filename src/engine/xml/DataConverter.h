#pragma once

#include <cstddef>
#include <pugixml.hpp>
#include <string>

#include "engine/core/Value.h"

namespace Vesk {

// Tables nested deeper than this are refused, both ways (this also stops cyclic tables).
inline constexpr int kMaxXmlDepth = 64;
// XML files larger than this are refused unread.
inline constexpr std::size_t kMaxXmlFileBytes = 32u * 1024u * 1024u;

// Writes `table` as the XML table format under a root element `rootTag` with format_version "1".
// The file's previous content is kept in path + ".bak" first; both writes are atomic, so a crash
// at any moment leaves every file whole. A previous content that is no XML at all goes to
// path + ".damaged" instead and leaves the good ".bak" alone; with no previous file the ".bak" is
// not touched. The path rule applies (":data.xml" lives in the save folder).
bool WriteTableToXml(const std::string& path, const TablePtr& table, const std::string& rootTag = "data");

// From now on WriteTableToXml refuses to write `path` (as given, e.g. ":data.xml"), logging
// `reason` once: a file that could not be read may hold data that must not be written over.
// An empty reason lets writes through again.
void RefuseTableWrites(const std::string& path, const std::string& reason);

// Reads an XML table format file into a new table; a missing file reads the template
// "data/game/templates/" + the path without its ":". Null (with `error` set) when the file cannot
// be read, does not parse, is too large or nests too deep.
TablePtr ReadTableFromXml(const std::string& path, std::string* error = nullptr);

// Fills `out` from any game data element: attributes and children become entries, children named
// like the element without its "s" form its list part, `rect` attributes become {x, y, width,
// height}. Without `keepTexts` numbers and "true"/"false" are converted.
void AnyXmlToTable(const pugi::xml_node& element, const TablePtr& out, bool keepTexts = false);

// Writes the entries of `table` as children of `element` (XML table format).
void TableToXml(const TablePtr& table, pugi::xml_node& element);
// Reads the children of `element` (XML table format) into `out`.
void XmlToTable(const pugi::xml_node& element, const TablePtr& out);

// Parses a file (path rule and search folders applied) into `doc`; false with `error` set when it
// is missing, larger than `maxBytes` or not well-formed.
bool ReadXmlFile(const std::string& path, pugi::xml_document& doc, std::string* error = nullptr,
                 std::size_t maxBytes = kMaxXmlFileBytes);

}  // namespace Vesk
