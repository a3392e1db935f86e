// The areas' own ground tiles and scenery: the house garden, the hat area's clouds, pine wood,
// pumpkin field and river, the island and the island's hat area. Every tileset keeps the beach
// tileset's layout (8 x 4 cells of 128) so that the track generator places the same cells in
// every area: row 0 ground tops, row 1 fills (shallow, then deep), row 2 platforms (ground, then
// planks), row 3 the two slopes and six small things lying on the ground.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Library.h"

namespace Vesk::art {

namespace {

// Draws the ground tilesets and background scenery of seven areas from a few shared shapes and the
// colours of each area. A table of looks feeds one generic tileset painter, which calls the fill,
// surface band and small object helpers cell by cell; the scenery functions stand apart and take
// their colours as arguments or hold them fixed. BuildTrackLooks registers everything with the
// Library: tilesets by looping over the table, backgrounds by separate calls that repeat the area
// name as text. A new area therefore needs a table row and its own background calls, with the same
// name in both.
enum class Top { Grass, Cloud, Moss };
// DrawThing has a case for each of these and no default, so a value added here draws nothing until
// it gets a case there.
enum class Thing {
    Tuft,
    Flower,
    Pebbles,
    Mushroom,
    Pinecone,
    Pumpkin,
    Reed,
    Fern,
    Daisy,
    Puff,
    Shell,
    Berry
};

// Filled by position in kLooks. Five colours follow one another, so swapping two of them, here or
// in a row, still compiles and merely paints the wrong parts.
struct Look {
    const char* name;
    // The top colour also paints the slope edges and tints stems and leaves; the deep colour also
    // gives the pebbles theirs, lightened.
    Color top, fill, deep, platform, plank;
    Top topKind;
    // Used beyond flowers: it also colours mushroom caps, shells and berries.
    Color flower;
    // Entry i lands in column 2 + i of the bottom row. A row with fewer than six entries would be
    // filled up with the first enumerator, Tuft.
    Thing things[6];
};

void Speckles(Painter& p, double x, double y, double w, double h, int count, Color c, double rmin,
              double rmax, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> ux(x, x + w), uy(y, y + h), ur(rmin, rmax);
    for (int i = 0; i < count; ++i) {
        const double r = ur(rng);
        p.Ellipse(ux(rng), uy(rng), r, r * 0.8);
        p.Fill(c);
    }
}

void FillCell(Painter& p, Color c, double x, double y, double w, double h, unsigned seed) {
    cairo_rectangle(p.Cr(), x, y, w, h);
    p.LinearFill(0, y, 0, y + h, {{0, c}, {1, Darker(c, 0.12)}});
    // The 4 pixel inset equals the largest grain radius, so grains do not cross the cell border.
    // The cast rounds down: a 128 pixel cell gets 31 dark grains, and 14 light ones from the call
    // below.
    Speckles(p, x + 4, y + 4, w - 8, h - 8, static_cast<int>(w * h / 520), WithAlpha(Darker(c, 0.3), 0.5),
             1.5, 4, seed);
    Speckles(p, x + 4, y + 4, w - 8, h - 8, static_cast<int>(w * h / 1100), WithAlpha(Lighter(c, 0.4), 0.5),
             1.2, 2.5, seed + 1);
}

// Paints a square of side w at the origin, so the caller has to move the origin to the cell first.
void DeepCell(Painter& p, Color c, double w, unsigned seed) {
    cairo_rectangle(p.Cr(), 0, 0, w, w);
    p.LinearFill(0, 0, 0, w, {{0, c}, {1, Darker(c, 0.2)}});
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 4; ++i) {
        // Radii lie between 9 and 21 and centres between 19.2 and 108.8 in a 128 pixel cell. A
        // facet can reach about 2 pixels over the border, where the cell's clip cuts it.
        const double cx = w * (0.15 + 0.7 * u(rng)), cy = w * (0.15 + 0.7 * u(rng)), r = 9 + 12 * u(rng);
        p.Blob({{cx - r, cy},
                {cx - r * 0.3, cy - r * 0.8},
                {cx + r, cy - r * 0.4},
                {cx + r * 0.8, cy + r * 0.6},
                {cx - r * 0.2, cy + r * 0.7}});
        p.Shade(Lighter(c, 0.12 + 0.1 * u(rng)), 3);
    }
}

// The surface band on top of a ground cell, `depth` pixels deep.
void TopBand(Painter& p, const Look& look, double x, double y, double w, double depth, bool leftEnd,
             bool rightEnd) {
    // An end with an edge stops 6 pixels inside, and an open side overshoots by 10 so that the
    // clip removes its outline and neighbours join. For width 128 a middle piece spans -10 to 138.
    const double x0 = x + (leftEnd ? 6 : -10), x1 = x + w - (rightEnd ? 6 : -10);
    std::vector<Point> pts;
    switch (look.topKind) {
        case Top::Cloud:
            // Round puffs along the top.
            for (int i = 0; i < 4; ++i) {
                // Centres sit in the middle of four equal parts. A middle cell with depth 40 has
                // them at 8.5, 45.5, 82.5 and 119.5; the radius is 24.8, so the puffs overlap
                // without gaps.
                const double cx = x0 + (x1 - x0) * (i + 0.5) / 4.0;
                p.Circle(cx, y + depth * 0.55, depth * 0.62);
                p.Shade(look.top, 0);
            }
            // The bar ends at 1.2 times the depth, just below the puffs, which end at 1.17. It
            // fills the notches between them and gives the band a straight lower edge.
            p.RoundRect(x0, y + depth * 0.4, x1 - x0, depth * 0.8, depth * 0.3);
            p.Shade(look.top, 0);
            p.Gloss(x + w * 0.5, y + depth * 0.35, w * 0.4, 6, 0.5);
            return;
        case Top::Moss:
        case Top::Grass:
            pts.push_back({x0, y + 4});
            // Grass and moss share this outline. Odd steps are the tips; the notches are 7 pixels
            // deep for grass and 3 for moss, which looks smoother.
            for (int i = 0; i <= 8; ++i)
                pts.push_back(
                    {x0 + (x1 - x0) * i / 8.0, y + (i % 2 ? 0 : (look.topKind == Top::Moss ? 3 : 7))});
            pts.push_back({x1, y + 4});
            pts.push_back({x1, y + depth - 6});
            for (int i = 8; i >= 0; --i) {
                // Grass drips 10 pixels at odd steps. Moss hangs 16 at steps 0, 3 and 6 and 4
                // elsewhere, so with depth 34 its edge alternates between 50 and 38.
                const double drip = look.topKind == Top::Moss ? (i % 3 == 0 ? 16 : 4) : (i % 2 ? 10 : 0);
                pts.push_back({x0 + (x1 - x0) * i / 8.0, y + depth + drip});
            }
            pts.push_back({x0, y + depth - 6});
            p.Polygon(pts);
            p.Shade(look.top);
            p.Gloss(x + w * 0.5, y + 10, w * 0.45, 5, 0.35);
            return;
    }
}

// Coordinates assume a 128 pixel cell with its origin already set by the caller. Things rest near
// the lower border, with stems starting around y 124, so that they appear to stand on the ground
// below.
void DrawThing(Painter& p, const Look& look, Thing thing) {
    switch (thing) {
        case Thing::Tuft:
            for (int k = 0; k < 5; ++k) {
                p.Blob({{40.0 + k * 12, 120}, {30.0 + k * 14, 60.0 + (k % 2) * 14}, {50.0 + k * 12, 120}});
                // The expression reads as (k % 2) * 0.5, so blades alternate between the plain
                // colour and a half-darkened one.
                p.Shade(Mix(look.top, Darker(look.top, 0.4), k % 2 * 0.5), 3);
            }
            break;
        case Thing::Flower:
            p.Curve({{64, 124}, {60, 80}, {66, 56}});
            p.Stroke(Darker(look.top, 0.2), 6);
            for (int k = 0; k < 5; ++k) {
                // Five petals, 72 degrees apart. The heart follows after the loop because it has
                // to cover their inner edges.
                const double a = k * 2 * M_PI / 5;
                p.Circle(66 + 16 * std::cos(a), 48 + 16 * std::sin(a), 12);
                p.Shade(look.flower, 3);
            }
            p.Circle(66, 48, 10);
            p.Shade(Hex(0xffc83a), 3);
            break;
        case Thing::Daisy:
            p.Curve({{64, 124}, {64, 70}});
            p.Stroke(Darker(look.top, 0.2), 5);
            for (int k = 0; k < 8; ++k) {
                // Eight petals, 45 degrees apart on a circle of radius 14. Neighbours are about
                // 10.7 pixels apart with a radius of 8, so they overlap into a closed ring.
                const double a = k * M_PI / 4;
                p.Ellipse(64 + 14 * std::cos(a), 62 + 14 * std::sin(a), 8, 8);
                p.Shade(Hex(0xffffff), 2);
            }
            p.Circle(64, 62, 8);
            p.Shade(Hex(0xffc83a), 2);
            break;
        case Thing::Pebbles:
            p.Ellipse(40, 106, 24, 14);
            p.Shade(Lighter(look.deep, 0.2));
            p.Ellipse(84, 110, 18, 11);
            p.Shade(Lighter(look.deep, 0.35));
            break;
        case Thing::Mushroom:
            p.RoundRect(56, 80, 18, 44, 8);
            p.Shade(Hex(0xf4ead2), 3);
            p.Blob({{30, 86}, {40, 56}, {65, 46}, {92, 56}, {100, 86}});
            p.Shade(look.flower, 4);
            for (auto [x, y] : std::vector<Point>{{50, 68}, {72, 60}, {84, 76}}) {
                p.Circle(x, y, 6);
                p.Fill(Hex(0xffffff, 0.9));
            }
            break;
        case Thing::Pinecone:
            p.Ellipse(64, 98, 20, 26);
            p.Shade(Hex(0x8a5a2b));
            for (int k = 0; k < 3; ++k) {
                p.Curve({{46.0, 86.0 + k * 12}, {64, 92.0 + k * 12}, {82.0, 86.0 + k * 12}});
                p.Stroke(Darker(Hex(0x8a5a2b), 0.4), 3);
            }
            break;
        case Thing::Pumpkin:
            // Three overlapping ribs centred at 48, 64 and 80, painted from left to right so each
            // later one lies over the one before.
            for (int k = -1; k <= 1; ++k) {
                p.Ellipse(64 + k * 16, 100, 22, 22);
                p.Shade(Hex(0xf28a1e), 4);
            }
            p.RoundRect(60, 68, 8, 14, 3);
            p.Shade(Hex(0x4f8a2c), 3);
            break;
        case Thing::Reed:
            for (int k = 0; k < 3; ++k) {
                p.Curve({{50.0 + k * 14, 126}, {48.0 + k * 16, 60}});
                p.Stroke(Darker(look.top, 0.3), 5);
                // The head is centred at 49 + 16k, one pixel from the stem's upper end, and covers
                // y 50 to 76. It is painted after the stem and hides its tip at 60.
                p.RoundRect(44.0 + k * 16, 50, 10, 26, 5);
                p.Shade(Hex(0x8a5a2b), 2);
            }
            break;
        case Thing::Fern:
            // The three fronds of one side are mirrored about x 64 by the sign s. Later fronds
            // reach further out and are mixed darker.
            for (int s : {-1, 1})
                for (int k = 0; k < 3; ++k) {
                    p.Blob({{64, 124},
                            {64.0 + s * (20 + k * 10), 70.0 + k * 14},
                            {64.0 + s * (36 + k * 8), 84.0 + k * 12}});
                    p.Shade(Mix(look.top, Darker(look.top, 0.35), k * 0.3), 3);
                }
            break;
        case Thing::Puff:
            p.Circle(50, 100, 22);
            p.Shade(Hex(0xffffff), 3);
            p.Circle(78, 96, 26);
            p.Shade(Hex(0xffffff), 3);
            p.Gloss(66, 86, 20, 6, 0.5);
            break;
        case Thing::Shell:
            p.Blob({{30, 110}, {40, 66}, {64, 54}, {88, 66}, {98, 110}});
            p.Shade(look.flower);
            for (int k = -2; k <= 2; ++k) {
                p.Curve({{64, 108}, {64.0 + k * 12, 64}});
                p.Stroke(Darker(look.flower, 0.35), 3);
            }
            break;
        case Thing::Berry:
            p.Curve({{64, 124}, {64, 84}});
            p.Stroke(Darker(look.top, 0.25), 5);
            for (auto [x, y] : std::vector<Point>{{54, 84}, {72, 80}, {62, 70}}) {
                p.Circle(x, y, 10);
                p.Shade(look.flower, 3);
            }
            break;
    }
}

void Tileset(Painter& p, const Look& look) {
    const double c = 128;
    // Draws one cell with its own origin and a clip that stops shapes from running into
    // neighbouring cells. Restore brings back clip, translation and operator together, so nothing
    // a cell sets leaks into the next.
    auto cell = [&](int col, int row, auto fn) {
        p.Save();
        cairo_rectangle(p.Cr(), col * c, row * c, c, c);
        cairo_clip(p.Cr());
        p.Translate(col * c, row * c);
        fn();
        p.Restore();
    };
    // Cloud puffs need a deeper band than blades of grass; the platforms below use 30 for all
    // kinds.
    const double band = look.topKind == Top::Cloud ? 40 : 34;
    for (int i = 0; i < 8; ++i)
        cell(i, 0, [&] {
            FillCell(p, look.fill, 0, 0, c, c, 40 + i);
            // Columns 4 to 7 repeat the left, middle, right and single shapes of columns 0 to 3.
            // The seed uses i and not k, so the second set has other grains.
            const int k = i % 4;
            TopBand(p, look, 0, 0, c, band, k == 0 || k == 3, k == 2 || k == 3);
        });
    for (int i = 0; i < 4; ++i) cell(i, 1, [&] { FillCell(p, look.fill, 0, 0, c, c, 60 + i); });
    for (int i = 4; i < 8; ++i) cell(i, 1, [&] { DeepCell(p, look.deep, c, 70 + i); });
    for (int i = 0; i < 4; ++i)
        cell(i, 2, [&] {
            const bool left = i == 0 || i == 3, right = i == 2 || i == 3;
            // An edge stops 8 pixels inside and an open side runs 20 over, which hides the corner
            // radius of 20. Left spans 8 to 148, middle -20 to 148, right -20 to 120 and single 8
            // to 120.
            p.RoundRect(left ? 8 : -20, 20, c + (left ? -8 : 20) + (right ? -8 : 20), 70, 20);
            p.Shade(look.platform);
            // Starting at 12, the band lies over the body's top edge at 20.
            TopBand(p, look, 0, 12, c, 30, left, right);
        });
    for (int i = 4; i < 8; ++i)
        cell(i, 2, [&] {
            const double x0 = i == 4 ? 8 : -20, x1 = i == 6 || i == 7 ? c - 8 : c + 20;
            p.RoundRect(x0, 24, x1 - x0, 60, 14);
            p.Shade(look.plank);
            for (int k = 0; k < 3; ++k) {
                p.Curve({{10.0 + k * 40, 38}, {30.0 + k * 40, 42}});
                p.Stroke(Darker(look.plank, 0.4), 3);
            }
            p.Circle(20, 54, 4);
            p.Fill(Darker(look.plank, 0.5));
        });
    cell(0, 3, [&] {
        // The whole cell is filled first and half of it erased afterwards, so the grains end
        // cleanly at the diagonal instead of spilling over it.
        FillCell(p, look.fill, 0, 0, c, c, 90);
        // CLEAR makes the covered pixels transparent whatever the source colour is, so the colour
        // given to Fill does not matter. The cell's clip limits the erasing to this cell.
        cairo_set_operator(p.Cr(), CAIRO_OPERATOR_CLEAR);
        p.Polygon({{0, 0}, {c, 0}, {0, c}});
        p.Fill(Hex(0));
        // Must come before the stroke, which would otherwise erase its line instead of painting
        // it.
        cairo_set_operator(p.Cr(), CAIRO_OPERATOR_OVER);
        // The wide line along the cut covers its soft edge and ends in the cell's corners, so
        // slopes placed diagonally continue one another.
        p.Curve({{0, c}, {c, 0}});
        p.Stroke(look.top, 16);
    });
    cell(1, 3, [&] {
        FillCell(p, look.fill, 0, 0, c, c, 91);
        cairo_set_operator(p.Cr(), CAIRO_OPERATOR_CLEAR);
        // This slope falls to the right, so the upper right triangle is erased instead of the
        // upper left one.
        p.Polygon({{0, 0}, {c, 0}, {c, c}});
        p.Fill(Hex(0));
        cairo_set_operator(p.Cr(), CAIRO_OPERATOR_OVER);
        p.Curve({{0, 0}, {c, c}});
        p.Stroke(look.top, 16);
    });
    for (int i = 0; i < 6; ++i) cell(2 + i, 3, [&] { DrawThing(p, look, look.things[i]); });
}

// Scenery -----------------------------------------------------------------------------------

void Clouds(Painter& p, Color tint) {
    // Each row holds a centre and a scale. With points from -120 to 130 times the scale, the three
    // clouds span 38 to 313, 424 to 624 and 720 to 970, so they neither touch each other nor the
    // sides of the 1024 pixel picture.
    const double spots[][3] = {{170, 170, 1.1}, {520, 120, 0.8}, {840, 200, 1.0}};
    for (const auto& s : spots) {
        const double cx = s[0], cy = s[1], k = s[2];
        p.Blob({{cx - 120 * k, cy + 30 * k},
                {cx - 110 * k, cy - 10 * k},
                {cx - 60 * k, cy - 30 * k},
                {cx - 20 * k, cy - 70 * k},
                {cx + 40 * k, cy - 60 * k},
                {cx + 80 * k, cy - 20 * k},
                {cx + 130 * k, cy - 5 * k},
                {cx + 130 * k, cy + 30 * k}});
        p.Shade(Mix(Hex(0xffffff), tint, 0.15), 4);
        p.Ellipse(cx, cy + 24 * k, 110 * k, 12 * k);
        p.Fill(WithAlpha(tint, 0.5));
    }
}

void Mountains(Painter& p, Color rock, bool snow) {
    const double w = 2048, h = 520;
    // The far range comes first and is painted lighter; the near one then covers its lower part.
    // The outlines start and end outside the 2048 pixel width so that their side edges do not
    // show.
    const std::vector<std::vector<Point>> ranges = {
        {{-50, h},
         {180, 140},
         {400, 300},
         {650, 60},
         {900, 280},
         {1150, 120},
         {1420, 320},
         {1700, 80},
         {2100, h}},
        {{-50, h}, {260, 300}, {520, 220}, {820, 360}, {1100, 250}, {1400, 380}, {1750, 240}, {2100, h}}};
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        p.Polygon(ranges[r]);
        p.Shade(r == 0 ? Lighter(rock, 0.15) : rock, 4);
        if (snow && r == 0)
            for (std::size_t i = 1; i + 1 < ranges[r].size(); ++i) {
                const auto [x, y] = ranges[r][i];
                // Y grows downwards, so small values are high. The peaks at 140, 60, 120 and 80
                // get a cap, while the valleys at 300, 280 and 320 are skipped.
                if (y > 200) continue;
                p.Polygon({{x - 60, y + 70}, {x, y}, {x + 60, y + 70}, {x + 20, y + 56}, {x - 10, y + 76}});
                p.Shade(Hex(0xffffff), 3);
            }
    }
    (void)w;
}

