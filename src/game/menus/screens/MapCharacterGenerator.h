#pragma once

#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/ui/Interface.h"
#include "game/ui/Node.h"
#include "game/ui/ScrollView.h"

namespace states {
class MenuState;
}

namespace Vesk {

struct MapCharacterParams : NodeParams {
    states::MenuState* menuState = nullptr;          // required
    std::shared_ptr<ScrollView> map;                 // required: the map scroll view
    std::shared_ptr<pugi::xml_document> characters;  // required: the world's map-character description
    NodePtr panelParent;  // holds the tent panel so it stays put while the map scrolls; else this node
};

// The characters hidden on the world map: a fresh draw on every spawn, one per group of the world's
// description, found by a tap (stored under `guids.map`), and on the island the tent of the six parts
// that the island's races collect, with its panel.
class MapCharacterGenerator : public Node {
public:
    static constexpr int kTotalCharacters = 51;
    static constexpr const char* kTaskMark = "mapchar-";
    MapCharacterGenerator();
    static std::shared_ptr<MapCharacterGenerator> Create(const MapCharacterParams& params);

    // One drawn candidate: its group, its element and its guid.
    struct Candidate {
        std::string group;
        pugi::xml_node element;
        std::string guid;
    };
    // One candidate of every group (the "wandrel" group one time in eight), in shuffled order.
    // Candidates whose identifier is not in GUIDS are passed over with a logged line.
    static std::vector<Candidate> ShuffleCharacters(const pugi::xml_node& description, const TablePtr& guids);

    // Replaces the characters (and the tent) by a fresh draw from the current world's description.
    void SpawnCharacters(TaskTable& tasks, const std::shared_ptr<ScrollView>& map);
    // Every "mapchar-" task and every child go.
    void RemoveCharacters(TaskTable& tasks);
    void MakeZappelTent(TaskTable& tasks);
    // The tap on a spawned character (by guid), as the touch handler runs it.
    void PressCharacter(const std::string& guid);
    void PressTent();
    const std::vector<Candidate>& GetCurrentCharacters() const { return currentCharacters_; }
    const std::shared_ptr<Interface>& GetTentPanel() const { return tentPanel_; }
    // The number of found characters over both worlds.
    static int FoundCount();

private:
    void AnimateHalo(const NodePtr& picture, const std::string& guid);
    static Task LabelsTask(std::weak_ptr<MapCharacterGenerator> self, std::string guid);
    static Task HaloTask(std::weak_ptr<Node> picture);
    Vec2 MapContent() const;
    void SaveData();

    states::MenuState* menuState_ = nullptr;
    std::weak_ptr<ScrollView> map_;
    std::shared_ptr<pugi::xml_document> xmlElement_;
    std::vector<Candidate> currentCharacters_;
    std::set<std::string> pressed_;
    std::set<std::string> showNews_, showIcon_;
    std::weak_ptr<Node> panelParent_;
    std::shared_ptr<Interface> tentPanel_;
    std::shared_ptr<pugi::xml_document> tentDescription_;
};

}  // namespace Vesk
