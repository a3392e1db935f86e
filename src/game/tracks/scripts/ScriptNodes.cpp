/*
 * Gives track scripts their lookups, skeletons and sounds. The Require methods throw an Error that
 * names the module, and Check runs them over a whole list of needs, whereas Runner and CloudFix
 * accept a missing layer. Waves and fords are both described as a SkeletonSpec and built by
 * MakeSkeleton. No state is kept here: sounds go through the audio object in the globals, and
 * nodes belong to the track.
 */
#include "game/tracks/scripts/ScriptNodes.h"

#include "engine/core/Error.h"
#include "engine/meta/Units.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/physics/Physics.h"
#include "game/physics/ShapeKind.h"
#include "game/tracks/Layer.h"
#include "game/tracks/Track.h"
#include "game/ui/SkeletonAnimation.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace Vesk {

namespace {

constexpr const char* kFordAtlas = "effects.atlas";

std::string Prefix(const std::string& module) {
    return "Track script " + module + ": ";
}

}  // namespace

std::shared_ptr<Layer> ScriptNodes::RequireLayer(const Track& track, const std::string& module,
                                                 const std::string& name) {
    auto layer = track.GetLayer(name);
    if (!layer) throw Error(Prefix(module) + "the track has no layer \"" + name + "\"");
    return layer;
}

// A missing gameplay layer is reported as such by RequireLayer, before the node is looked for.
NodePtr ScriptNodes::RequireGameplayNode(const Track& track, const std::string& module,
                                         const std::string& name) {
    auto gameplay = RequireLayer(track, module, "Gameplay");
    NodePtr node = gameplay->GetChildByName(name);
    if (!node) throw Error(Prefix(module) + "the layer \"Gameplay\" has no node \"" + name + "\"");
    return node;
}

// Layers are tried first, then nodes, then identifiers, and the first missing name throws, so the
// Error names one problem even when there are several. Nothing in the track is changed.
void ScriptNodes::Check(const Track& track, const std::string& module, const ScriptNeeds& needs) {
    for (const std::string& layer : needs.layers) RequireLayer(track, module, layer);
    for (const std::string& node : needs.gameplayNodes) RequireGameplayNode(track, module, node);
    const TablePtr& guids = G().GUIDS;
    // Without any identifier table (a tool showing a track) there is nothing to check against.
    if (!guids) return;
    for (const std::string& id : needs.identifiers) {
        TablePtr entry = guids->GetTable(id);
        // An entry counts only if its "guid" is a text and not empty; the type is tested before
        // the text is read.
        if (!entry || !entry->Get("guid").IsText() || entry->GetText("guid").empty())
            throw Error(Prefix(module) + "the identifier table has no \"" + id + "\"");
    }
}

// Uses the plain lookup because scripts ask for the runner on every update, where a missing one
// must not throw.
NodePtr ScriptNodes::Runner(const Track& track) {
    auto gameplay = track.GetLayer("Gameplay");
    return gameplay ? gameplay->GetChildByName("Player") : nullptr;
}

// A destroyed body counts as standing still, so callers need no check of their own.
double ScriptNodes::RunnerVelocityX(const NodePtr& runner) {
    if (!runner) return 0;
    auto body = Physics::WorldBody(*runner);
    return body && !body->IsDestroyed() ? body->GetVelocityX() : 0;
}

// An empty reference means that the recipe asks for no fix. With the other layer at local z 10,
// the clouds go to 15.
void ScriptNodes::CloudFix(Track& track, const std::string& reference) {
    if (reference.empty()) return;
    auto clouds = track.GetLayer("Clouds");
    auto other = track.GetLayer(reference);
    if (clouds && other) clouds->SetLocalZ(other->GetLocalZ() + 5);
}

// An unset ax or localZ is passed on unset, not replaced by zero. The animation starts here, so a
// caller that wants another one must set it on the returned node.
std::shared_ptr<SkeletonAnimation> ScriptNodes::MakeSkeleton(const SkeletonSpec& s) {
    SkeletonParams p;
    p.parent = s.parent;
    p.id = s.id;
    p.json = s.json;
    p.atlas = s.atlas;
    p.x = s.x;
    p.y = s.y;
    p.scale = s.scale;
    p.timeScale = s.timeScale;
    p.localZ = s.localZ;
    p.cameraMask = Physics::kTrackCameraFlag;
    p.ax = s.ax;
    auto node = SkeletonAnimation::Create(p);
    node->SetAnimation(0, s.animation, true);
    return node;
}

// With x0 21, step 68 and count 2, the waves stand at 21 / a and 89 / a. A count of 0 adds none.
void ScriptNodes::MakeWaveRow(Layer& layer, const WaveRowSpec& row) {
    const double a = Units::GetAspectCoefficient();
    for (int k = 1; k <= row.count; ++k) {
        SkeletonSpec s;
        // Works only for a layer that is already owned by a shared_ptr, as those from GetLayer
        // are.
        s.parent = layer.shared_from_this();
        s.id = "Waves";
        s.json = "data/game/res/wave.json";
        s.atlas = "tracks/Beach/wave.atlas";
        s.animation = row.animation;
        s.x = (row.x0 + (k - 1) * row.step) / a;
        s.y = 0;
        s.scale = row.scale;
        s.timeScale = row.timeScale;
        auto wave = MakeSkeleton(s);
        // Mirrored: the waves roll towards the shore.
        wave->SetScaleX(-wave->GetScale());
    }
}

// A ford is drawn by two calls, one for each half, with separate parents so that the halves can
// lie at different depths.
void ScriptNodes::MakeFord(const NodePtr& parent, const FordSpec& ford) {
    const double a = Units::GetAspectCoefficient();
    SkeletonSpec s;
    s.parent = parent;
    s.id = ford.front ? "Ocean-front" : "Ocean-back";
    s.json = ford.front ? "data/game/res/trackside-characters/ford-front.json"
                        : "data/game/res/trackside-characters/ford-back.json";
    s.atlas = kFordAtlas;
    s.animation = "animationLoop";
    s.ax = 0;
    s.x = ford.x / a;
    s.y = ford.y / a;
    s.scale = ford.scale;
    s.timeScale = 1;
    MakeSkeleton(s);
}

// All shapes are searched before the first one is used, because the runner's character shape need
// not come first in the list.
std::uint32_t ScriptNodes::BodyCategory(const platform::PhysicsWorldBody* body) {
    if (!body || body->GetShapes().empty()) return 0;
    for (const auto& shape : body->GetShapes())
        if (shape->GetCategory() == kCategoryCharacterBody) return kCategoryCharacterBody;
    return body->GetShapes().front()->GetCategory();
}

void ScriptNodes::LoadSounds(const std::vector<std::string>& files) {
    if (Audio* audio = G().audio.get()) audio->LoadSound(files);
}

void ScriptNodes::PlaySound(const std::string& file, bool loop) {
    if (Audio* audio = G().audio.get()) audio->PlaySound(file, loop);
}

void ScriptNodes::StopSounds() {
    if (Audio* audio = G().audio.get()) audio->StopSounds();
}

}  // namespace Vesk
