"""The areas' looks: tileset, scenery pictures, sky and the far planes of their tracks.

Every picture named here is drawn by tools/artgen (TrackLooks.cpp; the beach's by Textures.cpp).
A look's planes are depth layers of the track description, each with its own scenery map; the
layers that track scripts fill (waves, rain, the storm cloud) are empty layers added per track.
"""

import random

from trackgen import DECOR, scenery_map, write


class Look:
    def __init__(self, name, sky, planes, front_decor=None):
        self.name = name
        self.tileset = "tiles/%s/tileset.png" % name
        self.sky = sky
        self.planes = planes  # [(layer name, z, x, y, scale, [(picture, w, h)], arrange)]
        self.front_decor = front_decor or [DECOR[2], DECOR[2], DECOR[3]]

    def scenery(self):
        entries = []
        for plane in self.planes:
            for picture, w, h in plane["pictures"]:
                entry = (picture, "backgrounds/%s/%s.png" % (self.name, picture), w, h)
                if entry not in entries:
                    entries.append(entry)
        return entries


def spread(rnd, picture_choices, x0, x1, step, y, y_jitter=0.0):
    items = []
    x = x0
    while x < x1:
        items.append((rnd.choice(picture_choices), x, y + rnd.uniform(-y_jitter, y_jitter)))
        x += rnd.uniform(*step)
    return items


def plane(layer, z, x, y, scale, pictures, step, at_y, jitter=0.0, width=0, height=60, rows=None):
    return {"layer": layer, "z": z, "x": x, "y": y, "scale": scale, "pictures": pictures, "step": step,
            "at_y": at_y, "jitter": jitter, "height": height, "rows": rows}


def build_planes(look, folder, finish, seed):
    """Writes the look's scenery maps into the track folder; gives their layer entries."""
    rnd = random.Random(seed)
    entries = look.scenery()
    layers = []
    for p in look.planes:
        names = [pic for pic, _, _ in p["pictures"]]
        width = finish + 420 + abs(p["x"])
        items = []
        if p["rows"]:
            # Rows edge to edge, the lower first so every row's top lies over the one below.
            for shift, y in p["rows"]:
                w = p["step"][0]
                items += [(names[0], shift + i * w, y) for i in range(int(width / w) + 2)]
        else:
            items = spread(rnd, names, 0, width, p["step"], p["at_y"], p["jitter"])
        tmx = p["layer"].lower() + ".tmx"
        m = scenery_map(p["layer"].lower(), p["scale"], entries, [(n, x + 60, y) for n, x, y in items],
                        width + 120, p["height"])
        write("%s/%s" % (folder, tmx), m.text())
        attrs = [("x", p["x"]), ("y", p["y"]), ("z", p["z"])]
        if p["layer"] == "Clouds":
            attrs.append(("optimize-chunks", "false"))
        layers.append({"name": p["layer"], "attrs": attrs, "maps": [tmx], "ignore": True, "z": p["z"]})
    return layers


CLOUDS = [("clouds", 1024, 320)]

LOOKS = {
    "house": Look("house", (196, 228, 250), [
        plane("Clouds", -250, -200, 0, 160, CLOUDS, (90, 130), 52, 8, height=90),
        plane("Hills", -80, -100, -20, 60, [("hills", 2048, 400)], (62, 62), 0, rows=[(-95, 6.5), (-111, 15.5), (-80, 24.5)]),
        plane("Trees", -30, -40, 0, 25, [("tree", 512, 700), ("tree", 512, 700), ("cottage", 700, 560)],
              (12, 26), 16.8, 0.3, height=32),
    ]),
    "hatclouds": Look("hatclouds", (250, 214, 236), [
        plane("Clouds", -250, -200, 0, 160, CLOUDS, (80, 120), 50, 10, height=90),
        plane("Mountains", -200, -200, -40, 400, [("mountains", 2048, 520)], (420, 420), 0, rows=[(-200, -10)], height=120),
        plane("Puffs", -40, -40, 0, 30, [("puff", 800, 360)], (14, 26), 13.5, 1.0, height=32),
    ]),
    "pinewood": Look("pinewood", (178, 214, 222), [
        plane("Clouds", -250, -200, 0, 160, CLOUDS, (100, 150), 54, 8, height=90),
        plane("Mountains", -200, -200, -40, 400, [("mountains", 2048, 520)], (420, 420), 0, rows=[(-200, -10)], height=120),
        plane("Pines", -30, -40, 0, 25, [("pine", 420, 760), ("pine", 420, 760), ("pine-small", 300, 480)],
              (5, 12), 16.6, 0.4, height=32),
    ]),
    "pumpkin": Look("pumpkin", (246, 214, 168), [
        plane("Clouds", -250, -200, 0, 160, CLOUDS, (100, 150), 54, 8, height=90),
        plane("Hills", -80, -100, -20, 60, [("hills", 2048, 400)], (62, 62), 0, rows=[(-95, 6.5), (-111, 15.5), (-80, 24.5)]),
        plane("Field", -30, -40, 0, 25, [("pumpkins", 640, 300), ("scarecrow", 360, 620), ("pumpkins", 640, 300)],
              (10, 20), 16.6, 0.3, height=32),
    ]),
    "river": Look("river", (190, 226, 246), [
        plane("Clouds", -250, -200, 0, 160, CLOUDS, (90, 130), 52, 8, height=90),
        plane("Mountains", -200, -200, -40, 400, [("mountains", 2048, 520)], (420, 420), 0, rows=[(-200, -10)], height=120),
        plane("River", -150, -200, -80, 300, [("river", 1024, 200)], (159.5, 159.5), 0,
              rows=[(-200, 6), (-200, 37), (-200, 68)], height=120),
        plane("Trees", -30, -40, 0, 25, [("willow", 560, 640), ("reeds", 400, 300)], (10, 22), 16.6, 0.3, height=32),
    ]),
    "island": Look("island", (168, 222, 240), [
        plane("Clouds", -250, -200, 0, 160, CLOUDS, (90, 130), 54, 8, height=90),
        plane("Mountains", -200, -200, -40, 400, [("volcano", 2048, 560)], (420, 420), 0, rows=[(-200, -10)], height=125),
        plane("Ocean", -150, -200, -80, 300, [("sea", 1024, 200)], (159.5, 159.5), 0,
              rows=[(-200, 6), (-200, 37), (-200, 68)], height=120),
        plane("Jungle", -30, -40, 0, 25, [("jungle-tree", 560, 760), ("fern", 420, 320)], (7, 16), 16.6, 0.4,
              height=32),
    ]),
    "islandhat": Look("islandhat", (206, 196, 240), [
        plane("Clouds", -250, -200, 0, 160, CLOUDS, (90, 130), 54, 8, height=90),
        plane("Ocean", -150, -200, -80, 300, [("sea", 1024, 200)], (159.5, 159.5), 0,
              rows=[(-200, 6), (-200, 37), (-200, 68)], height=120),
        plane("Hills", -80, -100, -20, 60, [("hills", 2048, 400)], (62, 62), 0, rows=[(-95, 6.5), (-111, 15.5), (-80, 24.5)]),
        plane("Toadstools", -30, -40, 0, 25, [("toadstool", 480, 600), ("toadstool-small", 320, 360)], (8, 18),
              16.6, 0.3, height=32),
    ]),
}
