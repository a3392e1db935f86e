// Friend races: the invitation box, the waiting room's panel and player slots, the connected and
// declined marks, the empty-place sun and the four placeholder faces that stand for players.
#include "Drawings.h"
#include "Library.h"

namespace Vesk::art {

namespace {

// The frame is what the second rectangle leaves uncovered: 34 less 8 gives 26 pixels on each side
// at whatever size is passed. Both w and h must exceed 68, or no paper is left inside.
void Panel(Painter& p, double w, double h, Color paper) {
    p.RoundRect(8, 8, w - 16, h - 16, 48);
    p.Shade(Hex(0x8a5a2b), 10);
    p.RoundRect(34, 34, w - 68, h - 68, 32);
    p.Shade(paper, 0);
}

// A round face on a coloured disc: the placeholder of a player whose picture never comes.
void Face(Painter& p, Color disc, Color skin, int hair) {
    p.Circle(100, 100, 92);
    p.Shade(disc, 6);
    p.Circle(100, 112, 56);
    p.Shade(skin, 5);
    // Styles 0, 1 and 2 are matched by number and the last branch takes the rest, so 3 needs no
    // test of its own.
    if (hair == 0) {
        p.Blob({{48, 98}, {62, 56}, {100, 44}, {140, 56}, {152, 98}, {124, 76}, {76, 76}});
        p.Shade(Hex(0x6b3f1d), 4);
    } else if (hair == 1) {
        p.Star(100, 62, 40, 20, 7);
        p.Shade(Hex(0xf2c14e), 4);
    } else if (hair == 2) {
        p.Ellipse(70, 62, 22, 26);
        p.Shade(Hex(0xd0563b), 4);
        p.Ellipse(130, 62, 22, 26);
        p.Shade(Hex(0xd0563b), 4);
    } else {
        p.RoundRect(56, 40, 88, 36, 16);
        p.Shade(Hex(0x3b5bd0), 4);
    }
    // The features come after the hair so that no style can paint over them. The eyes mirror each
    // other about x = 100.
    p.Eye(82, 110, 10);
    p.Eye(118, 110, 10);
    p.Smile(100, 134, 30, 12);
}

}  // namespace

void BuildInvitePictures(Library& lib) {
    lib.AddTexture("invite/box.png", 1100, 700, [](Painter& p) { Panel(p, 1100, 700, Hex(0xfdf1d2)); });
    lib.AddTexture("invite/room.png", 1640, 900, [](Painter& p) {
        Panel(p, 1640, 900, Hex(0xfdf1d2));
        // A band under the track's title.
        p.RoundRect(300, 60, 1040, 110, 40);
        p.Shade(Hex(0xf2dc9a), 0);
    });
    lib.AddTexture("invite/slot.png", 320, 400, [](Painter& p) {
        p.RoundRect(6, 6, 308, 388, 36);
        p.Shade(Hex(0x9ad0ec), 6);
        p.RoundRect(24, 300, 272, 76, 24);
        p.Shade(Hex(0xfdf1d2), 0);
    });
    lib.AddTexture("sun.png", 200, 200, [](Painter& p) {
        // The disc's radius of 58 stays below the star's smaller radius of 66, so a ring of the
        // darker orange remains between the points and the disc.
        p.Star(100, 100, 92, 66, 12);
        p.Shade(Hex(0xf7b733), 4);
        p.Circle(100, 100, 58);
        p.Shade(Hex(0xffd95a), 4);
        p.Gloss(84, 80, 26, 16);
    });
    lib.AddTexture("invite/connected.png", 90, 90, [](Painter& p) {
        p.Circle(45, 45, 40);
        p.Shade(Hex(0x4caf50), 4);
        p.Polygon({{24, 46}, {38, 60}, {66, 28}, {72, 36}, {38, 72}, {18, 52}});
        p.Fill(Hex(0xffffff));
    });
    lib.AddTexture("invite/error.png", 90, 90, [](Painter& p) {
        p.Circle(45, 45, 40);
        p.Shade(Hex(0xd13937), 4);
        // The twelve corners go round both strokes as one shape, symmetric about (45, 45), so the
        // crossing is not filled twice.
        p.Polygon({{26, 32},
                   {32, 26},
                   {45, 39},
                   {58, 26},
                   {64, 32},
                   {51, 45},
                   {64, 58},
                   {58, 64},
                   {45, 51},
                   {32, 64},
                   {26, 58},
                   {39, 45}});
        p.Fill(Hex(0xffffff));
    });
    const Color discs[] = {Hex(0x79c24f), Hex(0xe57f5a), Hex(0x8f6ad8), Hex(0x4fb6c2)};
    const Color skins[] = {Hex(0xf6d1a8), Hex(0xd9a57a), Hex(0xfbe2c6), Hex(0xb9825a)};
    // Colours and style share the index while file names count from 1: avatar-1 is style 0 with
    // the first disc and skin. The values are copied into the closure because it is called after
    // this function, and its arrays, are gone.
    for (int i = 0; i < 4; ++i)
        lib.AddTexture("invite/avatar-" + std::to_string(i + 1) + ".png", 200, 200,
                       [disc = discs[i], skin = skins[i], i](Painter& p) { Face(p, disc, skin, i); });
}

}  // namespace Vesk::art
