// The playable characters: one rig shared by all, each told apart by colours, proportions and what
// sits on its head.
#include <cmath>
#include <functional>

#include "Library.h"

namespace Vesk::art {

namespace {

// Builds a jointed, animated figure and a portrait picture for each row of a table of looks.
// BuildCharacters walks the table; BuildCharacter lays out bones in figure coordinates (y up,
// soles near 0), hangs drawn parts on them, renames the eye pictures and then adds key frames that
// refer to those bones and names. The part drawers work in unscaled units around their own centre
// with y down, so a caller scales first. The portrait uses the same ear, head, eye and hat drawers
// but repeats the rig's offsets by hand, so the two must be changed together.
enum class Ears { None, Fennec, Round, Mouse, Floppy };
enum class Top { None, Wizard, TopHat, Crest, HardHat, Scarf, Tuft, Leaf, Horns, Antenna, Bow, Beanie };

// Looks() fills this by position, so a new field belongs at the end with a default; inserting one
// in the middle would shift the values of the rows that are already there.
struct Look {
    std::string id;
    // Some colours serve several places: belly also paints the muzzle and the tail tip, and extra
    // paints the button on the clothes as well as hat trims or whole hats.
    Color fur, belly, cloth, shoe, extra;
    Ears ears = Ears::None;
    Top top = Top::None;
    // Decides the tail bone, the tail part and the tail keys together; the three have to agree,
    // since the part and the keys name that bone.
    bool tail = false;
    double size = 1.0;   // whole figure
    double bodyW = 1.0;  // body width factor
    double headW = 1.0;  // head width factor
    bool beak = false;   // a beak in place of a nose
};

// The id goes into the rig's path, the part names and the portrait's path, so it must differ from
// row to row. Rows may stop early and take the defaults; the one for pirra runs to the last field
// to get its beak.
std::vector<Look> Looks() {
    return {
        {"fennoktroll", Hex(0xf0a64a), Hex(0xfde3b8), Hex(0x3f9d4b), Hex(0x7a3e1c), Hex(0xff9aa8),
         Ears::Fennec, Top::None, true, 1.0, 1.0, 1.0},
        {"wandrel", Hex(0x8fa9c9), Hex(0xdfe8f2), Hex(0x5a3d8a), Hex(0x4a2f23), Hex(0xffd84a), Ears::Round,
         Top::Wizard, false, 1.0, 0.92, 0.95},
        {"gorsel", Hex(0x6dbb3c), Hex(0xc9ec8a), Hex(0x8a5a2b), Hex(0x3d2a1a), Hex(0xf4ecd0), Ears::Floppy,
         Top::Horns, false, 1.05, 1.25, 1.1},
        {"whimpet", Hex(0xf59ac2), Hex(0xffe1ee), Hex(0x4ec1d8), Hex(0x2c5a8f), Hex(0xfff27a), Ears::Mouse,
         Top::Antenna, false, 0.86, 0.95, 1.05},
        {"magrel", Hex(0x9c6bd6), Hex(0xe4d3f7), Hex(0x2d2f6b), Hex(0x1f1b3a), Hex(0xe8454f), Ears::None,
         Top::TopHat, false, 1.02, 1.0, 1.0},
        {"pirra", Hex(0xe8503a), Hex(0xffd36b), Hex(0x2e7fd0), Hex(0xe39a1e), Hex(0xffc21a), Ears::None,
         Top::Crest, true, 0.95, 1.0, 1.0, true},
        {"tobrick", Hex(0x9a6a43), Hex(0xe3c29a), Hex(0x2f6fc0), Hex(0x3b2a20), Hex(0xffcc1f), Ears::Round,
         Top::HardHat, false, 1.1, 1.2, 1.05},
        {"fennokmamma", Hex(0xf6be74), Hex(0xfff0d6), Hex(0xd94a6a), Hex(0x8a4a26), Hex(0xffffff),
         Ears::Fennec, Top::Scarf, true, 1.0, 1.1, 1.0},
        {"sulo", Hex(0xeaf4fb), Hex(0xffffff), Hex(0x3aa6c9), Hex(0x2b5f7a), Hex(0xbfe6ff), Ears::Round,
         Top::Tuft, false, 1.08, 1.15, 1.05},
        {"ruska", Hex(0xc8572a), Hex(0xffe9cf), Hex(0xe2b33a), Hex(0x5a2c15), Hex(0x6bb23d), Ears::Fennec,
         Top::Leaf, true, 0.95, 0.95, 0.95},
        {"kipuna", Hex(0x3e3f8f), Hex(0xb7c0ff), Hex(0xffb52e), Hex(0x1c1c40), Hex(0xff5ccf), Ears::Mouse,
         Top::Bow, false, 0.92, 0.9, 1.0},
        {"nuppu", Hex(0xffd23f), Hex(0xfff5c4), Hex(0xe05a9a), Hex(0x8a3a1c), Hex(0xff7ab0), Ears::Floppy,
         Top::Beanie, false, 0.9, 1.05, 1.0},
    };
}

// The leg turns about a point 32 units above the box centre, just inside the rounded top. With the
// leg bone at height 64 the box centre lies at 32, and the lowest shoe point, 33 below it, ends at
// -1, so the figure stands at about height 0.
void DrawLeg(Painter& p, const Look& k) {
    // Box 36 x 72, hip at the top centre.
    p.RoundRect(-9, -34, 18, 56, 9);
    p.Shade(k.fur);
    p.Blob({{-12, 20}, {8, 16}, {17, 24}, {16, 32}, {-12, 33}, {-15, 27}});
    p.Shade(k.shoe);
    p.Gloss(2, 21, 8, 3, 0.5);
}

// BuildCharacter puts the shoulder joint 24 units above the box centre, inside the rounded upper
// end, so the arm can swing through large angles without its top leaving the body.
void DrawArm(Painter& p, const Look& k) {
    // Box 30 x 62, shoulder at the top.
    p.RoundRect(-7, -28, 14, 46, 7);
    p.Shade(k.fur);
    p.Circle(0, 19, 10);
    p.Shade(Lighter(k.fur, 0.25));
}

// bodyW stretches the figure sideways only; the heights are fixed, because the neck, hip and
// shoulder bones do not depend on it.
void DrawBody(Painter& p, const Look& k) {
    const double w = 46 * k.bodyW;
    p.Blob({{0, -44},
            {w * 0.8, -30},
            {w, 8},
            {w * 0.75, 40},
            {0, 46},
            {-w * 0.75, 40},
            {-w, 8},
            {-w * 0.8, -30}});
    p.Shade(k.fur);
    // Clothing over the lower half.
    cairo_save(p.Cr());
    // The same outline as the fur above, now used as a clip so that the clothes end at the body's
    // edge. The three copies of these points must stay equal, or the cloth and the final outline
    // drift off the fur.
    p.Blob({{0, -44},
            {w * 0.8, -30},
            {w, 8},
            {w * 0.75, 40},
            {0, 46},
            {-w * 0.75, 40},
            {-w, 8},
            {-w * 0.8, -30}});
    cairo_clip(p.Cr());
    // The cloth reaches 60 to either side and relies on the clip to trim it. The widest body in
    // the table has w = 46 * 1.25 = 57.5; a bodyW above about 1.3 would need a wider shape here.
    p.Blob({{-60, 4}, {0, -2}, {60, 4}, {60, 60}, {-60, 60}});
    p.Shade(k.cloth, 0);
    p.Curve({{-w, 4}, {0, -2}, {w, 4}});
    p.Stroke(Darker(k.cloth, 0.5), 4);
    p.Circle(w * 0.35, 20, 5);
    p.Shade(k.extra, 2.5);
    cairo_restore(p.Cr());
    // The cloth has covered the inner half of the outline, so it is stroked once more after the
    // clip is lifted. The path has to be built again because cairo_clip consumes it.
    p.Blob({{0, -44},
            {w * 0.8, -30},
            {w, 8},
            {w * 0.75, 40},
            {0, 46},
            {-w * 0.75, 40},
            {-w, 8},
            {-w * 0.8, -30}});
    p.Stroke(Darker(k.fur, 0.7), Painter::kOutline);
    p.Ellipse(w * 0.25, -16, w * 0.42, 16);
    p.Shade(k.belly, 0);
    p.Gloss(-w * 0.35, -28, w * 0.3, 10, 0.35);
}

void DrawHead(Painter& p, const Look& k) {
    // Box 130 x 118; the face looks to the right.
    const double w = 54 * k.headW;
    // The top point at -50 is what BuildCharacter and BuildPortrait count on when they put the
    // crown 50 units above the head's centre; a taller head needs a new headTop in both.
    p.Blob({{0, -50},
            {w * 0.85, -40},
            {w * 1.1, -5},
            {w * 0.95, 30},
            {w * 0.3, 50},
            {-w * 0.5, 46},
            {-w * 1.0, 18},
            {-w * 0.95, -25}});
    p.Shade(k.fur);
    p.Gloss(-w * 0.3, -34, w * 0.45, 12, 0.4);
    // The beak stands in for the muzzle, the nose and the smile at once. The cheek after the
    // branch is painted on both kinds of face.
    if (k.beak) {
        p.Blob({{w * 0.55, 6}, {w * 1.3, 12}, {w * 0.6, 26}});
        p.Shade(Hex(0xffb000));
    } else {
        p.Ellipse(w * 0.62, 14, w * 0.42, 22);
        p.Shade(k.belly, 3.5);
        p.Ellipse(w * 1.0, 6, 9, 7);
        p.Shade(Painter::Ink(), 0);
        p.Gloss(w * 0.98, 3, 4, 2, 0.8);
        p.Smile(w * 0.68, 24, 26, 12);
    }
    p.Ellipse(w * 0.1, 22, 11, 7);
    p.Fill(WithAlpha(Hex(0xff6f8a), 0.45));
}

// Both states keep the eyes at x -12 and 16, so swapping the pictures in a blink does not make the
// eyes jump sideways.
void DrawEyes(Painter& p, bool open) {
    // Box 64 x 44: the far eye smaller.
    if (open) {
        p.Eye(-12, 0, 13, 0.35);
        p.Eye(16, 0, 15, 0.35);
    } else {
        p.ClosedEye(-12, 2, 12);
        p.ClosedEye(16, 2, 14);
    }
}

// Only the outer fur is darkened for the back ear; the pink inside keeps its colour. The base sits
// at a different height for each kind, which the dy values in BuildCharacter and BuildPortrait
// make up for.
void DrawEar(Painter& p, const Look& k, bool back) {
    const Color fur = back ? Darker(k.fur, 0.15) : k.fur;
    switch (k.ears) {
        case Ears::Fennec:  // box 64 x 100, base at the bottom
            p.Blob({{-24, 44}, {-20, 0}, {-6, -40}, {2, -46}, {12, -36}, {24, 6}, {22, 44}});
            p.Shade(fur);
            p.Blob({{-12, 38}, {-8, 4}, {0, -30}, {10, 4}, {12, 38}});
            p.Shade(Hex(0xffa3b5), 0);
            break;
        case Ears::Round:
            p.Circle(0, 18, 20);
            p.Shade(fur);
            p.Circle(2, 20, 10);
            p.Shade(Hex(0xffb0c0), 0);
            break;
        case Ears::Mouse:
            p.Circle(0, 10, 29);
            p.Shade(fur);
            p.Circle(2, 12, 18);
            p.Shade(Hex(0xffb6cf), 0);
            break;
        case Ears::Floppy:
            p.Blob({{-10, 40}, {-20, 10}, {-28, -24}, {-14, -30}, {8, -4}, {14, 36}});
            p.Shade(fur);
            break;
        case Ears::None:
            break;
    }
}

// Accessory on top of the head; its box is 150 x 150 centred over the crown.
void DrawTop(Painter& p, const Look& k) {
    // The hats do not share a common base line inside the box: the horns start near y 62 and the
    // top hat's brim lies at 46. The callers' lift values correct for that, so moving a shape here
    // means adjusting its lift in two places.
    switch (k.top) {
        case Top::Wizard:
            p.Blob({{-56, 48},
                    {-22, 28},
                    {-4, -30},
                    {20, -62},
                    {44, -58},
                    {18, -30},
                    {22, 28},
                    {56, 48},
                    {0, 56}});
            p.Shade(k.cloth);
            // The brim comes after the cone to hide the cone's lower edge, and the stars come last
            // so that they lie on top of both.
            p.Ellipse(0, 46, 62, 12);
            p.Shade(Darker(k.cloth, 0.2));
            p.Star(4, 6, 14, 6, 5);
            p.Shade(k.extra, 3);
            p.Star(-14, 30, 7, 3, 5);
            p.Shade(k.extra, 2);
            break;
        case Top::TopHat:
            p.RoundRect(-34, -34, 68, 78, 8);
            p.Shade(k.cloth);
            p.RoundRect(-34, 22, 68, 16, 3);
            p.Shade(k.extra);
            p.Ellipse(0, 46, 58, 11);
            p.Shade(Darker(k.cloth, 0.15));
            p.Gloss(-16, -14, 8, 24, 0.35);
            break;
        case Top::Crest:
            // Three feathers turn about their own lower ends, at x -10, 2 and 14 with angles -35,
            // -10 and 15, which gives a fan. The middle one has the pure extra colour, the outer
            // two a blend with the fur.
            for (int i = 0; i < 3; ++i) {
                p.Save();
                p.Translate(-10 + i * 12, 50);
                p.Rotate(-35 + i * 25);
                p.Blob({{-9, 0}, {-12, -40}, {0, -70}, {12, -40}, {9, 0}});
                p.Shade(i == 1 ? k.extra : Mix(k.fur, k.extra, 0.4));
                p.Restore();
            }
            break;
        case Top::HardHat:
            p.Blob({{-50, 44},
                    {-44, 6},
                    {-20, -16},
                    {10, -18},
                    {40, -2},
                    {52, 30},
                    {70, 40},
                    {70, 50},
                    {-50, 52}});
            p.Shade(k.extra);
            p.RoundRect(-6, -14, 12, 58, 5);
            p.Shade(Lighter(k.extra, 0.3), 3);
            p.Gloss(-22, 0, 12, 8, 0.5);
            break;
        case Top::Scarf:
            p.Blob({{-64, 50}, {-50, 4}, {-10, -10}, {40, -4}, {64, 40}, {40, 58}, {-40, 60}});
            p.Shade(k.cloth);
            for (auto [x, y] :
                 std::vector<Point>{{-30, 20}, {0, 8}, {28, 22}, {-8, 40}, {40, 40}, {-44, 44}}) {
                p.Circle(x, y, 5);
                p.Fill(k.extra);
            }
            p.Blob({{-60, 44}, {-86, 60}, {-74, 72}, {-52, 56}});
            p.Shade(k.cloth);
            break;
        case Top::Tuft:
            p.Blob(
                {{-30, 50}, {-44, 22}, {-26, 2}, {-10, 14}, {2, -16}, {20, 8}, {40, 0}, {44, 28}, {30, 50}});
            p.Shade(k.extra);
            break;
        case Top::Leaf:
            p.Curve({{0, 54}, {-4, 30}, {6, 14}});
            p.Stroke(Hex(0x5a3a1a), 6);
            p.Blob({{6, 14}, {-30, -12}, {-24, -50}, {10, -64}, {34, -30}, {26, 2}});
            p.Shade(k.extra);
            p.Curve({{6, 12}, {0, -24}, {-6, -48}});
            p.Stroke(Darker(k.extra, 0.4), 3);
            break;
        case Top::Horns:
            for (int s : {-1, 1}) {
                // s mirrors the horn to the left and right. The factors are written as doubles
                // because a product of ints would be a narrowing conversion inside the braces and
                // would not compile.
                p.Blob({{s * 16.0, 62}, {s * 30.0, 30}, {s * 52.0, 4}, {s * 46.0, 34}, {s * 38.0, 66}});
                p.Shade(k.extra);
            }
            break;
        case Top::Antenna:
            for (int s : {-1, 1}) {
                p.Curve({{s * 6.0, 56}, {s * 14.0, 20}, {s * 30.0, -20}});
                p.Stroke(Darker(k.fur, 0.5), 5);
                p.Circle(s * 30.0, -24, 12);
                p.Shade(k.extra);
                p.Gloss(s * 30.0 - 4, -28, 5, 4, 0.7);
            }
            break;
        case Top::Bow:
            p.Blob({{0, 30}, {-44, 4}, {-50, 44}});
            p.Shade(k.extra);
            p.Blob({{0, 30}, {44, 4}, {50, 44}});
            p.Shade(k.extra);
            p.Circle(0, 30, 11);
            p.Shade(Lighter(k.extra, 0.2));
            break;
        case Top::Beanie:
            p.Blob({{-54, 52}, {-50, 10}, {-20, -16}, {20, -16}, {50, 10}, {54, 52}});
            p.Shade(k.cloth);
            p.RoundRect(-58, 38, 116, 20, 9);
            p.Shade(Lighter(k.cloth, 0.3));
            p.Circle(0, -24, 15);
            p.Shade(Hex(0xffffff));
            break;
        case Top::None:
            break;
    }
}

// The tail bone lies at (36, 6) of this drawing, next to the first outline point (34, 6), so
// wagging pivots at the end that meets the body.
void DrawTail(Painter& p, const Look& k) {
    // Box 80 x 60, root at the right end.
    p.Blob({{34, 6}, {10, -8}, {-20, -22}, {-36, -14}, {-30, 6}, {-6, 18}, {30, 16}});
    p.Shade(k.fur);
    p.Blob({{-20, -22}, {-36, -14}, {-30, 6}, {-18, 2}, {-14, -14}});
    p.Shade(k.belly, 3);
}

// Key times are in seconds, and values are offsets from the rest pose. Positive angles turn
// towards the figure's back for the upright body and head, but swing a hanging arm or leg
// forwards. Hip moves are not multiplied by the look's size, so small and large characters bounce
// equally far. The two flags keep out keys for bones that a character does not have.
void AddAnimations(Rig& rig, bool hasTail, bool hasEars) {
    // Idle: breathing, a look around and a blink.
    {
        auto& a = rig.Animation("idle");
        a.smooth = true;
        a.Translate("hip", {{0, 0, 0}, {1.0, 0, -3}, {2.0, 0, 0}});
        a.Rotate("body", {{0, 0}, {1.0, 1.5}, {2.0, 0}});
        a.Rotate("head", {{0, 0}, {0.6, 4}, {1.2, -2}, {2.0, 0}});
        a.Rotate("armFront", {{0, 4}, {1.0, -4}, {2.0, 4}});
        a.Rotate("armBack", {{0, -4}, {1.0, 4}, {2.0, -4}});
        a.Scale("body", {{0, 1, 1}, {1.0, 1.02, 0.98}, {2.0, 1, 1}});
        if (hasEars) {
            // Both ears twitch shortly before the blink, the back one 0.05 s after the front one
            // so that they do not move as one piece.
            a.Rotate("earFront", {{0, 0}, {1.3, 0}, {1.4, -12}, {1.55, 4}, {1.7, 0}, {2.0, 0}});
            a.Rotate("earBack", {{0, 0}, {1.35, 0}, {1.45, -10}, {1.6, 3}, {1.75, 0}, {2.0, 0}});
        }
        if (hasTail) a.Rotate("tail", Sine(2.0, 4, 8));
        // The eyes stay shut for 0.12 s. The names \"open\" and \"closed\" exist only because
        // BuildCharacter renames the eye attachments before it calls this.
        a.Attach("eyes", {{1.5, "closed"}, {1.62, "open"}});
    }
    // Run: one stride of both legs, arms against legs, two bounces.
    {
        auto& a = rig.Animation("run");
        const double T = 0.5;
        // The back leg has the same keys half a stride later: at 0 s the front leg is at 38 and
        // the back leg at -42, at 0.25 s they have swapped. Each track ends on its first value, so
        // the loop has no visible seam; keep that when changing a key.
        a.Rotate("legFront", {{0, 38}, {T * 0.25, 0}, {T * 0.5, -42}, {T * 0.75, 0}, {T, 38}});
        a.Rotate("legBack", {{0, -42}, {T * 0.25, 0}, {T * 0.5, 38}, {T * 0.75, 0}, {T, -42}});
        a.Rotate("armFront", {{0, -45}, {T * 0.5, 50}, {T, -45}});
        a.Rotate("armBack", {{0, 50}, {T * 0.5, -45}, {T, 50}});
        // The hip is low when the legs are spread and highest when they pass each other, at 0.125
        // s and 0.375 s, hence two rises per stride.
        a.Translate("hip", {{0, 0, 2}, {T * 0.25, 0, 10}, {T * 0.5, 0, 2}, {T * 0.75, 0, 10}, {T, 0, 2}});
        a.Rotate("body", {{0, -9}, {T * 0.25, -6}, {T * 0.5, -9}, {T * 0.75, -6}, {T, -9}});
        a.Rotate("head", {{0, 5}, {T * 0.25, 2}, {T * 0.5, 5}, {T * 0.75, 2}, {T, 5}});
        if (hasEars) {
            a.Rotate("earFront", {{0, 14}, {T * 0.25, 22}, {T * 0.5, 14}, {T * 0.75, 22}, {T, 14}});
            a.Rotate("earBack", {{0, 16}, {T * 0.25, 24}, {T * 0.5, 16}, {T * 0.75, 24}, {T, 16}});
        }
        if (hasTail) a.Rotate("tail", {{0, -10}, {T * 0.5, 12}, {T, -10}});
    }
    // Jump: tucked legs, arms up.
    {
        auto& a = rig.Animation("jump");
        a.smooth = true;
        // Unlike the run, this does not return to its first keys: it moves into the tucked pose by
        // 0.15 s and then only drifts, so it is not fit for looping.
        a.Rotate("legFront", {{0, 30}, {0.15, 60}, {0.6, 55}});
        a.Rotate("legBack", {{0, -10}, {0.15, -35}, {0.6, -30}});
        a.Rotate("armFront", {{0, 60}, {0.15, 150}, {0.6, 140}});
        a.Rotate("armBack", {{0, 40}, {0.15, 125}, {0.6, 118}});
        a.Scale("body", {{0, 0.95, 1.08}, {0.2, 1.0, 1.0}, {0.6, 1.0, 1.0}});
        a.Rotate("body", {{0, -4}, {0.6, -2}});
        a.Rotate("head", {{0, 6}, {0.6, 3}});
        if (hasEars) {
            a.Rotate("earFront", {{0, 20}, {0.6, 10}});
            a.Rotate("earBack", {{0, 22}, {0.6, 12}});
        }
        if (hasTail) a.Rotate("tail", {{0, 20}, {0.6, 30}});
    }
    // Double jump: a forward somersault.
    {
        auto& a = rig.Animation("doubleJump");
        // Negative angles roll a figure that faces right forwards. The turn is complete at 0.4 s,
        // a quarter every 0.1 s, and holds at -360, which is upright again, while the limbs open
        // out until 0.5 s. The whole body turns because the other bones descend from the hip.
        a.Rotate("hip", {{0, 0}, {0.1, -90}, {0.2, -180}, {0.3, -270}, {0.4, -360}, {0.5, -360}});
        a.Translate("hip", {{0, 0, 0}, {0.2, 0, 40}, {0.4, 0, 0}, {0.5, 0, 0}});
        a.Rotate("legFront", {{0, 80}, {0.4, 80}, {0.5, 40}});
        a.Rotate("legBack", {{0, 60}, {0.4, 60}, {0.5, -20}});
        a.Rotate("armFront", {{0, 60}, {0.4, 60}, {0.5, 140}});
        a.Rotate("armBack", {{0, 40}, {0.4, 40}, {0.5, 120}});
        if (hasEars) {
            a.Rotate("earFront", {{0, 30}, {0.5, 10}});
            a.Rotate("earBack", {{0, 32}, {0.5, 12}});
        }
    }
    // Fall: arms flail, legs dangle.
    {
        auto& a = rig.Animation("fall");
        a.Rotate("armFront", {{0, 150}, {0.15, 175}, {0.3, 150}, {0.45, 175}, {0.6, 150}});
        a.Rotate("armBack", {{0, 170}, {0.15, 140}, {0.3, 170}, {0.45, 140}, {0.6, 170}});
        a.Rotate("legFront", {{0, 10}, {0.3, -15}, {0.6, 10}});
        a.Rotate("legBack", {{0, -20}, {0.3, 5}, {0.6, -20}});
        a.Rotate("body", {{0, 5}, {0.3, 2}, {0.6, 5}});
        if (hasEars) {
            a.Rotate("earFront", {{0, -16}, {0.3, -24}, {0.6, -16}});
            a.Rotate("earBack", {{0, -18}, {0.3, -26}, {0.6, -18}});
        }
        if (hasTail) a.Rotate("tail", {{0, 30}, {0.3, 40}, {0.6, 30}});
    }
    // Fall down: knocked over backwards, a red flash, dizzy eyes, back up.
    {
        auto& a = rig.Animation("fallDown");
        // For a figure that faces right, 75 degrees means lying on its back. The hip also drops by
        // 34, from 62 to 28 at size 1, since turning alone would leave the figure floating at
        // standing height.
        a.Rotate("hip", {{0, 0}, {0.12, 30}, {0.3, 75}, {0.65, 70}, {0.85, 20}, {1.0, 0}});
        a.Translate(
            "hip",
            {{0, 0, 0}, {0.12, -10, 14}, {0.3, -30, -34}, {0.65, -30, -34}, {0.85, -10, -6}, {1.0, 0, 0}});
        a.Rotate("legFront", {{0, 0}, {0.3, 60}, {0.65, 45}, {1.0, 0}});
        a.Rotate("legBack", {{0, 0}, {0.3, 35}, {0.65, 25}, {1.0, 0}});
        a.Rotate("armFront", {{0, 0}, {0.2, 120}, {0.65, 100}, {1.0, 0}});
        a.Rotate("armBack", {{0, 0}, {0.2, 140}, {0.65, 110}, {1.0, 0}});
        a.Rotate("head", {{0, 0}, {0.4, 10}, {0.5, -6}, {0.6, 8}, {1.0, 0}});
        // These slots are made for every look. Ears, tail and hat are left out because some
        // characters lack them. The colours are red, green, blue, alpha: white leaves the picture
        // as drawn, and the two reddish keys give two flashes.
        for (const char* slot : {"body", "head", "armFront", "armBack", "legFront", "legBack"})
            a.Rgba(slot, {{0, "ffffffff"},
                          {0.08, "ff7a7aff"},
                          {0.2, "ffffffff"},
                          {0.3, "ff7a7aff"},
                          {0.45, "ffffffff"}});
        a.Attach("eyes", {{0.1, "closed"}, {0.8, "open"}});
    }
    // Victory: happy jumps with both arms up.
    {
        auto& a = rig.Animation("victory");
        a.smooth = true;
        a.Translate("hip", {{0, 0, 0}, {0.3, 0, 46}, {0.6, 0, 0}, {0.7, 0, -4}, {0.8, 0, 0}, {1.0, 0, 0}});
        // The stretch follows the jump: wide and flat at take-off, taller while rising, flat again
        // at 0.65 s just after landing. The last key repeats the first so that the next jump
        // starts without a jerk.
        a.Scale("hip", {{0, 1.06, 0.94},
                        {0.15, 0.96, 1.05},
                        {0.55, 1, 1},
                        {0.65, 1.08, 0.92},
                        {0.8, 1, 1},
                        {1.0, 1.06, 0.94}});
        // Opposite signs spread the raised arms into a V: at 150 the front arm points up and
        // ahead, at -150 the back arm points up and behind.
        a.Rotate("armFront", {{0, 150}, {0.25, 175}, {0.5, 150}, {0.75, 175}, {1.0, 150}});
        a.Rotate("armBack", {{0, -150}, {0.25, -175}, {0.5, -150}, {0.75, -175}, {1.0, -150}});
        a.Rotate("legFront", {{0, 0}, {0.3, 40}, {0.6, 0}, {1.0, 0}});
        a.Rotate("legBack", {{0, 0}, {0.3, -30}, {0.6, 0}, {1.0, 0}});
        a.Rotate("head", {{0, 0}, {0.3, 8}, {0.6, 0}, {1.0, 0}});
        a.Attach("eyes", {{0.2, "closed"}, {0.5, "open"}});
    }
    // Finish: catching breath and waving.
    {
        auto& a = rig.Animation("finish");
        a.smooth = true;
        a.Rotate("armFront", {{0, 140}, {0.3, 165}, {0.6, 140}, {0.9, 165}, {1.2, 140}});
        a.Rotate("armBack", {{0, -10}, {0.6, -4}, {1.2, -10}});
        a.Rotate("body", {{0, 6}, {0.6, 3}, {1.2, 6}});
        a.Translate("hip", {{0, 0, 0}, {0.3, 0, -3}, {0.6, 0, 0}, {0.9, 0, -3}, {1.2, 0, 0}});
        a.Rotate("head", {{0, 4}, {0.6, -4}, {1.2, 4}});
        a.Scale("body", {{0, 1, 1}, {0.3, 1.03, 0.97}, {0.6, 1, 1}, {0.9, 1.03, 0.97}, {1.2, 1, 1}});
    }
    // Trip: a stumble forwards and back on the feet.
    {
        auto& a = rig.Animation("trip");
        // Starts and ends at a forward lean of 8 degrees, close to the lean of the run, instead of
        // standing upright.
        a.Rotate("body", {{0, -8}, {0.25, -35}, {0.5, -28}, {0.8, -8}});
        a.Rotate("head", {{0, 0}, {0.25, -10}, {0.8, 0}});
        a.Rotate("armFront", {{0, 0}, {0.25, 100}, {0.5, 60}, {0.8, 0}});
        a.Rotate("armBack", {{0, 0}, {0.25, 130}, {0.5, 80}, {0.8, 0}});
        a.Rotate("legBack", {{0, 0}, {0.25, -50}, {0.5, -20}, {0.8, 0}});
        a.Rotate("legFront", {{0, 0}, {0.25, 35}, {0.5, 10}, {0.8, 0}});
        a.Translate("hip", {{0, 0, 0}, {0.25, 6, -8}, {0.8, 0, 0}});
        a.Attach("eyes", {{0.15, "closed"}, {0.55, "open"}});
    }
    // The map pose: standing and waving.
    {
        auto& a = rig.Animation("animationLoop");
        a.smooth = true;
        // Two waves of 0.8 s fit into one 1.6 s cycle of the hip and head, so all tracks meet at
        // their starting values together.
        a.Rotate("armFront", {{0, 130}, {0.4, 165}, {0.8, 130}, {1.2, 165}, {1.6, 130}});
        a.Rotate("armBack", {{0, -4}, {0.8, 4}, {1.6, -4}});
        a.Translate("hip", {{0, 0, 0}, {0.8, 0, -3}, {1.6, 0, 0}});
        a.Rotate("head", {{0, 0}, {0.8, 5}, {1.6, 0}});
        a.Attach("eyes", {{1.2, "closed"}, {1.3, "open"}});
        if (hasTail) a.Rotate("tail", Sine(1.6, 4, 10));
    }
}

// The steps depend on each other: bones come before the parts that look them up with BoneAt, both
// eye pictures before their renaming, and the order of the Part calls is the drawing order.
// Positions are given for the whole figure, not relative to the parent bone.
void BuildCharacter(Library& lib, const Look& k) {
    Rig rig(lib, "res/" + k.id + ".json", "character-atlas");
    const double s = k.size;
    const std::string id = k.id;
    rig.Bone("hip", "root", 0, 62 * s);
    rig.Bone("body", "hip", 0, 70 * s);
    rig.Bone("head", "body", 0, 138 * s);
    rig.Bone("legBack", "hip", -12 * s * k.bodyW, 64 * s);
    rig.Bone("legFront", "hip", 10 * s * k.bodyW, 64 * s);
    rig.Bone("armBack", "body", -28 * s * k.bodyW, 124 * s);
    rig.Bone("armFront", "body", 26 * s * k.bodyW, 122 * s);
    const bool hasEars = k.ears != Ears::None;
    // The head's centre is at 185 and its outline rises 50 above it, so the crown is at 235 for
    // size 1. Ears and hat are placed from here.
    const double headTop = 185 * s + 50 * s;
    if (hasEars) {
        // Floppy ears hang from the sides of the head, the other kinds stand nearer the middle.
        // The front ear is set 12 units further in, which suits a head turned to the right: at
        // size and headW 1 upright ears sit at -24 and 12.
        const double ex = k.ears == Ears::Floppy ? 46 : 24;
        rig.Bone("earBack", "head", -ex * s * k.headW, headTop - 10 * s);
        rig.Bone("earFront", "head", (ex - 12) * s * k.headW, headTop - 6 * s);
    }
    rig.Bone("hat", "head", 0, headTop);
    if (k.tail) rig.Bone("tail", "hip", -36 * s * k.bodyW, 80 * s);

    // Gives the picture size and how far its centre lies above the ear bone, in unscaled units.
    // The first line is the fennec's case and the default; the other kinds overwrite it.
    auto earBox = [&](double& w, double& h, double& dy) {
        w = 64, h = 100, dy = 40;
        if (k.ears == Ears::Round) w = 50, h = 50, dy = -4;
        if (k.ears == Ears::Mouse) w = 70, h = 70, dy = 0;
        if (k.ears == Ears::Floppy) w = 70, h = 90, dy = -10;
    };
    // Draw order, back to front.
    if (k.tail) {
        auto t = rig.BoneAt("tail");
        // The drawing function keeps its own copies of k and s. The library stores such functions
        // to run later, when the table that k refers to may be gone.
        rig.Part("tail", "tail", id + "-tail", t.first - 36 * s, t.second + 6 * s, 80 * s, 60 * s,
                 [k, s](Painter& p) {
                     p.Scale(s, s);
                     DrawTail(p, k);
                 });
    }
    auto arm = [&](const char* name, bool back) {
        auto b = rig.BoneAt(name);
        rig.Part(name, name, id + "-" + name, b.first, b.second - 24 * s, 30 * s, 62 * s,
                 [k, s, back](Painter& p) {
                     p.Scale(s, s);
                     // Works on a copy of the look so that the darker fur, which sets the far limb
                     // apart from the near one, does not reach the other parts.
                     Look l = k;
                     if (back) l.fur = Darker(k.fur, 0.15);
                     DrawArm(p, l);
                 });
    };
    auto leg = [&](const char* name, bool back) {
        auto b = rig.BoneAt(name);
        rig.Part(name, name, id + "-" + name, b.first + 2 * s, b.second - 32 * s, 36 * s, 72 * s,
                 [k, s, back](Painter& p) {
                     p.Scale(s, s);
                     Look l = k;
                     if (back) l.fur = Darker(k.fur, 0.15), l.shoe = Darker(k.shoe, 0.15);
                     DrawLeg(p, l);
                 });
    };
    arm("armBack", true);
    leg("legBack", true);
    leg("legFront", false);
    // The box is 110 wide against a body of 92, both times bodyW, which leaves room for the
    // outline at the sides.
    rig.Part("body", "body", id + "-body", 0, 100 * s, 110 * s * k.bodyW, 100 * s, [k, s](Painter& p) {
        p.Scale(s, s);
        DrawBody(p, k);
    });
    if (hasEars) {
        double w, h, dy;
        earBox(w, h, dy);
        for (const char* name : {"earBack", "earFront"}) {
            auto b = rig.BoneAt(name);
            const bool back = std::string(name) == "earBack";
            // Both ears go in before the head so that it covers their bases. The back ear leans
            // backwards by 12 degrees and the front one forwards by 8.
            rig.Part(
                name, name, id + "-" + name, b.first + (back ? -4 : 2) * s, b.second + dy * s, w * s, h * s,
                [k, s, back](Painter& p) {
                    p.Scale(s, s);
                    DrawEar(p, k, back);
                },
                back ? 12 : -8);
        }
    }
    rig.Part("head", "head", id + "-head", 4 * s, 185 * s, 130 * s * k.headW + 20 * s, 118 * s,
             [k, s](Painter& p) {
                 p.Scale(s, s);
                 DrawHead(p, k);
             });
    const double eyeX = 14 * s * k.headW, eyeY = 196 * s;
    rig.Part("eyes", "head", id + "-eyes", eyeX, eyeY, 64 * s, 44 * s, [s](Painter& p) {
        p.Scale(s, s);
        DrawEyes(p, true);
    });
    // Adds a second picture to the existing eyes slot. It has the same place and size as the open
    // eyes, so switching needs no correction.
    rig.Alternative("eyes", id + "-eyesClosed", eyeX, eyeY, 64 * s, 44 * s, [s](Painter& p) {
        p.Scale(s, s);
        DrawEyes(p, false);
    });
    // Attachment names are shared by every character so that animations can switch them by name.
    {
        auto& atts = rig.Def().attachments;
        // The path must take the old name before the name is overwritten, as it still has to find
        // this character's own picture. For wandrel, \"wandrel-eyes\" becomes \"open\" and
        // \"wandrel-eyesClosed\" becomes \"closed\", each with its old name as path.
        for (auto& a : atts)
            if (a.slot == "eyes") a.path = a.name, a.name = (a.name == id + "-eyes") ? "open" : "closed";
        // The slot's starting attachment has to follow the renaming, otherwise it would still ask
        // for the old name.
        for (auto& sl : rig.Def().slots)
            if (sl.name == "eyes") sl.attachment = "open";
    }
    if (k.top != Top::None) {
        // Raises the box to suit where each hat sits in its drawing. At size 1 the centre is 235 -
        // 30 + 34 = 239 for the top hat, 235 for the crest, 283 for the horns and 219 for the
        // rest.
        const double lift = (k.top == Top::Wizard || k.top == Top::TopHat)
                                ? 34
                                : (k.top == Top::Crest ? 30 : (k.top == Top::Horns ? 78 : 14));
        rig.Part("hat", "hat", id + "-hat", 2 * s, headTop - 30 * s + lift * s, 150 * s, 150 * s,
                 [k, s](Painter& p) {
                     p.Scale(s, s);
                     DrawTop(p, k);
                 });
    }
    // Added last so that the near arm passes in front of the head and hat when an animation raises
    // it.
    arm("armFront", false);
    AddAnimations(rig, k.tail, hasEars);
}

// The character's portrait for its button (the postcard's stamp): ears, head, eyes and hat placed
// as the figure wears them, at twice its size.
void BuildPortrait(Library& lib, const Look& k) {
    lib.AddTexture("stamps/" + k.id + ".png", 440, 440, [k](Painter& p) {
        const double s = k.size, f = 2.0;
        const double headTop = 185 * s + 50 * s;
        const double midY = 215 * s;  // the figure's point drawn at the picture's centre
        // A part centred at figure position (x, y), y up, turned by `rotation` degrees.
        auto part = [&](double x, double y, double rotation, const std::function<void()>& draw) {
            p.Save();
            // Turns figure coordinates into picture coordinates, flipping y. At size and headW 1
            // the front fennec ear, centred at (14, 269), lands at 220 + 28 = 248 across and 220 -
            // 54 * 2 = 112 down.
            p.Translate(220 + x * f, 220 - (y - midY) * f);
            // The sign changes because y points down here, so the ears take the same 12 and -8
            // degrees as in the rig. x and y above already include s, so the scale below affects
            // only the drawing itself.
            p.Rotate(-rotation);
            p.Scale(f * s, f * s);
            draw();
            p.Restore();
        };
        if (k.ears != Ears::None) {
            const double ex = k.ears == Ears::Floppy ? 46 : 24;
            // The same heights as in BuildCharacter's earBox; the fennec's is the default.
            double dy = 40;
            if (k.ears == Ears::Round) dy = -4;
            if (k.ears == Ears::Mouse) dy = 0;
            if (k.ears == Ears::Floppy) dy = -10;
            part(-ex * s * k.headW - 4 * s, headTop - 10 * s + dy * s, 12, [&] { DrawEar(p, k, true); });
            part((ex - 12) * s * k.headW + 2 * s, headTop - 6 * s + dy * s, -8,
                 [&] { DrawEar(p, k, false); });
        }
        part(4 * s, 185 * s, 0, [&] { DrawHead(p, k); });
        part(14 * s * k.headW, 196 * s, 0, [&] { DrawEyes(p, true); });
        if (k.top != Top::None) {
            // Must match the lift in BuildCharacter, or the hat sits differently in the portrait
            // than on the figure.
            const double lift = (k.top == Top::Wizard || k.top == Top::TopHat)
                                    ? 34
                                    : (k.top == Top::Crest ? 30 : (k.top == Top::Horns ? 78 : 14));
            part(2 * s, headTop - 30 * s + lift * s, 0, [&] { DrawTop(p, k); });
        }
    });
}

}  // namespace

// The table exists only while this loop runs, so whatever outlives it, such as the stored drawing
// functions, must hold a copy of its look.
void BuildCharacters(Library& library) {
    for (const Look& k : Looks()) {
        BuildCharacter(library, k);
        BuildPortrait(library, k);
    }
}

}  // namespace Vesk::art
