"""The level kit: Level, the map areas, the looks, and the tools that lay a
course out along a level's reference flight (rings, pads, hills, checks).
"""

import math

from levelgen.common import (
    HELIS, PAD_CLEARANCE, PAD_DECK, add, comp, inst, look_euler, node, rot_y, rv, sub)
from levelgen.flight import _dot, first_contact, obb_overlap, upright
from levelgen.gameflight import fly
from levelgen.registry import RegistryError, area_of, look_of
from levelgen.templates import BUILDINGS, PAD_COLUMN

# ---------------------------------------------------------------------------
# A look per level: the time of day. Each level root carries its own
# Environment and Light (a sun or moon along its +Z), ahead of the World's
# fallback ones in the tree, so the renderer picks the level's.
#   name: (skyTop, skyHorizon, fogColor, fogStart, fogEnd, ambient,
#          sun (pitch, heading), sun colour, intensity)

LOOK_STYLES = {
    "dawn": ((0.28, 0.36, 0.62), (0.98, 0.7, 0.52), (0.9, 0.72, 0.62), 200, 1300, (0.32, 0.3, 0.38),
             (8, 80), (1.0, 0.72, 0.5), 0.8),
    "morning": ((0.3, 0.52, 0.86), (0.78, 0.86, 0.96), (0.76, 0.84, 0.94), 280, 1450, (0.36, 0.39, 0.46),
                (28, 110), (1.0, 0.93, 0.82), 1.05),
    "noon": ((0.18, 0.42, 0.85), (0.66, 0.8, 0.96), (0.7, 0.8, 0.92), 350, 1500, (0.4, 0.42, 0.48),
             (70, 160), (1.0, 0.98, 0.94), 1.2),
    "haze": ((0.55, 0.6, 0.66), (0.84, 0.84, 0.8), (0.82, 0.82, 0.78), 120, 800, (0.44, 0.44, 0.44),
             (45, 200), (1.0, 0.95, 0.85), 0.8),
    "overcast": ((0.46, 0.5, 0.56), (0.68, 0.7, 0.74), (0.64, 0.66, 0.7), 150, 950, (0.46, 0.47, 0.5),
                 (60, 140), (0.86, 0.88, 0.92), 0.55),
    "afternoon": ((0.22, 0.44, 0.82), (0.72, 0.82, 0.94), (0.74, 0.82, 0.92), 300, 1450, (0.38, 0.4, 0.46),
                  (40, 230), (1.0, 0.94, 0.84), 1.1),
    "golden": ((0.32, 0.42, 0.7), (1.0, 0.76, 0.45), (0.96, 0.78, 0.56), 240, 1350, (0.38, 0.32, 0.3),
               (14, 255), (1.0, 0.74, 0.42), 1.0),
    "dusk": ((0.14, 0.16, 0.36), (0.86, 0.46, 0.36), (0.5, 0.36, 0.4), 180, 1100, (0.24, 0.22, 0.3),
             (5, 275), (1.0, 0.5, 0.32), 0.6),
    "night": ((0.02, 0.03, 0.09), (0.08, 0.11, 0.22), (0.06, 0.08, 0.14), 120, 900, (0.14, 0.16, 0.24),
              (40, 320), (0.55, 0.65, 0.9), 0.35),
    "storm": ((0.2, 0.23, 0.28), (0.42, 0.45, 0.5), (0.38, 0.4, 0.44), 90, 650, (0.3, 0.31, 0.35),
              (55, 180), (0.7, 0.74, 0.8), 0.45),
}

def level_look(n):
    """The Environment and Light nodes of level n's root (its look, named in
    the registry)."""
    look = look_of(n)
    if look not in LOOK_STYLES:
        raise RegistryError("level %d: no look %r (one of %s)" % (n, look, ", ".join(sorted(LOOK_STYLES))))
    sky_top, horizon, fog, fog_start, fog_end, ambient, (pitch, heading), sun, intensity = LOOK_STYLES[look]
    env = comp("Environment", skyTop=rv(sky_top + (1,)), skyHorizon=rv(horizon + (1,)), fog=True,
               fogColor=rv(fog + (1,)), fogStart=fog_start, fogEnd=fog_end, ambient=rv(ambient + (1,)))
    light = comp("Light", color=rv(sun + (1,)), intensity=intensity, ambient=rv(ambient + (1,)))
    return [node("Sky", components=[env]), node("Sun", rotation=(pitch, heading, 0), components=[light])]


# ---------------------------------------------------------------------------
# Levels. Each level is laid out in its own area of the map, in coordinates
# local to its content root: the helicopter starts at the local origin
# heading +Z (north), the route runs north of it.

