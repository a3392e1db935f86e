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

TEST(SkeletonDraw, RunnerQuadsDifferWhereBonesMove) {
    FakeRenderer renderer;
    auto data = testing::LoadRunner([&](const std::string& file) { return renderer.LoadTexture(file); });
    ASSERT_TRUE(data);
    struct Frame {
        std::vector<testing::DrawnQuad> drawn;
        std::vector<SkeletonQuad> quads;
        std::vector<BoneWorld> bones;
    };
    auto frameAt = [&](float time) {
        Skeleton skeleton(data);
        skeleton.SetPosition(320, 40);
        AnimationState state(data);
        state.SetAnimation(0, "run", true);
        state.Update(time);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        Frame frame;
        frame.bones = skeleton.World();
        skeleton.CollectQuads(frame.quads, Affine2D{}, 1, Color{});
        renderer.BeginFrame(Color{});
        skeleton.Draw(renderer, Affine2D{}, 1, Color{});
        frame.drawn = renderer.drawn;
        return frame;
    };
    const Frame a = frameAt(0);
    const Frame b = frameAt(0.3f);
    // Every slot but the empty dust and the bounding box shows a region; "run" keeps the setup order.
    ASSERT_EQ(a.drawn.size(), data->Slots().size() - 2);
    ASSERT_EQ(a.quads.size(), a.drawn.size());
    ASSERT_EQ(b.drawn.size(), a.drawn.size());
    int moved = 0, still = 0;
    for (std::size_t i = 0; i < a.drawn.size(); ++i) {
        ASSERT_EQ(a.quads[i].slot, static_cast<int>(i));
        const SlotData& slot = data->Slots()[i];
        SCOPED_TRACE(slot.name);
        const BoneWorld& wa = a.bones[static_cast<std::size_t>(slot.bone)];
        const BoneWorld& wb = b.bones[static_cast<std::size_t>(slot.bone)];
        const bool boneMoved = std::fabs(wa.x - wb.x) > 0.5f || std::fabs(wa.y - wb.y) > 0.5f ||
                               std::fabs(wa.Rotation() - wb.Rotation()) > 0.5f;
        float shift = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(a.drawn[i].quad[k].x, a.quads[i].quad[k].x);
            shift = std::max(shift, std::fabs(a.drawn[i].quad[k].x - b.drawn[i].quad[k].x) +
                                        std::fabs(a.drawn[i].quad[k].y - b.drawn[i].quad[k].y));
        }
        if (boneMoved) {
            EXPECT_GT(shift, 0.5f);
            ++moved;
        } else {
            EXPECT_EQ(shift, 0);
            ++still;
        }
        EXPECT_EQ(a.drawn[i].texture->Name(), testing::FixturePath("runner.png"));
    }
    // Everything runs but the shadow on the root.
    EXPECT_EQ(moved, 12);
    EXPECT_EQ(still, 1);
    // The head blinks: a different region of the page.
    const std::size_t head = static_cast<std::size_t>(data->FindSlot("head"));
    EXPECT_NE(a.drawn[head].quad[0].u, b.drawn[head].quad[0].u);
    EXPECT_FLOAT_EQ(b.drawn[head].quad[0].u, data->TextureAtlas().FindRegion("head-blink")->uvs[0]);
    // A corner of the torso quad follows the bone: bone transform of the attachment's corner.
    const std::size_t torso = static_cast<std::size_t>(data->FindSlot("torso"));
    const Attachment* attachment = &data->Attachments()[static_cast<std::size_t>(
        data->Skins()[data->DefaultSkin()].Find(static_cast<int>(torso), data->FindAttachmentName("torso")))];
    const BoneWorld& w = b.bones[static_cast<std::size_t>(data->Slots()[torso].bone)];
    EXPECT_NEAR(b.drawn[torso].quad[2].x, w.a * attachment->corners[4] + w.b * attachment->corners[5] + w.x,
                1e-3);
    EXPECT_NEAR(b.drawn[torso].quad[2].y, w.c * attachment->corners[4] + w.d * attachment->corners[5] + w.y,
                1e-3);
}

