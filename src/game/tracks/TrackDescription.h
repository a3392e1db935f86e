#pragma once

#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Renderer.h"

namespace Vesk {

// One pole of a start or finish line: its skeletal animation files and data scale.
struct PoleRecord {
    std::string json;
    std::string atlas;
    double scale = 1;
};

// A start or finish line: position in normalized units (already divided by the aspect coefficient).
struct LineRecord {
    double x = 0;
    double y = 0;
    PoleRecord left;
    PoleRecord right;
};

// One opponent recording shipped with the track.
struct BotEntry {
    std::string file;  // "data/game/tracks/<area>/<track>/" + the entry's `file`
    double time = 0;   // race time in ms
    double score = 0;
    double difficulty = 0;
    // Marked `pending="true"`: the recording is still to be made; its absence is not an error.
    bool pending = false;
};

// The `camera` element; every value as written (the camera applies its own shift).
struct CameraDescription {
    pugi::xml_node xml;  // null when the description has no `camera`
    double x = 0, y = 0, z = 1;
    double minY = 13, maxY = 36;
    double ax = 0, ay = 0, localZ = 0, scale = 1;
};

// One child of `layers`: its element (the layer reads the rest) and the track's share of it.
struct LayerDescription {
    pugi::xml_node xml;
    std::string name;  // "Layer" when unnamed
    double x = 0;      // divided by the aspect coefficient
    double y = 0;
    double z = 0;  // depth and drawing order
};

// A track description ("data/game/tracks/<area>/<track>/track.xml") read and checked. Positions
// written for a 16:9 display are divided by the aspect coefficient given to the reader.
class TrackDescription {
public:
    // Reads and checks a description file; null with `error` set to a message naming the fault.
    static std::unique_ptr<TrackDescription> Read(const std::string& path, const std::string& trackFolder,
                                                  double aspect, std::string* error);
    // The same from text (tests, tools).
    static std::unique_ptr<TrackDescription> Parse(std::string_view text, const std::string& trackFolder,
                                                   double aspect, std::string* error);

    // The root element (its node attributes `ax`, `ay`, `x`, `y`, `localZ`, `scale`).
    pugi::xml_node Root() const { return root_; }
    const std::string& GetScript() const { return script_; }
    const CameraDescription& GetCamera() const { return camera_; }
    // Present only when `red`, `green` and `blue` are all given.
    const std::optional<platform::Color>& GetSky() const { return sky_; }
    const std::vector<LayerDescription>& GetLayers() const { return layers_; }
    const std::vector<BotEntry>& GetBots() const { return bots_; }
    const LineRecord& GetStart() const { return start_; }
    const LineRecord& GetFinish() const { return finish_; }
    // The podium's anchor, divided by the aspect coefficient.
    double GetPodiumX() const { return podiumX_; }
    double GetPodiumY() const { return podiumY_; }

private:
    bool Load(const std::string& trackFolder, double aspect, std::string& error);

    pugi::xml_document doc_;
    pugi::xml_node root_;
    std::string script_;
    CameraDescription camera_;
    std::optional<platform::Color> sky_;
    std::vector<LayerDescription> layers_;
    std::vector<BotEntry> bots_;
    LineRecord start_;
    LineRecord finish_;
    double podiumX_ = 0;
    double podiumY_ = 0;
};

}  // namespace Vesk
