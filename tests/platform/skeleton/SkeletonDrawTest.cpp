// Quads handed to the renderer, checked without pixels. A screenshot test of the same skeleton
// at two times through the GL renderer (headless, SDL_VIDEODRIVER=offscreen) belongs here once
// that renderer is on main.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkeletonFixtures.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"

namespace Vesk::platform {
namespace {

using testing::FakeRenderer;

std::shared_ptr<SkeletonData> TinyWithPages(FakeRenderer& renderer, bool pma = false) {
    std::string text = testing::kTinyAtlas;
    if (pma) text.replace(text.find("repeat: none"), 12, "pma: true");
    std::string error;
    auto atlas = Atlas::Parse(text, &error);
    if (!atlas) return nullptr;
    atlas->LoadPages([&](const std::string& file) { return renderer.LoadTexture(file); }, "skeletons/");
    return SkeletonData::Parse(testing::kTinyJson, atlas, 1, &error);
}

void ExpectCorner(const Vertex& v, float x, float y, float u, float tv, Color c) {
    EXPECT_NEAR(v.x, x, 1e-4);
    EXPECT_NEAR(v.y, y, 1e-4);
    EXPECT_NEAR(v.u, u, 1e-6);
    EXPECT_NEAR(v.v, tv, 1e-6);
    EXPECT_EQ(v.color.r, c.r);
    EXPECT_EQ(v.color.g, c.g);
    EXPECT_EQ(v.color.b, c.b);
    EXPECT_EQ(v.color.a, c.a);
}

TEST(SkeletonDraw, QuadsCarryPlaceTextureColourAndBlend) {
    FakeRenderer renderer;
    auto data = TinyWithPages(renderer);
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    skeleton.Draw(renderer, Affine2D::Make(100, 50, 0, 2, 2), 0.5f, Color{});
    ASSERT_EQ(renderer.drawn.size(), 2u);
    const auto& body = renderer.drawn[0];
    EXPECT_EQ(body.texture->Name(), "skeletons/tiny.png");
    EXPECT_EQ(body.blend, BlendMode::Alpha);
    // 16 x 8 box around the root, doubled and moved to (100, 50); the region is the page's top-left 16 x 8.
    const Color half{255, 255, 255, 128};
    ExpectCorner(body.quad[0], 84, 42, 0, 0.25f, half);
    ExpectCorner(body.quad[1], 116, 42, 0.25f, 0.25f, half);
    ExpectCorner(body.quad[2], 116, 58, 0.25f, 0, half);
    ExpectCorner(body.quad[3], 84, 58, 0, 0, half);
    // The spark: 8 x 4 packed pixels of a 12 x 6 picture, 2 from the left and 1 from the bottom, at
    // x 1 on the tip bone (30, 0): corners (27, -2) to (35, 2); turned on the page, so its
    // bottom-left texel is the footprint's bottom-right. Slot colour ff000080 times opacity 0.5.
    const auto& glow = renderer.drawn[1];
    EXPECT_EQ(glow.blend, BlendMode::Additive);
    const Color red{255, 0, 0, 64};
    ExpectCorner(glow.quad[0], 154, 46, 20 / 64.f, 8 / 32.f, red);
    ExpectCorner(glow.quad[1], 170, 46, 20 / 64.f, 0, red);
    ExpectCorner(glow.quad[2], 170, 54, 16 / 64.f, 0, red);
    ExpectCorner(glow.quad[3], 154, 54, 16 / 64.f, 8 / 32.f, red);

    float minX, minY, maxX, maxY;
    ASSERT_TRUE(skeleton.Bounds(minX, minY, maxX, maxY));
    EXPECT_FLOAT_EQ(minX, -8);
    EXPECT_FLOAT_EQ(minY, -4);
    EXPECT_FLOAT_EQ(maxX, 35);
    EXPECT_FLOAT_EQ(maxY, 4);
}

TEST(SkeletonDraw, PremultipliedPagesPremultiplyTheColour) {
    FakeRenderer renderer;
    auto data = TinyWithPages(renderer, true);
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    skeleton.Draw(renderer, Affine2D{}, 0.5f, Color{255, 255, 255, 255});
    ASSERT_EQ(renderer.drawn.size(), 2u);
    EXPECT_EQ(renderer.drawn[0].blend, BlendMode::Premultiplied);
    EXPECT_EQ(renderer.drawn[0].quad[0].color.r, 128);
    EXPECT_EQ(renderer.drawn[0].quad[0].color.a, 128);
    EXPECT_EQ(renderer.drawn[1].blend, BlendMode::Additive);
    EXPECT_EQ(renderer.drawn[1].quad[0].color.r, 64);
}

TEST(SkeletonDraw, DrawOrderHiddenAttachmentsAndTint) {
    FakeRenderer renderer;
    auto data = TinyWithPages(renderer);
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    state.SetAnimation(0, "wave", false);
    state.Update(0.5f);
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
    std::vector<SkeletonQuad> quads;
    skeleton.CollectQuads(quads, Affine2D{}, 1, Color{255, 128, 255, 255});
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].slot, data->FindSlot("glow"));
    EXPECT_EQ(quads[1].slot, data->FindSlot("body"));
    EXPECT_EQ(quads[1].quad[0].color.g, 128);
    state.Update(0.5f);
    state.Apply(skeleton);
    quads.clear();
    skeleton.CollectQuads(quads, Affine2D{}, 1, Color{});
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].slot, data->FindSlot("body"));
    // Nothing is drawn at opacity 0.
    skeleton.Draw(renderer, Affine2D{}, 0, Color{});
    EXPECT_TRUE(renderer.drawn.empty());
}

