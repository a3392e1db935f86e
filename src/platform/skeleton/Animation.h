#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/skeleton/SkeletonPose.h"

namespace Vesk::platform {

class SkeletonData;

// A key of an event timeline, its values filled from the event's defaults where the key is silent.
struct Event {
    std::string name;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::string audio;
    float volume = 1;
    float balance = 0;
};

enum class TimelineProperty : std::uint8_t {
    Rotate,
    Translate,
    TranslateX,
    TranslateY,
    Scale,
    ScaleX,
    ScaleY,
    Shear,
    ShearX,
    ShearY,
    Rgba,
    Rgb,
    Alpha,
};

enum class CurveKind : std::uint8_t { Linear, Stepped, Bezier };

// Keys of one to four numbers of a bone or slot, eased towards the next key.
struct CurveTimeline {
    TimelineProperty property = TimelineProperty::Rotate;
    int target = 0;  // bone index, or slot index for colours
    int channels = 1;
    std::vector<float> times;
    std::vector<float> values;      // times.size() * channels
    std::vector<CurveKind> curves;  // per key: how it eases to the next one
    // Per key and channel: cx1, cy1, cx2, cy2 of the Bezier curve in (time, value) units.
    std::vector<float> bezier;
    // Per key and channel: the curve's parameter at kCurveSamples - 1 evenly spaced times inside
    // the key's span, worked out once so that a frame starts its solve next to the answer.
    // Empty until SampleCurves ran (then every frame solves from scratch).
    static constexpr int kCurveSamples = 16;
    std::vector<float> curveSamples;

    // Fills curveSamples from bezier; call after the keys and their curves are final.
    void SampleCurves();
    // The values at `time` (at or after the first key) into out[0..channels).
    void Evaluate(float time, float* out) const;
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<int> names;  // interned attachment names, -1: none
};

struct DrawOrderTimeline {
    std::vector<float> times;
    std::vector<std::vector<int>> orders;  // empty: the setup order
};

// One named animation of a skeleton.
class Animation {
public:
    const std::string& Name() const { return name_; }
    float Duration() const { return duration_; }

    // Sets what the animation keys at `time` (seconds into the animation, not wrapped) into
    // `pose`, replacing what was there; values it does not key are left alone.
    void Apply(SkeletonPose& pose, const SkeletonData& data, float time) const;
    // Events with from < time <= to (from <= time when `includeFrom`), in time order.
    template <typename Fn>
    void ForEachEvent(float from, float to, bool includeFrom, Fn&& fn) const {
        for (const Event& event : events_) {
            if (event.time > to) break;
            if (event.time > from || (includeFrom && event.time == from)) fn(event);
        }
    }
    const std::vector<CurveTimeline>& Curves() const { return curves_; }
    const std::vector<AttachmentTimeline>& Attachments() const { return attachments_; }
    const std::vector<Event>& Events() const { return events_; }
    bool HasDrawOrder() const { return !drawOrder_.times.empty(); }

private:
    friend class SkeletonJson;
    std::string name_;
    float duration_ = 0;
    std::vector<CurveTimeline> curves_;
    std::vector<AttachmentTimeline> attachments_;
    DrawOrderTimeline drawOrder_;
    std::vector<Event> events_;
};

}  // namespace Vesk::platform
