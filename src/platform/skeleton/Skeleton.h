#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/skeleton/Affine2D.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonPose.h"

namespace Vesk::platform {

// A bone's transform in skeleton space (y up): the columns (a, c) and (b, d) are its x and y
// axes, (x, y) its origin.
struct BoneWorld {
    float a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;
    float Rotation() const;  // degrees of the x axis
    float ScaleX() const;
    float ScaleY() const;
};

// One region of a slot, ready for the renderer.
struct SkeletonQuad {
    SkeletonQuad() = default;
    // Made in place in the caller's list, without first clearing what is filled in anyway.
    SkeletonQuad(const TexturePtr& page, BlendMode mode, int slotIndex)
        : texture(page), blend(mode), slot(slotIndex) {}

    TexturePtr texture;  // null when the page picture was not loaded
    Quad quad;
    BlendMode blend = BlendMode::Alpha;
    int slot = 0;
};

// One posed instance of a SkeletonData: local pose, world transforms, skin, position.
class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& Data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& DataPtr() const { return data_; }

    // The local pose that animations write and UpdateWorldTransform reads.
    SkeletonPose& Pose() { return pose_; }
    const SkeletonPose& Pose() const { return pose_; }
    void SetToSetupPose();

    // False (skin unchanged) when there is no skin of that name.
    bool SetSkin(std::string_view name);
    // Where the root bone's parent space sits and how it is scaled (negative: mirrored).
    void SetPosition(float x, float y) {
        x_ = x;
        y_ = y;
    }
    void SetScale(float scaleX, float scaleY) {
        scaleX_ = scaleX;
        scaleY_ = scaleY;
    }
    float X() const { return x_; }
    float Y() const { return y_; }
    float ScaleX() const { return scaleX_; }
    float ScaleY() const { return scaleY_; }
    // Colour over every slot (0..1 each).
    void SetColor(float r, float g, float b, float a) {
        color_[0] = r;
        color_[1] = g;
        color_[2] = b;
        color_[3] = a;
    }

    // Works out every bone's world transform from the local pose, parents first.
    void UpdateWorldTransform();
    const std::vector<BoneWorld>& World() const { return world_; }
    const BoneWorld& World(int bone) const { return world_[static_cast<std::size_t>(bone)]; }

    // The attachment a slot shows now (current skin, then the default skin), or null.
    const Attachment* SlotAttachment(int slot) const;

    // The region quads of the slots in draw order, mapped by `transform` from skeleton space to
    // target pixels; colours are skeleton * slot * attachment * tint, alpha also * opacity.
    void CollectQuads(std::vector<SkeletonQuad>& out, const Affine2D& transform, float opacity = 1,
                      Color tint = {}) const;
    // Draws those quads whose page picture is loaded.
    void Draw(Renderer& renderer, const Affine2D& transform, float opacity = 1, Color tint = {}) const;
    // Box around the region quads in skeleton space; false when nothing is shown.
    bool Bounds(float& minX, float& minY, float& maxX, float& maxY) const;

private:
    struct ShownAttachment;
    const ShownAttachment& Shown(int slot) const;
    const ShownAttachment& Resolve(int slot, int name) const;
    const Attachment* FindAttachment(int slot, int name) const;

    std::shared_ptr<const SkeletonData> data_;
    SkeletonPose pose_;
    std::vector<BoneWorld> world_;
    int skin_ = -1;
    float x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1;
    float color_[4] = {1, 1, 1, 1};
    mutable std::vector<SkeletonQuad> scratch_;
    // What each slot showed when last asked: the attachment name and what it resolved to, so
    // that a frame looks in the skins only where an attachment changed.
    // For a region, also how it is drawn: worked out once, not for every frame.
    struct ShownAttachment {
        int name = kUnresolved;
        const Attachment* attachment = nullptr;
        const AtlasPage* page = nullptr;  // null unless a region
        std::size_t bone = 0;
        BlendMode blend = BlendMode::Alpha;
    };
    static constexpr int kUnresolved = -2;
    mutable std::vector<ShownAttachment> shown_;
    // The turn of each bone's axes when last worked out, and their sines: bones that an animation
    // leaves alone keep their angle from frame to frame.
    struct BoneTurn {
        float x = NAN, cosX = 1, sinX = 0;
        float y = NAN, cosY = 0, sinY = 1;
    };
    std::vector<BoneTurn> turns_;
    // Each bone's parent and how it follows it, packed apart from the names.
    struct BoneLink {
        int parent = -1;
        bool onlyTranslation = false;
    };
    std::vector<BoneLink> links_;
};

inline const Skeleton::ShownAttachment& Skeleton::Shown(int slot) const {
    static constexpr ShownAttachment kNothing{};
    const int name = pose_.slots[static_cast<std::size_t>(slot)].attachment;
    if (name < 0) return kNothing;
    const ShownAttachment& shown = shown_[static_cast<std::size_t>(slot)];
    return shown.name == name ? shown : Resolve(slot, name);
}

}  // namespace Vesk::platform
