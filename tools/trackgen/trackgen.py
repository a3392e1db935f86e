"""The track generator: maps and descriptions of a track from its look and its course.

A look (looks.py) is an area's tileset, scenery pictures, sky colour and depth layers; a course
(make_tracks.py) is a track's length, start, terrain, pick-ups and the named nodes that its track
script needs. Everything is drawn from a seed, so a rerun writes the same files.

World units: one normalized unit is a screen width of design pixels (1920 at 1080 lines). The
gameplay maps draw at draw distance 15, where one 128-pixel tile is one unit; a runner covers
about 5 units a second over a course with jumps, a jump rises 2.5 units and carries about 5
forward. Map level L (the top of a tile row) stands at y = L + the Gameplay layer's y.
"""

import base64
import os
import random
import struct
import zlib

UNIT = 1920.0  # design pixels per normalized unit at 1080 lines

# Every area's tileset has the same 8 by 4 cells of 128 pixels (tools/artgen).
TOP_LEFT, TOP_MID, TOP_RIGHT = 1, 2, 3
FILL = [9, 10, 11, 12]
DEEP = [13, 14, 15, 16]
PLATFORM = {"left": 17, "mid": 18, "right": 19, "single": 20}
WOOD = {"left": 21, "mid": 22, "right": 23}
SLOPE_UP, SLOPE_DOWN = 25, 26
DECOR = [27, 28, 29, 30, 31, 32]  # six small things lying on the ground, the area's own

# Pictures shared by every area, one per tile from gid 33.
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
    ("mud", "tiles/mud.png", 256, 64),
    ("water", "tiles/ford-water.png", 384, 160),
]
PROPS_FIRST = 33
PROP = {name: PROPS_FIRST + i for i, (name, _, _, _) in enumerate(PROPS)}
PROP_SIZE = {name: (w, h) for name, _, w, h in PROPS}
FRUITS = ["apple", "blueberry", "cherry", "lemon", "plum", "strawberry"]

GP_SCALE = 15.0
GP_TILE = 128
GP_H = 36  # rows: the map reaches level 36
BASE = 20  # map level of the start and the finish
FILL_DOWN_TO = 6  # rows below this level are never in sight
CHUNK = 45


def tiles_data(grid):
    """A tile layer's data as Tiled writes it compressed: little-endian gids, zlib, base64."""
    raw = b"".join(struct.pack("<I", g) for row in grid for g in row)
    return base64.b64encode(zlib.compress(raw, 9)).decode("ascii")


def collection(name, first, entries):
    lines = ['  <tileset firstgid="%d" name="%s" tilewidth="%d" tileheight="%d" tilecount="%d" columns="0">'
             % (first, name, max(e[2] for e in entries), max(e[3] for e in entries), len(entries)),
             '    <grid orientation="orthogonal" width="1" height="1"/>']
    for i, (_, source, w, h) in enumerate(entries):
        lines.append('    <tile id="%d"><image width="%d" height="%d" source="%s"/></tile>' % (i, w, h, source))
    lines.append("  </tileset>")
    return "\n".join(lines)


def grid_tileset(name, source):
    return ('  <tileset firstgid="1" name="%s" tilewidth="128" tileheight="128" tilecount="32" columns="8">\n'
            '    <image source="%s" width="1024" height="512"/>\n'
            '  </tileset>' % (name, source))


