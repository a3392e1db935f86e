// Flat textures: ground tiles, scenery, obstacles, pick-ups, the race interface and menu pieces.
#include <cmath>
#include <random>

#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {

// Builds each flat picture by laying a path on a cairo-backed Painter and then painting it with a
// fill, shade or stroke call. Small helpers (speckles, sand, rock, grass) are combined into whole
// tiles, and the Tileset function packs many of them into one clipped grid. BuildTextures is the
// entry point: it hands the drawing functions to the Library as callbacks together with a file
// name and pixel size, so the coordinates written inside a function must fit the size registered
// for it. Random detail comes from engines created with a fixed seed inside the call, so no random
// state is shared between pictures.
const Color kSand = Hex(0xf3d38b), kGrass = Hex(0x63c142), kRock = Hex(0x8c8f9c), kSoil = Hex(0xc98a4b);
const Color kSea = Hex(0x2aa7d8), kSky = Hex(0x7fd3ff), kGold = Hex(0xffc83a), kSilver = Hex(0xcfd8e3);

// Deterministic speckles so every size of a texture shows the same grains.
void Speckle(Painter& p, double x, double y, double w, double h, int count, Color c, double rmin, double rmax,
             unsigned seed) {
    // The engine is local, so a call depends on nothing but its arguments. The box must not have a
    // negative width or height, because the distributions require their lower bound not to exceed
    // the upper one.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> ux(x, x + w), uy(y, y + h), ur(rmin, rmax);
    for (int i = 0; i < count; ++i) {
        // The three draws are separate declarators and so run in this order: x, y, radius. Adding
        // or moving a draw shifts all later grains and changes the picture.
        const double cx = ux(rng), cy = uy(rng), r = ur(rng);
        p.Ellipse(cx, cy, r, r * 0.8);
        p.Fill(c);
    }
}

void SandFill(Painter& p, double x, double y, double w, double h, unsigned seed) {
    cairo_rectangle(p.Cr(), x, y, w, h);
    p.LinearFill(0, y, 0, y + h, {{0, kSand}, {1, Darker(kSand, 0.12)}});
    // Grain centres stay 4 pixels inside the area while the largest radius is 3.5, so no grain is
    // cut at a tile border. The count follows the area: 128 x 128 / 500 gives 32 dark grains, and
    // the light pass below gives 18.
    Speckle(p, x + 4, y + 4, w - 8, h - 8, static_cast<int>(w * h / 500), WithAlpha(Darker(kSand, 0.3), 0.5), 1.5, 3.5,
            seed);
    // A different seed from the dark pass keeps the light grains from landing on top of the dark
    // ones.
    Speckle(p, x + 4, y + 4, w - 8, h - 8, static_cast<int>(w * h / 900), WithAlpha(Hex(0xffffff), 0.5), 1.2, 2.5,
            seed + 1);
}

void RockFill(Painter& p, double x, double y, double w, double h, unsigned seed) {
    cairo_rectangle(p.Cr(), x, y, w, h);
    p.LinearFill(0, y, 0, y + h, {{0, kRock}, {1, Darker(kRock, 0.2)}});
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 5; ++i) {
        // Centres fall between 15% and 85% of the area and radii between 10 and 24. In a 128 pixel
        // tile a centre can lie at 19.2, so a large facet may reach about 5 pixels over the
        // border, where the clip or the picture edge cuts it.
        const double cx = x + w * (0.15 + 0.7 * u(rng)), cy = y + h * (0.15 + 0.7 * u(rng)), r = 10 + 14 * u(rng);
        p.Blob({{cx - r, cy}, {cx - r * 0.3, cy - r * 0.8}, {cx + r, cy - r * 0.4}, {cx + r * 0.8, cy + r * 0.6},
                {cx - r * 0.2, cy + r * 0.7}});
        // The tint comes from the same engine as the position, so each facet uses four draws;
        // skipping one would move the facets that follow.
        p.Shade(Lighter(kRock, 0.1 + 0.1 * u(rng)), 3);
    }
}

