#pragma once

#include <cmath>
#include <numbers>

namespace Vesk::platform {

// A 2D affine map: x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Scale first, then rotate (degrees, counter-clockwise), then move.
    static Affine2D Make(float x, float y, float degrees, float scaleX, float scaleY) {
        const double r = static_cast<double>(degrees) * std::numbers::pi / 180.0;
        const float cs = static_cast<float>(std::cos(r));
        const float sn = static_cast<float>(std::sin(r));
        return {cs * scaleX, -sn * scaleY, sn * scaleX, cs * scaleY, x, y};
    }
    // This map applied after `inner`.
    Affine2D operator*(const Affine2D& inner) const {
        return {a * inner.a + b * inner.c,        a * inner.b + b * inner.d,
                c * inner.a + d * inner.c,        c * inner.b + d * inner.d,
                a * inner.tx + b * inner.ty + tx, c * inner.tx + d * inner.ty + ty};
    }
    float MapX(float x, float y) const { return a * x + b * y + tx; }
    float MapY(float x, float y) const { return c * x + d * y + ty; }
};

}  // namespace Vesk::platform
