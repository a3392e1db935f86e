// Sheets whose cells the game cuts by fixed fractions: markers, menu items, kitchen icons, medals,
// tent parts, the character panel's badges, the podium, and a few whole pictures.
#include <algorithm>
#include <cmath>
#include <functional>

#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {

// BuildSheets hands the library a name, a pixel size and a painting callback for each sheet.
// Inside most callbacks, Cell turns sheet fractions into a clipped pixel rectangle and passes its
// centre and size to a small drawing helper, so the helpers know nothing of where they land.
// Pictures are built from back to front: what is painted later covers what came before, so the
// order of calls is part of each drawing. The fractions are a contract with whoever cuts the
// sheet; moving a cell here means moving it there too.
const Color kGold = Hex(0xffc83a), kSky = Hex(0x7fd3ff);

// Runs `draw(cx, cy, w, h)` clipped to the cell (fractions of the sheet).
void Cell(Painter& p, double sheetW, double sheetH, double fx, double fy, double fw, double fh,
          const std::function<void(double, double, double, double)>& draw) {
    // Fractions become pixels here: the cell at 0.375, 0.25 with size 0.125 on a 1024 sheet starts
    // at 384, 256, is 128 wide and hands `draw` the centre 448, 320.
    const double x = fx * sheetW, y = fy * sheetH, w = fw * sheetW, h = fh * sheetH;
    p.Save();
    cairo_rectangle(p.Cr(), x, y, w, h);
    // A cairo clip can only shrink, so it must be undone by the Restore below. If it stayed, the
    // next cell would be cut against this one and, lying elsewhere, would come out blank.
    cairo_clip(p.Cr());
    draw(x + w / 2, y + h / 2, w, h);
    p.Restore();
}

void Marker(Painter& p, double cx, double cy, double s, Color c) {
    p.Blob({{cx, cy + s * 0.45},
            {cx - s * 0.3, cy},
            {cx - s * 0.32, cy - s * 0.28},
            {cx, cy - s * 0.44},
            {cx + s * 0.32, cy - s * 0.28},
            {cx + s * 0.3, cy}});
    p.Shade(c);
    p.Circle(cx, cy - s * 0.16, s * 0.13);
    p.Shade(Hex(0xffffff), 3);
}

// The glow fades to zero alpha exactly at radius `r`, so it may touch the sides of its cell
// without showing a cut edge. The rays stop at 0.95 r for the same reason.
void Halo(Painter& p, double cx, double cy, double r, Color c) {
    p.Circle(cx, cy, r);
    p.RadialFill(cx, cy, r, {{0, WithAlpha(c, 0.9)}, {0.55, WithAlpha(c, 0.55)}, {1, WithAlpha(c, 0)}});
    for (int k = 0; k < 12; ++k) {
        // Each ray starts again from the unrotated state. Without the Save and Restore the angles
        // would add up, and the third ray would stand at 90 degrees instead of 60.
        p.Save();
        p.Translate(cx, cy);
        p.Rotate(k * 30);
        p.Polygon({{r * 0.35, -r * 0.05}, {r * 0.95, 0}, {r * 0.35, r * 0.05}});
        p.Fill(WithAlpha(Hex(0xffffff), 0.5));
        p.Restore();
    }
}

// White disc first, then three coloured wedges, then the outline. The wedges reach the full
// radius, so they would paint over the inner half of the outline if it were stroked before them.
void Ball(Painter& p, double cx, double cy, double r) {
    p.Circle(cx, cy, r);
    p.Shade(Hex(0xffffff), 0);
    for (int k = 0; k < 3; ++k) {
        p.Save();
        p.Translate(cx, cy);
        p.Rotate(k * 120);
        // cairo_arc joins itself to a current point if there is one, so the path is emptied first
        // to keep a stray line out of the wedge.
        cairo_new_path(p.Cr());
        // The wedge spans 1.1 radians, about 63 degrees. With the wedges 120 degrees apart, some
        // 57 degrees of white stay visible between neighbours.
        cairo_arc(p.Cr(), 0, 0, r, -0.55, 0.55);
        cairo_line_to(p.Cr(), 0, 0);
        cairo_close_path(p.Cr());
        p.Fill(k == 0 ? Hex(0xe8403a) : (k == 1 ? Hex(0x2f8fe0) : Hex(0xffd23a)));
        p.Restore();
    }
    p.Circle(cx, cy, r);
    p.Stroke(Painter::Ink(), Painter::kOutline);
    p.Gloss(cx - r * 0.35, cy - r * 0.4, r * 0.3, r * 0.18, 0.6);
}

