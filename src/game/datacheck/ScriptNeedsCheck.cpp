/*
 * Compares what a track's script declares as its needs with the data the track really has. A track
 * without a script, a module that is not registered and a module without declared needs all end
 * the check early. Otherwise the description gives the layer names, and the maps named by its
 * Gameplay layer are loaded from `folder` and reduced by CollectNames to one table of names each.
 * The needed layers, gameplay nodes and identifiers are then looked up in turn, with one problem
 * line for each that is not found.
 */
#include "game/datacheck/ScriptNeedsCheck.h"

#include <algorithm>
#include <map>
#include <pugixml.hpp>

#include "game/tracks/TrackDescription.h"
#include "game/tracks/TrackScripts.h"

namespace Vesk::datacheck {

namespace {

// Names of a map's tile layers (true) and object groups (false), groups of layers flattened.
void CollectNames(const pugi::xml_node& parent, std::map<std::string, bool>& names) {
    for (pugi::xml_node child : parent.children()) {
        const std::string kind = child.name();
        if (kind == "group") {
            // The same table is passed down, so names inside a group stand beside the top ones.
            // The group's own name is not recorded.
            CollectNames(child, names);
        } else if (kind == "layer" || kind == "objectgroup") {
            const std::string name = child.attribute("name").value();
            // When a tile layer and an object group share a name, the tile layer wins whichever
            // comes first.
            if (!names.count(name) || kind == "layer") names[name] = kind == "layer";
        }
    }
}

}  // namespace

std::vector<std::string> CheckTrackScript(const TrackDescription& description,
                                          const std::filesystem::path& folder, const std::string& area,
                                          const std::string& track,
                                          const std::set<std::string>& identifiers) {
    std::vector<std::string> problems;
    if (description.GetScript().empty()) return problems;
    const std::string module = TrackScripts::ModuleName(area, track, description.GetScript());
    if (!TrackScripts::IsRegistered(module)) {
        problems.push_back("script " + module + " is not built into the game");
        return problems;
    }
    auto needs = TrackScripts::Needs(module);
    if (!needs) return problems;

    // Stays null without a layer named "Gameplay"; no map is then loaded and every needed gameplay
    // node is reported. If several layers have that name, the last one counts.
    const pugi::xml_node* gameplay = nullptr;
    std::vector<std::string> layers;
    for (const auto& layer : description.GetLayers()) {
        layers.push_back(layer.name);
        if (layer.name == "Gameplay") gameplay = &layer.xml;
    }
    for (const std::string& name : needs->layers)
        if (std::find(layers.begin(), layers.end(), name) == layers.end())
            problems.push_back("script " + module + " needs the layer \"" + name + "\"");

    // Each map apart: a tile layer only takes in the nodes of its own map.
    std::vector<std::map<std::string, bool>> maps;
    if (gameplay)
        for (pugi::xml_node map : gameplay->children("tiledmap")) {
            pugi::xml_document doc;
            const std::string file = map.attribute("tmx").value();
            if (!doc.load_file((folder / file).string().c_str())) {
                // An unreadable map adds no table, so nodes that only it holds are reported as
                // well.
                problems.push_back("script " + module + ": gameplay map " + file + " cannot be read");
                continue;
            }
            maps.emplace_back();
            CollectNames(doc.child("map"), maps.back());
        }
    for (const std::string& name : needs->gameplayNodes) {
        bool top = false, swallowed = false;
        for (const auto& names : maps) {
            if (!names.count(name)) continue;
            // Only tile layers are taken into another tile layer; object groups stay on top.
            bool inside = false;
            // Tries every proper prefix of the name: with tile layers "wall" and "wall_top" in one
            // map, "wall_top" counts as inside "wall". Stopping short of the full length keeps a
            // layer from matching itself.
            for (std::size_t len = 1; names.at(name) && len < name.size(); ++len) {
                auto it = names.find(name.substr(0, len));
                if (it != names.end() && it->second) inside = true;
            }
            (inside ? swallowed : top) = true;
        }
        // One map with the node on top is enough, even if another map swallows it.
        if (top) continue;
        problems.push_back(
            "script " + module + " needs the gameplay node \"" + name + "\"" +
            (swallowed ? " as a top node (a tile layer named like the start of it takes it in)" : ""));
    }
    for (const std::string& id : needs->identifiers)
        if (!identifiers.count(id))
            problems.push_back("script " + module + " needs the identifier \"" + id + "\"");
    return problems;
}

}  // namespace Vesk::datacheck
