#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "SkeletonFixtures.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace Vesk::platform {
namespace {

using testing::LoadSpeedy;
using testing::LoadTiny;

TEST(SkeletonData, SpeedyLoadsWithWhatTheFileSays) {
    std::string error;
    auto data = SkeletonData::Load(testing::SpeedyJsonPath(), testing::SpeedyAtlasPath(), 1, &error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->Version(), "4.2.22");
    EXPECT_EQ(data->Bones().size(), 15u);
    EXPECT_EQ(data->Slots().size(), 11u);
    ASSERT_EQ(data->Animations().size(), 3u);
    // Durations are the last key of each animation.
    const std::vector<std::pair<std::string, float>> animations = {
        {"run", 0.8667f}, {"run-linear", 0.8667f}, {"run-rough", 0.8f}};
    for (std::size_t i = 0; i < animations.size(); ++i) {
        EXPECT_EQ(data->Animations()[i].Name(), animations[i].first);
        EXPECT_FLOAT_EQ(data->Animations()[i].Duration(), animations[i].second);
    }
    EXPECT_EQ(data->Bones()[0].parent, -1);
    EXPECT_EQ(data->Bones()[data->FindBone("belt ends")].parent, data->FindBone("torso-singleton"));
    EXPECT_FLOAT_EQ(data->Bones()[data->FindBone("left hand")].setup.scaleX, 0.9294f);
    EXPECT_EQ(data->Slots()[data->FindSlot("torso")].bone, data->FindBone("torso-singleton"));
    EXPECT_EQ(data->AttachmentName(data->Slots()[data->FindSlot("hood end1")].setup.attachment),
              "hood-end1a");
    ASSERT_GE(data->DefaultSkin(), 0);
    EXPECT_EQ(data->Attachments().size(), 27u);
}

// World transforms of speedy's bones, worked out by hand from the file. y is up, angles in
// degrees; a child's world axes are its parent's axes times its own rotated and scaled axes:
//   la = cos(r + shX) sx, lb = cos(r + 90 + shY) sy, lc = sin(r + shX) sx, ld = sin(r + 90 + shY) sy
//   a = pa la + pb lc, b = pa lb + pb ld, c = pc la + pd lc, d = pc lb + pd ld
//   x = pa lx + pb ly + px, y = pc lx + pd ly + py
// and rotation = atan2(c, a), scale x = |(a, c)|, scale y = |(b, d)|.
// Animated values are setup + key (rotation, translation), setup * key (scale).
//
// "run-linear" at 0.2 s (all keys linear):
//   hip: y keys 5 @0 -> -3.04 @0.2667, f = 0.2 / 0.2667 = 0.749906, dy = -1.029246;
//        local (-0.03, 51.91 - 1.029246) = (-0.03, 50.880754), rotation 0 -> world the same.
//   torso: rotate -34.77 -> -18.26, same f: -22.389048, rotation 89.47 - 22.389048 = 67.080952;
//        translate y 0.91 -> 60.08: 45.281954; local (0 - 10.12, 29.84 + 45.281954) = (-10.12, 75.121954);
//        world = hip + that = (-10.15, 126.002707), rotation 67.080952, scale 1.
//   head: rotate 15.42 @0.0667 -> 16.09 @0.2667, f = 0.6665: 15.866555, local rotation 2.73 + 15.866555;
//        translate (-5.24, -9.92) @0.1333 -> (4.19, -3.74) @0.2667, f = 0.5: (-0.525, -6.83);
//        local (86.99 - 0.525, 1.38 - 6.83) = (86.465, -5.45) turned by torso's 67.080952 degrees
//        (cos 0.389468, sin 0.921040): (86.465 * 0.389468 + 5.45 * 0.921040, 86.465 * 0.921040 - 5.45 *
//        0.389468) = (38.6918, 77.5167); world (28.5418, 203.5194), rotation 67.080952 + 18.596555 = 85.6775.
//   left foot (child of hip): rotate -79.16 @0.1333 -> -33.81 @0.2667, f = 0.5: -56.485, rotation -12.11
//   - 56.485;
//        translate (-34.78, 70.57) -> (2.22, 68.78): (-16.28, 69.675); local (2.45 - 16.28, -37.2 + 69.675);
//        world (-0.03 - 13.83, 50.880754 + 32.475) = (-13.86, 83.3558), rotation -68.595.
// "run" at 0.2667 s (a key of every bone below, so the Bezier curves meet their end values):
//   hip: y 51.91 - 3.04 = 48.87.
//   torso: rotation 89.47 - 15.79 = 73.68, translate (-16.04, 79.24), scale (1.105, 0.94):
//        world (-0.03 - 16.04, 48.87 + 29.84 + 79.24) = (-16.07, 157.95), scale (1.105, 0.94).
//   torso-singleton: local (29.02 - 1.82, 0.48), scale (1.297, 1.013), rotation 0: its axes are torso's
//        axes scaled, rotation 73.68, scale (1.105 * 1.297, 0.94 * 1.013) = (1.433185, 0.95222);
//        position torso + R(73.68) (27.2 * 1.105, 0.48 * 0.94) = (-8.0572, 186.9217).
//   belt ends: local rotation -7.18 + 11.51 = 4.33, scale x 1.009, position (-26.76 - 0.01, -23.48) under the
//        unevenly scaled parent: x axis = M (1.009 cos 4.33, 1.009 sin 4.33) with M = R(73.68) diag(1.433185,
//        0.95222) gives rotation 76.5599 and scale x 1.4438; y axis gives scale y 0.9556; position (2.6190,
//        143.8186).
// "run" at 0.1333 s, torso rotate on the Bezier (0, -39.45) (0.111, -39.45) (0.166, -15.92) (0.2667, -15.79):
//        the curve parameter where its time is 0.1333 is s = 0.483803 (found by halving the interval), its
//        value there -28.241764, so torso's rotation is 89.47 - 28.241764 = 61.2282.
struct PoseCase {
    const char* animation;
    float time;
    const char* bone;
    float x, y, rotation, scaleX, scaleY;
};

const PoseCase kPoseTable[] = {
    {"run-linear", 0.2f, "hip", -0.03f, 50.8808f, 0, 1, 1},
    {"run-linear", 0.2f, "torso", -10.15f, 126.0027f, 67.0810f, 1, 1},
    {"run-linear", 0.2f, "head", 28.5418f, 203.5194f, 85.6775f, 1, 1},
    {"run-linear", 0.2f, "left foot", -13.86f, 83.3558f, -68.595f, 1, 1},
    {"run", 0.2667f, "hip", -0.03f, 48.87f, 0, 1, 1},
    {"run", 0.2667f, "torso", -16.07f, 157.95f, 73.68f, 1.105f, 0.94f},
    {"run", 0.2667f, "torso-singleton", -8.0572f, 186.9217f, 73.68f, 1.4332f, 0.9522f},
    {"run", 0.2667f, "belt ends", 2.6190f, 143.8186f, 76.5599f, 1.4438f, 0.9556f},
    {"run", 0.1333f, "torso", 3.2567f, 86.4717f, 61.2282f, 0.9783f, 1.0234f},
};

TEST(SkeletonData, WorldTransformsMatchTheHandWorkedTable) {
    auto data = LoadSpeedy();
    ASSERT_TRUE(data);
    for (const PoseCase& c : kPoseTable) {
        SCOPED_TRACE(std::string(c.animation) + " " + std::to_string(c.time) + " " + c.bone);
        Skeleton skeleton(data);
        const Animation* animation = data->FindAnimation(c.animation);
        ASSERT_TRUE(animation);
        animation->Apply(skeleton.Pose(), *data, c.time);
        skeleton.UpdateWorldTransform();
        const int bone = data->FindBone(c.bone);
        ASSERT_GE(bone, 0);
        const BoneWorld& w = skeleton.World(bone);
        EXPECT_NEAR(w.x, c.x, 2e-3);
        EXPECT_NEAR(w.y, c.y, 2e-3);
        EXPECT_NEAR(w.Rotation(), c.rotation, 2e-3);
        EXPECT_NEAR(w.ScaleX(), c.scaleX, 2e-4);
        EXPECT_NEAR(w.ScaleY(), c.scaleY, 2e-4);
    }
}

TEST(SkeletonData, ScaleAtLoadScalesLengthsNotAngles) {
    std::string error;
    auto half = SkeletonData::Load(testing::SpeedyJsonPath(), testing::SpeedyAtlasPath(), 0.5f, &error);
    ASSERT_TRUE(half) << error;
    auto full = LoadSpeedy();
    ASSERT_TRUE(full);
    // 0.05 s lies on Bezier translations, whose control values must be scaled with the keys.
    for (float time : {0.05f, 0.2667f}) {
        Skeleton small(half), large(full);
        half->FindAnimation("run")->Apply(small.Pose(), *half, time);
        full->FindAnimation("run")->Apply(large.Pose(), *full, time);
        small.UpdateWorldTransform();
        large.UpdateWorldTransform();
        for (std::size_t i = 0; i < full->Bones().size(); ++i) {
            SCOPED_TRACE(full->Bones()[i].name + " at " + std::to_string(time));
            const BoneWorld& s = small.World(static_cast<int>(i));
            const BoneWorld& l = large.World(static_cast<int>(i));
            EXPECT_NEAR(s.x, l.x / 2, 1e-3);
            EXPECT_NEAR(s.y, l.y / 2, 1e-3);
            EXPECT_NEAR(s.Rotation(), l.Rotation(), 1e-3);
            EXPECT_NEAR(s.ScaleX(), l.ScaleX(), 1e-5);
            EXPECT_NEAR(s.ScaleY(), l.ScaleY(), 1e-5);
        }
    }
    const Attachment& head = half->Attachments()[static_cast<std::size_t>(
        half->Skins()[half->DefaultSkin()].Find(half->FindSlot("head"), half->FindAttachmentName("head")))];
    EXPECT_FLOAT_EQ(head.width, 58);
    EXPECT_FLOAT_EQ(head.x, 53.12f * 0.5f);
    EXPECT_FLOAT_EQ(half->Bones()[half->FindBone("head")].length, 108.01f * 0.5f);
    EXPECT_FLOAT_EQ(half->Width(), 196.03f * 0.5f);
    EXPECT_FLOAT_EQ(full->X(), -95.43f);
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
    EXPECT_FALSE(SkeletonData::Load("/nonexistent/x.json", testing::SpeedyAtlasPath(), 1, &error));
    EXPECT_EQ(error, "/nonexistent/x.json: cannot open");
    EXPECT_FALSE(SkeletonData::Load(testing::SpeedyJsonPath(), "/nonexistent/x.atlas", 1, &error));
    EXPECT_EQ(error, "/nonexistent/x.atlas: cannot open");
    EXPECT_FALSE(SkeletonData::Load(testing::SpeedyJsonPath(), testing::SpeedyAtlasPath(), 0, &error));
    EXPECT_NE(error.find("scale out of range"), std::string::npos);
    // A loader that finds no picture makes the whole load fail rather than draw nothing later.
    EXPECT_FALSE(SkeletonData::Load(testing::SpeedyJsonPath(), testing::SpeedyAtlasPath(), 1, &error,
                                    [](const std::string&) { return TexturePtr(); }));
    EXPECT_NE(error.find("page picture \"speedy.png\" could not be loaded"), std::string::npos) << error;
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
