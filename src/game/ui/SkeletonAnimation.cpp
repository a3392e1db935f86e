#include "game/ui/SkeletonAnimation.h"

#include "engine/meta/Units.h"
#include "game/ui/Rect.h"

namespace Vesk {

SkeletonAnimation::SkeletonAnimation(std::string boundClass) : Node(std::move(boundClass)) {}

std::shared_ptr<SkeletonAnimation> SkeletonAnimation::Create(const SkeletonParams& params) {
    auto node = std::make_shared<SkeletonAnimation>();
    node->ApplySkeletonParameters(params);
    node->ApplyNodeParameters(params);
    return node;
}

void SkeletonAnimation::ApplySkeletonParameters(const SkeletonParams& p) {
    const auto& xml = p.xml;
    json_ = p.json ? *p.json : std::string();
    if (!p.json) xmlattr::Text(xml, "json", json_);
    atlas_ = p.atlas ? *p.atlas : std::string();
    if (!p.atlas) xmlattr::Text(xml, "atlas", atlas_);
    double scale = 1;
    if (p.scale)
        scale = *p.scale;
    else
        xmlattr::Number(xml, "scale", scale);
    // The node's scale is set to the same value again afterwards, so a given scale acts twice.
    loadScale_ = scale * Units::GetCoefficient();
    timeScale_ = 1;
    if (p.timeScale)
        timeScale_ = *p.timeScale;
    else
        xmlattr::Number(xml, "timeScale", timeScale_);
}

void SkeletonAnimation::SetAnimation(int track, const std::string& name, bool loop) {
    tracks_[track] = {TrackEntry{name, loop, 0}};
}

void SkeletonAnimation::AddAnimation(int track, const std::string& name, bool loop, double delay) {
    tracks_[track].push_back(TrackEntry{name, loop, delay});
}

void SkeletonAnimation::SetMix(const std::string& from, const std::string& to, double duration) {
    mixes_[{from, to}] = duration;
}

double SkeletonAnimation::GetMix(const std::string& from, const std::string& to) const {
    auto it = mixes_.find({from, to});
    return it == mixes_.end() ? 0 : it->second;
}

std::string SkeletonAnimation::GetCurrentAnimation(int track) const {
    auto it = tracks_.find(track);
    return it == tracks_.end() || it->second.empty() ? std::string() : it->second.front().animation;
}

bool SkeletonAnimation::IsLooping(int track) const {
    auto it = tracks_.find(track);
    return it != tracks_.end() && !it->second.empty() && it->second.front().loop;
}

std::vector<SkeletonAnimation::TrackEntry> SkeletonAnimation::GetTrack(int track) const {
    auto it = tracks_.find(track);
    return it == tracks_.end() ? std::vector<TrackEntry>{} : it->second;
}

void SkeletonAnimation::ClearTrack(int track) {
    tracks_.erase(track);
}
void SkeletonAnimation::ClearTracks() {
    tracks_.clear();
}

}  // namespace Vesk
