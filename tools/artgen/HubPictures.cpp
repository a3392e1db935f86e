// The menu hub: the world map's picture, the compass and island buttons, the shade behind the
// pop-ups and panels, the panels' backdrop, the counter bar and the hat.
#include <cmath>

#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {

// Paints a beach outline and then a smaller land outline over it, with `s` scaling offsets from
// the centre. At (620, 560) with `s` 2.3 the beach points span x 22 to 1264 and y 192 to 951,
// inside the 1920 by 1080 map.
void Island(Painter& p, double cx, double cy, double s, Color land) {
    p.Blob({{cx - 260 * s, cy + 20 * s},
            {cx - 180 * s, cy - 120 * s},
            {cx + 40 * s, cy - 160 * s},
            {cx + 240 * s, cy - 80 * s},
            {cx + 280 * s, cy + 80 * s},
            {cx + 80 * s, cy + 170 * s},
            {cx - 160 * s, cy + 140 * s}});
    p.Shade(Hex(0xf2dc9a), 8);
    // Each land point lies nearer the centre than the matching beach point, which leaves a rim of
    // sand; painted first, the land would be hidden.
    p.Blob({{cx - 200 * s, cy + 10 * s},
            {cx - 130 * s, cy - 90 * s},
            {cx + 40 * s, cy - 120 * s},
            {cx + 190 * s, cy - 60 * s},
            {cx + 220 * s, cy + 60 * s},
            {cx + 60 * s, cy + 120 * s},
            {cx - 120 * s, cy + 100 * s}});
    p.Shade(land, 0);
}

// (x, y) is the top of the trunk, not its foot. At `s` 1.2 the crown reaches 40.8 above y and the
// trunk ends 48 below it.
void Tree(Painter& p, double x, double y, double s) {
    p.RoundRect(x - 6 * s, y, 12 * s, 40 * s, 4 * s);
    p.Fill(Hex(0x8a5a2b));
    p.Circle(x, y - 8 * s, 26 * s);
    p.Shade(Hex(0x3f9a3a), 3);
}

}  // namespace

