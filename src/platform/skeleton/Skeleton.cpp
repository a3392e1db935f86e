#include "platform/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vesk::platform {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr float kRadiansF = static_cast<float>(std::numbers::pi / 180.0);

// The scalar form of Channels below, for builds without SSE2.
[[maybe_unused]] std::uint8_t Channel(float value) {
    // Rounds half away from zero as lround does; exact in double for any float in 0..255, and
    // without the library call that showed in every frame. Not a number gives 0 (a cast of it
    // would be undefined).
    const float scaled = (value > 0 ? std::min(value, 1.0f) : 0.0f) * 255.0f;
    return static_cast<std::uint8_t>(static_cast<double>(scaled) + 0.5);
}

#if defined(__SSE2__)
// Channel() of four values at once, to the same bytes: the halves are rounded by comparing what
// truncation left over, which is exact in single precision. A value that is not a number gives 0.
std::uint32_t Channels(__m128 values) {
    const __m128 clamped = _mm_max_ps(_mm_min_ps(_mm_set1_ps(1.0f), values), _mm_setzero_ps());
    const __m128 scaled = _mm_mul_ps(clamped, _mm_set1_ps(255.0f));
    const __m128i whole = _mm_cvttps_epi32(scaled);
    const __m128 rest = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
    // The comparison's mask is -1 where the rest reaches a half.
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(rest, _mm_set1_ps(0.5f)));
    const __m128i rounded = _mm_sub_epi32(whole, up);
    const __m128i words = _mm_packs_epi32(rounded, rounded);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}
#endif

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
    links_.reserve(data_->Bones().size());
    for (const BoneData& bone : data_->Bones())
        links_.push_back({bone.parent, bone.inherit == BoneInherit::OnlyTranslation});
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
    const std::size_t count = world_.size();
    const BoneLocal* locals = pose_.bones.data();
    const BoneLink* links = links_.data();
    BoneTurn* turns = turns_.data();
    BoneWorld* world = world_.data();
    // The turns first, apart from the walk down the tree: every sine is a call, and a call in
    // that walk would make it set aside and fetch back everything it holds.
    for (std::size_t i = 0; i < count; ++i) {
        const BoneLocal& local = locals[i];
        // Single precision turns are ample for what is drawn and much cheaper than double ones.
        BoneTurn& turn = turns[i];
        const float rx = (local.rotation + local.shearX) * kRadiansF;
        if (!(rx == turn.x)) {
            turn.x = rx;
            turn.cosX = std::cos(rx);
            turn.sinX = std::sin(rx);
        }
        if (local.shearY != local.shearX) {
            const float ry = (local.rotation + 90 + local.shearY) * kRadiansF;
            if (!(ry == turn.y)) {
                turn.y = ry;
                turn.cosY = std::cos(ry);
                turn.sinY = std::sin(ry);
            }
        }
    }
    // In locals: the stores below are floats too and would make these be read again each time.
    const float sx = scaleX_, sy = scaleY_, ox = x_, oy = y_;
    for (std::size_t i = 0; i < count; ++i) {
        const BoneLocal& local = locals[i];
        const BoneTurn& turn = turns[i];
        const float cosX = turn.cosX, sinX = turn.sinX;
        // Without shear the y axis is the x axis turned a quarter: no second pair of sines.
        const bool sheared = local.shearY != local.shearX;
        const float cosY = sheared ? turn.cosY : -sinX;
        const float sinY = sheared ? turn.sinY : cosX;
        const float la = cosX * local.scaleX;
        const float lb = cosY * local.scaleY;
        const float lc = sinX * local.scaleX;
        const float ld = sinY * local.scaleY;
        const BoneLink link = links[i];
        // Written whole and read whole: a parent read in pieces other than those it was written
        // in waits for the stores to drain, which was most of the cost here.
        BoneWorld w;
        if (link.parent < 0) {
            w = {la * sx, lb * sx, lc * sy, ld * sy, local.x * sx + ox, local.y * sy + oy};
        } else {
            const BoneWorld p = world[link.parent];
            w.x = p.a * local.x + p.b * local.y + p.x;
            w.y = p.c * local.x + p.d * local.y + p.y;
            if (link.onlyTranslation) {
                w.a = la * sx;
                w.b = lb * sx;
                w.c = lc * sy;
                w.d = ld * sy;
            } else {
                w.a = p.a * la + p.b * lc;
                w.b = p.a * lb + p.b * ld;
                w.c = p.c * la + p.d * lc;
                w.d = p.c * lb + p.d * ld;
            }
        }
        world[i] = w;
    }
}

const Attachment* Skeleton::SlotAttachment(int slot) const {
    return Shown(slot).attachment;
}

