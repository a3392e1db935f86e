#!/usr/bin/env python3
"""Writes the Beach tracks (track.xml and their TMX maps) into data/game/tracks/Beach/.

Run from the repository root: python3 tools/trackgen/make_beach_tracks.py
The output is committed: the maps open in the Tiled editor and can be touched up there, but a
rerun overwrites them, so lasting changes belong in this script.

World units: one normalized unit is a screen width of design pixels (1920 at 1080 lines). The
track camera stands 30 units in front of the "Gameplay" plane, where it sees about 28.5 units
across and 16 up on a 16:9 display. The gameplay maps draw at draw distance 15 (one 128-pixel
tile is one unit), and so does their "characters" node, which sizes the runners: a runner's body
circle of 0.0234 units at that scale, turning at 17 per second, covers about 6 units a second on
flat ground. A start at 17 and a finish at 250 make a run of about 40 s flat out, 45 to 60 s with
jumps, knock-backs and pick-ups. A jump (11.46 units a second up against a gravity of 26) rises
2.5 units and carries about 5 units forward: gaps are 2 to 4 units wide, obstacles 1 unit high.
"""

import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "data", "game", "tracks", "Beach")
UNIT = 1920.0  # design pixels per normalized unit at 1080 lines

# The "beach" tileset: 8 by 4 cells of 128 pixels (see tools/artgen Textures.cpp).
GRASS_LEFT, GRASS_MID, GRASS_RIGHT = 1, 2, 3
FILL = [9, 10, 11, 12]
PLATFORM = {"left": 17, "mid": 18, "right": 19, "single": 20}
WOOD = {"left": 21, "mid": 22, "right": 23}
SLOPE_UP, SLOPE_DOWN = 25, 26
SHELL, STARFISH, TUFT, FLOWER, PEBBLES, BUCKET = 27, 28, 29, 30, 31, 32

# The "props" collection: one picture per tile, from gid 33.
PROPS = [
    ("crab", "obstacles/crab.png", 160, 130),
    ("rock", "obstacles/rock.png", 160, 130),
    ("log", "obstacles/log.png", 220, 110),
    ("basket", "items/basket.png", 160, 140),
    ("apple", "ingredients/apple.png", 96, 96),
    ("blueberry", "ingredients/blueberry.png", 96, 96),
    ("cherry", "ingredients/cherry.png", 96, 96),
    ("lemon", "ingredients/lemon.png", 96, 96),
    ("plum", "ingredients/plum.png", 96, 96),
    ("strawberry", "ingredients/strawberry.png", 96, 96),
    ("ball", "beach-ball.png", 120, 120),
]
PROPS_FIRST = 33
PROP = {name: PROPS_FIRST + i for i, (name, _, _, _) in enumerate(PROPS)}
FRUITS = ["apple", "blueberry", "cherry", "lemon", "plum", "strawberry"]

# The "scenery" collection for the far planes, from gid 1 in their own maps.
SCENERY = [
    ("clouds", "backgrounds/beach/clouds.png", 1024, 320),
    ("hills", "backgrounds/beach/hills.png", 2048, 400),
    ("palm", "backgrounds/beach/palm.png", 512, 660),
    ("sea", "backgrounds/beach/sea.png", 1024, 200),
]
SCENE = {name: 1 + i for i, (name, _, _, _) in enumerate(SCENERY)}
SCENE_SIZE = {name: (w, h) for name, _, w, h in SCENERY}
PROP_SIZE = {name: (w, h) for name, _, w, h in PROPS}


def collection(name, first, entries):
    lines = ['  <tileset firstgid="%d" name="%s" tilewidth="%d" tileheight="%d" tilecount="%d" columns="0">'
             % (first, name, max(e[2] for e in entries), max(e[3] for e in entries), len(entries)),
             '    <grid orientation="orthogonal" width="1" height="1"/>']
    for i, (_, source, w, h) in enumerate(entries):
        lines.append('    <tile id="%d"><image width="%d" height="%d" source="%s"/></tile>' % (i, w, h, source))
    lines.append("  </tileset>")
    return "\n".join(lines)


BEACH_TILESET = ('  <tileset firstgid="1" name="beach" tilewidth="128" tileheight="128" tilecount="32" columns="8">\n'
                 '    <image source="tiles/beach/tileset.png" width="1024" height="512"/>\n'
                 '  </tileset>')


