#!/usr/bin/env python3
"""Lays out the level buttons of assets/scenes/LevelSelection.json.

    tools/gen_levelselect.py            rewrite the grid of level buttons
                                        (Canvas/Levels/Level1..LevelN) and the
                                        LevelSelection component's lists
    tools/gen_levelselect.py --levels N the same for N levels (default: as
                                        many as tools/levelgen/registry.py
                                        lists)
    tools/gen_levelselect.py --check    exit 1 if the file differs from what
                                        would be written

Only the grid and the two lists (levels, multipleLockSprite) are generated;
everything else in the file (title, mode badges, back and unlock-all
buttons, loading panels) is edited by hand and kept as it is.

The grid has five columns and as many rows as it needs (four for 20 levels),
centred between the mode badge and the unlock-all button on the 1920 x 1080
reference (the canvas fits it to every screen by its narrower side, and the
title, badge and corner buttons are pinned to the screen's edges, so other
shapes only add room around the grid). A button is 250 x 140 canvas units:
93 pixels tall at 1280 x 720, about a thumb on a phone.

Python 3 standard library only.
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from levelgen.registry import LEVEL_COUNT  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENE_PATH = os.path.join(ROOT, "assets", "scenes", "LevelSelection.json")

COLUMNS = 5
BUTTON = (250, 140)
PITCH = (290, 160)
# Centre of the grid: below the mode badge (bottom edge at y 293) and above
# the unlock-all button (top edge at y -385).
CENTRE_Y = -40

DARK = [0.12, 0.14, 0.2, 1]
GREY = [0.55, 0.57, 0.62, 1]
LOCK = [0.3, 0.3, 0.36, 1]


def button_position(index, count):
    """Canvas position of button `index` (from 0) among `count`. A short last
    row is centred under the full ones."""
    rows = (count + COLUMNS - 1) // COLUMNS
    row, col = divmod(index, COLUMNS)
    in_row = min(COLUMNS, count - row * COLUMNS)
    x = (col - (in_row - 1) / 2) * PITCH[0]
    y = CENTRE_Y + ((rows - 1) / 2 - row) * PITCH[1]
    return [round(x), round(y), 0]


def level_button(number, count):
    w, h = BUTTON
    return {
        "name": "Level%d" % number,
        "position": button_position(number - 1, count),
        "components": [
            {"type": "Rect", "size": [w, h]},
            {"type": "Image", "color": [1, 1, 1, 1], "sprite": "button"},
            # Locked until the screen's start opens it: nothing responds to
            # a press before the stored progress has been read.
            {
                "type": "Button",
                "onClick": [{"call": "LevelSelection.btnSelectLevel", "arg": number}],
                # A tap while locked says how to open it.
                "onLockedPress": [{"call": "LockedHint.Show",
                                   "arg": "Finish level %d to unlock level %d" % (number - 1, number)}],
                "interactable": False,
            },
        ],
        "children": [
            {
                "name": "Number",
                "position": [0, 14, 0],
                "components": [
                    {"type": "Rect", "size": [w - 20, 84]},
                    {"type": "Text", "text": str(number), "fontSize": 72, "color": DARK},
                ],
            },
            {
                "name": "Caption",
                "position": [0, -46, 0],
                "components": [
                    {"type": "Rect", "size": [w - 20, 36]},
                    {"type": "Text", "text": "LEVEL", "fontSize": 26, "color": GREY},
                ],
            },
            # Shown once the level is finished; the caption then reads its
            # best time.
            {
                "name": "Done",
                "active": False,
                "position": [-(w // 2 - 36), h // 2 - 34, 0],
                "components": [
                    {"type": "Rect", "size": [48, 48]},
                    {"type": "Image", "color": [0.2, 0.7, 0.3, 1], "sprite": "check",
                     "raycastTarget": False},
                ],
            },
            {
                "name": "lock",
                "position": [w // 2 - 36, h // 2 - 34, 0],
                "components": [
                    {"type": "Rect", "size": [48, 48]},
                    {"type": "Image", "color": LOCK, "sprite": "lock", "raycastTarget": False},
                ],
            },
        ],
    }


def find(objects, name):
    for o in objects:
        if o.get("name") == name:
            return o
    sys.exit("gen_levelselect: %s: no object named '%s'" % (SCENE_PATH, name))


def component(obj, type_name):
    for c in obj.get("components", []):
        if c.get("type") == type_name:
            return c
    sys.exit("gen_levelselect: %s: object '%s' has no %s" % (SCENE_PATH, obj.get("name"), type_name))


def apply(scene, count):
    canvas = find(scene["objects"], "Canvas")
    grid = find(canvas.get("children", []), "Levels")
    grid["children"] = [level_button(n, count) for n in range(1, count + 1)]
    sel = component(find(scene["objects"], "LevelSelection"), "LevelSelection")
    sel["levels"] = ["Canvas/Levels/Level%d" % n for n in range(1, count + 1)]
    sel["multipleLockSprite"] = ["lock_%d" % n for n in range(1, count + 1)]


def dump(obj, indent=""):
    """JSON two spaces a level; an object or list that fits in 100 columns
    stays on one line, as the hand-written parts of the scenes are."""
    flat = json.dumps(obj, ensure_ascii=False)
    if len(indent) + len(flat) <= 100 or not isinstance(obj, (dict, list)) or not obj:
        return flat
    inner = indent + "  "
    if isinstance(obj, dict):
        items = ["%s%s: %s" % (inner, json.dumps(k), dump(v, inner)) for k, v in obj.items()]
        return "{\n" + ",\n".join(items) + "\n" + indent + "}"
    return "[\n" + ",\n".join(inner + dump(x, inner) for x in obj) + "\n" + indent + "]"


def main():
    ap = argparse.ArgumentParser(description="lay out the level buttons of LevelSelection.json")
    ap.add_argument("--levels", type=int, default=LEVEL_COUNT,
                    help="number of levels (default %d, the registry's)" % LEVEL_COUNT)
    ap.add_argument("--check", action="store_true", help="only compare with the file")
    args = ap.parse_args()
    if not 1 <= args.levels <= 30:
        sys.exit("gen_levelselect: --levels %d: the screen holds 1 to 30 buttons" % args.levels)
    try:
        with open(SCENE_PATH, encoding="utf-8") as f:
            text = f.read()
        scene = json.loads(text)
    except (OSError, ValueError) as e:
        sys.exit("gen_levelselect: %s: %s" % (SCENE_PATH, e))
    apply(scene, args.levels)
    out = dump(scene) + "\n"
    if args.check:
        if out != text:
            print("gen_levelselect: %s is not what the generator writes" % SCENE_PATH)
            return 1
        return 0
    with open(SCENE_PATH, "w", encoding="utf-8") as f:
        f.write(out)
    print("wrote %s: %d level buttons" % (SCENE_PATH, args.levels))
    return 0


if __name__ == "__main__":
    sys.exit(main())
