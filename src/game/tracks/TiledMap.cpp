/*
 * Turns a Tiled map into scene nodes: sprites for tiles, sprites or skeletons for objects, physics
 * shapes for drawn outlines. The constructor's order matters: ReadTmx loads, flattens and rescales
 * map_, GetTilesetInfo derives the gid ranges the sprite code searches, and only then are tile
 * layers and object groups built. Both builders register their nodes through Keep, which fills
 * layers_ for lookup by name and order_ for handing on. mapHeight_ converts Tiled's downward y to
 * the nodes' upward y. map_ is released at the end, so nothing that reads it may run after
 * construction.
 */
#include "game/tracks/TiledMap.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/core/Error.h"
#include "engine/meta/Units.h"
#include "engine/view/View.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/ui/SceneServices.h"
#include "game/ui/SkeletonAnimation.h"
#include "game/ui/Sprite.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

using platform::TmxLayer;
using platform::TmxLayerKind;
using platform::TmxObject;

constexpr const char* kZappelJson = "data/game/res/trackside-characters/obstacle-zappel.json";
constexpr const char* kMushroomJson = "data/game/res/trackside-characters/bmushroom2.json";

// Tiled draws a layer inside a group shifted by the group's offset, faded by its opacity and hidden
// with it; the groups are dropped here, so each layer takes on what its groups gave it.
void FoldGroups(std::vector<TmxLayer>& layers, double dx, double dy, double opacity, bool visible) {
    // The offsets passed down are already sums: a layer at 2 in a group at 5 in a group at 10 ends
    // at 17. Opacities multiply, so two halves leave a quarter, and one hidden group hides
    // everything below it.
    for (TmxLayer& layer : layers) {
        layer.offsetX += dx;
        layer.offsetY += dy;
        layer.opacity *= opacity;
        layer.visible = layer.visible && visible;
        if (layer.kind == TmxLayerKind::Group)
            FoldGroups(layer.children, layer.offsetX, layer.offsetY, layer.opacity, layer.visible);
    }
}

// The folder a map's files must stay inside when the caller names none. Shipped maps are named by
// their data path and share tilesets across tracks, so the whole data folder they were found in
// is theirs; any other map keeps to its own folder.
std::string DefaultDataRoot(const std::string& given, const std::string& full) {
    namespace fs = std::filesystem;
    // Normalizing first makes a name such as "data/game/../x" fail the test below, because its
    // second part is then no longer "game".
    const fs::path name = fs::path(given).lexically_normal();
    auto it = name.begin();
    if (name.is_relative() && it != name.end() && *it == "data" && ++it != name.end() && *it == "game") {
        // `full` is the search folder followed by `given`: drop what follows data/game.
        fs::path root = fs::path(full).lexically_normal();
        // "data/game/tracks/a/b/map.tmx" has six parts, so below is 4, and four steps up from the
        // full path end at data/game.
        const auto below = std::distance(name.begin(), name.end()) - 2;
        for (std::ptrdiff_t i = 0; i < below; ++i) root = root.parent_path();
        return root.string();
    }
    return fs::path(full).parent_path().string();
}

// Every layer of the map in file order, groups walked depth first.
void ForEachLayer(std::vector<TmxLayer>& layers, const std::function<void(TmxLayer&)>& visit) {
    for (TmxLayer& layer : layers) {
        if (layer.kind == TmxLayerKind::Group)
            ForEachLayer(layer.children, visit);
        else
            visit(layer);
    }
}

void AddProperty(platform::TmxProperties& properties, const std::string& name, const std::string& value) {
    platform::TmxProperty p;
    p.name = name;
    p.value = value;
    properties.Add(std::move(p));
}

// Reads back the number ReadTmx gave the layer. It serves both as the node's local z and as the
// sort key for file order.
double ZOrderOf(const TmxLayer& layer) {
    return layer.properties.GetNumber("zOrder", 0);
}

