// The title screen: the two banners over its buttons (skeletons that drop in and sway), the
// language button's flags, and the menu hub's track board.
#include <cmath>

#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {

// A cloth ribbon hanging from two ropes, with an emblem at its left end; the title writes the
// button's name on the rest of it.
void Ribbon(Painter& p, Color cloth, const DrawFn& emblem) {
    for (int s : {-1, 1}) {
        p.Curve({{s * 200.0, -150}, {s * 180.0, -60}});
        p.Stroke(Painter::Ink(), 9);
        p.Curve({{s * 200.0, -150}, {s * 180.0, -60}});
        p.Stroke(Hex(0xd9b27a), 5);
    }
    p.Polygon({{-290, -70}, {290, -70}, {270, 0}, {290, 70}, {-290, 70}, {-270, 0}});
    p.Shade(cloth, 7);
    p.Polygon({{-260, -52}, {260, -52}, {260, -40}, {-260, -40}});
    p.Fill(WithAlpha(Hex(0xffffff), 0.35));
    p.Circle(-200, 0, 58);
    p.Shade(Hex(0xfff3d6), 6);
    p.Save();
    p.Translate(-200, 0);
    emblem(p);
    p.Restore();
}

void Bolt(Painter& p) {
    p.Polygon({{8, -44}, {-26, 6}, {-2, 6}, {-12, 44}, {26, -8}, {2, -8}});
    p.Shade(Hex(0xffc83a), 4);
}

void MapEmblem(Painter& p) {
    p.Polygon({{-36, -26}, {-12, -34}, {12, -26}, {36, -34}, {36, 26}, {12, 34}, {-12, 26}, {-36, 34}});
    p.Shade(Hex(0x9fd8ff), 4);
    p.Blob({{-24, -8}, {-6, -20}, {10, -10}, {6, 10}, {-14, 14}});
    p.Shade(Hex(0x6cc24a), 3);
    p.Circle(20, 12, 6);
    p.Shade(Hex(0xe8403a), 2);
}

// The banner: "start" waits above the screen, "<code>-drop" falls and settles with a bounce,
// "<code>-idle" sways gently. The languages share the motion; the texts are the title's labels.
void Banner(Library& lib, const std::string& path, const std::string& region, Color cloth, DrawFn emblem) {
    Rig rig(lib, path, "pre-menu-item");
    // The node sits 216 design pixels (0.1125 of the width) above the button; the ribbon hangs
    // over the button itself.
    rig.Bone("banner", "root", 0, 0);
    rig.Part("ribbon", "banner", region, 0, -216, 600, 320,
             [cloth, emblem](Painter& p) { Ribbon(p, cloth, emblem); });
    rig.Animation("start").Translate("banner", {{0, 0, 900}, {1, 0, 900}});
    for (const char* code : {"en", "fi", "ja"}) {
        const std::string c = code;
        auto& drop = rig.Animation(c + "-drop");
        drop.smooth = true;
        drop.Translate("banner", {{0, 0, 900}, {0.35, 0, -30}, {0.5, 0, 12}, {0.62, 0, 0}});
        drop.Rotate("banner", {{0, -6}, {0.35, 3}, {0.62, 0}});
        auto& idle = rig.Animation(c + "-idle");
        idle.smooth = true;
        idle.Rotate("banner", Sine(3.2, 8, 1.6));
        idle.Translate("banner", SineY(3.2, 8, 5, 1.2));
    }
}

void Flag(Painter& p, double x, double w, double h,
          const std::function<void(double, double, double, double)>& draw) {
    const double m = 10;
    p.Save();
    p.RoundRect(x + m, m, w - 2 * m, h - 2 * m, 14);
    cairo_clip(p.Cr());
    draw(x + m, m, w - 2 * m, h - 2 * m);
    p.Restore();
    p.RoundRect(x + m, m, w - 2 * m, h - 2 * m, 14);
    p.Stroke(Painter::Ink(), 6);
}

}  // namespace

void BuildTitlePictures(Library& lib) {
    Banner(lib, "res/pre-menu-items/quick-match.json", "banner-quick", Hex(0xe8543a), Bolt);
    Banner(lib, "res/pre-menu-items/world-map.json", "banner-map", Hex(0x3a8ee8), MapEmblem);

    // The cheat mode's four spots: a small sun each, drawn invisible by the title.
    lib.AddTexture("pre-menu/cheat-spot.png", 48, 48, [](Painter& p) {
        p.Circle(24, 24, 18);
        p.Shade(Hex(0xffe24a), 3);
    });

    // Cells, as the title reads them: "ja" 0-0.5 (a wide cell), "en" 0.5-0.75, "fi" 0.75-1.
    lib.AddTexture("pre-menu/languages.png", 512, 128, [](Painter& p) {
        Flag(p, 0, 256, 128, [&](double x, double y, double w, double h) {
            p.RoundRect(x, y, w, h, 0);
            p.Fill(Hex(0xffffff));
            p.Circle(x + w / 2, y + h / 2, h * 0.3);
            p.Fill(Hex(0xc8102e));
        });
        Flag(p, 256, 128, 128, [&](double x, double y, double w, double h) {
            p.RoundRect(x, y, w, h, 0);
            p.Fill(Hex(0x1f3d8a));
            for (double width : {26.0, 12.0}) {
                const Color c = width > 20 ? Hex(0xffffff) : Hex(0xc8102e);
                p.Curve({{x, y}, {x + w, y + h}});
                p.Stroke(c, width * 0.6);
                p.Curve({{x + w, y}, {x, y + h}});
                p.Stroke(c, width * 0.6);
                p.RoundRect(x + w / 2 - width / 2, y, width, h, 0);
                p.Fill(c);
                p.RoundRect(x, y + h / 2 - width / 2, w, width, 0);
                p.Fill(c);
            }
        });
        Flag(p, 384, 128, 128, [&](double x, double y, double w, double h) {
            p.RoundRect(x, y, w, h, 0);
            p.Fill(Hex(0xffffff));
            p.RoundRect(x + w * 0.3, y, w * 0.18, h, 0);
            p.Fill(Hex(0x1f4fa8));
            p.RoundRect(x, y + h * 0.41, w, h * 0.18, 0);
            p.Fill(Hex(0x1f4fa8));
        });
    });
}

}  // namespace Vesk::art
