#!/usr/bin/env bash
# A picture of every campaign level in flight, and a page that lists them.
#
#   tools/level_shots.sh [BUILD_DIR]     (default build/release)
#   LEVELS="3 7" tools/level_shots.sh    only those levels (the page still
#                                        lists every level)
#
# For each level N of assets/scenes/GamePlay.json it starts the game's window
# under Xvfb at 1280 x 720 on a fresh data directory, stores level N, loads
# "GamePlay", closes the briefing, starts the engine, waits for the climb,
# opens the throttle and flies the first seconds of the level's reference
# flight (tools/gen_gameplay.py), then takes the window's screenshot. The
# shots go to docs/levels/levelNN.jpg (640 x 360, through ImageMagick's
# convert; without it, the 1280 x 720 PNG is kept as levelNN.png), and
# docs/levels.md gets a table per level: number, title, mission, picture.
# The page's own part after the levels (from its first heading that is not
# a level's, "## How the levels are made") is kept as it is, and so is what
# a level's section says under its picture (a note on what the shot shows).
#
# Needs: the game built with its desktop front end, xvfb-run, python3.
# Titles and flights come from tools/gen_gameplay.py when it loads; without
# it every level gets "Level N" and a plain opening (close the briefing,
# start the engine, throttle up).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/release}"
GAME="$BUILD/updraft"

fail() {
  echo "level_shots: $*" >&2
  exit 1
}
[[ -x "$GAME" ]] || fail "no game at $GAME (build it first, or pass the build directory)"
command -v xvfb-run >/dev/null || fail "xvfb-run is missing (apt-get install xvfb)"
command -v python3 >/dev/null || fail "python3 is missing"

# The same game flies the levels for the generator.
export UD_ROOT="$ROOT" UD_GAME="$GAME" UD_LEVELS="${LEVELS:-}" UPDRAFT_DRIVER="$GAME"
exec python3 - <<'PY'
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.environ["UD_ROOT"]
GAME = os.environ["UD_GAME"]
SCENE = os.path.join(ROOT, "assets", "scenes", "GamePlay.json")
OUT_DIR = os.path.join(ROOT, "docs", "levels")
PAGE = os.path.join(ROOT, "docs", "levels.md")
FPS = 60
FLY = 4.0  # seconds of flight after the throttle opens, then the shot


def fail(msg):
    sys.exit("level_shots: " + msg)


def gameplay():
    """The number of levels and their mission texts, from the scene file."""
    try:
        with open(SCENE, encoding="utf-8") as f:
            scene = json.load(f)
    except (OSError, ValueError) as e:
        fail("%s: %s" % (SCENE, e))
    found = {}

    def walk(obj):
        for c in obj.get("components", []):
            if c.get("type") in ("LevelManager", "MissionUI"):
                found.setdefault(c["type"], c)
        for child in obj.get("children", []):
            walk(child)

    for obj in scene.get("objects", []):
        walk(obj)
    if "LevelManager" not in found:
        fail("%s: no LevelManager component" % SCENE)
    count = len(found["LevelManager"].get("Levels", []))
    if count == 0:
        fail("%s: LevelManager has no levels" % SCENE)
    missions = list(found.get("MissionUI", {}).get("missions", []))
    missions += [""] * (count - len(missions))
    return count, missions


def reference():
    """Titles and reference flights by level number, from the level
    generator; empty when it does not load."""
    sys.path.insert(0, os.path.join(ROOT, "tools"))
    try:
        import gen_gameplay

        _, levels = gen_gameplay.build()
        return {lv.n: (lv.title, list(lv.lines)) for lv in levels}
    except Exception as e:  # any failure there only costs the titles
        print("level_shots: tools/gen_gameplay.py gave no flights (%s); plain openings" % e)
        return {}


def plain_opening(n):
    start = "@Tutorial.EngineStart" if n == 1 else "@HeliManager.StartEngine"
    # Long enough for a level's opening cutscene to offer the start button.
    return ["click @MissionUI.btnCloseBriefing", "wait 9.5", "click " + start, "wait 7.5",
            "slide @UIController.Throttle 1", "wait %g" % (FLY + 1)]


def cut_flight(lines):
    """The flight's lines up to FLY seconds after the throttle opens, and
    that moment in seconds from the scene load."""
    t, out, shot = 0.0, [], None
    for line in lines:
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if shot is not None and words[0] in ("wait", "frames"):
            step = float(words[1]) if words[0] == "wait" else int(words[1]) / FPS
            if t + step >= shot:
                out.append("wait %.4f" % (shot - t))
                return out, shot
            t += step
            out.append(line)
            continue
        if words[0] == "wait":
            t += float(words[1])
        elif words[0] == "frames":
            t += int(words[1]) / FPS
        elif words[0] == "slide" and words[1] == "@UIController.Throttle" and shot is None:
            shot = t + FLY
        out.append(line)
    if shot is None:
        return None, None
    return out, shot


