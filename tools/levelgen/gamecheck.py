"""The finished levels held against the game: each level's reference flight,
played by the headless driver on the shipped GamePlay scene as a scenario
plays it, must stay on the route the level was laid out on (the flight
range's path). tools/gen_gameplay.py --game-check.
"""

import json
import os
import subprocess
import tempfile

from levelgen import gameflight
from levelgen.common import FIRST_FRAME, FPS
from levelgen.flight import frames_of

HELI = "HeliManager/Helicopters/Sparrow"
SAMPLE = 6  # frames between two looks at the helicopter: one physics cycle
TOLERANCE = 0.01  # world units (the scene's positions carry 3 decimals)
TURN_TOLERANCE = 0.05  # degrees


def check_script(lv, until_frame):
    """The level's reference flight as a scenario plays it, looking at the
    helicopter every SAMPLE frames up to `until_frame`."""
    out = ["set level %d" % lv.n, "set levelUnlock %d" % lv.n]
    if not lv.tutorial:
        out.append("set tutorial 1")
    out += ["load GamePlay", "frames %d" % FIRST_FRAME, "dump object " + HELI]
    frame = FIRST_FRAME

    def run(n):
        nonlocal frame
        while n > 0:
            step = min(n, SAMPLE - frame % SAMPLE)
            out.append("frames %d" % step)
            frame += step
            n -= step
            if frame % SAMPLE == 0 and frame <= until_frame:
                out.append("dump object " + HELI)

    for line in lv.lines:
        if line.startswith("wait "):
            run(frames_of(float(line.split()[1])))
        else:
            out.append(line)
    if frame < until_frame:
        run(until_frame - frame)
    return "\n".join(out) + "\n"


def traced_poses(driver, script):
    """frame -> (world position, Euler angles) of the helicopter."""
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "flight.script")
        with open(path, "w") as f:
            f.write(script)
        trace = os.path.join(scratch, "trace.jsonl")
        run = subprocess.run([driver, "--headless", "--scene", "GamePlay", "--data-dir",
                              os.path.join(scratch, "data"), "--script", path, "--trace", trace],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if not os.path.exists(trace):
            raise gameflight.DriverError("the driver wrote no trace (exit %d): %s" % (run.returncode, run.stdout[-400:]))
        poses = {}
        with open(trace) as f:
            for line in f:
                r = json.loads(line)
                if r.get("kind") == "dump" and r.get("target") == HELI:
                    poses[r["frame"]] = (r["value"]["position"], r["value"]["euler"])
    return poses


def angle_gap(a, b):
    return abs((a - b + 180.0) % 360.0 - 180.0)


def compare(lv, poses, tolerance=TOLERANCE):
    """(largest position gap, largest turn gap, first disagreement or None)."""
    worst_pos = worst_turn = 0.0
    first = None
    for frame in sorted(poses):
        _, local, heading = lv.flight.at(frame / FPS)
        pitch = lv.flight.pitch_at(frame / FPS)
        want = lv.world(local)
        got, euler = poses[frame]
        gap = max(abs(a - b) for a, b in zip(want, got))
        turn = max(angle_gap(heading, euler[1]), angle_gap(pitch, euler[0]))
        worst_pos, worst_turn = max(worst_pos, gap), max(worst_turn, turn)
        if first is None and (gap > tolerance or turn > TURN_TOLERANCE):
            first = "frame %d: the game flies %s (pitch %.2f, heading %.2f), the course was laid out " \
                    "for %s (pitch %.2f, heading %.2f)" % (
                        frame, [round(x, 3) for x in got], euler[0], euler[1],
                        [round(x, 3) for x in want], pitch, heading)
    return worst_pos, worst_turn, first


def check_levels(levels):
    """Flies every level on the shipped scene; prints a line a level;
    whether all agree with their routes."""
    driver = gameflight.find_driver(gameflight.driver_given())
    ok = True
    print("| level | samples | largest gap (units) | largest turn gap (deg) |")
    print("|---|---|---|---|")
    for lv in levels:
        until = int(lv.win_time * FPS)
        poses = traced_poses(driver, check_script(lv, until))
        if not poses:
            print("| %d | 0 | - | - |" % lv.n)
            print("FAILED: level %d: the driver traced no helicopter" % lv.n)
            ok = False
            continue
        pos, turn, first = compare(lv, poses)
        print("| %d | %d | %.4f | %.3f |" % (lv.n, len(poses), pos, turn))
        if first:
            print("FAILED: level %d: %s" % (lv.n, first))
            ok = False
    return ok
