// fennok-skeldump SKELETON.json ATLAS [--animation NAME --time SECONDS] [--loop] [--scale S]
// Prints the animations with their durations, then the world transform of every bone (name, x, y,
// rotation, scale x, scale y, tab-separated) in the pose at that time.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace {

// Loads a skeleton with its atlas, poses it once and prints the result as text for reading or
// comparing. Data flows one way: SkeletonData is loaded at the chosen scale, a Skeleton is made
// from it, an AnimationState optionally changes its pose, and the world transforms are then
// computed and printed. Wrong usage returns 2; a bad number, a failed load or an unknown animation
// returns 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: fennok-skeldump SKELETON.json ATLAS [--animation NAME --time SECONDS] [--loop] "
                 "[--scale S]\n");
    return 2;
}

// Takes the text only if all of it is one finite number, so "1.5s", "nan" and "inf" are refused.
// On failure out keeps its old value.
bool ParseFloat(const char* text, float& out) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value)) return false;
    out = static_cast<float>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // --help anywhere: the usage, and nothing else runs.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            // The 2 that Usage returns is dropped here, because asking for help is not an error.
            Usage();
            return 0;
        }
    using namespace Vesk::platform;
    if (argc < 3) return Usage();
    const std::string jsonPath = argv[1];
    const std::string atlasPath = argv[2];
    std::string animationName;
    float time = 0;
    float scale = 1;
    bool loop = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--animation" && i + 1 < argc) {
            animationName = argv[++i];
        } else if (arg == "--time" && i + 1 < argc) {
            // A value that is present but bad returns 1 with its own message; --time as the last
            // argument fails the test above and ends in Usage with 2.
            if (!ParseFloat(argv[++i], time) || time < 0) {
                std::fprintf(stderr, "fennok-skeldump: --time needs seconds at or above 0\n");
                return 1;
            }
        } else if (arg == "--scale" && i + 1 < argc) {
            if (!ParseFloat(argv[++i], scale)) {
                std::fprintf(stderr, "fennok-skeldump: --scale needs a number\n");
                return 1;
            }
        } else if (arg == "--loop") {
            loop = true;
        } else {
            return Usage();
        }
    }
    std::string error;
    auto data = SkeletonData::Load(jsonPath, atlasPath, scale, &error);
    if (!data) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("skeleton %s: %zu bones, %zu slots, %zu animations\n", jsonPath.c_str(), data->Bones().size(),
                data->Slots().size(), data->Animations().size());
    // Listed before the animation name is checked, so a run with a wrong name still shows the
    // names that exist.
    for (const Animation& animation : data->Animations())
        std::printf("animation\t%s\t%.4f\n", animation.Name().c_str(),
                    static_cast<double>(animation.Duration()));

    // Without an animation this skeleton is printed as it was made, and --time changes only the
    // pose line: --time 1.5 alone prints "(setup)" and 1.5000.
    Skeleton skeleton(data);
    if (!animationName.empty()) {
        if (!data->FindAnimation(animationName)) {
            std::fprintf(stderr, "%s: no animation \"%s\"\n", jsonPath.c_str(), animationName.c_str());
            return 1;
        }
        AnimationState state(data);
        state.SetAnimation(0, animationName, loop);
        // The state is new, so a single Update by the full time is the whole advance from the
        // start.
        state.Update(time);
        state.Apply(skeleton);
    }
    // Has to follow Apply: world transforms are worked out from the bones' pose, so computing them
    // earlier would print the bones without the animation.
    skeleton.UpdateWorldTransform();
    std::printf("pose\t%s\t%.4f\n", animationName.empty() ? "(setup)" : animationName.c_str(),
                static_cast<double>(time));
    for (std::size_t i = 0; i < data->Bones().size(); ++i) {
        // One index serves both the bone's name and its world transform, so both must keep the
        // same bone order.
        const BoneWorld& w = skeleton.World(static_cast<int>(i));
        std::printf("bone\t%s\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\n", data->Bones()[i].name.c_str(),
                    static_cast<double>(w.x), static_cast<double>(w.y), static_cast<double>(w.Rotation()),
                    static_cast<double>(w.ScaleX()), static_cast<double>(w.ScaleY()));
    }
    return 0;
}
