// Trackside and menu skeletons: poles, fireworks, zappel, mushroom, waves, kitchen pot and clock,
// weather, the flying machine, fords, the tutorial finger, the tent and the hat.
#include <cmath>

#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {

// Builds a pole with a flag and a tape. Both bones hang from the pole bone, and the five
// animations combine one shared flag wave with their own tape keys.
void Poles(Library& lib) {
    Rig rig(lib, "res/trackside-characters/poles.json", "poles");
    rig.Bone("pole", "root", 0, 0);
    rig.Bone("flag", "pole", 0, 372);
    // The tape part is centred at x 118 and is 230 wide, so its left edge is at 3, close to this
    // bone at 8. Rotating the bone swings the tape from its end at the pole instead of spinning it
    // about its middle.
    rig.Bone("tape", "pole", 8, 250);
    rig.Part("tape", "tape", "pole-tape", 118, 250, 230, 40, [](Painter& p) {
        p.RoundRect(-112, -14, 224, 28, 6);
        p.Shade(Hex(0xffffff), 4);
        // Fourteen squares of 16 alternate between the upper and lower half to make a two-row
        // checker. The last one spans 98 to 114 and runs over the band's right edge at 112.
        for (int k = 0; k < 14; ++k) {
            p.RoundRect(-110 + k * 16, (k % 2) ? -12 : 0, 16, 12, 1);
            p.Fill(Painter::Ink());
        }
        // The squares have painted over part of the outline at the right end, so the same
        // rectangle is built again and stroked on top.
        p.RoundRect(-112, -14, 224, 28, 6);
        p.Stroke(Painter::Ink(), 4);
    });
    rig.Part("pole", "pole", "pole-body", 0, 200, 80, 420, [](Painter& p) { DrawPole(p, 0, -180, 205, Hex(0xe8403a)); });
    rig.Part("flag", "flag", "pole-flag", 62, 372 - 36, 120, 84, [](Painter& p) {
        p.Blob({{-54, -36}, {0, -30}, {54, -38}, {48, 0}, {54, 36}, {0, 30}, {-54, 34}});
        p.Shade(Hex(0x4fc34a));
        p.Star(0, -2, 22, 10, 5);
        p.Shade(Hex(0xffe24a), 3);
    });
    // Shared by the animations below. Keys sit at quarters of the period T, and the last key
    // equals the first, so the wave loops without a jump; T = 1.2 gives keys at 0, 0.3, 0.6, 0.9
    // and 1.2.
    auto flagWave = [](AnimationDef& a, double T) {
        a.Rotate("flag", {{0, 0}, {T / 4, -6}, {T / 2, 0}, {3 * T / 4, 5}, {T, 0}});
        a.Scale("flag", {{0, 1, 1}, {T / 4, 0.9, 1.05}, {T / 2, 1, 1}, {3 * T / 4, 1.05, 0.95}, {T, 1, 1}});
    };
    {
        auto& a = rig.Animation("startIdleLoop");
        a.smooth = true;
        flagWave(a, 1.0);
        a.Attach("tape", {{0, ""}});
    }
    {
        auto& a = rig.Animation("animationLoop");
        a.smooth = true;
        flagWave(a, 1.2);
        a.Attach("tape", {{0, ""}});
    }
    {
        auto& a = rig.Animation("finishIdleLoop");
        a.smooth = true;
        flagWave(a, 1.0);
        a.Rotate("tape", {{0, 0}, {0.25, 2}, {0.5, 0}, {0.75, -2}, {1.0, 0}});
        a.Scale("tape", {{0, 1, 1}, {0.25, 1, 0.85}, {0.5, 1, 1}, {0.75, 1, 1.1}, {1.0, 1, 1}});
    }
    {
        auto& a = rig.Animation("finishCut");
        flagWave(a, 1.0);
        // The tape swings past its final angle to -95, rebounds to -78 and settles at -85, with
        // its length shrunk to 0.6. finishCutIdleLoop starts from exactly these two values, so
        // change both animations together.
        a.Rotate("tape", {{0, 0}, {0.15, -30}, {0.35, -95}, {0.5, -78}, {0.65, -88}, {1.0, -85}});
        a.Scale("tape", {{0, 1, 1}, {0.15, 0.7, 1}, {0.35, 0.6, 1}, {1.0, 0.6, 1}});
    }
    {
        auto& a = rig.Animation("finishCutIdleLoop");
        a.smooth = true;
        flagWave(a, 1.0);
        a.Rotate("tape", {{0, -85}, {0.5, -81}, {1.0, -85}});
        a.Scale("tape", {{0, 0.6, 1}, {1.0, 0.6, 1}});
    }
}