class Map:
    """One TMX map: tile size, size in tiles, properties, tile layers and object groups."""

    def __init__(self, width, height, tile, draw_distance):
        self.width, self.height, self.tile = width, height, tile
        self.draw_distance = draw_distance
        self.tilesets = []
        self.layers = []  # (kind, name, payload, properties)
        self.next_id = 1

    def tile_layer(self, name, grid, properties=None):
        self.layers.append(("tiles", name, grid, properties or {}))

    def group(self, name, objects, properties=None):
        self.layers.append(("objects", name, objects, properties or {}))

    def text(self):
        out = ['<?xml version="1.0" encoding="UTF-8"?>',
               '<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" '
               'width="%d" height="%d" tilewidth="%d" tileheight="%d" infinite="0" nextlayerid="%d" nextobjectid="%d">'
               % (self.width, self.height, self.tile, self.tile, len(self.layers) + 1, self.count_objects() + 1),
               ' <properties>',
               '  <property name="drawDistance" type="float" value="%g"/>' % self.draw_distance,
               ' </properties>']
        out += self.tilesets
        object_id = 1
        for layer_id, (kind, name, payload, props) in enumerate(self.layers, start=1):
            prop_lines = []
            if props:
                prop_lines.append('  <properties>')
                for key, value in props.items():
                    prop_lines.append('   <property name="%s" value="%s"/>' % (key, value))
                prop_lines.append('  </properties>')
            if kind == "tiles":
                out.append(' <layer id="%d" name="%s" width="%d" height="%d">' % (layer_id, name, self.width, self.height))
                out += prop_lines
                out.append('  <data encoding="csv">')
                rows = [",".join(str(g) for g in row) for row in payload]
                out.append(",\n".join(rows))
                out.append('  </data>')
                out.append(' </layer>')
            else:
                out.append(' <objectgroup id="%d" name="%s">' % (layer_id, name))
                out += prop_lines
                for obj in payload:
                    attrs = 'id="%d"' % object_id
                    object_id += 1
                    if obj.get("name"):
                        attrs += ' name="%s"' % obj["name"]
                    if obj.get("gid"):
                        attrs += ' gid="%d"' % obj["gid"]
                    attrs += ' x="%g" y="%g"' % (round(obj["x"], 2), round(obj["y"], 2))
                    if "w" in obj:
                        attrs += ' width="%g" height="%g"' % (round(obj["w"], 2), round(obj["h"], 2))
                    inner = []
                    if obj.get("rectangle"):
                        inner.append('   <properties><property name="rectangle" value="true"/></properties>')
                    if obj.get("polyline"):
                        pts = " ".join("%g,%g" % (round(px, 2), round(py, 2)) for px, py in obj["polyline"])
                        inner.append('   <polyline points="%s"/>' % pts)
                    if inner:
                        out.append('  <object %s>' % attrs)
                        out += inner
                        out.append('  </object>')
                    else:
                        out.append('  <object %s/>' % attrs)
                out.append(' </objectgroup>')
        out.append('</map>')
        return "\n".join(out) + "\n"

    def count_objects(self):
        return sum(len(p) for k, _, p, _ in self.layers if k == "objects")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


# ---------------------------------------------------------------------------------------------
# The gameplay plane. One map tile (128 pixels at draw distance 15) is one unit; the map's
# bottom is the layer's y = BOTTOM, so the surface level L (the top of a tile, in units) is row H - (L - BOTTOM).

GP_SCALE = 15.0
GP_TILE = 128
BOTTOM = 0
GP_H = 30  # rows: the map reaches y = 30
FILL_DOWN_TO = 8  # sand below this level is never in sight
CHUNK = 45


def profile(plan, length):
    """Columns of the ground: (left level, right level) or None for a gap."""
    cols = []
    level = 20
    for kind, arg in plan:
        if kind == "flat":
            cols += [(level, level)] * arg
        elif kind == "up":
            for _ in range(arg):
                cols.append((level, level + 1))
                level += 1
        elif kind == "down":
            for _ in range(arg):
                cols.append((level, level - 1))
                level -= 1
        elif kind == "gap":
            cols += [None] * arg
    while len(cols) < length:
        cols.append((level, level))
    return cols[:length]


def row_of(level):
    return GP_H - (level - BOTTOM)