// The map's own properties go on the node as typed custom properties, for scripts to read.
void CopyProperties(const platform::TmxProperties& properties, Node& node) {
    for (const auto& p : properties.All()) {
        switch (p.type) {
            case platform::TmxPropertyType::Bool:
                node.GetProperties().Assign(p.name, p.boolValue);
                break;
            case platform::TmxPropertyType::Int:
                // Whole numbers also travel in floatValue; the explicit type is what keeps them
                // integers on the node.
                node.GetProperties().Assign(p.name, p.floatValue, Property::TYPE_INTEGER);
                break;
            case platform::TmxPropertyType::Float:
                node.GetProperties().Assign(p.name, p.floatValue);
                break;
            case platform::TmxPropertyType::Class:
                break;  // nested members have no flat value
            default:
                node.GetProperties().Assign(p.name, p.value);
                break;
        }
    }
}

// Takes the first resource path of the view. Without a view or any path the result is empty, and
// the map is then read with an empty image folder.
std::string DefaultTextureFolder() {
    const View* view = G().view.get();
    if (!view || view->GetResourcePaths().empty()) return "";
    return view->GetResourcePaths().front();
}

}  // namespace

TiledMap::TiledMap(const TiledMapParams& params) {
    if (params.tmx) {
        tmxMapFile_ = *params.tmx;
    } else if (params.xml && params.xml.attribute("tmx")) {
        tmxMapFile_ = params.xml.attribute("tmx").value();
    } else {
        throw Error("Invalid parameter given for TMX map file.");
    }
    // A value from the caller wins even when it is false; the element's attribute counts only when
    // the caller gave none.
    ignorePhysics_ = params.ignorePhysics
                         ? *params.ignorePhysics
                         : std::string(params.xml.attribute("ignore-physics").value()) == "true";
    // Must be settled before ReadTmx, which passes it to the reader as the image folder.
    textureFolder_ = params.textureFolder ? *params.textureFolder : DefaultTextureFolder();

    ReadTmx(params.dataRoot);
    GetTilesetInfo();
    LoadTileLayers();
    LoadObjectGroups();
    // Tile layers and groups were taken kind by kind; hand them on in file order.
    std::stable_sort(order_.begin(), order_.end(), [this](const NodePtr& a, const NodePtr& b) {
        // The key is the zOrder number handed to Keep, so a group standing between two tile layers
        // in the file returns to its place between them.
        return fileOrder_[a.get()] < fileOrder_[b.get()];
    });
    // Only maps that belong to a camera are scaled by their draw distance. Tile layers nested in
    // another one have left order_ by now, so they are not scaled a second time here.
    if (params.camera) {
        for (const NodePtr& node : order_) {
            node->GetProperties().Assign("drawDistance_", drawDistance_);
            node->SetScale(drawDistance_);
        }
    }
    // Only the nodes live on.
    map_.reset();
}

void TiledMap::ReadTmx(const std::optional<std::string>& dataRoot) {
    std::string full = platform::FullPathForFilename(tmxMapFile_);
    if (full.empty()) throw Error("TMX map file not found: " + tmxMapFile_);
    platform::TmxOptions options;
    options.rootDir = dataRoot ? *dataRoot : DefaultDataRoot(tmxMapFile_, full);
    // Pictures come from the texture set, so that is the folder their names must stay in.
    options.imageDir = textureFolder_;
    std::string error;
    // A refused map is fatal: the reader's reason goes to the log and into the exception, and no
    // node has been made yet.
    map_ = platform::TmxMap::Load(full, &error, options);
    if (!map_) {
        Log("TMX map refused: " + error);
        throw Error("TMX map refused: " + error);
    }
    FoldGroups(map_->layers, 0, 0, 1, true);

    // Maps are drawn for 1080 lines; every pixel measure follows the texture set in use.
    const double c = Units::GetCoefficient();
    // With a coefficient of 0.5 a 128 pixel tile becomes 64 pixels. Everything measured in pixels
    // has to shrink together, or the sprites would no longer meet at their edges.
    map_->tileWidth *= c;
    map_->tileHeight *= c;
    for (auto& tileset : map_->tilesets) {
        tileset.tileWidth *= c;
        tileset.tileHeight *= c;
        tileset.spacing *= c;  // the margin stays as written
        tileset.image.width *= c;
        tileset.image.height *= c;
        for (auto& tile : tileset.tiles) {
            tile.image.width *= c;
            tile.image.height *= c;
            tile.x *= c;
            tile.y *= c;
            tile.width *= c;
            tile.height *= c;
        }
    }
    int k = 0;
    ForEachLayer(map_->layers, [&](TmxLayer& layer) {
        // Other kinds of layer are left alone and use up no number, so zOrder counts tile layers
        // and object groups only: the third of them gets 300.
        if (layer.kind != TmxLayerKind::Tiles && layer.kind != TmxLayerKind::Objects) return;
        ++k;
        AddProperty(layer.properties, "zOrder", std::to_string(100 * k));
        // The offsets of the enclosing groups are already folded in, so this one multiplication
        // scales the whole sum.
        layer.offsetX *= c;
        layer.offsetY *= c;
        if (layer.kind != TmxLayerKind::Objects) return;
        // LoadObjectGroups looks for this property, while LoadTileLayers reads the layer's visible
        // flag directly.
        if (!layer.visible) AddProperty(layer.properties, "visible", "0");
        // Hidden groups are rescaled too, so they stand in the right place once shown.
        for (TmxObject& object : layer.objects) {
            object.x *= c;
            object.y *= c;
            if (object.hasSize) {
                object.width *= c;
                object.height *= c;
            }
        }
    });
    // Uses the rescaled tile height, so it must come after the scaling above. Ten rows of 64
    // pixels give 640.
    mapHeight_ = map_->height * map_->tileHeight;
    drawDistance_ = map_->properties.GetNumber("drawDistance", 1);
    // The value ends up as a node scale, so an infinite or undefined one is replaced by the
    // neutral 1.
    if (!std::isfinite(drawDistance_)) drawDistance_ = 1;
}

