"""The campaign's levels: which module builds each one and where on the map
it lies. A line per level; the campaign has as many levels as lines, and its
slots run 1..LEVEL_COUNT without a gap.

    slot: (module in levelgen/levels, builder, area, look)

A builder takes the slot number and returns its Level(slot, ...). The area is
the (x, z) of the level's content root; the areas sit 900 units apart: the
first nine keep the squares they have always had (the levels that moved to
later slots took theirs along), the rest ring them, the outer ones toward
the hills at the edge of the map. The look is the level's time of day, one
of levelgen.course.LOOK_STYLES.
"""

LEVELS = {
    1: ("basics", "level1", (-900, -1200), "morning"),
    2: ("basics", "level2", (0, -1200), "noon"),
    3: ("basics", "level3", (900, -1200), "afternoon"),
    4: ("basics", "level4", (-900, -300), "haze"),
    5: ("basics", "level5", (0, -300), "golden"),
    6: ("terrain", "level6", (-1800, -1200), "dawn"),
    7: ("terrain", "level7", (-1800, -300), "overcast"),
    8: ("terrain", "level8", (-1800, 600), "morning"),
    9: ("terrain", "level9", (1800, -1200), "noon"),
    10: ("terrain", "level10", (1800, -300), "dusk"),
    11: ("missions", "cage_rescue", (900, -300), "storm"),
    12: ("missions", "boarding", (-900, 600), "night"),
    13: ("late", "level13", (1800, 600), "overcast"),
    14: ("late", "level14", (-1800, 1500), "dawn"),
    15: ("late", "level15", (-900, 1500), "haze"),
    16: ("late", "level16", (0, 1500), "afternoon"),
    17: ("missions", "fire_fighter", (0, 600), "golden"),
    18: ("missions", "demolition", (900, 600), "dusk"),
    19: ("late", "level19", (900, 1500), "night"),
    20: ("late", "level20", (1800, 1500), "dawn"),
}

LEVEL_COUNT = len(LEVELS)


class RegistryError(Exception):
    """The registry or a level module is not what the campaign needs."""


def check_slots():
    if sorted(LEVELS) != list(range(1, LEVEL_COUNT + 1)):
        raise RegistryError("the level slots must run 1..%d without a gap; they are %s"
                            % (LEVEL_COUNT, sorted(LEVELS)))
    seen = {}
    for n, (_, _, where, _) in sorted(LEVELS.items()):
        if tuple(where) in seen:
            raise RegistryError("levels %d and %d share the area %s" % (seen[tuple(where)], n, where))
        seen[tuple(where)] = n


def area_of(n):
    """The (x, z) of level n's area of the map."""
    if n not in LEVELS:
        raise RegistryError("level %r is not in the registry (levelgen/registry.py, slots 1..%d)"
                            % (n, LEVEL_COUNT))
    return LEVELS[n][2]


def look_of(n):
    """The name of level n's look."""
    area_of(n)
    return LEVELS[n][3]