void GrassTop(Painter& p, double x, double y, double w, double depth, bool leftEnd, bool rightEnd) {
    std::vector<Point> pts;
    // A real end stops 6 pixels inside the cell and shows its edge. An open side runs 10 pixels
    // past the cell, so its outline is cut away and neighbouring cells join. With width 128, a
    // left end gives 6 to 138 and a middle piece gives -10 to 138.
    const double x0 = x + (leftEnd ? 6 : -10), x1 = x + w - (rightEnd ? 6 : -10);
    pts.push_back({x0, y + 4});
    for (int i = 0; i <= 8; ++i) {
        const double px = x0 + (x1 - x0) * i / 8.0;
        // Y grows downwards, so the odd steps at y are the blade tips and the even ones at y + 6
        // are the notches.
        pts.push_back({px, y + (i % 2 ? 0 : 6)});
    }
    pts.push_back({x1, y + 4});
    pts.push_back({x1, y + depth - 6});
    // The lower edge is walked from right to left to continue the outline round; going left to
    // right again would make the polygon cross itself. Odd steps hang 10 pixels lower, so with
    // depth 34 the drips reach 44.
    for (int i = 8; i >= 0; --i) {
        const double px = x0 + (x1 - x0) * i / 8.0;
        pts.push_back({px, y + depth + (i % 2 ? 10 : 0)});
    }
    pts.push_back({x0, y + depth - 6});
    p.Polygon(pts);
    p.Shade(kGrass);
    p.Gloss(x + w * 0.5, y + 10, w * 0.45, 5, 0.35);
}

void SandTile(Painter& p) { SandFill(p, 0, 0, 128, 128, 11); }
void RockTile(Painter& p) { RockFill(p, 0, 0, 128, 128, 21); }
void GrassTopTile(Painter& p) {
    SandFill(p, 0, 0, 128, 128, 31);
    // With both sides open the points lie 18.5 pixels apart from -10 to 138, mirrored about the
    // middle. The edge therefore has the same height at x 0 and x 128, and copies laid side by
    // side meet.
    GrassTop(p, 0, 0, 128, 34, false, false);
}