void TiledMap::GetTilesetInfo() {
    for (const auto& ts : map_->tilesets) {
        Tileset t;
        t.name = ts.name;
        t.firstGid = ts.firstGid;
        t.tileWidth = ts.tileWidth;
        t.tileHeight = ts.tileHeight;
        t.spacing = ts.spacing;
        t.margin = ts.margin;
        t.imageSource = ts.image.source;
        t.imagePath = ts.image.path;
        t.imageWidth = ts.image.width;
        t.imageHeight = ts.image.height;
        if (ts.IsImageCollection()) {
            // Every tile brings its own picture; the gids are the tile ids the set declares.
            t.lastGid = ts.firstGid + ts.GidCount() - 1;
            for (const auto& tile : ts.tiles) {
                // A tile without a picture gets no entry, so later lookups of its gid find neither
                // a path nor a rectangle.
                if (tile.image.Empty()) continue;
                t.collection[ts.firstGid + static_cast<std::uint32_t>(tile.id)] = {
                    tile.image.source, tile.image.path, tile.image.width, tile.image.height, tile.x, tile.y,
                    tile.width,        tile.height};
            }
        } else {
            const double w = t.tileWidth, h = t.tileHeight, s = t.spacing, m = t.margin;
            // The last tile has no gap after it, hence the added gap. An image 266 wide with tiles
            // of 64, spacing 2 and margin 2 gives (266 - 4 + 2) / 66 = 4 columns.
            auto count = [](double size, double tile, double gap, double border) {
                // Guards the division; a tileset without a usable tile size counts as having no
                // columns or rows.
                if (tile + gap <= 0) return 0;
                return std::max(0, static_cast<int>(std::floor((size - 2 * border + gap) / (tile + gap))));
            };
            t.columns = count(t.imageWidth, w, s, m);
            t.rows = count(t.imageHeight, h, s, m);
            // First gid 1 with 4 columns and 3 rows ends at 12. With no columns or rows the last
            // gid lies below the first, so no gid matches the tileset.
            t.lastGid =
                t.firstGid - 1 + static_cast<std::uint32_t>(t.columns) * static_cast<std::uint32_t>(t.rows);
        }
        tilesets_[t.name] = std::move(t);
    }
}

// Both ends of the range are inclusive. The result points into tilesets_ and is null when no
// tileset covers the gid.
const TiledMap::Tileset* TiledMap::GetTilesetForGid(std::uint32_t gid) const {
    for (const auto& [name, t] : tilesets_)
        if (gid >= t.firstGid && gid <= t.lastGid) return &t;
    return nullptr;
}

