// The world catalogue's track pictures: one sheet per area ("tracks/<area>/tracks.png", 4 x 2
// cells of 256 x 192), each track's cell the area's landscape with a motif of its own that matches
// the track's name, at the cell that worlds.xml gives the track.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {

// kGold colours the cellar door's knob and the chest's clasp, kCream the card around each picture.
const Color kGold = Hex(0xffc83a);
const Color kCream = Hex(0xfffaf0);

// A motif drawn around (cx, cy), about s across.
using Motif = std::function<void(Painter&, double cx, double cy, double s)>;

// Pickets are 0.12 s wide and 0.16 s apart, leaving gaps of 0.04 s, or 6 px at s = 150. The two
// rails come last to lie across them, and stick out 0.04 s at each end.
void Gate(Painter& p, double cx, double cy, double s) {
    for (int k = -2; k <= 2; ++k) {
        const double x = cx + k * s * 0.16;
        p.Polygon({{x - s * 0.06, cy + s * 0.35},
                   {x - s * 0.06, cy - s * 0.2},
                   {x, cy - s * 0.3},
                   {x + s * 0.06, cy - s * 0.2},
                   {x + s * 0.06, cy + s * 0.35}});
        p.Shade(Hex(0xffffff), 3);
    }
    p.RoundRect(cx - s * 0.42, cy - s * 0.08, s * 0.84, s * 0.09, 3);
    p.Shade(Hex(0xf1e4cf), 3);
    p.RoundRect(cx - s * 0.42, cy + s * 0.16, s * 0.84, s * 0.09, 3);
    p.Shade(Hex(0xf1e4cf), 3);
}

void Woodshed(Painter& p, double cx, double cy, double s) {
    p.RoundRect(cx - s * 0.35, cy - s * 0.1, s * 0.7, s * 0.45, 4);
    p.Shade(Hex(0xb8773f), 4);
    // The roof's lower edge lies 0.02 s below the top of the wall and hides it, so the wall has to
    // be drawn first.
    p.Polygon({{cx - s * 0.45, cy - s * 0.08}, {cx, cy - s * 0.42}, {cx + s * 0.45, cy - s * 0.08}});
    p.Shade(Hex(0x8a4f2a), 4);
    // Log ends of radius 0.07 s sit 0.15 s apart, so they nearly touch.
    for (int k = 0; k < 3; ++k) {
        p.Circle(cx - s * 0.15 + k * s * 0.15, cy + s * 0.22, s * 0.07);
        p.Shade(Hex(0xe3b27a), 3);
    }
}

void Berries(Painter& p, double cx, double cy, double s) {
    p.Blob({{cx - s * 0.45, cy + s * 0.3},
            {cx - s * 0.4, cy - s * 0.1},
            {cx - s * 0.1, cy - s * 0.3},
            {cx + s * 0.25, cy - s * 0.25},
            {cx + s * 0.45, cy + s * 0.05},
            {cx + s * 0.4, cy + s * 0.3}});
    p.Shade(Hex(0x3f9b3a), 4);
    // Offsets from the centre as fractions of s: {0.22, 0.08} is 33 px right and 12 px down at s =
    // 150.
    const double at[][2] = {{-0.22, -0.02}, {0.05, -0.12}, {0.22, 0.08}, {-0.05, 0.14}, {0.3, -0.08}};
    for (const auto& a : at) {
        p.Circle(cx + a[0] * s, cy + a[1] * s, s * 0.07);
        p.Shade(Hex(0xd8283d), 3);
    }
}

void Creek(Painter& p, double cx, double cy, double s) {
    p.Blob({{cx - s * 0.5, cy + s * 0.1},
            {cx - s * 0.2, cy - s * 0.02},
            {cx + s * 0.2, cy + s * 0.1},
            {cx + s * 0.5, cy + s * 0.02},
            {cx + s * 0.5, cy + s * 0.3},
            {cx - s * 0.5, cy + s * 0.35}});
    p.Shade(Hex(0x4cc3ee), 4);
    // The stones lie a quarter of s apart and are drawn on top of the water.
    for (int k = 0; k < 3; ++k) {
        p.Ellipse(cx - s * 0.25 + k * s * 0.25, cy + s * 0.16, s * 0.09, s * 0.06);
        p.Shade(Hex(0x9a9a9a), 3);
    }
}

