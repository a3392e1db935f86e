/*
 * Turns a sprite's placement into four coloured corners: its own steps and the parent's map are
 * folded into one transform, which then moves the corners of the unscaled rectangle.
 */
#include "platform/render/SpriteQuad.h"

#include <algorithm>
#include <cmath>

namespace Vesk::platform {

// Order matters: scaling by 2 then moving by 5 takes x = 1 to 7, the reverse to 12.
Affine Affine::Then(const Affine& o) const {
    return Affine{o.a * a + o.c * b, o.b * a + o.d * b,          o.a * c + o.c * d,
                  o.b * c + o.d * d, o.a * tx + o.c * ty + o.tx, o.b * tx + o.d * ty + o.ty};
}

Affine SpriteTransform(const SpriteQuadDef& def, const Affine& parent) {
    // With y up a positive angle turns counter-clockwise, hence the minus.
    const float radians = -def.rotation * 3.14159265358979f / 180.0f;  // clockwise
    const float cs = std::cos(radians), sn = std::sin(radians);
    // Move the anchor to the origin, scale, rotate, then place at the position.
    Affine anchor{1, 0, 0, 1, -def.anchorX * def.width, -def.anchorY * def.height};
    Affine scale{def.scaleX, 0, 0, def.scaleY, 0, 0};
    Affine rotate{cs, sn, -sn, cs, 0, 0};
    Affine place{1, 0, 0, 1, def.x, def.y};
    return anchor.Then(scale).Then(rotate).Then(place).Then(parent);
}

Quad MakeSpriteQuad(const SpriteQuadDef& def, const Affine& parent) {
    const Affine m = SpriteTransform(def, parent);
    Color color = def.color;
    // Opacity 128 on alpha 200 gives 100.39, stored as 100.
    color.a =
        static_cast<std::uint8_t>(std::lround(std::clamp(def.opacity, 0.0f, 255.0f) * color.a / 255.0f));
    auto corner = [&](float x, float y, float u, float v) {
        return Vertex{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty, u, v, color};
    };
    // The bottom corners take v1 because v runs down while y runs up.
    return Quad{corner(0, 0, def.u0, def.v1), corner(def.width, 0, def.u1, def.v1),
                corner(def.width, def.height, def.u1, def.v0), corner(0, def.height, def.u0, def.v0)};
}

}  // namespace Vesk::platform