// Builds four bursts that share one drawing routine and differ in colour, position and start time.
// It names the same "poles" atlas as Poles, and its region names have their own "firework-"
// prefix.
void Fireworks(Library& lib) {
    Rig rig(lib, "res/trackside-characters/fireworks.json", "poles");
    const Color colors[] = {Hex(0xff5a7a), Hex(0xffe24a), Hex(0x5ad0ff), Hex(0x8aff6a)};
    const double pos[][2] = {{-60, 40}, {50, 70}, {0, 10}, {70, 0}};
    for (int k = 0; k < 4; ++k) {
        const std::string n = "burst" + std::to_string(k + 1);
        rig.Bone(n, "root", pos[k][0], pos[k][1]);
        // The drawing lambda captures this copy by value, so it stays valid even if it is run
        // after the loop variable and the array are gone.
        const Color c = colors[k];
        rig.Part(n, n, "firework-" + n, pos[k][0], pos[k][1], 64, 64, [c](Painter& p) {
            // Twelve spokes stand 30 degrees apart. Save and Restore keep each rotation separate;
            // without them the angles would add up. A tip dot reaches 29 + 2.6 = 31.6 from the
            // centre, just inside the 64 by 64 box.
            for (int i = 0; i < 12; ++i) {
                p.Save();
                p.Rotate(i * 30);
                p.Curve({{6, 0}, {26, 0}});
                p.Stroke(Lighter(c, 0.2), 4);
                p.Circle(29, 0, 2.6);
                p.Fill(Hex(0xffffff));
                p.Restore();
            }
            p.Circle(0, 0, 6);
            // The outer stop is the burst colour at zero alpha, so the white core fades out
            // through that colour instead of ending at a hard edge.
            p.RadialFill(0, 0, 6, {{0, Hex(0xffffff)}, {1, WithAlpha(c, 0)}});
        });
    }
    auto& a = rig.Animation("animationLoop");
    const double T = 2.4;
    for (int k = 0; k < 4; ++k) {
        const std::string n = "burst" + std::to_string(k + 1);
        // Each burst starts half a second after the previous one. For k = 2 it is transparent
        // until 1.0, opaque at 1.05, full size at 1.35, starts to fade at 1.55 and is gone at 1.9.
        // The last burst ends at 1.5 + 0.9 = 2.4, exactly T, so a longer stagger or another burst
        // needs a longer T to keep the key times in order.
        const double t0 = k * 0.5;
        a.Scale(n, {{0, 0.05, 0.05}, {t0, 0.05, 0.05}, {t0 + 0.35, 1.0, 1.0}, {t0 + 0.9, 1.25, 1.25}, {T, 0.05, 0.05}});
        a.Rgba(n, {{0, "ffffff00"}, {t0, "ffffff00"}, {t0 + 0.05, "ffffffff"}, {t0 + 0.55, "ffffffff"},
                   {t0 + 0.9, "ffffff00"}, {T, "ffffff00"}});
        a.Translate(n, {{0, 0, -30}, {t0, 0, -30}, {t0 + 0.35, 0, 0}, {t0 + 0.9, 0, -8}, {T, 0, -30}});
    }
}

// The body bone lies at the same point as the centres of both parts, so squashing and tilting it
// acts about the middle of the figure and carries the sparks along.
void Zappel(Library& lib) {
    Rig rig(lib, "res/trackside-characters/obstacle-zappel.json", "character-atlas");
    rig.Bone("body", "root", 0, 60);
    rig.Part("spark", "body", "zappel-spark", 0, 60, 170, 170, [](Painter& p) {
        for (int k = 0; k < 6; ++k) {
            p.Save();
            // Six bolts stand 60 degrees apart, with the whole ring turned by 15. Their tips reach
            // about 82 from the centre, which is why this part needs a 170 box while the body fits
            // in 130.
            p.Rotate(k * 60 + 15);
            p.Polygon({{56, -6}, {70, -16}, {66, 0}, {82, -4}, {64, 12}, {68, 2}});
            p.Shade(Hex(0x7af0ff), 2.5);
            p.Restore();
        }
    });
    rig.Part("zappel", "body", "zappel-body", 0, 60, 130, 130, [](Painter& p) {
        p.Star(0, 0, 60, 42, 11);
        p.Shade(Hex(0xffd21a));
        p.Circle(0, 4, 40);
        // An outline of 0 leaves only the gradient, so the lighter disc blends into the star
        // without a ring around it.
        p.Shade(Hex(0xffe95a), 0);
        p.Eye(-12, -6, 11, 0.2);
        p.Eye(14, -6, 12, 0.2);
        p.Blob({{-14, 16}, {14, 16}, {8, 26}, {-8, 26}});
        p.Shade(Hex(0x8a2a1a), 3);
    });
    auto& a = rig.Animation("animationLoop1");
    a.smooth = true;
    // One hop lasts 0.8 seconds: the body peaks at 0.3, is back at 0.6 and dips to -4 at 0.7. The
    // scale track is widest and flattest around that dip, at 0.65. The two tracks are timed to
    // each other and should be changed together.
    a.Translate("body", {{0, 0, 0}, {0.3, 0, 26}, {0.6, 0, 0}, {0.7, 0, -4}, {0.8, 0, 0}});
    a.Scale("body", {{0, 1.1, 0.9}, {0.15, 0.95, 1.06}, {0.55, 1, 1}, {0.65, 1.12, 0.88}, {0.8, 1.1, 0.9}});
    a.Rotate("body", {{0, -6}, {0.4, 6}, {0.8, -6}});
    a.Attach("spark", {{0, "zappel-spark"}, {0.1, ""}, {0.2, "zappel-spark"}, {0.4, ""}, {0.5, "zappel-spark"}});
    // Copies the finished keys under a second name. Keys added to `a` after this line would not
    // reach "idle".
    rig.Animation("idle") = a;
}

