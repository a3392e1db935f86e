/*
 * Builds one depth plane of a track from its XML element and updates it as the camera moves. Build
 * adds the maps' nodes as children, records them per map in chunks_ when the layer is chunked, and
 * creates the holder node that NumberItems then looks up to hang the pick-up sensors on. Later
 * OptimizeChunks compares the chunks with the visible window and queues the differences on
 * ChunkStreamer, whose static queue is shared between layers.
 */
#include "game/tracks/Layer.h"

#include "engine/core/Error.h"
#include "engine/meta/Units.h"
#include "engine/system/Debug.h"
#include "game/physics/Physics.h"
#include "game/tracks/ChunkStreamer.h"
#include "game/tracks/TiledMap.h"
#include "game/ui/Rect.h"
#include "platform/Log.h"

namespace Vesk {

Layer::Layer() : Node("Vesk.Layer") {}

// Build calls shared_from_this, which needs an owning shared_ptr, so it cannot run inside the
// constructor.
std::shared_ptr<Layer> Layer::Create(const LayerParams& params) {
    auto layer = std::make_shared<Layer>();
    layer->Build(params);
    return layer;
}

void Layer::Build(const LayerParams& p) {
    ApplyNodeParameters(p);
    const pugi::xml_node& xml = p.xml;
    if (!p.id && !(xml && xml.attribute("name"))) SetId("Layer");

    // Changes asked for by an earlier track's layers never reach this one.
    ChunkStreamer::Reset();

    const double a = Units::GetAspectCoefficient();
    if (std::string(xml.attribute("optimize-chunks").value()) == "true") {
        chunked_ = true;
        double size = kDefaultChunkSize;
        xmlattr::Number(xml, "chunk-size", size);
        // A size of 45 with an aspect coefficient of 1.5 gives chunks 30 units wide.
        chunkSize_ = size / a;
    }
    // The attribute's presence is enough, whatever its value. The position is read after
    // ApplyNodeParameters, and IgnoreParallax later adds the camera to it.
    if (xml.attribute("ignore-parallax-x")) staticX_ = GetX();
    if (xml.attribute("ignore-parallax-y")) staticY_ = GetY();

    const std::string folder =
        p.trackFolder ? *p.trackFolder : "data/game/tracks/" + p.areaUid + "/" + p.trackUid + "/";
    const pugi::xml_attribute layerIgnore = xml.attribute("ignore-physics");
    for (pugi::xml_node child : xml.children("tiledmap")) {
        if (!child.attribute("tmx")) throw Error("No TMX file given for layer in track definition.");
        pugi::xml_attribute ignore = child.attribute("ignore-physics");
        if (!ignore) ignore = layerIgnore;

        TiledMapParams mp;
        mp.tmx = folder + child.attribute("tmx").value();
        mp.xml = child;
        mp.ignorePhysics = std::string(ignore.value()) == "true";
        mp.camera = p.camera;
        mp.textureFolder = p.textureFolder;
        TiledMap map(mp);

        const bool visible = std::string(child.attribute("visible").value()) != "false";
        double dx = 0, dy = 0;
        xmlattr::Number(child, "x", dx);
        xmlattr::Number(child, "y", dy);
        Chunk* chunk = nullptr;
        if (chunked_) {
            // Each map takes one slot in file order: with chunks of 45, the third map gets n = 3
            // and spans 90 to 135.
            const double n = static_cast<double>(chunks_.size()) + 1;
            chunks_.push_back({(n - 1) * chunkSize_, n * chunkSize_, visible, {}});
            chunk = &chunks_.back();
        }
        for (const NodePtr& node : map.GetLayers()) {
            AddChild(node);
            if (chunk) {
                chunk->nodes.push_back(node);
                // Moves the node to the start of its slot, replacing its earlier x; the map's own
                // x offset comes on top.
                node->SetX(chunk->minX);
            }
            node->SetX(node->GetX() + dx);
            node->SetY(node->GetY() + dy);
            if (!visible) {
                node->SetVisible(false);
                // Everything below goes quiet too: a hidden map's ball or mushrooms must not collide.
                node->SetBodyEnable(false);
            }
        }
    }

    NodeParams bodyParams;
    bodyParams.parent = shared_from_this();
    bodyParams.id = "IngredientPhysics";
    bodyParams.createPhysicsBody = true;
    auto holder = Node::Create(bodyParams);
    Physics::BindNode(*holder);
    NumberItems();
}

// Numbers run from 1 across the groups in child order. The same number goes into ingredients_, the
// item's tag property and the sensor's tag, so a sensor leads back to its item through
// GetIngredientByIndex.
void Layer::NumberItems() {
    NodePtr holder = GetChildByName("IngredientPhysics");
    const double half = 0.15;
    int k = 0;
    // A snapshot: the children do not change here, but the body's node is among them.
    std::vector<NodePtr> groups = GetChildren();
    for (const NodePtr& group : groups) {
        const std::string& id = group->GetId();
        if (id != "ingredients" && id != "basket") continue;
        const std::string type = id == "basket" ? "basket" : "ingredient";
        for (const NodePtr& item : group->GetChildren()) {
            ++k;
            ingredients_[k] = item;
            item->GetProperties().Assign("tag", static_cast<double>(k), Property::TYPE_INTEGER);
            // Scales the item's place into the layer's coordinates: a group at 10 with scale 0.5
            // puts an item at 4 on 12.
            const double X = group->GetX() + item->GetX() * group->GetScale();
            const double Y = group->GetY() + item->GetY() * group->GetScale();
            ShapeObject object;
            object.x = Units::ToPixels(X);
            object.y = Units::ToPixels(Y);
            object.points = {{Units::ToPixels(-half), Units::ToPixels(half)},
                             {Units::ToPixels(half), Units::ToPixels(-half)}};
            object.type = type;
            auto def = Physics::CreateShape(object);
            def.sensor = true;
            def.tag = k;
            if (holder) Physics::AddShape(*holder, def);
        }
    }
}

NodePtr Layer::GetIngredientByIndex(int index) const {
    auto it = ingredients_.find(index);
    return it == ingredients_.end() ? nullptr : it->second;
}

void Layer::IgnoreParallax(double cameraX, double cameraY, double) {
    if (staticX_) SetX(*staticX_ + cameraX);
    if (staticY_) SetY(*staticY_ + cameraY);
}

void Layer::OptimizeChunks(double minX, double maxX) {
    for (Chunk& chunk : chunks_) {
        // Overlapping by more than a point: a window edge on a chunk edge does not count.
        const bool wanted = minX < chunk.minX ? chunk.minX < maxX : minX < chunk.maxX;
        SetChunkVisibility(chunk, wanted);
    }
    // Runs even when no chunk changed, since earlier changes may still be waiting.
    ChunkStreamer::Advance();
}

void Layer::SetChunkVisibility(Chunk& chunk, bool wanted) {
    if (chunk.visible == wanted) return;
    // Recorded before the nodes are switched, so the next update does not queue the same change
    // again.
    chunk.visible = wanted;
    ChunkStreamer::Enqueue(wanted, chunk.nodes);
    if (Debug::IsDevelopmentVersion()) {
        const double number = chunk.minX / (chunk.maxX - chunk.minX) + 1;
        Log(std::string(wanted ? "show chunk: " : "hide chunk: ") + FormatNumber(number) + "(" +
            FormatNumber(chunk.minX) + "->" + FormatNumber(chunk.maxX) + ")");
    }
}

}  // namespace Vesk