void Volcano(Painter& p) {
    Mountains(p, Hex(0x6f8f7a), false);
    p.Polygon({{700, 560}, {960, 120}, {1080, 120}, {1340, 560}});
    p.Shade(Hex(0x7a6a5a), 5);
    // The crater's ellipse runs from 960 to 1080, exactly the flat top of the cone, and is painted
    // later so that it covers that edge.
    p.Ellipse(1020, 120, 60, 14);
    p.Shade(Hex(0xff7a2e), 3);
    for (int k = 0; k < 3; ++k) {
        // Each puff of smoke is 30 further right, 20 higher and 6 larger in radius than the one
        // before, so the smoke drifts and spreads.
        p.Circle(1000.0 + k * 30, 70.0 - k * 20, 26.0 + k * 6);
        p.Shade(Hex(0xdfe4ea, 0.9), 3);
    }
}

void Hills(Painter& p, Color back, Color front) {
    // The ridge goes past both sides of a 2048 pixel picture, and its base lies on the picture
    // height of 400, so just the upper line is visible. The front ridge has to follow it.
    p.Blob({{-100, 400},
            {-60, 200},
            {200, 110},
            {460, 180},
            {700, 90},
            {1000, 170},
            {1300, 60},
            {1600, 150},
            {1850, 100},
            {2150, 220},
            {2150, 400}});
    p.Shade(back, 5);
    p.Blob({{-100, 400},
            {100, 250},
            {420, 230},
            {760, 290},
            {1100, 220},
            {1450, 280},
            {1800, 230},
            {2150, 300},
            {2150, 400}});
    p.Shade(front, 5);
}

