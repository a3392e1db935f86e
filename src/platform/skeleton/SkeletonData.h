#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/SkeletonPose.h"

namespace Vesk::platform {

// How a bone takes its parent's transform.
enum class BoneInherit { Normal, OnlyTranslation };

struct BoneData {
    std::string name;
    int parent = -1;  // always a lower index: parents come before their children
    float length = 0;
    BoneLocal setup;
    BoneInherit inherit = BoneInherit::Normal;
};

enum class SlotBlend { Normal, Additive, Multiply, Screen };

struct SlotData {
    std::string name;
    int bone = 0;
    SlotState setup;  // colour and attachment of the setup pose
    SlotBlend blend = SlotBlend::Normal;
};

enum class AttachmentType { Region, BoundingBox };

struct Attachment {
    AttachmentType type = AttachmentType::Region;
    std::string name;
    std::string path;  // the atlas region it shows
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    float color[4] = {1, 1, 1, 1};
    // Region: the page it is drawn from, the corners bottom-left, bottom-right, top-right,
    // top-left in the bone's space (x, y pairs) and their texture coordinates.
    int page = -1;
    std::array<float, 8> corners{};
    std::array<float, 8> uvs{};
    // Bounding box: x, y pairs in the bone's space.
    std::vector<float> vertices;
};

struct Skin {
    std::string name;
    // Per slot: (interned attachment name, index into SkeletonData::Attachments()).
    std::vector<std::vector<std::pair<int, int>>> entries;
    // Index of the attachment of that name for the slot, or -1.
    int Find(int slot, int nameId) const;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::string audio;
    float volume = 1;
    float balance = 0;
};

// Skeleton and animation data read from the common JSON skeleton format (version 4.x) and its
// text atlas. Stateless: many skeletons share one.
class SkeletonData {
public:
    // Bounds of what the reader accepts; one more is refused.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;
    static constexpr int kMaxDepth = 64;  // nesting of JSON arrays and objects
    static constexpr int kMaxBones = 1000;
    static constexpr int kMaxSlots = 1000;
    static constexpr int kMaxSkins = 100;
    static constexpr int kMaxAttachments = 20000;
    static constexpr int kMaxAnimations = 1000;
    static constexpr int kMaxEvents = 1000;
    static constexpr int kMaxKeys = 100000;  // per timeline
    static constexpr int kMaxTotalKeys = 2000000;
    static constexpr float kMaxTime = 100000;  // seconds
    static constexpr float kMaxMagnitude = 1e7f;

    // Reads the atlas, asks `loader` for its pages (when given) and reads the skeleton at
    // `scale`. Null with a message naming the file and the fault in `error` when refused.
    static std::shared_ptr<SkeletonData> Load(const std::string& jsonPath, const std::string& atlasPath,
                                              float scale, std::string* error, const PageLoader& loader = {});
    // Reads skeleton text against an atlas already read.
    static std::shared_ptr<SkeletonData> Parse(std::string_view json, std::shared_ptr<const Atlas> atlas,
                                               float scale, std::string* error);

    const std::string& Version() const { return version_; }
    const std::string& Hash() const { return hash_; }
    float X() const { return x_; }
    float Y() const { return y_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    float Scale() const { return scale_; }

    const std::vector<BoneData>& Bones() const { return bones_; }
    const std::vector<SlotData>& Slots() const { return slots_; }
    const std::vector<Skin>& Skins() const { return skins_; }
    const std::vector<Attachment>& Attachments() const { return attachments_; }
    const std::vector<EventData>& Events() const { return events_; }
    const std::vector<Animation>& Animations() const { return animations_; }
    const Atlas& TextureAtlas() const { return *atlas_; }
    const std::shared_ptr<const Atlas>& TextureAtlasPtr() const { return atlas_; }

    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    int FindSkin(std::string_view name) const;
    int DefaultSkin() const { return defaultSkin_; }
    const Animation* FindAnimation(std::string_view name) const;
    // Interned attachment names: id of a name (or -1) and the name of an id.
    int FindAttachmentName(std::string_view name) const;
    const std::string& AttachmentName(int id) const { return attachmentNames_[static_cast<std::size_t>(id)]; }

    // The setup pose of every bone and slot, and the setup draw order.
    const SkeletonPose& SetupPose() const { return setupPose_; }

private:
    friend class SkeletonJson;
    std::string version_, hash_;
    float x_ = 0, y_ = 0, width_ = 0, height_ = 0, scale_ = 1;
    std::vector<BoneData> bones_;
    std::vector<SlotData> slots_;
    std::vector<Skin> skins_;
    int defaultSkin_ = -1;
    std::vector<Attachment> attachments_;
    std::vector<EventData> events_;
    std::vector<Animation> animations_;
    std::vector<std::string> attachmentNames_;
    std::unordered_map<std::string, int> attachmentIds_;
    SkeletonPose setupPose_;
    std::shared_ptr<const Atlas> atlas_;
};

}  // namespace Vesk::platform
