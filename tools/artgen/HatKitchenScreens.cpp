// The pictures of the hat and kitchen panels: the hat's stage, ribbon, count board and video
// button; the kitchen's hearth, the cooking bar and its frame, the most-jam book, the upgrade arrow,
// the board-type switch and the spinner both panels share.
#include <cmath>
#include <utility>

#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {

const Color kWood = Hex(0x9a6234);
const Color kDarkWood = Hex(0x6b3f1f);
const Color kCream = Hex(0xfff4d6);
const Color kJamRed = Hex(0xd8283d);
const Color kGold = Hex(0xffc83a);

void SmallGem(Painter& p, double cx, double cy, double r, Color c) {
    p.Polygon({{cx - r, cy - r * 0.3},
               {cx - r * 0.5, cy - r},
               {cx + r * 0.5, cy - r},
               {cx + r, cy - r * 0.3},
               {cx, cy + r}});
    p.Shade(c, 4);
    p.Gloss(cx - r * 0.3, cy - r * 0.5, r * 0.25, r * 0.18);
}

// The stage the hat stands on: a red curtain, a round spotlight and a wooden floor.
void HatStage(Painter& p, double w, double h) {
    p.RoundRect(8, 8, w - 16, h - 16, 40);
    p.LinearFill(0, 0, 0, h, {{0, Hex(0x3b2a5c)}, {1, Hex(0x1f1633)}});
    p.RoundRect(8, 8, w - 16, h - 16, 40);
    p.Stroke(Painter::Ink(), 8);
    p.Ellipse(w / 2, h * 0.5, w * 0.3, h * 0.36);
    p.RadialFill(w / 2, h * 0.5, w * 0.32, {{0, Hex(0xfff1a8, 0.55)}, {1, Hex(0xfff1a8, 0)}});
    // The floor.
    p.Polygon({{40, h * 0.8}, {w - 40, h * 0.8}, {w - 16, h - 16}, {16, h - 16}});
    p.Shade(kWood, 5);
    for (int i = 1; i < 6; ++i) {
        const double x = 40 + (w - 80) * i / 6;
        p.Curve({{x, h * 0.8}, {x + (x - w / 2) * 0.12, h - 20}});
        p.Stroke(kDarkWood, 3);
    }
    // Curtains, folded.
    for (int side : {-1, 1}) {
        const double x0 = side < 0 ? 16 : w - 16;
        const double x1 = side < 0 ? w * 0.2 : w * 0.8;
        p.Blob({{x0, 16}, {x1, 16}, {x1 + side * 20, h * 0.35}, {(x0 + x1) / 2, h * 0.62}, {x0, h * 0.82}});
        p.Shade(Hex(0xc8323b), 5);
        for (int f = 1; f < 4; ++f) {
            const double x = x0 + (x1 - x0) * f / 4;
            p.Curve({{x, 24}, {x + side * 8, h * 0.3}, {x0 + (x - x0) * 0.6, h * 0.6}});
            p.Stroke(Hex(0x8e1d26), 4);
        }
    }
    p.RoundRect(16, 16, w - 32, 44, 16);
    p.Shade(Hex(0xc8323b), 5);
    for (int i = 0; i < 9; ++i) {
        p.Circle(40 + (w - 80) * i / 8, 60, 10);
        p.Shade(kGold, 3);
    }
}

// A ribbon banner for the panel's title.
void Ribbon(Painter& p, double w, double h, Color c) {
    for (int side : {-1, 1}) {
        const double x = side < 0 ? 10 : w - 10;
        const double in = side < 0 ? 110 : w - 110;
        p.Polygon({{x, h * 0.35}, {in, h * 0.35}, {in, h * 0.95}, {x, h * 0.95}, {x - side * -40, h * 0.65}});
        p.Shade(Darker(c, 0.25), 4);
    }
    p.RoundRect(70, 12, w - 140, h * 0.72, 18);
    p.Shade(c, 5);
    p.Gloss(w / 2, h * 0.22, w * 0.3, h * 0.08, 0.3);
}

// The board of the hat's won counts.
void CountBoard(Painter& p, double w, double h) {
    p.RoundRect(10, 10, w - 20, h - 20, 30);
    p.Shade(Hex(0x3a3c80), 6);
    p.RoundRect(24, 24, w - 48, h - 48, 22);
    p.Stroke(Hex(0x6a6cc0), 4);
}

