"""Reference flights flown by the game itself.

A level is laid out on the path its reference flight takes, and that path
comes from the game: the headless driver plays the flight's inputs on a
flight range, a small scene the generator writes for each flight (the
GamePlay canvas and managers, the level's spawn, and the pads the flight
meets, from the templates of this run), and traces the helicopter every
frame. The course's other effects on a flight are the level's own moments,
played as the game's operations at their time: "throttle" (the last ring
lets the throttle go), "hold" (the tutorial stops the helicopter) and
"freeze" (the level completes).

The driver is build/release/updraft unless --driver (or $UPDRAFT_DRIVER)
names another; without one the generator stops and says so.
"""

import atexit
import json
import math
import os
import shutil
import subprocess
import tempfile
from concurrent.futures import ProcessPoolExecutor

from levelgen.common import (
    FIRST_FRAME, FPS, HELIS, PAD_DECK, ROOT, STEP, add, dump, inst, node, rot_y, rv, sub)
from levelgen.flight import Flight, frames_of, script_lines
from levelgen.hud import canvas
from levelgen.registry import LEVEL_COUNT, area_of
from levelgen.rig import heli_cam, managers
from levelgen.templates import PAD_COLUMN, templates

RANGE_SCENE = "FlightRange"
EPS = 1e-6


class DriverError(Exception):
    """The headless driver is missing or did not fly."""


_driver = None  # the path given by the entry point, else found on first use
_scratch = None  # where the ranges live (None: the system's temporary folder)
_range = None


def use_driver(path):
    global _driver, _range
    _driver, _range = path, None


def use_scratch(folder):
    """Ranges made from now on live in `folder` (a worker's, removed by the
    process that made it)."""
    global _scratch, _range
    _scratch, _range = folder, None


def driver_given():
    return _driver


def find_driver(given=None):
    """The game's headless driver: `given`, else $UPDRAFT_DRIVER, else the
    release build tree's."""
    path = given or os.environ.get("UPDRAFT_DRIVER") or os.path.join(ROOT, "build", "release", "updraft")
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        raise DriverError("no game driver at %s: build it (cmake --build --preset release) or give "
                          "--driver PATH" % path)
    return os.path.abspath(path)