// Builds a stem with a face and a spotted cap. The cap bone is a child of the stem bone, so in
// "bounce" the cap's own squash comes on top of the stem's movement.
void Mushroom(Library& lib) {
    Rig rig(lib, "res/trackside-characters/bmushroom2.json", "bmushrooms");
    rig.Bone("stem", "root", 0, 0);
    rig.Bone("cap", "stem", 0, 70);
    rig.Part("stem", "stem", "mushroom-stem", 0, 40, 70, 84, [](Painter& p) {
        p.Blob({{-22, 40}, {-18, -10}, {-14, -38}, {14, -38}, {18, -10}, {22, 40}});
        p.Shade(Hex(0xfff0d8));
        p.Eye(-8, 4, 7, 0.1);
        p.Eye(8, 4, 7, 0.1);
    });
    rig.Part("cap", "cap", "mushroom-cap", 0, 100, 180, 100, [](Painter& p) {
        // The last point lies on the underside, midway between the rim points. The closed curve
        // therefore passes through (0, 36) on its way back instead of joining the rim directly.
        p.Blob({{-84, 30}, {-70, -14}, {-30, -42}, {30, -42}, {70, -14}, {84, 30}, {0, 36}});
        p.Shade(Hex(0xe8403a));
        // Each entry is the x, y and radius of one spot.
        for (auto [x, y, r] : std::vector<std::array<double, 3>>{{-40, -6, 12}, {0, -24, 10}, {42, -4, 13}, {18, 14, 7}})
        {
            p.Circle(x, y, r);
            p.Shade(Hex(0xffffff), 3);
        }
    });
    {
        auto& a = rig.Animation("idle");
        a.smooth = true;
        a.Scale("cap", {{0, 1, 1}, {0.8, 1.04, 0.96}, {1.6, 1, 1}});
        a.Rotate("cap", {{0, -2}, {0.8, 2}, {1.6, -2}});
    }
    {
        auto& a = rig.Animation("bounce");
        // The stem flattens to 0.6 at 0.08, overshoots to 1.25 at 0.2 and is back at 1 by 0.45.
        // The cap follows the same beats with smaller swings, so shifting one list means shifting
        // the other.
        a.Scale("stem", {{0, 1, 1}, {0.08, 1.25, 0.6}, {0.2, 0.85, 1.25}, {0.32, 1.08, 0.92}, {0.45, 1, 1}});
        a.Scale("cap", {{0, 1, 1}, {0.08, 1.2, 0.8}, {0.2, 0.9, 1.15}, {0.45, 1, 1}});
    }
}

// Builds a wave body with a separate foam crest, animated as three loops of the same length that
// differ only in strength.
void Wave(Library& lib) {
    Rig rig(lib, "res/wave.json", "tracks/Beach/wave");
    rig.Bone("wave", "root", 0, 0);
    rig.Bone("crest", "wave", 30, 70);
    rig.Part("wave", "wave", "wave-body", 0, 40, 260, 90, [](Painter& p) {
        p.Blob({{-126, 44}, {-90, 0}, {-30, -28}, {40, -36}, {110, -16}, {126, 44}});
        p.Shade(Hex(0x2aa7d8));
        p.Curve({{-90, 8}, {-20, -16}, {60, -20}, {110, -6}});
        p.Stroke(WithAlpha(Hex(0xffffff), 0.5), 5);
    });
    rig.Part("crest", "crest", "wave-crest", 40, 80, 150, 70, [](Painter& p) {
        p.Blob({{-70, 30}, {-40, -8}, {10, -30}, {60, -22}, {72, 0}, {48, -4}, {30, 14}, {0, 30}});
        p.Shade(Hex(0xffffff));
        p.Gloss(-10, -10, 30, 8, 0.6);
    });
    // Scales how far each loop departs from rest, not how fast it runs. For the third loop, m =
    // 1.3 lifts the wave's height scale to 1 + 0.15 * 1.3 = 1.195 and turns the crest by -15.6
    // degrees.
    const double amps[] = {1.0, 0.7, 1.3};
    for (int k = 0; k < 3; ++k) {
        auto& a = rig.Animation("animationLoop" + std::to_string(k + 1));
        a.smooth = true;
        const double m = amps[k];
        a.Scale("wave", {{0, 1, 0.8}, {0.8, 1.05, 1.0 + 0.15 * m}, {1.6, 1, 0.8}});
        a.Rotate("crest", {{0, 0}, {0.8, -12 * m}, {1.6, 0}});
        a.Translate("crest", {{0, 0, 0}, {0.8, 14 * m, 10 * m}, {1.6, 0, 0}});
        a.Translate("wave", {{0, 0, 0}, {0.8, 10 * m, 0}, {1.6, 0, 0}});
    }
}

