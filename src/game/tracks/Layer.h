#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ui/Node.h"

namespace Vesk {

struct LayerParams : NodeParams {
    std::string areaUid;
    std::string trackUid;
    NodePtr camera;  // the track camera, handed to each map
    // Folder of the map files; empty: "data/game/tracks/<area>/<track>/".
    std::optional<std::string> trackFolder;
    // Folder of tileset images; empty: the view's chosen texture set.
    std::optional<std::string> textureFolder;
};

// One depth plane of a track: the nodes of its maps side by side, optionally fixed to the camera
// along x or y, optionally streamed in chunks near the camera, and its pick-ups turned into
// numbered sensors on one static body ("IngredientPhysics").
class Layer : public Node {
public:
    struct Chunk {
        double minX = 0;  // normalized units, in the layer's coordinates
        double maxX = 0;
        bool visible = true;  // what was last asked for; the nodes follow when the streamer gets there
        std::vector<NodePtr> nodes;
    };

    static constexpr double kDefaultChunkSize = 45;

    Layer();
    // Builds the layer from its element (`xml`) and its maps. Throws on a map without a file and
    // on a map that cannot be read.
    static std::shared_ptr<Layer> Create(const LayerParams& params);

    // The item with that number (from 1), or null.
    NodePtr GetIngredientByIndex(int index) const;
    std::size_t GetIngredientCount() const { return ingredients_.size(); }
    // Keeps the layer's place relative to the camera on the axes it ignores parallax on.
    void IgnoreParallax(double cameraX, double cameraY, double cameraZ);
    // Asks for the chunks overlapping the window (normalized units) to be shown and the others
    // hidden, then advances the shared streaming task once.
    void OptimizeChunks(double minX, double maxX);

    bool HasChunks() const { return chunked_; }
    double GetChunkSize() const { return chunkSize_; }
    const std::vector<Chunk>& GetChunks() const { return chunks_; }
    std::optional<double> GetStaticX() const { return staticX_; }
    std::optional<double> GetStaticY() const { return staticY_; }

private:
    void Build(const LayerParams& params);
    void NumberItems();
    void SetChunkVisibility(Chunk& chunk, bool wanted);

    std::optional<double> staticX_;
    std::optional<double> staticY_;
    std::map<int, NodePtr> ingredients_;
    bool chunked_ = false;
    double chunkSize_ = 0;
    std::vector<Chunk> chunks_;
};

}  // namespace Vesk
