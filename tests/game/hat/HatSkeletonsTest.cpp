/*
 * Checks that the generated hat and pot skeletons load and contain the animation names the game
 * asks for, and that the hat's unlock animation fits in the wait before a draw. It swaps the
 * global file search paths for the test and skips if the hat's skeleton file is not found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progression/KitchenPot.h"
#include "game/skeleton/SkeletonNodeSupport.h"
#include "platform/files/FileUtils.h"

namespace Vesk::testing {
namespace {

// The animations the hat and the kitchen play are in the generated skeletons.
TEST(HatSkeletons, TheHatAndThePotHaveTheirAnimations) {
    const auto saved = platform::GetSearchPaths();
    platform::ClearSearchPaths();
    platform::AddDefaultSearchRoots();
    platform::AddSearchPath("data/game/textures/1080");
    struct File {
        std::string json;
        std::vector<std::string> animations;
    };
    // Taken from KitchenPot itself, three names for each of three sizes, so a renamed animation
    // there is checked here without an edit.
    std::vector<std::string> pot;
    for (const char* name : {"small", "medium", "large"}) {
        const KitchenPot& p = KitchenPot::Get(name);
        for (const auto* a : {&p.empty, &p.filling, &p.boiling}) pot.push_back(*a);
    }
    const std::vector<File> files = {
        {"data/game/res/menuItems/magrel-hat.json", {"idle", "unlock"}},
        {"data/game/res/menuItems/kitchen/pot.json", pot},
    };
    if (platform::FullPathForFilename(files[0].json).empty()) {
        // GTEST_SKIP returns from the test, so the paths must be restored first.
        platform::SetSearchPaths(saved);
        GTEST_SKIP() << "the data generators have not run";
    }
    {
        // The inner block ends the environment before the search paths are restored.
        SkeletonEnvironment env(1);
        for (const auto& f : files) {
            SCOPED_TRACE(f.json);
            SkeletonParams p;
            p.json = f.json;
            p.atlas = "kitchen-animations.atlas";
            auto node = SkeletonAnimation::Create(p);
            ASSERT_TRUE(node->IsLoaded());
            for (const auto& a : f.animations) EXPECT_TRUE(node->GetSkeletonData()->FindAnimation(a)) << a;
            // Shows that an unknown name gives null, so the checks above can really fail.
            EXPECT_FALSE(node->GetSkeletonData()->FindAnimation("no-such-animation"));
        }
        // The temporary node lives until the end of this statement, so the duration is read within
        // the same expression.
        const double unlock = SkeletonAnimation::Create([] {
                                  SkeletonParams p;
                                  p.json = "data/game/res/menuItems/magrel-hat.json";
                                  p.atlas = "kitchen-animations.atlas";
                                  return p;
                              }())
                                  ->GetSkeletonData()
                                  ->FindAnimation("unlock")
                                  ->Duration();
        EXPECT_LE(unlock, 0.5) << "the hop ends before the draw, 500 ms after it starts";
        EXPECT_GT(unlock, 0);
    }
    platform::SetSearchPaths(saved);
}

}  // namespace
}  // namespace Vesk::testing