void Water(Painter& p, Color top, Color bottom) {
    cairo_rectangle(p.Cr(), 0, 20, 1024, 180);
    p.LinearFill(0, 20, 0, 200, {{0, top}, {1, bottom}});
    std::vector<Point> crest;
    // Indices 0 and 16 are both even and give y 28, so the wave line meets itself where two copies
    // of the picture touch.
    for (int i = 0; i <= 16; ++i) crest.push_back({i * 64.0, 20 + (i % 2 ? -10.0 : 8.0)});
    p.Curve(crest);
    p.Stroke(Hex(0xffffff, 0.85), 8);
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 8; ++i) {
            const double x = i * 128 + (row % 2) * 64 + 20, y = 70 + row * 40;
            p.Curve({{x, y}, {x + 20, y - 6}, {x + 40, y}});
            p.Stroke(Hex(0xffffff, 0.4), 4);
        }
}

void Trunk(Painter& p, double x, double bottom, double top, double width, Color c) {
    // The upper end is two thirds of the foot's width: 70 narrows to about 47. Bottom is the
    // larger y value, since y grows downwards.
    p.Polygon({{x - width / 2, bottom}, {x - width / 3, top}, {x + width / 3, top}, {x + width / 2, bottom}});
    p.Shade(c, 4);
}