// 8 x 4 cells of 128: row 0 grass tops (left, middle, right, single) and sand tops; row 1 fills;
// row 2 platform pieces; row 3 slopes and decorations.
void Tileset(Painter& p) {
    const double c = 128;
    // Runs a drawing function with the cell's top left corner as its origin. It is called at once,
    // so the loop variables captured by reference are still alive.
    auto cell = [&](int col, int row, auto fn) {
        p.Save();
        // The clip rectangle is given in sheet coordinates and must therefore come before the
        // translation. Cairo can only narrow a clip, so the Restore at the end is what opens the
        // next cell; it also undoes the shift.
        cairo_rectangle(p.Cr(), col * c, row * c, c, c);
        cairo_clip(p.Cr());
        p.Translate(col * c, row * c);
        fn();
        p.Restore();
    };
    for (int i = 0; i < 4; ++i)
        cell(i, 0, [&] {
            SandFill(p, 0, 0, c, c, 40 + i);
            // The flags give column 0 a left end, column 1 none, column 2 a right end and column 3
            // both.
            GrassTop(p, 0, 0, c, 34, i == 0 || i == 3, i == 2 || i == 3);
        });
    for (int i = 4; i < 8; ++i)
        cell(i, 0, [&] {
            SandFill(p, 0, 0, c, c, 50 + i);
            p.Curve({{0, 6}, {40, 2}, {88, 8}, {128, 4}});
            p.Stroke(Lighter(kSand, 0.5), 6);
        });
    for (int i = 0; i < 4; ++i) cell(i, 1, [&] { SandFill(p, 0, 0, c, c, 60 + i); });
    for (int i = 4; i < 8; ++i) cell(i, 1, [&] { RockFill(p, 0, 0, c, c, 70 + i); });
    for (int i = 0; i < 3; ++i)
        cell(i, 2, [&] {
            // The three bodies span 8 to 148, -20 to 148 and -20 to 120. The overhang of 20 equals
            // the corner radius, so the rounded corners of an open side fall outside the clip and
            // the pieces join with straight edges.
            p.RoundRect(i == 0 ? 8 : -20, 20, c + (i == 1 ? 40 : 12), 70, 20);
            p.Shade(kSoil);
            // The grass starts at 12, above the body's top edge at 20, and so hides that edge.
            GrassTop(p, 0, 12, c, 30, i == 0, i == 2);
        });
    cell(3, 2, [&] {
        p.RoundRect(8, 20, c - 16, 70, 20);
        p.Shade(kSoil);
        GrassTop(p, 0, 12, c, 30, true, true);
    });
    for (int i = 4; i < 8; ++i)
        cell(i, 2, [&] {
            // Left end, two middles, right end.
            const double x0 = i == 4 ? 8 : -20, x1 = i == 7 ? c - 8 : c + 20;
            // The overhang of 20 on an open side is larger than the corner radius of 14, so the
            // middle planks show no rounding at the seams.
            p.RoundRect(x0, 24, x1 - x0, 60, 14);
            p.Shade(Hex(0xb07a45));
            for (int k = 0; k < 3; ++k) {
                // The .0 turns the sum into a double. A plain int expression with k inside the
                // braces would be a narrowing conversion, which does not compile.
                p.Curve({{10.0 + k * 40, 36}, {30.0 + k * 40, 40}});
                p.Stroke(Darker(Hex(0xb07a45), 0.4), 3);
            }
        });
    cell(0, 3, [&] {
        // The half above the diagonal is left unpainted and stays transparent. The slope runs
        // exactly from corner to corner, so cells placed diagonally continue one another.
        p.Polygon({{0, c}, {c, 0}, {c, c}});
        p.Shade(kSand, 0);
        p.Curve({{0, c}, {c, 0}});
        p.Stroke(kGrass, 14);
    });
    cell(1, 3, [&] {
        p.Polygon({{0, 0}, {c, c}, {0, c}});
        p.Shade(kSand, 0);
        p.Curve({{0, 0}, {c, c}});
        p.Stroke(kGrass, 14);
    });
    cell(2, 3, [&] {  // shell
        p.Blob({{30, 100}, {40, 50}, {64, 36}, {88, 50}, {98, 100}});
        p.Shade(Hex(0xff9eb5));
        for (int k = -2; k <= 2; ++k) {
            p.Curve({{64, 98}, {64.0 + k * 12, 48}});
            p.Stroke(Darker(Hex(0xff9eb5), 0.35), 3);
        }
    });
    cell(3, 3, [&] {  // starfish
        p.Star(64, 70, 46, 20, 5);
        p.Shade(Hex(0xff8a3d));
        Speckle(p, 40, 46, 48, 48, 10, WithAlpha(Hex(0xffffff), 0.6), 2, 3, 9);
    });
    cell(4, 3, [&] {  // grass tuft
        for (int k = 0; k < 5; ++k) {
            // Blade feet are 12 pixels apart but tips 14, so the leftmost blade leans most: its
            // tip is 15 pixels left of its foot's middle, the last one's only 7. Tip heights
            // alternate between 60 and 74.
            p.Blob({{40.0 + k * 12, 120}, {30.0 + k * 14, 60.0 + (k % 2) * 14}, {50.0 + k * 12, 120}});
            p.Shade(Mix(kGrass, Hex(0x2f8f3a), k % 2 * 0.4), 3);
        }
    });
    cell(5, 3, [&] {  // flower
        p.Curve({{64, 124}, {60, 80}, {66, 56}});
        p.Stroke(Hex(0x3d9a3d), 6);
        for (int k = 0; k < 5; ++k) {
            const double a = k * 2 * M_PI / 5;
            // Petals of radius 12 sit 72 degrees apart on a circle of radius 16. Neighbours are
            // about 19 pixels apart and overlap, and the heart painted last covers where they
            // meet.
            p.Circle(66 + 16 * std::cos(a), 48 + 16 * std::sin(a), 12);
            p.Shade(Hex(0xff6fa8), 3);
        }
        p.Circle(66, 48, 10);
        p.Shade(kGold, 3);
    });
    cell(6, 3, [&] {  // pebbles
        p.Ellipse(40, 104, 24, 14);
        p.Shade(kRock);
        p.Ellipse(84, 108, 18, 11);
        p.Shade(Lighter(kRock, 0.2));
    });
    cell(7, 3, [&] {  // bucket
        p.Polygon({{34, 60}, {94, 60}, {86, 120}, {42, 120}});
        p.Shade(Hex(0x3fa0ff));
        p.Curve({{38, 60}, {64, 20}, {90, 60}});
        p.Stroke(Painter::Ink(), 4);
    });
}

