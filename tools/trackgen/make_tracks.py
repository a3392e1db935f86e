#!/usr/bin/env python3
"""Writes the track folders (track.xml and their TMX maps) of every area but the first two beach
tracks (tools/trackgen/make_beach_tracks.py writes those).

Run from anywhere: python3 tools/trackgen/make_tracks.py [AREA/TRACK ...]
The output is committed: the maps open in the Tiled editor and can be touched up there, but a
rerun overwrites them, so lasting changes belong here. A rerun keeps the `bots` entries of a
track whose recordings exist (tools/trackgen/record_bots.py makes them).

Each track has its area's look (looks.py) and its own course, drawn from its seed and settings:
`finish` sets the length (a good run covers about 5 units a second), `fruit` and `baskets` the
ingredients on offer, `gaps`, `hills` and `obstacles` the difficulty. `first_y` is the height at
which a runner stands at the start; the Gameplay layer's maps are raised or lowered to put the ground there.
Named nodes that a track script fills (the tent, fords, the flying machine, the big flower) stand
at the lower left of their chunk's map; the course brings the ground to where the script puts
their content (the node's offset times the map's draw distance).
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from looks import LOOKS, Look, build_planes, plane  # noqa: E402
from trackgen import (BASE, CHUNK, GP_SCALE, Course, front_map, gameplay_maps, track_xml,  # noqa: E402
                      write)

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TRACKS = os.path.join(ROOT, "data", "game", "tracks")

LOOKS["beach"] = Look("beach", (200, 235, 250), [
    plane("Clouds", -250, -200, 0, 160, [("clouds", 1024, 320)], (90, 130), 53, 9, height=90),
    plane("Ocean", -150, -200, -80, 300, [("sea", 1024, 200)], (159.5, 159.5), 0,
          rows=[(-200, 6), (-200, 37), (-200, 68)], height=120),
    plane("Hills", -80, -100, -20, 60, [("hills", 2048, 400)], (62, 62), 0, rows=[(-95, 6.5), (-111, 15.5), (-80, 24.5)]),
    plane("Palms", -30, -40, 0, 25, [("palm", 512, 660)], (11, 24), 16.6, 0.4, height=30),
])

LAUNCH_RUN_OUT = 30  # columns of level ground after the flying machine's pad

WAVES = {"Waves3": (14.5, -140), "Waves2": (15.5, -120), "Waves1": (16.5, -100)}


def node_place(offset):
    """Chunk-relative column and map level of a script's offset within a named node."""
    return offset[0] * GP_SCALE, offset[1] * GP_SCALE


class Spec:
    def __init__(self, area, track, look, finish, seed, first_y, start_x=18, script=False, waves=(),
                 storm=False, rain=False, **settings):
        self.area, self.track, self.look = area, track, look
        self.finish, self.seed, self.first_y, self.start_x = finish, seed, first_y, start_x
        self.script, self.waves, self.storm, self.rain = script, waves, storm, rain
        self.settings = settings
        self.nodes = []  # (node name, chunk, [(offset, clearance)]) ; clearance: ground below the point
        self.fords = []  # (node pair prefix, chunk, offsets)
        self.launch = None  # (chunk, column, level) of the flying machine's pad

    def node(self, name, chunk, offset, clearance=0.5, dip=True):
        self.nodes.append((name, chunk, offset, clearance, dip))
        return self