void RoundTree(Painter& p, Color leaves) {
    // The trunk comes first and ends at y 360, inside the leaf circles, which reach down to 440
    // and hide its cut end.
    Trunk(p, 256, 690, 360, 70, Hex(0x8a5a2b));
    for (auto [x, y, r] :
         std::vector<std::array<double, 3>>{{170, 330, 110}, {340, 320, 115}, {256, 220, 140}}) {
        p.Circle(x, y, r);
        p.Shade(leaves, 5);
    }
    p.Gloss(220, 160, 70, 24, 0.3);
}

void Cottage(Painter& p) {
    p.RoundRect(110, 250, 480, 300, 10);
    p.Shade(Hex(0xf2e2c4), 5);
    // The roof overlaps the wall from 250 to 270 and juts out 40 pixels on each side, so it must
    // be painted after the wall.
    p.Polygon({{70, 270}, {350, 40}, {630, 270}});
    p.Shade(Hex(0xc8553d), 5);
    p.RoundRect(300, 380, 100, 170, 40);
    p.Shade(Hex(0x8a5a2b), 4);
    for (double x : {170.0, 460.0}) {
        p.RoundRect(x, 320, 80, 80, 8);
        p.Shade(Hex(0x8fd3ff), 4);
    }
    // The chimney's foot at 200 lies below the roof line, which passes at about 139 on its left
    // side and 180 on its right, so no gap shows under it.
    p.RoundRect(470, 90, 50, 110, 6);
    p.Shade(Hex(0x9c6b4f), 4);
}

