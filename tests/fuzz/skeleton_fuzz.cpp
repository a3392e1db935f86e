// Skeleton JSON read against an atlas, then posed and animated on two tracks: nothing it holds may
// crash or reach undefined behaviour. The input is the JSON, optionally followed by the separator
// and an atlas of its own; without one the runner fixture's atlas is used.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/files/FileUtils.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace {
std::shared_ptr<const Vesk::platform::Atlas> FixtureAtlas() {
    static const std::shared_ptr<const Vesk::platform::Atlas> atlas = [] {
        std::string text;
        Vesk::platform::ReadFile(FENNOK_SOURCE_DIR "/tests/platform/skeleton/fixture/runner.atlas", text);
        std::string error;
        auto parsed = Vesk::platform::Atlas::Parse(text, &error);
        Vesk::fuzz::Check(parsed != nullptr, "the fixture atlas reads");
        return std::shared_ptr<const Vesk::platform::Atlas>(parsed);
    }();
    return atlas;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Vesk::platform;
    Vesk::fuzz::QuietLog();
    auto parts = Vesk::fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), 2);
    std::shared_ptr<const Atlas> atlas = FixtureAtlas();
    std::string error;
    if (parts.present[1]) {
        auto own = Atlas::Parse(parts.text[1], &error);
        if (!own) return 0;
        atlas = own;
    }
    auto skeletonData = SkeletonData::Parse(parts.text[0], atlas, 1.0f, &error);
    if (!skeletonData) {
        Vesk::fuzz::Check(!error.empty(), "a refused skeleton says why");
        return 0;
    }
    Skeleton skeleton(skeletonData);
    skeleton.SetToSetupPose();
    skeleton.UpdateWorldTransform();
    for (const auto& skin : skeletonData->Skins()) skeleton.SetSkin(skin.name);

    AnimationState state(skeletonData);
    state.SetDefaultMix(0.2f);
    const auto& animations = skeletonData->Animations();
    for (std::size_t i = 0; i < animations.size() && i < 4; ++i) {
        state.SetAnimation(0, animations[i].Name(), i % 2 == 0);
        if (i + 1 < animations.size()) state.AddAnimation(1, animations[i + 1].Name(), false, 0);
        for (int step = 0; step < 8; ++step) {
            state.Update(step == 7 ? 10.0f : 0.05f);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
        }
    }
    return 0;
}