// The drawing lambdas capture nothing and use literal pixel positions, so changing a texture's
// size means changing its coordinates too.
void BuildHubPictures(Library& lib) {
    lib.AddTexture("menu-hub/map.png", 1920, 1080, [](Painter& p) {
        p.RoundRect(0, 0, 1920, 1080, 0);
        p.LinearFill(0, 0, 0, 1080, {{0, Hex(0x7fd3f0)}, {1, Hex(0x3a9fd8)}});
        for (int i = 0; i < 40; ++i) {
            // Fixed steps wrapped at the map's size scatter the waves identically on every run:
            // `i` = 6 gives 2382 - 1920 = 462 across and 1266 - 1080 = 186 down. The islands come
            // later and cover the waves beneath them.
            const double x = std::fmod(i * 397.0, 1920.0), y = std::fmod(i * 211.0, 1080.0);
            p.Curve({{x, y}, {x + 30, y - 8}, {x + 60, y}});
            p.Stroke(WithAlpha(Hex(0xffffff), 0.45), 4);
        }
        Island(p, 620, 560, 2.3, Hex(0x79c24f));
        Island(p, 1480, 420, 1.2, Hex(0x8fcf5a));
        Island(p, 1560, 860, 0.7, Hex(0x8fcf5a));
        // The first entry spells out the pair type because the bare braces after it give nothing
        // to deduce from. Five trees stand on the large island, two on the middle one.
        for (auto [x, y] : {std::pair{380.0, 380.0},
                            {520.0, 330.0},
                            {860.0, 420.0},
                            {760.0, 760.0},
                            {420.0, 700.0},
                            {1430.0, 360.0},
                            {1560.0, 470.0}})
            Tree(p, x, y, 1.2);
        // A dotted path between the track places.
        p.Curve({{300, 720}, {420, 520}, {720, 520}, {1080, 450}, {1300, 420}});
        p.Stroke(WithAlpha(Hex(0x8a5a2b), 0.7), 8);
    });
    lib.AddTexture("menu-hub/compass.png", 200, 200, [](Painter& p) {
        p.Circle(100, 100, 88);
        p.Shade(Hex(0xf5e6c0));
        p.Circle(100, 100, 70);
        p.Stroke(Hex(0xb08850), 6);
        p.Polygon({{100, 30}, {118, 100}, {100, 170}, {82, 100}});
        p.Shade(Hex(0xe8403a), 4);
        // Repaints the lower half of the needle white, so it must follow the red diamond.
        p.Polygon({{100, 100}, {118, 100}, {100, 170}, {82, 100}});
        p.Fill(Hex(0xffffff));
        p.Circle(100, 100, 10);
        p.Fill(Painter::Ink());
    });
    lib.AddTexture("menu-hub/ingredient.png", 96, 96, [](Painter& p) { DrawIngredient(p, 0, 48, 48, 36); });
    lib.AddTexture("menu-hub/gear.png", 160, 160, [](Painter& p) {
        // Eight points are 45 degrees apart, so 22.5 is half a step.
        p.Star(80, 80, 66, 50, 8, -90 + 22.5);
        p.Shade(Hex(0xc9ced6), 5);
        p.Circle(80, 80, 22);
        p.Fill(Hex(0x6b7280));
    });
    lib.AddTexture("menu-hub/island.png", 160, 160, [](Painter& p) {
        p.Circle(80, 80, 70);
        p.Fill(Hex(0x5ab8e8));
        p.Blob({{30, 100}, {50, 60}, {90, 50}, {130, 80}, {120, 115}, {70, 125}});
        p.Shade(Hex(0xf2dc9a), 4);
        Tree(p, 80, 70, 0.9);
    });
    lib.AddTexture("menu-hub/shade.png", 64, 64, [](Painter& p) {
        p.RoundRect(0, 0, 64, 64, 0);
        p.Fill(WithAlpha(Hex(0x1a1008), 0.55));
    });
    lib.AddTexture("menu-hub/panel-backdrop.png", 960, 540, [](Painter& p) {
        p.RoundRect(0, 0, 960, 540, 0);
        p.LinearFill(0, 0, 0, 540, {{0, Hex(0xfbeccb)}, {1, Hex(0xeed29c)}});
        for (int i = 0; i < 12; ++i) {
            p.Curve({{0, 45.0 * i + 20}, {960, 45.0 * i + 30}});
            p.Stroke(WithAlpha(Hex(0xd9b27a), 0.35), 3);
        }
        // Drawn after the grain lines, which run the full width, so the border lies over their
        // ends.
        p.RoundRect(10, 10, 940, 520, 26);
        p.Stroke(Hex(0xb08850), 10);
    });
    lib.AddTexture("menu-hub/counter-bar.png", 700, 90, [](Painter& p) {
        // The radius is half the height of 78, making both ends half circles.
        p.RoundRect(6, 6, 688, 78, 39);
        p.Shade(Hex(0xfff3d6), 5);
    });
    lib.AddTexture("menu-hub/hat.png", 400, 400, [](Painter& p) {
        p.Ellipse(200, 300, 170, 46);
        p.Shade(Hex(0x5a3a8a));
        p.Polygon({{110, 300}, {140, 90}, {260, 90}, {290, 300}});
        p.Shade(Hex(0x6d48a8));
        // At the band's top, y 240, the crown spans about x 119 to 281, so the band from 120 to
        // 280 stays within its sloping sides.
        p.RoundRect(120, 240, 160, 34, 8);
        p.Fill(Hex(0xffc83a));
        p.Star(200, 160, 36, 16, 5);
        p.Shade(Hex(0xffe24a), 3);
    });
    lib.AddTexture("menu-hub/hat-track.png", 420, 300, [](Painter& p) {
        p.RoundRect(10, 10, 400, 280, 30);
        p.Shade(Hex(0xfff3d6), 6);
        p.RoundRect(40, 60, 340, 170, 18);
        // The gradient runs from y 60 to 230, exactly the window's height.
        p.LinearFill(40, 60, 40, 230, {{0, Hex(0x9fd8ff)}, {1, Hex(0x79c24f)}});
        Tree(p, 120, 150, 1.4);
        Tree(p, 300, 140, 1.1);
    });
}

}  // namespace Vesk::art
