#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "SkeletonFixtures.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace Vesk::platform {
namespace {

using testing::LoadRunner;
using testing::LoadTiny;

const Attachment& DefaultAttachment(const SkeletonData& data, const char* slot, const char* name) {
    const int index = data.Skins()[static_cast<std::size_t>(data.DefaultSkin())].Find(
        data.FindSlot(slot), data.FindAttachmentName(name));
    return data.Attachments()[static_cast<std::size_t>(index)];
}

TEST(SkeletonData, RunnerLoadsWithWhatTheFileSays) {
    std::string error;
    auto data = SkeletonData::Load(testing::RunnerJsonPath(), testing::RunnerAtlasPath(), 1, &error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->Version(), "4.2.11");
    EXPECT_EQ(data->Hash(), "fixture-runner-1");
    EXPECT_FLOAT_EQ(data->X(), -31.8f);
    EXPECT_FLOAT_EQ(data->Y(), -2);
    EXPECT_FLOAT_EQ(data->Width(), 51.8f);
    EXPECT_FLOAT_EQ(data->Height(), 112);
    ASSERT_EQ(data->Bones().size(), 14u);
    ASSERT_EQ(data->Slots().size(), 15u);
    // The file's order is kept for bones and slots; animations and events come sorted by name.
    ASSERT_EQ(data->Animations().size(), 3u);
    const std::vector<std::pair<std::string, float>> animations = {
        {"hop", 0.5f}, {"run", 0.8f}, {"run-linear", 0.8f}};
    for (std::size_t i = 0; i < animations.size(); ++i) {
        EXPECT_EQ(data->Animations()[i].Name(), animations[i].first);
        EXPECT_FLOAT_EQ(data->Animations()[i].Duration(), animations[i].second);
    }

    const auto& bones = data->Bones();
    EXPECT_EQ(bones[0].name, "root");
    EXPECT_EQ(bones[0].parent, -1);
    EXPECT_EQ(bones[static_cast<std::size_t>(data->FindBone("front foot"))].parent,
              data->FindBone("front shin"));
    EXPECT_EQ(bones[static_cast<std::size_t>(data->FindBone("scarf"))].parent, data->FindBone("head"));
    const BoneData& head = bones[static_cast<std::size_t>(data->FindBone("head"))];
    EXPECT_FLOAT_EQ(head.setup.x, 40);
    EXPECT_FLOAT_EQ(head.setup.rotation, -90);
    EXPECT_FLOAT_EQ(head.setup.scaleX, 1.2f);
    EXPECT_FLOAT_EQ(head.setup.scaleY, 1);
    EXPECT_FLOAT_EQ(head.length, 24);
    const BoneData& scarf = bones[static_cast<std::size_t>(data->FindBone("scarf"))];
    EXPECT_FLOAT_EQ(scarf.setup.shearX, 0);
    EXPECT_FLOAT_EQ(scarf.setup.shearY, -30);
    EXPECT_FLOAT_EQ(scarf.setup.y, -4);
    EXPECT_FLOAT_EQ(bones[static_cast<std::size_t>(data->FindBone("front hand"))].setup.scaleY, 0.9f);
    EXPECT_EQ(bones[static_cast<std::size_t>(data->FindBone("front hand"))].inherit,
              BoneInherit::OnlyTranslation);
    // The older "transform" key names the same thing.
    EXPECT_EQ(bones[static_cast<std::size_t>(data->FindBone("back foot"))].inherit, BoneInherit::Normal);

    const auto& slots = data->Slots();
    EXPECT_EQ(slots[static_cast<std::size_t>(data->FindSlot("torso"))].bone, data->FindBone("torso"));
    EXPECT_EQ(data->AttachmentName(slots[static_cast<std::size_t>(data->FindSlot("head"))].setup.attachment),
              "head");
    EXPECT_EQ(slots[static_cast<std::size_t>(data->FindSlot("dust"))].setup.attachment, -1);
    const std::vector<std::pair<const char*, SlotBlend>> blends = {{"shadow", SlotBlend::Multiply},
                                                                   {"scarf", SlotBlend::Screen},
                                                                   {"dust", SlotBlend::Additive},
                                                                   {"torso", SlotBlend::Normal}};
    for (const auto& [slot, blend] : blends)
        EXPECT_EQ(slots[static_cast<std::size_t>(data->FindSlot(slot))].blend, blend) << slot;
    const SlotState& shadow = slots[static_cast<std::size_t>(data->FindSlot("shadow"))].setup;
    EXPECT_FLOAT_EQ(shadow.a, 128 / 255.0f);
    EXPECT_FLOAT_EQ(shadow.r, 1);
    EXPECT_FLOAT_EQ(slots[static_cast<std::size_t>(data->FindSlot("back arm"))].setup.g, 176 / 255.0f);

    // Sixteen attachments in the default skin (two in the head slot), one more in "winter".
    ASSERT_EQ(data->Skins().size(), 2u);
    EXPECT_EQ(data->DefaultSkin(), 0);
    EXPECT_EQ(data->FindSkin("winter"), 1);
    EXPECT_EQ(data->Attachments().size(), 17u);
    const Attachment& torso = DefaultAttachment(*data, "torso", "torso");
    EXPECT_EQ(torso.type, AttachmentType::Region);
    EXPECT_FLOAT_EQ(torso.rotation, -90);
    EXPECT_FLOAT_EQ(torso.x, 18);
    const Attachment& hand = DefaultAttachment(*data, "front hand", "hand");
    EXPECT_FLOAT_EQ(hand.color[1], 224 / 255.0f);
    EXPECT_FLOAT_EQ(hand.color[2], 192 / 255.0f);
    EXPECT_EQ(DefaultAttachment(*data, "dust", "dust").path, "puff");
    const Attachment& hitbox = DefaultAttachment(*data, "hitbox", "hitbox");
    EXPECT_EQ(hitbox.type, AttachmentType::BoundingBox);
    EXPECT_EQ(hitbox.vertices, (std::vector<float>{-12, 0, 12, 0, 12, 104, -12, 104}));

    ASSERT_EQ(data->Events().size(), 2u);
    const EventData& land = data->Events()[0];
    EXPECT_EQ(land.name, "land");
    EXPECT_FLOAT_EQ(land.floatValue, 1.5f);
    EXPECT_FLOAT_EQ(land.balance, -0.25f);
    const EventData& step = data->Events()[1];
    EXPECT_EQ(step.name, "step");
    EXPECT_EQ(step.intValue, 1);
    EXPECT_EQ(step.stringValue, "front");
    EXPECT_EQ(step.audio, "sounds/step.ogg");
    EXPECT_FLOAT_EQ(step.volume, 0.8f);
    // Keys take the event's values where they are silent.
    struct Key {
        const char* animation;
        std::size_t index;
        const char* name;
        float time;
        int intValue;
        const char* text;
        float volume;
    };
    const Key keys[] = {{"run", 0, "step", 0.2f, 1, "front", 0.8f},
                        {"run", 1, "step", 0.6f, 2, "back", 0.8f},
                        {"hop", 0, "step", 0, 3, "front", 0.8f},
                        {"hop", 1, "land", 0.45f, 0, "", 1}};
    EXPECT_EQ(data->FindAnimation("run")->Events().size(), 2u);
    EXPECT_EQ(data->FindAnimation("hop")->Events().size(), 2u);
    EXPECT_TRUE(data->FindAnimation("run-linear")->Events().empty());
    for (const Key& k : keys) {
        SCOPED_TRACE(std::string(k.animation) + " " + std::to_string(k.index));
        const Event& e = data->FindAnimation(k.animation)->Events()[k.index];
        EXPECT_EQ(e.name, k.name);
        EXPECT_FLOAT_EQ(e.time, k.time);
        EXPECT_EQ(e.intValue, k.intValue);
        EXPECT_EQ(e.stringValue, k.text);
        EXPECT_FLOAT_EQ(e.volume, k.volume);
    }
    EXPECT_FLOAT_EQ(data->FindAnimation("hop")->Events()[1].floatValue, 1.5f);
    EXPECT_TRUE(data->FindAnimation("hop")->HasDrawOrder());
    EXPECT_FALSE(data->FindAnimation("run")->HasDrawOrder());
}

// World transforms of the runner's bones, worked out by hand from runner.json. y is up, angles in
// degrees; a child's world axes are its parent's axes times its own rotated, sheared and scaled axes:
//   la = cos(r + shX) sx, lb = cos(r + 90 + shY) sy, lc = sin(r + shX) sx, ld = sin(r + 90 + shY) sy
//   a = pa la + pb lc, b = pa lb + pb ld, c = pc la + pd lc, d = pc lb + pd ld
//   x = pa lx + pb ly + px, y = pc lx + pd ly + py
// and rotation = atan2(c, a), scale x = |(a, c)|, scale y = |(b, d)|, and the y axis points at
// atan2(d, b) (90 degrees on from the rotation unless shear or uneven scale bend it). A bone that inherits
// only translation keeps la, lb, lc, ld as its world axes. Animated values are setup + key (rotation,
// translation, shear), setup * key (scale).
//
// Setup pose:
//   hip (0, 48); torso (0, 48 + 2) turned 90: axes a 0, b -1, c 1, d 0.
//   head: local (40, 0) -> (0, 50 + 40) = (0, 90); rotation -90, scale x 1.2: la 0, lc -1.2, lb 1, ld 0,
//        so a = 0 * 0 + -1 * -1.2 = 1.2, c = 0, b = 0, d = 1: rotation 0, scale (1.2, 1).
//   scarf: local (-6, -4) -> (1.2 * -6, 90 - 4) = (-7.2, 86); rotation 180, shear y -30: la -1, lc 0,
//        lb = cos 240 = -0.5, ld = sin 240 = -0.866025; a = -1.2, c = 0, b = 1.2 * -0.5 = -0.6,
//        d = -0.866025: rotation 180, scale x 1.2, scale y sqrt(0.36 + 0.75) = 1.053565, y axis at
//        atan2(-0.866025, -0.6) = -124.7150 (the shear of -30 and the head's stretch along x).
//   front hand (only translation): 16 down the arm from (0, 84), (0, 68), with its own scale (0.8, 0.9).
//   front foot: thigh (4, 48) at -90, shin 24 further down (4, 24) at -90, foot 22 further (4, 2) and
//        turned 90 back to 0.
// "run-linear" at 0.2 s (all keys linear; keys at 0 and 0.4 are half way, keys at 0.2 are met):
//   hip: translate x 0 -> 2 half way 1, translate y -4: (1, 44), rotation 0.
//   torso: rotation 90 + (-10 -> -20 half way -15) = 75, scale (1.05, 0.95) half way to (1.1, 0.9);
//        position (1, 44 + 2) = (1, 46). Axes: a = cos 75 * 1.05 = 0.271760, c = sin 75 * 1.05 = 1.014222,
//        b = cos 165 * 0.95 = -0.917630, d = sin 165 * 0.95 = 0.245878.
//   head: rotation -90 + (10 -> -10 half way 0) = -90, scale x 1.2; position (0.271760 * 40 + 1,
//        1.014222 * 40 + 46) = (11.8704, 86.5689). Its x axis is torso's y axis turned back and
//        scaled by 1.2: (0.917630 * 1.2, -0.245878 * 1.2) = (1.101156, -0.295054), rotation 165 - 180 =
//        -15, scale x 0.95 * 1.2 = 1.14; its y axis is torso's x axis, scale y 1.05.
//   scarf: shear x 0 -> 20 half way 10, shear y -30 + (0 -> -20 half way -10) = -40, rotation 180:
//        la = cos 190 = -0.984808, lc = sin 190 = -0.173648, lb = cos 230 = -0.642788, ld = sin 230 =
//        -0.766044; with head's axes (a 1.101156, b 0.271760, c -0.295054, d 1.014222):
//        a = -1.084427 - 0.047191 = -1.131617, c = 0.290572 - 0.176118 = 0.114454,
//        b = -0.707810 - 0.208180 = -0.915990, d = 0.189657 - 0.776939 = -0.587282:
//        rotation atan2(0.114454, -1.131617) = 174.2247, scale x 1.137390, scale y 1.088089, y axis at
//        atan2(-0.587282, -0.915990) = -147.3342;
//        position (1.101156 * -6 + 0.271760 * -4 + 11.870400, -0.295054 * -6 + 1.014222 * -4 + 86.568885)
//        = (4.1764, 84.2823).
//   front arm: rotation 180 + (40 -> -40 half way 0) = 180; position (0.271760 * 34 + 1, 1.014222 * 34 + 46)
//        = (10.2398, 80.4836); axes -(a, c) and -(b, d) of torso: rotation 75 - 180 = -105, scale (1.05,
//        0.95).
//   front hand (only translation): 16 along the arm's x axis (-0.271760, -1.014222):
//        (10.239840 - 4.348160, 80.483552 - 16.227552) = (5.8917, 64.2560), rotation 0, its own scale
//        (0.8, 0.9) whatever the torso's.
//   front thigh: rotation -90 + (30 -> -30 half way 0), at (1 + 4, 44) = (5, 44); front shin: 24 down
//        (5, 20), rotation -90 + -60 (its key at 0.2) = -150; front foot: 22 along (cos -150, sin -150) =
//        (-19.052559, -11): (-14.0526, 9), rotation -150 + 90 + (0 -> 20 half way 10) = -50.
//   back foot: thigh (-3, 44) at -90 + 0, shin (-3, 20) at -90 + 0 (its key), foot (-3, -2) at
//        -90 + 90 + (20 -> 0 half way 10) = 10.
// "run" at 0.1 s, Bezier curves:
//   hip translate y from 0 to -4 over 0.2 s with control times at the thirds, so the curve's
//        parameter is s = 0.1 / 0.2 = 0.5, and control values 0 and -4:
//        y = 3 (1 - s) s^2 * -4 + s^3 * -4 = -1.5 - 0.5 = -2: hip at (0, 46).
//   torso rotate from -10 to -20 over 0.4 s, control times at the thirds (s = 0.25), values -10 and -20:
//        -10 + -10 * (3 s^2 - 2 s^3) = -10 - 10 * 0.15625 = -11.5625, rotation 78.4375; scale linear
//        half way to (1.05, 0.95) = (1.025, 0.975); position (0, 48).
//   front thigh rotate from 30 to -30 over 0.4 s with controls (0.1, 30) and (0.3, -30): the parameter
//        where the curve's time is 0.1 is s = 0.272548 (found by halving the interval), its value
//        30 (1 - s)^3 + 90 (1 - s)^2 s - 90 (1 - s) s^2 - 30 s^3 = 19.058632; rotation -70.941368 at (4, 46).
//   front shin: rotation -70.941368 + (-10 -> -60 half way -35) = -105.941368; position 24 along the
//        thigh: (4 + 24 cos -70.941368, 46 + 24 sin -70.941368) = (4 + 7.836853, 46 - 22.684438).
// "run" at 0.2 s: hip meets its key (0, 44); torso meets its scale key and its rotation's curve is
//   symmetric about its middle, -15: the head lies as in "run-linear" but 1 to the left (10.8704, 86.5689).
struct PoseCase {
    const char* animation;  // null: the setup pose
    float time;
    const char* bone;
    float x, y, rotation, scaleX, scaleY;
    float yRotation;  // where the y axis points
};

const PoseCase kPoseTable[] = {
    {nullptr, 0, "head", 0, 90, 0, 1.2f, 1, 90},
    {nullptr, 0, "scarf", -7.2f, 86, 180, 1.2f, 1.053565f, -124.7150f},
    {nullptr, 0, "front hand", 0, 68, 0, 0.8f, 0.9f, 90},
    {nullptr, 0, "front foot", 4, 2, 0, 1, 1, 90},
    {"run-linear", 0.2f, "hip", 1, 44, 0, 1, 1, 90},
    {"run-linear", 0.2f, "torso", 1, 46, 75, 1.05f, 0.95f, 165},
    {"run-linear", 0.2f, "head", 11.8704f, 86.5689f, -15, 1.14f, 1.05f, 75},
    {"run-linear", 0.2f, "scarf", 4.1764f, 84.2823f, 174.2247f, 1.137390f, 1.088089f, -147.3342f},
    {"run-linear", 0.2f, "front arm", 10.2398f, 80.4836f, -105, 1.05f, 0.95f, -15},
    {"run-linear", 0.2f, "front hand", 5.8917f, 64.2560f, 0, 0.8f, 0.9f, 90},
    {"run-linear", 0.2f, "front shin", 5, 20, -150, 1, 1, -60},
    {"run-linear", 0.2f, "front foot", -14.0526f, 9, -50, 1, 1, 40},
    {"run-linear", 0.2f, "back foot", -3, -2, 10, 1, 1, 100},
    {"run", 0.1f, "hip", 0, 46, 0, 1, 1, 90},
    {"run", 0.1f, "torso", 0, 48, 78.4375f, 1.025f, 0.975f, 168.4375f},
    {"run", 0.1f, "front thigh", 4, 46, -70.9414f, 1, 1, 19.0586f},
    {"run", 0.1f, "front shin", 11.8369f, 23.3156f, -105.9414f, 1, 1, -15.9414f},
    {"run", 0.2f, "hip", 0, 44, 0, 1, 1, 90},
    {"run", 0.2f, "head", 10.8704f, 86.5689f, -15, 1.14f, 1.05f, 75},
};

TEST(SkeletonData, WorldTransformsMatchTheHandWorkedTable) {
    auto data = LoadRunner();
    ASSERT_TRUE(data);
    for (const PoseCase& c : kPoseTable) {
        SCOPED_TRACE(std::string(c.animation ? c.animation : "setup") + " " + std::to_string(c.time) + " " +
                     c.bone);
        Skeleton skeleton(data);
        if (c.animation) {
            const Animation* animation = data->FindAnimation(c.animation);
            ASSERT_TRUE(animation);
            animation->Apply(skeleton.Pose(), *data, c.time);
        }
        skeleton.UpdateWorldTransform();
        const int bone = data->FindBone(c.bone);
        ASSERT_GE(bone, 0);
        const BoneWorld& w = skeleton.World(bone);
        EXPECT_NEAR(w.x, c.x, 2e-3);
        EXPECT_NEAR(w.y, c.y, 2e-3);
        EXPECT_NEAR(std::remainder(w.Rotation() - c.rotation, 360.0f), 0, 2e-3);
        EXPECT_NEAR(w.ScaleX(), c.scaleX, 2e-4);
        EXPECT_NEAR(w.ScaleY(), c.scaleY, 2e-4);
        const float yRotation = static_cast<float>(std::atan2(w.d, w.b) * 180 / std::numbers::pi);
        EXPECT_NEAR(std::remainder(yRotation - c.yRotation, 360.0f), 0, 2e-3);
    }
}

// Every kind of timeline the runner keys, read back from the local pose it sets.
TEST(SkeletonData, EveryTimelineKindSetsWhatItKeys) {
    auto data = LoadRunner();
    ASSERT_TRUE(data);
    auto bone = [&](const SkeletonPose& pose, const char* name) -> const BoneLocal& {
        return pose.bones[static_cast<std::size_t>(data->FindBone(name))];
    };
    auto slot = [&](const SkeletonPose& pose, const char* name) -> const SlotState& {
        return pose.slots[static_cast<std::size_t>(data->FindSlot(name))];
    };
    auto poseAt = [&](const char* animation, float time) {
        Skeleton skeleton(data);
        data->FindAnimation(animation)->Apply(skeleton.Pose(), *data, time);
        return skeleton.Pose();
    };
    struct Case {
        const char* what;
        const char* animation;
        float time;
        std::function<float(const SkeletonPose&)> value;
        float expected;
    };
    const std::vector<Case> cases = {
        // Two-channel translate on a Bezier (hip y 48 + the curve's value), and one channel each.
        {"translate y", "run", 0.1f, [&](const SkeletonPose& p) { return bone(p, "hip").y; }, 46},
        {"translate x stays", "run", 0.1f, [&](const SkeletonPose& p) { return bone(p, "hip").x; }, 0},
        {"translatex", "run-linear", 0.3f, [&](const SkeletonPose& p) { return bone(p, "hip").x; }, 1.5f},
        {"translatey", "run-linear", 0.3f, [&](const SkeletonPose& p) { return bone(p, "hip").y; }, 46},
        // Scale keys are factors of the setup scale: head 1.2 * 1.1 while the stepped key holds.
        {"scale x", "run", 0.1f, [&](const SkeletonPose& p) { return bone(p, "torso").scaleX; }, 1.025f},
        {"scale y", "run", 0.1f, [&](const SkeletonPose& p) { return bone(p, "torso").scaleY; }, 0.975f},
        {"stepped scale", "hop", 0.3f, [&](const SkeletonPose& p) { return bone(p, "head").scaleX; }, 1.32f},
        {"stepped scale ends", "hop", 0.45f, [&](const SkeletonPose& p) { return bone(p, "head").scaleY; },
         1},
        {"scale of a scaled bone x", "hop", 0.2f,
         [&](const SkeletonPose& p) { return bone(p, "front hand").scaleX; }, 0.8f * 1.5f},
        {"scale of a scaled bone y", "hop", 0.2f,
         [&](const SkeletonPose& p) { return bone(p, "front hand").scaleY; }, 0.9f * 1.25f},
        {"scalex", "run-linear", 0.1f, [&](const SkeletonPose& p) { return bone(p, "torso").scaleX; },
         1.025f},
        {"scaley", "run-linear", 0.1f, [&](const SkeletonPose& p) { return bone(p, "torso").scaleY; },
         0.975f},
        // Stepped shear holds the first key until the second, which holds until the last.
        {"stepped shear before", "run", 0.39f, [&](const SkeletonPose& p) { return bone(p, "scarf").shearX; },
         0},
        {"stepped shear x", "run", 0.4f, [&](const SkeletonPose& p) { return bone(p, "scarf").shearX; }, 10},
        {"stepped shear y", "run", 0.79f, [&](const SkeletonPose& p) { return bone(p, "scarf").shearY; },
         -40},
        {"shearx", "run-linear", 0.1f, [&](const SkeletonPose& p) { return bone(p, "scarf").shearX; }, 5},
        {"sheary", "run-linear", 0.1f, [&](const SkeletonPose& p) { return bone(p, "scarf").shearY; }, -35},
        // Rotations are setup + key: the arm's 180 and the stepped 150.
        {"stepped rotate", "hop", 0.39f, [&](const SkeletonPose& p) { return bone(p, "front arm").rotation; },
         330},
        {"stepped rotate back", "hop", 0.4f,
         [&](const SkeletonPose& p) { return bone(p, "front arm").rotation; }, 180},
        {"linear rotate", "hop", 0.125f,
         [&](const SkeletonPose& p) { return bone(p, "front thigh").rotation; }, -60},
        // Colours: rgba a quarter of the way from ffffffff to e0e0ffff, rgb half way to ff8080, alpha.
        {"rgba red", "run", 0.1f, [&](const SkeletonPose& p) { return slot(p, "scarf").r; },
         1 - 0.25f * (31 / 255.0f)},
        {"rgba blue", "run", 0.1f, [&](const SkeletonPose& p) { return slot(p, "scarf").b; }, 1},
        {"rgb green", "run-linear", 0.2f, [&](const SkeletonPose& p) { return slot(p, "torso").g; },
         (1 + 128 / 255.0f) / 2},
        {"rgb leaves alpha", "run-linear", 0.2f, [&](const SkeletonPose& p) { return slot(p, "torso").a; },
         1},
        {"alpha", "run-linear", 0.2f, [&](const SkeletonPose& p) { return slot(p, "shadow").a; }, 0.375f},
        {"rgba fading", "hop", 0.475f, [&](const SkeletonPose& p) { return slot(p, "dust").a; },
         (1 + 64 / 255.0f) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.value(poseAt(c.animation, c.time)), c.expected, 1e-4);
    }

    // Attachment keys: the head blinks from 0.25 to 0.35 s; the dust shows from 0.45 s.
    const int head = data->FindSlot("head");
    const std::vector<std::pair<float, const char*>> blink = {
        {0, "head"}, {0.24f, "head"}, {0.25f, "head-blink"}, {0.34f, "head-blink"}, {0.35f, "head"}};
    for (const auto& [time, name] : blink) {
        SkeletonPose pose = poseAt("run", time);
        EXPECT_EQ(data->AttachmentName(pose.slots[static_cast<std::size_t>(head)].attachment), name) << time;
        EXPECT_TRUE(pose.attachmentKeyed[static_cast<std::size_t>(head)]);
    }
    EXPECT_EQ(slot(poseAt("hop", 0.4f), "dust").attachment, -1);
    EXPECT_EQ(data->AttachmentName(slot(poseAt("hop", 0.45f), "dust").attachment), "dust");

    // Draw order: the front arm goes behind the torso for the flight and comes back for the landing.
    std::vector<int> setup(data->Slots().size());
    for (std::size_t i = 0; i < setup.size(); ++i) setup[i] = static_cast<int>(i);
    std::vector<int> behind = setup;
    behind.erase(behind.begin() + data->FindSlot("front arm"));
    behind.insert(behind.begin() + data->FindSlot("torso"), data->FindSlot("front arm"));
    EXPECT_EQ(poseAt("hop", 0.05f).drawOrder, setup);
    EXPECT_EQ(poseAt("hop", 0.1f).drawOrder, behind);
    EXPECT_EQ(poseAt("hop", 0.39f).drawOrder, behind);
    EXPECT_EQ(poseAt("hop", 0.4f).drawOrder, setup);
}

TEST(SkeletonData, ANamedSkinOverridesTheDefaultSkin) {
    auto data = LoadRunner();
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    const int scarf = data->FindSlot("scarf");
    ASSERT_TRUE(skeleton.SlotAttachment(scarf));
    EXPECT_EQ(skeleton.SlotAttachment(scarf)->path, "scarf");
    EXPECT_TRUE(skeleton.SetSkin("winter"));
    ASSERT_TRUE(skeleton.SlotAttachment(scarf));
    EXPECT_EQ(skeleton.SlotAttachment(scarf)->path, "scarf-long");
    EXPECT_FLOAT_EQ(skeleton.SlotAttachment(scarf)->width, 30);
    // What the named skin lacks comes from the default skin.
    ASSERT_TRUE(skeleton.SlotAttachment(data->FindSlot("head")));
    EXPECT_EQ(skeleton.SlotAttachment(data->FindSlot("head"))->name, "head");
    EXPECT_FALSE(skeleton.SetSkin("summer"));
    EXPECT_EQ(skeleton.SlotAttachment(scarf)->path, "scarf-long");
    EXPECT_TRUE(skeleton.SetSkin("default"));
    EXPECT_EQ(skeleton.SlotAttachment(scarf)->path, "scarf");
}

// The variants of the runner beside it, each refused with the file and the fault named.
TEST(SkeletonData, RefusedVariantsOfTheRunnerNameTheirFault) {
    struct Case {
        const char* file;
        std::string message;
    };
    const Case cases[] = {
        {"runner-truncated.json", ": not valid JSON: "},
        {"runner-mesh.json",
         ": skin \"default\" slot \"scarf\" attachment \"scarf\": mesh attachments are not supported"},
        {"runner-ik.json", ": ik constraints are not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = testing::FixturePath(c.file);
        std::string error;
        EXPECT_FALSE(SkeletonData::Load(path, testing::RunnerAtlasPath(), 1, &error));
        EXPECT_EQ(error.rfind(path + c.message, 0), 0u) << error;
    }
}

TEST(SkeletonData, ScaleAtLoadScalesLengthsNotAngles) {
    std::string error;
    auto half = SkeletonData::Load(testing::RunnerJsonPath(), testing::RunnerAtlasPath(), 0.5f, &error);
    ASSERT_TRUE(half) << error;
    auto full = LoadRunner();
    ASSERT_TRUE(full);
    // 0.05 s lies on Bezier translations, whose control values must be scaled with the keys.
    for (const char* animation : {"run", "run-linear", "hop"}) {
        for (float time : {0.05f, 0.2f, 0.3f}) {
            Skeleton small(half), large(full);
            half->FindAnimation(animation)->Apply(small.Pose(), *half, time);
            full->FindAnimation(animation)->Apply(large.Pose(), *full, time);
            small.UpdateWorldTransform();
            large.UpdateWorldTransform();
            for (std::size_t i = 0; i < full->Bones().size(); ++i) {
                SCOPED_TRACE(full->Bones()[i].name + " in " + animation + " at " + std::to_string(time));
                const BoneWorld& s = small.World(static_cast<int>(i));
                const BoneWorld& l = large.World(static_cast<int>(i));
                EXPECT_NEAR(s.x, l.x / 2, 1e-3);
                EXPECT_NEAR(s.y, l.y / 2, 1e-3);
                EXPECT_NEAR(s.Rotation(), l.Rotation(), 1e-3);
                EXPECT_NEAR(s.ScaleX(), l.ScaleX(), 1e-5);
                EXPECT_NEAR(s.ScaleY(), l.ScaleY(), 1e-5);
            }
        }
    }
    const Attachment& head = DefaultAttachment(*half, "head", "head");
    EXPECT_FLOAT_EQ(head.width, 10);
    EXPECT_FLOAT_EQ(head.x, 2 * 0.5f);
    EXPECT_FLOAT_EQ(head.y, 10 * 0.5f);
    EXPECT_FLOAT_EQ(DefaultAttachment(*half, "hitbox", "hitbox").vertices[5], 52);
    EXPECT_FLOAT_EQ(half->Bones()[static_cast<std::size_t>(half->FindBone("head"))].length, 24 * 0.5f);
    EXPECT_FLOAT_EQ(half->Width(), 51.8f * 0.5f);
    EXPECT_FLOAT_EQ(half->X(), -31.8f * 0.5f);
    EXPECT_FLOAT_EQ(full->X(), -31.8f);
}

TEST(SkeletonData, AttachmentNameAndPathChooseTheRegion) {
    std::string error;
    auto atlas = Atlas::Parse(testing::kTinyAtlas, &error);
    ASSERT_TRUE(atlas);
    for (const char* field : {R"("name": "spark")", R"("path": "spark")"}) {
        std::string json = testing::kTinyJson;
        const std::string from = R"("box": {"width": 16)";
        json.replace(json.find(from), from.size(), std::string(R"("box": {)") + field + R"(, "width": 16)");
        auto data = SkeletonData::Parse(json, atlas, 1, &error);
        ASSERT_TRUE(data) << error;
        Skeleton skeleton(data);
        const Attachment* box = skeleton.SlotAttachment(data->FindSlot("body"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->path, "spark");
        EXPECT_EQ(box->uvs, atlas->FindRegion("spark")->uvs);
    }
}

TEST(SkeletonData, SkeletonPositionAndMirroring) {
    auto data = LoadTiny();
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.SetPosition(100, 50);
    skeleton.SetScale(-2, 1);
    skeleton.UpdateWorldTransform();
    const BoneWorld& arm = skeleton.World(data->FindBone("arm"));
    EXPECT_FLOAT_EQ(arm.x, 80);
    EXPECT_FLOAT_EQ(arm.y, 50);
    EXPECT_NEAR(arm.Rotation(), 180, 1e-4);
    EXPECT_FLOAT_EQ(skeleton.World(data->FindBone("tip")).x, 40);
}

TEST(SkeletonData, OnlyTranslationKeepsItsOwnAxes) {
    auto data = LoadTiny();
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    data->FindAnimation("wave")->Apply(skeleton.Pose(), *data, 0.5f);  // arm at 45 degrees
    skeleton.UpdateWorldTransform();
    const BoneWorld& tip = skeleton.World(data->FindBone("tip"));
    EXPECT_NEAR(tip.x, 10 + 20 * std::cos(std::numbers::pi / 4), 1e-4);
    EXPECT_NEAR(tip.y, 20 * std::sin(std::numbers::pi / 4), 1e-4);
    EXPECT_NEAR(tip.Rotation(), 0, 1e-4);
    EXPECT_NEAR(skeleton.World(data->FindBone("arm")).Rotation(), 45, 1e-4);
}

TEST(SkeletonData, SteppedKeysHoldUntilTheNextKey) {
    auto data = LoadTiny();
    ASSERT_TRUE(data);
    const Animation* wave = data->FindAnimation("wave");
    const int arm = data->FindBone("arm");
    const std::vector<std::pair<float, float>> cases = {{0, 0},      {0.5f, 45}, {1, 90},
                                                        {1.99f, 90}, {2, 0},     {5, 0}};
    for (const auto& [time, rotation] : cases) {
        Skeleton skeleton(data);
        wave->Apply(skeleton.Pose(), *data, time);
        EXPECT_NEAR(skeleton.Pose().bones[static_cast<std::size_t>(arm)].rotation, rotation, 1e-4) << time;
    }
}

TEST(SkeletonData, SlotTimelinesAndDrawOrder) {
    auto data = LoadTiny();
    ASSERT_TRUE(data);
    const Animation* wave = data->FindAnimation("wave");
    const int body = data->FindSlot("body");
    const int glow = data->FindSlot("glow");
    Skeleton skeleton(data);
    EXPECT_EQ(skeleton.Pose().drawOrder, (std::vector<int>{body, glow}));
    wave->Apply(skeleton.Pose(), *data, 0.25f);
    EXPECT_EQ(skeleton.Pose().drawOrder, (std::vector<int>{body, glow}));
    EXPECT_TRUE(skeleton.SlotAttachment(glow));
    EXPECT_NEAR(skeleton.Pose().slots[static_cast<std::size_t>(glow)].a, 0.875f, 1e-5);
    wave->Apply(skeleton.Pose(), *data, 1.0f);
    EXPECT_EQ(skeleton.Pose().drawOrder, (std::vector<int>{glow, body}));
    EXPECT_FALSE(skeleton.SlotAttachment(glow));
    EXPECT_NEAR(skeleton.Pose().slots[static_cast<std::size_t>(glow)].r, 0.5f, 1e-5);
    const std::vector<Event>& events = wave->Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].intValue, 3);
    EXPECT_EQ(events[0].stringValue, "left");
    EXPECT_EQ(events[1].intValue, 7);
    EXPECT_EQ(events[1].stringValue, "left");
    const Attachment* hitbox = &data->Attachments()[static_cast<std::size_t>(
        data->Skins()[data->DefaultSkin()].Find(body, data->FindAttachmentName("hitbox")))];
    EXPECT_EQ(hitbox->type, AttachmentType::BoundingBox);
    EXPECT_EQ(hitbox->vertices.size(), 6u);
}

// A minimal skeleton with one piece replaced, for the refusals below.
std::string Tiny(const std::string& from, const std::string& to) {
    std::string text = testing::kTinyJson;
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return "(fixture does not hold " + from + ")";
    return text.replace(at, from.size(), to);
}

struct Refusal {
    std::string json;
    const char* message;
};

TEST(SkeletonData, RefusesWhatItCannotReadWithAClearMessage) {
    const std::vector<Refusal> cases = {
        {"not json", "not valid JSON"},
        {"[1, 2]", "the top level is not an object"},
        {"{\"bones\": []}", "\"bones\" is missing or empty"},
        {Tiny("4.2.22", "3.8.99"), "skeleton version \"3.8.99\" is not supported (4.x only)"},
        {Tiny(R"("parent": "root", "x": 10)", R"("parent": "rooot", "x": 10)"),
         "bone \"arm\": names unknown parent \"rooot\""},
        {Tiny(R"({"name": "root"})", R"({"name": "root", "parent": "arm"})"),
         "bone \"root\": comes before its parent \"arm\""},
        {Tiny(R"({"name": "root"})", R"({"name": "root", "parent": "root"})"),
         "bone \"root\": is its own parent"},
        {Tiny(R"("name": "tip")", R"("name": "arm")"), "bone \"arm\" is named twice"},
        {Tiny(R"("x": 10, "length": 20)", R"("x": 1e30, "length": 20)"),
         "bone \"arm\": \"x\" is out of range"},
        {Tiny(R"("x": 10, "length": 20)", R"("x": 1e999, "length": 20)"), "number overflow"},
        {Tiny(R"("x": 10, "length": 20)", R"("x": "ten", "length": 20)"),
         "bone \"arm\": \"x\" is not a number"},
        {Tiny("onlyTranslation", "noScale"), "bone \"tip\": inherit mode \"noScale\" is not supported"},
        {Tiny(R"("length": 20})", R"("length": 20, "skin": true})"), "skin-required bones are not supported"},
        {Tiny(R"("bone": "root")", R"("bone": "nobody")"), "slot \"body\": names unknown bone \"nobody\""},
        {Tiny(R"("blend": "additive")", R"("blend": "additive", "dark": "000000")"), "two-colour tint"},
        {Tiny(R"("blend": "additive")", R"("blend": "burn")"), "slot \"glow\": unknown blend \"burn\""},
        {Tiny("ff000080", "ff0000"), "\"color\" is not a colour of 8 hex digits"},
        {Tiny(R"("slots": [)", R"("ik": [{"name": "k"}], "slots": [)"), "ik constraints are not supported"},
        {Tiny(R"("slots": [)", R"("physics": [{"name": "p"}], "slots": [)"),
         "physics constraints are not supported"},
        {Tiny(R"("box": {"width": 16, "height": 8})", R"("box": {"type": "mesh", "uvs": []})"),
         "skin \"default\" slot \"body\" attachment \"box\": mesh attachments are not supported"},
        {Tiny(R"("box": {"width": 16, "height": 8})", R"("box": {"type": "clipping"})"),
         "clipping attachments are not supported"},
        {Tiny(R"("box": {"width": 16, "height": 8})", R"("box": {"path": "crate"})"),
         "region \"crate\" is missing from the atlas"},
        {Tiny(R"("vertexCount": 3)", R"("vertexCount": 2)"), "weighted bounding boxes are not supported"},
        {R"({"bones": [{"name": "r"}], "skins": 5})", "\"skins\" is not an array"},
        {R"({"bones": [{"name": "r"}], "skins": {"default": {}}})",
         "skins in the 3.x object form are not supported"},
        {Tiny(R"("value": 90, "curve": "stepped")", R"("value": 90, "curve": [0.1, 0.2])"),
         "animation \"wave\" bone \"arm\" rotate: a Bezier curve needs 4 numbers"},
        {Tiny(R"("value": 90, "curve": "stepped")", R"("value": 90, "curve": "wobbly")"),
         "unknown curve \"wobbly\""},
        {Tiny(R"({"time": 2, "value": 0})", R"({"time": 0.5, "value": 0})"), "key times go backwards"},
        {Tiny(R"({"time": 2, "value": 0})", R"({"time": -1, "value": 0})"), "a key time is out of range"},
        {Tiny(R"("arm": {"rotate")", R"("leg": {"rotate")"),
         "animation \"wave\" bone \"leg\": is not a bone"},
        {Tiny(R"("arm": {"rotate")", R"("arm": {"inherit": [], "rotate")"),
         "inherit timelines are not supported"},
        {Tiny(R"("arm": {"rotate")", R"("arm": {"wiggle": [], "rotate")"), "unknown bone timeline"},
        {Tiny(R"("rgba": [)", R"("rgba2": [)"), "two-colour tint timelines are not supported"},
        {Tiny(R"("slot": "body", "offset": 1)", R"("slot": "body", "offset": -1)"),
         "offsets do not make an order"},
        {Tiny(R"("time": 1.5, "name": "step")", R"("time": 1.5, "name": "stomp")"),
         "names unknown event \"stomp\""},
        {Tiny(R"("lift": {"bones")", R"("lift": {"attachments": {"default": {}}, "bones")"),
         "deform and sequence timelines are not supported"},
        {Tiny(R"("lift": {"bones")", R"("lift": {"ik": {"k": []}, "bones")"),
         "ik constraint timelines are not supported"},
        {std::string(100, '[') + std::string(100, ']'), "nesting deeper than 64"},
        {std::string(testing::kTinyJson).substr(0, 300), "not valid JSON"},
    };
    std::string error;
    auto atlas = Atlas::Parse(testing::kTinyAtlas, &error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_TRUE(SkeletonData::Parse(testing::kTinyJson, atlas, 1, &error)) << error;
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.message);
        error.clear();
        EXPECT_FALSE(SkeletonData::Parse(c.json, atlas, 1, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(SkeletonData, LoadNamesTheFileThatWasRefused) {
    std::string error;
    EXPECT_FALSE(SkeletonData::Load("/nonexistent/x.json", testing::RunnerAtlasPath(), 1, &error));
    EXPECT_EQ(error, "/nonexistent/x.json: cannot open");
    EXPECT_FALSE(SkeletonData::Load(testing::RunnerJsonPath(), "/nonexistent/x.atlas", 1, &error));
    EXPECT_EQ(error, "/nonexistent/x.atlas: cannot open");
    EXPECT_FALSE(SkeletonData::Load(testing::RunnerJsonPath(), testing::RunnerAtlasPath(), 0, &error));
    EXPECT_NE(error.find("scale out of range"), std::string::npos);
    // A loader that finds no picture makes the whole load fail rather than draw nothing later.
    EXPECT_FALSE(SkeletonData::Load(testing::RunnerJsonPath(), testing::RunnerAtlasPath(), 1, &error,
                                    [](const std::string&) { return TexturePtr(); }));
    EXPECT_EQ(error, testing::RunnerAtlasPath() + ": page picture \"runner.png\" could not be loaded");
    // The page picture beside the atlas is asked for by its full path.
    std::vector<std::string> asked;
    EXPECT_TRUE(SkeletonData::Load(testing::RunnerJsonPath(), testing::RunnerAtlasPath(), 1, &error,
                                   [&](const std::string& file) {
                                       asked.push_back(file);
                                       return std::make_shared<testing::FakeTexture>(file, 128, 64);
                                   }))
        << error;
    EXPECT_EQ(asked, std::vector<std::string>{testing::FixturePath("runner.png")});
}

std::string Bones(int count) {
    std::string json = R"({"bones": [{"name": "b0"})";
    for (int i = 1; i < count; ++i)
        json +=
            R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i - 1) + R"("})";
    return json + "]}";
}

std::string Keys(int count) {
    std::string json = R"({"bones": [{"name": "b"}], "animations": {"a": {"bones": {"b": {"rotate": [)";
    for (int i = 0; i < count; ++i)
        json += (i ? "," : "") + std::string(R"({"time": )") + std::to_string(i) + "}";
    return json + "]}}}}}";
}

TEST(SkeletonData, LimitsAcceptTheLargestAndRefuseOneMore) {
    std::string error;
    auto atlas = Atlas::Parse(testing::kTinyAtlas, &error);
    ASSERT_TRUE(atlas);
    auto chain = SkeletonData::Parse(Bones(SkeletonData::kMaxBones), atlas, 1, &error);
    ASSERT_TRUE(chain) << error;
    EXPECT_EQ(chain->Bones().back().parent, SkeletonData::kMaxBones - 2);
    EXPECT_FALSE(SkeletonData::Parse(Bones(SkeletonData::kMaxBones + 1), atlas, 1, &error));
    EXPECT_EQ(error, "more than 1000 bones");
    EXPECT_TRUE(SkeletonData::Parse(Keys(SkeletonData::kMaxKeys), atlas, 1, &error)) << error;
    EXPECT_FALSE(SkeletonData::Parse(Keys(SkeletonData::kMaxKeys + 1), atlas, 1, &error));
    EXPECT_NE(error.find("more than 100000 keys"), std::string::npos) << error;
    std::string deep(SkeletonData::kMaxDepth - 1, '[');
    deep = "{\"x\": " + deep + std::string(SkeletonData::kMaxDepth - 1, ']') +
           ", \"bones\": [{\"name\": \"b\"}]}";
    EXPECT_TRUE(SkeletonData::Parse(deep, atlas, 1, &error)) << error;
    deep.insert(6, "[");
    deep.insert(deep.find("]") + 1, "]");
    EXPECT_FALSE(SkeletonData::Parse(deep, atlas, 1, &error));
    EXPECT_EQ(error, "nesting deeper than 64");
}

}  // namespace
}  // namespace Vesk::platform