// Builds a pot in three sizes and nine animations, one for each pairing of empty, filling and
// boiling with a size. The sizes share the jam, bubble and steam parts; only the pot picture is
// swapped, by attachment keys.
void Pot(Library& lib) {
    Rig rig(lib, "res/menuItems/kitchen/pot.json", "kitchen-animations");
    rig.Bone("pot", "root", 0, 0);
    rig.Bone("jam", "pot", 0, 90);
    rig.Bone("lid", "pot", 0, 150);
    // Places the three bubbles at x -40, 0 and 40.
    for (int k = 1; k <= 3; ++k) rig.Bone("bubble" + std::to_string(k), "jam", -40.0 + 40 * (k - 1), 100);
    rig.Bone("steam", "pot", 0, 200);
    const char* sizes[] = {"Small", "Medium", "Large"};
    const double widths[] = {150, 190, 230};
    const Color metal[] = {Hex(0xb0b8c4), Hex(0xe09a4a), Hex(0xffc83a)};
    // The pot itself: one attachment per size.
    for (int s = 0; s < 3; ++s) {
        const double w = widths[s];
        const Color m = metal[s];
        // Captures width and colour by value, because w and m are gone after each pass. The
        // handles are painted before the body, which covers their inner ends, and the rim is
        // painted last over the body's top edge.
        auto draw = [w, m](Painter& p) {
            p.RoundRect(-w / 2 - 14, -40, 20, 16, 6);
            p.Shade(Darker(m, 0.2));
            p.RoundRect(w / 2 - 6, -40, 20, 16, 6);
            p.Shade(Darker(m, 0.2));
            p.Blob({{-w / 2, -54}, {w / 2, -54}, {w / 2 - 4, 30}, {w / 2 - 24, 56}, {-w / 2 + 24, 56}, {-w / 2 + 4, 30}});
            p.Shade(m);
            p.RoundRect(-w / 2 - 8, -62, w + 16, 18, 9);
            p.Shade(Lighter(m, 0.2));
            p.Gloss(-w / 4, -10, w / 10, 28, 0.5);
        };
        // The animation loop below builds the same "pot-" plus size name for its attachment keys,
        // so a renamed region has to be changed in both places.
        const std::string region = std::string("pot-") + sizes[s];
        if (s == 0)
            rig.Part("pot", "pot", region, 0, 60, w + 40, 130, draw);
        else
            rig.Alternative("pot", region, 0, 60, w + 40, 130, draw);
    }
    rig.Part("jam", "jam", "pot-jam", 0, 104, 200, 40, [](Painter& p) {
        p.Ellipse(0, 0, 96, 16);
        p.Shade(Hex(0xd8283d), 4);
        p.Gloss(-30, -4, 30, 5, 0.5);
    });
    for (int k = 1; k <= 3; ++k) {
        const std::string b = "bubble" + std::to_string(k);
        auto pos = rig.BoneAt(b);
        // Only the first bubble supplies a drawing. The other two refer to the same region, with
        // the same size and the same offset from their own bones.
        if (k == 1)
            rig.Part(b, b, "pot-bubble", pos.first, pos.second + 12, 30, 30, [](Painter& p) {
                p.Circle(0, 0, 11);
                p.Shade(Hex(0xff5a6a), 3);
                p.Gloss(-4, -4, 4, 3, 0.8);
            });
        else
            rig.Reuse(b, b, "pot-bubble", pos.first, pos.second + 12, 30, 30);
    }
    rig.Part("steam", "steam", "pot-steam", 0, 230, 120, 110, [](Painter& p) {
        for (int k = 0; k < 3; ++k) {
            p.Curve({{-36.0 + k * 36, 46}, {-48.0 + k * 36, 14}, {-26.0 + k * 36, -14}, {-38.0 + k * 36, -46}});
            p.Stroke(WithAlpha(Hex(0xffffff), 0.8), 10);
        }
    });
    for (int s = 0; s < 3; ++s) {
        const std::string size = sizes[s], region = "pot-" + size;
        // The jam is drawn once for the largest pot and narrowed for the others. The small pot
        // gives 150 / 230 = 0.652, which turns the 192 wide ellipse into about 125.
        const double js = widths[s] / 230.0;
        for (const char* kind : {"empty", "filling", "boiling"}) {
            // Names come out as "emptySmall", "fillingMedium", "boilingLarge" and so on.
            auto& a = rig.Animation(std::string(kind) + size);
            a.Attach("pot", {{0, region}});
            const std::string k = kind;
            if (k != "boiling") a.Scale("pot", {{0, 1, 1}, {1.0, 1, 1}});
            if (k == "empty") {
                a.Attach("jam", {{0, ""}});
                a.Attach("steam", {{0, ""}});
                for (int b = 1; b <= 3; ++b) a.Attach("bubble" + std::to_string(b), {{0, ""}});
                a.Rotate("pot", {{0, 0}, {0.5, 1}, {1.0, 0}});
            } else {
                // While filling, the jam rises by 40 and thickens from 0.6 to 1. It ends in the
                // pose that the boiling animation of the same size holds throughout, so one can
                // follow the other without a step.
                a.Scale("jam", {{0, js, k == "filling" ? 0.6 : 1.0}, {1.0, js, 1.0}});
                a.Translate("jam", {{0, 0, k == "filling" ? -40.0 : 0.0}, {1.0, 0, 0}});
                // Steam is transparent at both ends of the second, which hides its jump from 30
                // back to -10 when the animation repeats. Filling reaches a weaker peak than
                // boiling.
                a.Rgba("steam", {{0, "ffffff00"}, {0.5, k == "boiling" ? "ffffffff" : "ffffff80"}, {1.0, "ffffff00"}});
                a.Translate("steam", {{0, 0, -10}, {1.0, 0, 30}});
                for (int b = 1; b <= 3; ++b) {
                    const std::string bn = "bubble" + std::to_string(b);
                    // Bubbles start 0.3 apart and peak 0.35 after their start, at 0.35, 0.65 and
                    // 0.95. The third would shrink at 0.6 + 0.45 = 1.05, so std::min holds that
                    // key inside the one-second animation.
                    const double t0 = (b - 1) * 0.3;
                    a.Scale(bn, {{0, 0.2, 0.2}, {t0, 0.2, 0.2}, {t0 + 0.35, k == "boiling" ? 1.4 : 0.9, k == "boiling" ? 1.4 : 0.9},
                                 {std::min(1.0, t0 + 0.45), 0.1, 0.1}, {1.0, 0.2, 0.2}});
                    a.Translate(bn, {{0, 0, -20}, {t0, 0, -20}, {t0 + 0.35, 0, 0}, {1.0, 0, -20}});
                }
                if (k == "boiling") a.Scale("pot", {{0, 1, 1}, {0.25, 1.02, 0.98}, {0.5, 1, 1}, {0.75, 1.02, 0.98}, {1.0, 1, 1}});
            }
        }
    }
}

