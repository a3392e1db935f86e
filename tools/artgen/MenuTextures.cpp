// The race interface, menu pieces, postcards and the world catalogue's pictures.
#include <cmath>

#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {
const Color kGold = Hex(0xffc83a), kSilver = Hex(0xcfd8e3), kBronze = Hex(0xd98a4a);
const Color kPanel = Hex(0xfff3d6), kWood = Hex(0xb8773f);

// Layers go from back to front: shadow, wood, paper, nails. The shadow ends 2 pixels above the
// bottom of the box and the wood 12 above it, so 10 pixels of shadow show below. The paper is
// inset 22 pixels from the wood on all four sides.
void Panel(Painter& p, double x, double y, double w, double h) {
    p.RoundRect(x + 6, y + 14, w - 12, h - 16, 40);
    p.Fill(WithAlpha(Painter::Ink(), 0.3));
    p.RoundRect(x + 6, y + 6, w - 12, h - 18, 40);
    p.Shade(kWood, 7);
    p.RoundRect(x + 28, y + 28, w - 56, h - 62, 26);
    p.Shade(kPanel, 4);
    for (auto [nx, ny] : std::vector<Point>{
             {x + 24, y + 22}, {x + w - 24, y + 22}, {x + 24, y + h - 32}, {x + w - 24, y + h - 32}}) {
        p.Circle(nx, ny, 7);
        p.Shade(Hex(0xe0e0e0), 2.5);
    }
}

// Sizes are fractions of r and the colour is a parameter, so one shape serves both the red and the
// green gem. The pale facet on top is translucent, which lets it lighten whichever colour lies
// below.
void Ruby(Painter& p, double cx, double cy, double r, Color c) {
    p.Polygon({{cx - r * 0.9, cy - r * 0.3},
               {cx - r * 0.5, cy - r * 0.8},
               {cx + r * 0.5, cy - r * 0.8},
               {cx + r * 0.9, cy - r * 0.3},
               {cx, cy + r}});
    p.Shade(c);
    p.Polygon({{cx - r * 0.5, cy - r * 0.3},
               {cx, cy - r * 0.75},
               {cx + r * 0.5, cy - r * 0.3},
               {cx, cy + r * 0.6}});
    p.Fill(WithAlpha(Hex(0xffffff), 0.3));
}
}  // namespace

// Kept apart from the body so that a caller can put things between the two. The same curve is
// stroked twice, 14 wide in ink and then 8 wide in colour, which leaves an edge of 3 on both
// sides, times s.
void DrawBasketHandle(Painter& p, double cx, double cy, double s) {
    p.Curve({{cx - 50 * s, cy - 10 * s}, {cx, cy - 70 * s}, {cx + 50 * s, cy - 10 * s}});
    p.Stroke(Painter::Ink(), 14 * s);
    p.Curve({{cx - 50 * s, cy - 10 * s}, {cx, cy - 70 * s}, {cx + 50 * s, cy - 10 * s}});
    p.Stroke(Hex(0xc98a4b), 8 * s);
}

void DrawBasketBody(Painter& p, double cx, double cy, double s, bool ribs) {
    p.Polygon({{cx - 66 * s, cy - 8 * s},
               {cx + 66 * s, cy - 8 * s},
               {cx + 50 * s, cy + 50 * s},
               {cx - 50 * s, cy + 50 * s}});
    p.Shade(Hex(0xd99a52));
    for (int k = 0; k < 3; ++k) {
        // Each lower band is 3 units shorter at both ends, following the taper of the sides: half
        // widths of 60, 57 and 54 at heights 8, 22 and 36.
        p.Curve({{cx - 60 * s + k * 3 * s, cy + (8 + k * 14) * s},
                 {cx + 60 * s - k * 3 * s, cy + (8 + k * 14) * s}});
        p.Stroke(Darker(Hex(0xd99a52), 0.4), 3 * s);
    }
    // The flag sits in the loop condition, so without ribs the body runs zero times. Ribs lie 24
    // units apart at the top and 19 at the bottom, so they lean inwards with the sides.
    for (int k = -2; ribs && k <= 2; ++k) {
        p.Curve({{cx + k * 24 * s, cy - 6 * s}, {cx + k * 19 * s, cy + 48 * s}});
        p.Stroke(Darker(Hex(0xd99a52), 0.4), 3 * s);
    }
    // The rim comes last because it spans heights -16 to 0 and so hides the top ends of the ribs,
    // which start at -6.
    p.RoundRect(cx - 70 * s, cy - 16 * s, 140 * s, 16 * s, 8 * s);
    p.Shade(Hex(0xe8aa62), 4 * s);
}