std::string TiledMap::GetTextureForGid(std::uint32_t gid) const {
    const Tileset* t = GetTilesetForGid(gid);
    if (!t) return "";
    // An empty image source marks a collection, where each tile names its own picture.
    if (t->imageSource.empty()) {
        auto tile = t->collection.find(gid);
        return tile == t->collection.end() ? "" : tile->second.imageSource;
    }
    return t->imageSource;
}

Rect TiledMap::GetRectangleForGid(std::uint32_t gid) {
    // The cast lets the result be stored in the tileset's cache. It is sound because this method
    // is not const and tilesets_ is its own member.
    auto* t = const_cast<Tileset*>(GetTilesetForGid(gid));
    if (!t) return {};
    auto cached = t->rectangleForGid.find(gid);
    if (cached != t->rectangleForGid.end()) return cached->second;
    Rect r;
    if (t->imageSource.empty()) {
        // An image collection: the tile's own picture, or the part of it the tile names.
        auto it = t->collection.find(gid);
        if (it != t->collection.end()) {
            const CollectionTile& tile = it->second;
            if (tile.width > 0 && tile.height > 0 && tile.imageWidth > 0 && tile.imageHeight > 0) {
                const double W = tile.imageWidth, H = tile.imageHeight;
                // Rectangles are fractions of the picture, not pixels: a 32 pixel part starting at
                // 64 in a picture 128 wide gives x 0.5 and width 0.25.
                r = {tile.x / W, tile.y / H, tile.width / W, tile.height / H};
            }
        }
    } else if (t->columns > 0 && t->imageWidth > 0 && t->imageHeight > 0) {
        // Counts from 1, row by row. With 4 columns and first gid 1, gid 6 gives n = 6, col = 5 %
        // 4 + 1 = 2 and row = (6 - 2) / 4 + 1 = 2.
        const std::uint32_t n = gid - t->firstGid + 1;
        const std::uint32_t col = ((n - 1) % static_cast<std::uint32_t>(t->columns)) + 1;
        const std::uint32_t row = (n - col) / static_cast<std::uint32_t>(t->columns) + 1;
        const double x = t->margin + (col - 1) * (t->spacing + t->tileWidth);
        const double y = t->margin + (row - 1) * (t->spacing + t->tileHeight);
        r = {x / t->imageWidth, y / t->imageHeight, t->tileWidth / t->imageWidth,
             t->tileHeight / t->imageHeight};
    }
    // Empty rectangles are cached as well, so a gid without a usable picture is worked out only
    // once.
    t->rectangleForGid.emplace(gid, r);
    return r;
}

void TiledMap::ApplyFlip(Node& node, std::uint8_t flags) {
    // The flips as linear maps with y up, applied diagonal first, then horizontal, then vertical.
    double a = 1, b = 0, c = 0, d = 1;
    // A point (x, y) goes to (a*x + c*y, b*x + d*y). Each call puts its map after those already
    // gathered, so the order of the three tests below matters.
    auto then = [&](double a2, double b2, double c2, double d2) {
        double na = a2 * a + c2 * b, nb = b2 * a + d2 * b, nc = a2 * c + c2 * d, nd = b2 * c + d2 * d;
        a = na, b = nb, c = nc, d = nd;
    };
    // Swapping x and y with y pointing down becomes (x, y) to (-y, -x) with y pointing up, hence
    // the two minus signs.
    if (flags & platform::kTmxFlipDiagonal) then(0, -1, -1, 0);
    if (flags & platform::kTmxFlipHorizontal) then(-1, 0, 0, 1);
    if (flags & platform::kTmxFlipVertical) then(1, 0, 0, -1);
    // As a clockwise rotation after a mirror of x when the map mirrors.
    double sx = 1;
    double ra = a, rc = c;
    // A negative determinant means the picture is mirrored, which no rotation can express. Taking
    // the mirror out of the first column leaves a pure rotation: a vertical flip alone becomes a
    // mirror of x and a turn of 180 degrees.
    if (a * d - b * c < 0) {
        sx = -1;
        ra = -a;
    }
    // Diagonal and horizontal together give a = 0 and c = 1, so atan2(1, 0) yields 90 degrees
    // clockwise. Rounding removes the floating point remainder, as only quarter turns occur.
    double degrees = std::round(std::atan2(rc, ra) * 180.0 / 3.14159265358979323846);
    node.SetRotation(degrees == -0.0 ? 0.0 : degrees);
    node.SetScaleX(sx);
    node.SetScaleY(1);
    // Keep the turned picture in the box above and right of the node's position.
    Vec2 size = node.GetContentSize();
    // Without a size there is no box to keep to, and the division by it below would fail. The
    // rotation and mirror stay set.
    if (size.x <= 0 || size.y <= 0) return;
    double minX = 0, minY = 0;
    // The corner at the origin stays at (0, 0) and is covered by the starting values. A 64 by 32
    // picture turned by 90 degrees reaches down to y = -64, so its lowest left point is (0, -64).
    for (Vec2 q : {Vec2{size.x, 0}, Vec2{0, size.y}, Vec2{size.x, size.y}}) {
        minX = std::min(minX, a * q.x + c * q.y);
        minY = std::min(minY, b * q.x + d * q.y);
    }
    // The inverse of an orthogonal map is its transpose.
    double ax = a * minX + b * minY, ay = c * minX + d * minY;
    // The anchor is the picture point that lands on that lowest left corner. In the same example
    // ax = 64 and ay = 0, which gives the anchor (1, 0).
    node.SetAnchor({ax / size.x, ay / size.y});
}

