/*
 * Plays skeletal animations on a scene node. Load finds the two files, takes parsed data from a
 * list shared by the nodes, and builds a skeleton and an animation state on it. From then on a set
 * state_ sends track calls to the runtime; while it is null they are recorded in tracks_ and read
 * back from there. Time enters through Update, which also poses the skeleton; Visit calls it if
 * nobody has this frame, and Draw turns the pose into quads. Calls into the state can run
 * listeners, so they are made with the node and state held.
 */
#include "game/ui/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <tuple>

#include "engine/core/Frame.h"
#include "engine/core/Value.h"
#include "engine/meta/Units.h"
#include "engine/system/Director.h"
#include "game/ui/Rect.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk {
namespace {

// Skeleton data by full skeleton path, full atlas path and load scale, most recently used first.
struct CachedData {
    std::string json, atlas;
    float scale = 1;
    bool withPages = false;  // loaded with a page loader (else its pages have no pictures)
    std::shared_ptr<const platform::SkeletonData> data;
};

std::list<CachedData>& Cache() {
    static std::list<CachedData> cache;
    return cache;
}

// Searches by exact paths and exact scale. Data loaded with a page loader also serves a request
// without one, but not the other way round. A failed load is not remembered, so the next call
// reads the files again.
std::shared_ptr<const platform::SkeletonData> CachedLoad(const std::string& json, const std::string& atlas,
                                                         float scale, const platform::PageLoader& loader,
                                                         std::string* error) {
    auto& cache = Cache();
    const bool withPages = static_cast<bool>(loader);
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->json != json || it->atlas != atlas || it->scale != scale) continue;
        // Data read before textures could be had is read again once they can.
        if (withPages && !it->withPages) {
            // Erasing invalidates the iterator, so the loop ends here and the load below makes a
            // new entry. Nodes built on the old data keep it through their own shared pointers.
            cache.erase(it);
            break;
        }
        // Splicing moves the list node without copying it, and the iterator stays valid for the
        // return.
        cache.splice(cache.begin(), cache, it);
        return it->data;
    }
    std::shared_ptr<const platform::SkeletonData> data =
        platform::SkeletonData::Load(json, atlas, scale, error, loader);
    if (!data) return nullptr;
    // The new entry goes in front before the list is trimmed from the back, so it is not the one
    // dropped: with 32 kept, a 33rd pushes out the least recently used. Dropped data lives on
    // while a node holds it.
    cache.push_front(CachedData{json, atlas, scale, withPages, data});
    while (cache.size() > SkeletonAnimation::kCacheCapacity) cache.pop_back();
    return data;
}

// Zero passes and stops time; NaN and the infinities fail the first test.
bool UsableTimeScale(double t) {
    return std::isfinite(t) && t >= 0;
}

}  // namespace

SkeletonAnimation::SkeletonAnimation(std::string boundClass) : Node(std::move(boundClass)) {}

std::shared_ptr<SkeletonAnimation> SkeletonAnimation::Create(const SkeletonParams& params) {
    auto node = std::make_shared<SkeletonAnimation>();
    node->ApplySkeletonParameters(params);
    node->ApplyNodeParameters(params);
    return node;
}

void SkeletonAnimation::ApplySkeletonParameters(const SkeletonParams& p) {
    const auto& xml = p.xml;
    // A given name, even an empty one, keeps the attribute from being read. Without either, the
    // old name is gone, so applying parameters again does not keep earlier files.
    json_ = p.json ? *p.json : std::string();
    if (!p.json) xmlattr::Text(xml, "json", json_);
    atlas_ = p.atlas ? *p.atlas : std::string();
    if (!p.atlas) xmlattr::Text(xml, "atlas", atlas_);
    // With scale 2 and a coefficient of 1.5 the data is loaded at 3, and the node's own scale of 2
    // then draws it at 6.
    double scale = 1;
    if (p.scale)
        scale = *p.scale;
    else
        xmlattr::Number(xml, "scale", scale);
    // The node's scale is set to the same value again afterwards, so a given scale acts twice.
    loadScale_ = scale * Units::GetCoefficient();
    double timeScale = 1;
    if (p.timeScale)
        timeScale = *p.timeScale;
    else
        xmlattr::Number(xml, "timeScale", timeScale);
    // Reset first, so that a refused value leaves 1 and not the scale of an earlier call.
    timeScale_ = 1;
    SetTimeScale(timeScale);
    // Comes last because it reads the file names, the load scale and the time scale set above.
    Load();
}