def specs():
    s = []
    add = s.append
    # The first world's house: long open meadows; Track3 and Track4 are the long ones.
    add(Spec("Fennokhouse", "Hidden", "house", 226, 1101, 20.301, fruit=0.29, baskets=1, gaps=0.08))
    add(Spec("Fennokhouse", "Track1", "house", 291, 1102, 20.223, fruit=0.16, baskets=0, gaps=0.06))
    add(Spec("Fennokhouse", "Track2", "house", 277, 1103, 20.331, fruit=0.28, baskets=0, gaps=0.1))
    add(Spec("Fennokhouse", "Track3", "house", 440, 1104, 20.223, fruit=0.13, baskets=0, gaps=0.1, hills=0.3))
    add(Spec("Fennokhouse", "Track4", "house", 406, 1105, 20.307, fruit=0.17, baskets=1, gaps=0.12))
    # The beach.
    add(Spec("Beach", "Hidden", "beach", 297, 1201, 21.161, start_x=24, fruit=0.27, baskets=0, gaps=0.12,
             obstacles=0.5))
    add(Spec("Beach", "Track3", "beach", 387, 1202, 20.343, fruit=0.25, baskets=1, gaps=0.12))
    add(Spec("Beach", "Track4", "beach", 297, 1203, 20.355, script=True, waves=("Waves1", "Waves2", "Waves3"),
             fruit=0.35, baskets=1, gaps=0.1))
    # The hat area: clouds, pine wood, pumpkin field, river.
    add(Spec("Hat", "Cloud1", "hatclouds", 300, 1301, 23.1, script=True, fruit=0.16, baskets=0, gaps=0.14))
    add(Spec("Hat", "Cloud2", "hatclouds", 247, 1302, 18.329, fruit=0.34, baskets=0, gaps=0.14))
    add(Spec("Hat", "PineWood", "pinewood", 278, 1303, 20.14, fruit=0.32, baskets=1, gaps=0.08, hills=0.35))
    add(Spec("Hat", "Pumpkin", "pumpkin", 230, 1304, 20.504, fruit=0.14, baskets=0, gaps=0.1))
    add(Spec("Hat", "River", "river", 232, 1305, 20.14, script=True, waves=("Waves2",), fruit=0.12, baskets=0,
             gaps=0.12))
    # The island.
    zh = Spec("ZappelsIsland", "Hidden", "island", 235, 1401, 20.382, script=True, waves=("Waves2", "Waves3"),
              fruit=1.0, baskets=2, slow=3)
    zh.fords = [("ocean1", 1, [(1.46, 1.15)]), ("ocean2", 3, [(1.63, 1.08)])]
    add(zh)
    add(Spec("ZappelsIsland", "Track1", "island", 226, 1402, 20.382, script=True, fruit=1, baskets=2, slow=3)
        .node("tent", 2, (1.85, 1.77)))
    add(Spec("ZappelsIsland", "Track2", "island", 227, 1403, 19.738, script=True, fruit=1, baskets=2, slow=3)
        .node("tent", 2, (2.8, 1.635)))
    add(Spec("ZappelsIsland", "Track3", "island", 236, 1404, 19.364, script=True, fruit=1, baskets=2, slow=3)
        .node("tent", 3, (1.73, 1.91)))
    add(Spec("ZappelsIsland", "Track4", "island", 231, 1405, 20.316, script=True, storm=True, fruit=0.19, baskets=0,
             slow=3).node("tent", 2, (2.775, 1.55)))
    add(Spec("ZappelsIsland", "Track5", "island", 211, 1406, 20.382, script=True, storm=True, waves=("Waves2",),
             fruit=0.38, baskets=1, slow=3, gaps=0.16, obstacles=0.5).node("tent", 1, (0.85, 1.5)))
    add(Spec("ZappelsIsland", "Track6", "island", 297, 1407, 24.175, script=True, storm=True, fruit=0.29,
             baskets=1, slow=3).node("tent", 3, (1.52, 1.35)).node("plant", 1, (2.8, 0.9), 0))
    # The island's hat area: mushrooms that bounce, a flying machine, fords and rain.
    h1 = Spec("ZappelsIslandHat", "Hat1", "islandhat", 233, 1501, 20.225, script=True, waves=("Waves2", "Waves3"),
              fruit=0.28, baskets=1).node("ship", 2, (1.6, 1.1), 0)
    h1.launch = (2, 38, 16)  # chunk, column, level (the ship's)
    add(h1)
    add(Spec("ZappelsIslandHat", "Hat2", "islandhat", 270, 1502, 19.581, script=True, fruit=0.28, baskets=2,
             mushrooms=5))
    add(Spec("ZappelsIslandHat", "Hat3", "islandhat", 270, 1503, 20.159, script=True, rain=True, fruit=0.17,
             baskets=1, mushrooms=5))
    h4 = Spec("ZappelsIslandHat", "Hat4", "islandhat", 231, 1504, 20.225, script=True, waves=("Waves2", "Waves3"),
              fruit=1, baskets=1, slow=2)
    h4.fords = [("ocean1", 1, [(0.93, 1.13), (2.13, 1.13)]), ("ocean2", 3, [(1.63, 1.08)]),
                ("ocean3", 4, [(0.41, 0.96)])]
    add(h4)
    add(Spec("ZappelsIslandHat", "Hat5", "islandhat", 398, 1505, 21.091, start_x=24, script=True, fruit=0.43,
             baskets=2, mushrooms=7))
    add(Spec("ZappelsIslandHat", "Hat6", "islandhat", 391, 1506, 24.123, script=True, fruit=0.16, baskets=2,
             mushrooms=6))
    return s


