#pragma once

#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace Vesk {

// The one character the ruby unlocks.
inline constexpr const char* kRubyCharacterId = "magrel";

// Offset of a runner's marker and name label, in normalized units before the aspect coefficient.
struct IndicatorCoordinates {
    double x = 0;
    double y = 0;
};

// The catalogue record of one playable character, read once and never changed.
class CharacterData {
public:
    // Values come from `params` when given there, else from the character's element `xml`
    // (its tag is the id); `indicatorCoordinates` comes from the element only. `guids` is the
    // identifier table; the record keeps the `guid` of its `guidName` entry. A missing or unknown
    // `guidName` raises.
    CharacterData(const TablePtr& params, const pugi::xml_node& xml, const TablePtr& guids);
    ~CharacterData();
    CharacterData(const CharacterData&) = delete;
    CharacterData& operator=(const CharacterData&) = delete;

    // One record per child element of the file's root, in document order. Raises when an id is
    // listed twice or a character other than the ruby's is unlocked with the ruby.
    static std::vector<std::shared_ptr<CharacterData>> ListFromXml(const pugi::xml_node& root,
                                                                   const TablePtr& guids);

    const std::string& GetId() const { return id_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetJsonFile() const { return json_; }
    const std::string& GetAtlasFile() const { return atlas_; }
    const std::optional<std::string>& GetUnlockMethod() const { return unlock_; }
    const std::optional<std::string>& GetPrice() const { return price_; }
    const std::string& GetGuid() const { return guid_; }
    IndicatorCoordinates GetIndicatorCoordinates() const { return indicatorCoordinates_; }
    bool SpawnForBots() const { return !noBotSpawn_; }

private:
    std::string id_ = "unnamed";
    std::string name_;
    std::string json_;
    std::string atlas_;
    std::optional<std::string> unlock_;
    std::optional<std::string> price_;
    bool noBotSpawn_ = false;
    IndicatorCoordinates indicatorCoordinates_;
    std::string guid_;
};

}  // namespace Vesk