def gameplay_maps(cols, features, seed):
    rnd = random.Random(seed)
    chunks = (len(cols) + CHUNK - 1) // CHUNK
    maps = []
    for n in range(chunks):
        m = Map(CHUNK, GP_H, GP_TILE, GP_SCALE)
        m.tilesets = [BEACH_TILESET, collection("props", PROPS_FIRST, PROPS)]
        ground = [[0] * CHUNK for _ in range(GP_H)]
        decor_grid = [[0] * CHUNK for _ in range(GP_H)]
        first = n * CHUNK
        polylines, run = [], []
        for local in range(CHUNK):
            x = first + local
            col = cols[x] if x < len(cols) else None
            if col is None:
                if run:
                    polylines.append(run)
                    run = []
                continue
            left, right = col
            top = max(left, right)
            if left == right:
                prev = cols[x - 1] if x > 0 else (left, left)
                nxt = cols[x + 1] if x + 1 < len(cols) else (left, left)
                gid = GRASS_MID
                if prev is None:
                    gid = GRASS_LEFT
                elif nxt is None:
                    gid = GRASS_RIGHT
                ground[row_of(left)][local] = gid
                fill_from = left - 1
            else:
                ground[row_of(top)][local] = SLOPE_UP if right > left else SLOPE_DOWN
                fill_from = min(left, right)
            for level in range(fill_from, FILL_DOWN_TO, -1):
                ground[row_of(level)][local] = rnd.choice(FILL)
            # The physics line follows the top of the surface (Tiled pixels, y down).
            px = local * GP_TILE
            if not run:
                run.append((px, (GP_H - (left - BOTTOM)) * GP_TILE))
            run.append((px + GP_TILE, (GP_H - (right - BOTTOM)) * GP_TILE))
        if run:
            polylines.append(run)
        ground_objects = []
        for line in polylines:
            ox, oy = line[0]
            ground_objects.append({"x": ox, "y": oy, "polyline": [(px - ox, py - oy) for px, py in line]})

        obstacles, ingredients, baskets, decor, platforms, balls = [], [], [], [], [], []
        for feature in features:
            kind, x = feature[0], feature[1]
            if not (first <= x < first + CHUNK):
                continue
            local = x - first
            col = cols[int(x)]
            surface = col[0] if col else 20
            px = local * GP_TILE
            if kind in ("crab", "rock", "log"):
                w, h = PROP_SIZE[kind]
                base = (GP_H - (surface - BOTTOM)) * GP_TILE
                obstacles.append({"gid": PROP[kind], "x": px, "y": base, "w": w, "h": h})
                # The knock-back box is a little smaller than the picture.
                obstacles.append({"x": px + 14, "y": base - h + 16, "w": w - 28, "h": h - 16, "rectangle": True})
            elif kind == "fruits":
                count, height = feature[2], feature[3]
                for i in range(count):
                    fx = px + i * 150
                    lift = height + (0.6 * (1 - ((i - (count - 1) / 2) / max(1, count / 2)) ** 2) if feature[4] else 0)
                    fy = (GP_H - (surface - BOTTOM + lift)) * GP_TILE
                    ingredients.append({"gid": PROP[FRUITS[(x + i) % len(FRUITS)]], "x": fx, "y": fy, "w": 96, "h": 96})
            elif kind == "basket":
                fy = (GP_H - (surface - BOTTOM + feature[2])) * GP_TILE
                baskets.append({"gid": PROP["basket"], "x": px, "y": fy, "w": 160, "h": 140})
            elif kind == "platform":
                length, height = feature[2], feature[3]
                row = row_of(surface + height)
                names = WOOD if feature[4] == "wood" else PLATFORM
                for i in range(length):
                    key = "left" if i == 0 else "right" if i == length - 1 else "mid"
                    if local + i < CHUNK:
                        decor_grid[row][local + i] = names[key]
                top_y = row * GP_TILE + 24
                platforms.append({"x": px + 8, "y": top_y, "polyline": [(0, 0), (length * GP_TILE - 16, 0)]})
            elif kind == "ball":
                fy = (GP_H - (surface - BOTTOM + 1.5)) * GP_TILE
                balls.append({"gid": PROP["ball"], "x": px, "y": fy, "w": 120, "h": 120})
        # Shells, flowers and tufts along the flat ground, away from the obstacles.
        busy = {int(f[1]) for f in features if f[0] in ("crab", "rock", "log")}
        for local in range(CHUNK):
            x = first + local
            col = cols[x] if x < len(cols) else None
            if not col or col[0] != col[1] or x in busy or rnd.random() > 0.45:
                continue
            gid = rnd.choice([SHELL, STARFISH, TUFT, TUFT, FLOWER, PEBBLES, BUCKET if rnd.random() < 0.2 else TUFT])
            base = (GP_H - (col[0] - BOTTOM)) * GP_TILE + 20
            decor.append({"gid": gid, "x": local * GP_TILE + rnd.randint(-30, 30), "y": base, "w": 128, "h": 128})

        m.tile_layer("ground", ground)
        m.tile_layer("ground-platforms", decor_grid)
        m.group("decor", decor, {"type": "decoration"})
        m.group("ground-line", ground_objects + platforms, {"type": "ground"})
        m.group("obstacles", obstacles, {"type": "obstacle"})
        m.group("ingredients", ingredients, {"type": "ingredient"})
        m.group("basket", baskets, {"type": "basket"})
        if balls:
            m.group("ball", balls, {"type": "ball", "dynamic": "true"})
        m.group("characters", [], {"type": "characters"})
        maps.append(m)
    return maps