void Gem(Painter& p, double cx, double cy, double r, Color c) {
    p.Polygon({{cx - r * 0.9, cy - r * 0.3},
               {cx - r * 0.5, cy - r * 0.8},
               {cx + r * 0.5, cy - r * 0.8},
               {cx + r * 0.9, cy - r * 0.3},
               {cx, cy + r}});
    p.Shade(c);
    // A paler facet laid over the stone. It is translucent white and not a colour of its own, so
    // it suits any `c`.
    p.Polygon({{cx - r * 0.5, cy - r * 0.3},
               {cx, cy - r * 0.75},
               {cx + r * 0.5, cy - r * 0.3},
               {cx, cy + r * 0.6}});
    p.Fill(WithAlpha(Hex(0xffffff), 0.3));
}

// The parts overlap on purpose: the stem starts at 0.2 r, above the cup's lowest point at 0.25 r,
// and runs to 0.6 r, past the top of the base at 0.55 r. Moving one of them alone can open a gap.
void Trophy(Painter& p, double cx, double cy, double r) {
    p.Blob({{cx - r * 0.7, cy - r * 0.8},
            {cx + r * 0.7, cy - r * 0.8},
            {cx + r * 0.5, cy},
            {cx, cy + r * 0.25},
            {cx - r * 0.5, cy}});
    p.Shade(kGold);
    p.RoundRect(cx - r * 0.12, cy + r * 0.2, r * 0.24, r * 0.4, 3);
    p.Shade(kGold);
    p.RoundRect(cx - r * 0.5, cy + r * 0.55, r, r * 0.3, 6);
    p.Shade(Hex(0x8a5a2b));
    p.Star(cx, cy - r * 0.38, r * 0.28, r * 0.12, 5);
    p.Shade(Hex(0xffffff), 2);
}

