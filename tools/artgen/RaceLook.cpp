// The race's own marks: the result card's medal sheet and the marks laid over the round buttons of
// the pause panel and the skip button, white with the ink outline like the other button marks.
#include <cmath>

#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {

const Color kGold = Hex(0xffc83a), kWhite = Hex(0xffffff);

// A white stroke with the ink around it.
void Line(Painter& p, const std::vector<Point>& points, double width) {
    p.Curve(points);
    p.Stroke(Painter::Ink(), width + 12);
    p.Curve(points);
    p.Stroke(kWhite, width);
}

}  // namespace

void BuildRaceLook(Library& lib) {
    // The medal sheet: three columns (time, ingredients, win) by four rows, square cells. The top
    // row holds the looks of medals not won yet; the second the ball medal (not won, won); the
    // bottom row the won medals, where the world map's badges take them too.
    constexpr int kCell = 96;
    lib.AddTexture("medals.png", 3 * kCell, 4 * kCell, [](Painter& p) {
        auto medal = [&](int column, int row, Color metal, int emblem) {
            const double cx = (column + 0.5) * kCell, cy = (row + 0.5) * kCell, r = kCell * 0.34;
            p.Save();
            cairo_rectangle(p.Cr(), column * kCell, row * kCell, kCell, kCell);
            cairo_clip(p.Cr());
            DrawMedal(p, cx, cy + r * 0.15, r, metal, emblem);
            p.Restore();
        };
        for (int k = 0; k < 3; ++k) {
            medal(k, 0, Hex(0xa0a0a0, 0.8), k);
            medal(k, 3, kGold, k);
        }
        medal(0, 1, Hex(0xa0a0a0, 0.8), 3);
        medal(1, 1, Hex(0xcfd8e3), 3);
    });
    // Resume: a play triangle.
    lib.AddTexture("ui/icon-play.png", 128, 128, [](Painter& p) {
        p.Polygon({{44, 28}, {100, 64}, {44, 100}});
        p.Shade(kWhite, 7);
    });
    // Restart: a round arrow.
    lib.AddTexture("ui/icon-restart.png", 128, 128, [](Painter& p) {
        std::vector<Point> arc;
        for (int k = 0; k <= 20; ++k) {
            const double a = (-60 + k * 14.0) * M_PI / 180;
            arc.push_back({64 + 34 * std::cos(a), 66 + 34 * std::sin(a)});
        }
        Line(p, arc, 12);
        const Point end = arc.front();
        p.Polygon({{end.first - 20, end.second - 2},
                   {end.first + 18, end.second - 14},
                   {end.first + 8, end.second + 22}});
        p.Shade(kWhite, 6);
    });
    // Sound on and sound off: a loudspeaker with waves, or crossed out.
    for (bool muted : {false, true})
        lib.AddTexture(muted ? "ui/icon-muted.png" : "ui/icon-sound.png", 128, 128, [muted](Painter& p) {
            p.Polygon({{22, 50}, {42, 50}, {66, 28}, {66, 100}, {42, 78}, {22, 78}});
            p.Shade(kWhite, 6);
            if (muted) {
                Line(p, {{78, 46}, {108, 82}}, 8);
                Line(p, {{78, 82}, {108, 46}}, 8);
            } else {
                Line(p, {{80, 48}, {88, 64}, {80, 80}}, 7);
                Line(p, {{94, 36}, {108, 64}, {94, 92}}, 7);
            }
        });
    // Leave the race: an arrow out of a door.
    lib.AddTexture("ui/icon-exit.png", 128, 128, [](Painter& p) {
        p.RoundRect(24, 22, 46, 84, 6);
        p.Shade(kWhite, 6);
        p.RoundRect(34, 32, 26, 64, 3);
        p.Fill(Hex(0xb98a5a));
        Line(p, {{58, 64}, {100, 64}}, 10);
        p.Polygon({{92, 46}, {114, 64}, {92, 82}});
        p.Shade(kWhite, 5);
    });
    // Skip the wait: a fast-forward mark.
    lib.AddTexture("ui/icon-skip.png", 128, 128, [](Painter& p) {
        for (int k = 0; k < 2; ++k) {
            const double x = 26 + k * 40;
            p.Polygon({{x, 32}, {x + 40, 64}, {x, 96}});
            p.Shade(kWhite, 6);
        }
    });
}

}  // namespace Vesk::art