def script_for(n, flight):
    head = ["set level %d" % n, "set levelUnlock %d" % n]
    if n > 1:
        head.append("set tutorial 1")
    head += ["load GamePlay", "frames 2"]
    body, shot = cut_flight(flight) if flight else (None, None)
    if body is None:
        body, shot = cut_flight(plain_opening(n))
    # Run time at the shot: the first frame, the two after the load, then
    # the flight; half a second more so the run outlasts it.
    at = 3 / FPS + shot
    return "\n".join(head + body + ["wait 0.5"]) + "\n", at


def shoot(n, script, at, work):
    script_path = os.path.join(work, "level%02d.script" % n)
    png = os.path.join(work, "level%02d.png" % n)
    with open(script_path, "w") as f:
        f.write(script)
    data = os.path.join(work, "data%02d" % n)
    os.makedirs(data)
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", GAME, "--scene", "GamePlay",
           "--data-dir", data, "--script", script_path, "--screenshot", png, "--at", "%.3f" % at]
    # Mesa draws on four threads: the machine is shared with builds.
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.setdefault("LP_NUM_THREADS", "4")
    run = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True, timeout=300)
    if run.returncode != 0 or not os.path.exists(png):
        tail = "\n".join(run.stdout.strip().splitlines()[-5:])
        print("level %d: no picture (exit %d)\n%s" % (n, run.returncode, tail))
        return None
    for old in ("level%02d.jpg" % n, "level%02d.png" % n):
        if os.path.exists(os.path.join(OUT_DIR, old)):
            os.remove(os.path.join(OUT_DIR, old))
    convert = shutil.which("convert")
    if convert:
        name = "level%02d.jpg" % n
        subprocess.run([convert, png, "-resize", "640x360", "-quality", "82",
                        os.path.join(OUT_DIR, name)], check=True)
    else:
        name = "level%02d.png" % n
        shutil.copyfile(png, os.path.join(OUT_DIR, name))
    return name


def picture(n):
    for name in ("level%02d.jpg" % n, "level%02d.png" % n):
        if os.path.exists(os.path.join(OUT_DIR, name)):
            return name
    return None


def level_heading(line):
    """The level number of a "## N. Title" heading, else None."""
    words = line.split()
    if len(words) >= 2 and words[0] == "##" and words[1].endswith(".") and words[1][:-1].isdigit():
        return int(words[1][:-1])
    return None


def kept_parts():
    """What the page says by hand: the notes under each level's picture (by
    level number) and its part after the levels, from its first "## "
    heading that is not a level's to its end."""
    try:
        with open(PAGE, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError:
        return {}, []
    notes, level, after_picture = {}, None, False
    for i, line in enumerate(lines):
        if line.startswith("## "):
            level, after_picture = level_heading(line), False
            if level is None:
                return notes, lines[i:]
        elif level is not None and line.startswith("![Level "):
            after_picture = True
        elif level is not None and after_picture and (line.strip() or level in notes):
            notes.setdefault(level, []).append(line)
    return notes, []


def cell(text):
    return text.replace("|", "\\|").replace("\n", " ")


def main():
    count, missions = gameplay()
    wanted = os.environ.get("UD_LEVELS", "").split()
    try:
        todo = [int(w) for w in wanted] if wanted else list(range(1, count + 1))
    except ValueError:
        fail("LEVELS must be level numbers, got %r" % os.environ["UD_LEVELS"])
    for n in todo:
        if not 1 <= n <= count:
            fail("level %d is not one of the %d levels" % (n, count))
    ref = reference()
    os.makedirs(OUT_DIR, exist_ok=True)
    missing = []
    with tempfile.TemporaryDirectory(prefix="level_shots.") as work:
        for n in todo:
            script, at = script_for(n, ref.get(n, (None, None))[1])
            name = shoot(n, script, at, work)
            print("level %d: %s" % (n, name or "FAILED"))
            if not name:
                missing.append(n)
    page = ["# The levels", "",
            "Each level %.0f s after the throttle opens on its reference flight, in the window "
            "under Xvfb at 1280 x 720 (written by `tools/level_shots.sh`)." % FLY, ""]
    notes, tail = kept_parts()
    for n in range(1, count + 1):
        title = ref.get(n, ("Level %d" % n, None))[0]
        page += ["## %d. %s" % (n, title), "", "| Level | Title | Mission |", "|---|---|---|",
                 "| %d | %s | %s |" % (n, cell(title), cell(missions[n - 1])), ""]
        name = picture(n)
        page += ["![Level %d in flight](levels/%s)" % (n, name) if name else "(no picture yet)", ""]
        note = notes.get(n, [])
        while note and not note[-1].strip():
            note = note[:-1]
        if note:
            page += note + [""]
    if tail:
        page += tail
    with open(PAGE, "w", encoding="utf-8") as f:
        f.write("\n".join(page))
    print("wrote %s: %d levels" % (os.path.relpath(PAGE, ROOT), count))
    if missing:
        fail("no picture of level(s) %s" % ", ".join(map(str, missing)))


main()
PY
