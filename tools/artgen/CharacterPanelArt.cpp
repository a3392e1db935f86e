// The character panel and its unlock pop-up: the selected stamp, the pop-up's band and banner, and
// the banner buttons' cells of the kitchen icon sheet (the hat, the cross and the two button
// backgrounds), drawn over that sheet after its own cells.
#include <cmath>
#include <stdexcept>

#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {

constexpr double kSheetW = 2048, kSheetH = 896;
constexpr double kRow = 0.142857143;

// Runs `draw(x, y, w, h)` clipped to a cell of the icon sheet (fractions of the sheet).
void IconCell(Painter& p, double fx, double fy, double fw, double fh,
              const std::function<void(double, double, double, double)>& draw) {
    const double x = fx * kSheetW, y = fy * kSheetH, w = fw * kSheetW, h = fh * kSheetH;
    p.Save();
    cairo_rectangle(p.Cr(), x, y, w, h);
    cairo_clip(p.Cr());
    draw(x, y, w, h);
    p.Restore();
}

void Hat(Painter& p, double cx, double cy, double s) {
    p.Ellipse(cx, cy + 0.28 * s, 0.46 * s, 0.12 * s);
    p.Shade(Hex(0x5a3a8a));
    p.Polygon({{cx - 0.26 * s, cy + 0.28 * s},
               {cx - 0.2 * s, cy - 0.3 * s},
               {cx + 0.2 * s, cy - 0.3 * s},
               {cx + 0.26 * s, cy + 0.28 * s}});
    p.Shade(Hex(0x6d48a8));
    p.RoundRect(cx - 0.24 * s, cy + 0.1 * s, 0.48 * s, 0.1 * s, 0.03 * s);
    p.Fill(Hex(0xffc83a));
    p.Star(cx, cy - 0.08 * s, 0.11 * s, 0.05 * s, 5);
    p.Shade(Hex(0xffe24a), 2);
}

void Cross(Painter& p, double cx, double cy, double s) {
    for (int k : {-1, 1}) {
        p.Curve({{cx - 0.22 * s, cy - k * 0.22 * s}, {cx + 0.22 * s, cy + k * 0.22 * s}});
        p.Stroke(Painter::Ink(), 0.16 * s);
    }
    for (int k : {-1, 1}) {
        p.Curve({{cx - 0.22 * s, cy - k * 0.22 * s}, {cx + 0.22 * s, cy + k * 0.22 * s}});
        p.Stroke(Hex(0xffffff), 0.08 * s);
    }
}

// A pill-shaped button face with a light top.
void Pill(Painter& p, double x, double y, double w, double h, Color face) {
    p.RoundRect(x + 4, y + 8, w - 8, h - 12, (h - 12) / 2);
    p.Fill(WithAlpha(Painter::Ink(), 0.35));
    p.RoundRect(x + 4, y + 4, w - 8, h - 14, (h - 14) / 2);
    p.Shade(face, 5);
    p.Gloss(x + w / 2, y + h * 0.32, w * 0.4, h * 0.14, 0.35);
}

void IconSheetExtras(Painter& p) {
    IconCell(p, 0.875, 6 * kRow, 0.0625, kRow,
             [&](double x, double y, double w, double h) { Hat(p, x + w / 2, y + h / 2, w * 0.9); });
    IconCell(p, 0.3125, 6 * kRow, 0.0625, kRow,
             [&](double x, double y, double w, double h) { Cross(p, x + w / 2, y + h / 2, w); });
    IconCell(p, 0.75, 5 * kRow, 0.1875, kRow,
             [&](double x, double y, double w, double h) { Pill(p, x, y, w, h, Hex(0x57b846)); });
    IconCell(p, 0.25, 6 * kRow, 0.0625, kRow, [&](double x, double y, double w, double h) {
        p.Circle(x + w / 2, y + h / 2 + 3, w * 0.42);
        p.Fill(WithAlpha(Painter::Ink(), 0.35));
        p.Circle(x + w / 2, y + h / 2, w * 0.42);
        p.Shade(Hex(0xe8403a), 5);
    });
}

// The stamp of the selected character: the stamp's shape with a gold edge and a glow.
void SelectedStamp(Painter& p, double w, double h) {
    p.RoundRect(2, 2, w - 4, h - 4, 18);
    p.Fill(WithAlpha(Hex(0xffd23a), 0.55));
    p.RoundRect(14, 14, w - 28, h - 28, 10);
    p.Shade(Hex(0xfff6d8), 0);
    p.RoundRect(14, 14, w - 28, h - 28, 10);
    p.Stroke(Hex(0xf2a81d), 14);
    p.RoundRect(40, 40, w - 88, h - 88, 10);
    p.Shade(Hex(0xbfe6ff), 4);
    p.RoundRect(40, h * 0.62, w - 88, h * 0.38 - 48, 10);
    p.Fill(WithAlpha(Hex(0x7fc36a), 0.8));
    for (double fx : {0.12, 0.88})
        for (double fy : {0.08, 0.92}) {
            p.Star(w * fx, h * fy, 26, 11, 5);
            p.Shade(Hex(0xffe24a), 3);
        }
}

}  // namespace

void BuildCharacterPanelArt(Library& lib) {
    lib.AddTexture("character-panel/stamp-selected.png", 560, 640,
                   [](Painter& p) { SelectedStamp(p, 560, 640); });
    // The pop-up's band across the middle of the screen.
    lib.AddTexture("character-panel/guard.png", 256, 128, [](Painter& p) {
        p.RoundRect(0, 0, 256, 128, 0);
        p.LinearFill(0, 0, 0, 128, {{0, Hex(0xfff3d6, 0.92)}, {1, Hex(0xf3d9a4, 0.92)}});
        p.RoundRect(0, 6, 256, 6, 0);
        p.Fill(Hex(0xb8773f));
        p.RoundRect(0, 116, 256, 6, 0);
        p.Fill(Hex(0xb8773f));
    });
    // The banner that tells the price or how the character is won.
    lib.AddTexture("character-panel/banner.png", 800, 330, [](Painter& p) {
        p.Polygon({{0, 60}, {80, 60}, {80, 290}, {0, 290}, {44, 175}});
        p.Shade(Hex(0xd2553f), 5);
        p.Polygon({{800, 60}, {720, 60}, {720, 290}, {800, 290}, {756, 175}});
        p.Shade(Hex(0xd2553f), 5);
        p.RoundRect(44, 20, 712, 290, 26);
        p.Shade(Hex(0xfffaf0), 6);
        p.RoundRect(64, 40, 672, 250, 18);
        p.Stroke(WithAlpha(Hex(0xd9b27a), 0.8), 4);
    });
    // The banner buttons' cells join the kitchen's icon sheet.
    for (auto& texture : lib.textures) {
        if (texture.path != "kitchen-items.png") continue;
        if (texture.width != kSheetW || texture.height != kSheetH)
            throw std::runtime_error("kitchen-items.png is no longer 2048 x 896");
        DrawFn own = texture.draw;
        texture.draw = [own](Painter& p) {
            own(p);
            IconSheetExtras(p);
        };
        return;
    }
    throw std::runtime_error("the character panel's icons need kitchen-items.png, which is not drawn");
}

}  // namespace Vesk::art
