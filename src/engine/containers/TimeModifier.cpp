/*
 * Steers a time factor so that summed frame time keeps up with a real clock. Update adds the last
 * frame's duration to the game time, measures the lag against the real time since the start mark,
 * and hands the factor from FactorForLag to the setter, if there is one. The constructor and Reset
 * both set that mark, but only Reset also passes factor 1 to the setter.
 */
#include "engine/containers/TimeModifier.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"

namespace Vesk {

TimeModifierDef TimeModifierDef::FromTable(const TablePtr& parameters) {
    TimeModifierDef def;
    if (!parameters) return def;
    def.minimumSpeed = parameters->GetNumber("minimumSpeed", def.minimumSpeed);
    def.maximumSpeed = parameters->GetNumber("maximumSpeed", def.maximumSpeed);
    def.toleranceUp = parameters->GetNumber("toleranceUp", def.toleranceUp);
    def.toleranceDown = parameters->GetNumber("toleranceDown", def.toleranceDown);
    return def;
}

TimeModifier::TimeModifier(const TimeModifierDef& def, MonotonicMs monotonicMs, SetTimeFactor setTimeFactor)
    : def_(def), monotonicMs_(std::move(monotonicMs)), setTimeFactor_(std::move(setTimeFactor)) {
    // Written so that a NaN fails every test.
    if (!(def_.minimumSpeed >= 0.01)) throw Error("Cannot set minimum speed to less than 0.01");
    if (!(def_.maximumSpeed <= 100)) throw Error("Cannot set maximum speed to more than 100");
    if (!(def_.toleranceUp >= 0)) throw Error("Tolerance up cannot be less than 0");
    if (!(def_.toleranceDown <= 0)) throw Error("Tolerance down cannot be more than 0");
    realStart_ = NowSeconds();
}

double TimeModifier::NowSeconds() const {
    if (monotonicMs_) return monotonicMs_() / 1000.0;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void TimeModifier::Apply(double factor) {
    // Stored before the call, so a setter that reads TimeFactor() sees the new value.
    factor_ = factor;
    if (setTimeFactor_) setTimeFactor_(factor);
}

void TimeModifier::Reset() {
    Apply(1);
    gameTime_ = 0;
    realStart_ = NowSeconds();
}

double TimeModifier::FactorForLag(double lag, const TimeModifierDef& def) {
    if (!std::isfinite(lag)) return 1;
    // The second test matters for a zero tolerance, where a lag of exactly 0 must still give 1.
    if (lag >= def.toleranceUp && lag > 0) {
        // A zero tolerance means "any lag at all": go straight to the limit.
        if (def.toleranceUp == 0) return def.maximumSpeed;
        // With the defaults, a lag of 0.05 s is two tolerances and gives 1.10; the cap of 1.5 is
        // reached at 0.25 s.
        return std::min(1 + lag / def.toleranceUp * 0.05, def.maximumSpeed);
    }
    if (lag <= def.toleranceDown && lag < 0) {
        if (def.toleranceDown == 0) return def.minimumSpeed;
        // Both numbers are negative, so the ratio is positive: -0.05 over -0.025 gives 0.98.
        return std::max(1 - lag / def.toleranceDown * 0.01, def.minimumSpeed);
    }
    return 1;
}

void TimeModifier::Update() {
    gameTime_ += Delta() / 1000.0;
    const double lag = (NowSeconds() - realStart_) - gameTime_;
    Apply(FactorForLag(lag, def_));
}

}  // namespace Vesk