void CellarDoor(Painter& p, double cx, double cy, double s) {
    p.Polygon({{cx - s * 0.4, cy + s * 0.3},
               {cx - s * 0.25, cy - s * 0.15},
               {cx + s * 0.25, cy - s * 0.15},
               {cx + s * 0.4, cy + s * 0.3}});
    p.Shade(Hex(0x6b4a2f), 4);
    // A thin dark bar down the middle splits the trapezoid into two door leaves; the knob belongs
    // to the right one.
    p.RoundRect(cx - s * 0.04, cy - s * 0.1, s * 0.08, s * 0.38, 2);
    p.Fill(Painter::Ink());
    p.Circle(cx + s * 0.12, cy + s * 0.08, s * 0.04);
    p.Shade(kGold, 2);
}

void Shell(Painter& p, double cx, double cy, double s) {
    p.Blob({{cx, cy + s * 0.3},
            {cx - s * 0.38, cy},
            {cx - s * 0.2, cy - s * 0.3},
            {cx + s * 0.2, cy - s * 0.3},
            {cx + s * 0.38, cy}});
    p.Shade(Hex(0xffb7a8), 4);
    // The ribs share one foot and fan out to tips 0.14 s apart, from -0.28 s to 0.28 s, which
    // stays inside the shell's outline.
    for (int k = -2; k <= 2; ++k) {
        p.Curve({{cx, cy + s * 0.28}, {cx + k * s * 0.14, cy - s * 0.22}});
        p.Stroke(Hex(0xd9735f), 3);
    }
}

void Dunes(Painter& p, double cx, double cy, double s) {
    // The second dune is shifted right and down and painted later in a lighter colour, so it reads
    // as the nearer one.
    for (int k = 0; k < 2; ++k) {
        const double x = cx + (k ? s * 0.18 : -s * 0.18), y = cy + (k ? s * 0.12 : 0);
        p.Blob({{x - s * 0.4, y + s * 0.25},
                {x - s * 0.15, y - s * 0.15},
                {x + s * 0.15, y - s * 0.2},
                {x + s * 0.4, y + s * 0.25}});
        p.Shade(k ? Hex(0xf3d38b) : Hex(0xe6bd6a), 4);
    }
}

void TidePool(Painter& p, double cx, double cy, double s) {
    p.Ellipse(cx, cy + s * 0.12, s * 0.42, s * 0.18);
    p.Shade(Hex(0x9a9a9a), 4);
    // The water is smaller than the stone and sits 0.02 s higher. That leaves a rim of 0.05 s at
    // the back and 0.09 s in front, so the pool looks seen from above at a slant.
    p.Ellipse(cx, cy + s * 0.1, s * 0.32, s * 0.11);
    p.Shade(Hex(0x4cc3ee), 0);
    p.Star(cx + s * 0.1, cy + s * 0.08, s * 0.1, s * 0.04, 5);
    p.Shade(Hex(0xff7a4a), 2);
}

void BigWave(Painter& p, double cx, double cy, double s) {
    // After the crest the outline turns back left to 0.05 s before it runs down to the right; this
    // makes the overhanging lip.
    p.Blob({{cx - s * 0.5, cy + s * 0.35},
            {cx - s * 0.3, cy - s * 0.1},
            {cx, cy - s * 0.38},
            {cx + s * 0.3, cy - s * 0.3},
            {cx + s * 0.25, cy - s * 0.1},
            {cx + s * 0.05, cy - s * 0.12},
            {cx + s * 0.2, cy + s * 0.1},
            {cx + s * 0.5, cy + s * 0.35}});
    p.Shade(Hex(0x2f9be0), 4);
    p.Curve({{cx - s * 0.25, cy - s * 0.05}, {cx, cy - s * 0.3}, {cx + s * 0.25, cy - s * 0.25}});
    p.Stroke(Hex(0xffffff), 4);
}