void Sky(Painter& p) {
    cairo_rectangle(p.Cr(), 0, 0, 512, 1080);
    p.LinearFill(0, 0, 0, 1080, {{0, Hex(0x3fa9f5)}, {0.6, kSky}, {1, Hex(0xe6f7ff)}});
    p.Circle(380, 200, 90);
    p.RadialFill(380, 200, 180, {{0, Hex(0xffffff, 0.9)}, {0.45, Hex(0xfff4b0, 0.8)}, {1, Hex(0xfff4b0, 0)}});
    p.Circle(380, 200, 70);
    p.Shade(Hex(0xffe45c), 0);
}

void Cloud(Painter& p, double cx, double cy, double s) {
    // Offsets are multiplied by the scale, so the points reach from 120 left to 130 right of the
    // centre at scale 1. The first cloud below, at 170 with scale 1.1, spans 38 to 313.
    p.Blob({{cx - 120 * s, cy + 30 * s}, {cx - 110 * s, cy - 10 * s}, {cx - 60 * s, cy - 30 * s},
            {cx - 20 * s, cy - 70 * s}, {cx + 40 * s, cy - 60 * s}, {cx + 80 * s, cy - 20 * s},
            {cx + 130 * s, cy - 5 * s}, {cx + 130 * s, cy + 30 * s}});
    p.Shade(Hex(0xffffff), 4);
    p.Ellipse(cx, cy + 24 * s, 110 * s, 12 * s);
    p.Fill(WithAlpha(Hex(0xb8dcf5), 0.6));
}

void Clouds(Painter& p) {
    Cloud(p, 170, 170, 1.1);
    Cloud(p, 520, 120, 0.8);
    Cloud(p, 840, 200, 1.0);
}

void Sea(Painter& p) {
    cairo_rectangle(p.Cr(), 0, 20, 1024, 180);
    p.LinearFill(0, 20, 0, 200, {{0, Hex(0x4cc3ee)}, {1, Hex(0x1a78b8)}});
    std::vector<Point> crest;
    // Seventeen points 64 apart end at 1024. Both the first and the last index are even and give y
    // 28, so the crest meets itself when the picture is repeated sideways.
    for (int i = 0; i <= 16; ++i) crest.push_back({i * 64.0, 20 + (i % 2 ? -10.0 : 8.0)});
    p.Curve(crest);
    p.Stroke(Hex(0xffffff, 0.9), 8);
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 8; ++i) {
            // The middle row is shifted by half a step like brickwork. Its last ripple runs from
            // 980 to 1020, still inside the 1024 pixel picture.
            const double x = i * 128 + (row % 2) * 64 + 20, y = 70 + row * 40;
            p.Curve({{x, y}, {x + 20, y - 6}, {x + 40, y}});
            p.Stroke(Hex(0xffffff, 0.45), 4);
        }
}