// Builds a clock face and a hand on its own bone, so "animationLoop" can turn the hand alone while
// "animationStop" shakes the clock bone that carries both.
void Clock(Library& lib) {
    Rig rig(lib, "res/menuItems/kitchen/clock.json", "kitchen-animations");
    rig.Bone("clock", "root", 0, 0);
    rig.Bone("hand", "clock", 0, 0);
    rig.Part("face", "clock", "clock-face", 0, 6, 130, 142, [](Painter& p) {
        for (int s : {-1, 1}) {
            p.Circle(s * 40, -54, 16);
            p.Shade(Hex(0xe8403a));
        }
        p.Circle(0, 6, 56);
        p.Shade(Hex(0xe8403a));
        p.Circle(0, 6, 44);
        p.Shade(Hex(0xffffff), 3);
        for (int k = 0; k < 12; ++k) {
            p.Save();
            // The move to the dial centre has to come before the rotation. In the other order the
            // ticks' centre would itself circle around the origin. Each tick runs from 38 to 32
            // out, inside the white dial of radius 44.
            p.Translate(0, 6);
            p.Rotate(k * 30);
            p.Curve({{0, -38}, {0, -32}});
            p.Stroke(Painter::Ink(), 4);
            p.Restore();
        }
    });
    rig.Part("hand", "hand", "clock-hand", 0, 16, 16, 52, [](Painter& p) {
        p.RoundRect(-4, -22, 8, 36, 4);
        p.Shade(Painter::Ink(), 0);
        p.Circle(0, 10, 6);
        p.Shade(Hex(0xffc83a), 2);
    });
    {
        auto& a = rig.Animation("animationLoop");
        // One turn takes two seconds, and -360 looks the same as 0, so the loop closes. The
        // quarter steps fix the direction of travel; with keys at 0 and -360 alone, a player that
        // takes the shorter way between angles would show no movement.
        a.Rotate("hand", {{0, 0}, {0.5, -90}, {1.0, -180}, {1.5, -270}, {2.0, -360}});
    }
    {
        auto& a = rig.Animation("animationStop");
        // The shake alternates sides every 0.05 seconds, weakens from 8 to 6 degrees and ends at
        // 0, while the scale swells once and returns to 1.
        a.Rotate("clock", {{0, 0}, {0.05, 8}, {0.1, -8}, {0.15, 8}, {0.2, -8}, {0.25, 6}, {0.3, -6}, {0.4, 0}});
        a.Scale("clock", {{0, 1, 1}, {0.1, 1.12, 1.12}, {0.4, 1, 1}});
    }
}

// Small looping skeletons built from one or two drawings.
struct Simple {
    // The calls in Extras fill this struct by position, so reordering the fields means reordering
    // those brace lists too.
    std::string path, atlas, region;
    // Size of the drawing's box. The height also decides how far the part sits from its bone.
    double w, h;
    DrawFn draw;
    // Every name listed here receives the same keys.
    std::vector<std::string> animations;
    int motion;  // 0 sway, 1 pulse, 2 slide, 3 tap, 4 bob, 5 flash
};

// Turns one Simple into a rig with a single bone and a single part, then gives each listed
// animation the keys chosen by motion.
void AddSimple(Library& lib, const Simple& s) {
    Rig rig(lib, s.path, s.atlas);
    rig.Bone("main", "root", 0, 0);
    // Centring the part at half its height puts one edge of the box at the bone, so sway and pulse
    // act from that edge and not from the middle. A 260 high drawing is centred at 130.
    rig.Part("main", "main", s.region, 0, s.h / 2, s.w, s.h, s.draw);
    for (const auto& name : s.animations) {
        auto& a = rig.Animation(name);
        a.smooth = s.motion != 5;
        // Every motion ends on the values it began with, so all of them can loop. A number outside
        // 0 to 4 falls through to the flash.
        switch (s.motion) {
            case 0: a.Rotate("main", {{0, -4}, {1.0, 4}, {2.0, -4}}); break;
            case 1: a.Scale("main", {{0, 1, 1}, {0.5, 1.08, 1.08}, {1.0, 1, 1}}); break;
            case 2: a.Translate("main", {{0, 0, 0}, {0.4, -20, -60}, {0.8, 0, 0}}); break;
            case 3:
                // The press reaches its depth at 0.3, holds until 0.45, lets go by 0.8 and rests
                // until 1.2. The scale keys use the same times so that moving and shrinking read
                // as one tap.
                a.Translate("main", {{0, 0, 0}, {0.3, -10, -24}, {0.45, -10, -24}, {0.8, 0, 0}, {1.2, 0, 0}});
                a.Scale("main", {{0, 1, 1}, {0.3, 0.92, 0.92}, {0.45, 0.92, 0.92}, {0.8, 1, 1}, {1.2, 1, 1}});
                break;
            case 4: a.Translate("main", {{0, 0, 0}, {0.8, 0, 12}, {1.6, 0, 0}}); break;
            default:
                // The tint changes twice in quick succession, at 1.45 and 1.6, and is neutral for
                // the rest of the three seconds, while the drawing drifts 12 sideways and back.
                a.Rgba("main", {{0, "ffffffff"}, {1.4, "ffffffff"}, {1.45, "fff8b0ff"}, {1.5, "ffffffff"},
                                {1.6, "fff8b0ff"}, {1.7, "ffffffff"}, {3.0, "ffffffff"}});
                a.Translate("main", {{0, 0, 0}, {1.5, 12, 0}, {3.0, 0, 0}});
                break;
        }
    }
}

