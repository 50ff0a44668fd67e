"""The world of GamePlay: the ground, the hills and waters at the edge of
the map, the city around the levels, the props.
"""

import math

from levelgen.common import comp, inst, mesh, node, r, rv, sub
from levelgen.course import building_boxes, crash_check
from levelgen.templates import BUILDINGS, PROPS, block_parts

# ---------------------------------------------------------------------------
# The world.


def world(levels):
    clear = ClearMap(levels)
    kids = [
        node("Ground", tag="Ground", position=(0, -5, 400), scale=(8000, 10, 8000), components=[
            comp("BoxCollider", size=[1, 1, 1]),
            mesh("box", [0.62, 0.64, 0.6, 1], shadow=False, texture="grass")]),
        # The fallbacks, after every level's own look in the tree.
        node("Sun", rotation=(50, 30, 0), components=[comp("Light", intensity=1.1)]),
        node("Sky", components=[comp("Environment", fog=True, fogStart=250, fogEnd=1400)]),
        node("Hills", children=edge_hills(clear)),
        node("Waters", children=waters(clear)),
    ]
    buildings = city(levels, clear) + street_grids(levels, clear)
    kids.append(node("City", children=buildings))
    kids.append(node("Props", children=props(levels, clear, buildings)))
    check_world_clear(levels, kids[3]["children"] + kids[-2]["children"])
    return node("World", children=kids)


def world_boxes(objects):
    """The collider boxes (centre, half sizes, heading) of the world's
    buildings and hills, from their instances in the scene."""
    out = []
    for o in objects:
        yaw = (o.get("rotation") or [0, 0, 0])[1]
        pos = tuple(o.get("position", (0, 0, 0)))
        kind = o.get("template")
        if kind == "block":
            out += building_boxes("block", pos, yaw, tuple(o["scale"]))
        elif kind in BUILDINGS:
            out += building_boxes(kind, pos, yaw)
        elif kind is None and o.get("children"):  # a hill: its tiers
            for t in o["children"]:
                if t.get("template") == "hill_step":
                    w, h, d = t["scale"]
                    base = t["position"][1]
                    out.append(((pos[0], base + h / 2, pos[2]), (w / 2, h / 2, d / 2), yaw))
    return out


def check_world_clear(levels, objects):
    """Every level's route keeps clear of the world's buildings and hills
    (they stand in every level)."""
    boxes = world_boxes(objects)
    for lv in levels:
        near = ClearMap([lv])
        local = []
        for c, half, yaw in boxes:
            reach = math.hypot(half[0], half[2]) + 10.0
            if near.distance(c[0], c[2], reach) < reach:
                local.append((sub(c, lv.origin), half, yaw))
        hit = crash_check(lv, local, 0.0) if local else None
        lv.check(hit is None, "the route keeps clear of the world's buildings and hills (hit at %s)" % hit)


