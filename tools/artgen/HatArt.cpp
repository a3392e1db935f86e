// The hat's own art: the roll's hop of magrel's hat, and the two pictures of the new-track pop-up
// for the tracks that are won from the hat (one per world).
#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {

// The hat as the hat screen shows it, small, centred at (cx, cy) with height `h`.
void SmallHat(Painter& p, double cx, double cy, double h) {
    const double s = h / 240;
    p.Save();
    p.Translate(cx, cy);
    p.Ellipse(0, 100 * s, 140 * s, 32 * s);
    p.Shade(Hex(0x2d2f6b));
    p.RoundRect(-86 * s, -120 * s, 172 * s, 226 * s, 16 * s);
    p.Shade(Hex(0x3a3c80));
    p.RoundRect(-86 * s, 50 * s, 172 * s, 34 * s, 6 * s);
    p.Shade(Hex(0xe8454f));
    p.Star(0, -30 * s, 40 * s, 18 * s, 5);
    p.Shade(Hex(0xffe24a), 3);
    p.Restore();
}

void TrackPrize(Painter& p, int theme) {
    // A round window onto the world, the hat in front of it.
    p.Save();
    p.Circle(100, 100, 92);
    cairo_clip(p.Cr());
    DrawScene(p, 0, 0, 200, 200, theme, false);
    p.Restore();
    p.Circle(100, 100, 92);
    p.Stroke(Painter::Ink(), 10);
    p.Circle(100, 100, 92);
    p.Stroke(Hex(0xffe24a), 5);
    SmallHat(p, 100, 122, 84);
}

}  // namespace

void BuildHatArt(Library& lib) {
    // The roll: the hat ducks, hops and shakes once, then is back at rest for the idle loop. The
    // skeleton itself is drawn with the other menu props.
    for (auto& s : lib.skeletons) {
        if (s.path != "res/menuItems/magrel-hat.json") continue;
        AnimationDef& a = s.animations["unlock"];
        a.smooth = true;
        a.Translate("main", {{0, 0, 0}, {0.12, 0, -14}, {0.3, 0, 70}, {0.42, 0, 0}, {0.5, 0, 0}});
        a.Scale("main", {{0, 1, 1}, {0.12, 1.16, 0.84}, {0.3, 0.9, 1.12}, {0.42, 1.08, 0.92}, {0.5, 1, 1}});
        a.Rotate("main", {{0, 0}, {0.2, -12}, {0.32, 12}, {0.42, -4}, {0.5, 0}});
    }
    lib.AddTexture("ui/hat-track-fennok.png", 200, 200, [](Painter& p) { TrackPrize(p, 1); });
    lib.AddTexture("ui/hat-track-zappel.png", 200, 200, [](Painter& p) { TrackPrize(p, 3); });
}

}  // namespace Vesk::art
