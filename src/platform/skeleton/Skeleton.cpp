#include "platform/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vesk::platform {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr float kRadiansF = static_cast<float>(std::numbers::pi / 180.0);

std::uint8_t Channel(float value) {
    // Rounds half away from zero as lround does; exact in double for any float in 0..255, and
    // without the library call that showed in every frame.
    const float scaled = std::clamp(value, 0.0f, 1.0f) * 255.0f;
    return static_cast<std::uint8_t>(static_cast<double>(scaled) + 0.5);
}

}  // namespace

float BoneWorld::Rotation() const {
    return static_cast<float>(std::atan2(c, a) * kDegrees);
}
float BoneWorld::ScaleX() const {
    return std::sqrt(a * a + c * c);
}
float BoneWorld::ScaleY() const {
    return std::sqrt(b * b + d * d);
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    world_.resize(data_->Bones().size());
    turns_.resize(data_->Bones().size());
    shown_.resize(data_->Slots().size());
    skin_ = data_->DefaultSkin();
    SetToSetupPose();
    UpdateWorldTransform();
}

void Skeleton::SetToSetupPose() {
    pose_.CopyValuesFrom(data_->SetupPose());
}

bool Skeleton::SetSkin(std::string_view name) {
    const int skin = data_->FindSkin(name);
    if (skin < 0) return false;
    skin_ = skin;
    for (ShownAttachment& shown : shown_) shown.name = kUnresolved;
    return true;
}

void Skeleton::UpdateWorldTransform() {
    const std::vector<BoneData>& bones = data_->Bones();
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const BoneLocal& local = pose_.bones[i];
        // Single precision turns are ample for what is drawn and much cheaper than double ones.
        BoneTurn& turn = turns_[i];
        const float rx = (local.rotation + local.shearX) * kRadiansF;
        if (!(rx == turn.x)) {
            turn.x = rx;
            turn.cosX = std::cos(rx);
            turn.sinX = std::sin(rx);
        }
        const float cosX = turn.cosX, sinX = turn.sinX;
        float cosY, sinY;
        if (local.shearY == local.shearX) {
            // The y axis is the x axis turned a quarter: no second pair of sines (most bones).
            cosY = -sinX;
            sinY = cosX;
        } else {
            const float ry = (local.rotation + 90 + local.shearY) * kRadiansF;
            if (!(ry == turn.y)) {
                turn.y = ry;
                turn.cosY = std::cos(ry);
                turn.sinY = std::sin(ry);
            }
            cosY = turn.cosY;
            sinY = turn.sinY;
        }
        const float la = cosX * local.scaleX;
        const float lb = cosY * local.scaleY;
        const float lc = sinX * local.scaleX;
        const float ld = sinY * local.scaleY;
        BoneWorld& w = world_[i];
        const int parentIndex = bones[i].parent;
        if (parentIndex < 0) {
            w.a = la * scaleX_;
            w.b = lb * scaleX_;
            w.c = lc * scaleY_;
            w.d = ld * scaleY_;
            w.x = local.x * scaleX_ + x_;
            w.y = local.y * scaleY_ + y_;
            continue;
        }
        const BoneWorld& p = world_[static_cast<std::size_t>(parentIndex)];
        w.x = p.a * local.x + p.b * local.y + p.x;
        w.y = p.c * local.x + p.d * local.y + p.y;
        if (bones[i].inherit == BoneInherit::OnlyTranslation) {
            w.a = la * scaleX_;
            w.b = lb * scaleX_;
            w.c = lc * scaleY_;
            w.d = ld * scaleY_;
        } else {
            w.a = p.a * la + p.b * lc;
            w.b = p.a * lb + p.b * ld;
            w.c = p.c * la + p.d * lc;
            w.d = p.c * lb + p.d * ld;
        }
    }
}

const Attachment* Skeleton::SlotAttachment(int slot) const {
    const int name = pose_.slots[static_cast<std::size_t>(slot)].attachment;
    if (name < 0) return nullptr;
    ShownAttachment& shown = shown_[static_cast<std::size_t>(slot)];
    if (shown.name == name) return shown.attachment;
    shown.name = name;
    shown.attachment = FindAttachment(slot, name);
    return shown.attachment;
}

