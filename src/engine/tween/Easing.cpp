/*
 * Evaluates easing curves and gives their names as text. Ease turns elapsed time into a fraction
 * of the duration, bends it by the chosen curve, then scales the result by the change and adds the
 * start. The "out" forms mirror the "in" forms, and the "in-out" forms join a half-size copy of
 * each at the midpoint. Both functions are plain switches over Easing without shared state, so a
 * new enumerator needs a case in each.
 */
#include "engine/tween/Easing.h"

#include <cmath>
#include <numbers>

namespace Vesk {

double Ease(Easing curve, double t, double b, double c, double d) {
    const double pi = std::numbers::pi;
    // Runs from 0 at the start to 1 when t equals d; d must not be zero, as t is divided by it.
    double u = t / d;
    switch (curve) {
        case Easing::Linear:
            return c * t / d + b;
        case Easing::EaseInQuad:
            return c * u * u + b;
        case Easing::EaseOutQuad:
            // Halfway, u = 0.5 gives -c * 0.5 * -1.5, so 0.75 of the change is already done.
            return -c * u * (u - 2) + b;
        case Easing::EaseInOutQuad: {
            // Rescaled to 0..2, so that the halfway point falls on 1 and each half spans one unit.
            u = t / (d / 2);
            if (u < 1) return c / 2 * u * u + b;
            // The second half restarts at v = 0, which gives c / 2 where the first half ended; v =
            // 1 gives c.
            double v = u - 1;
            return -c / 2 * (v * (v - 2) - 1) + b;
        }
        case Easing::EaseInCubic:
            return c * u * u * u + b;
        case Easing::EaseOutCubic: {
            double v = u - 1;
            return c * (v * v * v + 1) + b;
        }
        case Easing::EaseInOutCubic: {
            u = t / (d / 2);
            if (u < 1) return c / 2 * u * u * u + b;
            // Here v goes from -1 to 0, so the bracket goes from 1 to 2 and the value from c / 2
            // to c.
            double v = u - 2;
            return c / 2 * (v * v * v + 2) + b;
        }
        case Easing::EaseInQuart:
            return c * u * u * u * u + b;
        case Easing::EaseOutQuart: {
            double v = u - 1;
            // An even power loses the sign of v, hence the negated form: v = -1 gives 0 and v = 0
            // gives c.
            return -c * (v * v * v * v - 1) + b;
        }
        case Easing::EaseInOutQuart: {
            u = t / (d / 2);
            if (u < 1) return c / 2 * u * u * u * u + b;
            double v = u - 2;
            return -c / 2 * (v * v * v * v - 2) + b;
        }
        case Easing::EaseInQuint:
            return c * u * u * u * u * u + b;
        case Easing::EaseOutQuint: {
            double v = u - 1;
            return c * (v * v * v * v * v + 1) + b;
        }
        case Easing::EaseInOutQuint: {
            u = t / (d / 2);
            if (u < 1) return c / 2 * u * u * u * u * u + b;
            double v = u - 2;
            return c / 2 * (v * v * v * v * v + 2) + b;
        }
        case Easing::EaseInSine:
            return -c * std::cos(u * pi / 2) + c + b;
        case Easing::EaseOutSine:
            return c * std::sin(u * pi / 2) + b;
        case Easing::EaseInOutSine:
            return -c / 2 * (std::cos(pi * u) - 1) + b;
        case Easing::EaseInExpo:
            // At u = 0 this is b + c / 1024, slightly off the start value.
            return c * std::pow(2.0, 10 * (u - 1)) + b;
        case Easing::EaseOutExpo:
            return c * (1 - std::pow(2.0, -10 * u)) + b;
        case Easing::EaseInOutExpo: {
            u = t / (d / 2);
            if (u < 1) return c / 2 * std::pow(2.0, 10 * (u - 1)) + b;
            double v = u - 1;
            return c / 2 * (2 - std::pow(2.0, -10 * v)) + b;
        }
    }
    // Reached only by a value that is no enumerator; the result is then the start value.
    return b;
}

const char* EasingName(Easing curve) {
    switch (curve) {
        case Easing::Linear:
            return "Linear";
        case Easing::EaseInQuad:
            return "EaseInQuad";
        case Easing::EaseOutQuad:
            return "EaseOutQuad";
        case Easing::EaseInOutQuad:
            return "EaseInOutQuad";
        case Easing::EaseInCubic:
            return "EaseInCubic";
        case Easing::EaseOutCubic:
            return "EaseOutCubic";
        case Easing::EaseInOutCubic:
            return "EaseInOutCubic";
        case Easing::EaseInQuart:
            return "EaseInQuart";
        case Easing::EaseOutQuart:
            return "EaseOutQuart";
        case Easing::EaseInOutQuart:
            return "EaseInOutQuart";
        case Easing::EaseInQuint:
            return "EaseInQuint";
        case Easing::EaseOutQuint:
            return "EaseOutQuint";
        case Easing::EaseInOutQuint:
            return "EaseInOutQuint";
        case Easing::EaseInSine:
            return "EaseInSine";
        case Easing::EaseOutSine:
            return "EaseOutSine";
        case Easing::EaseInOutSine:
            return "EaseInOutSine";
        case Easing::EaseInExpo:
            return "EaseInExpo";
        case Easing::EaseOutExpo:
            return "EaseOutExpo";
        case Easing::EaseInOutExpo:
            return "EaseInOutExpo";
    }
    return "?";
}

}  // namespace Vesk