// The points are fractions of w and h around the origin, so the shape stretches with its
// arguments: a width of 220 spans about -106 to 106. The first and last points share one height,
// which gives the cloud a fairly level base.
void Cloud(Painter& p, double w, double h, Color c) {
    p.Blob({{-w * 0.48, h * 0.3}, {-w * 0.44, -h * 0.05}, {-w * 0.22, -h * 0.2}, {-w * 0.08, -h * 0.45},
            {w * 0.16, -h * 0.4}, {w * 0.3, -h * 0.12}, {w * 0.48, -h * 0.02}, {w * 0.48, h * 0.3}});
    p.Shade(c, 4);
}

// Registers the props that need only one drawing and one stock motion. The number at the end of
// each call is the motion that AddSimple switches on.
void Extras(Library& lib) {
    AddSimple(lib, {"res/trackside-characters/rain.json", "effects", "rain-drops", 200, 200, [](Painter& p) {
                        for (int k = 0; k < 26; ++k) {
                            // Scatters the streaks with fixed arithmetic instead of random
                            // numbers, so each run draws the same picture. For k = 5, 185 % 184 =
                            // 1 gives x = -91 and 265 % 184 = 81 gives y = -11. All 26 streaks
                            // stay inside the 200 box; check this again when changing the count or
                            // the steps.
                            const double x = -92 + (k * 37) % 184, y = -92 + (k * 53) % 184;
                            p.Curve({{x, y}, {x - 6, y + 18}});
                            p.Stroke(WithAlpha(Hex(0xc8ecff), 0.85), 3);
                        }
                    }, {"animationLoop1"}, 2});
    AddSimple(lib, {"res/trackside-characters/thunderstorm-clouds.json", "effects", "storm-cloud", 240, 120,
                    [](Painter& p) {
                        Cloud(p, 220, 110, Hex(0x5a5f7a));
                        // The bolt is painted after the cloud so that it shows in front of it.
                        p.Polygon({{10, 20}, {-10, 50}, {4, 50}, {-6, 60}, {20, 40}, {8, 40}});
                        p.Shade(Hex(0xffe24a), 2.5);
                    }, {"thunder2", "animationLoop"}, 5});
    AddSimple(lib, {"res/trackside-characters/big-flower.json", "trackside-characters", "big-flower", 160, 260,
                    [](Painter& p) {
                        p.Curve({{0, 128}, {-10, 60}, {6, -40}});
                        p.Stroke(Hex(0x2f8f3a), 12);
                        p.Blob({{0, 70}, {-50, 40}, {-60, 60}, {-10, 86}});
                        p.Shade(Hex(0x4fc34a));
                        for (int k = 0; k < 7; ++k) {
                            p.Save();
                            p.Translate(6, -60);
                            // 360.0 keeps the step fractional, about 51.43 degrees, so the seven
                            // petals are evenly spaced; integer division would round the angles
                            // down. The petals turn about (6, -60), and the disc drawn there
                            // afterwards covers their inner ends.
                            p.Rotate(k * 360.0 / 7);
                            p.Ellipse(0, -38, 20, 30);
                            p.Shade(Hex(0xff6fa8), 4);
                            p.Restore();
                        }
                        p.Circle(6, -60, 24);
                        p.Shade(Hex(0xffc83a));
                    }, {"animationLoop"}, 0});
    AddSimple(lib, {"res/trackside-characters/fmachine.json", "fmachine", "fmachine-body", 220, 160, [](Painter& p) {
                        p.RoundRect(-90, -20, 180, 70, 24);
                        p.Shade(Hex(0xb8773f));
                        p.Circle(-60, 56, 20);
                        p.Shade(Hex(0x5a5f7a));
                        p.Circle(60, 56, 20);
                        p.Shade(Hex(0x5a5f7a));
                        p.Polygon({{-10, -20}, {-30, -70}, {30, -70}, {10, -20}});
                        p.Shade(Hex(0xe8403a));
                    }, {"animationLoop"}, 4});
    AddSimple(lib, {"res/trackside-characters/balloon.json", "fmachine", "balloon", 160, 220, [](Painter& p) {
                        // The string starts at y 60, just inside the balloon's lowest point at 64.
                        // It is drawn first so that the balloon covers its upper end.
                        p.Curve({{0, 60}, {6, 90}, {0, 106}});
                        p.Stroke(Painter::Ink(), 3);
                        p.Blob({{0, 64}, {-64, 10}, {-60, -60}, {0, -96}, {60, -60}, {64, 10}});
                        p.Shade(Hex(0xff5a7a));
                        p.Gloss(-24, -50, 16, 24, 0.5);
                    }, {"idle", "bounce"}, 1});
    for (const char* half : {"front", "back"})
        AddSimple(lib, {std::string("res/trackside-characters/ford-") + half + ".json", "effects",
                        std::string("ford-") + half, 300, 80,
                        [half](Painter& p) {
                            // Compares through std::string because == on two character pointers
                            // would compare addresses. Capturing the pointer itself is fine, since
                            // string literals live for the whole program.
                            const bool front = std::string(half) == "front";
                            p.Blob({{-146, 36}, {-100, -10}, {-40, -26}, {40, -24}, {100, -8}, {146, 36}});
                            p.Shade(front ? Hex(0x4cc3ee) : Hex(0x2a8fd0));
                            p.Curve({{-120, 4}, {-40, -14}, {40, -12}, {120, 6}});
                            p.Stroke(WithAlpha(Hex(0xffffff), 0.7), 5);
                        }, {"animationLoop"}, 0});
    AddSimple(lib, {"res/menuItems/finger.json", "menu-map-details", "finger", 120, 170, [](Painter& p) {
                        // The finger goes first so that the hand covers its lower end, and the
                        // nail goes last on top.
                        p.RoundRect(-22, -80, 30, 96, 15);
                        p.Shade(Hex(0xffe0c4));
                        p.Blob({{-40, 10}, {-30, -10}, {40, -14}, {52, 30}, {40, 80}, {-30, 80}, {-44, 40}});
                        p.Shade(Hex(0xffe0c4));
                        p.RoundRect(-16, -74, 18, 16, 6);
                        p.Fill(Hex(0xffffff));
                    }, {"tap", "animationLoop"}, 3});
    AddSimple(lib, {"res/menuItems/tent.json", "menu-map-details", "tent", 260, 200, [](Painter& p) {
                        p.Polygon({{-120, 94}, {0, -64}, {120, 94}});
                        p.Shade(Hex(0xe8743a));
                        p.Polygon({{-30, 94}, {0, 30}, {30, 94}});
                        // The opening is a flat fill: Shade would add a gradient and an outline.
                        p.Fill(Painter::Ink());
                        p.Curve({{0, -64}, {6, -90}});
                        p.Stroke(Painter::Ink(), 5);
                        p.Polygon({{6, -94}, {40, -84}, {6, -74}});
                        p.Shade(Hex(0xffe24a), 3);
                    }, {"animationLoop"}, 0});
    AddSimple(lib, {"res/menuItems/campfireZappelsIsland.json", "menu-map-details", "campfire", 140, 150,
                    [](Painter& p) {
                        p.Blob({{-40, 40}, {-26, -10}, {-6, -40}, {0, -70}, {14, -30}, {34, -6}, {40, 40}});
                        p.Shade(Hex(0xff7a2f), 4);
                        p.Blob({{-20, 40}, {-10, 0}, {2, -26}, {16, 4}, {22, 40}});
                        p.Shade(Hex(0xffe24a), 0);
                        // The two logs cross at plus and minus 15 degrees about (0, 52). They are
                        // painted after the flames and cover the flames' base at y 40.
                        for (int s : {-1, 1}) {
                            p.Save();
                            p.Translate(0, 52);
                            p.Rotate(s * 15);
                            p.RoundRect(-56, -10, 112, 20, 10);
                            p.Shade(Hex(0x8a5a2b));
                            p.Restore();
                        }
                    }, {"animationLoop"}, 1});
    AddSimple(lib, {"res/menuItems/magrel-hat.json", "kitchen-animations", "magrel-hat", 300, 300, [](Painter& p) {
                        // Painted from back to front: the brim, the crown over its middle, then
                        // the band, which has the crown's exact width of 172, and the star.
                        p.Ellipse(0, 100, 140, 32);
                        p.Shade(Hex(0x2d2f6b));
                        p.RoundRect(-86, -120, 172, 226, 16);
                        p.Shade(Hex(0x3a3c80));
                        p.RoundRect(-86, 50, 172, 34, 6);
                        p.Shade(Hex(0xe8454f));
                        p.Star(0, -30, 40, 18, 5);
                        p.Shade(Hex(0xffe24a), 4);
                        p.Gloss(-50, -70, 16, 40, 0.35);
                    }, {"idle", "animationLoop"}, 0});
}


