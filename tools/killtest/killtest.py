#!/usr/bin/env python3
"""Kills a headless race at random moments while it writes its save data and its run, many times
over, and checks after every kill that the next start reads everything written before it.

    python3 tools/killtest/killtest.py [--kills 500] [--jobs 2] [--seed 1]

Each job keeps its own save folder from one race to the next, so the runs and the progress pile
up as a player's would. A race is started with the autopilot (a random skill, so records change
hands) and killed with SIGKILL at a random moment of its start-up write or of the window in which
the results write the run file, the run index and the save data. The moments come from one timed
race at the start (the "calibration"). After every kill a short start of the game (which tidies
the folder) is run, and then:

  - data.xml reads (the start does not fall back on the backup or the template) and holds a player;
  - no progress counter went down (jam, ingredients, emeralds, rubies as stored before the race);
  - the run index reads, the record time never got worse, no fewer runs are listed, and every
    listed run file is whole;
  - no temporary file and no unlisted run file is left.

A break of the first three counts as a save lost or unreadable. The figures are printed at the end;
the exit status is 1 when anything was lost, unreadable or untidy.
"""

import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRESS = ("jam", "totalJam", "ingredients", "totalIngredients", "emerald", "ruby")


def environment(home):
    env = dict(os.environ)
    env.pop("HOME", None)  # no development console file
    env.update(XDG_DATA_HOME=home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    return env


def save_folder(home):
    return os.path.join(home, "VantorGames", "Fennok")


class Race:
    """One headless race whose log lines are kept with the moment they arrived."""

    def __init__(self, binary, home, args):
        self.start = time.monotonic()
        self.lines = []
        self.process = subprocess.Popen([binary] + args, cwd=ROOT, env=environment(home),
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.process.stdout:
            self.lines.append((time.monotonic() - self.start, raw.decode("utf-8", "replace").rstrip("\n")))

    def wait(self):
        self.process.wait()
        self.reader.join()
        return self.process.returncode

    def kill_at(self, seconds):
        delay = self.start + seconds - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        killed = self.process.poll() is None
        if killed:
            self.process.send_signal(signal.SIGKILL)
        self.wait()
        return killed

    def first(self, prefix):
        for at, line in self.lines:
            if line.startswith(prefix):
                return at
        return None

    def has(self, prefix):
        return self.first(prefix) is not None


def read_xml(path):
    try:
        return ET.parse(path).getroot()
    except (ET.ParseError, OSError):
        return None


def progress_of(folder):
    root = read_xml(os.path.join(folder, "data.xml"))
    if root is None or root.find("player") is None:
        return None
    values = {}
    for key in PROGRESS:
        node = root.find("player/" + key)
        try:
            values[key] = float(node.text) if node is not None and node.text else 0.0
        except ValueError:
            values[key] = 0.0
    return values


def run_whole(path):
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return False
    return text.startswith("-- Saved run for ") and "formatVersion" in text and text.endswith("}\n")


def runs_of(folder):
    """(record time or None, listed entries, index readable) of the index in the folder."""
    path = os.path.join(folder, "savedruns.xml")
    if not os.path.exists(path):
        return None, [], True
    root = read_xml(path)
    if root is None:
        return None, [], False
    record, listed = None, []
    for track in root:
        runs = track.find("runs")
        if runs is None:
            continue
        for entry in runs:
            file, t = entry.find("file"), entry.find("time")
            if file is None or t is None:
                continue
            listed.append(file.text)
            if entry.tag == "record":
                record = float(t.text) if record is None else min(record, float(t.text))
    return record, listed, True


def calibrate(binary, track, delta):
    home = tempfile.mkdtemp(prefix="fennok-killtest-")
    try:
        race = Race(binary, home, ["--race", track, "--autopilot", "1", "--delta", str(delta), "--frames", "20000"])
        # The game runs on after the results; nothing is written once the run is saved and the
        # rewards are in, so the calibration stops a few seconds later.
        while race.process.poll() is None and not race.has("Saved to file."):
            time.sleep(0.05)
        time.sleep(3)
        if race.process.poll() is None:
            race.process.send_signal(signal.SIGKILL)
        race.wait()
        version = race.first("Version: ")
        saving = race.first("Saving run to file...")
        saved = race.first("Saved to file.")
        if version is None or saving is None or saved is None:
            sys.exit("killtest: the calibration race did not save its run:\n" +
                     "\n".join(line for _, line in race.lines[-20:]))
        return {"version": version, "saving": saving, "saved": saved}
    finally:
        shutil.rmtree(home, ignore_errors=True)


class Figures:
    def __init__(self):
        self.lock = threading.Lock()
        self.counts = dict(kills=0, finished=0, startup_window=0, results_window=0, mid_run_save=0,
                           tmp_left=0, adopted=0, removed=0, lost=0, unreadable=0, untidy=0)
        self.problems = []

    def add(self, **kw):
        with self.lock:
            for k, v in kw.items():
                self.counts[k] += v

    def problem(self, text):
        with self.lock:
            self.problems.append(text)


def job(number, kills, binary, track, delta, timing, seed, figures):
    rng = random.Random(seed * 1000 + number)
    home = tempfile.mkdtemp(prefix="fennok-killtest-%d-" % number)
    folder = save_folder(home)
    # The race runs until well after its results are written; the frame limit ends the process.
    frames = int((timing["saved"] + 4) / delta) + 4000
    try:
        done = 0
        while done < kills:
            before_progress = progress_of(folder)
            before_record, before_listed, _ = runs_of(folder)
            had_data = before_progress is not None
            # The start-up write, the run file and its index, and the save data the results write
            # after it; a race's timing varies a little with the autopilot's skill.
            pick = rng.random()
            if pick < 0.3:
                at = rng.uniform(0, timing["version"] + 0.3)
                window = "startup_window"
            elif pick < 0.8:
                at = rng.uniform(timing["saving"] - 0.15, timing["saved"] + 0.15)
                window = "results_window"
            else:
                at = rng.uniform(timing["saved"], timing["saved"] + 1.5)
                window = "results_window"
            skill = rng.uniform(0.3, 1.0)
            race = Race(binary, home, ["--race", track, "--autopilot", "%.3f" % skill, "--delta", str(delta),
                                       "--frames", str(frames)])
            if not race.kill_at(at):
                figures.add(finished=1)
                continue
            done += 1
            figures.add(kills=1, **{window: 1})
            if race.has("Saving new run to ") and not race.has("Saved to file."):
                figures.add(mid_run_save=1)
            if any(name.endswith(".tmp") for name in os.listdir(folder)):
                figures.add(tmp_left=1)

            check = Race(binary, home, ["--frames", "3"])
            check.wait()
            log = [line for _, line in check.lines]
            figures.add(adopted=sum(1 for l in log if l.startswith("SavedRun: Entered the unlisted run file")),
                        removed=sum(1 for l in log if l.startswith("SavedRun: Removed the ")))
            where = "job %d kill %d at %.2f s" % (number, done, at)
            if had_data and ("Reading from backup." in log or "Reading from template." in log):
                figures.add(unreadable=1)
                figures.problem(where + ": data.xml did not read: " + " | ".join(log[:12]))
            progress = progress_of(folder)
            if progress is None:
                figures.add(unreadable=1)
                figures.problem(where + ": data.xml has no player after the start")
            elif before_progress is not None:
                for key in PROGRESS:
                    if progress[key] < before_progress[key]:
                        figures.add(lost=1)
                        figures.problem("%s: %s went from %g to %g" % (where, key, before_progress[key], progress[key]))
            record, listed, readable = runs_of(folder)
            if not readable:
                figures.add(unreadable=1)
                figures.problem(where + ": savedruns.xml does not read")
            else:
                if before_record is not None and (record is None or record > before_record):
                    figures.add(lost=1)
                    figures.problem("%s: the record went from %s to %s" % (where, before_record, record))
                if len(set(listed)) < len(set(before_listed)):
                    figures.add(lost=1)
                    figures.problem("%s: %d runs listed before, %d after" % (where, len(set(before_listed)),
                                                                            len(set(listed))))
                for name in listed:
                    if not run_whole(os.path.join(folder, name)):
                        figures.add(unreadable=1)
                        figures.problem("%s: listed run %s is not whole" % (where, name))
            names = os.listdir(folder)
            stale = [n for n in names if n.endswith(".tmp")]
            unlisted = [n for n in names if n.startswith("savedruns_") and n.endswith(".run") and n not in listed]
            if stale or unlisted:
                figures.add(untidy=1)
                figures.problem("%s: left after the start: %s" % (where, ", ".join(stale + unlisted)))
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kills", type=int, default=500, help="kills in all (default 500)")
    parser.add_argument("--jobs", type=int, default=2, help="races killed side by side (default 2)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--track", default="Beach/Track1")
    parser.add_argument("--delta", type=float, default=0.025, help="frame time of the races")
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin", "fennok-headless"))
    args = parser.parse_args()
    if not os.access(args.bin, os.X_OK):
        sys.exit("killtest: no program at %s (build the dev preset first)" % args.bin)

    started = time.monotonic()
    timing = calibrate(args.bin, args.track, args.delta)
    print("calibration: start-up write by %.2f s, run saved from %.2f s to %.2f s" %
          (timing["version"], timing["saving"], timing["saved"]), flush=True)
    figures = Figures()
    share = [args.kills // args.jobs + (1 if i < args.kills % args.jobs else 0) for i in range(args.jobs)]
    threads = [threading.Thread(target=job, args=(i, share[i], args.bin, args.track, args.delta, timing, args.seed,
                                                  figures)) for i in range(args.jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    c = figures.counts
    for p in figures.problems[:40]:
        print("problem: " + p)
    print("kills: %d (%d in the start-up write, %d in the results' writes; %d while the run file was being "
          "written; %d left a temporary file)" % (c["kills"], c["startup_window"], c["results_window"],
                                                  c["mid_run_save"], c["tmp_left"]))
    print("races that ended before their kill: %d" % c["finished"])
    print("next starts: %d unlisted run files entered, %d stale run files removed" % (c["adopted"], c["removed"]))
    print("saves lost: %d, unreadable: %d, folders left untidy: %d" % (c["lost"], c["unreadable"], c["untidy"]))
    print("time: %.0f s" % (time.monotonic() - started))
    return 1 if c["lost"] or c["unreadable"] or c["untidy"] else 0


if __name__ == "__main__":
    sys.exit(main())
