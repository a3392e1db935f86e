// The world map's own pictures: medal badges and the new-track halo of the track buttons, the two
// clouds of a change of world, the unlock banner's backdrop, and the area panel's entries and beam.
#include <cmath>

#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {

void Cloud(Painter& p, double w, double h, bool left) {
    // Puffs over a solid core so the screen is covered whole while both clouds meet in the middle.
    const double s = left ? 1 : -1, ox = left ? 0 : w;
    p.RoundRect(w * 0.08, h * 0.1, w * 0.84, h * 0.8, h * 0.3);
    p.Fill(Hex(0xf4f8ff));
    const double puffs[][3] = {{0.12, 0.2, 0.2},  {0.3, 0.12, 0.24},  {0.55, 0.15, 0.22}, {0.8, 0.2, 0.2},
                               {0.12, 0.8, 0.2},  {0.35, 0.88, 0.22}, {0.62, 0.86, 0.24}, {0.86, 0.8, 0.18},
                               {0.08, 0.5, 0.22}, {0.92, 0.5, 0.2},   {0.5, 0.5, 0.4}};
    for (const auto& f : puffs) {
        p.Circle(ox + s * f[0] * w, f[1] * h, f[2] * h);
        p.RadialFill(ox + s * f[0] * w, f[1] * h - f[2] * h * 0.3, f[2] * h * 1.1,
                     {{0, Hex(0xffffff)}, {0.8, Hex(0xeef3fb)}, {1, Hex(0xd9e3f2)}});
    }
}

void AreaIcon(Library& lib, const std::string& name, int theme, bool landmark) {
    lib.AddTexture("map/area-" + name + ".png", 160, 120, [theme, landmark](Painter& p) {
        p.RoundRect(4, 4, 152, 112, 18);
        p.Fill(Hex(0x6b4a2b));
        p.Save();
        p.RoundRect(10, 10, 140, 100, 14);
        cairo_clip(p.Cr());
        DrawScene(p, 10, 10, 140, 100, theme, landmark);
        p.Restore();
        p.RoundRect(10, 10, 140, 100, 14);
        p.Stroke(Painter::Ink(), 4);
    });
}

}  // namespace

void BuildMapArt(Library& lib) {
    // Medals won on a track: the bottom row of three cells (time, ingredients, win).
    lib.AddTexture("map/medal-badges.png", 768, 1024, [](Painter& p) {
        for (int k = 0; k < 3; ++k) DrawMedal(p, 128 + k * 256, 768 + 128, 96, Hex(0xffc93a), k);
    });
    lib.AddTexture("map/new-track-halo.png", 256, 256, [](Painter& p) {
        p.Circle(128, 128, 120);
        p.RadialFill(128, 128, 120,
                     {{0, WithAlpha(Hex(0xfff6a0), 0.9)},
                      {0.55, WithAlpha(Hex(0xffe24a), 0.45)},
                      {1, WithAlpha(Hex(0xffe24a), 0)}});
        for (int k = 0; k < 12; ++k) {
            const double a = k * M_PI / 6, b = a + 0.12;
            p.Polygon({{128, 128},
                       {128 + 124 * std::cos(a), 128 + 124 * std::sin(a)},
                       {128 + 124 * std::cos(b), 128 + 124 * std::sin(b)}});
            p.Fill(WithAlpha(Hex(0xfff3b0), 0.35));
        }
    });
    lib.AddTexture("map/cloud-left.png", 2200, 1300, [](Painter& p) { Cloud(p, 2200, 1300, true); });
    lib.AddTexture("map/cloud-right.png", 2200, 1300, [](Painter& p) { Cloud(p, 2200, 1300, false); });
    lib.AddTexture("map/pc-back.png", 320, 320, [](Painter& p) {
        p.Circle(160, 160, 150);
        p.RadialFill(160, 130, 170, {{0, Hex(0xfff3c8)}, {1, Hex(0xf0c878)}});
        p.Circle(160, 160, 150);
        p.Stroke(Hex(0x8a5a2b), 8);
    });
    // The area panel: an entry's plate, the spacers, the beam along the list.
    lib.AddTexture("map/area-entry.png", 190, 150, [](Painter& p) {
        p.RoundRect(6, 6, 178, 138, 22);
        p.Shade(Hex(0xc98a4b));
        p.Gloss(70, 30, 50, 12, 0.35);
    });
    lib.AddTexture("map/area-empty.png", 190, 150, [](Painter& p) {
        p.RoundRect(30, 60, 130, 30, 12);
        p.Shade(Hex(0xa8743e), 3);
    });
    lib.AddTexture("map/area-beam.png", 1100, 28, [](Painter& p) {
        p.RoundRect(2, 2, 1096, 24, 10);
        p.Shade(Hex(0x8a5a2b), 3);
    });
    AreaIcon(lib, "fennokhouse", 1, true);
    AreaIcon(lib, "beach", 0, true);
    AreaIcon(lib, "hat", 2, true);
    AreaIcon(lib, "zappelsisland", 3, true);
    AreaIcon(lib, "zappelsislandhat", 4, true);
}

}  // namespace Vesk::art