CLOSE_BRIEFING = ("line", "click @MissionUI.btnCloseBriefing")
# The guiding arrow on the flight camera; an opening that shows it starts a
# checkpoint chase.
ARROW = "HeliCam/GuideArrow"
SPAWN_Y = PAD_DECK + PAD_CLEARANCE


def zone_origin(n):
    """The world position of level n's content root (its area of the map)."""
    x, z = area_of(n)
    return (float(x), 0.0, float(z))


def fuel_ticks(starts, end):
    """Fuel ticks from the engine starts until the level ends at `end`: one at
    each start, then one a second; a start re-arms the tick."""
    ticks = 0
    for i, s in enumerate(starts):
        stop = starts[i + 1] if i + 1 < len(starts) else end
        k = 0
        while s + k < stop - 1e-6:
            ticks += 1
            k += 1
    return ticks


class Level:
    def __init__(self, n, title, mission, heading=0.0, spawn_y=SPAWN_Y):
        self.n = n
        self.title = title
        self.mission = mission
        self.origin = zone_origin(n)
        self.spawn = (0.0, spawn_y, 0.0)
        self.heading = heading
        self.components = []
        self.children = []
        self.plan = []
        self.flight = None
        self.checks = []  # (ok, message)
        self.win_time = None  # game time of LevelComplete
        self.keep_clear = []  # local (x, z) points the city must keep away from
        self.notes = {}  # timings worth knowing when writing a scenario
        self.ring_boxes = []  # the collection's rings, in order
        self.pads = []  # the pads, in the order they are reached
        self.pad_extra = 0.0
        self.tutorial = False
        self.stand_in = False  # a placeholder until the slot's own level lands
        self.solid = []  # boxes tagged Ground or Building a route must clear

    def path(self):
        return "LevelManager/Level%d" % self.n

    def fly(self, pads=(), events=()):
        self.flight, self.lines = fly(self.plan, HELIS[0], self, pads, events)
        return self.flight

    def check(self, ok, message):
        self.checks.append((ok, "level %d: %s" % (self.n, message)))

    def world(self, p):
        return add(self.origin, p)

    def root(self):
        # The look first: the renderer takes the first active Environment
        # and Light in tree order.
        return node("Level%d" % self.n, position=self.origin, active=False,
                    components=self.components, children=level_look(self.n) + self.children)


def on_ground(p, y=0.0):
    return (p[0], y, p[2])


def forward_of(heading, d):
    return rot_y(heading, (0, 0, d))


def ring_items(level, times, start, name="Rings"):
    f = level.flight
    rings, boxes = [], []
    for i, t in enumerate(times):
        c = f.zone_center(start + t)
        h = f.at(start + t)[2]
        rings.append(inst("ring_pickup", name="Ring%d" % (i + 1), position=c, rotation=(0, h, 0)))
        boxes.append((c, (3.25, 3.25, 1.0), h))
    level.children.append(node(name, children=rings))
    return ["%s/%s/Ring%d" % (level.path(), name, i + 1) for i in range(len(times))], boxes


def ring_contacts(level, boxes):
    level.ring_boxes = boxes
    times = []
    after = 0.0
    for i, (c, half, yaw) in enumerate(boxes):
        t = first_contact(level.flight, c, half, yaw, after)
        level.check(t is not None, "ring %d is flown through" % (i + 1))
        if t is None:
            return None
        times.append(t)
        after = t
    # The last ring shows once the one before it has been counted.
    if len(times) >= 2:
        level.check(times[-1] > times[-2] + 0.6, "the last ring is shown before it is reached")
    return times


def finish_point(level, t, back=90.0, height=21.0):
    """The finish point a collection level's camera flies to: ahead of the
    last ring, looking back along the course, with a finish gate."""
    f = level.flight
    _, pos, h = f.at(t)
    p = add(pos, forward_of(h, back))
    p = (p[0], height, p[2])
    # The gate stands on the ground 22 ahead of the camera point.
    gate = inst("finish_gate", name="Gate", position=(0, -height, 22))
    level.children.append(node("FinishPoint", position=p, rotation=(0, h + 180, 0), active=False,
                               children=[gate]))
    return "%s/FinishPoint" % level.path()


