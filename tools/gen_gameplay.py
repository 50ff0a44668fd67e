#!/usr/bin/env python3
"""Writes the "GamePlay" scene, the templates it uses, the campaign's replays
and the later levels' scenarios, from the levels in tools/levelgen.

    tools/gen_gameplay.py             write everything below into the tree,
                                      print the level table (route time,
                                      fuel left)
    tools/gen_gameplay.py --out DIR   the same, into DIR (its assets/ and
                                      tests/ folders) instead of the tree
        --driver PATH                 with any command: the game's headless
                                      driver that flies the levels (default
                                      $UPDRAFT_DRIVER, else
                                      build/release/updraft)
        --jobs N                      levels flown at a time (default 3)
    tools/gen_gameplay.py --check     only fly the reference routes and print
                                      the table; exit 1 when a level fails
    tools/gen_gameplay.py --flight N  print level N's reference flight as
                                      script lines (what its scenario plays);
                                      with --heli I, the same course flown by
                                      helicopter I
    tools/gen_gameplay.py --helis     fly every level with every helicopter
                                      and print the table (time to win, fuel)
    tools/gen_gameplay.py --times N   level N's engine starts, contacts and
                                      completion time
    tools/gen_gameplay.py --replays [N]  write only tests/campaign/levelNN.script
                                      for levels 1..N (default all)
    tools/gen_gameplay.py --game-check [--driver PATH]  fly every level's
                                      reference flight in the game (the
                                      headless driver, default
                                      build/release/updraft) on the scene in
                                      the tree and hold its path against the
                                      route the level was laid out on

What it writes: assets/scenes/GamePlay.json, assets/templates/<ours>.json,
tests/campaign/levelNN.script and tests/scenarios/late/levelNN.script.
docs/levels.md says how the levels are made and how to add one.

Python 3 standard library only.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from levelgen.campaign import build, report  # noqa: E402
from levelgen.common import FPS, HELIS, ROOT, dump  # noqa: E402
from levelgen.flight import script_lines  # noqa: E402
from levelgen.gamecheck import check_levels  # noqa: E402
from levelgen.gameflight import DriverError, use_driver  # noqa: E402
from levelgen.helis import _true_turns, every_helicopter, plan_for  # noqa: E402
from levelgen.registry import LEVEL_COUNT, RegistryError  # noqa: E402
from levelgen.replays import write_replays  # noqa: E402
from levelgen.scenarios import write_scenarios  # noqa: E402
from levelgen.templates import templates  # noqa: E402


class UsageError(Exception):
    pass


def option(argv, name, default=None):
    """The value after `name` in argv, or `default` when name is absent."""
    if name not in argv:
        return default
    i = argv.index(name)
    if i + 1 >= len(argv):
        raise UsageError("%s needs a value" % name)
    return argv[i + 1]


def level_of(levels, text):
    if not text.isdigit() or not 1 <= int(text) <= len(levels):
        raise UsageError("no level %r (1..%d)" % (text, len(levels)))
    return levels[int(text) - 1]


def write_scene(scene, out):
    path = os.path.join(out, "assets", "scenes", "GamePlay.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dump(scene) + "\n")
    folder = os.path.join(out, "assets", "templates")
    os.makedirs(folder, exist_ok=True)
    made = templates()
    for name, t in made.items():
        with open(os.path.join(folder, name + ".json"), "w") as f:
            f.write(dump(t) + "\n")
    return len(made)


def run(argv):
    out = option(argv, "--out", ROOT)
    use_driver(option(argv, "--driver"))
    jobs = option(argv, "--jobs", "3")
    if not jobs.isdigit() or int(jobs) < 1:
        raise UsageError("--jobs needs a number of 1 or more, not %r" % jobs)
    scene, levels = build(int(jobs))
    if "--replays" in argv:
        i = argv.index("--replays")
        upto = int(argv[i + 1]) if i + 1 < len(argv) and argv[i + 1].isdigit() else LEVEL_COUNT
        print("wrote %d replays" % write_replays(levels, upto, out))
        return 0
    if "--times" in argv:
        lv = level_of(levels, option(argv, "--times"))
        f = lv.flight
        print("starts", [(round(t, 4), int(round(t * FPS))) for t in f.starts])
        print("reaches", [(round(t, 4), int(round(t * FPS))) for t in f.reaches])
        for k, v in lv.notes.items():
            print(k, v)
        print("complete", round(lv.win_time, 4))
        return 0
    if "--game-check" in argv:
        return 0 if check_levels(levels) else 1
    if "--helis" in argv:
        return 0 if every_helicopter(levels, int(jobs)) else 1
    if "--flight" in argv:
        lv = level_of(levels, option(argv, "--flight"))
        if "--heli" in argv:
            i = option(argv, "--heli")
            if not i.isdigit() or int(i) >= len(HELIS):
                raise UsageError("no helicopter %r (0..%d)" % (i, len(HELIS) - 1))
            heli = HELIS[int(i)]
            plan = _true_turns(plan_for(lv, heli), heli, lv)
            print("\n".join(script_lines(plan)))
        else:
            print("\n".join(lv.lines))
        return 0
    ok = report(levels)
    if "--check" in argv:
        return 0 if ok else 1
    if not ok:
        print("not written: a level does not fly")
        return 1
    n_templates = write_scene(scene, out)
    n_replays = write_replays(levels, LEVEL_COUNT, out)
    n_scenarios = write_scenarios(levels, out)
    print("wrote GamePlay, %d templates, %d replays and %d scenarios in %s"
          % (n_templates, n_replays, n_scenarios, out))
    return 0


def main(argv):
    try:
        return run(argv)
    except (UsageError, RegistryError, DriverError) as e:
        print("gen_gameplay: %s" % e, file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