// The six tent parts: canvas left, canvas right, pole, flag, door flap, pegs and ropes.
void TentPart(Painter& p, int part, double cx, double cy, double s, bool grey) {
    auto col = [grey](Color c) {
        if (!grey) return c;
        // Weighted brightness; the weights add up to 1, so white stays white and black stays
        // black. The canvas orange 232, 116, 58 becomes a grey of about 144. Alpha is passed
        // through unchanged.
        const double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
        return Color{l, l, l, c.a};
    };
    // The two canvas halves mirror each other about `cx`, and each reaches 0.1 s past it, so they
    // overlap when set on the same centre.
    switch (part) {
        case 0:
            p.Polygon({{cx - s * 0.42, cy + s * 0.38},
                       {cx + s * 0.1, cy - s * 0.4},
                       {cx + s * 0.1, cy + s * 0.38}});
            p.Shade(col(Hex(0xe8743a)));
            break;
        case 1:
            p.Polygon({{cx + s * 0.42, cy + s * 0.38},
                       {cx - s * 0.1, cy - s * 0.4},
                       {cx - s * 0.1, cy + s * 0.38}});
            p.Shade(col(Hex(0xd65f2a)));
            break;
        case 2:
            p.RoundRect(cx - s * 0.05, cy - s * 0.42, s * 0.1, s * 0.84, s * 0.04);
            p.Shade(col(Hex(0xa0673a)));
            break;
        case 3:
            p.Blob({{cx - s * 0.3, cy - s * 0.3},
                    {cx + s * 0.1, cy - s * 0.2},
                    {cx + s * 0.38, cy - s * 0.28},
                    {cx + s * 0.32, cy + s * 0.05},
                    {cx - s * 0.3, cy + s * 0.1}});
            p.Shade(col(Hex(0xffe24a)));
            // The stick is stroked after the cloth and is wide enough, from 0.345 s to 0.295 s
            // left of the centre, to cover the cloth's edge at 0.3 s.
            p.Curve({{cx - s * 0.32, cy - s * 0.35}, {cx - s * 0.32, cy + s * 0.42}});
            p.Stroke(col(Hex(0x6b3d1d)), s * 0.05);
            break;
        case 4:
            p.Polygon({{cx - s * 0.25, cy + s * 0.4}, {cx, cy - s * 0.35}, {cx + s * 0.25, cy + s * 0.4}});
            p.Shade(col(Hex(0x3f9d4b)));
            break;
        default:
            // The step of 2 skips zero, which gives one peg on each side at 0.25 s. The rope below
            // starts and ends on the middle of their top edges, so both must move together.
            for (int k = -1; k <= 1; k += 2) {
                p.Polygon({{cx + k * s * 0.25 - s * 0.05, cy - s * 0.1},
                           {cx + k * s * 0.25 + s * 0.05, cy - s * 0.1},
                           {cx + k * s * 0.25, cy + s * 0.38}});
                p.Shade(col(Hex(0xc9a06a)));
            }
            p.Curve({{cx - s * 0.25, cy - s * 0.1}, {cx, cy - s * 0.38}, {cx + s * 0.25, cy - s * 0.1}});
            p.Stroke(col(Hex(0xf3e3c0)), s * 0.04);
            break;
    }
}

// `icon` runs at once, after the disc, so it lands on top of it and may capture its surroundings
// by reference.
void Badge(Painter& p, double cx, double cy, double r, Color c, const std::function<void()>& icon) {
    p.Circle(cx, cy, r);
    p.Shade(c, 5);
    icon();
}

void Lock(Painter& p, double cx, double cy, double s, Color body) {
    cairo_new_path(p.Cr());
    // Angles from pi to 2 pi give the upper half circle, as y grows downwards in cairo. The arc is
    // built for each stroke: ink at 0.16 s, then grey at 0.08 s, which leaves a rim of 0.04 s on
    // both sides. Its ends lie on the top edge of the body, which is drawn later and covers them.
    cairo_arc(p.Cr(), cx, cy - s * 0.1, s * 0.24, M_PI, 2 * M_PI);
    p.Stroke(Painter::Ink(), s * 0.16);
    cairo_new_path(p.Cr());
    cairo_arc(p.Cr(), cx, cy - s * 0.1, s * 0.24, M_PI, 2 * M_PI);
    p.Stroke(Hex(0xcfd8e3), s * 0.08);
    p.RoundRect(cx - s * 0.36, cy - s * 0.1, s * 0.72, s * 0.5, s * 0.1);
    p.Shade(body, 4);
    p.Circle(cx, cy + s * 0.12, s * 0.07);
    p.Fill(Painter::Ink());
}