void Chest(Painter& p, double cx, double cy, double s) {
    p.RoundRect(cx - s * 0.32, cy - s * 0.05, s * 0.64, s * 0.35, 5);
    p.Shade(Hex(0xa8713f), 4);
    p.RoundRect(cx - s * 0.32, cy - s * 0.25, s * 0.64, s * 0.2, 10);
    p.Shade(Hex(0x8a5a2b), 4);
    // The lid ends at cy - 0.05 s, where the body starts. The clasp straddles that seam and must
    // come after both.
    p.RoundRect(cx - s * 0.06, cy - s * 0.1, s * 0.12, s * 0.14, 2);
    p.Shade(kGold, 2);
}

// The middle puff is larger and raised by 0.1 s. Together the three reach 0.39 s to either side.
// Clouds and Storm share this shape and differ in colour.
void CloudsOf(Painter& p, double cx, double cy, double s, Color c) {
    for (int k = 0; k < 3; ++k) {
        p.Circle(cx - s * 0.22 + k * s * 0.22, cy - (k == 1 ? s * 0.1 : 0), s * (k == 1 ? 0.22 : 0.17));
        p.Shade(c, 3);
    }
}

void Clouds(Painter& p, double cx, double cy, double s) {
    CloudsOf(p, cx, cy, s, Hex(0xffffff));
}

void Castle(Painter& p, double cx, double cy, double s) {
    // Drawn first so that the towers stand in front of the cloud.
    Clouds(p, cx, cy + s * 0.22, s * 0.9);
    for (int k = -1; k <= 1; ++k) {
        const double h = k == 0 ? 0.5 : 0.35;
        // The top moves up with h while the bottom stays at cy + 0.15 s, so towers of different
        // heights share one ground line.
        p.RoundRect(cx + k * s * 0.2 - s * 0.08, cy - s * h + s * 0.15, s * 0.16, s * h, 2);
        p.Shade(Hex(0xe9e2ff), 3);
        p.Polygon({{cx + k * s * 0.2 - s * 0.11, cy - s * h + s * 0.16},
                   {cx + k * s * 0.2, cy - s * h - s * 0.02},
                   {cx + k * s * 0.2 + s * 0.11, cy - s * h + s * 0.16}});
        p.Shade(Hex(0x9c6bd6), 3);
    }
}

void Pumpkin(Painter& p, double cx, double cy, double s) {
    for (int k = -1; k <= 1; ++k) {
        // The lobes are 0.14 s apart with a radius of 0.2 s, so they overlap, and the rightmost
        // ends up on top.
        p.Ellipse(cx + k * s * 0.14, cy + s * 0.05, s * 0.2, s * 0.24);
        p.Shade(Hex(0xff9a2f), 3);
    }
    p.RoundRect(cx - s * 0.03, cy - s * 0.28, s * 0.06, s * 0.12, 2);
    p.Shade(Hex(0x3f9b3a), 2);
}

void River(Painter& p, double cx, double cy, double s) {
    // The bed widens from 0.2 s at the top to 0.9 s at the bottom, which gives it depth.
    p.Blob({{cx - s * 0.1, cy - s * 0.4},
            {cx + s * 0.1, cy - s * 0.4},
            {cx + s * 0.05, cy - s * 0.05},
            {cx + s * 0.45, cy + s * 0.35},
            {cx - s * 0.45, cy + s * 0.35},
            {cx - s * 0.1, cy}});
    p.Shade(Hex(0x4cc3ee), 4);
    for (int k = 0; k < 3; ++k) {
        p.Curve({{cx - s * 0.2 + k * s * 0.1, cy + s * (0.1 + k * 0.07)},
                 {cx + k * s * 0.05, cy + s * (0.05 + k * 0.07)},
                 {cx + s * 0.2 + k * s * 0.05, cy + s * (0.1 + k * 0.07)}});
        p.Stroke(Hex(0xffffff), 3);
    }
}