def scenery_map(name, scale, items, width_units, height_units):
    """A far plane: pictures of the scenery collection at (x, y) units, y the bottom edge."""
    per_px = scale / UNIT
    tile = 64
    width = int(width_units / per_px / tile) + 1
    height = int(height_units / per_px / tile) + 1
    m = Map(width, height, tile, scale)
    m.tilesets = [collection("scenery", 1, SCENERY)]
    objects = []
    map_h = height * tile
    for picture, x, y in items:
        w, h = SCENE_SIZE[picture]
        objects.append({"gid": SCENE[picture], "x": x / per_px, "y": map_h - y / per_px, "w": w, "h": h})
    m.group(name, objects, {"type": "decoration"})
    return m


def backgrounds(folder, seed, finish):
    rnd = random.Random(seed)
    files = {}
    # Clouds, far away: 85 units wide each, drifting high above the sea.
    clouds = []
    x = -140
    while x < finish + 160:
        clouds.append(("clouds", x, rnd.uniform(44, 62)))
        x += rnd.uniform(90, 130)
    files["clouds.tmx"] = scenery_map("clouds", 160, [(p, x + 200, y) for p, x, y in clouds], finish + 520, 90)
    # The sea: strips 160 units wide from below the hills up to the horizon.
    # The lower rows come first: the upper row's wave crest lies over them.
    sea = [("sea", -200 + i * 159.5, y) for y in (-74, -43, -12) for i in range(int((finish + 420) / 159.5) + 1)]
    files["sea.tmx"] = scenery_map("sea", 300, [(p, x + 200, y + 80) for p, x, y in sea], finish + 520, 120)
    # Dunes with grass: 64 units each, edge to edge.
    # Rows of dunes, 64 units each, edge to edge; the lower rows first, so every row's rounded
    # top lies over the row below and gaps in the ground look down onto green, not onto the sky.
    hills = []
    for row, (shift, y) in enumerate([(-95, -13.5), (-111, -4.5), (-80, 4.5)]):
        hills += [("hills", shift + i * 62, y) for i in range(int((finish + 230) / 62) + 1)]
    files["hills.tmx"] = scenery_map("hills", 60, [(p, x + 100, y + 20) for p, x, y in hills], finish + 320, 50)
    # Palm trees between the dunes and the track.
    palms = []
    x = -30
    while x < finish + 60:
        palms.append(("palm", x, 16.6 + rnd.uniform(-0.4, 0.4)))
        x += rnd.uniform(11, 24)
    files["palms.tmx"] = scenery_map("palms", 25, [(p, x + 40, y) for p, x, y in palms], finish + 140, 30)
    for name, m in files.items():
        write(os.path.join(folder, name), m.text())


def front_map(cols, seed):
    """Tufts and flowers right in front of the camera, kept at the bottom of the screen."""
    rnd = random.Random(seed)
    length = len(cols) + 40
    scale = 20.0
    per_px = scale / UNIT
    m = Map(int(length / per_px / 128) + 1, 4, 128, scale)
    m.tilesets = [BEACH_TILESET]
    objects = []
    x = -10
    while x < length:
        objects.append({"gid": rnd.choice([TUFT, TUFT, FLOWER]), "x": (x + 20) / per_px, "y": 4 * 128, "w": 128, "h": 128})
        x += rnd.uniform(4, 11)
    m.group("front", objects, {"type": "decoration"})
    return m


def pole(side, kind):
    return ('    <%s json="data/game/res/trackside-characters/poles.json" atlas="poles.atlas" scale="1"/>' % side)


