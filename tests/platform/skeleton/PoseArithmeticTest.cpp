// The posing shortcuts (wrapping of looping time, the turn of a cross-fade, the quads built four
// corners at a time) give exactly what the plain arithmetic gives: same bits, not just close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SkeletonFixtures.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"

namespace Vesk::platform {
namespace {

using testing::LoadRunner;

// Sets the track time directly and compares the wrapped time with std::fmod, whose result is
// exact. No Update runs in between, so no added-up rounding enters the comparison.
TEST(PoseArithmetic, LoopingTimeWrapsExactlyAsFmod) {
    auto data = LoadRunner();
    ASSERT_TRUE(data);
    AnimationState state(data);
    for (const char* name : {"run", "hop"}) {
        SCOPED_TRACE(name);
        auto entry = state.SetAnimation(0, name, true);
        ASSERT_TRUE(entry);
        const float duration = entry->GetAnimation().Duration();
        ASSERT_GT(duration, 0);
        // Zero of both signs, a time inside the loop, exact loop ends, and times so large that
        // neighbouring floats lie many loops apart: at 1e9 they are 64 seconds apart.
        std::vector<float> times = {0.0f, -0.0f, 0.25f, duration, 2 * duration, 1e9f, 3e8f};
        // Whole loops and their neighbours, where a rounded quotient would count one loop too many.
        for (int loops : {1, 3, 7, 10, 1000, 123457}) {
            // For a duration of 0.5 and 3 loops this is 1.5, which wraps to 0. The float just
            // below must wrap to about 0.4999999 and the one just above to about 0.0000001. The
            // second argument of nextafter only gives the direction.
            const float whole = duration * static_cast<float>(loops);
            times.push_back(whole);
            times.push_back(std::nextafter(whole, 0.0f));
            times.push_back(std::nextafter(whole, 2 * whole));
        }
        for (float time : times) {
            entry->SetTrackTime(time);
            const float expected = std::fmod(time, duration);
            const float actual = entry->AnimationTime();
            EXPECT_EQ(actual, expected) << "track time " << time;
            // Equality can't tell 0 from -0, and fmod keeps the sign of its first argument, so the
            // sign is compared separately.
            EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << "track time " << time;
        }
    }
}

// Works out each mixed rotation a second time from two separately posed skeletons and expects the
// same float. std::remainder brings the difference into -180 to 180, so the turn takes the shorter
// way: from 170 to -170 the difference of -340 becomes 20, and half way is 180.
TEST(PoseArithmetic, CrossFadeTurnsExactlyAsRemainderSays) {
    auto data = LoadRunner();
    ASSERT_TRUE(data);
    const struct {
        const char* from;
        const char* to;
        float before;  // seconds of `from` before the switch
    } fades[] = {{"run", "hop", 0.37f}, {"hop", "run-linear", 0.2f}, {"run-linear", "run", 0.61f}};
    for (const auto& fade : fades) {
        SCOPED_TRACE(std::string(fade.from) + " to " + fade.to);
        Skeleton skeleton(data);
        AnimationState state(data);
        // Five frames of 0.05 s make 0.25 s, less than this mix, so the old entry is still fading
        // out in each frame checked.
        state.SetDefaultMix(0.3f);
        state.SetAnimation(0, fade.from, true);
        state.Update(fade.before);
        state.Apply(skeleton);
        auto entry = state.SetAnimation(0, fade.to, true);
        ASSERT_TRUE(entry);
        for (int frame = 0; frame < 5; ++frame) {
            state.Update(0.05f);
            state.Apply(skeleton);
            ASSERT_TRUE(entry->MixingFrom());
            // Fresh skeletons start from the setup pose in each frame, so bones an animation
            // doesn't key have their setup rotation and nothing carries over from the frame
            // before.
            Skeleton from(data), to(data);
            entry->MixingFrom()->GetAnimation().Apply(from.Pose(), *data,
                                                      entry->MixingFrom()->AnimationTime());
            entry->GetAnimation().Apply(to.Pose(), *data, entry->AnimationTime());
            const float t = std::min(1.0f, entry->MixTime() / entry->MixDuration());
            for (std::size_t i = 0; i < data->Bones().size(); ++i) {
                const float a = from.Pose().bones[i].rotation, b = to.Pose().bones[i].rotation;
                EXPECT_EQ(skeleton.Pose().bones[i].rotation, a + std::remainder(b - a, 360.0f) * t)
                    << "frame " << frame << ", bone " << data->Bones()[i].name;
            }
        }
    }
}

// What a vertex colour channel is: clamped to 0..1 (not a number: 0), rounded half up.
std::uint8_t ExpectedChannel(float value) {
    // Written as a negated comparison because comparisons with NaN are false; value <= 0 would let
    // NaN through to the rounding.
    if (!(value > 0)) return 0;
    // lround rounds halves away from zero, which for these positive values is up: 0.5 gives 127.5
    // and then 128. A value of 3 is cut to 1 and gives 255.
    return static_cast<std::uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f));
}