// The HUD's basket, fuller the more it carries: `fill` 0 (empty) to 3 (heaped).
void HudBasket(Painter& p, double cx, double cy, double w, int fill) {
    const double s = w / 170;
    const int shown[] = {0, 2, 4, 7};
    // The clamp keeps the index inside the table for any `fill`. The counts end at full rows: 4
    // fills the bottom row, and 7 adds two above it and one on top.
    const int n = shown[std::clamp(fill, 0, 3)];
    // Ingredients behind the rim, piling up in rows.
    for (int k = 0; k < n; ++k) {
        // Items 0 to 3 sit at x -36, -12, 12 and 36, items 4 and 5 at -12 and 12, and item 6 at 0,
        // so each row is centred over the one below. Item 5, for example, is in row 1 at x 12 and
        // 44 units above the centre.
        const int row = k < 4 ? 0 : (k < 6 ? 1 : 2);
        const int inRow = row == 0 ? k : (row == 1 ? k - 4 : 0);
        const double x = row == 0 ? -36 + inRow * 24 : (row == 1 ? -12 + inRow * 24 : 0);
        DrawIngredient(p, k % 4, cx + x * s, cy - (26 + row * 18) * s, 18 * s);
    }
    DrawBasketHandle(p, cx, cy, s);
    DrawBasketBody(p, cx, cy, s, false);
    // A full basket shines.
    if (fill == 3) p.Star(cx + 52 * s, cy - 52 * s, 16 * s, 6 * s, 4), p.Shade(Hex(0xfff27a), 2 * s);
}

// A postage stamp: a white perforated edge around a cream field.
void StampFrame(Painter& p, double w, double h) {
    // Holes 28 pixels wide every 40 pixels leave teeth of 12 between them. Their centres lie on
    // the paper's edges, at 4 and at w - 8 or h - 8, so half of each hole bites into the paper.
    const double r = 14, step = 40;
    p.RoundRect(6, 10, w - 12, h - 12, 6);
    p.Fill(WithAlpha(Painter::Ink(), 0.3));
    p.RoundRect(4, 4, w - 12, h - 12, 6);
    p.Fill(Hex(0xfffdf6));
    cairo_save(p.Cr());
    // CLEAR erases paper and shadow alike, so the notches are truly transparent. The operator has
    // to be restored before the field is painted, or that would erase as well.
    cairo_set_operator(p.Cr(), CAIRO_OPERATOR_CLEAR);
    for (double x = 4 + step / 2; x < w - 8; x += step) {
        p.Circle(x, 4, r);
        cairo_fill(p.Cr());
        p.Circle(x, h - 8, r);
        cairo_fill(p.Cr());
    }
    for (double y = 4 + step / 2; y < h - 8; y += step) {
        p.Circle(4, y, r);
        cairo_fill(p.Cr());
        p.Circle(w - 8, y, r);
        cairo_fill(p.Cr());
    }
    cairo_restore(p.Cr());
    p.RoundRect(40, 40, w - 88, h - 88, 10);
    p.Shade(Hex(0xbfe6ff), 4);
    // The ground band ends level with the field: for a height of 640 it starts at 396.8 and is
    // 195.2 high, which ends at 592, as does 40 plus 552.
    p.RoundRect(40, h * 0.62, w - 88, h * 0.38 - 48, 10);
    p.Fill(WithAlpha(Hex(0x7fc36a), 0.8));
}

}  // namespace