std::string TiledMap::ImagePathForGid(std::uint32_t gid) const {
    const Tileset* t = GetTilesetForGid(gid);
    if (!t) return "";
    if (!t->imageSource.empty()) return t->imagePath;
    auto tile = t->collection.find(gid);
    return tile == t->collection.end() ? "" : tile->second.imagePath;
}

platform::TexturePtr TiledMap::TextureForGid(std::uint32_t gid) {
    // The reader resolved the name inside the texture set (or, without one, beside the file that
    // names it) and refused any that leaves it.
    const std::string name = ImagePathForGid(gid);
    if (name.empty()) return nullptr;
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    auto texture = Services().resolveTexture ? Services().resolveTexture(name) : nullptr;
    // A missing texture is remembered as null too, so the resolver is asked once per name and map.
    textures_[name] = texture;
    return texture;
}

// A tile whose picture is missing still yields a sprite, just without a texture, so callers never
// have to handle null.
std::shared_ptr<Sprite> TiledMap::MakeTileSprite(std::uint32_t gid, std::uint8_t flags) {
    auto sprite = std::make_shared<Sprite>();
    if (auto texture = TextureForGid(gid)) {
        sprite->SetTexture(texture);
        sprite->SetRect(GetRectangleForGid(gid));
    }
    // Comes after the texture and rectangle are set, because ApplyFlip reads the sprite's content
    // size for its anchor.
    if (flags & (platform::kTmxFlipHorizontal | platform::kTmxFlipVertical | platform::kTmxFlipDiagonal))
        ApplyFlip(*sprite, flags);
    return sprite;
}

// A later node of the same name takes the place of the earlier one, which must leave order_ before
// its entry in layers_ is overwritten, as that entry is used to find it.
void TiledMap::Keep(const std::string& name, const NodePtr& node, double fileOrder) {
    auto it = layers_.find(name);
    if (it != layers_.end()) {
        order_.erase(std::remove(order_.begin(), order_.end(), it->second), order_.end());
        tileLayerZ_.erase(it->second.get());
    }
    layers_[name] = node;
    order_.push_back(node);
    fileOrder_[node.get()] = fileOrder;
}

NodePtr TiledMap::GetLayer(const std::string& name) const {
    auto it = layers_.find(name);
    return it == layers_.end() ? nullptr : it->second;
}