void Pines(Painter& p, double cx, double cy, double s) {
    for (int k = -1; k <= 1; ++k) {
        const double x = cx + k * s * 0.25, top = cy - s * (k == 0 ? 0.42 : 0.3);
        // The crown's base reaches 0.03 s below the top of the trunk, so the trunk is drawn first
        // and no gap shows.
        p.RoundRect(x - s * 0.03, cy + s * 0.15, s * 0.06, s * 0.15, 2);
        p.Shade(Hex(0x8a5a2b), 2);
        p.Polygon({{x - s * 0.16, cy + s * 0.18}, {x, top}, {x + s * 0.16, cy + s * 0.18}});
        p.Shade(Hex(0x2f7a3a), 3);
    }
}

void Palm(Painter& p, double cx, double cy, double s) {
    p.Curve({{cx - s * 0.05, cy + s * 0.35}, {cx, cy}, {cx + s * 0.1, cy - s * 0.25}});
    p.Stroke(Hex(0xa8713f), s * 0.07);
    for (int k = 0; k < 5; ++k) {
        // The fronds spread from 189 to about 347 degrees in steps of 39.6. With y growing
        // downwards the sines are negative, so they point up. The 0.08 s added at the tip makes
        // them droop: the first one ends 0.06 s below the point it grows from.
        const double a = M_PI * (1.05 + k * 0.22);
        const double x = cx + s * 0.1, y = cy - s * 0.25;
        p.Blob({{x, y},
                {x + std::cos(a) * s * 0.18, y + std::sin(a) * s * 0.12 - s * 0.04},
                {x + std::cos(a) * s * 0.36, y + std::sin(a) * s * 0.14 + s * 0.08},
                {x + std::cos(a) * s * 0.18, y + std::sin(a) * s * 0.12 + s * 0.02}});
        p.Shade(Hex(0x3fae49), 3);
    }
}

void Storm(Painter& p, double cx, double cy, double s) {
    // The cloud is lifted by 0.15 s to make room for the bolt, whose upper end is painted over it.
    CloudsOf(p, cx, cy - s * 0.15, s, Hex(0x8a8f9c));
    p.Polygon({{cx + s * 0.05, cy - s * 0.05},
               {cx - s * 0.1, cy + s * 0.18},
               {cx, cy + s * 0.18},
               {cx - s * 0.08, cy + s * 0.4},
               {cx + s * 0.15, cy + s * 0.1},
               {cx + s * 0.05, cy + s * 0.1}});
    p.Shade(Hex(0xfff27a), 3);
}

void Bouncer(Painter& p, double cx, double cy, double s) {
    // The post reaches up behind the cap, which is drawn afterwards and hides its upper end.
    p.RoundRect(cx - s * 0.04, cy - s * 0.05, s * 0.08, s * 0.35, 3);
    p.Shade(Hex(0xf1e4cf), 3);
    p.Ellipse(cx, cy - s * 0.1, s * 0.35, s * 0.18);
    p.Shade(Hex(0xe8454f), 4);
    for (int k = -1; k <= 1; ++k) {
        p.Circle(cx + k * s * 0.15, cy - s * 0.15, s * 0.04);
        p.Fill(Hex(0xffffff));
    }
}

void Balloon(Painter& p, double cx, double cy, double s) {
    // The string starts at 0.1 s, inside the balloon, whose lower edge is at 0.13 s, so the
    // balloon covers the join.
    p.Curve({{cx, cy + s * 0.1}, {cx - s * 0.05, cy + s * 0.25}, {cx + s * 0.02, cy + s * 0.4}});
    p.Stroke(Painter::Ink(), 2);
    p.Ellipse(cx, cy - s * 0.12, s * 0.2, s * 0.25);
    p.Shade(Hex(0xe8454f), 3);
    p.Gloss(cx - s * 0.07, cy - s * 0.2, s * 0.05, s * 0.08, 0.6);
}

