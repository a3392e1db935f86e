#pragma once

#include <array>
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
    // Per Bezier key and channel: the curve's parameter as a function of time, solved once at
    // kCurveSamples + 1 even steps of the key's span together with its rate there, so that a frame
    // reads it off a cubic piece instead of solving; and the value as a polynomial of the
    // parameter. Curves whose time nearly stops somewhere (a control time on its key) are solved
    // in full every frame, and so are the steps of a table that it would not follow closely.
    // Empty until SampleCurves ran (then every frame solves in full).
    static constexpr int kCurveSamples = 32;  // at most 32: one bit each in solveSteps
    // The cubic piece of a step: s0 + f (d0 + f (c2 + f c3)) at f = 0..1 through the step.
    struct CurvePiece {
        double s0 = 0, d0 = 0, c2 = 0, c3 = 0;
    };
    struct CurveTable {
        double step = 0;                // steps per second of the key's span
        double y1 = 0, y2 = 0, y3 = 0;  // value: v0 + s (y1 + s (y2 + s y3))
        bool solve = true;              // too flat somewhere for the table
        // Steps where the cubic piece strays from the curve by more than a float's worth: there
        // the solve runs, from the piece's answer and within the step.
        std::uint32_t solveSteps = 0;
        std::array<float, kCurveSamples + 1> s{};        // the parameter at each step
        std::array<float, kCurveSamples + 1> rate{};     // its change per step there
        std::array<CurvePiece, kCurveSamples> pieces{};  // from s and rate
    };
    std::vector<std::int32_t> curveTableOf;  // per key: the table of its first channel, or -1
    std::vector<CurveTable> curveTables;

    // Fills the curve tables from bezier; call after the keys and their curves are final.
    void SampleCurves();
    // The values at `time` (at or after the first key) into out[0..channels).
    void Evaluate(float time, float* out) const;
    // The same, starting its search for the key at `keyHint` (the key of the frame before) and
    // leaving the key found there: time mostly moves on by less than a key.
    void Evaluate(float time, float* out, std::uint32_t& keyHint) const;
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
    // The same, with the keys found the frame before in `keyHints` (one per timeline, kept by
    // the caller between frames; resized here).
    void Apply(SkeletonPose& pose, const SkeletonData& data, float time,
               std::vector<std::uint32_t>& keyHints) const;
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
    void ApplyWith(SkeletonPose& pose, const SkeletonData& data, float time, std::uint32_t* keyHints) const;

    std::string name_;
    float duration_ = 0;
    std::vector<CurveTimeline> curves_;
    std::vector<AttachmentTimeline> attachments_;
    DrawOrderTimeline drawOrder_;
    std::vector<Event> events_;
};

}  // namespace Vesk::platform