void Pine(Painter& p, double w, double h, Color needles) {
    const double cx = w / 2;
    Trunk(p, cx, h - 10, h - 120, w * 0.12, Hex(0x7a4a25));
    for (int k = 0; k < 4; ++k) {
        // Tiers are taller than the step between them and overlap. For 420 x 760 the lowest spans
        // 670 up to about 424 and the highest about 261 up to 15. The height has to exceed 160, or
        // the tiers would not climb.
        const double bottom = h - 90 - k * (h - 160) / 4.4, top = bottom - (h - 120) / 2.6;
        // Each tier is narrower than the one below: at width 420 the half width shrinks from about
        // 202 to 88.
        const double half = w * (0.48 - k * 0.09);
        p.Polygon({{cx - half, bottom}, {cx, top}, {cx + half, bottom}});
        p.Shade(Mix(needles, Darker(needles, 0.3), k * 0.15), 4);
    }
}

void Puff(Painter& p) {
    for (auto [x, y, r] :
         std::vector<std::array<double, 3>>{{200, 260, 100}, {380, 220, 130}, {580, 260, 110}}) {
        p.Circle(x, y, r);
        p.Shade(Hex(0xfff6fb), 4);
    }
    p.RoundRect(110, 250, 580, 100, 40);
    p.Shade(Hex(0xfff6fb), 0);
    p.Gloss(380, 140, 90, 20, 0.5);
}