// The order makes the ingredients sit inside: they cover the handle's ends, and the body then
// covers their lower halves. Their centres are at -36, -12, 12 and 36 units from the middle.
void DrawBasket(Painter& p, double cx, double cy, double s) {
    DrawBasketHandle(p, cx, cy, s);
    for (int k = 0; k < 4; ++k) DrawIngredient(p, k, cx - 36 * s + k * 24 * s, cy - 12 * s, 16 * s);
    DrawBasketBody(p, cx, cy, s, true);
}

void DrawPole(Painter& p, double cx, double top, double bottom, Color stripe) {
    p.RoundRect(cx - 12, top, 24, bottom - top, 10);
    p.Shade(Hex(0xffffff));
    // The clip keeps the stripes within the pole's rounded shape. Cairo can only narrow a clip, so
    // the state is saved here and restored after the loop; otherwise the ball and the foot would
    // be cut off as well.
    cairo_save(p.Cr());
    p.RoundRect(cx - 12, top, 24, bottom - top, 10);
    cairo_clip(p.Cr());
    // Stripes are 24 high and repeat every 48, so white and colour take equal shares. Each runs 2
    // pixels past both sides of the pole, so that its slanted ends fall outside the clip.
    for (double y = top + 10; y < bottom; y += 48) {
        p.Polygon({{cx - 14, y}, {cx + 14, y - 14}, {cx + 14, y + 10}, {cx - 14, y + 24}});
        p.Fill(stripe);
    }
    cairo_restore(p.Cr());
    // The stripes have painted over the inner half of the outline, so it is drawn again, now
    // without the clip.
    p.RoundRect(cx - 12, top, 24, bottom - top, 10);
    p.Stroke(Painter::Ink(), 5);
    p.Circle(cx, top - 8, 16);
    p.Shade(kGold);
    p.Ellipse(cx, bottom, 30, 9);
    p.Shade(Hex(0x7a7f8c));
}

namespace {

// What a scene of `theme` is known by: the house, the hat or the palm.
void DrawLandmark(Painter& p, double x, double y, double w, double h, int theme) {
    // Positions are fractions of the scene's box, so the landmark scales with it. Walls and door
    // both end at 0.74 of the height, which keeps the door on the ground line; change them
    // together.
    if (theme == 1) {  // the house
        p.RoundRect(x + w * 0.18, y + h * 0.5, w * 0.22, h * 0.24, 6);
        p.Shade(Hex(0xffe2b0));
        p.Polygon({{x + w * 0.15, y + h * 0.52}, {x + w * 0.29, y + h * 0.34}, {x + w * 0.43, y + h * 0.52}});
        p.Shade(Hex(0xd9503a));
        p.RoundRect(x + w * 0.26, y + h * 0.6, w * 0.06, h * 0.14, 4);
        p.Shade(Hex(0x8a5a2b));
    } else if (theme == 2 || theme == 4) {  // hat
        // The brim goes first so that the crown, whose lower edge is at 0.70 of the height, stands
        // on the brim's centre line. The band then lies over the crown.
        p.Ellipse(x + w * 0.5, y + h * 0.7, w * 0.2, h * 0.05);
        p.Shade(Hex(0x2d2f6b));
        p.RoundRect(x + w * 0.4, y + h * 0.38, w * 0.2, h * 0.32, 8);
        p.Shade(Hex(0x3a3c80));
        p.RoundRect(x + w * 0.4, y + h * 0.6, w * 0.2, h * 0.06, 3);
        p.Shade(Hex(0xe8454f));
    } else {  // palm
        // Themes 0 and 3 arrive here, as does any number not tested above. The trunk ends at
        // (0.27, 0.4), the point from which the fronds start.
        p.Curve({{x + w * 0.2, y + h * 0.8}, {x + w * 0.22, y + h * 0.55}, {x + w * 0.27, y + h * 0.4}});
        p.Stroke(Hex(0xa8713f), w * 0.025);
        for (int k = 0; k < 5; ++k) {
            // Angles run from 1.1 to 1.9 times pi. With y pointing down the sine is negative
            // there, so the five fronds fan out above the trunk, the middle one (k = 2) at 1.5 pi.
            const double a = M_PI * (1.1 + k * 0.2);
            p.Blob({{x + w * 0.27, y + h * 0.4},
                    {x + w * 0.27 + std::cos(a) * w * 0.06, y + h * 0.4 + std::sin(a) * h * 0.1 - h * 0.03},
                    {x + w * 0.27 + std::cos(a) * w * 0.13, y + h * 0.4 + std::sin(a) * h * 0.12 + h * 0.06},
                    {x + w * 0.27 + std::cos(a) * w * 0.06, y + h * 0.4 + std::sin(a) * h * 0.1 + h * 0.01}});
            p.Shade(Hex(0x3fae49), 3);
        }
    }
}

}  // namespace