void TiledMap::LoadTileLayers() {
    const double tw = map_->tileWidth, th = map_->tileHeight;
    for (const TmxLayer* layer : map_->TileLayers()) {
        auto node = std::make_shared<Node>();
        node->SetId(layer->name);
        // Tiled's offsets grow downwards, so y changes its sign.
        node->SetPixelPosition(layer->offsetX, -layer->offsetY);
        if (!layer->visible) node->SetVisible(false);
        if (layer->opacity < 1) node->SetOpacity(layer->opacity * 255);
        for (int row = 0; row < layer->height; ++row) {
            for (int col = 0; col < layer->width; ++col) {
                std::uint32_t gid = layer->GidAt(col, row);
                // Gid 0 is an empty cell.
                if (gid == 0) continue;
                auto sprite = MakeTileSprite(gid, layer->FlagsAt(col, row));
                // Rows run down from the top; the node's y runs up from the map's bottom.
                sprite->SetPixelPosition(col * tw, mapHeight_ - (row + 1) * th);
                node->AddChild(sprite);
            }
        }
        CopyProperties(layer->properties, *node);
        double z = ZOrderOf(*layer);
        node->SetLocalZ(z);
        Keep(layer->name, node, z);
        // Also marks the node as a tile layer; the nesting below accepts only marked nodes as
        // hosts.
        tileLayerZ_[node.get()] = z;
    }
    // Layers named after another tile layer go inside it: ground-grass and ground-stones into ground.
    std::vector<NodePtr> snapshot = order_;
    // Walks a copy, since nesting removes nodes from order_. Object groups are not loaded yet, so
    // they are never moved into a layer here.
    for (const NodePtr& node : snapshot) {
        const std::string& name = node->GetId();
        // Tries the shortest beginning first, so a host is never itself nested in another layer.
        // No separator is needed: "ground2" goes into "ground" just as "ground-grass" does.
        for (std::size_t len = 1; len < name.size(); ++len) {
            auto it = layers_.find(name.substr(0, len));
            if (it == layers_.end() || it->second == node || !tileLayerZ_.count(it->second.get())) continue;
            NodePtr host = it->second;
            host->AddChild(node);
            // The z becomes relative to the host: a layer at 300 inside one at 100 gets 200.
            node->SetLocalZ(node->GetLocalZ() - tileLayerZ_[host.get()]);
            // From here on GetLayer no longer finds the nested layer by name; it is reached
            // through its host.
            layers_.erase(name);
            order_.erase(std::remove(order_.begin(), order_.end(), node), order_.end());
            break;
        }
    }
}

// In a map 640 high, an object at y = 100 with height 40 gets 640 - 100 - 40 = 500, while a tile
// object at the same y gets 540.
Vec2 TiledMap::ObjectPosition(const TmxObject& object) const {
    // A tile object stands on its y; any other object hangs below it.
    double drop = object.gid == 0 && object.hasSize ? object.height : 0;
    return {object.x, mapHeight_ - object.y - drop};
}

// Gathers objects of one name under a single node. An unnamed object or the first of its name goes
// straight into the group; a node that already has children is taken as the holder for further
// pieces.
void TiledMap::Join(const NodePtr& group, const NodePtr& node, const std::string& name) {
    NodePtr existing = name.empty() ? nullptr : group->GetChildByName(name);
    if (!existing) {
        group->AddChild(node);
        return;
    }
    if (!existing->GetChildren().empty()) {
        node->SetPixelPosition(node->GetPixelX() - existing->GetPixelX(),
                               node->GetPixelY() - existing->GetPixelY());
        existing->AddChild(node);
        return;
    }
    // The first piece of that name becomes the first child of a node standing where it stood.
    auto holder = std::make_shared<Node>();
    holder->SetId(name);
    holder->SetPixelPosition(existing->GetPixelX(), existing->GetPixelY());
    holder->SetLocalZ(existing->GetLocalZ());
    group->RemoveChild(existing);
    group->AddChild(holder);
    // The holder now carries the position, so the first piece moves to its origin. Pieces at x 300
    // and 364 end as a holder at 300 with children at 0 and 64.
    existing->SetPixelPosition(0, 0);
    holder->AddChild(existing);
    node->SetPixelPosition(node->GetPixelX() - holder->GetPixelX(), node->GetPixelY() - holder->GetPixelY());
    holder->AddChild(node);
}

NodePtr TiledMap::CreateNode(const NodePtr& group, const TmxObject& object) {
    auto sprite = MakeTileSprite(object.gid, object.flipFlags);
    // An unnamed object borrows the group's id, but Join still gets the empty name, so unnamed
    // objects are not gathered together.
    sprite->SetId(object.name.empty() ? group->GetId() : object.name);
    Vec2 at = ObjectPosition(object);
    sprite->SetPixelPosition(at.x, at.y);
    CopyProperties(object.properties, *sprite);
    Join(group, sprite, object.name);
    return sprite;
}