void Palm(Painter& p) {
    p.Curve({{250, 640}, {240, 480}, {270, 300}, {300, 170}});
    // The trunk is stroked twice along the same points, 46 wide in ink and then 36 wide in colour,
    // which leaves a 5 pixel outline on each side. Change both curves together.
    p.Stroke(Painter::Ink(), 46);
    p.Curve({{250, 640}, {240, 480}, {270, 300}, {300, 170}});
    p.Stroke(Hex(0xa8713f), 36);
    for (int k = 0; k < 8; ++k) {
        p.Curve({{236.0 + k * 2, 600.0 - k * 58}, {270.0 + k * 4, 596.0 - k * 58}});
        p.Stroke(Darker(Hex(0xa8713f), 0.35), 4);
    }
    const double leaves[][4] = {{-150, 40, 0, 0}, {-120, -40, 0, 0}, {-40, -100, 0, 0},
                                {60, -100, 0, 0}, {150, -30, 0, 0},  {170, 50, 0, 0}};
    for (auto& l : leaves) {
        const double tx = 300 + l[0], ty = 170 + l[1];
        // The middle of a leaf is lifted 40 pixels above the straight line to its tip, so the leaf
        // arches and droops. The first one has its tip at (150, 210) and its middle at (237, 150).
        const double mx = (300 + tx) / 2 + (l[1]) * 0.3, my = (170 + ty) / 2 - 40;
        p.Blob({{300, 168}, {mx, my - 22}, {tx, ty}, {mx, my + 22}});
        p.Shade(Hex(0x3fae49));
        p.Curve({{300, 170}, {mx, my}, {tx, ty}});
        p.Stroke(Hex(0x2a7a33), 3);
    }
    // Painted after the leaves so that the nuts cover the point where the leaves meet.
    for (auto [x, y] : std::vector<Point>{{286, 190}, {314, 196}, {300, 212}}) {
        p.Circle(x, y, 15);
        p.Shade(Hex(0x8a5a2b));
    }
}

void Hills(Painter& p) {
    // The outline runs from -100 to 2150, beyond the 2048 pixel picture on both sides, so its end
    // edges stay out of sight. The second, nearer ridge must be painted after it.
    p.Blob({{-100, 400}, {-60, 200}, {200, 110}, {460, 180}, {700, 90}, {1000, 170}, {1300, 60}, {1600, 150},
            {1850, 100}, {2150, 220}, {2150, 400}});
    p.Shade(Hex(0x8fd46a), 5);
    p.Blob({{-100, 400}, {100, 250}, {420, 230}, {760, 290}, {1100, 220}, {1450, 280}, {1800, 230},
            {2150, 300}, {2150, 400}});
    p.Shade(Hex(0x5cb548), 5);
}

void Crab(Painter& p) {
    // Each part is drawn for s = -1 and s = 1, mirrored about x 80, the middle of the 160 pixel
    // picture. The body comes after the loop so that it covers the inner ends of the legs at 80 ±
    // 20.
    for (int s : {-1, 1}) {
        for (int k = 0; k < 3; ++k) {
            p.Curve({{80.0 + s * 20, 80}, {80.0 + s * (46 + k * 6), 92.0 + k * 4}, {80.0 + s * (56 + k * 8), 112}});
            p.Stroke(Painter::Ink(), 9);
            p.Curve({{80.0 + s * 20, 80}, {80.0 + s * (46 + k * 6), 92.0 + k * 4}, {80.0 + s * (56 + k * 8), 112}});
            p.Stroke(Hex(0xe2452f), 5);
        }
        p.Blob({{80.0 + s * 44, 46}, {80.0 + s * 72, 20}, {80.0 + s * 78, 50}, {80.0 + s * 60, 60}});
        p.Shade(Hex(0xf0553c));
        p.Curve({{80.0 + s * 18, 36}, {80.0 + s * 16, 18}});
        p.Stroke(Painter::Ink(), 5);
    }
    p.Ellipse(80, 72, 48, 30);
    p.Shade(Hex(0xf0553c));
    p.Gloss(66, 58, 22, 8);
    p.Eye(66, 16, 10, 0.1);
    p.Eye(94, 16, 10, -0.1);
    p.Smile(80, 80, 22, -6);
}

void Boulder(Painter& p) {
    p.Blob({{14, 120}, {8, 70}, {40, 24}, {96, 12}, {140, 46}, {150, 120}});
    p.Shade(kRock);
    p.Gloss(60, 40, 30, 12);
    p.Curve({{60, 70}, {80, 84}, {76, 104}});
    p.Stroke(Darker(kRock, 0.45), 4);
}

void Log(Painter& p) {
    p.RoundRect(10, 24, 190, 66, 33);
    p.Shade(Hex(0xa0673a));
    for (int k = 0; k < 3; ++k) {
        p.Curve({{40.0 + k * 50, 40}, {70.0 + k * 50, 44}});
        p.Stroke(Darker(Hex(0xa0673a), 0.4), 4);
    }
    p.Ellipse(178, 57, 28, 33);
    p.Shade(Hex(0xe8bf85));
    for (double r : {20.0, 12.0, 5.0}) {
        // The factor 0.85 matches the cut face of 28 by 33, so the rings keep its proportions.
        p.Ellipse(178, 57, r * 0.85, r);
        p.Stroke(Darker(Hex(0xe8bf85), 0.4), 3);
    }
}

}  // namespace