void BuildSheets(Library& lib) {
    // Runner markers: 0.125-wide cells of an 8 x 8 sheet; the top row holds the HUD's basket from
    // empty to heaped (under 10, 10, 20 and 30 carried).
    lib.AddTexture("items.png", 1024, 1024, [](Painter& p) {
        for (int fill = 0; fill < 4; ++fill)
            Cell(p, 1024, 1024, fill * 0.125, 0, 0.125, 0.125,
                 [&, fill](double cx, double cy, double w, double) {
                     HudBasket(p, cx, cy + w * 0.06, w * 0.92, fill);
                 });
        // The four cells form a block of two by two, in columns 3 and 4 and rows 2 and 3 counted
        // from zero.
        const std::pair<std::pair<double, double>, Color> markers[] = {{{0.375, 0.25}, Hex(0x4fc34a)},
                                                                       {{0.5, 0.375}, Hex(0xe8403a)},
                                                                       {{0.375, 0.375}, Hex(0x2f8fe0)},
                                                                       {{0.5, 0.25}, Hex(0xffd23a)}};
        for (const auto& [at, c] : markers)
            Cell(p, 1024, 1024, at.first, at.second, 0.125, 0.125,
                 [&, c](double cx, double cy, double w, double) { Marker(p, cx, cy, w * 0.9, c); });
    });
    // The character buttons' picture: a postage stamp that the portrait sits on.
    lib.AddTexture("stamps/frame.png", 560, 640, [](Painter& p) { StampFrame(p, 560, 640); });
    lib.AddTexture("menu-items.png", 1024, 1024, [](Painter& p) {
        Cell(p, 1024, 1024, 0.375, 0.875, 0.125, 0.125,
             [&](double cx, double cy, double w, double) { Ball(p, cx, cy, w * 0.42); });
        // This cell is off the 128 grid: it starts at pixel 705, 449 and is just under 62 wide.
        // The halo's radius is half of that, so it fills the cell.
        Cell(p, 1024, 1024, 0.688476563, 0.438476563, 0.060423438, 0.060423438,
             [&](double cx, double cy, double w, double) { Halo(p, cx, cy, w * 0.5, Hex(0xfff27a)); });
        // A patch of flat sky colour around the sky cell.
        cairo_rectangle(p.Cr(), 0.98 * 1024, 0.455 * 1024, 0.02 * 1024, 0.02 * 1024);
        p.Fill(kSky);
    });
    // 16 x 7 cells of 128.
    lib.AddTexture("kitchen-items.png", 2048, 896, [](Painter& p) {
        // Takes the cell's corner and passes on only the width, since 2048 / 16 and 896 / 7 both
        // give 128. A corner of 0.8125, 0.857142857 is therefore column 13, row 6, counted from
        // zero.
        auto at = [&](double fx, double fy, const std::function<void(double, double, double)>& draw) {
            Cell(p, 2048, 896, fx, fy, 0.0625, 0.142857143,
                 [&](double cx, double cy, double w, double) { draw(cx, cy, w); });
        };
        at(0.9375, 0,
           [&](double cx, double cy, double w) { DrawJar(p, cx, cy + w * 0.05, w * 0.38, Hex(0xd8283d)); });
        at(0.9375, 0.142857143,
           [&](double cx, double cy, double w) { DrawBasket(p, cx, cy + w * 0.1, w / 170); });
        at(0.9375, 0.285714286,
           [&](double cx, double cy, double w) { DrawIngredient(p, 0, cx, cy, w * 0.36); });
        at(0.9375, 0.428571429,
           [&](double cx, double cy, double w) { Gem(p, cx, cy, w * 0.38, Hex(0x2fc46a)); });
        at(0.9375, 0.857142858,
           [&](double cx, double cy, double w) { Gem(p, cx, cy, w * 0.38, Hex(0xe8203a)); });
        at(0.8125, 0.857142857, [&](double cx, double cy, double w) {
            p.RoundRect(cx - w * 0.38, cy - w * 0.3, w * 0.76, w * 0.6, 8);
            p.Shade(Hex(0xf3d38b));
            p.Curve({{cx - w * 0.3, cy + w * 0.15},
                     {cx - w * 0.05, cy - w * 0.1},
                     {cx + w * 0.25, cy - w * 0.15}});
            p.Stroke(Hex(0xe8403a), 5);
        });
        at(0.75, 0.857142857, [&](double cx, double cy, double w) { Trophy(p, cx, cy, w * 0.42); });
        at(0.3125, 0.714285714, [&](double cx, double cy, double w) {
            p.Circle(cx, cy, w * 0.36);
            p.Shade(kGold);
            p.Star(cx, cy, w * 0.2, w * 0.09, 5);
            p.Shade(Hex(0xfff3b0), 3);
        });
        // Ticks and crosses for the price buttons.
        at(0, 0, [&](double cx, double cy, double w) {
            p.Curve({{cx - w * 0.3, cy}, {cx - w * 0.08, cy + w * 0.22}, {cx + w * 0.32, cy - w * 0.25}});
            // Ink at 22 under colour at 12 leaves a 5 pixel rim on each side.
            p.Stroke(Painter::Ink(), 22);
            p.Curve({{cx - w * 0.3, cy}, {cx - w * 0.08, cy + w * 0.22}, {cx + w * 0.32, cy - w * 0.25}});
            p.Stroke(Hex(0x4fc34a), 12);
        });
        at(0.0625, 0, [&](double cx, double cy, double w) {
            // Each bar gets its ink and its red before the next begins, so the second bar's rim
            // runs across the first one and the cross reads as two crossed strips.
            for (int s : {-1, 1}) {
                p.Curve({{cx - w * 0.25, cy - s * w * 0.25}, {cx + w * 0.25, cy + s * w * 0.25}});
                p.Stroke(Painter::Ink(), 22);
                p.Curve({{cx - w * 0.25, cy - s * w * 0.25}, {cx + w * 0.25, cy + s * w * 0.25}});
                p.Stroke(Hex(0xe8403a), 12);
            }
        });
    });
    // The ingredient a track places: cells of 4/21 of the width.
    lib.AddTexture("ingredients.png", 672, 128, [](Painter& p) {
        // 4/21 of 672 is 128, so the cells are square; five of them take 640 pixels and the last
        // 32 stay empty.
        for (int k = 0; k < 5; ++k)
            Cell(p, 672, 128, k * 4.0 / 21, 0, 4.0 / 21, 1, [&, k](double cx, double cy, double w, double) {
                DrawIngredient(p, k, cx, cy + 4, w * 0.38);
            });
    });
    // Tent parts, 3 x 2 cells; the cell of each part is where the race and the map look for it.
    struct Part {
        // Top left corner of the cell as fractions of the sheet; `part` is the number TentPart
        // switches on.
        double x, y;
        int part;
    };
    // The two layouts agree only on part 2. Part 0, for example, is at the bottom left for the
    // race but at the top middle for the map, so the lists can't be merged.
    const std::vector<Part> raceCells = {{0, 0.5, 0},  {0.33, 0, 1},   {0, 0, 2},
                                         {0.66, 0, 3}, {0.66, 0.5, 4}, {0.33, 0.5, 5}};
    const std::vector<Part> mapCells = {{0.33, 0, 0}, {0.66, 0, 1},   {0, 0, 2},
                                        {0, 0.5, 3},  {0.33, 0.5, 4}, {0.66, 0.5, 5}};
    lib.AddTexture("tent.png", 384, 256, [raceCells](Painter& p) {
        // The callback owns a copy of the list, so it doesn't depend on this function's locals.
        // Parts are scaled by the cell's height, 128, as the width is only 126.72.
        for (const auto& c : raceCells)
            Cell(p, 384, 256, c.x, c.y, 0.33, 0.5, [&](double cx, double cy, double, double h) {
                TentPart(p, c.part, cx, cy, h * 0.9, false);
            });
    });
    for (bool grey : {false, true})
        lib.AddTexture(
            grey ? "tent-map-grey.png" : "tent-map-color.png", 384, 256, [mapCells, grey](Painter& p) {
                // Both sheets walk the same list, so a part has the same place and shape in colour
                // and in grey.
                for (const auto& c : mapCells)
                    Cell(p, 384, 256, c.x, c.y, 0.33, 0.5, [&](double cx, double cy, double, double h) {
                        TentPart(p, c.part, cx, cy, h * 0.9, grey);
                    });
            });
    // Character panel: unlock badges, locks and the name plate.
    lib.AddTexture("character-selection.png", 1024, 1024, [](Painter& p) {
        const double S = 1024;
        auto badge = [&](double fx, double fw, Color c,
                         const std::function<void(double, double, double)>& icon) {
            // The disc's radius is 0.42 of the cell's width, while the icon gets the full width,
            // so icon sizes are fractions of the cell and not of the disc.
            Cell(p, S, S, fx, 0.5, fw, 0.125, [&](double cx, double cy, double w, double) {
                Badge(p, cx, cy, w * 0.42, c, [&] { icon(cx, cy, w); });
            });
        };
        badge(0.6875, 0.124, Hex(0xff9a2f),
              [&](double cx, double cy, double w) { DrawJar(p, cx, cy + 4, w * 0.25, Hex(0xd8283d)); });
        badge(0.8125, 0.124, Hex(0x2f9be0),
              [&](double cx, double cy, double w) { Trophy(p, cx, cy, w * 0.28); });
        badge(0.5625, 0.124, Hex(0x4fc34a), [&](double cx, double cy, double w) {
            p.Circle(cx - w * 0.05, cy - w * 0.05, w * 0.16);
            p.Stroke(Painter::Ink(), 12);
            p.Curve({{cx + w * 0.07, cy + w * 0.07}, {cx + w * 0.2, cy + w * 0.2}});
            p.Stroke(Painter::Ink(), 14);
        });
        badge(0.4375, 0.124, Hex(0x9c6bd6), [&](double cx, double cy, double w) {
            p.RoundRect(cx - w * 0.14, cy - w * 0.22, w * 0.28, w * 0.3, 4);
            p.Shade(Hex(0x2d2f6b));
            p.Ellipse(cx, cy + w * 0.1, w * 0.26, w * 0.06);
            p.Shade(Hex(0x2d2f6b));
        });
        badge(0.3135, 0.12, Hex(0xe8403a),
              [&](double cx, double cy, double w) { Gem(p, cx, cy, w * 0.22, Hex(0xff6f8a)); });
        // Each lock repeats the body colour of one badge above; change the two together. The locks
        // fit around the badges and the name plate: three in the column right of the last badge,
        // two in the row below, on either side of the plate.
        const std::pair<std::pair<double, double>, Color> locks[] = {{{0.9375, 0.5}, Hex(0xff9a2f)},
                                                                     {{0.9375, 0.5625}, Hex(0x2f9be0)},
                                                                     {{0.9375, 0.625}, Hex(0x4fc34a)},
                                                                     {{0.875, 0.626}, Hex(0x9c6bd6)},
                                                                     {{0.5, 0.626}, Hex(0xe8403a)}};
        for (const auto& [at, c] : locks)
            Cell(p, S, S, at.first, at.second, 0.0625, 0.062,
                 [&, c](double cx, double cy, double w, double) { Lock(p, cx, cy, w * 0.9, c); });
        Cell(p, S, S, 0.5625, 0.627, 0.3125, 0.0625, [&](double cx, double cy, double w, double h) {
            // A corner radius of half the height gives round ends. The cream plate is inset by 10
            // pixels at the sides and 6 above and below, which leaves the brown showing as a
            // frame.
            p.RoundRect(cx - w / 2 + 4, cy - h / 2 + 6, w - 8, h - 12, (h - 12) / 2);
            p.Shade(Hex(0xb8773f), 4);
            p.RoundRect(cx - w / 2 + 14, cy - h / 2 + 12, w - 28, h - 24, (h - 24) / 2);
            p.Shade(Hex(0xfff3d6), 0);
        });
    });
    // Podium (top 4/7) and prize table (below it).
    lib.AddTexture("party.png", 1024, 896, [](Painter& p) {
        const double colours[] = {0xcfd8e3, 0xffc83a, 0xd98a4a};
        // From left to right the steps are second, first and third place, so colours, heights and
        // digits must keep the same order. Each step hangs from 500 - h and ends at 500, above the
        // cell's edge at 512.
        const double heights[] = {300, 420, 220};
        for (int k = 0; k < 3; ++k) {
            const double x = 40 + k * 320, h = heights[k];
            p.RoundRect(x, 500 - h, 300, h, 16);
            p.Shade(Hex(static_cast<std::uint32_t>(colours[k])), 6);
            DrawDigit(p, std::to_string(k == 0 ? 2 : (k == 1 ? 1 : 3)), x + 150, 500 - h + 80, 110,
                      Hex(0xffffff));
        }
        // The table lies wholly below the podium's cell.
        for (int k = 0; k < 3; ++k) {
            p.RoundRect(120 + k * 300, 640, 24, 180, 8);
            p.Shade(Hex(0xa0673a));
        }
        // Drawn after the legs, whose tops at 640 disappear behind it, as it reaches down to 656.
        p.RoundRect(60, 600, 904, 56, 20);
        p.Shade(Hex(0xe8403a), 5);
        for (int k = 0; k < 3; ++k) DrawJar(p, 220 + k * 300, 566, 40, Hex(0xd8283d));
    });
    lib.AddTexture("sun.png", 256, 256, [](Painter& p) {
        for (int k = 0; k < 12; ++k) {
            p.Save();
            p.Translate(128, 128);
            p.Rotate(k * 30);
            p.Polygon({{70, -14}, {118, 0}, {70, 14}});
            p.Shade(Hex(0xffb13a), 4);
            p.Restore();
        }
        // The disc's radius of 72 hides the inner ends of the rays, which start at 70. The face
        // has to come after it.
        p.Circle(128, 128, 72);
        p.Shade(Hex(0xffe24a));
        p.Eye(108, 118, 12, 0);
        p.Eye(148, 118, 12, 0);
        p.Smile(128, 146, 40, 16, 6);
    });
    lib.AddTexture("beach-ball.png", 120, 120, [](Painter& p) { Ball(p, 60, 60, 54); });
    lib.AddTexture("splash.png", 1920, 1080, [](Painter& p) {
        DrawScene(p, 0, 0, 1920, 1080, 1);
        p.Circle(1540, 240, 90);
        p.Shade(Hex(0xffe24a), 0);
    });
    // The postcard's three tips: one tap lifts the runner (one arrow), a second one while it
    // rises lifts it again (two arrows), the bolt is the boost button.
    lib.AddTexture("tutorial-items.png", 896, 256, [](Painter& p) {
        // At scale 1 the arrow reaches 60 above and 55 below its centre. At 1.3 and 20 above the
        // middle, it ends 51.5 below the middle, clear of the tap dot that begins at 72.
        auto upArrow = [&p](double cx, double cy, double s) {
            p.Polygon({{cx, cy - 60 * s},
                       {cx + 55 * s, cy},
                       {cx + 22 * s, cy},
                       {cx + 22 * s, cy + 55 * s},
                       {cx - 22 * s, cy + 55 * s},
                       {cx - 22 * s, cy},
                       {cx - 55 * s, cy}});
            p.Shade(Hex(0x5cc46a));
        };
        auto tap = [&p](double cx, double cy) {
            p.Circle(cx, cy, 16);
            p.Shade(Hex(0xfde3b8));
        };
        Cell(p, 896, 256, 0, 0, 0.285714286, 1, [&](double cx, double cy, double, double) {
            upArrow(cx, cy - 20, 1.3);
            tap(cx, cy + 88);
        });
        // The lower arrow's tip reaches 26 above the middle and the upper one ends at 22 above, so
        // they overlap by 4 pixels and the lower one lies on top.
        Cell(p, 896, 256, 0.285714286, 0, 0.285714286, 1, [&](double cx, double cy, double, double) {
            upArrow(cx, cy - 66, 0.8);
            upArrow(cx, cy + 22, 0.8);
            tap(cx - 22, cy + 100);
            tap(cx + 22, cy + 100);
        });
        Cell(p, 896, 256, 0.571428571, 0, 0.285714286, 1, [&](double cx, double cy, double, double) {
            p.Circle(cx, cy, 100);
            p.Shade(Hex(0xf28a2e));
            p.Polygon({{cx + 18, cy - 78},
                       {cx - 42, cy + 10},
                       {cx - 4, cy + 10},
                       {cx - 20, cy + 78},
                       {cx + 44, cy - 14},
                       {cx + 6, cy - 14}});
            p.Shade(Hex(0xffe24a));
        });
    });
}

}  // namespace Vesk::art