class Map:
    """One TMX map: tile size, size in tiles, properties, tile layers and object groups."""

    def __init__(self, width, height, tile, draw_distance):
        self.width, self.height, self.tile = width, height, tile
        self.draw_distance = draw_distance
        self.tilesets = []
        self.layers = []  # (kind, name, payload, properties)

    def tile_layer(self, name, grid, properties=None):
        self.layers.append(("tiles", name, grid, properties or {}))

    def group(self, name, objects, properties=None):
        self.layers.append(("objects", name, objects, properties or {}))

    def text(self):
        count = sum(len(p) for k, _, p, _ in self.layers if k == "objects")
        out = ['<?xml version="1.0" encoding="UTF-8"?>',
               '<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" '
               'width="%d" height="%d" tilewidth="%d" tileheight="%d" infinite="0" nextlayerid="%d" nextobjectid="%d">'
               % (self.width, self.height, self.tile, self.tile, len(self.layers) + 1, count + 1),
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
                out.append('  <data encoding="base64" compression="zlib">%s</data>' % tiles_data(payload))
                out.append(' </layer>')
                continue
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


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def row_of(level):
    return GP_H - level


def py_of(level):
    """Tiled pixel y (down from the map's top) of a level."""
    return (GP_H - level) * GP_TILE


# ---------------------------------------------------------------------------------------------
# The course: one column per unit, each (left level, right level) or None for a gap.

class Course:
    """A track's terrain and what stands on it, drawn from its settings and seed."""

    def __init__(self, name, finish, seed, start_x=18, gaps=0.10, hills=0.25, high=4, low=-2,
                 obstacles=0.35, fruit=0.5, platforms=0.12, baskets=3, mushrooms=0, slow=0, ball=False):
        self.name, self.finish, self.seed = name, finish, seed
        self.start_x = start_x
        self.rnd = random.Random(seed)
        self.settings = dict(gaps=gaps, hills=hills, high=high, low=low, obstacles=obstacles, fruit=fruit,
                             platforms=platforms, baskets=baskets, mushrooms=mushrooms, slow=slow)
        self.ball = ball
        self.constraints = []  # (first column, last column, level)
        self.specials = []  # named nodes: (name, column, chunk-relative (x, y) in node units)
        self.fords = []  # (first column, last column): water crossings with a slow zone
        self.launch = None  # column of a category-12 pad on the flying-machine track
        self.chunks = (int(finish) + 40) // CHUNK + 1
        self.cols = None
        self.features = []

    def need_level(self, first, last, level):
        self.constraints.append((int(first), int(last), int(level)))

    def build(self):
        length = self.chunks * CHUNK
        s, rnd = self.settings, self.rnd
        cons = sorted(self.constraints + [(int(self.finish) - 12, length - 1, BASE)])
        cols = [(BASE, BASE)] * 30
        level = BASE
        x = 30
        plan_left = 0
        kind = "flat"
        while x < length:
            c = next((c for c in cons if c[1] >= x), None)
            if c and x >= c[0] - abs(level - c[2]) - 2:
                # Ramp toward the coming level, then stand still through it.
                step = (c[2] > level) - (c[2] < level) if x < c[0] else 0
                cols.append((level, level + step))
                level += step
                x += 1
                plan_left = 0
                continue
            if plan_left <= 0:
                r = rnd.random()
                near = c is not None and c[0] - x < 20
                if kind == "gap":
                    kind, plan_left = "flat", rnd.randint(5, 10)
                elif r < s["gaps"] and not near and all(cols[-k] == (level, level) for k in range(1, 5)):
                    kind, plan_left = "gap", rnd.randint(2, 4)
                elif r < s["gaps"] + s["hills"]:
                    up = level < BASE + s["high"] and (level <= BASE + s["low"] or rnd.random() < 0.5)
                    kind, plan_left = ("up" if up else "down"), rnd.randint(1, 3)
                else:
                    kind, plan_left = "flat", rnd.randint(5, 14)
            if kind == "gap":
                cols.append(None)
            elif kind == "up" and level < BASE + s["high"]:
                cols.append((level, level + 1))
                level += 1
            elif kind == "down" and level > BASE + s["low"]:
                cols.append((level, level - 1))
                level -= 1
            else:
                cols.append((level, level))
            plan_left -= 1
            x += 1
        self.cols = cols[:length]
        self.place()
        return self

    def flat(self, x):
        c = self.cols[x] if 0 <= x < len(self.cols) else None
        return c is not None and c[0] == c[1]

    def surface(self, x):
        c = self.cols[int(x)]
        return c[0] if c else None

    def place(self):
        s, rnd = self.settings, self.rnd
        busy = set()
        for first, last, _ in self.constraints:
            busy.update(range(first - 2, last + 3))
        for first, last in self.fords:
            busy.update(range(first - 2, last + 3))
        end = int(self.finish) - 6
        x = 24
        baskets_at = sorted(rnd.sample(range(50, max(60, end - 20)), s["baskets"])) if s["baskets"] else []
        mushrooms_left = s["mushrooms"]
        slow_left = s["slow"]
        while x < end:
            here = self.cols[x]
            gap_ahead = any(self.cols[x + k] is None for k in range(1, 5) if x + k < len(self.cols))
            if gap_ahead and self.flat(x) and x not in busy and rnd.random() < s["fruit"]:
                # An arc of fruit over the gap for the jump.
                self.features.append(("fruits", x + 1, 3, 2.0, True))
                x += 5
                continue
            if here and self.flat(x) and x not in busy and all(self.flat(x + k) for k in range(1, 5)):
                r = rnd.random()
                if mushrooms_left and r < 0.18:
                    self.features.append(("mushroom", x + 2))
                    self.features.append(("fruits", x + 4, 3, 5.0, True))
                    mushrooms_left -= 1
                    busy.update(range(x, x + 7))
                    x += 7
                    continue
                if slow_left and r < 0.28:
                    self.features.append(("slow", x, 4))
                    slow_left -= 1
                    busy.update(range(x, x + 5))
                    x += 6
                    continue
                if r < s["obstacles"] * 0.5:
                    self.features.append((rnd.choice(["crab", "rock", "log"]), x + 2))
                    busy.add(x + 2)
                    x += 6
                    continue
                if r < s["obstacles"] * 0.5 + s["platforms"] and all(self.flat(x + k) for k in range(5, 8)):
                    length = rnd.randint(3, 5)
                    self.features.append(("platform", x + 1, length, 3, rnd.choice(["grass", "wood"])))
                    self.features.append(("fruits", x + 1, length, 3.9, False))
                    x += length + 4
                    continue
                if r < s["obstacles"] * 0.5 + s["platforms"] + s["fruit"]:
                    count = rnd.randint(3, 5)
                    self.features.append(("fruits", x, count, 0.5, False))
                    x += count + 3
                    continue
            x += 1
        for bx in baskets_at:
            while bx < end and not self.flat(bx):
                bx += 1
            if bx < end:
                self.features.append(("basket", bx, 3.3))
        if self.ball:
            self.features.append(("ball", int(self.start_x) + 4))
        for first, last in self.fords:
            self.features.append(("ford", first, last))
        if self.launch is not None:
            self.features.append(("launch", self.launch))


# ---------------------------------------------------------------------------------------------
# Gameplay maps: ground tiles, the physics line, obstacles, pick-ups and named nodes.

def gameplay_maps(course, look, seed):
    rnd = random.Random(seed)
    cols, features = course.cols, course.features
    maps = []
    for n in range(course.chunks):
        m = Map(CHUNK, GP_H, GP_TILE, GP_SCALE)
        m.tilesets = [grid_tileset(look.name, look.tileset), collection("props", PROPS_FIRST, PROPS)]
        ground = [[0] * CHUNK for _ in range(GP_H)]
        platform_grid = [[0] * CHUNK for _ in range(GP_H)]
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
                prev = cols[x - 1] if x > 0 else col
                nxt = cols[x + 1] if x + 1 < len(cols) else col
                gid = TOP_MID
                if prev is None:
                    gid = TOP_LEFT
                elif nxt is None:
                    gid = TOP_RIGHT
                ground[row_of(left)][local] = gid
                fill_from = left - 1
            else:
                ground[row_of(top)][local] = SLOPE_UP if right > left else SLOPE_DOWN
                fill_from = min(left, right)
            for level in range(fill_from, FILL_DOWN_TO, -1):
                ground[row_of(level)][local] = rnd.choice(FILL if fill_from - level < 4 else DEEP)
            px = local * GP_TILE
            if not run:
                run.append((px, py_of(left)))
            run.append((px + GP_TILE, py_of(right)))
        if run:
            polylines.append(run)
        lines = [{"x": l[0][0], "y": l[0][1], "polyline": [(px - l[0][0], py - l[0][1]) for px, py in l]}
                 for l in polylines]

        obstacles, ingredients, baskets, decor, platforms, balls = [], [], [], [], [], []
        mushrooms, slow, water = [], [], []
        for feature in features:
            kind, x = feature[0], feature[1]
            if not (first <= x < first + CHUNK):
                continue
            local = x - first
            surface = course.surface(x)
            if surface is None:
                surface = BASE
            px = local * GP_TILE
            base = py_of(surface)
            if kind in ("crab", "rock", "log"):
                w, h = PROP_SIZE[kind]
                obstacles.append({"gid": PROP[kind], "x": px, "y": base, "w": w, "h": h})
                # The knock-back box is a little smaller than the picture.
                obstacles.append({"x": px + 14, "y": base - h + 16, "w": w - 28, "h": h - 16, "rectangle": True})
            elif kind == "fruits":
                count, height, arc = feature[2], feature[3], feature[4]
                for i in range(count):
                    lift = height + (0.6 * (1 - ((i - (count - 1) / 2) / max(1, count / 2)) ** 2) if arc else 0)
                    ingredients.append({"gid": PROP[FRUITS[(x + i) % len(FRUITS)]], "x": px + i * 150,
                                        "y": py_of(surface + lift), "w": 96, "h": 96})
            elif kind == "basket":
                baskets.append({"gid": PROP["basket"], "x": px, "y": py_of(surface + feature[2]), "w": 160, "h": 140})
            elif kind == "platform":
                length, height = feature[2], feature[3]
                row = row_of(surface + height)
                names = WOOD if feature[4] == "wood" else PLATFORM
                for i in range(length):
                    key = "left" if i == 0 else "right" if i == length - 1 else "mid"
                    if local + i < CHUNK:
                        platform_grid[row][local + i] = names[key]
                platforms.append({"x": px + 8, "y": row * GP_TILE + 24,
                                  "polyline": [(0, 0), (min(length, CHUNK - local) * GP_TILE - 16, 0)]})
            elif kind == "ball":
                balls.append({"gid": PROP["ball"], "x": px, "y": py_of(surface + 1.5), "w": 120, "h": 120})
            elif kind == "mushroom":
                mushrooms.append({"x": px + 64, "y": base})
            elif kind == "slow":
                length = feature[2]
                for i in range(0, length, 2):
                    decor.append({"gid": PROP["mud"], "x": px + i * GP_TILE, "y": base + 40, "w": 256, "h": 64})
                slow.append({"x": px, "y": base - 40, "w": length * GP_TILE, "h": 60, "rectangle": True})
            elif kind == "ford":
                last = feature[2]
                span = min(last - x + 1, CHUNK - local)
                for i in range(0, span, 3):
                    water.append({"gid": PROP["water"], "x": px + i * GP_TILE, "y": base + 64, "w": 384, "h": 160})
                slow.append({"x": px, "y": base - 50, "w": span * GP_TILE, "h": 70, "rectangle": True})
            elif kind == "launch":
                slow.append({"x": px, "y": base - 40, "w": 2 * GP_TILE, "h": 60, "rectangle": True})
                decor.append({"gid": PROP["mud"], "x": px, "y": base + 40, "w": 256, "h": 64})
        # Small things along flat ground, away from the obstacles.
        busy = {int(f[1]) for f in features if f[0] in ("crab", "rock", "log", "mushroom", "slow")}
        for local in range(CHUNK):
            x = first + local
            col = cols[x] if x < len(cols) else None
            if not col or col[0] != col[1] or x in busy or rnd.random() > 0.4:
                continue
            decor.append({"gid": rnd.choice(DECOR), "x": local * GP_TILE + rnd.randint(-30, 30),
                          "y": py_of(col[0]) + 20, "w": 128, "h": 128})

        specials = [s for s in course.specials if s[1] == n]
        back = [s for s in specials if not s[0].endswith("-front")]
        front = [s for s in specials if s[0].endswith("-front")]
        m.tile_layer("ground", ground)
        m.tile_layer("ground-platforms", platform_grid)
        m.group("decor", decor, {"type": "decoration"})
        if water:
            m.group("water", water, {"type": "decoration"})
        # Nodes the track script fills: empty groups whose node stands at the map's lower left.
        for name, _ in back:
            m.group(name, [], {"type": "decoration"})
        m.group("ground-line", lines + platforms, {"type": "ground"})
        m.group("obstacles", obstacles, {"type": "obstacle"})
        m.group("ingredients", ingredients, {"type": "ingredient"})
        m.group("basket", baskets, {"type": "basket"})
        if slow:
            m.group("slow", slow, {"type": "slow"})
        if mushrooms:
            m.group("mushrooms", mushrooms, {"type": "mushrooms"})
        if balls:
            m.group("ball", balls, {"type": "ball", "dynamic": "true"})
        m.group("characters", [], {"type": "characters"})
        for name, _ in front:
            m.group(name, [], {"type": "decoration"})
        maps.append(m)
    return maps


# ---------------------------------------------------------------------------------------------
# The far planes and the front row.

def scenery_map(name, scale, collection_entries, items, width_units, height_units):
    """A far plane: pictures of the look's scenery at (x, y) units, y their bottom edge."""
    per_px = scale / UNIT
    tile = 64
    width = int(width_units / per_px / tile) + 1
    height = int(height_units / per_px / tile) + 1
    m = Map(width, height, tile, scale)
    m.tilesets = [collection("scenery", 1, collection_entries)]
    index = {entry[0]: i + 1 for i, entry in enumerate(collection_entries)}
    size = {entry[0]: (entry[2], entry[3]) for entry in collection_entries}
    objects = []
    map_h = height * tile
    for picture, x, y in items:
        w, h = size[picture]
        objects.append({"gid": index[picture], "x": x / per_px, "y": map_h - y / per_px, "w": w, "h": h})
    m.group(name, objects, {"type": "decoration"})
    return m


def front_map(course, look, seed):
    """Small things right in front of the camera, kept at the bottom of the screen."""
    rnd = random.Random(seed)
    length = len(course.cols) + 40
    scale = 20.0
    per_px = scale / UNIT
    m = Map(int(length / per_px / 128) + 1, 4, 128, scale)
    m.tilesets = [grid_tileset(look.name, look.tileset)]
    objects = []
    x = -10
    while x < length:
        objects.append({"gid": rnd.choice(look.front_decor), "x": (x + 20) / per_px, "y": 4 * 128, "w": 128, "h": 128})
        x += rnd.uniform(4, 11)
    m.group("front", objects, {"type": "decoration"})
    return m


def pole_lines():
    return "\n".join('    <%s json="data/game/res/trackside-characters/poles.json" atlas="poles.atlas" scale="1"/>'
                     % side for side in ("leftPole", "rightPole"))


def track_xml(title, course, look, layers, bots, script, layer_y, start_y):
    lines = []
    for layer in layers:
        attrs = " ".join('%s="%s"' % (k, v) for k, v in layer["attrs"])
        if layer.get("maps"):
            shift = ' y="%g"' % layer["map_y"] if layer.get("map_y") else ""
            inner = "\n".join('      <tiledmap tmx="%s"%s%s/>' % (tmx, shift, ' ignore-physics="true"' if layer.get("ignore") else "")
                              for tmx in layer["maps"])
            lines.append('    <layer name="%s" %s>\n%s\n    </layer>' % (layer["name"], attrs, inner))
        else:
            lines.append('    <layer name="%s" %s/>' % (layer["name"], attrs))
    script_attr = ' script="script"' if script else ""
    return """<?xml version="1.0" encoding="UTF-8"?>
<!-- %s: written by tools/trackgen/make_tracks.py; the bots by tools/trackgen/record_bots.py. -->
<track%s>
  <camera x="22" y="%g" z="30" minY="13" maxY="40"/>
  <sky red="%d" green="%d" blue="%d"/>
  <layers>
%s
  </layers>
  <bots>
%s
  </bots>
  <start x="%g" y="%g">
%s
  </start>
  <finish x="%g" y="%g">
%s
  </finish>
</track>
""" % (title, script_attr, round(start_y + 4, 3), look.sky[0], look.sky[1], look.sky[2], "\n".join(lines), bots,
       course.start_x, round(start_y, 3), pole_lines(), course.finish, round(BASE + layer_y, 3), pole_lines())