def pad_at(level, name, t, start, on=0.0, park_height=None, heading=None, offset=(0, 0, 0),
           complete=True, next_task=None, active=True, park=None):
    """A landing pad whose column the route meets at time `t` after the engine
    start; `on` is the height of what it stands on. Returns the instance and
    the pad as the flight model sees it."""
    f = level.flight
    c = f.zone_center(start + t)
    h = f.at(start + t)[2] if heading is None else heading
    base = add(on_ground(c, on), rot_y(h, offset))
    park_local = (0, PAD_DECK + (PAD_CLEARANCE if park_height is None else park_height), 0)
    if park is not None:  # a park point elsewhere (above a roof), in level space
        park_local = rot_y(-h, sub(park, base))
    fields = {"CompleteOnReach": complete}
    if next_task:
        fields["NextTaskGenerator"] = next_task
    o = inst("landing_pad", name=name, position=base, rotation=(0, h, 0), active=active,
             overrides={"": {"HeliTrigger": fields}, "ParkPoint": {"position": rv(park_local)}})
    col = (base[0], base[1] + PAD_DECK + PAD_COLUMN[1] / 2, base[2])
    sim = {"center": col, "half": tuple(x / 2 for x in PAD_COLUMN), "yaw": h,
           "park": add(base, rot_y(h, park_local)), "park_heading": h, "name": name}
    return o, sim


def camera_node(name, position, look_at, active=False, fov=55):
    return node(name, position=position, rotation=look_euler(position, look_at), active=active,
                components=[comp("Camera", fieldOfView=fov, depth=1, farClip=1500)])


def building_under(level, name, kind, center_xz, size=None, yaw=0.0):
    """A building of the map standing at local (x, z)."""
    x, z = center_xz
    if kind == "block":
        return inst("block", name=name, position=(x, 0, z), rotation=(0, yaw, 0), scale=size)
    return inst(kind, name=name, position=(x, 0, z), rotation=(0, yaw, 0))


def crash_check(level, boxes_world, after=0.0):
    """Game time at which the flight's crash zone first meets one of the
    upright boxes [(centre, half sizes, heading)], or None: a route must keep
    clear of everything tagged Ground or Building."""
    boxes = [(upright(c, half, yaw), math.sqrt(_dot(half, half)) + 4.0) for c, half, yaw in boxes_world]
    for t, zone in level.flight.zones(after):
        for box, reach in boxes:
            if math.dist(zone[0], box[0]) <= reach and obb_overlap(zone, box):
                return t
    return None


def building_boxes(kind, position, yaw=0.0, size=None):
    """The collider boxes of a building instance, as (centre, half, yaw)."""
    if kind == "block":
        w, hgt, d = size
        return [((position[0], hgt / 2, position[2]), (w / 2, hgt / 2, d / 2), yaw)]
    out = []
    for c, s in BUILDINGS[kind][1]:
        cc = add(position, rot_y(yaw, c))
        out.append((cc, tuple(x / 2 for x in s), yaw))
    return out


def start_pad(level):
    level.children.append(inst("pad", name="StartPad", position=on_ground(level.spawn), rotation=(0, level.heading, 0)))


def block_under_pad(lv, name, pad_sim, size):
    """A flat-roofed block under a rooftop pad."""
    c = pad_sim["center"]
    lv.children.append(inst("block", name=name, position=(c[0], 0, c[2]), rotation=(0, pad_sim["yaw"], 0),
                            scale=size))
    return building_boxes("block", (c[0], 0, c[2]), pad_sim["yaw"], size)


def pad_level_win(lv, pads, boxes, start, extra=0.0):
    """Flies the level with its pads; returns the contact of the last pad.
    The level completes `extra` after a completing pad's 2 s."""
    lv.pads, lv.pad_extra = list(pads), extra
    f = lv.fly(pads=pads)
    lv.check(len(f.contacts) == len(pads), "every pad is reached (%d of %d)" % (len(f.contacts), len(pads)))
    hit = crash_check(lv, boxes, start)
    lv.check(hit is None, "the route keeps clear of the level's buildings")
    if len(f.contacts) != len(pads):
        lv.win_time = f.path[-1][0]
        return None
    last = f.contacts[-1][0]
    lv.notes["pad contacts"] = [c[0] for c in f.contacts]
    lv.win_time = last + 2.0 + extra
    lv.fly(pads=pads, events=[(lv.win_time, "freeze", None)])
    return last


def cutscene_cam(lv, look_local, offset=(14, 6, 18)):
    p = add(look_local, rot_y(lv.heading, offset))
    return camera_node("CutsceneCam", p, look_local, active=True)


# ---------------------------------------------------------------------------
# The middle of the campaign (6-10): climbs and dives, streets lined with
# blocks, hills tagged Ground. Solid things a route passes go in lv.solid so
# every helicopter's flight is checked against them.