void Waterfall(Painter& p, double cx, double cy, double s) {
    p.RoundRect(cx - s * 0.42, cy - s * 0.35, s * 0.28, s * 0.7, 8);
    p.Shade(Hex(0x8a8f9c), 4);
    p.RoundRect(cx + s * 0.14, cy - s * 0.35, s * 0.28, s * 0.7, 8);
    p.Shade(Hex(0x8a8f9c), 4);
    p.RoundRect(cx - s * 0.14, cy - s * 0.35, s * 0.28, s * 0.66, 4);
    // The gradient uses the painter's coordinates, not the shape's own; with equal x values it
    // runs straight down.
    p.LinearFill(0, cy - s * 0.35, 0, cy + s * 0.3, {{0, Hex(0xdff4ff)}, {1, Hex(0x4cc3ee)}});
    // Foam from 0.25 s to 0.39 s hides the lower edge of the water, which ends at 0.31 s.
    p.Ellipse(cx, cy + s * 0.32, s * 0.3, s * 0.07);
    p.Shade(Hex(0xffffff), 2);
}

void Volcano(Painter& p, double cx, double cy, double s) {
    p.Polygon({{cx - s * 0.48, cy + s * 0.35},
               {cx - s * 0.12, cy - s * 0.25},
               {cx + s * 0.12, cy - s * 0.25},
               {cx + s * 0.48, cy + s * 0.35}});
    p.Shade(Hex(0x7a5a4a), 4);
    p.Blob({{cx - s * 0.12, cy - s * 0.24},
            {cx - s * 0.05, cy - s * 0.1},
            {cx + s * 0.05, cy - s * 0.14},
            {cx + s * 0.12, cy - s * 0.24}});
    p.Shade(Hex(0xff7a2f), 2);
    for (int k = 0; k < 3; ++k) {
        // Each puff is higher and larger than the one before. The last one tops out 0.58 s above
        // the centre, 87 px at s = 150, while the picture is clipped at 88 px; larger smoke would
        // be cut off.
        p.Circle(cx - s * 0.05 + k * s * 0.08, cy - s * (0.35 + k * 0.06), s * (0.07 + k * 0.02));
        p.Fill(WithAlpha(Hex(0xcfd8e3), 0.85));
    }
}

void Hideout(Painter& p, double cx, double cy, double s) {
    p.Polygon({{cx - s * 0.4, cy + s * 0.05}, {cx, cy - s * 0.38}, {cx + s * 0.4, cy + s * 0.05}});
    p.Shade(Hex(0xe3b25a), 4);
    p.RoundRect(cx - s * 0.28, cy + s * 0.03, s * 0.56, s * 0.3, 3);
    p.Shade(Hex(0xb8773f), 4);
    // The door ends at cy + 0.33 s, level with the foot of the wall.
    p.RoundRect(cx - s * 0.08, cy + s * 0.1, s * 0.16, s * 0.23, 6);
    p.Fill(Painter::Ink());
}

void Coconuts(Painter& p, double cx, double cy, double s) {
    for (int k = -1; k <= 1; ++k) {
        // The middle nut is raised by 0.2 s over its neighbours to form a pile. The eye below
        // repeats the same choice, 0.04 s left and 0.03 s up from the nut's centre, so change both
        // together.
        p.Circle(cx + k * s * 0.18, cy + (k == 0 ? -s * 0.12 : s * 0.08), s * 0.15);
        p.Shade(Hex(0x7a4f2a), 3);
        p.Circle(cx + k * s * 0.18 - s * 0.04, cy + (k == 0 ? -s * 0.15 : s * 0.05), s * 0.025);
        p.Fill(Painter::Ink());
    }
}

