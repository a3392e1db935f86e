#include "platform/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Log.h"

namespace Vesk::platform {
namespace {

std::string MixKey(const std::string& from, const std::string& to) {
    return from + '\n' + to;
}

bool Usable(float seconds) {
    return std::isfinite(seconds) && seconds >= 0;
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// std::remainder(x, 360) to the bit, without the library call that showed in every fade: the
// nearest multiple of 360 (ties to the even one) is found and taken off in double, where both
// steps are exact for any float up to 2^40 turns.
float Remainder360(float x) {
    const double turns = static_cast<double>(x) / 360.0;
    if (!(std::fabs(turns) < 0x1p40)) return std::remainder(x, 360.0f);
    // Adding and taking off 1.5 * 2^52 rounds to a whole number, ties to even, as remainder does.
    constexpr double kRound = 0x1.8p52;
    const double nearest = (turns + kRound) - kRound;
    const float rest = static_cast<float>(static_cast<double>(x) - 360.0 * nearest);
    return rest == 0 ? std::copysign(0.0f, x) : rest;  // a zero keeps the sign of x
}

// std::fmod(time, duration) to the bit for the times a track runs through, without the library
// call that showed on every frame: the whole loops are taken off in double, where that is exact
// for fewer than 2^29 of them, and the count is put right where the quotient was rounded over.
float WrapTime(float time, float duration) {
    const double quotient = static_cast<double>(time) / duration;
    if (!(quotient >= 0 && quotient < 0x1p29)) return std::fmod(time, duration);
    const double loops = static_cast<double>(static_cast<std::int64_t>(quotient));
    double rest = static_cast<double>(time) - loops * duration;
    if (rest < 0) {
        rest += duration;
    } else if (rest >= duration) {
        rest -= duration;
    }
    return static_cast<float>(rest);
}

// Turns the shorter way round.
float LerpDegrees(float a, float b, float t) {
    return a + Remainder360(b - a) * t;
}

// out = from faded towards to by t; discrete values (attachments, draw order) follow `to` where
// it keys them and `from` until the fade is done where it does not.
void Mix(SkeletonPose& out, const SkeletonPose& from, const SkeletonPose& to, float t) {
    if (t >= 1) {
        // Exactly the second pose, not a sum that rounds or turns a full circle.
        if (&out != &to) {
            out.bones = to.bones;
            out.slots = to.slots;
            out.drawOrder = to.drawOrder;
        }
        for (std::size_t i = 0; i < out.slots.size(); ++i)
            out.attachmentKeyed[i] = to.attachmentKeyed[i] | from.attachmentKeyed[i];
        out.drawOrderKeyed = to.drawOrderKeyed || from.drawOrderKeyed;
        return;
    }
    for (std::size_t i = 0; i < out.bones.size(); ++i) {
        const BoneLocal& f = from.bones[i];
        const BoneLocal& g = to.bones[i];
        BoneLocal& o = out.bones[i];
        o.rotation = LerpDegrees(f.rotation, g.rotation, t);
        o.x = Lerp(f.x, g.x, t);
        o.y = Lerp(f.y, g.y, t);
        o.scaleX = Lerp(f.scaleX, g.scaleX, t);
        o.scaleY = Lerp(f.scaleY, g.scaleY, t);
        o.shearX = Lerp(f.shearX, g.shearX, t);
        o.shearY = Lerp(f.shearY, g.shearY, t);
    }
    for (std::size_t i = 0; i < out.slots.size(); ++i) {
        const SlotState& f = from.slots[i];
        const SlotState& g = to.slots[i];
        SlotState& o = out.slots[i];
        o.r = Lerp(f.r, g.r, t);
        o.g = Lerp(f.g, g.g, t);
        o.b = Lerp(f.b, g.b, t);
        o.a = Lerp(f.a, g.a, t);
        o.attachment = to.attachmentKeyed[i] ? g.attachment : f.attachment;
        out.attachmentKeyed[i] = to.attachmentKeyed[i] | from.attachmentKeyed[i];
    }
    if (!to.drawOrderKeyed) {
        out.drawOrder = from.drawOrder;
    } else if (&out != &to) {
        out.drawOrder = to.drawOrder;
    }
    out.drawOrderKeyed = to.drawOrderKeyed || from.drawOrderKeyed;
}

}  // namespace

float TrackEntry::AnimationTime() const {
    const float duration = animation_->Duration();
    if (loop_ && duration > 0) return WrapTime(trackTime_, duration);
    return std::min(trackTime_, duration);
}

void TrackEntry::SetTimeScale(float scale) {
    if (Usable(scale)) timeScale_ = scale;
}

void TrackEntry::SetAlpha(float alpha) {
    if (std::isfinite(alpha)) alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

void TrackEntry::SetMixDuration(float seconds) {
    if (Usable(seconds)) mixDuration_ = seconds;
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

void AnimationState::SetMix(const std::string& from, const std::string& to, float seconds) {
    if (!Usable(seconds)) return;
    mixes_[MixKey(from, to)] = seconds;
}

void AnimationState::SetDefaultMix(float seconds) {
    if (Usable(seconds)) defaultMix_ = seconds;
}

float AnimationState::GetMix(const std::string& from, const std::string& to) const {
    auto it = mixes_.find(MixKey(from, to));
    return it == mixes_.end() ? defaultMix_ : it->second;
}

void AnimationState::SetTimeScale(float scale) {
    if (Usable(scale)) timeScale_ = scale;
}

bool AnimationState::CheckTrack(int track) const {
    if (track >= 0 && track < kMaxTracks) return true;
    Log("SKELETON: no animation track " + std::to_string(track));
    return false;
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<std::size_t>(track)];
}

std::shared_ptr<TrackEntry> AnimationState::NewEntry(int track, const Animation& animation, bool loop) {
    auto entry = std::make_shared<TrackEntry>();
    entry->animation_ = &animation;
    entry->track_ = track;
    entry->loop_ = loop;
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    if (!CheckTrack(track)) return nullptr;
    const Animation* animation = data_->FindAnimation(name);
    if (!animation) {
        Log("SKELETON: animation not found: " + std::string(name));
        return nullptr;
    }
    if (tracks_.size() <= static_cast<std::size_t>(track))
        tracks_.resize(static_cast<std::size_t>(track) + 1);
    auto entry = NewEntry(track, *animation, loop);
    const auto& current = tracks_[static_cast<std::size_t>(track)];
    if (current) entry->mixDuration_ = GetMix(current->AnimationName(), animation->Name());
    SetCurrent(track, entry);
    Drain();
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::AddAnimation(int track, std::string_view name, bool loop,
                                                         float delay) {
    if (!CheckTrack(track)) return nullptr;
    const Animation* animation = data_->FindAnimation(name);
    if (!animation) {
        Log("SKELETON: animation not found: " + std::string(name));
        return nullptr;
    }
    if (!std::isfinite(delay)) delay = 0;
    if (tracks_.size() <= static_cast<std::size_t>(track))
        tracks_.resize(static_cast<std::size_t>(track) + 1);
    auto entry = NewEntry(track, *animation, loop);
    std::shared_ptr<TrackEntry> last = tracks_[static_cast<std::size_t>(track)];
    if (!last) {
        entry->delay_ = std::max(delay, 0.0f);
        SetCurrent(track, entry);
        Drain();
        return entry;
    }
    bool lastIsCurrent = true;
    while (last->next_) {
        last = last->next_;
        lastIsCurrent = false;
    }
    entry->mixDuration_ = GetMix(last->AnimationName(), animation->Name());
    if (delay <= 0) {
        float end = last->GetAnimation().Duration();
        if (last->loop_ && end > 0 && lastIsCurrent) end *= std::floor(last->trackTime_ / end) + 1;
        delay = std::max(delay + end - entry->mixDuration_, 0.0f);
    }
    entry->delay_ = delay;
    last->next_ = entry;
    return entry;
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return;
    auto current = tracks_[static_cast<std::size_t>(track)];
    if (!current) return;
    tracks_[static_cast<std::size_t>(track)] = nullptr;
    Enqueue(current, AnimationEventType::End);
    Drain();
}

void AnimationState::ClearTracks() {
    for (std::size_t i = 0; i < tracks_.size(); ++i) ClearTrack(static_cast<int>(i));
}

void AnimationState::SetCurrent(int track, const std::shared_ptr<TrackEntry>& entry) {
    auto& slot = tracks_[static_cast<std::size_t>(track)];
    std::shared_ptr<TrackEntry> current = slot;
    if (current) {
        current->next_ = nullptr;
        Enqueue(current, AnimationEventType::End);
        if (entry->mixDuration_ > 0) {
            // An entry replaced before it was ever shown has nothing to fade from: fade from
            // what was shown instead.
            entry->mixingFrom_ = current->applied_ ? current : current->mixingFrom_;
        }
    }
    // Bound the chain of fading entries: the oldest are nearly gone anyway.
    int depth = 0;
    for (TrackEntry* e = entry.get(); e; e = e->mixingFrom_.get()) {
        if (++depth >= kMaxMixChain) {
            e->mixingFrom_ = nullptr;
            break;
        }
    }
    slot = entry;
    Enqueue(entry, AnimationEventType::Start);
}

void AnimationState::Enqueue(const std::shared_ptr<TrackEntry>& entry, AnimationEventType type,
                             const Event* event) {
    queue_.push_back({entry, type, event});
}

void AnimationState::Drain() {
    if (draining_) return;
    draining_ = true;
    // Listeners may set animations, which queues more; they are reported in turn.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        Queued q = queue_[i];
        if (q.entry->listener_) q.entry->listener_(*q.entry, q.type, q.event);
        if (listener_) listener_(*q.entry, q.type, q.event);
    }
    queue_.clear();
    draining_ = false;
}

// Reports the events and completions of an entry whose time went from `from` to `to`.
void AnimationState::Report(const std::shared_ptr<TrackEntry>& entry, float from, float to, bool first) {
    const Animation& animation = entry->GetAnimation();
    const float duration = animation.Duration();
    auto fire = [&](const Event& event) { Enqueue(entry, AnimationEventType::Event, &event); };
    if (!entry->loop_ || duration <= 0) {
        if (!entry->completed_) animation.ForEachEvent(from, to, first, fire);
        if (!entry->completed_ && to >= duration) {
            entry->completed_ = true;
            Enqueue(entry, AnimationEventType::Complete);
        }
        return;
    }
    const double lastLoop = first ? 0 : std::floor(from / duration);
    const double nowLoop = std::floor(to / duration);
    const float fromLocal = from - static_cast<float>(lastLoop) * duration;
    const float toLocal = to - static_cast<float>(nowLoop) * duration;
    if (lastLoop == nowLoop) {
        animation.ForEachEvent(fromLocal, toLocal, first, fire);
        return;
    }
    animation.ForEachEvent(fromLocal, duration, first, fire);
    Enqueue(entry, AnimationEventType::Complete);
    // A frame that spans many loops reports one more, not thousands.
    if (nowLoop - lastLoop > 1) {
        animation.ForEachEvent(0, duration, true, fire);
        Enqueue(entry, AnimationEventType::Complete);
    }
    animation.ForEachEvent(0, toLocal, true, fire);
}

void AnimationState::AdvanceMixes(TrackEntry& to, float seconds) {
    TrackEntry* from = to.mixingFrom_.get();
    if (!from) return;
    AdvanceMixes(*from, seconds);
    from->trackTime_ += seconds * from->timeScale_;
    to.mixTime_ += seconds * to.timeScale_;
    if (to.mixTime_ >= to.mixDuration_) to.mixingFrom_ = nullptr;
}

void AnimationState::Update(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    seconds *= timeScale_;
    for (std::size_t track = 0; track < tracks_.size(); ++track) {
        std::shared_ptr<TrackEntry> entry = tracks_[track];
        if (!entry) continue;
        float wall = seconds;
        if (entry->delay_ > 0) {
            const float scale = entry->timeScale_ > 0 ? entry->timeScale_ : 1;
            entry->delay_ -= wall * scale;
            if (entry->delay_ > 0) continue;
            wall = -entry->delay_ / scale;
            entry->delay_ = 0;
        }
        // Bounded: each pass either stops or moves on to a queued entry.
        for (int pass = 0; pass < 64 && entry; ++pass) {
            const float before = entry->trackTime_;
            const bool first = !entry->updated_;
            entry->trackTime_ += wall * entry->timeScale_;
            entry->updated_ = true;
            Report(entry, before, entry->trackTime_, first);
            AdvanceMixes(*entry, wall);
            std::shared_ptr<TrackEntry> next = entry->next_;
            if (!next || entry->trackTime_ < next->delay_) break;
            // The queued entry starts where its delay ran out; the rest of the frame is its own.
            const float over = entry->trackTime_ - next->delay_;
            wall = entry->timeScale_ > 0 ? over / entry->timeScale_ : 0;
            entry->trackTime_ = next->delay_;
            next->delay_ = 0;
            // The one it replaces fades out from where it stood.
            entry->applied_ = true;
            SetCurrent(static_cast<int>(track), next);
            entry = next;
        }
    }
    Drain();
}

const SkeletonPose& AnimationState::Compose(TrackEntry& entry, const SkeletonPose& base, std::size_t depth) {
    SkeletonPose& out = scratch_[depth];
    out.CopyValuesFrom(base);
    entry.GetAnimation().Apply(out, *data_, entry.AnimationTime(), entry.keyHints_);
    if (entry.mixingFrom_ && depth + 1 < scratch_.size()) {
        const SkeletonPose& from = Compose(*entry.mixingFrom_, base, depth + 1);
        const float t = entry.mixDuration_ > 0 ? std::min(1.0f, entry.mixTime_ / entry.mixDuration_) : 1.0f;
        Mix(out, from, out, t);
    }
    return out;
}

void AnimationState::Apply(Skeleton& skeleton) {
    skeleton.SetToSetupPose();
    SkeletonPose& pose = skeleton.Pose();
    for (const auto& entry : tracks_) {
        if (!entry || entry->delay_ > 0) continue;
        if (!entry->mixingFrom_ && entry->alpha_ >= 1) {
            // Nothing to fade: the animation's keys go straight over what lies below, which is
            // what a full-strength mix of a copy would give, without the copies.
            entry->GetAnimation().Apply(pose, *data_, entry->AnimationTime(), entry->keyHints_);
            entry->applied_ = true;
            continue;
        }
        std::size_t depth = 1;
        for (TrackEntry* e = entry->mixingFrom_.get(); e; e = e->mixingFrom_.get()) ++depth;
        if (scratch_.size() < depth) scratch_.resize(depth);
        SkeletonPose& result = scratch_[0];
        Compose(*entry, pose, 0);
        if (entry->alpha_ >= 1) {
            // The result replaces what lay below whole: hand its storage over rather than copy it
            // (the scratch pose is refilled before it is read again).
            pose.bones.swap(result.bones);
            pose.slots.swap(result.slots);
            pose.drawOrder.swap(result.drawOrder);
            for (std::size_t i = 0; i < pose.attachmentKeyed.size(); ++i)
                pose.attachmentKeyed[i] |= result.attachmentKeyed[i];
            pose.drawOrderKeyed = pose.drawOrderKeyed || result.drawOrderKeyed;
        } else {
            Mix(pose, pose, result, entry->alpha_);
        }
        entry->applied_ = true;
        for (TrackEntry* e = entry->mixingFrom_.get(); e; e = e->mixingFrom_.get()) e->applied_ = true;
    }
}

}  // namespace Vesk::platform