class FlightRange:
    """A scratch assets folder: the tree's assets, this run's templates, and
    the flight scene of the flight being flown."""

    def __init__(self, driver):
        self.driver = driver
        self.dir = tempfile.mkdtemp(prefix="updraft-range-", dir=_scratch)
        if _scratch is None:
            atexit.register(shutil.rmtree, self.dir, True)
        source = os.path.join(ROOT, "assets")
        self.assets = os.path.join(self.dir, "assets")
        os.makedirs(self.assets)
        for entry in os.listdir(source):
            if entry in ("scenes", "templates"):
                os.makedirs(os.path.join(self.assets, entry))
                for name in os.listdir(os.path.join(source, entry)):
                    os.symlink(os.path.join(source, entry, name), os.path.join(self.assets, entry, name))
            else:
                os.symlink(os.path.join(source, entry), os.path.join(self.assets, entry))
        for name, t in templates().items():
            path = os.path.join(self.assets, "templates", name + ".json")
            if os.path.lexists(path):
                os.remove(path)
            with open(path, "w") as f:
                f.write(dump(t) + "\n")
        self.runs = 0

    def fly(self, scene, script):
        """Plays `script` on `scene`; returns the trace's records."""
        self.runs += 1
        with open(os.path.join(self.assets, "scenes", RANGE_SCENE + ".json"), "w") as f:
            json.dump(scene, f)
        work = os.path.join(self.dir, "run%d" % self.runs)
        os.makedirs(work)
        with open(os.path.join(work, "flight.script"), "w") as f:
            f.write(script)
        trace = os.path.join(work, "trace.jsonl")
        run = subprocess.run([self.driver, "--headless", "--assets", self.assets, "--scene", RANGE_SCENE,
                              "--data-dir", os.path.join(work, "data"), "--script",
                              os.path.join(work, "flight.script"), "--trace", trace],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        records = []
        if os.path.exists(trace):
            with open(trace) as f:
                records = [json.loads(line) for line in f]
        errors = [r["text"] for r in records if r.get("kind") == "error"]
        if run.returncode not in (0, 1) or errors or not records:
            raise DriverError("the flight range did not fly (exit %d): %s" % (
                run.returncode, "; ".join(errors) or run.stdout.strip()[-600:]))
        shutil.rmtree(work, ignore_errors=True)
        return records


def in_workers(job, items, jobs):
    """[job(item) for item in items], `jobs` at a time in worker processes
    whose flight ranges live in one scratch folder, removed at the end."""
    if jobs <= 1:
        return [job(item) for item in items]
    with tempfile.TemporaryDirectory(prefix="updraft-ranges-") as scratch:
        with ProcessPoolExecutor(max_workers=jobs, initializer=use_scratch, initargs=(scratch,)) as pool:
            return list(pool.map(job, items))


def flight_range():
    global _range
    if _range is None:
        _range = FlightRange(find_driver(_driver))
    return _range


def pad_instance(k, pad):
    """A pad the flight meets, as the level's landing_pad holds the
    helicopter: its column where the pad's is, its park point where the
    pad parks the helicopter. It only holds and parks: its next task is an
    empty node."""
    cx, cy, cz = pad["center"]
    base = (cx, cy - PAD_DECK - PAD_COLUMN[1] / 2, cz)
    park_local = rot_y(-pad["yaw"], sub(pad["park"], base))
    return inst("landing_pad", name="Pad%d" % k, position=base, rotation=(0, pad["yaw"], 0),
                overrides={"": {"HeliTrigger": {"CompleteOnReach": False,
                                                "NextTaskGenerator": "Idle"}},
                           "ParkPoint": {"position": rv(park_local)}})


class RangeLevel:
    """A level of the flight range: its area of the map, its spawn, and the
    pads of the flight flown in it."""

    def __init__(self, n, spawn=(0.0, 0.0, 0.0), heading=0.0, children=()):
        self.n = n
        x, z = area_of(n)
        self.origin = (float(x), 0.0, float(z))
        self.spawn = tuple(spawn)
        self.heading = heading
        self.mission = ""
        self.children = list(children)

    def path(self):
        return "LevelManager/Level%d" % self.n

    def world(self, p):
        return add(self.origin, p)

    def root(self):
        return node("Level%d" % self.n, position=self.origin, active=False, children=self.children)


def range_scene(slot, pos, heading, pads):
    """The flight range: every slot an empty level but the flight's, which
    holds its spawn and the pads."""
    levels = [RangeLevel(n) for n in range(1, LEVEL_COUNT + 1)]
    levels[slot - 1] = RangeLevel(slot, pos, heading, [pad_instance(k + 1, p) for k, p in enumerate(pads)])
    objects = [canvas([lv.mission for lv in levels])] + managers(levels)
    for o in objects:  # the range has no tutorial for the pick counter to tell
        for c in o.get("components", []):
            c.pop("Tut", None)
    objects += [heli_cam(), node("Idle", active=False)]
    return {"scene": RANGE_SCENE, "objects": objects}


# The level's moments, as the game's operations (they act between frames,
# as the level's own code does in the frame's scheduled work).
MOMENTS = {
    "throttle": lambda value: ["call UIController.ResetInputs"] if not value else None,
    "hold": lambda value: ["setfield TolvikHelicopter.isStart false"],
    "freeze": lambda value: ["setfield GameManager.isCompleted true"],
}


def flight_script(slot, heli, plan, events):
    """The flight's inputs as a script that looks at the helicopter after
    every frame; the frames the engine started in (as the plan's start
    clicks reach the game)."""
    name = HELIS.index(heli)
    heli_path = "HeliManager/Helicopters/" + heli[0]
    out = ["set level %d" % slot, "set levelUnlock %d" % slot, "set tutorial 1", "set heliID %d" % name,
           "load " + RANGE_SCENE, "frames %d" % FIRST_FRAME]
    look = ["dump object " + heli_path, "dump field TolvikHelicopter.isStart"]
    moments = []
    for t, what, value in sorted(events, key=lambda e: e[0]):
        lines = MOMENTS[what](value) if what in MOMENTS else None
        if lines is None:
            raise DriverError("no game operation plays the level's moment %r %r" % (what, value))
        moments.append((max(frames_of(t), FIRST_FRAME + 1), what, lines))
    frame = FIRST_FRAME
    starts = []  # frames whose input holds a start click
    held = set()  # frames a moment stops the helicopter in

    def run(n):
        nonlocal frame
        for _ in range(n):
            frame += 1
            out.append("frames 1")
            if frame in starts:
                # The start button's click reaches the game in this frame;
                # its operation runs now, at this frame's game time.
                out.append("call HeliManager.StartEngine")
            out.extend(look)
            while moments and moments[0][0] <= frame:
                _, what, lines = moments.pop(0)
                if what == "hold":
                    held.add(frame + 1)
                out.extend(lines)

    for cmd, *args in plan:
        for line in script_lines([(cmd, *args)]):
            if line.startswith("wait "):
                run(frames_of(args[0]))  # the plan's own time, not its rounded text
            elif line in ("click @HeliManager.StartEngine", "click @Tutorial.EngineStart"):
                starts.append(frame + 1)
            elif line.startswith("click @MissionUI."):
                continue  # the briefing: the range has none
            else:
                out.append(line)
    # Run on past the last moment, so the path covers the level's end.
    tail = max([m[0] for m in moments] + [frame]) - frame + 6
    run(tail)
    return "\n".join(out) + "\n", starts, held


def wrap_near(angle, ref):
    """`angle` moved by whole turns to lie within half a turn of `ref`."""
    return ref + (angle - ref + 180.0) % 360.0 - 180.0


def steps_until(frame):
    return int(math.floor((frame / FPS + EPS) / STEP + 1e-9))


def flight_from(records, slot, heading, starts, held, pads):
    origin = RangeLevel(slot).origin
    poses, running = {}, {}
    for r in records:
        if r.get("kind") != "dump":
            continue
        if r.get("what") == "object":
            poses[r["frame"]] = r["value"]
        elif r.get("what") == "field":
            running[r["frame"]] = bool(r["value"])
    f = Flight()
    f.starts = [k / FPS for k in starts]
    last_step = steps_until(FIRST_FRAME)
    h = heading
    was_running = False
    armed = list(pads)
    for frame in sorted(poses):
        value = poses[frame]
        pos = tuple(p - o for p, o in zip(value["position"], origin))
        # The game turns in single precision: a heading that came back to
        # 0 reads 1e-6 off it; a ten-thousandth of a degree is far finer
        # than any course is laid out to.
        h = round(wrap_near(value["euler"][1], h), 4)
        pitch = round(wrap_near(value["euler"][0], 0.0), 4)
        step = steps_until(frame)
        t = step * STEP
        now_running = running.get(frame, False)
        if now_running and not was_running:
            f.reaches.append(t)
        elif was_running and not now_running and frame not in held and armed:
            # A pad holds the helicopter: the one it is over.
            pad = min(armed, key=lambda p: math.dist((p["center"][0], p["center"][2]), (pos[0], pos[2])))
            armed.remove(pad)
            f.contacts.append((t, pad))
        was_running = now_running
        if step > last_step:
            for k in range(last_step + 1, step + 1):
                f.path.append((k * STEP, pos, h))
                f.pitches.append(pitch)
            last_step = step
    if not f.path:
        raise DriverError("the flight range traced no helicopter")
    return f


def fly(plan, heli, lv, pads=(), events=()):
    """Flies `plan` with helicopter `heli` from level `lv`'s spawn, meeting
    `pads` and the level's moments `events` [(game time, what, value)].
    Returns the flight and the plan's script lines."""
    script, starts, held = flight_script(lv.n, heli, plan, events)
    records = flight_range().fly(range_scene(lv.n, lv.spawn, lv.heading, pads), script)
    return flight_from(records, lv.n, lv.heading, starts, held, pads), script_lines(plan)