def recorded_bots(name):
    """The `bots` entries once tools/trackgen/record_bots.py has made the recordings, kept on a rerun."""
    import re
    path = os.path.join(OUT, name, "track.xml")
    if not os.path.exists(path):
        return None
    m = re.search(r"<bots>\n(.*?)\n?\s*</bots>", open(path, encoding="utf-8").read(), re.S)
    lines = [l for l in (m.group(1).split("\n") if m else []) if l.strip()]
    for line in lines:
        f = re.search(r'file="([^"]+)"', line)
        if "pending" in line or not f or not os.path.exists(os.path.join(OUT, name, f.group(1))):
            return None
    return "\n".join(lines) if lines else None


# The runner stands 0.22 below the top of the ground it touches and starts 0.2 below the start
# line; the gameplay maps are lifted so that a run begins at the height its recordings name.
START_X = 18
FIRST_Y = {"Track1": 20.294, "Track2": 20.376}


def track_xml(name, finish, tmx_count, bots, ball):
    lift = round(FIRST_Y[name] + 0.22 - 20, 3)
    layers = [
        '    <layer name="Sky" x="0" y="0" z="-400" ignore-parallax-x="true" ignore-parallax-y="true"/>',
        '    <layer name="Clouds" x="-200" y="0" z="-250" optimize-chunks="false">\n'
        '      <tiledmap tmx="clouds.tmx" ignore-physics="true"/>\n    </layer>',
        '    <layer name="Ocean" x="-200" y="-80" z="-150">\n      <tiledmap tmx="sea.tmx" ignore-physics="true"/>\n    </layer>',
        # The track script puts rows of waves on these, on the water just above the dunes.
        '    <layer name="Waves3" x="0" y="14.5" z="-140"/>',
        '    <layer name="Waves2" x="0" y="15.5" z="-120"/>',
        '    <layer name="Waves1" x="0" y="16.5" z="-100"/>',
        '    <layer name="Hills" x="-100" y="-20" z="-80">\n      <tiledmap tmx="hills.tmx" ignore-physics="true"/>\n    </layer>',
        '    <layer name="Fireworks" x="%g" y="-40" z="-60"/>' % (finish),
        '    <layer name="Palms" x="-40" y="0" z="-30">\n      <tiledmap tmx="palms.tmx" ignore-physics="true"/>\n    </layer>',
        # The maps are raised, not the layer: a map's physics follows the map's own offset.
        '    <layer name="Gameplay" x="0" y="%d" z="0" optimize-chunks="true" chunk-size="%d">\n%s\n    </layer>'
        % (BOTTOM, CHUNK, "\n".join('      <tiledmap tmx="gameplay-%d.tmx" y="%g"/>' % (i + 1, lift)
                                     for i in range(tmx_count))),
        '    <layer name="Front" x="-20" y="-5.3" z="12" ignore-parallax-y="true">\n'
        '      <tiledmap tmx="front.tmx" ignore-physics="true"/>\n    </layer>',
    ]
    bot_lines = recorded_bots(name) or "\n".join('    <bot file="bots/bot_%02d" time="%d" score="%d" difficulty="%d" pending="true"/>'
                          % (i + 1, t, s, d) for i, (t, s, d) in enumerate(bots))
    return ("""<?xml version="1.0" encoding="UTF-8"?>
<!-- %s of the Beach: written by tools/trackgen/make_beach_tracks.py; the bots are recorded with
     the game's own recorder by tools/trackgen/record_bots.py (pending until then). -->
<track script="script">
  <camera x="22" y="24" z="30" minY="13" maxY="36"/>
  <sky red="200" green="235" blue="250"/>
  <layers>
%s
  </layers>
  <bots>
%s
  </bots>
  <start x="%g" y="%g">
%s
%s
  </start>
  <finish x="%g" y="%g">
%s
%s
  </finish>
</track>
""" % (name, "\n".join(layers), bot_lines, START_X, round(FIRST_Y[name] + 0.2, 3), pole("leftPole", "start"),
       pole("rightPole", "start"), finish, 20 + lift, pole("leftPole", "finish"), pole("rightPole", "finish")))


