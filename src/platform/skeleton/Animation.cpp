#include "platform/skeleton/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/skeleton/SkeletonData.h"

namespace Vesk::platform {
namespace {

// Index of the last key at or before `time` (time is at or after the first key).
std::size_t KeyAt(const std::vector<float>& times, float time) {
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<std::size_t>(it - times.begin()) - 1;
}

// The same, tried first at the key of `hint` and the one after it; `hint` is left at the answer.
[[gnu::always_inline]] inline std::size_t KeyAt(const std::vector<float>& times, float time,
                                                std::uint32_t& hint) {
    const std::size_t n = times.size();
    std::size_t k = hint;
    for (int tries = 0; tries < 2 && k < n; ++tries, ++k) {
        if (times[k] > time) break;
        if (k + 1 == n || time < times[k + 1]) {
            hint = static_cast<std::uint32_t>(k);
            return k;
        }
    }
    k = KeyAt(times, time);
    hint = static_cast<std::uint32_t>(k);
    return k;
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

// The value of a Bezier segment from (t0, v0) to (t1, v1) at `time`, solved in full.
float BezierValue(float t0, float v0, float t1, float v1, const float* cp, float time) {
    const double x0 = t0, x3 = t1;
    double s = (time - x0) / (x3 - x0);
    s = SolveParameter(x0, cp[0], cp[2], x3, time, s, 0, 1);
    return static_cast<float>(Cubic(v0, cp[1], cp[3], v1, s));
}

// The parameter at `u` steps into a table: the cubic (Hermite) piece through the two steps
// around it, with the step it lies in.
[[gnu::always_inline]] inline double TableParameter(const CurveTimeline::CurveTable& table, double u,
                                                    int& step) {
    constexpr int n = CurveTimeline::kCurveSamples;
    u = std::clamp(u, 0.0, static_cast<double>(n));
    const int i = std::min(static_cast<int>(u), n - 1);
    step = i;
    const double f = u - i;
    const CurveTimeline::CurvePiece& piece = table.pieces[static_cast<std::size_t>(i)];
    return piece.s0 + f * (piece.d0 + f * (piece.c2 + f * piece.c3));
}

// The coefficients of the piece through steps i and i + 1.
void FillPiece(CurveTimeline::CurveTable& table, std::size_t i) {
    const double s0 = table.s[i], s1 = table.s[i + 1];
    const double d0 = table.rate[i], d1 = table.rate[i + 1];
    CurveTimeline::CurvePiece& piece = table.pieces[i];
    piece.s0 = s0;
    piece.d0 = d0;
    piece.c2 = 3 * (s1 - s0) - 2 * d0 - d1;
    piece.c3 = 2 * (s0 - s1) + d0 + d1;
}

// The same value read off the segment's table, whose error is far below a float's.
[[gnu::always_inline]] inline float TableValue(const CurveTimeline::CurveTable& table, float t0, float v0,
                                               float t1, const float* cp, float time) {
    int step = 0;
    double s = TableParameter(table, (static_cast<double>(time) - t0) * table.step, step);
    if (table.solveSteps >> step & 1u) {
        const auto i = static_cast<std::size_t>(step);
        const double lo = table.s[i], hi = table.s[i + 1];
        s = SolveParameter(t0, cp[0], cp[2], t1, time, std::clamp(s, lo, hi), lo, hi);
    }
    return static_cast<float>(v0 + s * (table.y1 + s * (table.y2 + s * table.y3)));
}

// How far (in the curve's parameter) a table may stray before its step is solved instead:
// the value then strays by less than a float's precision of its keys and controls.
constexpr double kTableTolerance = 1e-7;

// CurveTimeline::Evaluate for a timeline of N numbers, made once for each N so that posing
// inlines it with its loops unrolled.
template <std::size_t N>
[[gnu::always_inline]] inline void EvaluateChannels(const CurveTimeline& timeline, float time, float* out,
                                                    std::uint32_t& keyHint) {
    const std::vector<float>& times = timeline.times;
    const std::size_t key = KeyAt(times, time, keyHint);
    const float* here = &timeline.values[key * N];
    const CurveKind curve = timeline.curves[key];
    if (key + 1 >= times.size() || curve == CurveKind::Stepped) {
        for (std::size_t c = 0; c < N; ++c) out[c] = here[c];
        return;
    }
    const float* next = here + N;
    const float t0 = times[key];
    const float t1 = times[key + 1];
    if (curve == CurveKind::Linear) {
        const float f = (time - t0) / (t1 - t0);
        for (std::size_t c = 0; c < N; ++c) out[c] = here[c] + (next[c] - here[c]) * f;
        return;
    }
    const bool tabled = timeline.curveTableOf.size() == times.size() && timeline.curveTableOf[key] >= 0;
    const CurveTimeline::CurveTable* tables =
        tabled ? &timeline.curveTables[static_cast<std::size_t>(timeline.curveTableOf[key])] : nullptr;
    const float* controls = &timeline.bezier[key * N * 4];
    for (std::size_t c = 0; c < N; ++c) {
        const CurveTimeline::CurveTable* table = tables ? tables + c : nullptr;
        out[c] = table && !table->solve ? TableValue(*table, t0, here[c], t1, controls + c * 4, time)
                                        : BezierValue(t0, here[c], t1, next[c], controls + c * 4, time);
    }
}

}  // namespace

void CurveTimeline::Evaluate(float time, float* out) const {
    std::uint32_t hint = 0;
    Evaluate(time, out, hint);
}

void CurveTimeline::Evaluate(float time, float* out, std::uint32_t& keyHint) const {
    switch (channels) {
        case 1:
            return EvaluateChannels<1>(*this, time, out, keyHint);
        case 2:
            return EvaluateChannels<2>(*this, time, out, keyHint);
        case 3:
            return EvaluateChannels<3>(*this, time, out, keyHint);
        default:
            return EvaluateChannels<4>(*this, time, out, keyHint);
    }
}

void CurveTimeline::SampleCurves() {
    const std::size_t n = static_cast<std::size_t>(channels);
    curveTableOf.assign(times.size(), -1);
    curveTables.clear();
    for (std::size_t key = 0; key + 1 < times.size() && key < curves.size(); ++key) {
        if (curves[key] != CurveKind::Bezier || (key + 1) * n * 4 > bezier.size()) continue;
        curveTableOf[key] = static_cast<std::int32_t>(curveTables.size());
        const double x0 = times[key], x3 = times[key + 1];
        const double span = x3 - x0;
        for (std::size_t c = 0; c < n; ++c) {
            const float* cp = &bezier[(key * n + c) * 4];
            CurveTable& table = curveTables.emplace_back();
            table.y1 = 3 * (static_cast<double>(cp[1]) - values[key * n + c]);
            table.y2 = 3 * (static_cast<double>(cp[3]) - 2.0 * cp[1] + values[key * n + c]);
            table.y3 = static_cast<double>(values[(key + 1) * n + c]) - values[key * n + c] +
                       3 * (static_cast<double>(cp[1]) - cp[3]);
            // Where the time curve nearly stops, the parameter moves too fast for a table to
            // follow: such curves keep the full solve.
            table.solve = !(span > 0);
            for (int j = 0; j <= 4 * kCurveSamples && !table.solve; ++j) {
                const double slope =
                    CubicSlope(x0, cp[0], cp[2], x3, static_cast<double>(j) / (4 * kCurveSamples));
                if (!(slope > 0.05 * span)) table.solve = true;
            }
            if (table.solve) continue;
            table.step = kCurveSamples / span;
            // Each step starts its solve from the one before: they lie close together.
            double s = 0;
            for (int j = 0; j <= kCurveSamples; ++j) {
                const double time = x0 + span * j / kCurveSamples;
                if (j == kCurveSamples) {
                    s = 1;
                } else if (j > 0) {
                    s = SolveParameter(x0, cp[0], cp[2], x3, time,
                                       std::max(s, static_cast<double>(j) / kCurveSamples), s, 1.0);
                }
                table.s[static_cast<std::size_t>(j)] = static_cast<float>(s);
                table.rate[static_cast<std::size_t>(j)] =
                    static_cast<float>(span / kCurveSamples / CubicSlope(x0, cp[0], cp[2], x3, s));
            }
            for (std::size_t i = 0; i < kCurveSamples; ++i) FillPiece(table, i);
            // How far each piece strays, from the Newton step that would correct it at a few
            // points: the steep steps near a nearly flat start or end of the time curve.
            for (int i = 0; i < kCurveSamples; ++i) {
                for (double f : {0.25, 0.5, 0.75}) {
                    int step = 0;
                    const double u = i + f;
                    const double p = TableParameter(table, u, step);
                    const double miss = Cubic(x0, cp[0], cp[2], x3, p) - (x0 + span * u / kCurveSamples);
                    const double error = std::fabs(miss / CubicSlope(x0, cp[0], cp[2], x3, p));
                    if (!(error <= kTableTolerance)) table.solveSteps |= 1u << i;
                }
            }
        }
    }
}

void Animation::Apply(SkeletonPose& pose, const SkeletonData& data, float time) const {
    ApplyWith(pose, data, time, nullptr);
}

void Animation::Apply(SkeletonPose& pose, const SkeletonData& data, float time,
                      std::vector<std::uint32_t>& keyHints) const {
    const std::size_t timelines = curves_.size() + attachments_.size() + 1;
    if (keyHints.size() != timelines) keyHints.assign(timelines, 0);
    ApplyWith(pose, data, time, keyHints.data());
}

void Animation::ApplyWith(SkeletonPose& pose, const SkeletonData& data, float time,
                          std::uint32_t* keyHints) const {
    const std::vector<BoneData>& bones = data.Bones();
    std::uint32_t unused = 0;
    std::size_t hintIndex = 0;
    const auto hint = [&]() -> std::uint32_t& { return keyHints ? keyHints[hintIndex++] : (unused = 0); };
    for (const CurveTimeline& timeline : curves_) {
        std::uint32_t& keyHint = hint();
        if (time < timeline.times.front()) continue;  // before its first key the pose stays as it was
        float v[4];
        const std::size_t target = static_cast<std::size_t>(timeline.target);
        // Bone values are offsets from (or, for scale, factors of) the setup pose.
        switch (timeline.property) {
            case TimelineProperty::Rotate:
                EvaluateChannels<1>(timeline, time, v, keyHint);
                pose.bones[target].rotation = bones[target].setup.rotation + v[0];
                break;
            case TimelineProperty::Translate:
                EvaluateChannels<2>(timeline, time, v, keyHint);
                pose.bones[target].x = bones[target].setup.x + v[0];
                pose.bones[target].y = bones[target].setup.y + v[1];
                break;
            case TimelineProperty::TranslateX:
                EvaluateChannels<1>(timeline, time, v, keyHint);
                pose.bones[target].x = bones[target].setup.x + v[0];
                break;
            case TimelineProperty::TranslateY:
                EvaluateChannels<1>(timeline, time, v, keyHint);
                pose.bones[target].y = bones[target].setup.y + v[0];
                break;
            case TimelineProperty::Scale:
                EvaluateChannels<2>(timeline, time, v, keyHint);
                pose.bones[target].scaleX = bones[target].setup.scaleX * v[0];
                pose.bones[target].scaleY = bones[target].setup.scaleY * v[1];
                break;
            case TimelineProperty::ScaleX:
                EvaluateChannels<1>(timeline, time, v, keyHint);
                pose.bones[target].scaleX = bones[target].setup.scaleX * v[0];
                break;
            case TimelineProperty::ScaleY:
                EvaluateChannels<1>(timeline, time, v, keyHint);
                pose.bones[target].scaleY = bones[target].setup.scaleY * v[0];
                break;
            case TimelineProperty::Shear:
                EvaluateChannels<2>(timeline, time, v, keyHint);
                pose.bones[target].shearX = bones[target].setup.shearX + v[0];
                pose.bones[target].shearY = bones[target].setup.shearY + v[1];
                break;
            case TimelineProperty::ShearX:
                EvaluateChannels<1>(timeline, time, v, keyHint);
                pose.bones[target].shearX = bones[target].setup.shearX + v[0];
                break;
            case TimelineProperty::ShearY:
                EvaluateChannels<1>(timeline, time, v, keyHint);
                pose.bones[target].shearY = bones[target].setup.shearY + v[0];
                break;
            case TimelineProperty::Rgba:
                EvaluateChannels<4>(timeline, time, v, keyHint);
                pose.slots[target].r = v[0];
                pose.slots[target].g = v[1];
                pose.slots[target].b = v[2];
                pose.slots[target].a = v[3];
                break;
            case TimelineProperty::Rgb:
                EvaluateChannels<3>(timeline, time, v, keyHint);
                pose.slots[target].r = v[0];
                pose.slots[target].g = v[1];
                pose.slots[target].b = v[2];
                break;
            case TimelineProperty::Alpha:
                EvaluateChannels<1>(timeline, time, v, keyHint);
                pose.slots[target].a = v[0];
                break;
        }
    }
    if (pose.attachmentKeyed.size() != pose.slots.size()) pose.attachmentKeyed.assign(pose.slots.size(), 0);
    for (const AttachmentTimeline& timeline : attachments_) {
        std::uint32_t& keyHint = hint();
        if (time < timeline.times.front()) continue;
        const std::size_t slot = static_cast<std::size_t>(timeline.slot);
        pose.slots[slot].attachment = timeline.names[KeyAt(timeline.times, time, keyHint)];
        pose.attachmentKeyed[slot] = 1;
    }
    if (!drawOrder_.times.empty() && time >= drawOrder_.times.front()) {
        const std::vector<int>& order = drawOrder_.orders[KeyAt(drawOrder_.times, time, hint())];
        if (order.empty()) {
            for (std::size_t i = 0; i < pose.drawOrder.size(); ++i) pose.drawOrder[i] = static_cast<int>(i);
        } else {
            pose.drawOrder = order;
        }
        pose.drawOrderKeyed = true;
    }
}

}  // namespace Vesk::platform
