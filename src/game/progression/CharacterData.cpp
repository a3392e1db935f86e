/*
 * Turns a parameter table, an XML element or both into a character record, and resolves its guid
 * through the identifier table. The constructor settles the id first, because the default name and
 * the error texts use it. Malformed coordinates are only logged, but a guid that can't be resolved
 * throws. ListFromXml builds the records one by one and checks each against those before it, so
 * one bad element means no list at all.
 */
#include "game/progression/CharacterData.h"

#include "engine/core/Error.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

// A text value from the parameters, else from the element's attribute.
std::optional<std::string> Text(const TablePtr& params, const pugi::xml_node& xml, const char* key) {
    // A number in the table is turned into text, so a price may be given either way. A value of
    // another type is passed over and the attribute is tried, but an empty text counts as given.
    if (params) {
        Value v = params->Get(key);
        if (v.IsText()) return v.AsText();
        if (v.IsNumber()) return FormatNumber(v.AsNumber());
    }
    if (xml) {
        pugi::xml_attribute a = xml.attribute(key);
        if (a) return std::string(a.value());
    }
    return std::nullopt;
}

double Piece(const std::string& piece, const std::string& id) {
    double n = 0;
    // A piece that can't be parsed counts as 0, so a bad offset doesn't stop the character from
    // loading.
    if (!ParseNumber(piece, n)) {
        Log("CharacterData: indicatorCoordinates of " + id + " has a piece that is not a number: " + piece);
        return 0;
    }
    return n;
}

}  // namespace

CharacterData::CharacterData(const TablePtr& params, const pugi::xml_node& xml, const TablePtr& guids) {
    // The empty node passed here keeps an `id` attribute from being read: the id comes from the
    // table or the element's tag, and stays "unnamed" when there is neither.
    if (auto id = Text(params, {}, "id"))
        id_ = *id;
    else if (xml)
        id_ = xml.name();
    name_ = Text(params, xml, "labelname").value_or(id_);
    json_ = Text(params, xml, "json").value_or("");
    atlas_ = Text(params, xml, "atlas").value_or("");
    unlock_ = Text(params, xml, "unlock");
    price_ = Text(params, xml, "price");

    // In the file any value marks the character, "false" included; in a table a true value does.
    if (params && !params->Get("noBotSpawn").IsNil())
        noBotSpawn_ = params->Get("noBotSpawn").Truthy();
    else
        noBotSpawn_ = xml && xml.attribute("noBotSpawn");

    if (xml) {
        // For example, "12x5" gives x = 12 and y = 5, and "12" gives x = 12 and y = 0.
        if (pugi::xml_attribute a = xml.attribute("indicatorCoordinates")) {
            // Split at "x" into its non-empty pieces: x first, then y; a missing piece is 0.
            std::vector<std::string> pieces;
            std::string current;
            for (char ch : std::string(a.value())) {
                if (ch == 'x') {
                    if (!current.empty()) pieces.push_back(current);
                    current.clear();
                } else {
                    current += ch;
                }
            }
            // The last piece has no "x" after it, so the loop leaves it in `current` and it is
            // added here.
            if (!current.empty()) pieces.push_back(current);
            if (pieces.size() > 0) indicatorCoordinates_.x = Piece(pieces[0], id_);
            if (pieces.size() > 1) indicatorCoordinates_.y = Piece(pieces[1], id_);
        }
    }

    std::optional<std::string> guidName = Text(params, xml, "guidName");
    if (!guidName) throw Error("character data parameter `guidName` is nil");
    // A null identifier table, an unknown name and an entry without a guid all end in the same
    // error below.
    TablePtr entry = guids ? guids->GetTable(*guidName) : nullptr;
    Value guid = entry ? entry->Get("guid") : Value();
    // The guid is kept as text because the save data's keys are built by appending it to "guid_".
    if (guid.IsNumber()) guid = FormatNumber(guid.AsNumber());
    if (!guid.IsText() || guid.AsText().empty())
        throw Error("character data `guidName` " + *guidName + " of " + id_ +
                    " names no identifier with a guid");
    guid_ = guid.AsText();
}

CharacterData::~CharacterData() {
    Log("~~~~~~~~~ CharacterData.__destructor ~~~~~~~~~");
}

std::vector<std::shared_ptr<CharacterData>> CharacterData::ListFromXml(const pugi::xml_node& root,
                                                                       const TablePtr& guids) {
    std::vector<std::shared_ptr<CharacterData>> out;
    for (pugi::xml_node child : root.children()) {
        // Comments and text between the elements are also child nodes, and would otherwise be read
        // as characters.
        if (child.type() != pugi::node_element) continue;
        out.push_back(std::make_shared<CharacterData>(nullptr, child, guids));
        const CharacterData& added = *out.back();
        // The ruby unlocks one character by name; a second ruby character could never be had.
        if (added.GetUnlockMethod() == std::optional<std::string>("ruby") &&
            added.GetId() != kRubyCharacterId)
            throw Error("character data: " + added.GetId() + " is unlocked with the ruby; only " +
                        kRubyCharacterId + " is");
        // The bound stops before the last entry, which is the record just added; comparing it with
        // itself would report every character as a duplicate.
        for (std::size_t i = 0; i + 1 < out.size(); ++i)
            if (out[i]->GetId() == added.GetId())
                throw Error("character data: " + added.GetId() + " is listed twice");
    }
    return out;
}

}  // namespace Vesk