void Pumpkins(Painter& p) {
    // Point is used here as a pair of centre x and size, not as a position.
    for (auto [x, r] : std::vector<Point>{{130, 90}, {330, 120}, {520, 80}}) {
        for (int k = -1; k <= 1; ++k) {
            // The centre is 0.8 r above y 296, and so is the vertical radius, so pumpkins of
            // different sizes stand on the same line. Three ribs together are 2 r wide.
            p.Ellipse(x + k * r * 0.45, 296 - r * 0.8, r * 0.55, r * 0.8);
            p.Shade(Hex(0xf28a1e), 4);
        }
        // The stem sinks into the fruit: for size 120 it covers 86 to 116 while the pumpkin's top
        // is at 104.
        p.RoundRect(x - 8, 296 - r * 1.75, 16, 30, 5);
        p.Shade(Hex(0x4f8a2c), 3);
    }
}

void Scarecrow(Painter& p) {
    Trunk(p, 180, 620, 160, 24, Hex(0x8a5a2b));
    p.RoundRect(40, 230, 280, 24, 8);
    p.Shade(Hex(0x8a5a2b), 3);
    p.RoundRect(110, 210, 140, 190, 30);
    p.Shade(Hex(0x4f7fc4), 4);
    p.Circle(180, 150, 56);
    p.Shade(Hex(0xf0d9a0), 4);
    p.Polygon({{100, 120}, {180, 30}, {260, 120}});
    p.Shade(Hex(0x6b4a2b), 4);
    p.Smile(180, 160, 40, 10);
}

void Willow(Painter& p) {
    Trunk(p, 280, 630, 260, 70, Hex(0x7a5a3a));
    p.Blob({{60, 420}, {90, 170}, {280, 80}, {470, 170}, {500, 420}, {280, 360}});
    p.Shade(Hex(0x7fbf5a), 5);
    for (int k = 0; k < 9; ++k) {
        const double x = 90 + k * 48;
        // The nine strands begin at y 240, inside the crown, and hang to 500, below its lower
        // edge, so they must be painted after it.
        p.Curve({{x, 240}, {x - 10, 380}, {x + 4, 500}});
        p.Stroke(Hex(0x5f9f44), 10);
    }
}

void Reeds(Painter& p) {
    for (int k = 0; k < 7; ++k) {
        const double x = 50 + k * 50;
        p.Curve({{x, 300}, {x + 10, 140}, {x - 6, 40 + (k % 3) * 20}});
        p.Stroke(Hex(0x4f8a3c), 9);
        // Stems 0, 2, 4 and 6 carry a head. Its offset uses the same k % 3 term as the stem's tip,
        // so it sits 50 pixels below the tip at each height.
        if (k % 2 == 0) {
            p.RoundRect(x + 2, 90.0 + (k % 3) * 20, 18, 60, 9);
            p.Shade(Hex(0x7a4a25), 3);
        }
    }
}

void JungleTree(Painter& p) {
    p.Curve({{280, 760}, {260, 520}, {300, 300}, {290, 200}});
    // A 54 pixel ink stroke under a 44 pixel coloured one leaves a 5 pixel outline on each side;
    // both curves must keep the same points.
    p.Stroke(Painter::Ink(), 54);
    p.Curve({{280, 760}, {260, 520}, {300, 300}, {290, 200}});
    p.Stroke(Hex(0x8a6a3f), 44);
    for (int k = 0; k < 7; ++k) {
        // Seven angles, 30 degrees apart, from -180 to 0. With y growing downwards this is the
        // upper half circle, so the leaves go from left over the top to right.
        const double a = -M_PI + k * M_PI / 6;
        // The extra 90 lowers the tips: the outer ones end at y 290, below the crown at 200, while
        // the middle one still rises to 140.
        const double tx = 290 + 250 * std::cos(a), ty = 200 + 150 * std::sin(a) + 90;
        p.Blob({{290, 196},
                {(290 + tx) / 2, (200 + ty) / 2 - 40},
                {tx, ty},
                {(290 + tx) / 2, (200 + ty) / 2 + 10}});
        p.Shade(Mix(Hex(0x2f9a4a), Hex(0x1f6a34), (k % 2) * 0.5), 4);
    }
}

void BigFern(Painter& p) {
    for (int s : {-1, 1})
        for (int k = 0; k < 4; ++k) {
            // Both sides mirror about x 210. The last frond reaches 188 pixels out, to 22 and 398,
            // and so stays inside the 420 pixel picture.
            p.Blob({{210, 320},
                    {210.0 + s * (60 + k * 30), 160.0 + k * 30},
                    {210.0 + s * (140 + k * 16), 210.0 + k * 24}});
            p.Shade(Mix(Hex(0x3faa55), Hex(0x22703a), k * 0.25), 4);
        }
}

