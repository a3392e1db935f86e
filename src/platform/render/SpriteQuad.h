#pragma once

#include "platform/render/Renderer.h"

namespace Vesk::platform {

// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty (target pixels, y up).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Affine Then(const Affine& outer) const;  // this transform, then `outer`
};

// What a sprite or label node needs drawn: its picture placed by position, anchor, scale and
// rotation, tinted by colour and opacity, showing a cell of its texture.
struct SpriteQuadDef {
    float x = 0, y = 0;           // where the anchor point goes, in the parent's pixels
    float width = 0, height = 0;  // unscaled size in pixels
    float anchorX = 0.5f, anchorY = 0.5f;
    float scaleX = 1, scaleY = 1;          // a negative scale mirrors
    float rotation = 0;                    // degrees, clockwise as the game's nodes turn
    Color color;                           // multiplies the texel; its alpha is multiplied by opacity
    float opacity = 255;                   // 0 to 255
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // the cell in texture fractions, v from the top
};

// The node's own transform (anchor, scale, rotation, position) followed by the parent's.
Affine SpriteTransform(const SpriteQuadDef& def, const Affine& parent = {});
Quad MakeSpriteQuad(const SpriteQuadDef& def, const Affine& parent = {});

}  // namespace Vesk::platform