// The rewarded video button: a television showing a play mark and a green gem.
void VideoButton(Painter& p, double w, double h) {
    p.Polygon({{w * 0.38, 26}, {w * 0.5, 60}, {w * 0.62, 26}});
    p.Stroke(Painter::Ink(), 8);
    p.RoundRect(14, 52, w - 28, h - 66, 30);
    p.Shade(Hex(0xf09a2e), 6);
    p.RoundRect(40, 76, w - 130, h - 114, 18);
    p.Shade(Hex(0x2a6e8c), 5);
    p.Polygon({{w * 0.26, h * 0.42}, {w * 0.26, h * 0.78}, {w * 0.5, h * 0.6}});
    p.Shade(kCream, 4);
    SmallGem(p, w - 58, h * 0.48, 26, Hex(0x2fc46a));
    p.Circle(w - 58, h * 0.8, 14);
    p.Shade(Hex(0xffe24a), 3);
}

// The spinner of the loading book and the video: eight dots fading round a circle.
void Spinner(Painter& p, double w) {
    const double c = w / 2;
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        p.Circle(c + std::cos(a) * w * 0.34, c + std::sin(a) * w * 0.34, w * 0.09);
        p.Shade(WithAlpha(Hex(0xf09a2e), 0.3 + 0.7 * i / 7), 3);
    }
}

// The kitchen: a tiled wall, a shelf of jars, and the hearth the pot boils on.
void KitchenRoom(Painter& p, double w, double h) {
    p.RoundRect(8, 8, w - 16, h - 16, 36);
    p.LinearFill(0, 0, 0, h, {{0, Hex(0xf6e3b8)}, {1, Hex(0xe7c98c)}});
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 11; ++col) {
            const double x = 30 + col * (w - 60) / 11, y = 30 + row * 70;
            p.RoundRect(x + 4, y + 4, (w - 60) / 11 - 8, 62, 8);
            p.Fill(Hex(0xf9ecd0, 0.7));
        }
    p.RoundRect(8, 8, w - 16, h - 16, 36);
    p.Stroke(Painter::Ink(), 8);
    // The shelf with jars.
    p.RoundRect(w * 0.62, h * 0.2, w * 0.32, 22, 6);
    p.Shade(kWood, 4);
    for (int i = 0; i < 4; ++i)
        DrawJar(p, w * 0.66 + i * w * 0.075, h * 0.2 - 36, 30, i % 2 ? kJamRed : Hex(0x8a3fb8));
    // The hearth.
    p.RoundRect(w * 0.22, h * 0.5, w * 0.56, h * 0.44, 24);
    p.Shade(Hex(0xb0573a), 6);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col) {
            const double bx = w * 0.24 + col * w * 0.087 + (row % 2) * w * 0.04,
                         by = h * 0.53 + row * h * 0.1;
            if (bx + w * 0.07 > w * 0.77) continue;
            p.RoundRect(bx, by, w * 0.075, h * 0.08, 6);
            p.Fill(Hex(0xc46a48));
        }
    p.Ellipse(w / 2, h * 0.82, w * 0.17, h * 0.06);
    p.RadialFill(w / 2, h * 0.8, w * 0.18, {{0, Hex(0xffe24a)}, {0.6, Hex(0xff7a2a)}, {1, Hex(0xc8323b, 0)}});
    p.RoundRect(w * 0.18, h * 0.9, w * 0.64, h * 0.06, 12);
    p.Shade(kDarkWood, 5);
}

// The frame the cooking bar fills, in the 1080 set's pixels: the bar is 421 by 78.
void CookFrame(Painter& p, double w, double h) {
    p.RoundRect(6, 6, w - 12, h - 12, (h - 12) / 2);
    p.Shade(kDarkWood, 6);
    p.RoundRect(24, (h - 84) / 2, w - 48, 84, 38);
    p.Fill(Hex(0x3a2414));
}

// The cooking bar itself (a cell of the kitchen items sheet): jam red with a shine.
void CookBar(Painter& p, double x, double y, double w, double h) {
    p.RoundRect(x + 2, y + 2, w - 4, h - 4, (h - 4) / 2);
    p.LinearFill(0, y, 0, y + h, {{0, Hex(0xff6f6f)}, {0.5, kJamRed}, {1, Hex(0x8e1426)}});
    p.RoundRect(x + 14, y + 8, w - 28, h * 0.22, h * 0.11);
    p.Fill(Hex(0xffffff, 0.35));
}