TEST(SkeletonDraw, SpeedyQuadsDifferWhereBonesMove) {
    FakeRenderer renderer;
    auto data = testing::LoadSpeedy([&](const std::string& file) { return renderer.LoadTexture(file); });
    ASSERT_TRUE(data);
    auto quadsAt = [&](float time, std::vector<BoneWorld>& bones) {
        Skeleton skeleton(data);
        skeleton.SetPosition(320, 40);
        AnimationState state(data);
        state.SetAnimation(0, "run", true);
        state.Update(time);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        bones = skeleton.World();
        renderer.BeginFrame(Color{});
        skeleton.Draw(renderer, Affine2D{}, 1, Color{});
        return renderer.drawn;
    };
    std::vector<BoneWorld> bonesA, bonesB;
    const auto a = quadsAt(0, bonesA);
    const auto b = quadsAt(0.3f, bonesB);
    ASSERT_EQ(a.size(), data->Slots().size());
    ASSERT_EQ(b.size(), a.size());
    int moved = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const SlotData& slot = data->Slots()[i];  // speedy keeps the setup draw order
        const BoneWorld& wa = bonesA[static_cast<std::size_t>(slot.bone)];
        const BoneWorld& wb = bonesB[static_cast<std::size_t>(slot.bone)];
        const bool boneMoved = std::fabs(wa.x - wb.x) > 0.5f || std::fabs(wa.y - wb.y) > 0.5f ||
                               std::fabs(wa.Rotation() - wb.Rotation()) > 0.5f;
        float shift = 0;
        for (std::size_t k = 0; k < 4; ++k)
            shift = std::max(shift, std::fabs(a[i].quad[k].x - b[i].quad[k].x) +
                                        std::fabs(a[i].quad[k].y - b[i].quad[k].y));
        SCOPED_TRACE(slot.name);
        if (boneMoved) {
            EXPECT_GT(shift, 0.5f);
            ++moved;
        }
        EXPECT_EQ(
            a[i].texture->Name(),
            testing::SpeedyAtlasPath().substr(0, testing::SpeedyAtlasPath().rfind('/') + 1) + "speedy.png");
    }
    EXPECT_GE(moved, 8);
    // The hood changes its picture: a different region of the page.
    const std::size_t hood = static_cast<std::size_t>(data->FindSlot("hood end1"));
    EXPECT_NE(a[hood].quad[0].u, b[hood].quad[0].u);
    // The root's corner of the torso quad follows the bone: bone transform of the attachment's corner.
    const std::size_t torso = static_cast<std::size_t>(data->FindSlot("torso"));
    const Attachment* attachment = &data->Attachments()[static_cast<std::size_t>(
        data->Skins()[data->DefaultSkin()].Find(static_cast<int>(torso), data->FindAttachmentName("torso")))];
    const BoneWorld& w = bonesB[static_cast<std::size_t>(data->Slots()[torso].bone)];
    EXPECT_NEAR(b[torso].quad[2].x, w.a * attachment->corners[4] + w.b * attachment->corners[5] + w.x, 1e-3);
    EXPECT_NEAR(b[torso].quad[2].y, w.c * attachment->corners[4] + w.d * attachment->corners[5] + w.y, 1e-3);
}

TEST(SkeletonDraw, PagesWithoutPicturesAreNotDrawn) {
    FakeRenderer renderer;
    auto data = testing::LoadSpeedy();
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    skeleton.Draw(renderer, Affine2D{}, 1, Color{});
    EXPECT_TRUE(renderer.drawn.empty());
    std::vector<SkeletonQuad> quads;
    skeleton.CollectQuads(quads, Affine2D{}, 1, Color{});
    EXPECT_EQ(quads.size(), 11u);
}

}  // namespace
}  // namespace Vesk::platform
