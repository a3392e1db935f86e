#!/usr/bin/env python3
"""Records the six opponent recordings of every track with the game's own recorder.

Run after building the game: python3 tools/trackgen/record_bots.py [--jobs N] [AREA/TRACK ...]

For each track, `fennok-race --record` races the track headless with the autopilot at several
skills and seeds (60 frames a second, one recorded frame in eight: a frame every 400/3 ms). Of
the runs that finish inside the track's ranges of data/game/tracks/recordings.xml (finish time
and score), six spread over the time range become bots/bot_01 to bot_06, and the track
description's `bots` entries are rewritten with their time, score and a difficulty of 1 (the
fastest two) to 3 (the slowest two). Everything is remade from scratch; the old recordings go.
A track without six runs in range is left as it was and named at the end (exit status 1).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TRACKS = os.path.join(ROOT, "data", "game", "tracks")
PROGRAM = os.environ.get("FENNOK_RACE", os.path.join(ROOT, "build", "bin", "fennok-race"))
SKILLS = [1.0, 0.97, 0.94, 0.91, 0.88, 0.85, 0.82, 0.79, 0.76, 0.73, 0.7, 0.65, 0.6, 0.55, 0.5, 0.45, 0.4]
SEEDS = [1, 2, 3, 4]
DELTA = "16.666666666667"
EVERY = "8"


def ranges():
    out = {}
    for t in ET.parse(os.path.join(TRACKS, "recordings.xml")).getroot():
        out[t.get("area") + "/" + t.get("track")] = {
            "time": (float(t.get("minTime")), float(t.get("maxTime"))),
            "score": (int(t.get("minScore")), int(t.get("maxScore"))),
        }
    return out


def header(path):
    text = open(path, encoding="utf-8").read(400)
    time = float(re.search(r"time\s*=\s*([0-9.]+)", text).group(1))
    score = int(re.search(r"score\s*=\s*([0-9]+)", text).group(1))
    return time, score


def race(key, skill, seed, folder):
    out = os.path.join(folder, "%.2f-%d" % (skill, seed))
    # Races run with the game's frame log silenced; every run is its own process, so no earlier
    # run of this script becomes an opponent of a later one.
    subprocess.run([PROGRAM, key, "--autopilot", str(skill), "--seed", str(seed), "--runs", "1", "--delta", DELTA,
                    "--every", EVERY, "--record", out], cwd=os.path.join(ROOT, "build"), capture_output=True,
                   check=False)
    runs = [os.path.join(out, f) for f in os.listdir(out)] if os.path.isdir(out) else []
    return [(header(r), r, skill) for r in runs]


def choose(candidates, count=6):
    """Six runs spread over the times found: the fastest, the slowest and four between."""
    # Runs alike in time and score are one run twice: only one of them may ship.
    candidates = sorted(candidates, key=lambda c: c[0])
    unique = []
    for c in candidates:
        if not any(abs(c[0][0] - u[0][0]) < 1 and c[0][1] == u[0][1] for u in unique):
            unique.append(c)
    if len(unique) < count:
        return None
    picks = [unique[round(i * (len(unique) - 1) / (count - 1))] for i in range(count)]
    return picks


def record(key, limits, jobs):
    folder = tempfile.mkdtemp(prefix="fennok-bots-")
    try:
        with ThreadPoolExecutor(max_workers=jobs) as pool:
            results = list(pool.map(lambda a: race(key, a[0], a[1], folder),
                                    [(s, k) for s in SKILLS for k in SEEDS]))
        found = [r for batch in results for r in batch]
        (t0, t1), (s0, s1) = limits["time"], limits["score"]
        fitting = [c for c in found if t0 <= c[0][0] <= t1 and s0 <= c[0][1] <= s1]
        picks = choose(fitting)
        times = sorted(c[0][0] for c in found)
        scores = sorted(c[0][1] for c in found)
        summary = "%d runs, %d in range; times %.0f..%.0f, scores %d..%d" % (
            len(found), len(fitting), times[0] if times else 0, times[-1] if times else 0,
            scores[0] if scores else 0, scores[-1] if scores else 0)
        if not picks:
            return False, summary
        track_folder = os.path.join(TRACKS, key)
        bots = os.path.join(track_folder, "bots")
        shutil.rmtree(bots, ignore_errors=True)
        os.makedirs(bots)
        entries = []
        # The numbering carries no order of speed: the picks are dealt out in a fixed shuffle.
        order = [3, 0, 5, 1, 4, 2]
        for n, index in enumerate(order, start=1):
            (time, score), path, _ = picks[index]
            shutil.copyfile(path, os.path.join(bots, "bot_%02d" % n))
            difficulty = 1 + index // 2
            entries.append('    <bot file="bots/bot_%02d" time="%.3f" score="%d" difficulty="%d"/>'
                           % (n, time, score, difficulty))
        description = os.path.join(track_folder, "track.xml")
        text = open(description, encoding="utf-8").read()
        text = re.sub(r"<bots>.*?</bots>", "<bots>\n" + "\n".join(entries) + "\n  </bots>", text, flags=re.S)
        with open(description, "w", encoding="utf-8") as f:
            f.write(text)
        return True, summary
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--jobs", type=int, default=3, help="races at a time (default 3)")
    parser.add_argument("tracks", nargs="*", help="AREA/TRACK (default: every track of recordings.xml)")
    args = parser.parse_args()
    if not os.path.exists(PROGRAM):
        sys.exit("record_bots: %s is missing; build the game first" % PROGRAM)
    table = ranges()
    failed = []
    for key in args.tracks or list(table):
        if key not in table:
            sys.exit("record_bots: %s has no ranges in recordings.xml" % key)
        ok, summary = record(key, table[key], args.jobs)
        print("%s %s: %s" % ("recorded" if ok else "NOT RECORDED", key, summary))
        if not ok:
            failed.append(key)
    if failed:
        print("without six runs in range:", " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