// The most-jam book, opened: the spine at the left edge is what shows while it is closed.
void JamBook(Painter& p, double w, double h) {
    p.RoundRect(10, 10, w - 20, h - 20, 30);
    p.Shade(Hex(0x8e1d26), 7);
    p.RoundRect(70, 34, w - 104, h - 68, 18);
    // Dark pages: the board's names are written in white.
    p.LinearFill(0, 0, w, 0, {{0, Hex(0x24160e)}, {0.1, Hex(0x3d2616)}, {1, Hex(0x33200f)}});
    p.RoundRect(70, 34, w - 104, h - 68, 18);
    p.Stroke(Painter::Ink(), 5);
    for (int i = 0; i < 11; ++i) {
        const double y = h * 0.17 + i * h * 0.058 + h * 0.029;
        p.Curve({{w * 0.11, h - y}, {w * 0.95, h - y}});
        p.Stroke(Hex(0x5e3d24), 2);
    }
    // The spine, with a jar on it.
    p.RoundRect(10, 10, 90, h - 20, 26);
    p.Shade(Hex(0x6e1420), 6);
    DrawJar(p, 55, h / 2, 30, kJamRed);
    for (double y : {h * 0.2, h * 0.8}) {
        p.RoundRect(18, y - 8, 74, 16, 6);
        p.Shade(kGold, 3);
    }
}

// The board-type switch: friends (left half) and the whole world (right half).
void BoardType(Painter& p, double w, double h) {
    const double c = h / 2;
    for (int half = 0; half < 2; ++half) {
        const double cx = half * w / 2 + w / 4;
        p.Circle(cx, c, c * 0.85);
        p.Shade(half ? Hex(0x2a6e8c) : Hex(0x4fa34a), 5);
        if (half == 0) {
            for (int s : {-1, 1}) {
                p.Circle(cx + s * c * 0.28, c - c * 0.22, c * 0.18);
                p.Shade(kCream, 3);
                p.Ellipse(cx + s * c * 0.28, c + c * 0.28, c * 0.26, c * 0.2);
                p.Shade(kCream, 3);
            }
        } else {
            p.Circle(cx, c, c * 0.5);
            p.Shade(Hex(0x7cc4e8), 3);
            p.Ellipse(cx, c, c * 0.2, c * 0.5);
            p.Stroke(Painter::Ink(), 3);
            p.Curve({{cx - c * 0.5, c}, {cx + c * 0.5, c}});
            p.Stroke(Painter::Ink(), 3);
        }
    }
}

void Arrow(Painter& p, double w, double h) {
    p.Polygon({{10, h * 0.32},
               {w * 0.6, h * 0.32},
               {w * 0.6, 8},
               {w - 8, h / 2},
               {w * 0.6, h - 8},
               {w * 0.6, h * 0.68},
               {10, h * 0.68}});
    p.Shade(Hex(0x4fc34a), 5);
}

}  // namespace

void BuildHatKitchenScreens(Library& lib) {
    lib.AddTexture("menu-hub/hat-stage.png", 1000, 640, [](Painter& p) { HatStage(p, 1000, 640); });
    lib.AddTexture("menu-hub/hat-banner.png", 720, 170,
                   [](Painter& p) { Ribbon(p, 720, 170, Hex(0x3a3c80)); });
    lib.AddTexture("menu-hub/hat-counts.png", 330, 420, [](Painter& p) { CountBoard(p, 330, 420); });
    lib.AddTexture("menu-hub/video-button.png", 300, 250, [](Painter& p) { VideoButton(p, 300, 250); });
    lib.AddTexture("menu-hub/spinner.png", 128, 128, [](Painter& p) { Spinner(p, 128); });
    lib.AddTexture("menu-hub/kitchen-room.png", 1100, 700, [](Painter& p) { KitchenRoom(p, 1100, 700); });
    lib.AddTexture("menu-hub/cook-banner.png", 470, 130, [](Painter& p) { CookFrame(p, 470, 130); });
    lib.AddTexture("menu-hub/jam-book.png", 1300, 880, [](Painter& p) { JamBook(p, 1300, 880); });
    lib.AddTexture("menu-hub/board-type.png", 256, 128, [](Painter& p) { BoardType(p, 256, 128); });
    lib.AddTexture("menu-hub/arrow.png", 200, 120, [](Painter& p) { Arrow(p, 200, 120); });
    // The cooking bar goes into the bottom row of the kitchen items sheet, where the kitchen
    // cuts it by fixed fractions.
    for (auto& t : lib.textures) {
        if (t.path != "kitchen-items.png") continue;
        DrawFn sheet = std::move(t.draw);
        t.draw = [sheet](Painter& p) {
            if (sheet) sheet(p);
            CookBar(p, 0.02197265625 * 2048, 0.88504464285 * 896, 0.20556640625 * 2048, 0.08705357142 * 896);
        };
    }
}

}  // namespace Vesk::art