// Pick-ups, reusable by the menus.
void DrawIngredient(Painter& p, int kind, double cx, double cy, double r) {
    // Kinds from 6 upwards wrap round, and a remainder without a case of its own, such as 5 or a
    // negative one, becomes cherries. Shapes are sized as fractions of r; the order must match the
    // file names in BuildTextures.
    switch (kind % 6) {
        case 0:  // strawberry
            p.Blob({{cx, cy + r}, {cx - r * 0.9, cy - r * 0.1}, {cx - r * 0.6, cy - r * 0.7}, {cx, cy - r * 0.6},
                    {cx + r * 0.6, cy - r * 0.7}, {cx + r * 0.9, cy - r * 0.1}});
            p.Shade(Hex(0xe8283d));
            // The count and seed are fixed while box and grain sizes follow r, so the seeds keep
            // their pattern at any size.
            Speckle(p, cx - r * 0.6, cy - r * 0.4, r * 1.2, r * 1.1, 12, Hex(0xffe27a), r * 0.04, r * 0.07, 5);
            p.Star(cx, cy - r * 0.62, r * 0.45, r * 0.18, 5);
            p.Shade(Hex(0x3fae49), 3);
            break;
        case 1:  // blueberry cluster
            for (auto [dx, dy] : std::vector<Point>{{-0.4, 0.25}, {0.4, 0.25}, {0, -0.35}}) {
                p.Circle(cx + dx * r, cy + dy * r, r * 0.5);
                p.Shade(Hex(0x4a5bd6));
                p.Gloss(cx + dx * r - r * 0.15, cy + dy * r - r * 0.18, r * 0.16, r * 0.1, 0.7);
            }
            break;
        case 2:  // apple
            p.Blob({{cx, cy - r * 0.55}, {cx + r * 0.8, cy - r * 0.75}, {cx + r * 0.95, cy + r * 0.2},
                    {cx + r * 0.4, cy + r * 0.9}, {cx, cy + r * 0.75}, {cx - r * 0.4, cy + r * 0.9},
                    {cx - r * 0.95, cy + r * 0.2}, {cx - r * 0.8, cy - r * 0.75}});
            p.Shade(Hex(0x7ccf3a));
            p.Curve({{cx, cy - r * 0.55}, {cx + r * 0.1, cy - r}});
            p.Stroke(Hex(0x6b3d1d), r * 0.12);
            p.Gloss(cx - r * 0.4, cy - r * 0.3, r * 0.2, r * 0.3, 0.6);
            break;
        case 3:  // lemon
            p.Blob({{cx - r, cy}, {cx - r * 0.6, cy - r * 0.65}, {cx + r * 0.6, cy - r * 0.65}, {cx + r, cy},
                    {cx + r * 0.6, cy + r * 0.65}, {cx - r * 0.6, cy + r * 0.65}});
            p.Shade(Hex(0xffe03a));
            p.Gloss(cx - r * 0.3, cy - r * 0.3, r * 0.35, r * 0.14, 0.7);
            break;
        case 4:  // plum
            p.Ellipse(cx, cy + r * 0.05, r * 0.82, r * 0.9);
            p.Shade(Hex(0x9b3fb5));
            p.Curve({{cx, cy - r * 0.8}, {cx, cy + r * 0.6}});
            p.Stroke(WithAlpha(Darker(Hex(0x9b3fb5), 0.4), 0.7), r * 0.06);
            p.Blob({{cx, cy - r * 0.8}, {cx + r * 0.5, cy - r * 1.0}, {cx + r * 0.3, cy - r * 0.7}});
            p.Shade(Hex(0x3fae49), 3);
            break;
        default:  // cherry pair
            // Both stems end at the same point, 0.2 r right and 0.9 r above the centre. The
            // cherries are painted later and hide the lower ends.
            p.Curve({{cx - r * 0.45, cy + r * 0.2}, {cx - r * 0.1, cy - r * 0.6}, {cx + r * 0.2, cy - r * 0.9}});
            p.Stroke(Hex(0x3f7a2a), r * 0.1);
            p.Curve({{cx + r * 0.45, cy + r * 0.3}, {cx + r * 0.3, cy - r * 0.4}, {cx + r * 0.2, cy - r * 0.9}});
            p.Stroke(Hex(0x3f7a2a), r * 0.1);
            p.Circle(cx - r * 0.45, cy + r * 0.4, r * 0.45);
            p.Shade(Hex(0xd81b3c));
            p.Circle(cx + r * 0.45, cy + r * 0.5, r * 0.45);
            p.Shade(Hex(0xd81b3c));
            break;
    }
}