TEST(PoseArithmetic, QuadsMatchTheWorkingOutCornerByCorner) {
    auto data = LoadRunner();
    ASSERT_TRUE(data);
    // The coefficients all differ and none is zero, so exchanged or dropped terms show up in the
    // positions.
    const Affine2D transform{0.75f, -0.3f, 0.2f, -1.1f, 512.25f, 300.5f};
    const struct {
        const char* animation;
        float time;
        float colour[4];  // over the whole skeleton; out of 0..1 on purpose in places
        float opacity;
        Color tint;
    } cases[] = {
        {"run", 0.1f, {1, 1, 1, 1}, 1, {}},
        {"run", 0.55f, {0.3f, 0.7f, 1, 1}, 0.6f, {200, 100, 50, 255}},
        {"run-linear", 0.33f, {2, -1, 0.5f, 1}, 1, {255, 255, 255, 128}},
        {"hop", 0.2f, {1, NAN, 1, 0.9f}, 0.5f, {10, 20, 30, 40}},
        {"hop", 0.45f, {1, 1, 1, 3}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + " at " + std::to_string(c.time));
        Skeleton skeleton(data);
        skeleton.SetPosition(40, -12);
        skeleton.SetScale(-1.5f, 1.25f);
        skeleton.SetColor(c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
        AnimationState state(data);
        state.SetAnimation(0, c.animation, true);
        state.Update(c.time);
        state.Apply(skeleton);
        // World axes are worked out from the pose, so this has to come after Apply and before the
        // quads are collected.
        skeleton.UpdateWorldTransform();
        std::vector<SkeletonQuad> quads;
        skeleton.CollectQuads(quads, transform, c.opacity, c.tint);
        ASSERT_FALSE(quads.empty());
        // Nothing is clamped until ExpectedChannel: a skeleton colour of 2 on a slot at 0.5 comes
        // to a full 1, where clamping early would give 0.5. The order of the factors matters too,
        // as float products can differ in the last bit when regrouped.
        const float tr = c.colour[0] * static_cast<float>(c.tint.r) / 255.0f;
        const float tg = c.colour[1] * static_cast<float>(c.tint.g) / 255.0f;
        const float tb = c.colour[2] * static_cast<float>(c.tint.b) / 255.0f;
        const float ta = c.colour[3] * static_cast<float>(c.tint.a) / 255.0f * c.opacity;
        for (const SkeletonQuad& quad : quads) {
            SCOPED_TRACE("slot " + data->Slots()[static_cast<std::size_t>(quad.slot)].name);
            const Attachment* attachment = skeleton.SlotAttachment(quad.slot);
            ASSERT_TRUE(attachment);
            const SlotState& slot = skeleton.Pose().slots[static_cast<std::size_t>(quad.slot)];
            const BoneWorld& bone = skeleton.World(data->Slots()[static_cast<std::size_t>(quad.slot)].bone);
            const bool pma = data->TextureAtlas().Pages()[static_cast<std::size_t>(attachment->page)].pma;
            const float a = ta * slot.a * attachment->color[3];
            // On a page marked pma the colour channels are multiplied by the final alpha, still
            // unclamped here; on other pages the factor is 1 and alpha stays in its own channel.
            const float k = pma ? a : 1.0f;
            const Color colour{ExpectedChannel(tr * slot.r * attachment->color[0] * k),
                               ExpectedChannel(tg * slot.g * attachment->color[1] * k),
                               ExpectedChannel(tb * slot.b * attachment->color[2] * k), ExpectedChannel(a)};
            // Corners and uvs are flat lists of pairs, so corner i lies at i * 2 and i * 2 + 1.
            // The point goes through the bone's world axes first and then through the transform
            // given to CollectQuads.
            for (std::size_t i = 0; i < 4; ++i) {
                const float lx = attachment->corners[i * 2], ly = attachment->corners[i * 2 + 1];
                const float wx = bone.a * lx + bone.b * ly + bone.x;
                const float wy = bone.c * lx + bone.d * ly + bone.y;
                const Vertex& v = quad.quad[i];
                EXPECT_EQ(v.x, transform.MapX(wx, wy)) << "corner " << i;
                EXPECT_EQ(v.y, transform.MapY(wx, wy)) << "corner " << i;
                EXPECT_EQ(v.u, attachment->uvs[i * 2]) << "corner " << i;
                EXPECT_EQ(v.v, attachment->uvs[i * 2 + 1]) << "corner " << i;
                EXPECT_EQ(v.color.r, colour.r) << "corner " << i;
                EXPECT_EQ(v.color.g, colour.g) << "corner " << i;
                EXPECT_EQ(v.color.b, colour.b) << "corner " << i;
                EXPECT_EQ(v.color.a, colour.a) << "corner " << i;
            }
        }
    }
}

}  // namespace
}  // namespace Vesk::platform