// Leaves the mixes, the time scale and the listeners, which a later Load gives to the new state.
// The delays go because they belong to entries of the old state.
void SkeletonAnimation::Unload() {
    data_.reset();
    skeleton_.reset();
    state_.reset();
    delays_.clear();
}

// Starts from nothing, so each early return below leaves state_ null and the node in its recording
// mode. Animations do not carry over a reload: both the runtime's tracks and the recorded ones are
// dropped.
void SkeletonAnimation::Load() {
    Unload();
    tracks_.clear();
    if (json_.empty() && atlas_.empty()) return;  // a bare node: nothing to show, nothing to report
    if (json_.empty() || atlas_.empty()) {
        Log("SkeletonAnimation: needs both a skeleton and an atlas file (skeleton \"" + json_ +
            "\", atlas \"" + atlas_ + "\")");
        return;
    }
    const std::string jsonPath = platform::FullPathForFilename(json_);
    if (jsonPath.empty() || !platform::FileExists(jsonPath)) {
        Log("SkeletonAnimation: skeleton file not found: " + json_);
        return;
    }
    const std::string atlasPath = platform::FullPathForFilename(atlas_);
    if (atlasPath.empty() || !platform::FileExists(atlasPath)) {
        Log("SkeletonAnimation: atlas file not found: " + atlas_);
        return;
    }
    platform::PageLoader loader;
    // The resolver is copied into the loader. With no resolver the loader stays empty, and the
    // data is cached as having no pages; this node then keeps that data until it loads again.
    if (auto resolve = Services().resolveTexture)
        loader = [resolve](const std::string& file) { return resolve(file); };
    std::string error;
    // The cache compares the scale after this narrowing to float, so equal load scales find the
    // same entry.
    auto data = CachedLoad(jsonPath, atlasPath, static_cast<float>(loadScale_), loader, &error);
    if (!data) {
        Log("SkeletonAnimation: cannot load " + json_ + " with " + atlas_ + ": " + error);
        return;
    }
    data_ = data;
    // Each node has its own skeleton and state, so nodes that share data can be in different
    // poses.
    skeleton_ = std::make_shared<platform::Skeleton>(data_);
    // Gives the bones valid world transforms even if no animation is ever set.
    skeleton_->SetToSetupPose();
    skeleton_->UpdateWorldTransform();
    state_ = std::make_shared<platform::AnimationState>(data_);
    // The time scale and mixes may have been set while there was no state, so a new one has to be
    // told of them.
    state_->SetTimeScale(static_cast<float>(timeScale_));
    for (const auto& [pair, seconds] : mixes_)
        state_->SetMix(pair.first, pair.second, static_cast<float>(seconds));
    // The state outlives no node: the listener may hold a plain pointer back.
    state_->SetListener([this](platform::TrackEntry& entry, platform::AnimationEventType type,
                               const platform::Event* event) { OnAnimationEvent(entry, type, event); });
    poseDirty_ = true;
}

// Runs inside calls on the state, so a listener can come back into this node before the outer call
// has ended.
void SkeletonAnimation::OnAnimationEvent(platform::TrackEntry& entry, platform::AnimationEventType type,
                                         const platform::Event* event) {
    const int track = entry.Track();
    const std::string& name = entry.AnimationName();
    switch (type) {
        case platform::AnimationEventType::Start:
            if (startListener_) startListener_(track, name);
            break;
        case platform::AnimationEventType::End:
            if (endListener_) endListener_(track, name);
            break;
        case platform::AnimationEventType::Complete:
            if (completeListener_) completeListener_(track, name);
            break;
        case platform::AnimationEventType::Event:
            // The listener takes the event by reference, so a null one cannot be passed on.
            if (eventListener_ && event) eventListener_(track, name, *event);
            break;
    }
}