def track1():
    plan = [("flat", 30), ("gap", 3), ("flat", 8), ("up", 2), ("flat", 10), ("down", 2), ("flat", 14),
            ("gap", 3), ("flat", 12), ("up", 3), ("flat", 9), ("gap", 2), ("flat", 6), ("down", 3),
            ("flat", 18), ("up", 1), ("flat", 7), ("down", 1), ("flat", 16), ("gap", 3), ("flat", 14),
            ("up", 2), ("flat", 8), ("gap", 2), ("flat", 5), ("down", 2), ("flat", 40)]
    features = [
        ("fruits", 24, 4, 0.5, False), ("rock", 44, ), ("fruits", 40, 3, 2.2, True), ("basket", 52, 3.2),
        ("fruits", 58, 4, 0.5, False), ("crab", 66, ), ("platform", 74, 4, 3, "grass"), ("fruits", 74, 4, 3.8, False),
        ("log", 82, ), ("fruits", 90, 5, 0.5, False), ("rock", 100, ), ("fruits", 108, 3, 2.5, True),
        ("platform", 120, 5, 3, "wood"), ("fruits", 121, 4, 4.0, False), ("crab", 130, ), ("fruits", 140, 4, 0.5, False),
        ("log", 150, ), ("basket", 158, 3.4), ("rock", 172, ), ("fruits", 176, 3, 2.4, True), ("crab", 188, ),
        ("fruits", 194, 5, 0.5, False), ("platform", 200, 4, 3, "grass"), ("fruits", 200, 4, 3.8, False),
        ("log", 214, ), ("fruits", 222, 4, 0.5, False), ("rock", 236, ), ("fruits", 240, 3, 0.5, False),
        ("basket", 96, 3.3),
    ]
    return plan, features


def track2():
    plan = [("flat", 30), ("up", 2), ("flat", 9), ("gap", 3), ("flat", 7), ("down", 2), ("flat", 12),
            ("gap", 4), ("flat", 10), ("up", 3), ("flat", 6), ("down", 1), ("flat", 8), ("gap", 3), ("flat", 9),
            ("down", 2), ("flat", 20), ("up", 2), ("flat", 5), ("gap", 3), ("flat", 6), ("down", 2), ("flat", 14),
            ("gap", 2), ("flat", 10), ("up", 1), ("flat", 12), ("down", 1), ("flat", 50)]
    features = [
        ("fruits", 26, 4, 0.5, False), ("crab", 42, ), ("fruits", 44, 3, 2.4, True),
        ("platform", 58, 4, 3, "wood"), ("fruits", 58, 4, 3.9, False), ("rock", 64, ), ("fruits", 70, 4, 0.5, False),
        ("basket", 78, 3.4), ("log", 92, ), ("fruits", 96, 5, 0.5, False), ("crab", 108, ),
        ("fruits", 116, 3, 2.4, True), ("rock", 128, ), ("platform", 134, 5, 3, "grass"),
        ("fruits", 135, 4, 3.9, False), ("log", 146, ), ("fruits", 150, 4, 0.5, False), ("crab", 166, ),
        ("basket", 178, 3.2), ("rock", 186, ), ("fruits", 192, 5, 0.5, False), ("log", 204, ),
        ("fruits", 214, 4, 0.5, False), ("crab", 226, ), ("fruits", 232, 3, 2.4, True), ("rock", 244, ),
        ("fruits", 250, 4, 0.5, False), ("basket", 34, 1.0), ("basket", 122, 1.0), ("basket", 220, 1.0),
    ]
    return plan, features


def build(name, finish, plan_features, seed, bots, ball=False):
    folder = os.path.join(OUT, name)
    plan, features = plan_features
    length = 7 * CHUNK
    cols = profile(plan, length)
    for x in range(0, 30):  # the start stands on flat ground at 20
        assert cols[x] == (20, 20)
    assert cols[int(finish)] == (20, 20) and cols[int(finish) + 30] == (20, 20), name
    maps = gameplay_maps(cols, features, seed)
    for i, m in enumerate(maps):
        write(os.path.join(folder, "gameplay-%d.tmx" % (i + 1)), m.text())
    backgrounds(folder, seed + 1, finish)
    write(os.path.join(folder, "front.tmx"), front_map(cols, seed + 2).text())
    write(os.path.join(folder, "track.xml"), track_xml(name, finish, len(maps), bots, ball))


def main():
    # One unit past the first plan's 250: the start moved from 17 to 18 with the recordings.
    build("Track1", 251, track1(), 101,
          [(43917, 28, 1), (46250, 24, 1), (49367, 21, 2), (52133, 17, 2), (55800, 15, 3), (58783, 13, 3)])
    build("Track2", 262, track2(), 202,
          [(40117, 50, 1), (44067, 44, 1), (48750, 39, 2), (52400, 33, 2), (56233, 28, 3), (59983, 25, 3)],
          ball=True)


if __name__ == "__main__":
    main()
