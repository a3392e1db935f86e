// Random damage to the runner fixture and the small inline skeleton, read by the readers and, where they
// still accept the text, posed and drawn: nothing may crash, hang or read out of bounds (run it under the
// asan preset).
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "SkeletonFixtures.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"

namespace Vesk::platform {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Mutate(const std::string& original, std::mt19937& random) {
    std::string text = original;
    auto pick = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    // The last two are not numbers JSON accepts.
    static const char* const kNumbers[] = {"1e38",      "-1e38", "99999999999", "0",
                                           "-0",        "1e-45", "4294967296",  "-2147483649",
                                           "0.0000001", "65535", "NaN",         "1e999"};
    static const char* const kTokens[] = {"\"",
                                          "{",
                                          "}",
                                          "[",
                                          "]",
                                          ",",
                                          ":",
                                          "null",
                                          "true",
                                          "\"stepped\"",
                                          "\n",
                                          "rotate: 90",
                                          "bounds: 0,0,9999,9999",
                                          "offsets: 5,5,1,1"};
    static const char* const kValues[] = {"1e38",    "-1",          "0",        "\"\"",   "null",
                                          "[]",      "{}",          "\"root\"", "true",   "[0, 1, 2]",
                                          "\"hip\"", "\"stepped\"", "-99999",   "1000000"};
    // Half the cases keep the syntax and damage the content, so they reach past the JSON parser.
    const bool wellFormed = pick(2) == 0;
    const int edits = wellFormed ? 1 : 1 + static_cast<int>(pick(4));
    for (int e = 0; e < edits && !text.empty(); ++e) {
        switch (wellFormed ? (pick(2) ? 2 : 8) : pick(9)) {
            case 0:  // truncate
                text.resize(pick(text.size()));
                break;
            case 1:  // flip a byte
                text[pick(text.size())] = static_cast<char>(pick(256));
                break;
            case 2: {  // blow up a number
                std::size_t at = pick(text.size());
                while (at < text.size() && !(text[at] >= '0' && text[at] <= '9')) ++at;
                std::size_t end = at;
                while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
                    ++end;
                if (at < text.size())
                    text.replace(at, end - at, kNumbers[pick(std::size(kNumbers) - (wellFormed ? 2 : 0))]);
                break;
            }
            case 3:  // drop a stretch
            {
                std::size_t at = pick(text.size());
                text.erase(at, pick(200));
            } break;
            case 4:  // repeat a stretch
            {
                std::size_t at = pick(text.size());
                text.insert(pick(text.size()), text.substr(at, pick(300)));
            } break;
            case 5:  // insert a token
                text.insert(pick(text.size()), kTokens[pick(std::size(kTokens))]);
                break;
            default: {  // replace a value, keeping the text well-formed JSON
                std::size_t colon = text.find(':', pick(text.size()));
                if (colon == std::string::npos) break;
                std::size_t end = colon + 1;
                int depth = 0;
                while (end < text.size() &&
                       !(depth == 0 && (text[end] == ',' || text[end] == '}' || text[end] == ']'))) {
                    if (text[end] == '[' || text[end] == '{') ++depth;
                    if (text[end] == ']' || text[end] == '}') --depth;
                    ++end;
                }
                text.replace(colon + 1, end - colon - 1, kValues[pick(std::size(kValues))]);
                break;
            }
        }
    }
    return text;
}

// Plays every animation of accepted data for a few frames and draws it.
void Exercise(const std::shared_ptr<SkeletonData>& data) {
    Skeleton skeleton(data);
    AnimationState state(data);
    state.SetDefaultMix(0.1f);
    std::vector<SkeletonQuad> quads;
    for (const Animation& animation : data->Animations()) {
        state.SetAnimation(0, animation.Name(), true);
        state.AddAnimation(1, animation.Name(), false, 0);
        for (int frame = 0; frame < 3; ++frame) {
            state.Update(0.37f);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
            quads.clear();
            skeleton.CollectQuads(quads, Affine2D{}, 1, Color{});
        }
    }
}

TEST(SkeletonFuzz, DamagedFilesAreRefusedOrReadNeverCrash) {
    const std::string json = ReadAll(testing::RunnerJsonPath());
    const std::string atlasText = ReadAll(testing::RunnerAtlasPath());
    ASSERT_FALSE(json.empty());
    ASSERT_FALSE(atlasText.empty());
    std::string error;
    auto atlas = Atlas::Parse(atlasText, &error);
    ASSERT_TRUE(atlas) << error;
    std::mt19937 random(20261227);
    int refusedJson = 0, acceptedJson = 0, refusedAtlas = 0, acceptedAtlas = 0;
    auto tinyAtlas = Atlas::Parse(testing::kTinyAtlas, &error);
    ASSERT_TRUE(tinyAtlas) << error;
    // Half the seeds are the runner, which has every feature the reader takes; the small skeleton
    // is quick to read and has other shapes of the same features (a turned and stripped region on
    // a bone that inherits only translation).
    for (int i = 0; i < 1200; ++i) {
        error.clear();
        const bool tiny = i % 2 != 0;
        auto data = SkeletonData::Parse(Mutate(tiny ? std::string(testing::kTinyJson) : json, random),
                                        tiny ? tinyAtlas : atlas, 1, &error);
        if (data) {
            ++acceptedJson;
            Exercise(data);
        } else {
            ++refusedJson;
            if (getenv("FUZZ_VERBOSE")) std::printf("%s\n", error.substr(0, 60).c_str());
            EXPECT_FALSE(error.empty());
        }
    }
    for (int i = 0; i < 800; ++i) {
        error.clear();
        auto damaged = Atlas::Parse(Mutate(atlasText, random), &error);
        if (!damaged) {
            ++refusedAtlas;
            EXPECT_FALSE(error.empty());
            continue;
        }
        ++acceptedAtlas;
        if (i % 16 != 0) continue;  // reading the skeleton against it is the slow part
        auto data = SkeletonData::Parse(json, damaged, 1, &error);
        if (data) Exercise(data);
    }
    // Both outcomes happen, so the damage reaches past the first refusal.
    EXPECT_GT(refusedJson, 100);
    EXPECT_GT(acceptedJson, 20);
    EXPECT_GT(refusedAtlas, 50);
    EXPECT_GT(acceptedAtlas, 50);
    std::printf("json: %d refused, %d accepted; atlas: %d refused, %d accepted\n", refusedJson, acceptedJson,
                refusedAtlas, acceptedAtlas);
}

}  // namespace
}  // namespace Vesk::platform