void DrawJar(Painter& p, double cx, double cy, double r, Color jam) {
    p.RoundRect(cx - r * 0.7, cy - r * 0.5, r * 1.4, r * 1.4, r * 0.3);
    p.Shade(jam);
    p.Gloss(cx - r * 0.35, cy, r * 0.15, r * 0.45, 0.6);
    // The lid reaches down to 0.43 r above the centre and the glass begins at 0.5 r, so painting
    // it second leaves no gap between them.
    p.RoundRect(cx - r * 0.78, cy - r * 0.85, r * 1.56, r * 0.42, r * 0.12);
    p.Shade(Hex(0xffffff));
    Speckle(p, cx - r * 0.7, cy - r * 0.8, r * 1.4, r * 0.3, 6, Hex(0xe83a4a), r * 0.05, r * 0.08, 3);
}

void DrawMedal(Painter& p, double cx, double cy, double r, Color metal, int emblem) {
    // The two ribbons cross and must come before the disc, which hides their lower ends. They rise
    // 1.3 r above the centre, so a caller needs more room above than below.
    p.Polygon({{cx - r * 0.55, cy - r * 1.3}, {cx - r * 0.1, cy - r * 1.3}, {cx + r * 0.15, cy - r * 0.5},
               {cx - r * 0.3, cy - r * 0.4}});
    p.Shade(Hex(0x3f7ad8));
    p.Polygon({{cx + r * 0.55, cy - r * 1.3}, {cx + r * 0.1, cy - r * 1.3}, {cx - r * 0.15, cy - r * 0.5},
               {cx + r * 0.3, cy - r * 0.4}});
    p.Shade(Hex(0xe84a4a));
    p.Circle(cx, cy, r);
    p.Shade(metal);
    p.Circle(cx, cy, r * 0.75);
    p.Stroke(Darker(metal, 0.3), r * 0.06);
    switch (emblem) {
        case 0:  // time: a clock face
            p.Circle(cx, cy, r * 0.5);
            p.Shade(Hex(0xffffff), r * 0.05);
            p.Curve({{cx, cy}, {cx, cy - r * 0.38}});
            p.Stroke(Painter::Ink(), r * 0.08);
            p.Curve({{cx, cy}, {cx + r * 0.28, cy}});
            p.Stroke(Painter::Ink(), r * 0.08);
            break;
        case 1:  // ingredients
            DrawIngredient(p, 0, cx, cy + r * 0.05, r * 0.5);
            break;
        case 2:  // win: a star
            p.Star(cx, cy + r * 0.04, r * 0.55, r * 0.24, 5);
            p.Shade(Lighter(metal, 0.4), r * 0.05);
            break;
        default:  // ball
            p.Circle(cx, cy, r * 0.5);
            p.Shade(Hex(0xffffff), r * 0.05);
            for (int k = 0; k < 3; ++k) {
                p.Save();
                p.Translate(cx, cy);
                // The turn is in degrees while cairo_arc takes radians: wedges of about 69 degrees
                // stand 120 apart with white between. Translating first makes the turn go round
                // the ball's centre.
                p.Rotate(k * 120);
                // Save and Restore do not cover the path. Without a fresh one, cairo_arc would
                // draw a line from any point left over to the start of the arc.
                cairo_new_path(p.Cr());
                cairo_arc(p.Cr(), 0, 0, r * 0.5, -0.6, 0.6);
                cairo_line_to(p.Cr(), 0, 0);
                cairo_close_path(p.Cr());
                p.Fill(k == 0 ? Hex(0xe8403a) : (k == 1 ? Hex(0x2f8fe0) : Hex(0xffd23a)));
                p.Restore();
            }
            p.Circle(cx, cy, r * 0.5);
            p.Stroke(Painter::Ink(), r * 0.05);
            break;
    }
    p.Gloss(cx - r * 0.4, cy - r * 0.45, r * 0.3, r * 0.15, 0.6);
}