// A refused value leaves the current scale in force. An accepted one is kept here as well, for a
// state that is loaded later.
void SkeletonAnimation::SetTimeScale(double t) {
    if (!UsableTimeScale(t)) {
        Log("SkeletonAnimation: time scale refused: " + FormatNumber(t));
        return;
    }
    timeScale_ = t;
    if (state_) state_->SetTimeScale(static_cast<float>(t));
}

void SkeletonAnimation::SetAnimation(int track, const std::string& name, bool loop) {
    if (!state_) {
        // Replaces the whole recorded list, queued entries included: "walk" with "run" queued
        // becomes just "idle" after setting "idle". The new entry has nothing before it, hence
        // delay 0.
        tracks_[track] = {TrackEntry{name, loop, 0}};
        return;
    }
    // Listeners may release the node or load other files: keep both alive for the call.
    auto self = weak_from_this().lock();
    auto state = state_;
    // The dirty flag is written after this returns, which is why self must outlast the call. For a
    // node not owned by a shared pointer self is null and holds nothing.
    state->SetAnimation(track, name, loop);
    poseDirty_ = true;
}

void SkeletonAnimation::AddAnimation(int track, const std::string& name, bool loop, double delay) {
    if (!state_) {
        // Indexing creates a missing track, so an entry queued on an empty track becomes its front
        // and reads back as the current one.
        tracks_[track].push_back(TrackEntry{name, loop, delay});
        return;
    }
    auto self = weak_from_this().lock();
    auto state = state_;
    auto entry = state->AddAnimation(track, name, loop, static_cast<float>(delay));
    if (!entry) return;
    // Entries that the runtime has let go are removed at each addition, so a long-running queue
    // does not make this list grow without end.
    std::erase_if(delays_, [](const auto& d) { return d.first.expired(); });
    delays_.emplace_back(entry, delay);
    poseDirty_ = true;
}

void SkeletonAnimation::SetMix(const std::string& from, const std::string& to, double duration) {
    if (!std::isfinite(duration) || duration < 0) {
        Log("SkeletonAnimation: mix time refused: " + from + " to " + to + " " + FormatNumber(duration));
        return;
    }
    // The pair is ordered: a mix from "walk" to "run" says nothing about "run" to "walk". It is
    // stored whether or not a state exists, and GetMix answers from this table.
    mixes_[{from, to}] = duration;
    if (state_) state_->SetMix(from, to, static_cast<float>(duration));
}

double SkeletonAnimation::GetMix(const std::string& from, const std::string& to) const {
    auto it = mixes_.find({from, to});
    return it == mixes_.end() ? 0 : it->second;
}

std::string SkeletonAnimation::GetCurrentAnimation(int track) const {
    if (state_) {
        auto entry = state_->GetCurrent(track);
        return entry ? entry->AnimationName() : std::string();
    }
    auto it = tracks_.find(track);
    return it == tracks_.end() || it->second.empty() ? std::string() : it->second.front().animation;
}

bool SkeletonAnimation::IsLooping(int track) const {
    if (state_) {
        auto entry = state_->GetCurrent(track);
        return entry && entry->Loop();
    }
    auto it = tracks_.find(track);
    return it != tracks_.end() && !it->second.empty() && it->second.front().loop;
}

// An expired entry locks to null and cannot match, even if a new entry sits at the same address.
// Entries begun by SetAnimation are not listed and give 0.
double SkeletonAnimation::RequestedDelay(const platform::TrackEntry& entry) const {
    for (const auto& [weak, delay] : delays_) {
        auto known = weak.lock();
        if (known.get() == &entry) return delay;
    }
    return 0;
}

std::vector<SkeletonAnimation::TrackEntry> SkeletonAnimation::GetTrack(int track) const {
    if (state_) {
        std::vector<TrackEntry> out;
        // Follows the runtime's chain from the playing entry, so entries already finished are not
        // in the result.
        for (auto entry = state_->GetCurrent(track); entry; entry = entry->Next())
            out.push_back(TrackEntry{entry->AnimationName(), entry->Loop(), RequestedDelay(*entry)});
        return out;
    }
    auto it = tracks_.find(track);
    return it == tracks_.end() ? std::vector<TrackEntry>{} : it->second;
}