const Skeleton::ShownAttachment& Skeleton::Resolve(int slot, int name) const {
    ShownAttachment& shown = shown_[static_cast<std::size_t>(slot)];
    shown.name = name;
    shown.attachment = FindAttachment(slot, name);
    shown.page = nullptr;
    if (shown.attachment && shown.attachment->type == AttachmentType::Region) {
        const SlotData& slotData = data_->Slots()[static_cast<std::size_t>(slot)];
        shown.page = &data_->TextureAtlas().Pages()[static_cast<std::size_t>(shown.attachment->page)];
        shown.bone = static_cast<std::size_t>(slotData.bone);
        shown.blend = slotData.blend == SlotBlend::Additive ? BlendMode::Additive
                      : shown.page->pma                     ? BlendMode::Premultiplied
                                                            : BlendMode::Alpha;
    }
    return shown;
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
    const float tr = color_[0] * static_cast<float>(tint.r) / 255.0f;
    const float tg = color_[1] * static_cast<float>(tint.g) / 255.0f;
    const float tb = color_[2] * static_cast<float>(tint.b) / 255.0f;
    const float ta = color_[3] * static_cast<float>(tint.a) / 255.0f * opacity;
    // Kept in locals: the colour bytes written below may alias anything, and would otherwise make
    // every field read again for every vertex.
    const float ma = t.a, mb = t.b, mc = t.c, md = t.d, mx = t.tx, my = t.ty;
    const SlotState* slotStates = pose_.slots.data();
    const BoneWorld* world = world_.data();
#if defined(__SSE2__)
    const __m128 tints = _mm_setr_ps(tr, tg, tb, ta);
    const __m128 va = _mm_set1_ps(ma), vb = _mm_set1_ps(mb), vc = _mm_set1_ps(mc), vd = _mm_set1_ps(md);
    const __m128 vx0 = _mm_set1_ps(mx), vy0 = _mm_set1_ps(my);
    static_assert(offsetof(SlotState, g) == offsetof(SlotState, r) + 4 &&
                  offsetof(SlotState, b) == offsetof(SlotState, r) + 8 &&
                  offsetof(SlotState, a) == offsetof(SlotState, r) + 12);
#endif
    for (int slotIndex : pose_.drawOrder) {
        const ShownAttachment& shown = Shown(slotIndex);
        if (!shown.page) continue;  // nothing shown, or not a region
        const Attachment& attachment = *shown.attachment;
        const SlotState& slot = slotStates[static_cast<std::size_t>(slotIndex)];
        const float a = ta * slot.a * attachment.color[3];
        if (a <= 0) continue;
        const BoneWorld bone = world[shown.bone];
        // Premultiplied pages want the vertex colour premultiplied too.
        const float k = shown.page->pma ? a : 1.0f;
        SkeletonQuad& quad = out.emplace_back(shown.page->texture, shown.blend, slotIndex);
#if defined(__SSE2__)
        // The four corners side by side: each step below is the scalar one, in the same order,
        // so the results are the same to the bit.
        const __m128 colour =
            _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(tints, _mm_loadu_ps(&slot.r)), _mm_loadu_ps(attachment.color)),
                       _mm_setr_ps(k, k, k, 1.0f));
        const std::uint32_t bytes = Channels(colour);
        const __m128 c01 = _mm_loadu_ps(&attachment.corners[0]);
        const __m128 c23 = _mm_loadu_ps(&attachment.corners[4]);
        const __m128 lx = _mm_shuffle_ps(c01, c23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 ly = _mm_shuffle_ps(c01, c23, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 wx =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(bone.a), lx), _mm_mul_ps(_mm_set1_ps(bone.b), ly)),
                       _mm_set1_ps(bone.x));
        const __m128 wy =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(bone.c), lx), _mm_mul_ps(_mm_set1_ps(bone.d), ly)),
                       _mm_set1_ps(bone.y));
        const __m128 vx = _mm_add_ps(_mm_add_ps(_mm_mul_ps(va, wx), _mm_mul_ps(vb, wy)), vx0);
        const __m128 vy = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vc, wx), _mm_mul_ps(vd, wy)), vy0);
        const __m128 xy01 = _mm_unpacklo_ps(vx, vy);
        const __m128 xy23 = _mm_unpackhi_ps(vx, vy);
        const __m128 uv01 = _mm_loadu_ps(&attachment.uvs[0]);
        const __m128 uv23 = _mm_loadu_ps(&attachment.uvs[4]);
        static_assert(sizeof(Vertex) == 20 && offsetof(Vertex, color) == 16);
        auto* vertices = reinterpret_cast<unsigned char*>(quad.quad.data());
        _mm_storeu_ps(reinterpret_cast<float*>(vertices), _mm_movelh_ps(xy01, uv01));
        _mm_storeu_ps(reinterpret_cast<float*>(vertices + 20),
                      _mm_shuffle_ps(xy01, uv01, _MM_SHUFFLE(3, 2, 3, 2)));
        _mm_storeu_ps(reinterpret_cast<float*>(vertices + 40), _mm_movelh_ps(xy23, uv23));
        _mm_storeu_ps(reinterpret_cast<float*>(vertices + 60),
                      _mm_shuffle_ps(xy23, uv23, _MM_SHUFFLE(3, 2, 3, 2)));
        for (int i = 0; i < 4; ++i) std::memcpy(vertices + 16 + 20 * i, &bytes, 4);
#else
        const Color colour{Channel(tr * slot.r * attachment.color[0] * k),
                           Channel(tg * slot.g * attachment.color[1] * k),
                           Channel(tb * slot.b * attachment.color[2] * k), Channel(a)};
        for (std::size_t i = 0; i < 4; ++i) {
            const float lx = attachment.corners[i * 2];
            const float ly = attachment.corners[i * 2 + 1];
            const float wx = bone.a * lx + bone.b * ly + bone.x;
            const float wy = bone.c * lx + bone.d * ly + bone.y;
            Vertex& vertex = quad.quad[i];
            vertex.x = ma * wx + mb * wy + mx;
            vertex.y = mc * wx + md * wy + my;
            vertex.u = attachment.uvs[i * 2];
            vertex.v = attachment.uvs[i * 2 + 1];
            vertex.color = colour;
        }
#endif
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