def flank(lv, name, start, t0, t1, every, clear, rnd, heights=(18, 26, 34), depth=None,
          sides=(-1, 1), width=16.0):
    """Blocks lining the route on both sides from t0 to t1 s after `start`:
    one each `every` seconds a side, its face `clear` from the flown line, so
    the route runs down a street. A block that would come within 1.5 of the
    flight's crash zone (at a turn, say) is left out. Returns the blocks
    placed."""
    f = lv.flight
    placed = []
    t = t0
    k = 0
    while t <= t1 + 1e-9:
        _, p, h = f.at(start + t)
        step = (f.at(start + t + 0.05)[1][2] - p[2], f.at(start + t + 0.05)[1][0] - p[0])
        run = max(math.hypot(*step) / 0.05 * every, 8.0)
        d = depth or max(run - 7.0, 8.0)
        for sign in sides:
            hgt = rnd.choice(heights)
            c = add(on_ground(p), rot_y(h, (sign * (clear + width / 2), 0, 0)))
            size = (width, hgt, d)
            boxes = building_boxes("block", c, h, size)
            grown = [(bc, (bh[0] + 1.5, bh[1] + 1.5, bh[2] + 1.5), by) for bc, bh, by in boxes]
            if crash_check(lv, grown, 0.0) is None:
                k += 1
                lv.children.append(inst("block", name="%s%d" % (name, k), position=c,
                                        rotation=(0, h, 0), scale=size))
                lv.solid += boxes
                placed.append(c)
        t += every
    return placed


def hill(lv, name, center, yaw, length, height, depth, steps=3):
    """A hill of stacked boxes tagged Ground (each tier narrower and higher),
    its long side `length` across the heading `yaw`. Returns its boxes."""
    tiers, boxes = [], []
    for i in range(steps):
        frac = (i + 1) / steps
        shrink = 1.0 - 0.28 * i
        size = (length * (1.0 - 0.12 * i), height * frac - height * i / steps, depth * shrink)
        base = height * i / steps
        tiers.append(inst("hill_step", name="Tier%d" % (i + 1), position=(0, base, 0), scale=size))
        boxes.append(((center[0], base + size[1] / 2, center[2]), (size[0] / 2, size[1] / 2, size[2] / 2),
                      yaw))
    lv.children.append(node(name, position=on_ground(center), rotation=(0, yaw, 0), children=tiers))
    lv.solid += boxes
    return boxes


def path_height(lv, t):
    return lv.flight.at(t)[1][1]


def level_fly_checked(lv, start):
    hit = crash_check(lv, lv.solid, start)
    lv.check(hit is None, "the route keeps clear of the level's buildings and hills (hit at %s)" % hit)


def rings_course(lv, times, s, back=90.0, height=None):
    """Rings on the path at `times` after the start, the finish point ahead
    of the last; completes 5 s after the last ring is counted."""
    rings, boxes = ring_items(lv, times, s)
    fh = height if height is not None else max(21.0, path_height(lv, s + times[-1]) + 6.0)
    finish = finish_point(lv, s + times[-1], back=back, height=fh)
    lv.components.append(comp("PickableCounter", FinishTarget=finish, Pickables=rings))
    picks = ring_contacts(lv, boxes)
    lv.notes["picks"] = picks
    lv.picks = picks
    return picks


def ring_level_win(lv, picks):
    lv.win_time = picks[-1] + 0.5 + 5.0
    lv.fly(events=[(picks[-1] + 0.5, "throttle", 0.0), (lv.win_time, "freeze", None)])


def ridge_on_path(lv, name, start, t, depth, length, margin=6.0, steps=3, block=False):
    """A hill across the route at t s after `start`, as high as the flight
    allows: `margin` below the lowest point the route flies over it (its
    `depth` along the route, plus the crash zone's reach). With block, a
    block (a Building) of that size instead."""
    f = lv.flight
    _, c, h = f.at(start + t)
    ahead = rot_y(h, (0, 0, 1))
    low = None
    for tt, pos, _ in f.path:
        along = (pos[0] - c[0]) * ahead[0] + (pos[2] - c[2]) * ahead[2]
        side = math.hypot(pos[0] - c[0] - along * ahead[0], pos[2] - c[2] - along * ahead[2])
        if abs(along) <= depth / 2 + 6.0 and side <= length / 2 + 6.0:
            low = pos[1] if low is None else min(low, pos[1])
    height = (low or 10.0) - margin
    if block:
        size = (length, height, depth)
        lv.children.append(inst("block", name=name, position=on_ground(c), rotation=(0, h, 0), scale=rv(size)))
        boxes = building_boxes("block", on_ground(c), h, size)
        lv.solid += boxes
        return height, boxes
    boxes = hill(lv, name, on_ground(c), h, length, height, depth, steps)
    return height, boxes
