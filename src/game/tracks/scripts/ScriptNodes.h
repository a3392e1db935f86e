#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/tracks/scripts/ScriptRecipe.h"
#include "game/ui/Node.h"

namespace Vesk {

class Layer;
class SkeletonAnimation;
class Track;
namespace platform {
class PhysicsWorldBody;
}

// What track scripts find in their track, and the small things they all make and play.
class ScriptNodes {
public:
    // The layer, or Error "Track script <module>: the track has no layer \"<name>\"".
    static std::shared_ptr<Layer> RequireLayer(const Track& track, const std::string& module,
                                               const std::string& name);
    // The gameplay layer's top node, or Error "Track script <module>: the layer \"Gameplay\" has no
    // node \"<name>\"".
    static NodePtr RequireGameplayNode(const Track& track, const std::string& module,
                                       const std::string& name);
    // Checks everything at once before anything is built, so a broken track is refused whole.
    static void Check(const Track& track, const std::string& module, const ScriptNeeds& needs);
    // The local runner ("Player" on the gameplay layer), or null (a track shown without a race).
    static NodePtr Runner(const Track& track);
    // The runner's horizontal speed in pixels per second (0 without a body).
    static double RunnerVelocityX(const NodePtr& runner);

    // "Clouds" in front of `reference` (its local z + 5), when the track has both.
    static void CloudFix(Track& track, const std::string& reference);

    struct SkeletonSpec {
        NodePtr parent;
        std::string id, json, atlas, animation;
        double x = 0, y = 0, scale = 1, timeScale = 1;
        std::optional<double> ax, localZ;
    };
    // A skeleton drawn by the track camera, its animation looping on track 0 from the start.
    static std::shared_ptr<SkeletonAnimation> MakeSkeleton(const SkeletonSpec& spec);
    static void MakeWaveRow(Layer& layer, const WaveRowSpec& row);
    static void MakeFord(const NodePtr& parent, const FordSpec& ford);

    // The category a body answers with: 4 for the runner's (whichever of its shapes touched),
    // else that of its first shape; 0 without shapes.
    static std::uint32_t BodyCategory(const platform::PhysicsWorldBody* body);

    // Effects through the game's audio; nothing without one.
    static void LoadSounds(const std::vector<std::string>& files);
    static void PlaySound(const std::string& file, bool loop = false);
    static void StopSounds();
};

}  // namespace Vesk