void Loop(Painter& p, double cx, double cy, double s) {
    p.Ellipse(cx, cy, s * 0.4, s * 0.25);
    p.Shade(Hex(0x4cd3c8), 4);
    // The sand in the middle turns the water into a ring, 0.18 s wide at the sides and 0.13 s at
    // the top and bottom, and the white line runs inside its upper part.
    p.Ellipse(cx, cy, s * 0.22, s * 0.12);
    p.Shade(Hex(0xf3d38b), 3);
    p.Curve({{cx - s * 0.32, cy - s * 0.02}, {cx, cy - s * 0.2}, {cx + s * 0.32, cy - s * 0.02}});
    p.Stroke(Hex(0xffffff), 3);
}

void Drums(Painter& p, double cx, double cy, double s) {
    // A step of 2 gives k = -1 and 1, so there are two drums and none in the middle.
    for (int k = -1; k <= 1; k += 2) {
        const double x = cx + k * s * 0.2;
        p.RoundRect(x - s * 0.15, cy - s * 0.15, s * 0.3, s * 0.45, 6);
        p.Shade(Hex(0xb8773f), 4);
        p.Ellipse(x, cy - s * 0.15, s * 0.15, s * 0.06);
        p.Shade(Hex(0xf1e4cf), 3);
    }
    p.Curve({{cx - s * 0.3, cy - s * 0.4}, {cx - s * 0.15, cy - s * 0.22}});
    p.Stroke(Hex(0x6b4a2f), 5);
}

void Coral(Painter& p, double cx, double cy, double s) {
    for (int k = -2; k <= 2; ++k) {
        // Tips rise towards the middle: 0.2 s for the outer branches, 0.25 s for the next and 0.3
        // s for the centre one.
        p.Curve({{cx + k * s * 0.05, cy + s * 0.35},
                 {cx + k * s * 0.12, cy},
                 {cx + k * s * 0.2, cy - s * (0.2 + 0.05 * (2 - std::abs(k)))}});
        // A 13 px dark stroke under an 8 px coloured one leaves an outline of 2.5 px on each side.
        // The widths don't scale with s. Both curves must stay the same.
        p.Stroke(Painter::Ink(), 13);
        p.Curve({{cx + k * s * 0.05, cy + s * 0.35},
                 {cx + k * s * 0.12, cy},
                 {cx + k * s * 0.2, cy - s * (0.2 + 0.05 * (2 - std::abs(k)))}});
        p.Stroke(Hex(0xff7a8a), 8);
    }
}

void Sunset(Painter& p, double cx, double cy, double s) {
    p.Circle(cx, cy + s * 0.1, s * 0.3);
    p.Shade(Hex(0xff8a3a), 4);
    // The sea covers the lower part of the sun, both ending at cy + 0.4 s, so it must be painted
    // after it.
    p.RoundRect(cx - s * 0.48, cy + s * 0.12, s * 0.96, s * 0.28, 4);
    p.LinearFill(0, cy + s * 0.12, 0, cy + s * 0.4, {{0, Hex(0x2f9be0)}, {1, Hex(0x1a5a98)}});
    for (int k = 0; k < 2; ++k) {
        // The left edge moves in by 0.07 s while the width shrinks by 0.14 s, which keeps both
        // glints centred.
        p.RoundRect(cx - s * (0.25 - k * 0.07), cy + s * (0.18 + k * 0.08), s * (0.5 - k * 0.14), s * 0.03,
                    1);
        p.Fill(Hex(0xffd08a));
    }
}

void Starfish(Painter& p, double cx, double cy, double s) {
    p.Star(cx, cy, s * 0.38, s * 0.16, 5, -80);
    p.Shade(Hex(0xff7a4a), 4);
    for (int k = 0; k < 5; ++k) {
        // Uses the star's own start angle of -80 and its 72 degree spacing, so each dot lies on an
        // arm; turn the star and this must turn with it.
        const double a = (k * 72 - 80) * M_PI / 180;
        p.Circle(cx + std::cos(a) * s * 0.18, cy + std::sin(a) * s * 0.18, s * 0.025);
        p.Fill(Hex(0xffe2b0));
    }
}