// A small landscape used by postcards, track pictures and map pieces. Themes: 0 beach, 1 house
// meadow, 2 hat clouds, 3 island jungle, 4 island hat. Without its landmark (the house, the hat or
// the palm) it is a backdrop for a motif of its own.
void DrawScene(Painter& p, double x, double y, double w, double h, int theme, bool landmark) {
    // The theme indexes both tables without a check, so it must be 0 to 4. A new theme needs an
    // entry in each, and DrawLandmark would give it the palm unless it gains a branch.
    const Color skies[] = {Hex(0x7fd3ff), Hex(0xa8e6ff), Hex(0xd9c8ff), Hex(0x8fe3d0), Hex(0xffc8a8)};
    const Color grounds[] = {Hex(0xf3d38b), Hex(0x76c95a), Hex(0xffffff), Hex(0x3fa34d), Hex(0xe3a64a)};
    // Hills and ground reach a tenth of the width beyond the box on both sides, so that their
    // rounded ends stay out of sight. The clip cuts them off, and the restore at the end frees the
    // caller's painter from it.
    cairo_save(p.Cr());
    cairo_rectangle(p.Cr(), x, y, w, h);
    cairo_clip(p.Cr());
    // cairo_clip uses up the current path, so the rectangle has to be set again before the sky can
    // fill it.
    cairo_rectangle(p.Cr(), x, y, w, h);
    p.LinearFill(0, y, 0, y + h, {{0, Lighter(skies[theme], 0.1)}, {1, Lighter(skies[theme], 0.6)}});
    p.Circle(x + w * 0.8, y + h * 0.22, h * 0.1);
    p.Shade(Hex(0xffe45c), 0);
    // Far hills, then the sea line for the beaches and islands.
    p.Blob({{x - w * 0.1, y + h},
            {x, y + h * 0.55},
            {x + w * 0.3, y + h * 0.45},
            {x + w * 0.6, y + h * 0.58},
            {x + w * 0.9, y + h * 0.42},
            {x + w * 1.1, y + h * 0.6},
            {x + w * 1.1, y + h}});
    // Mixing the ground's colour half and half with the sky makes the hills look distant and sets
    // them off from the foreground.
    p.Shade(Mix(grounds[theme], skies[theme], 0.5), 0);
    // The water must come between hills and foreground. It ends at 0.82 of the height, while the
    // foreground's edge passes through points from 0.72 to 0.80, so the straight lower edge is
    // covered.
    if (theme == 0 || theme == 3) {
        cairo_rectangle(p.Cr(), x, y + h * 0.62, w, h * 0.2);
        p.LinearFill(0, y + h * 0.62, 0, y + h * 0.82, {{0, Hex(0x4cc3ee)}, {1, Hex(0x1a78b8)}});
    }
    p.Blob({{x - w * 0.1, y + h * 1.1},
            {x - w * 0.05, y + h * 0.78},
            {x + w * 0.4, y + h * 0.72},
            {x + w * 0.75, y + h * 0.8},
            {x + w * 1.1, y + h * 0.74},
            {x + w * 1.1, y + h * 1.1}});
    p.Shade(grounds[theme], 4);
    if (landmark) DrawLandmark(p, x, y, w, h, theme);
    cairo_restore(p.Cr());
}