void SkeletonAnimation::ClearTrack(int track) {
    if (!state_) {
        tracks_.erase(track);
        return;
    }
    auto self = weak_from_this().lock();
    auto state = state_;
    state->ClearTrack(track);
    poseDirty_ = true;
}

void SkeletonAnimation::ClearTracks() {
    if (!state_) {
        tracks_.clear();
        return;
    }
    auto self = weak_from_this().lock();
    auto state = state_;
    state->ClearTracks();
    poseDirty_ = true;
}

void SkeletonAnimation::Update(double ms) {
    // Stamped before anything can return or call a listener, so that a visit later in this frame
    // does not advance time a second time.
    advancedFrame_ = Director::Get().FrameCount();
    if (!state_) return;
    // Bad input counts as no time passed, but the state is still updated and posed.
    if (!std::isfinite(ms) || ms < 0) ms = 0;
    auto self = weak_from_this().lock();
    auto state = state_;
    // The runtime counts in seconds: 16 ms goes in as 0.016. The time scale is left to the state,
    // which was given it, so it must not be applied here too.
    state->Update(static_cast<float>(ms / 1000.0));
    // Posed at once, not when drawn: an entry counts as shown from here on, so the next one
    // fades from it even when the node is not drawn in between.
    if (state_ == state) {
        // If a listener loaded other files, state_ is now a new one that has had no time step, and
        // it is posed when first needed.
        poseDirty_ = true;
        Pose();
    }
}

// Minus one keeps "nothing playing" apart from 0, the very start of an animation.
double SkeletonAnimation::GetAnimationTime(int track) const {
    if (!state_) return -1;
    auto entry = state_->GetCurrent(track);
    return entry ? entry->AnimationTime() : -1;
}

bool SkeletonAnimation::IsComplete(int track) const {
    if (!state_) return false;
    auto entry = state_->GetCurrent(track);
    return entry && entry->IsComplete();
}

// Does the work only after a change, and is const so that GetSkeleton can call it. The animation
// is applied before the world transforms are worked out, since those follow from the bones it
// moves.
void SkeletonAnimation::Pose() const {
    if (!poseDirty_ || !state_ || !skeleton_) return;
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
    poseDirty_ = false;
}

const platform::Skeleton* SkeletonAnimation::GetSkeleton() const {
    Pose();
    return skeleton_.get();
}

void SkeletonAnimation::Visit(platform::Renderer& renderer, const Affine& toTarget, double parentOpacity,
                              std::uint32_t cameraFlag) {
    // Once a frame, also while hidden, so a node shown again has not fallen behind.
    if (advancedFrame_ != Director::Get().FrameCount()) Update(Delta());
    Node::Visit(renderer, toTarget, parentOpacity, cameraFlag);
}

void SkeletonAnimation::Draw(platform::Renderer& renderer, const Affine& m, double opacity) {
    if (!skeleton_) return;
    // Catches tracks changed since the last Update.
    Pose();
    // Node transforms write x' = a x + c y + tx; the skeleton's maps write x' = a x + b y + tx.
    const platform::Affine2D toTarget{static_cast<float>(m.a),  static_cast<float>(m.c),
                                      static_cast<float>(m.b),  static_cast<float>(m.d),
                                      static_cast<float>(m.tx), static_cast<float>(m.ty)};
    // A member, so its storage is reused from one draw to the next.
    quads_.clear();
    skeleton_->CollectQuads(quads_, toTarget, static_cast<float>(opacity), GetColor());
    // Quads have no texture when the data was loaded without a page loader, and those are skipped.
    for (const platform::SkeletonQuad& quad : quads_)
        if (quad.texture) renderer.DrawQuad(quad.texture, quad.quad, quad.blend, GetShader());
}

// Nodes already loaded keep their data; only later loads read the files again.
void SkeletonAnimation::ClearCache() {
    Cache().clear();
}

std::size_t SkeletonAnimation::CacheSize() {
    return Cache().size();
}

}  // namespace Vesk