void Toadstool(Painter& p, double w, double h, Color cap) {
    // All positions are fractions of the given size, so one function serves both toadstools. The
    // stem starts at 45% of the height, above the cap's lower edge at 52%, and the cap painted
    // later hides its top.
    p.RoundRect(w * 0.4, h * 0.45, w * 0.2, h * 0.55 - 6, w * 0.08);
    p.Shade(Hex(0xf4ead2), 4);
    p.Blob({{w * 0.06, h * 0.52},
            {w * 0.16, h * 0.2},
            {w * 0.5, h * 0.06},
            {w * 0.84, h * 0.2},
            {w * 0.94, h * 0.52}});
    p.Shade(cap, 5);
    // Spot positions are fractions of width and height, multiplied out below.
    for (auto [x, y] : std::vector<Point>{{0.3, 0.3}, {0.55, 0.2}, {0.7, 0.38}, {0.42, 0.42}}) {
        p.Circle(w * x, h * y, w * 0.05);
        p.Fill(Hex(0xffffff, 0.9));
    }
}

// A patch of mud that marks a slow zone, and the water of a ford.
void Mud(Painter& p) {
    p.Blob({{10, 50}, {30, 20}, {128, 12}, {226, 20}, {246, 50}, {128, 58}});
    p.Shade(Hex(0x6b4a2b), 3);
    for (auto [x, y] : std::vector<Point>{{70, 30}, {150, 26}, {200, 38}}) {
        p.Ellipse(x, y, 16, 5);
        p.Fill(Hex(0x8a6a4a));
    }
}

void FordWater(Painter& p) {
    cairo_rectangle(p.Cr(), 0, 30, 384, 130);
    // The colours are partly transparent, so whatever is drawn behind the water shows through.
    p.LinearFill(0, 30, 0, 160, {{0, Hex(0x5ccdf0, 0.85)}, {1, Hex(0x1f7fbf, 0.9)}});
    std::vector<Point> crest;
    // Thirteen points 32 apart span the 384 pixel width. Both ends have even indices and y 36, so
    // repeated pieces join at the crest.
    for (int i = 0; i <= 12; ++i) crest.push_back({i * 32.0, 30 + (i % 2 ? -8.0 : 6.0)});
    p.Curve(crest);
    p.Stroke(Hex(0xffffff, 0.9), 7);
}

// The name becomes part of the tileset's path and has to match the area names in the Background
// calls. The table has static lifetime, which the tileset callbacks rely on because they keep
// pointers into it.
const Look kLooks[] = {
    {"house",
     Hex(0x5fbf45),
     Hex(0xa8723f),
     Hex(0x7d5a3c),
     Hex(0xa8723f),
     Hex(0xc58a52),
     Top::Grass,
     Hex(0xff6fa8),
     {Thing::Tuft, Thing::Daisy, Thing::Tuft, Thing::Flower, Thing::Pebbles, Thing::Mushroom}},
    {"hatclouds",
     Hex(0xfff4fa),
     Hex(0xe8d7f2),
     Hex(0xc9b3e0),
     Hex(0xf2e6fa),
     Hex(0xd8a8e8),
     Top::Cloud,
     Hex(0xffb3d9),
     {Thing::Puff, Thing::Flower, Thing::Puff, Thing::Daisy, Thing::Puff, Thing::Berry}},
    {"pinewood",
     Hex(0x3f9a4f),
     Hex(0x7a5a3c),
     Hex(0x5a4636),
     Hex(0x7a5a3c),
     Hex(0x9c7047),
     Top::Moss,
     Hex(0xb84a4a),
     {Thing::Pinecone, Thing::Mushroom, Thing::Fern, Thing::Tuft, Thing::Pebbles, Thing::Berry}},
    {"pumpkin",
     Hex(0x8fbf3f),
     Hex(0x9a5f34),
     Hex(0x74462a),
     Hex(0x9a5f34),
     Hex(0xb9874f),
     Top::Grass,
     Hex(0xffc83a),
     {Thing::Pumpkin, Thing::Tuft, Thing::Tuft, Thing::Flower, Thing::Pumpkin, Thing::Pebbles}},
    {"river",
     Hex(0x6fcf5a),
     Hex(0x8f7a52),
     Hex(0x6a604c),
     Hex(0x8f7a52),
     Hex(0xa88a5c),
     Top::Grass,
     Hex(0x8fb8ff),
     {Thing::Reed, Thing::Flower, Thing::Tuft, Thing::Daisy, Thing::Pebbles, Thing::Reed}},
    {"island",
     Hex(0x2fae5a),
     Hex(0xc8744a),
     Hex(0x8a5a44),
     Hex(0xc8744a),
     Hex(0xb08050),
     Top::Grass,
     Hex(0xff5f7f),
     {Thing::Fern, Thing::Shell, Thing::Tuft, Thing::Flower, Thing::Pebbles, Thing::Berry}},
    {"islandhat",
     Hex(0x3fbfa8),
     Hex(0x7a5aa0),
     Hex(0x5a4280),
     Hex(0x7a5aa0),
     Hex(0xa07ac0),
     Top::Moss,
     Hex(0xff7ab8),
     {Thing::Mushroom, Thing::Fern, Thing::Tuft, Thing::Flower, Thing::Mushroom, Thing::Pebbles}},
};

std::string Background(const char* look, const char* picture) {
    return std::string("backgrounds/") + look + "/" + picture + ".png";
}

}  // namespace