def built_scripts():
    """The track scripts compiled into the game (asked of build/bin/fennok-race)."""
    program = os.environ.get("FENNOK_RACE", os.path.join(ROOT, "build", "bin", "fennok-race"))
    try:
        out = subprocess.run([program, "--scripts"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        sys.exit("make_tracks: cannot ask %s for its track scripts; build the game first" % program)
    return set(out.split())


def existing_bots(folder):
    """The `bots` entries of a track already recorded, so a rerun does not drop them."""
    path = os.path.join(folder, "track.xml")
    if not os.path.exists(path):
        return ""
    text = open(path, encoding="utf-8").read()
    m = re.search(r"<bots>\n(.*?)\n?\s*</bots>", text, re.S)
    if not m:
        return ""
    lines = [l for l in m.group(1).split("\n") if l.strip()]
    for line in lines:
        f = re.search(r'file="([^"]+)"', line)
        if not f or not os.path.exists(os.path.join(folder, f.group(1))):
            return ""
    return "\n".join(lines)


def build(spec, scripts):
    folder = os.path.join(TRACKS, spec.area, spec.track)
    look = LOOKS[spec.look]
    # The runner stands 0.22 below the top of the ground it touches; the start line is 0.2 above it.
    layer_y = round(spec.first_y + 0.22 - BASE, 3)
    course = Course(spec.track, spec.finish, spec.seed, start_x=spec.start_x, **spec.settings)
    for name, chunk, offset, clearance, dip in spec.nodes:
        x, level = node_place(offset)
        column = chunk * CHUNK + int(x)
        course.need_level(column - 3, column + 3, int(level - clearance + 0.5) if clearance else int(level))
        course.specials.append((name, chunk))
    for prefix, chunk, offsets in spec.fords:
        course.specials += [(prefix + "-back", chunk), (prefix + "-front", chunk)]
        for offset in offsets:
            x, level = node_place(offset)
            column = chunk * CHUNK + int(x)
            course.need_level(column - 1, column + 3, int(level))
            course.fords.append((column - 1, column + 3))
    if spec.launch:
        chunk, column, level = spec.launch
        course.launch = chunk * CHUNK + column
        # The machine throws the runner some 22 units on and 9 up: level ground from the pad to
        # well past where it comes down, so that it never lands in a gap or against a slope.
        course.need_level(course.launch, course.launch + LAUNCH_RUN_OUT, level)
    course.build()
    maps = gameplay_maps(course, look, spec.seed + 7)
    old = [f for f in os.listdir(folder) if f.endswith(".tmx")] if os.path.isdir(folder) else []
    for f in old:
        os.remove(os.path.join(folder, f))
    for i, m in enumerate(maps):
        write(os.path.join(folder, "gameplay-%d.tmx" % (i + 1)), m.text())
    layers = [{"name": "Sky", "attrs": [("x", 0), ("y", 0), ("z", -400), ("ignore-parallax-x", "true"),
                                        ("ignore-parallax-y", "true")], "z": -400}]
    layers += build_planes(look, folder, spec.finish, spec.seed + 1)
    for name in spec.waves:
        y, z = WAVES[name]
        layers.append({"name": name, "attrs": [("x", 0), ("y", y), ("z", z)], "z": z})
    if spec.storm:
        # The storm cloud hangs over the runner: the layer keeps its place to the camera.
        layers.append({"name": "DarkCloud", "attrs": [("x", -90), ("y", -80), ("z", -200),
                                                      ("ignore-parallax-x", "true"), ("ignore-parallax-y", "true")],
                       "z": -199})
    if spec.storm or spec.rain:
        # Right in front of the camera and following it, so the rain covers the view.
        layers.append({"name": "RainFront", "attrs": [("x", -13.1), ("y", -1.2), ("z", 27), ("ignore-parallax-x", "true"),
                                                      ("ignore-parallax-y", "true")], "z": 27})
    layers.append({"name": "Fireworks", "attrs": [("x", spec.finish), ("y", -40), ("z", -60)], "z": -60})
    # The maps are raised, not the layer: the physics of a map's nodes follows the map's own
    # offset, while a layer's offset only moves what is drawn.
    layers.append({"name": "Gameplay", "attrs": [("x", 0), ("y", 0), ("z", 0), ("optimize-chunks", "true"),
                                                 ("chunk-size", CHUNK)],
                   "maps": ["gameplay-%d.tmx" % (i + 1) for i in range(len(maps))], "map_y": layer_y, "z": 0})
    write(os.path.join(folder, "front.tmx"), front_map(course, look, spec.seed + 2).text())
    layers.append({"name": "Front", "attrs": [("x", -20), ("y", -5.3), ("z", 12), ("ignore-parallax-y", "true")],
                   "maps": ["front.tmx"], "ignore": True, "z": 12})
    layers.sort(key=lambda l: l["z"])
    bots = existing_bots(folder)
    # A description may only name a script the game has, or the track is not built at all.
    module = "tracks.%s.%s.script" % (spec.area, spec.track)
    script = spec.script and module in scripts
    if spec.script and not script:
        print("note: %s has no script module in this build yet; written without one" % module)
    title = "%s of %s" % (spec.track, spec.area)
    write(os.path.join(folder, "track.xml"),
          track_xml(title, course, look, layers, bots, script, layer_y, spec.first_y + 0.2))
    return course


def main(argv):
    wanted = set(argv)
    scripts = built_scripts()
    for spec in specs():
        key = spec.area + "/" + spec.track
        if wanted and key not in wanted:
            continue
        build(spec, scripts)
        print("wrote", key)


if __name__ == "__main__":
    main(sys.argv[1:])