const Attachment* Skeleton::FindAttachment(int slot, int name) const {
    const std::vector<Skin>& skins = data_->Skins();
    int index = skin_ >= 0 ? skins[static_cast<std::size_t>(skin_)].Find(slot, name) : -1;
    if (index < 0 && data_->DefaultSkin() >= 0 && data_->DefaultSkin() != skin_)
        index = skins[static_cast<std::size_t>(data_->DefaultSkin())].Find(slot, name);
    return index < 0 ? nullptr : &data_->Attachments()[static_cast<std::size_t>(index)];
}

void Skeleton::CollectQuads(std::vector<SkeletonQuad>& out, const Affine2D& t, float opacity,
                            Color tint) const {
    const std::vector<SlotData>& slots = data_->Slots();
    const std::vector<AtlasPage>& pages = data_->TextureAtlas().Pages();
    const float tr = color_[0] * static_cast<float>(tint.r) / 255.0f;
    const float tg = color_[1] * static_cast<float>(tint.g) / 255.0f;
    const float tb = color_[2] * static_cast<float>(tint.b) / 255.0f;
    const float ta = color_[3] * static_cast<float>(tint.a) / 255.0f * opacity;
    for (int slotIndex : pose_.drawOrder) {
        const Attachment* attachment = SlotAttachment(slotIndex);
        if (!attachment || attachment->type != AttachmentType::Region) continue;
        const SlotState& slot = pose_.slots[static_cast<std::size_t>(slotIndex)];
        const float a = ta * slot.a * attachment->color[3];
        if (a <= 0) continue;
        const SlotData& slotData = slots[static_cast<std::size_t>(slotIndex)];
        const AtlasPage& page = pages[static_cast<std::size_t>(attachment->page)];
        const BoneWorld& bone = world_[static_cast<std::size_t>(slotData.bone)];
        // Premultiplied pages want the vertex colour premultiplied too.
        const float k = page.pma ? a : 1.0f;
        Color colour{Channel(tr * slot.r * attachment->color[0] * k),
                     Channel(tg * slot.g * attachment->color[1] * k),
                     Channel(tb * slot.b * attachment->color[2] * k), Channel(a)};
        const BlendMode blend = slotData.blend == SlotBlend::Additive ? BlendMode::Additive
                                : page.pma                            ? BlendMode::Premultiplied
                                                                      : BlendMode::Alpha;
        SkeletonQuad& quad = out.emplace_back(page.texture, blend, slotIndex);
        for (std::size_t i = 0; i < 4; ++i) {
            const float lx = attachment->corners[i * 2];
            const float ly = attachment->corners[i * 2 + 1];
            const float wx = bone.a * lx + bone.b * ly + bone.x;
            const float wy = bone.c * lx + bone.d * ly + bone.y;
            Vertex& v = quad.quad[i];
            v.x = t.MapX(wx, wy);
            v.y = t.MapY(wx, wy);
            v.u = attachment->uvs[i * 2];
            v.v = attachment->uvs[i * 2 + 1];
            v.color = colour;
        }
    }
}

void Skeleton::Draw(Renderer& renderer, const Affine2D& transform, float opacity, Color tint) const {
    scratch_.clear();
    CollectQuads(scratch_, transform, opacity, tint);
    for (const SkeletonQuad& quad : scratch_) {
        if (quad.texture) renderer.DrawQuad(quad.texture, quad.quad, quad.blend, nullptr);
    }
}

bool Skeleton::Bounds(float& minX, float& minY, float& maxX, float& maxY) const {
    scratch_.clear();
    CollectQuads(scratch_, Affine2D{}, 1, Color{});
    if (scratch_.empty()) return false;
    minX = minY = INFINITY;
    maxX = maxY = -INFINITY;
    for (const SkeletonQuad& quad : scratch_) {
        for (const Vertex& v : quad.quad) {
            minX = std::min(minX, v.x);
            minY = std::min(minY, v.y);
            maxX = std::max(maxX, v.x);
            maxY = std::max(maxY, v.y);
        }
    }
    return true;
}

}  // namespace Vesk::platform
