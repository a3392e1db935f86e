// The track selection's sheets: the medal badges of a track (not won in the top row, won below)
// and ball mode (its badge, the ball itself and the difficulty pips).
#include <cmath>
#include <functional>

#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {

const Color kGold = Hex(0xffc83a), kBallRed = Hex(0xe8403a), kBallWhite = Hex(0xfff6e8);

void InCell(Painter& p, double sheetW, double sheetH, double fx, double fy, double fw, double fh,
            const std::function<void(double, double, double, double)>& draw) {
    const double x = fx * sheetW, y = fy * sheetH, w = fw * sheetW, h = fh * sheetH;
    p.Save();
    cairo_rectangle(p.Cr(), x, y, w, h);
    cairo_clip(p.Cr());
    draw(x + w / 2, y + h / 2, w, h);
    p.Restore();
}

// A beach ball: white with red wedges, lit from the top left.
void Ball(Painter& p, double cx, double cy, double r, bool faded) {
    const Color white = faded ? Hex(0xd8d8d8) : kBallWhite, red = faded ? Hex(0x9a9a9a) : kBallRed;
    p.Circle(cx, cy, r);
    p.Shade(white, 0);
    p.Save();
    p.Circle(cx, cy, r);
    cairo_clip(p.Cr());
    for (int k = 0; k < 3; ++k) {
        const double a = k * 2 * M_PI / 3;
        p.Ellipse(cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55, r * 0.36, r * 0.62);
        p.Fill(red);
    }
    p.Restore();
    p.Circle(cx, cy, r * 0.16);
    p.Shade(faded ? Hex(0xbdbdbd) : kGold, 3);
    p.Circle(cx, cy, r);
    p.Stroke(Painter::Ink(), Painter::kOutline);
    p.Gloss(cx - r * 0.35, cy - r * 0.4, r * 0.3, r * 0.2);
}

}  // namespace

void BuildTrackSelectionArt(Library& lib) {
    // 3 x 4 cells: time, ingredients and win; the top row not won yet, the second row won.
    lib.AddTexture("menu-hub/track-medals.png", 384, 512, [](Painter& p) {
        for (int k = 0; k < 3; ++k)
            for (int row = 0; row < 2; ++row)
                InCell(p, 384, 512, k / 3.0, row * 0.25, 1 / 3.0, 0.25,
                       [&](double cx, double cy, double w, double) {
                           DrawMedal(p, cx, cy + 6, w * 0.34, row == 0 ? Hex(0xa0a0a0, 0.75) : kGold, k);
                       });
    });
    // 3 x 2 cells: the badge with a ball medal won (top left), the ball itself (top middle), the
    // badge without a medal (bottom left), a filled and an empty difficulty pip (bottom right).
    lib.AddTexture("menu-hub/ball-mode.png", 384, 256, [](Painter& p) {
        InCell(p, 384, 256, 0, 0, 1 / 3.0, 0.5, [&](double cx, double cy, double w, double) {
            p.Circle(cx, cy, w * 0.45);
            p.Shade(kGold);
            Ball(p, cx, cy, w * 0.33, false);
        });
        InCell(p, 384, 256, 1 / 3.0, 0, 1 / 3.0, 0.5,
               [&](double cx, double cy, double w, double) { Ball(p, cx, cy, w * 0.42, false); });
        InCell(p, 384, 256, 0, 0.5, 1 / 3.0, 0.5, [&](double cx, double cy, double w, double) {
            p.Circle(cx, cy, w * 0.45);
            p.Shade(Hex(0xb8b0a4));
            Ball(p, cx, cy, w * 0.33, true);
        });
        InCell(p, 384, 256, 1 / 3.0, 0.5, 1 / 3.0, 0.5, [&](double cx, double cy, double w, double) {
            p.Star(cx, cy, w * 0.42, w * 0.2, 5);
            p.Shade(kBallRed);
        });
        InCell(p, 384, 256, 2 / 3.0, 0.5, 1 / 3.0, 0.5, [&](double cx, double cy, double w, double) {
            p.Star(cx, cy, w * 0.42, w * 0.2, 5);
            p.Shade(Hex(0xd6d0c8, 0.8));
        });
    });
    // The wooden beams along the map's sides (drawn lying; the foreground stands them up).
    lib.AddTexture("menu-hub/beam.png", 640, 40, [](Painter& p) {
        p.RoundRect(3, 3, 634, 34, 12);
        p.Shade(Hex(0x9a6a3c), 4);
        for (double x : {120.0, 320.0, 520.0}) {
            p.Circle(x, 20, 5);
            p.Fill(Hex(0x5a3a1e));
        }
    });
}

}  // namespace Vesk::art