void DrawButton(Painter& p, double x, double y, double w, double h, Color c) {
    // The shadow ends at y + h - 2 and the face at y + h - 12, so 10 pixels of shadow show below.
    // The fixed insets need a width above 32 and a height above 14.
    p.RoundRect(x + 4, y + 10, w - 8, h - 12, std::min(w, h) * 0.4);
    p.Fill(WithAlpha(Painter::Ink(), 0.35));
    p.RoundRect(x + 4, y + 2, w - 8, h - 14, std::min(w, h) * 0.4);
    p.Shade(c, 6);
    p.RoundRect(x + 16, y + 10, w - 32, (h - 14) * 0.38, std::min(w, h) * 0.25);
    p.Fill(WithAlpha(Hex(0xffffff), 0.35));
}

void DrawDigit(Painter& p, const std::string& text, double cx, double cy, double size, Color c) {
    cairo_select_font_face(p.Cr(), "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(p.Cr(), size);
    cairo_text_extents_t e;
    cairo_text_extents(p.Cr(), text.c_str(), &e);
    cairo_new_path(p.Cr());
    // Centres the visible ink, not the text origin. With width 20, height 30 and bearings 2 and
    // -30 around (50, 50), the origin is (38, 65) and the ink covers 40 to 60 by 35 to 65.
    cairo_move_to(p.Cr(), cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_text_path(p.Cr(), text.c_str());
    // The outline stroke uses up the path, so a copy is kept for the fill. The fill goes on top
    // and hides the inner half of the stroke, leaving a rim of 6% of the size. The copy belongs to
    // the caller and is destroyed at the end.
    cairo_path_t* path = cairo_copy_path(p.Cr());
    p.Stroke(Painter::Ink(), size * 0.12);
    cairo_append_path(p.Cr(), path);
    p.Shade(c, 0);
    cairo_path_destroy(path);
}

void BuildMenuTextures(Library& lib);
void BuildSheets(Library& lib);

void BuildTextures(Library& lib) {
    lib.AddTexture("tiles/beach/sand.png", 128, 128, SandTile);
    lib.AddTexture("tiles/beach/grass-top.png", 128, 128, GrassTopTile);
    lib.AddTexture("tiles/beach/rock.png", 128, 128, RockTile);
    lib.AddTexture("tiles/beach/tileset.png", 1024, 512, Tileset);
    lib.AddTexture("backgrounds/beach/sky.png", 512, 1080, Sky);
    lib.AddTexture("backgrounds/beach/clouds.png", 1024, 320, Clouds);
    lib.AddTexture("backgrounds/beach/sea.png", 1024, 200, Sea);
    lib.AddTexture("backgrounds/beach/palm.png", 512, 660, Palm);
    lib.AddTexture("backgrounds/beach/hills.png", 2048, 400, Hills);
    lib.AddTexture("obstacles/crab.png", 160, 130, Crab);
    lib.AddTexture("obstacles/rock.png", 160, 130, Boulder);
    lib.AddTexture("obstacles/log.png", 220, 110, Log);
    // The position in this list is the kind passed to DrawIngredient, so a name moved here would
    // be saved with another fruit's picture.
    const char* names[] = {"strawberry", "blueberry", "apple", "lemon", "plum", "cherry"};
    for (int k = 0; k < 6; ++k)
        lib.AddTexture(std::string("ingredients/") + names[k] + ".png", 96, 96,
                       [k](Painter& p) { DrawIngredient(p, k, 48, 50, 38); });
    BuildMenuTextures(lib);
    BuildSheets(lib);
}

}  // namespace Vesk::art