// The hat areas' landscape without the big hat of their postcards, which the motif would hide
// only in part.
void Backdrop(Painter& p, double x, double y, double w, double h, int theme) {
    // The last argument is false for themes 2 and 4, the two that the hat sheets use below.
    DrawScene(p, x, y, w, h, theme, theme != 2 && theme != 4);
}

// Fractions are multiples of 0.25 across and 0.5 down: {0.25, 0.5} is the cell whose corner is at
// (256, 192).
struct TrackPicture {
    double fx, fy;  // the cell's corner as fractions of the sheet, as worlds.xml gives it
    Motif motif;
};

// `area` becomes the folder name in the texture's path.
struct AreaSheet {
    const char* area;
    int theme;  // the landscape of DrawScene
    std::vector<TrackPicture> tracks;
};

}  // namespace

// Registers one 1024 x 384 texture per area. The order of the lists has no meaning, as each entry
// carries its own cell, and a cell without an entry stays unpainted. Two entries with the same
// fractions would paint over each other.
void BuildCataloguePictures(Library& lib) {
    const std::vector<AreaSheet> sheets = {
        {"Fennokhouse",
         1,
         {{0, 0, Gate}, {0.25, 0, Woodshed}, {0.5, 0, Berries}, {0.75, 0, Creek}, {0, 0.5, CellarDoor}}},
        {"Beach",
         0,
         {{0, 0, Shell}, {0.25, 0, Dunes}, {0.5, 0, TidePool}, {0.75, 0, BigWave}, {0, 0.5, Chest}}},
        {"Hat", 2, {{0, 0, Clouds}, {0.25, 0, Castle}, {0.5, 0, Pumpkin}, {0.75, 0, River}, {0, 0.5, Pines}}},
        {"ZappelsIsland",
         3,
         {{0, 0, Palm},
          {0.25, 0, Storm},
          {0.5, 0, Bouncer},
          {0.75, 0, Balloon},
          {0, 0.5, Waterfall},
          {0.25, 0.5, Volcano},
          {0.5, 0.5, Hideout}}},
        {"ZappelsIslandHat",
         4,
         {{0, 0, Coconuts},
          {0.25, 0, Loop},
          {0.5, 0, Drums},
          {0.75, 0, Coral},
          {0, 0.5, Sunset},
          {0.25, 0.5, Starfish}}},
    };
    // The sheet is captured by value, so the drawing function stays valid after `sheets` has gone
    // out of scope.
    for (const AreaSheet& sheet : sheets)
        lib.AddTexture(std::string("tracks/") + sheet.area + "/tracks.png", 1024, 384, [sheet](Painter& p) {
            for (const TrackPicture& t : sheet.tracks) {
                const double x = t.fx * 1024, y = t.fy * 384;
                // The shadow has the card's size but lies 4 px lower. It ends at y + 190, inside
                // the cell's 192, so it does not spill into the row below.
                p.RoundRect(x + 6, y + 10, 244, 180, 16);
                p.Fill(WithAlpha(Painter::Ink(), 0.3));
                p.RoundRect(x + 6, y + 6, 244, 180, 16);
                p.Shade(kCream, 4);
                // The landscape takes 224 x 160 px and leaves 10 px of the cream card visible on
                // every side.
                Backdrop(p, x + 16, y + 16, 224, 160, sheet.theme);
                // A cairo clip can only be narrowed, so without the matching Restore the next
                // track's clip would be cut with this one and leave nothing to draw in.
                p.Save();
                cairo_rectangle(p.Cr(), x + 16, y + 16, 224, 160);
                cairo_clip(p.Cr());
                // Centred across the cell, but 8 px below the picture's middle at y + 96. At 150
                // px a motif reaching 0.5 s to each side takes 150 of the 224 px, so landscape
                // stays visible around it.
                t.motif(p, x + 128, y + 104, 150);
                p.Restore();
            }
        });
}

}  // namespace Vesk::art