NodePtr TiledMap::CreateSkeletonAnimation(const NodePtr& group, const TmxObject& object,
                                          const std::string& json, const std::string& atlas,
                                          const std::string& animation) {
    SkeletonParams p;
    p.id = object.name.empty() ? group->GetId() : object.name;
    p.json = json;
    p.atlas = atlas;
    auto node = SkeletonAnimation::Create(p);
    Vec2 at = ObjectPosition(object);
    node->SetPixelPosition(at.x, at.y);
    // Plays on track 0 and loops, so the figure keeps moving without further calls.
    node->SetAnimation(0, animation, true);
    CopyProperties(object.properties, *node);
    Join(group, node, object.name);
    return node;
}

void TiledMap::LoadObjectGroups() {
    for (const TmxLayer* layer : map_->ObjectGroups()) {
        auto group = std::make_shared<Node>();
        group->SetId(layer->name);
        group->SetPixelPosition(layer->offsetX, -layer->offsetY);
        if (layer->properties.GetString("visible") == "0") group->SetVisible(false);
        group->SetLocalZ(ZOrderOf(*layer));
        CopyProperties(layer->properties, *group);
        Keep(layer->name, group, ZOrderOf(*layer));
        // The group's type decides how all its objects are built; a group without one is treated
        // as ground.
        const std::string type = layer->properties.GetString("type", "ground");
        const bool dynamic = layer->properties.GetString("dynamic") == "true";
        bool bodyTried = false, hasBody = false;
        for (const TmxObject& object : layer->objects) {
            if (type == "zappels") {
                auto node = CreateSkeletonAnimation(group, object, kZappelJson, "character-atlas.atlas",
                                                    "animationLoop1");
                node->SetScale(1.2);
            } else if (type == "mushrooms") {
                auto node = CreateSkeletonAnimation(group, object, kMushroomJson, "bmushrooms.atlas", "idle");
                // This circle and the ball's body are made whether or not ignorePhysics_ is set;
                // the flag covers only the drawn shapes further down.
                platform::PhysicsShapeDef slow;
                slow.kind = platform::PhysicsShapeKind::Circle;
                slow.radius = Units::ToPixels(0.065);
                slow.centerY = Units::ToPixels(0.01);
                Physics::SetPhysicsShapeProperties(slow, "slow");
                Physics::AddShape(*node, slow);
            } else if (object.gid != 0) {
                auto node = CreateNode(group, object);
                // The cast holds because CreateNode returns the sprite it made through
                // MakeTileSprite.
                if (type == "ball") Physics::CreateBeachBall(std::static_pointer_cast<Sprite>(node), "ball");
            } else if (!ignorePhysics_) {
                ShapeObject shape;
                Vec2 at = ObjectPosition(object);
                shape.x = at.x;
                shape.y = at.y;
                auto& points =
                    object.shape == platform::TmxObjectShape::Polyline ? shape.polylinePoints : shape.points;
                for (const auto& p : object.points) points.push_back({p.x, p.y});
                // A point object becomes a single point at its own position.
                if (object.shape == platform::TmxObjectShape::Point) points.push_back({0, 0});
                if (object.properties.Has("rectangle"))
                    shape.rectangle = object.properties.GetString("rectangle");
                if (object.hasSize) {
                    shape.width = object.width;
                    shape.height = object.height;
                }
                if (object.properties.Has("radius")) shape.radius = object.properties.GetNumber("radius");
                shape.type = type;
                auto def = Physics::CreateShape(shape);
                // Tracked apart from hasBody, so a failed attempt is not repeated and the group is
                // moved only once.
                if (!bodyTried) {
                    // The group's first shape makes its body; without a world there is none to make.
                    bodyTried = true;
                    hasBody = Physics::EnsureBody(*group, dynamic) != nullptr;
                    group->SetAnchor({0.5, 0.5});
                    Vec2 size = group->GetContentSize();
                    // Moves the group by half its size to go with the centred anchor: a 200 by 100
                    // group at (0, 0) goes to (100, 50).
                    group->SetPixelPosition(group->GetPixelX() + size.x / 2, group->GetPixelY() + size.y / 2);
                }
                if (hasBody) Physics::AddShape(*group, def);
            }
        }
    }
}

}  // namespace Vesk