// Title banners hanging over the title screen's two buttons; each language has its own lettering,
// switched by attachment keys.
void DrawLettering(Painter& p, const std::string& text, const char* family, double size, Color c) {
    cairo_select_font_face(p.Cr(), family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(p.Cr(), size);
    cairo_text_extents_t e;
    cairo_text_extents(p.Cr(), text.c_str(), &e);
    // Shrink long words to fit the board.
    if (e.width > 330) {
        // Text width grows roughly in step with font size, so a word measured at 440 drops from
        // size 62 to 62 * 330 / 440 = 46.5. It is measured again because the centring below needs
        // the new extents.
        cairo_set_font_size(p.Cr(), size * 330 / e.width);
        cairo_text_extents(p.Cr(), text.c_str(), &e);
    }
    cairo_new_path(p.Cr());
    // The bearings are the offset from the text origin to the inked box. Subtracting them centres
    // the visible letters, not the origin or the advance width.
    cairo_move_to(p.Cr(), -e.width / 2 - e.x_bearing, -e.height / 2 - e.y_bearing);
    cairo_text_path(p.Cr(), text.c_str());
    // Stroke clears the current path, so a copy is kept for the fill. Filling second covers the
    // inner half of the 9 wide stroke and leaves a rim of about 4.5 around the letters. The copy
    // belongs to this function and is freed at the end.
    cairo_path_t* path = cairo_copy_path(p.Cr());
    p.Stroke(Painter::Ink(), 9);
    cairo_append_path(p.Cr(), path);
    p.Fill(c);
    cairo_path_destroy(path);
}

// Builds a hanging sign with one text slot and a lettering region per language. `texts` pairs a
// language code with its words and needs at least one entry, because the first one creates the
// text slot that "start" also keys.
void Banner(Library& lib, const std::string& file, const std::string& id, Color board,
            const std::vector<std::pair<std::string, std::string>>& texts) {
    Rig rig(lib, "res/pre-menu-items/" + file, "pre-menu-item");
    rig.Bone("banner", "root", 0, 0);
    rig.Bone("board", "banner", 0, 200);
    rig.Part("ropes", "board", id + "-ropes", 0, 250, 380, 120, [](Painter& p) {
        for (int s : {-1, 1}) {
            // Each rope is stroked twice, wide in ink and then narrow in its own colour, to get an
            // outlined line. The curve is built again because the first stroke cleared it.
            p.Curve({{s * 150.0, 60}, {s * 160.0, -60}});
            p.Stroke(Painter::Ink(), 10);
            p.Curve({{s * 150.0, 60}, {s * 160.0, -60}});
            p.Stroke(Hex(0xd9b98a), 5);
        }
    });
    rig.Part("board", "board", id + "-board", 0, 120, 420, 170, [board](Painter& p) {
        // The same rectangle moved by 10 and painted first acts as a shadow; only its lower strip
        // shows once the board covers the rest.
        p.RoundRect(-200, -70, 400, 150, 30);
        p.Fill(WithAlpha(Painter::Ink(), 0.3));
        p.RoundRect(-200, -80, 400, 150, 30);
        p.Shade(board, 7);
        p.RoundRect(-180, -62, 360, 114, 20);
        p.Shade(Lighter(board, 0.25), 0);
        for (int s : {-1, 1}) {
            p.Circle(s * 150.0, -56, 9);
            p.Shade(Hex(0xe0e0e0), 3);
        }
    });
    bool first = true;
    for (const auto& [code, text] : texts) {
        const char* family = code == "ja" ? "Noto Sans CJK JP" : "DejaVu Sans";
        // The text is copied into the lambda, while the font name is a pointer to a literal and
        // needs no copy. Capturing a structured binding such as `text` requires C++20.
        auto draw = [text, family](Painter& p) { DrawLettering(p, text, family, 62, Hex(0xffffff)); };
        if (first)
            rig.Part("text", "board", id + "-text-" + code, 0, 116, 360, 110, draw);
        else
            rig.Alternative("text", id + "-text-" + code, 0, 116, 360, 110, draw);
        first = false;
    }
    {
        auto& a = rig.Animation("start");
        // "start" is a single pose: the banner is parked 700 away with all three slots
        // transparent. Each drop begins at the same 700, so it can take over without a visible
        // jump.
        a.Translate("banner", {{0, 0, 700}});
        a.Rgba("board", {{0, "ffffff00"}});
        a.Rgba("text", {{0, "ffffff00"}});
        a.Rgba("ropes", {{0, "ffffff00"}});
    }
    for (const auto& [code, text] : texts) {
        // Must match the region name given to the lettering above, since the attachment keys
        // select it by name.
        const std::string region = id + "-text-" + code;
        auto& drop = rig.Animation(code + "-drop");
        drop.Attach("text", {{0, region}});
        // The banner falls past its rest position to -30, then swings to 16 and -6 before stopping
        // at 0.72. The board's tilt uses the same key times, so the two settle together.
        drop.Translate("banner", {{0, 0, 700}, {0.35, 0, -30}, {0.5, 0, 16}, {0.62, 0, -6}, {0.72, 0, 0}});
        drop.Rotate("board", {{0, 0}, {0.35, -4}, {0.5, 3}, {0.62, -1.5}, {0.72, 0}});
        for (const char* slot : {"board", "text", "ropes"}) drop.Rgba(slot, {{0, "ffffffff"}});
        auto& idle = rig.Animation(code + "-idle");
        idle.smooth = true;
        // The idle sets its own lettering and full opacity instead of counting on the drop of the
        // same language having run before it.
        idle.Attach("text", {{0, region}});
        idle.Rotate("board", {{0, -1.5}, {1.2, 1.5}, {2.4, -1.5}});
        // The board swells twice during each 2.4 second sway.
        idle.Scale("board", {{0, 1, 1}, {0.6, 1.02, 1.02}, {1.2, 1, 1}, {1.8, 1.02, 1.02}, {2.4, 1, 1}});
        for (const char* slot : {"board", "text", "ropes"}) idle.Rgba(slot, {{0, "ffffffff"}});
    }
}

}  // namespace

// Builds all props into the given library. Each function creates its own Rig and uses nothing from
// the others, so a new prop needs only its function and a call here.
void BuildProps(Library& library) {
    // The codes become animation names such as "en-drop" and "fi-idle", and "ja" also selects the
    // font in Banner. Cairo expects UTF-8 text, so these literals have to be stored in that
    // encoding.
    Banner(library, "quick-match.json", "quick", Hex(0xff9a2f),
           {{"en", "Quick play"}, {"fi", "Pikapeli"}, {"ja", "クイックプレイ"}});
    Banner(library, "world-map.json", "map", Hex(0x4fc34a),
           {{"en", "World map"}, {"fi", "Maailmankartta"}, {"ja", "ワールドマップ"}});
    Poles(library);
    Fireworks(library);
    Zappel(library);
    Mushroom(library);
    Wave(library);
    Pot(library);
    Clock(library);
    Extras(library);
}

}  // namespace Vesk::art
