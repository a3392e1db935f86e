#pragma once

namespace Vesk {

// The easing curves of the game's tweens (the standard Penner equations).
enum class Easing {
    Linear,
    EaseInQuad,
    EaseOutQuad,
    EaseInOutQuad,
    EaseInCubic,
    EaseOutCubic,
    EaseInOutCubic,
    EaseInQuart,
    EaseOutQuart,
    EaseInOutQuart,
    EaseInQuint,
    EaseOutQuint,
    EaseInOutQuint,
    EaseInSine,
    EaseOutSine,
    EaseInOutSine,
    EaseInExpo,
    EaseOutExpo,
    EaseInOutExpo,
};

// The curve's value at elapsed time t of duration d, from start b by change c. Not clamped: a t
// past d gives the curve's value there; the Expo curves have no special cases at their ends.
double Ease(Easing curve, double t, double b, double c, double d);

const char* EasingName(Easing curve);

}  // namespace Vesk