// The size passed to AddTexture and the coordinates inside its closure are separate numbers, so
// resizing a picture means changing both. Closures made in loops copy their index, because they
// are called after the loop has ended.
void BuildMenuTextures(Library& lib) {
    lib.AddTexture("items/basket.png", 160, 140, [](Painter& p) { DrawBasket(p, 80, 78, 1.0); });
    // With top at 30 the ball reaches up to y = 6, and with bottom at 405 the foot reaches down to
    // 414, so both fit the height of 420.
    lib.AddTexture("items/pole-start.png", 80, 420,
                   [](Painter& p) { DrawPole(p, 40, 30, 405, Hex(0x2f9be0)); });
    lib.AddTexture("items/pole-finish.png", 80, 420,
                   [](Painter& p) { DrawPole(p, 40, 30, 405, Hex(0xe8403a)); });
    // Race interface. The boost gauge grows upwards from its bottom edge: the jam column in front
    // of its glass, which is taller while the gauge is empty (drawn at scales 0 to 1 and 1 to 1.3).
    lib.AddTexture("hud/boost-gauge.png", 64, 120, [](Painter& p) {
        p.RoundRect(8, 6, 48, 110, 20);
        p.Shade(Hex(0xd8283d), 4);
        p.Gloss(22, 30, 8, 18, 0.5);
    });
    lib.AddTexture("hud/boost-roll.png", 80, 92, [](Painter& p) {
        p.RoundRect(6, 4, 68, 84, 24);
        p.Fill(WithAlpha(Hex(0xdff4ff), 0.75));
        p.RoundRect(6, 4, 68, 84, 24);
        p.Stroke(Painter::Ink(), 4);
        p.Gloss(24, 26, 8, 16, 0.6);
    });
    lib.AddTexture("hud/boost-button.png", 220, 220, [](Painter& p) {
        // The shadow is the same circle moved 8 pixels down. It ends at y = 212, inside the 220 of
        // the picture; a larger offset or radius has to respect that edge.
        p.Circle(110, 116, 96);
        p.Fill(WithAlpha(Painter::Ink(), 0.35));
        p.Circle(110, 108, 96);
        p.Shade(Hex(0xff7a2f), 7);
        p.Circle(110, 108, 76);
        p.Shade(Hex(0xffb13a), 0);
        p.Polygon({{126, 40}, {74, 120}, {106, 120}, {94, 176}, {148, 92}, {116, 92}});
        p.Shade(Hex(0xfff27a), 5);
        p.Gloss(80, 60, 40, 16, 0.5);
    });
    lib.AddTexture("hud/progress-strip.png", 1200, 64, [](Painter& p) {
        p.RoundRect(6, 12, 1188, 40, 20);
        p.Shade(Hex(0x6b4a2f), 5);
        p.RoundRect(16, 20, 1168, 24, 12);
        p.Shade(Hex(0xfff3d6), 0);
        // The race's markers run from 10 % (the start line) to 90 % (the finish flag) of the strip.
        p.RoundRect(117, 16, 6, 32, 2);
        p.Fill(Hex(0xd9b98a));
        // Seven dots divide the 960 pixels between start and finish into eighths, 120 apart. The
        // loop leaves out 0 and 8, where the start line and the flag stand.
        for (int k = 1; k < 8; ++k) {
            p.Circle(120 + 960.0 * k / 8, 32, 4);
            p.Fill(Hex(0xd9b98a));
        }
        // Six squares of 10 form two columns and three rows. They span x from 1070 to 1090, so the
        // flag is centred on 1080, which is 90 % of 1200.
        for (int k = 0; k < 6; ++k) {
            p.RoundRect(1070 + (k % 2) * 10, 18 + (k / 2) * 10, 10, 10, 1);
            // Ink goes where column and row are both even or both odd: k = 0 (column 0, row 0) is
            // ink, k = 1 and k = 2 are white, k = 3 is ink again.
            p.Fill(k % 2 == (k / 2) % 2 ? Painter::Ink() : Hex(0xffffff));
        }
    });
    lib.AddTexture("hud/progress-marker.png", 64, 80, [](Painter& p) {
        p.Blob({{32, 76}, {10, 40}, {12, 14}, {32, 4}, {52, 14}, {54, 40}});
        p.Shade(Hex(0x4fc34a));
        p.Circle(32, 28, 11);
        p.Shade(Hex(0xffffff), 3);
    });
    lib.AddTexture("hud/countdown-panel.png", 320, 320, [](Painter& p) {
        p.Circle(160, 168, 144);
        p.Fill(WithAlpha(Painter::Ink(), 0.3));
        p.Circle(160, 160, 144);
        p.Shade(Hex(0x2f9be0), 8);
        p.Circle(160, 160, 118);
        p.Shade(Hex(0x7fd3ff), 0);
        p.Gloss(110, 90, 60, 24, 0.45);
    });
    lib.AddTexture("hud/countdown-digits.png", 1024, 256, [](Painter& p) {
        const char* texts[] = {"3", "2", "1", "GO!"};
        const Color colors[] = {Hex(0xff5a4a), Hex(0xffb13a), Hex(0xffe24a), Hex(0x5fd34a)};
        // Cells are 256 wide with their centres at 128, 384, 640 and 896. The last text has three
        // characters, so it takes a smaller size to stay within its cell.
        for (int k = 0; k < 4; ++k) DrawDigit(p, texts[k], 128 + k * 256, 128, k == 3 ? 110 : 200, colors[k]);
    });
    lib.AddTexture("hud/pause-button.png", 150, 150, [](Painter& p) {
        DrawButton(p, 5, 5, 140, 140, Hex(0xffb13a));
        // The bars cover x from 48 to 68 and from 82 to 102, which puts the middle of the pair at
        // 75, the centre of the button.
        for (int k : {0, 1}) {
            p.RoundRect(48 + k * 34, 38, 20, 62, 6);
            p.Shade(Hex(0xffffff), 5);
        }
    });
    // Menu pieces.
    lib.AddTexture("ui/button-round.png", 200, 200, [](Painter& p) {
        p.Circle(100, 108, 90);
        p.Fill(WithAlpha(Painter::Ink(), 0.35));
        p.Circle(100, 98, 90);
        p.Shade(Hex(0x4fc34a), 7);
        p.Gloss(70, 56, 44, 18, 0.55);
    });
    lib.AddTexture("ui/button-wide.png", 480, 160,
                   [](Painter& p) { DrawButton(p, 0, 0, 480, 160, Hex(0x4fc34a)); });
    lib.AddTexture("ui/button-wide-orange.png", 480, 160,
                   [](Painter& p) { DrawButton(p, 0, 0, 480, 160, Hex(0xff9a2f)); });
    lib.AddTexture("ui/button-wide-blue.png", 480, 160,
                   [](Painter& p) { DrawButton(p, 0, 0, 480, 160, Hex(0x2f9be0)); });
    lib.AddTexture("ui/panel.png", 900, 620, [](Painter& p) { Panel(p, 0, 0, 900, 620); });
    lib.AddTexture("ui/panel-small.png", 600, 420, [](Painter& p) { Panel(p, 0, 0, 600, 420); });
    // The result card hung over a runner: room for its name, times and a row of medals.
    lib.AddTexture("ui/panel-card.png", 600, 540, [](Painter& p) { Panel(p, 0, 0, 600, 540); });
    // Marks laid over the round buttons, white with the ink outline like the pause button's bars.
    lib.AddTexture("ui/icon-records.png", 128, 128, [](Painter& p) {  // a trophy: the records
        // The sign mirrors one handle about x = 64. Both handles precede the bowl, which then
        // hides their inner ends.
        for (int s : {-1, 1}) {
            p.Curve({{64 + s * 30, 30}, {64 + s * 52, 34}, {64 + s * 46, 58}, {64 + s * 24, 66}});
            p.Stroke(Painter::Ink(), 14);
            p.Curve({{64 + s * 30, 30}, {64 + s * 52, 34}, {64 + s * 46, 58}, {64 + s * 24, 66}});
            p.Stroke(Hex(0xffffff), 6);
        }
        p.Blob({{34, 22}, {94, 22}, {90, 52}, {76, 74}, {52, 74}, {38, 52}});
        p.Shade(Hex(0xffffff), 5);
        p.RoundRect(56, 72, 16, 18, 3);
        p.Shade(Hex(0xffffff), 5);
        p.RoundRect(38, 88, 52, 18, 6);
        p.Shade(Hex(0xffffff), 5);
        p.Star(64, 44, 13, 6, 5);
        p.Fill(kGold);
    });
    lib.AddTexture("ui/icon-close.png", 128, 128, [](Painter& p) {  // a cross: close
        // Both ink strokes are laid before either white one. In a single loop the second stroke's
        // ink would cut across the first one's white at the crossing.
        for (int s : {-1, 1}) {
            p.Curve({{34, 64 - s * 30}, {94, 64 + s * 30}});
            p.Stroke(Painter::Ink(), 28);
        }
        for (int s : {-1, 1}) {
            p.Curve({{34, 64 - s * 30}, {94, 64 + s * 30}});
            p.Stroke(Hex(0xffffff), 16);
        }
    });
    lib.AddTexture("ui/icon-ok.png", 128, 128, [](Painter& p) {  // a tick: done
        p.Curve({{30, 66}, {54, 90}, {100, 38}});
        p.Stroke(Painter::Ink(), 28);
        p.Curve({{30, 66}, {54, 90}, {100, 38}});
        p.Stroke(Hex(0xffffff), 16);
    });
    lib.AddTexture("ui/medals.png", 512, 128, [](Painter& p) {
        // The cell number is also the kind of medal handed to DrawMedal. On this sheet the fourth
        // is silver, whereas the single pictures below use gold for all four.
        for (int k = 0; k < 4; ++k) DrawMedal(p, 64 + k * 128, 74, 44, k == 3 ? kSilver : kGold, k);
    });
    // The names follow the kinds DrawMedal takes, so their order must stay in step with the sheet
    // above.
    const char* medalNames[] = {"time", "ingredients", "win", "ball"};
    for (int k = 0; k < 4; ++k) {
        lib.AddTexture(std::string("ui/medal-") + medalNames[k] + ".png", 128, 128,
                       [k](Painter& p) { DrawMedal(p, 64, 74, 44, kGold, k); });
        lib.AddTexture(std::string("ui/medal-") + medalNames[k] + "-empty.png", 128, 128,
                       [k](Painter& p) { DrawMedal(p, 64, 74, 44, Hex(0xb0b0b0, 0.8), k); });
    }
    lib.AddTexture("ui/star.png", 128, 128, [](Painter& p) {
        p.Star(64, 68, 58, 26, 5);
        p.Shade(kGold, 6);
        p.Gloss(50, 50, 16, 10, 0.6);
    });
    lib.AddTexture("ui/star-empty.png", 128, 128, [](Painter& p) {
        // The star has the same centre and radii as the full one, so exchanging the two pictures
        // causes no jump.
        p.Star(64, 68, 58, 26, 5);
        p.Shade(Hex(0x9a8a78, 0.7), 6);
    });
    lib.AddTexture("ui/jam.png", 128, 128, [](Painter& p) { DrawJar(p, 64, 70, 48, Hex(0xd8283d)); });
    lib.AddTexture("ui/emerald.png", 128, 128, [](Painter& p) { Ruby(p, 64, 64, 50, Hex(0x2fc46a)); });
    lib.AddTexture("ui/ruby.png", 128, 128, [](Painter& p) { Ruby(p, 64, 64, 50, Hex(0xe8203a)); });
    lib.AddTexture("ui/lock.png", 128, 128, [](Painter& p) {
        // The shackle is a whole rounded rectangle reaching down to y = 86. The body, drawn later
        // from y = 56, covers its lower part and leaves an arch.
        p.RoundRect(40, 16, 48, 70, 24);
        p.Stroke(Painter::Ink(), 18);
        p.RoundRect(40, 16, 48, 70, 24);
        p.Stroke(kSilver, 10);
        p.RoundRect(24, 56, 80, 62, 14);
        p.Shade(kGold, 6);
        p.Circle(64, 82, 8);
        p.Fill(Painter::Ink());
    });
    lib.AddTexture("ui/bronze-medal.png", 128, 128, [](Painter& p) { DrawMedal(p, 64, 74, 44, kBronze, 2); });
    // Postcards shown while a race loads.
    const char* cards[] = {"beach", "fennokhouse", "hat", "island", "islandhat"};
    // Runs parallel to the card names, so the two lists must keep the same order and length. The
    // closure copies this array because it reads it later, while the name is used up at once in
    // the path.
    const int themes[] = {0, 1, 2, 3, 4};
    for (int k = 0; k < 5; ++k)
        lib.AddTexture(std::string("postcards/") + cards[k] + ".png", 800, 560, [k, themes](Painter& p) {
            p.RoundRect(8, 14, 784, 540, 18);
            p.Fill(WithAlpha(Painter::Ink(), 0.3));
            p.RoundRect(8, 8, 784, 536, 18);
            p.Shade(Hex(0xfffaf0), 5);
            // The ink rectangle is 6 pixels larger than the scene on every side (34 against 40,
            // and 732 against 720 wide), which leaves an even black border.
            p.RoundRect(34, 34, 732, 484, 10);
            p.Fill(Painter::Ink());
            DrawScene(p, 40, 40, 720, 472, themes[k]);
            // Two stamps overlap: the second, moved 10 right and 6 down, covers most of the first,
            // and the star lands near its middle.
            for (int i = 0; i < 2; ++i) {
                p.RoundRect(640 + i * 10, 50 + i * 6, 90, 110, 6);
                p.Shade(i == 0 ? Hex(0xff9aa8) : Hex(0xfff3d6), 3);
            }
            p.Star(690, 110, 26, 12, 5);
            p.Shade(kGold, 3);
        });
    // The track pictures of the areas: CataloguePictures.cpp.
    // Map buttons: 4 cells of 128 (open, locked, hidden, hat).
    lib.AddTexture("map/track-buttons.png", 512, 128, [](Painter& p) {
        const Color cs[] = {Hex(0x4fc34a), Hex(0x9a9a9a), Hex(0x9c6bd6), Hex(0xff9a2f)};
        for (int k = 0; k < 4; ++k) {
            p.Circle(64 + k * 128, 70, 52);
            p.Fill(WithAlpha(Painter::Ink(), 0.3));
            p.Circle(64 + k * 128, 62, 52);
            p.Shade(cs[k], 6);
            p.Star(64 + k * 128, 64, 30, 13, 5);
            p.Shade(Hex(0xffffff), 3);
            p.Gloss(46 + k * 128, 40, 20, 9, 0.5);
        }
    });
    // Map pictures, six pieces of 1024 per world (three by two, bottom row first).
    const char* worlds[] = {"Verururezodu", "ZappelsIsland"};
    for (int w = 0; w < 2; ++w)
        for (int piece = 0; piece < 6; ++piece)
            lib.AddTexture(
                std::string("map/") + worlds[w] + "/piece" + std::to_string(piece + 1) + ".png", 1024, 1024,
                [w, piece](Painter& p) {
                    // Integer division gives the row, and it is flipped because the bottom row
                    // comes first. Index 4, saved as piece5, has ox = 1024 and oy = 0, the middle
                    // of the top row; index 0 has oy = 1024.
                    const double ox = (piece % 3) * 1024.0, oy = (1 - piece / 3) * 1024.0;
                    // Every piece draws the complete map, shifted so that its own window falls on
                    // the canvas. Islands and the route therefore continue across the seams
                    // without special handling.
                    p.Translate(-ox, -oy);
                    cairo_rectangle(p.Cr(), ox, oy, 1024, 1024);
                    // The gradient runs over the map's full height of 2048 and not over one piece,
                    // so the sea's colour matches where the two rows meet.
                    p.LinearFill(0, 0, 0, 2048, {{0, Hex(0x5cc8f0)}, {1, Hex(0x2a8fd0)}});
                    // Islands in map coordinates (3072 x 2048).
                    const double isl[][3] = {{900, 1300, 700}, {2100, 800, 650}, {1700, 1650, 380}};
                    for (int i = 0; i < 3; ++i) {
                        const double cx = isl[i][0], cy = isl[i][1], r = isl[i][2];
                        p.Blob({{cx - r, cy},
                                {cx - r * 0.6, cy - r * 0.7},
                                {cx, cy - r * 0.8},
                                {cx + r * 0.8, cy - r * 0.5},
                                {cx + r, cy + r * 0.1},
                                {cx + r * 0.5, cy + r * 0.7},
                                {cx - r * 0.4, cy + r * 0.75}});
                        p.Shade(Hex(0xf3d38b), 10);
                        // The grass uses smaller fractions of the same radius, so a margin of sand
                        // stays visible around it. The world's number changes just this green.
                        p.Blob({{cx - r * 0.8, cy},
                                {cx - r * 0.4, cy - r * 0.55},
                                {cx + r * 0.6, cy - r * 0.35},
                                {cx + r * 0.75, cy + r * 0.1},
                                {cx + r * 0.3, cy + r * 0.5},
                                {cx - r * 0.4, cy + r * 0.55}});
                        p.Shade(w == 0 ? Hex(0x6cc64a) : Hex(0x3fa34d), 6);
                    }
                    p.Curve({{600, 1500}, {900, 1200}, {1300, 1250}, {1700, 1000}, {2100, 800}, {2500, 700}});
                    // The temporary vector lives until the end of this statement, which is enough
                    // because cairo copies the dash lengths. Passing zero dashes after the stroke
                    // makes lines solid again.
                    cairo_set_dash(p.Cr(), std::vector<double>{24, 18}.data(), 2, 0);
                    p.Stroke(Hex(0xfff3d6), 12);
                    cairo_set_dash(p.Cr(), nullptr, 0, 0);
                });
    lib.AddTexture("map/zappelsisland-unlock.png", 700, 420, [](Painter& p) {
        Panel(p, 0, 0, 700, 420);
        DrawScene(p, 60, 60, 580, 260, 3);
    });
    // Ingredient sheets: six cells of 96 side by side; the sixth is the collected tent part.
    for (int w = 0; w < 2; ++w)
        lib.AddTexture(std::string("ingredients/") + worlds[w] + ".png", 576, 96, [w](Painter& p) {
            // The first world shows kinds 0 to 4 and the second 1 to 5. With k at most 4, the
            // remainder by 6 changes nothing here.
            for (int k = 0; k < 5; ++k) DrawIngredient(p, w == 0 ? k : (k + 1) % 6, 48 + k * 96, 50, 38);
            // The sixth cell starts at 5 * 96 = 480, so the tent spans x from 490 to 566, and the
            // dark opening shares its middle at 528.
            p.Polygon({{5 * 96 + 10, 86}, {5 * 96 + 48, 12}, {5 * 96 + 86, 86}});
            p.Shade(Hex(0xe8743a));
            p.Polygon({{5 * 96 + 38, 86}, {5 * 96 + 48, 50}, {5 * 96 + 58, 86}});
            p.Fill(Painter::Ink());
        });
}

}  // namespace Vesk::art