class ClearMap:
    """Every level's flown path and kept-clear points, in world space, hashed
    on a 50-unit grid, so the world's buildings keep away from every route
    (not only their own level's)."""

    CELL = 50.0

    def __init__(self, levels):
        self.cells = {}
        for lv in levels:
            pts = [(p[0], p[2]) for _, p, _ in lv.flight.path[::5]] + list(lv.keep_clear)
            for box in lv.solid:
                pts.append((box[0][0], box[0][2]))
            for x, z in pts:
                wx, _, wz = lv.world((x, 0, z))
                key = (int(wx // self.CELL), int(wz // self.CELL))
                self.cells.setdefault(key, []).append((wx, wz))

    def distance(self, x, z, reach):
        """Distance from (x, z) to the nearest route point, up to `reach`."""
        best = reach
        k = int(math.ceil(reach / self.CELL))
        cx, cz = int(x // self.CELL), int(z // self.CELL)
        for i in range(cx - k, cx + k + 1):
            for j in range(cz - k, cz + k + 1):
                for px, pz in self.cells.get((i, j), ()):
                    best = min(best, math.hypot(x - px, z - pz))
        return best


# Hills ring the map: the areas span x -2250..2250 and z -1650..2400.
MAP_EDGE = (-2850, 2850, -2250, 3050)  # x min, x max, z min, z max


def edge_hills(clear):
    import random
    rnd = random.Random(77)
    x0, x1, z0, z1 = MAP_EDGE
    spots = []
    for x in range(x0, x1 + 1, 450):
        spots += [(x, z0, 0), (x, z1, 0)]
    for z in range(z0 + 450, z1, 450):
        spots += [(x0, z, 90), (x1, z, 90)]
    out = []
    for i, (x, z, yaw) in enumerate(spots):
        height = rnd.choice([90, 120, 150, 190, 230])
        length, depth = rnd.uniform(520, 640), rnd.uniform(260, 360)
        tiers = []
        for k in range(3):
            size = (length * (1 - 0.2 * k), height / 3, depth * (1 - 0.28 * k))
            tiers.append(inst("hill_step", name="Tier%d" % (k + 1), position=(0, height * k / 3, 0),
                              scale=size))
        out.append(node("Hill%d" % (i + 1), position=(x + rnd.uniform(-60, 60), 0, z + rnd.uniform(-60, 60)),
                        rotation=(0, yaw + rnd.uniform(-12, 12), 0), children=tiers))
    return out


# Water, drawn only (see t_water): the harbour sea west of level 6's start
# and a lake between the middle rows. (x, z) centre, width, depth.
WATERS = [("Harbour", (-1850, -700), 1100, 760), ("Lake", (450, 1050), 700, 260)]


def waters(clear):
    return [inst("water", name=name, position=(x, 0, z), scale=(w, 1, d)) for name, (x, z), w, d in WATERS]


# The town levels get a street grid around their route: blocks on a 60-unit
# pitch (36-unit blocks, 24-unit streets), taller toward the middle, a block
# left out wherever a route (any level's) passes within 44 of its centre.
CITY_LEVELS = (2, 3, 4, 7, 9, 10)
STREET_PITCH = 60
GRID_BLOCK = 36


# Facades by height: low blocks of brick, middling ones of concrete, towers
# of glass, each with a tint. The choice draws on its own random numbers
# (seeded by the block's name), so the looks never move a block.
FACADE_TINTS = {
    "brick": [(0.64, 0.6, 0.58), (0.7, 0.62, 0.55), (0.56, 0.56, 0.58)],
    "concrete": [(0.64, 0.63, 0.62), (0.7, 0.66, 0.58), (0.58, 0.62, 0.66), (0.68, 0.68, 0.7)],
    "glass": [(0.62, 0.64, 0.68), (0.56, 0.64, 0.62), (0.66, 0.62, 0.58)],
}


def block_look(name, height):
    """The block template variant (facade and tint) of a block."""
    import random
    rnd = random.Random("look-" + name)
    if height < 16:
        kind = rnd.choice(["brick", "brick", "concrete"])
    elif height < 34:
        kind = rnd.choice(["brick", "concrete", "concrete", "glass"])
    else:
        kind = rnd.choice(["concrete", "glass", "glass"])
    tint = rnd.choice(FACADE_TINTS[kind])
    return block_variant(kind, FACADE_TINTS[kind].index(tint))


def block_variant(kind, i):
    return "block_%s%d" % (kind, i + 1)


def block_variants():
    """Every facade and tint as a variant of the block template, so that a
    block names its look and the thousand blocks share a few templates."""
    return {block_variant(kind, i): {"template": "block", "overrides": {
                "": {"PropGroup": {"parts": block_parts(kind, tint)}}}}
            for kind, tints in FACADE_TINTS.items() for i, tint in enumerate(tints)}


def dress_blocks(objects):
    """Gives every block of the scene its facade."""
    for o in objects:
        if o.get("template") == "block" and "overrides" not in o:
            o["template"] = block_look(o["name"], o["scale"][1])
        dress_blocks(o.get("children", ()))


def street_grids(levels, clear):
    import random
    out = []
    for lv in levels:
        if lv.n not in CITY_LEVELS:
            continue
        rnd = random.Random(4000 + lv.n)
        ox, _, oz = lv.origin
        k = 0
        streets = []
        for gx in range(-5, 6):
            for gz in range(-1, 13):
                x, z = ox + gx * STREET_PITCH + 30, oz + gz * STREET_PITCH
                if clear.distance(x, z, 44.0) < 44.0:
                    continue
                core = max(0.0, 1.0 - math.hypot(gx * STREET_PITCH, gz * STREET_PITCH - 360) / 480)
                hgt = round(10 + core * rnd.uniform(25, 60) + rnd.uniform(0, 10))
                w = GRID_BLOCK - rnd.choice([0, 4, 8])
                d = GRID_BLOCK - rnd.choice([0, 4, 8])
                k += 1
                out.append(inst("block", name="G%d_%d" % (lv.n, k), position=(x, 0, z), scale=(w, hgt, d)))
        streets.append(inst("street", name="Streets%d" % lv.n, position=(ox + 30, 0, oz + 360),
                            scale=(11 * STREET_PITCH, 1, 14 * STREET_PITCH)))
        out += streets
    return out


def prop_parts(kind, color=None):
    """A prop's shapes as a PropGroup's parts: each child of its definition
    in templates.py, its mesh's look with its pose; `color` repaints the
    first (a car's body)."""
    out = []
    for i, child in enumerate(PROPS[kind]()["children"]):
        look = child["components"][0]
        p = {"mesh": look["mesh"]}
        for key in ("position", "rotation", "scale"):
            if key in child:
                p[key] = child[key]
        p["color"] = rv(color + (1,)) if color is not None and i == 0 else look["color"]
        for key in ("texture", "emissive", "castShadow"):
            if key in look:
                p[key] = look[key]
        out.append(p)
    return out


class PropGroups:
    """Props by kind (and colour): one object with a PropGroup each, its
    placements in the order they were made."""

    def __init__(self):
        self.groups = {}

    def add(self, key, name, parts, position, yaw=0.0, scale=None):
        if key not in self.groups:
            self.groups[key] = (name, parts, [])
        place = rv(position) + [r(yaw, 2)]
        if scale is not None:
            place += [r(scale)] if isinstance(scale, (int, float)) else rv(scale)
        self.groups[key][2].append(place)

    def nodes(self):
        return [node(name, components=[comp("PropGroup", parts=parts, placements=places)])
                for name, parts, places in self.groups.values()]


def props(levels, clear, buildings):
    """What makes the map a place, drawn only: parks where the street grid
    leaves a block out, lamps at the crossings, parked cars, units and
    antennas on the roofs, woods around the country levels, piers in the
    harbour. Its own random numbers, so it never moves a solid thing. Each
    kind is one PropGroup (cars one a colour), not an object a prop."""
    import random
    rnd = random.Random(9100)
    groups = PropGroups()
    car_colors = [(0.75, 0.12, 0.1), (0.15, 0.3, 0.65), (0.85, 0.85, 0.86), (0.12, 0.12, 0.14),
                  (0.55, 0.57, 0.6), (0.9, 0.7, 0.15), (0.2, 0.45, 0.3)]
    park = [{"mesh": "box", "color": [0.5, 0.54, 0.48, 1], "texture": "grass", "castShadow": False}]

    def add_prop(template, position, yaw=0.0, scale=None, color=None):
        name = PROPS[template]()["name"]
        if color is not None:
            name += str(car_colors.index(color) + 1)
        groups.add((template, color), name, prop_parts(template, color), position, yaw, scale)

    def tree(x, z, kind=None):
        kind = kind or rnd.choice(["tree", "tree", "pine"])
        add_prop(kind, (x, 0, z), rnd.uniform(0, 360), round(rnd.uniform(0.8, 1.35), 2))

    for lv in levels:
        ox, _, oz = lv.origin
        n = lv.n
        if lv.n in CITY_LEVELS:
            k = 0
            for gx in range(-5, 6):
                for gz in range(-1, 13):
                    x, z = ox + gx * STREET_PITCH + 30, oz + gz * STREET_PITCH
                    if clear.distance(x, z, 44.0) >= 44.0:
                        continue  # a block stands here
                    k += 1
                    groups.add("park", "Park", park, (x, 0.07, z), 0, (34, 0.06, 34))
                    for t in range(4):
                        tx, tz = x + rnd.uniform(-13, 13), z + rnd.uniform(-13, 13)
                        if clear.distance(tx, tz, 12.0) >= 12.0:
                            tree(tx, tz, "tree")
                    if k % 3 == 0:
                        for side, (fx, fz, yaw) in enumerate([(0, -17, 0), (0, 17, 0)]):
                            add_prop("fence", (x + fx, 0, z + fz), yaw, (34, 1, 1))
            # Lamps at every other crossing, cars along the kerbs.
            for i in range(-5, 7):
                for j in range(-1, 13):
                    cx, cz = ox + i * STREET_PITCH, oz + j * STREET_PITCH + 30
                    if (i + j) % 2 == 0 and clear.distance(cx + 13.5, cz + 13.5, 14.0) >= 14.0:
                        add_prop("street_light", (cx + 13.5, 0, cz + 13.5), 225)
                    if rnd.random() < 0.45 and j < 12:
                        # Along the north-south street, between this crossing and the next.
                        px, pz = cx + rnd.choice([-10.2, 10.2]), cz + rnd.uniform(20, 40)
                        if clear.distance(px, pz, 10.0) >= 10.0:
                            color = rnd.choice(car_colors)
                            add_prop("car", (px, 0, pz), rnd.choice([0, 180]), color=color)
        else:
            # Woods: clumps of trees around the level's area, off its route.
            for c in range(10):
                cx, cz = ox + rnd.uniform(-380, 380), oz + rnd.uniform(-250, 750)
                for t in range(rnd.randint(3, 6)):
                    tx, tz = cx + rnd.uniform(-22, 22), cz + rnd.uniform(-22, 22)
                    if clear.distance(tx, tz, 28.0) >= 28.0:
                        tree(tx, tz)
    # Roofs: a unit on most blocks, an antenna on the tall ones.
    for b in buildings:
        if b.get("template") != "block":
            continue
        w, h, d = b["scale"]
        x, _, z = b["position"]
        if (b.get("rotation") or [0, 0, 0])[1]:
            continue  # turned blocks keep plain roofs
        if rnd.random() < 0.7 and w >= 14 and d >= 14:
            add_prop("roof_unit", (x + w * 0.22, h + 0.02, z - d * 0.18), rnd.choice([0, 90]))
        if h >= 40 and rnd.random() < 0.6:
            add_prop("antenna", (x - w * 0.25, h + 0.02, z + d * 0.25))
    # The harbour: piers from its east shore, boats along them.
    (hx, hz), hw = WATERS[0][1], WATERS[0][2]
    shore = hx + hw / 2
    for k in range(-2, 3):
        z = hz + k * 120
        add_prop("pier", (shore - 30, 0, z), 0, (60, 1, 6))
        add_prop("boat", (shore - 35, 0, z + 9), 90 + rnd.uniform(-5, 5))
    return groups.nodes()


def city(levels, clear):
    """Buildings around each level's area, kept clear of the routes: every
    candidate spot is dropped that comes within 35 units of a flown path or
    of a point a level keeps clear."""
    import random
    out = []
    kinds = ["block", "block", "tower_a", "block", "block_c", "hall_b", "block"]
    for lv in levels:
        rnd = random.Random(1000 + lv.n)
        pts = [(p[0], p[2]) for _, p, _ in lv.flight.path[::10]] + list(lv.keep_clear)
        placed = 0
        spots = [(x, z) for x in range(-300, 301, 75) for z in range(-150, 601, 75)]
        rnd.shuffle(spots)
        for x, z in spots:
            if placed >= 9:
                break
            x += rnd.uniform(-12, 12)
            z += rnd.uniform(-12, 12)
            if min(math.hypot(x - px, z - pz) for px, pz in pts) < 35:
                continue
            kind = kinds[placed % len(kinds)]
            wp = lv.world((x, 0, z))
            if clear.distance(wp[0], wp[2], 35.0) < 35.0:
                continue
            name = "B%d_%d" % (lv.n, placed + 1)
            if kind == "block":
                size = (rnd.choice([14, 18, 22]), rnd.choice([12, 18, 26, 34]), rnd.choice([14, 18, 22]))
                out.append(inst("block", name=name, position=wp, scale=size))
            else:
                out.append(inst(kind, name=name, position=wp, rotation=(0, rnd.choice([0, 90]), 0)))
            placed += 1
    return out


def diagnostics():
    return node("Diagnostics", components=[comp("ShowFPS", showFPS=False, tapCount=5, txtFPS="Canvas/txtFPS")])
