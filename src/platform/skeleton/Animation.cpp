#include "platform/skeleton/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/skeleton/SkeletonData.h"

namespace Vesk::platform {
namespace {

// Index of the last key at or before `time` (time is at or after the first key).
std::size_t KeyAt(const std::vector<float>& times, float time) {
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<std::size_t>(it - times.begin()) - 1;
}

double Cubic(double p0, double p1, double p2, double p3, double s) {
    const double r = 1 - s;
    return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
}

double CubicSlope(double p0, double p1, double p2, double p3, double s) {
    const double r = 1 - s;
    return 3 * r * r * (p1 - p0) + 6 * r * s * (p2 - p1) + 3 * s * s * (p3 - p2);
}

// The parameter of a Bezier segment's time curve x0, x1, x2, x3 where its time is `time`: Newton
// steps from `s`, kept inside the bracket [lo, hi] that holds the answer (the time curve never
// turns back, its control times being kept within the key span).
double SolveParameter(double x0, double x1, double x2, double x3, double time, double s, double lo,
                      double hi) {
    for (int i = 0; i < 40; ++i) {
        const double x = Cubic(x0, x1, x2, x3, s) - time;
        if (std::fabs(x) < 1e-9 * (x3 - x0 + 1e-12)) break;
        if (x < 0) {
            lo = s;
        } else {
            hi = s;
        }
        const double slope = CubicSlope(x0, x1, x2, x3, s);
        double next = slope != 0 ? s - x / slope : -1;
        if (!(next > lo && next < hi)) next = (lo + hi) / 2;
        s = next;
    }
    return s;
}

// The value of a Bezier segment from (t0, v0) to (t1, v1) at `time`. With `samples` (the
// parameter at kCurveSamples - 1 even steps of time) the solve starts between the two samples
// around `time`, which is a step or two from the answer instead of several.
float BezierValue(float t0, float v0, float t1, float v1, const float* cp, float time, const float* samples) {
    const double x0 = t0, x1 = cp[0], x2 = cp[2], x3 = t1;
    const double target = time;
    double s = (target - x0) / (x3 - x0);
    if (samples && samples[0] >= 0 && x3 > x0) {
        // A time curve that never flattens: one Newton step from the samples lands within far
        // less than the solve's own tolerance of the answer.
        constexpr int n = CurveTimeline::kCurveSamples;
        const double u = std::clamp(s, 0.0, 1.0) * n;
        const int i = std::min(static_cast<int>(u), n - 1);
        const double a = i == 0 ? 0.0 : samples[i - 1];
        const double b = i == n - 1 ? 1.0 : samples[i];
        s = a + (b - a) * (u - i);
        s -= (Cubic(x0, x1, x2, x3, s) - target) / CubicSlope(x0, x1, x2, x3, s);
        return static_cast<float>(Cubic(v0, cp[1], cp[3], v1, std::clamp(s, a, b)));
    }
    s = SolveParameter(x0, x1, x2, x3, target, s, 0, 1);
    return static_cast<float>(Cubic(v0, cp[1], cp[3], v1, s));
}

}  // namespace

void CurveTimeline::Evaluate(float time, float* out) const {
    const std::size_t key = KeyAt(times, time);
    const std::size_t n = static_cast<std::size_t>(channels);
    const float* here = &values[key * n];
    if (key + 1 >= times.size() || curves[key] == CurveKind::Stepped) {
        for (std::size_t c = 0; c < n; ++c) out[c] = here[c];
        return;
    }
    const float* next = &values[(key + 1) * n];
    const float t0 = times[key];
    const float t1 = times[key + 1];
    if (curves[key] == CurveKind::Linear) {
        const float f = (time - t0) / (t1 - t0);
        for (std::size_t c = 0; c < n; ++c) out[c] = here[c] + (next[c] - here[c]) * f;
        return;
    }
    const bool sampled = curveSamples.size() == bezier.size() / 4 * (kCurveSamples - 1);
    for (std::size_t c = 0; c < n; ++c) {
        const std::size_t at = key * n + c;
        out[c] = BezierValue(t0, here[c], t1, next[c], &bezier[at * 4], time,
                             sampled ? &curveSamples[at * (kCurveSamples - 1)] : nullptr);
    }
}

void CurveTimeline::SampleCurves() {
    const std::size_t n = static_cast<std::size_t>(channels);
    const std::size_t count = bezier.size() / 4;
    curveSamples.assign(count * (kCurveSamples - 1), 0.0f);
    for (std::size_t key = 0; key + 1 < times.size() && key < curves.size(); ++key) {
        if (curves[key] != CurveKind::Bezier) continue;
        const double x0 = times[key], x3 = times[key + 1];
        for (std::size_t c = 0; c < n && (key * n + c) < count; ++c) {
            const float* cp = &bezier[(key * n + c) * 4];
            float* out = &curveSamples[(key * n + c) * (kCurveSamples - 1)];
            // Each sample starts its solve from the one before: they lie close together.
            double s = 0;
            for (int j = 1; j < kCurveSamples; ++j) {
                const double time = x0 + (x3 - x0) * j / kCurveSamples;
                s = x3 > x0 ? SolveParameter(x0, cp[0], cp[2], x3, time,
                                             std::max(s, static_cast<double>(j) / kCurveSamples), s, 1.0)
                            : 0.0;
                out[j - 1] = static_cast<float>(s);
            }
            // Where the time curve nearly stops (a control time on its key), the parameter moves
            // too fast for one step to settle: such curves keep the full solve, marked here.
            for (int j = 0; j <= 4 * kCurveSamples; ++j) {
                const double slope =
                    CubicSlope(x0, cp[0], cp[2], x3, static_cast<double>(j) / (4 * kCurveSamples));
                if (!(slope > 0.05 * (x3 - x0))) out[0] = -1;
            }
        }
    }
}

void Animation::Apply(SkeletonPose& pose, const SkeletonData& data, float time) const {
    const std::vector<BoneData>& bones = data.Bones();
    for (const CurveTimeline& timeline : curves_) {
        if (time < timeline.times.front()) continue;  // before its first key the pose stays as it was
        float v[4];
        timeline.Evaluate(time, v);
        const std::size_t target = static_cast<std::size_t>(timeline.target);
        // Bone values are offsets from (or, for scale, factors of) the setup pose.
        switch (timeline.property) {
            case TimelineProperty::Rotate:
                pose.bones[target].rotation = bones[target].setup.rotation + v[0];
                break;
            case TimelineProperty::Translate:
                pose.bones[target].x = bones[target].setup.x + v[0];
                pose.bones[target].y = bones[target].setup.y + v[1];
                break;
            case TimelineProperty::TranslateX:
                pose.bones[target].x = bones[target].setup.x + v[0];
                break;
            case TimelineProperty::TranslateY:
                pose.bones[target].y = bones[target].setup.y + v[0];
                break;
            case TimelineProperty::Scale:
                pose.bones[target].scaleX = bones[target].setup.scaleX * v[0];
                pose.bones[target].scaleY = bones[target].setup.scaleY * v[1];
                break;
            case TimelineProperty::ScaleX:
                pose.bones[target].scaleX = bones[target].setup.scaleX * v[0];
                break;
            case TimelineProperty::ScaleY:
                pose.bones[target].scaleY = bones[target].setup.scaleY * v[0];
                break;
            case TimelineProperty::Shear:
                pose.bones[target].shearX = bones[target].setup.shearX + v[0];
                pose.bones[target].shearY = bones[target].setup.shearY + v[1];
                break;
            case TimelineProperty::ShearX:
                pose.bones[target].shearX = bones[target].setup.shearX + v[0];
                break;
            case TimelineProperty::ShearY:
                pose.bones[target].shearY = bones[target].setup.shearY + v[0];
                break;
            case TimelineProperty::Rgba:
                pose.slots[target].r = v[0];
                pose.slots[target].g = v[1];
                pose.slots[target].b = v[2];
                pose.slots[target].a = v[3];
                break;
            case TimelineProperty::Rgb:
                pose.slots[target].r = v[0];
                pose.slots[target].g = v[1];
                pose.slots[target].b = v[2];
                break;
            case TimelineProperty::Alpha:
                pose.slots[target].a = v[0];
                break;
        }
    }
    if (pose.attachmentKeyed.size() != pose.slots.size()) pose.attachmentKeyed.assign(pose.slots.size(), 0);
    for (const AttachmentTimeline& timeline : attachments_) {
        if (time < timeline.times.front()) continue;
        const std::size_t slot = static_cast<std::size_t>(timeline.slot);
        pose.slots[slot].attachment = timeline.names[KeyAt(timeline.times, time)];
        pose.attachmentKeyed[slot] = 1;
    }
    if (!drawOrder_.times.empty() && time >= drawOrder_.times.front()) {
        const std::vector<int>& order = drawOrder_.orders[KeyAt(drawOrder_.times, time)];
        if (order.empty()) {
            for (std::size_t i = 0; i < pose.drawOrder.size(); ++i) pose.drawOrder[i] = static_cast<int>(i);
        } else {
            pose.drawOrder = order;
        }
        pose.drawOrderKeyed = true;
    }
}

}  // namespace Vesk::platform
