"""The campaign: every level of the registry built by its module, and the
"GamePlay" scene that holds them.
"""

import importlib

from levelgen.common import HELIS
from levelgen.course import Level, fuel_ticks
from levelgen.gameflight import in_workers
from levelgen.hud import canvas
from levelgen.registry import LEVEL_COUNT, LEVELS, RegistryError, check_slots
from levelgen.rig import heli_cam, managers
from levelgen.world import diagnostics, dress_blocks, world


def builder_of(n):
    """Level n's builder, from the module the registry names. A module or a
    builder that is not there is an error: no level is ever made up."""
    module_name, builder_name = LEVELS[n][:2]
    path = "levelgen.levels." + module_name
    try:
        module = importlib.import_module(path)
    except ModuleNotFoundError as e:
        if e.name != path:
            raise
        raise RegistryError("level %d: its module levelgen/levels/%s.py is missing"
                            % (n, module_name)) from None
    builder = getattr(module, builder_name, None)
    if not callable(builder):
        raise RegistryError("level %d: levelgen/levels/%s.py has no builder %s()"
                            % (n, module_name, builder_name))
    return builder


def build_level(n):
    lv = builder_of(n)(n)
    if not isinstance(lv, Level) or lv.n != n:
        raise RegistryError("the builder of level %d returned %r, not Level(%d, ...)" % (n, lv, n))
    return lv


def build(jobs=1):
    """The scene and its levels, in slot order; `jobs` levels are flown at
    a time (each level on its own, so the order does not matter)."""
    check_slots()
    # Every builder is found before the first level flies.
    for n in range(1, LEVEL_COUNT + 1):
        builder_of(n)
    levels = in_workers(build_level, range(1, LEVEL_COUNT + 1), jobs)
    objects = [canvas([lv.mission for lv in levels])]
    objects += managers(levels)
    objects += [heli_cam(), world(levels), diagnostics()]
    dress_blocks(objects)
    scene = {"scene": "GamePlay", "objects": objects}
    return scene, levels


def report(levels):
    """Prints every failed check and the level table; whether all held."""
    ok = True
    for lv in levels:
        for good, msg in lv.checks:
            if not good:
                ok = False
                print("FAILED: " + msg)
    print("| level | mission | engine start -> complete (s) | fuel left (Sparrow) |")
    print("|---|---|---|---|")
    for lv in levels:
        f = lv.flight
        s = f.starts[0]
        ticks = fuel_ticks(f.starts, lv.win_time)
        print("| %d | %s | %.1f | %g |" % (lv.n, lv.title, lv.win_time - s,
                                          round(100 - HELIS[0][4] * ticks, 1)))
    return ok
