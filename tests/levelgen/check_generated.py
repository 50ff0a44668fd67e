#!/usr/bin/env python3
"""Regenerates the GamePlay scene, the templates, the campaign's replays and
the later levels' scenarios into a scratch folder and fails on any
difference from the files in the tree, showing the first differing lines,
or when the level selection screen's grid is not the registry's.
The generator flies the levels with the game's headless driver DRIVER.

    check_generated.py SCRATCH_DIR [DRIVER]
"""

import difflib
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Folders the generator writes, and which of their files are its own.
WRITTEN = [
    (os.path.join("assets", "scenes"), lambda name: name == "GamePlay.json"),
    (os.path.join("assets", "templates"), None),  # the generator's own templates
    (os.path.join("tests", "campaign"), lambda name: name.endswith(".script")),
    (os.path.join("tests", "scenarios", "late"), lambda name: name.endswith(".script")),
]
SHOWN = 12  # differing lines shown per file


def first_difference(shipped, made, name):
    with open(shipped, encoding="utf-8") as f:
        a = f.read().splitlines()
    with open(made, encoding="utf-8") as f:
        b = f.read().splitlines()
    diff = list(difflib.unified_diff(a, b, "shipped/" + name, "regenerated/" + name, n=1, lineterm=""))
    return diff[:SHOWN + 3]


def compare(scratch):
    """Problems as text lines; empty when the tree matches."""
    problems = []
    for folder, ours in WRITTEN:
        made_dir = os.path.join(scratch, folder)
        made = sorted(os.listdir(made_dir)) if os.path.isdir(made_dir) else []
        if not made:
            problems.append("%s: the generator wrote nothing here" % folder)
            continue
        shipped = set(os.listdir(os.path.join(ROOT, folder)))
        for name in made:
            rel = os.path.join(folder, name)
            if name not in shipped:
                problems.append("%s: generated but not in the tree" % rel)
                continue
            a, b = os.path.join(ROOT, rel), os.path.join(scratch, rel)
            with open(a, "rb") as f1, open(b, "rb") as f2:
                if f1.read() == f2.read():
                    continue
            problems.append("%s differs from what the generator writes:" % rel)
            problems += ["    " + line for line in first_difference(a, b, rel)]
        if ours is not None:
            for name in sorted(n for n in shipped if ours(n) and n not in made):
                problems.append("%s: in the tree, but the generator no longer writes it"
                                % os.path.join(folder, name))
    return problems


def main(argv):
    if len(argv) not in (1, 2):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    scratch = argv[0]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    gen = [sys.executable, os.path.join(ROOT, "tools", "gen_gameplay.py"), "--out", scratch]
    if len(argv) == 2:
        gen += ["--driver", argv[1]]
    run = subprocess.run(gen, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        print(run.stdout)
        print("the generator failed (exit %d)" % run.returncode)
        return 1
    problems = compare(scratch)
    # The level selection screen has a button for every level of the registry.
    grid = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "gen_levelselect.py"), "--check"],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if grid.returncode != 0:
        problems.append(grid.stdout.strip() + " (python3 tools/gen_levelselect.py rewrites it)")
    if problems:
        print("\n".join(problems))
        print("regenerate with: python3 tools/gen_gameplay.py (see docs/levels.md)")
        return 1
    print("the tree holds what the generator writes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
