#pragma once

#include <functional>

#include "engine/core/Value.h"

namespace Vesk {

// The limits and tolerances of the game-speed correction.
struct TimeModifierDef {
    double minimumSpeed = 0.9;
    double maximumSpeed = 1.5;
    double toleranceUp = 0.025;
    double toleranceDown = -0.025;

    // Reads the four keys of a parameter table; missing keys keep their defaults.
    static TimeModifierDef FromTable(const TablePtr& parameters);
};

// A game-speed correction: compares the game time (summed frame time) with the real time since
// the last Reset and speeds the engine's time up or down when they drift apart.
class TimeModifier {
public:
    using MonotonicMs = std::function<double()>;
    using SetTimeFactor = std::function<void(double)>;

    // Raises on limits out of range: minimumSpeed below 0.01, maximumSpeed above 100,
    // toleranceUp below 0, toleranceDown above 0 (and values that are not numbers).
    // Without a clock the steady clock is used; without a setter the factor is only kept.
    explicit TimeModifier(const TimeModifierDef& def = {}, MonotonicMs monotonicMs = {},
                          SetTimeFactor setTimeFactor = {});

    // Time factor 1, game time 0, real start time now (the race calls it every frame outside
    // the race and when it pauses, resumes and stops).
    void Reset();
    // The correction step: game time grows by Delta(); the factor follows the lag.
    void Update();

    // The factor for a lag in seconds (real time minus game time).
    static double FactorForLag(double lagSeconds, const TimeModifierDef& def);

    double TimeFactor() const { return factor_; }
    double GameTimeSeconds() const { return gameTime_; }
    const TimeModifierDef& Def() const { return def_; }

private:
    void Apply(double factor);
    double NowSeconds() const;

    TimeModifierDef def_;
    MonotonicMs monotonicMs_;
    SetTimeFactor setTimeFactor_;
    double factor_ = 1;
    double gameTime_ = 0;
    double realStart_ = 0;
};

}  // namespace Vesk