void BuildTrackLooks(Library& lib) {
    for (const Look& look : kLooks) {
        // Points at the table element itself. Looping over copies instead would leave the callback
        // with a dangling pointer if it runs after the loop.
        const Look* l = &look;
        // The size is 8 x 4 cells of 128 pixels, the grid hard-coded in Tileset.
        lib.AddTexture(std::string("tiles/") + look.name + "/tileset.png", 1024, 512,
                       [l](Painter& p) { Tileset(p, *l); });
    }
    lib.AddTexture("tiles/mud.png", 256, 64, Mud);
    lib.AddTexture("tiles/ford-water.png", 384, 160, FordWater);

    lib.AddTexture(Background("house", "clouds"), 1024, 320, [](Painter& p) { Clouds(p, Hex(0xb8dcf5)); });
    lib.AddTexture(Background("house", "hills"), 2048, 400,
                   [](Painter& p) { Hills(p, Hex(0x9ad46a), Hex(0x6cbf4e)); });
    lib.AddTexture(Background("house", "tree"), 512, 700, [](Painter& p) { RoundTree(p, Hex(0x4faa45)); });
    lib.AddTexture(Background("house", "cottage"), 700, 560, Cottage);

    lib.AddTexture(Background("hatclouds", "clouds"), 1024, 320,
                   [](Painter& p) { Clouds(p, Hex(0xf5c8e6)); });
    // Mountains sets its base line at 520, the height given here; a taller picture would show an
    // empty strip below the ranges.
    lib.AddTexture(Background("hatclouds", "mountains"), 2048, 520,
                   [](Painter& p) { Mountains(p, Hex(0xb9a6d9), true); });
    lib.AddTexture(Background("hatclouds", "puff"), 800, 360, Puff);

    lib.AddTexture(Background("pinewood", "clouds"), 1024, 320, [](Painter& p) { Clouds(p, Hex(0xb8cfd8)); });
    lib.AddTexture(Background("pinewood", "mountains"), 2048, 520,
                   [](Painter& p) { Mountains(p, Hex(0x6f8fa0), true); });
    // The tree is scaled by the numbers passed inside the callback, not by the picture size, so
    // both pairs must be changed together. The same holds for the toadstools.
    lib.AddTexture(Background("pinewood", "pine"), 420, 760,
                   [](Painter& p) { Pine(p, 420, 760, Hex(0x2f7a45)); });
    lib.AddTexture(Background("pinewood", "pine-small"), 300, 480,
                   [](Painter& p) { Pine(p, 300, 480, Hex(0x3f8f50)); });

    lib.AddTexture(Background("pumpkin", "clouds"), 1024, 320, [](Painter& p) { Clouds(p, Hex(0xf5d8b0)); });
    lib.AddTexture(Background("pumpkin", "hills"), 2048, 400,
                   [](Painter& p) { Hills(p, Hex(0xc8b45a), Hex(0xa89a3f)); });
    lib.AddTexture(Background("pumpkin", "pumpkins"), 640, 300, Pumpkins);
    lib.AddTexture(Background("pumpkin", "scarecrow"), 360, 620, Scarecrow);

    lib.AddTexture(Background("river", "clouds"), 1024, 320, [](Painter& p) { Clouds(p, Hex(0xb8dcf5)); });
    lib.AddTexture(Background("river", "mountains"), 2048, 520,
                   [](Painter& p) { Mountains(p, Hex(0x7f9fb8), true); });
    lib.AddTexture(Background("river", "river"), 1024, 200,
                   [](Painter& p) { Water(p, Hex(0x6fd0e8), Hex(0x2f8fb0)); });
    lib.AddTexture(Background("river", "willow"), 560, 640, Willow);
    lib.AddTexture(Background("river", "reeds"), 400, 300, Reeds);

    lib.AddTexture(Background("island", "clouds"), 1024, 320, [](Painter& p) { Clouds(p, Hex(0xb8e4f0)); });
    lib.AddTexture(Background("island", "volcano"), 2048, 560, Volcano);
    lib.AddTexture(Background("island", "sea"), 1024, 200,
                   [](Painter& p) { Water(p, Hex(0x3fd0d8), Hex(0x16809c)); });
    lib.AddTexture(Background("island", "jungle-tree"), 560, 760, JungleTree);
    lib.AddTexture(Background("island", "fern"), 420, 320, BigFern);

    lib.AddTexture(Background("islandhat", "clouds"), 1024, 320,
                   [](Painter& p) { Clouds(p, Hex(0xd8c8f5)); });
    lib.AddTexture(Background("islandhat", "sea"), 1024, 200,
                   [](Painter& p) { Water(p, Hex(0x5fb8f0), Hex(0x2a5fb0)); });
    lib.AddTexture(Background("islandhat", "hills"), 2048, 400,
                   [](Painter& p) { Hills(p, Hex(0x6fcfb8), Hex(0x3fa890)); });
    lib.AddTexture(Background("islandhat", "toadstool"), 480, 600,
                   [](Painter& p) { Toadstool(p, 480, 600, Hex(0xe84a6a)); });
    lib.AddTexture(Background("islandhat", "toadstool-small"), 320, 360,
                   [](Painter& p) { Toadstool(p, 320, 360, Hex(0x9a6ae8)); });
}

}  // namespace Vesk::art