TEST(SkeletonDraw, RunnerSetupQuadsWorkedOutByHand) {
    FakeRenderer renderer;
    auto data = testing::LoadRunner([&](const std::string& file) { return renderer.LoadTexture(file); });
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    std::vector<SkeletonQuad> quads;
    skeleton.CollectQuads(quads, Affine2D{}, 1, Color{});
    auto quadOf = [&](const char* slot) -> const Quad& {
        for (const SkeletonQuad& q : quads)
            if (q.slot == data->FindSlot(slot)) return q.quad;
        ADD_FAILURE() << "no quad for " << slot;
        return quads.front().quad;
    };
    // The torso: 16 x 36, turned -90 in the bone's space and centred 18 along a bone at (0, 50) that
    // points up: the picture stands upright, from (-8, 50) to (8, 86).
    const Quad& torso = quadOf("torso");
    ExpectCorner(torso[0], -8, 50, 0, 36 / 64.f, Color{255, 255, 255, 255});
    ExpectCorner(torso[2], 8, 86, 16 / 128.f, 0, Color{255, 255, 255, 255});
    // The shadow: 32 x 6 scaled 1.25 wide and 1 up on the root: (-20, -2) to (20, 4); slot colour
    // ffffff80.
    const Quad& shadow = quadOf("shadow");
    ExpectCorner(shadow[0], -20, -2, 56 / 128.f, 16 / 64.f, Color{255, 255, 255, 128});
    ExpectCorner(shadow[2], 20, 4, 88 / 128.f, 10 / 64.f, Color{255, 255, 255, 128});
    // The back arm hangs down from (0, 84): its axes map (x, y) to (y, 84 - x). The 18 x 6 picture
    // 8 along it spans x -1 to 17 and y -3 to 3 in the bone, so its bottom-left corner (-1, -3) lands
    // at (-3, 85) and its top-right (17, 3) at (3, 67); grey slot colour b0b0b0.
    const Quad& arm = quadOf("back arm");
    ExpectCorner(arm[0], -3, 85, 16 / 128.f, 26 / 64.f, Color{176, 176, 176, 255});
    ExpectCorner(arm[2], 3, 67, 34 / 128.f, 20 / 64.f, Color{176, 176, 176, 255});
    // The hand: 6 x 6 on a bone at (0, 68) scaled (0.8, 0.9), in its attachment colour ffe0c0.
    const Quad& hand = quadOf("front hand");
    ExpectCorner(hand[0], -2.4f, 65.3f, 48 / 128.f, 26 / 64.f, Color{255, 224, 192, 255});
    ExpectCorner(hand[2], 2.4f, 70.7f, 54 / 128.f, 20 / 64.f, Color{255, 224, 192, 255});
    // The head: 20 x 20 at (2, 10) in a bone scaled 1.2 along x at (0, 90): x from 1.2 * -8 to 1.2 * 12.
    const Quad& head = quadOf("head");
    ExpectCorner(head[0], -9.6f, 90, 16 / 128.f, 20 / 64.f, Color{255, 255, 255, 255});
    ExpectCorner(head[2], 14.4f, 110, 36 / 128.f, 0, Color{255, 255, 255, 255});
    for (const SkeletonQuad& q : quads) {
        const SlotData& slot = data->Slots()[static_cast<std::size_t>(q.slot)];
        if (slot.blend == SlotBlend::Normal) {
            EXPECT_EQ(q.blend, BlendMode::Alpha) << slot.name;
        }
    }
}

TEST(SkeletonDraw, PagesWithoutPicturesAreNotDrawn) {
    FakeRenderer renderer;
    auto data = testing::LoadRunner();
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    skeleton.Draw(renderer, Affine2D{}, 1, Color{});
    EXPECT_TRUE(renderer.drawn.empty());
    std::vector<SkeletonQuad> quads;
    skeleton.CollectQuads(quads, Affine2D{}, 1, Color{});
    EXPECT_EQ(quads.size(), 13u);
}

TEST(SkeletonDraw, TheRunnersHopDrawsTheArmBehindAndTheDustAdditive) {
    FakeRenderer renderer;
    auto data = testing::LoadRunner([&](const std::string& file) { return renderer.LoadTexture(file); });
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    state.SetAnimation(0, "hop", false);
    auto slotsDrawn = [&] {
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        std::vector<SkeletonQuad> quads;
        skeleton.CollectQuads(quads, Affine2D{}, 1, Color{});
        std::vector<std::string> names;
        for (const SkeletonQuad& q : quads)
            names.push_back(data->Slots()[static_cast<std::size_t>(q.slot)].name);
        return std::make_pair(names, quads);
    };
    state.Update(0.2f);
    auto [flight, flightQuads] = slotsDrawn();
    ASSERT_EQ(flight.size(), 13u);
    EXPECT_EQ(flight[5], "front arm");
    EXPECT_EQ(flight[6], "torso");
    state.Update(0.275f);  // 0.475 s: landed, the dust half faded
    auto [landing, landingQuads] = slotsDrawn();
    ASSERT_EQ(landing.size(), 14u);
    EXPECT_EQ(landing[11], "front arm");
    EXPECT_EQ(landing.back(), "dust");
    EXPECT_EQ(landingQuads.back().blend, BlendMode::Additive);
    // The puff's 12 x 10 packed pixels sit 2 from the left and 3 from the bottom of its 16 x 16
    // picture, which is centred 8 above the root: (-8 + 2, 8 - 8 + 3) to (-6 + 12, 3 + 10).
    const Quad& dust = landingQuads.back().quad;
    EXPECT_NEAR(dust[0].x, -6, 1e-4);
    EXPECT_NEAR(dust[0].y, 3, 1e-4);
    EXPECT_NEAR(dust[2].x, 6, 1e-4);
    EXPECT_NEAR(dust[2].y, 13, 1e-4);
    EXPECT_NEAR(landingQuads.back().quad[0].color.a, (255 + 64) / 2.0, 1);
}

}  // namespace
}  // namespace Vesk::platform
