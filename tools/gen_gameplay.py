#!/usr/bin/env python3
"""Writes the "GamePlay" scene and the templates it uses.

    tools/gen_gameplay.py            write assets/scenes/GamePlay.json and
                                     assets/templates/<ours>.json, print the
                                     level table (route time, fuel left)
    tools/gen_gameplay.py --check    only fly the reference routes and print
    tools/gen_gameplay.py --flight N print level N's reference flight as
                                     script lines (what its scenario plays);
                                     with --heli I, the same course flown by
                                     helicopter I
    tools/gen_gameplay.py --helis    fly every level with every helicopter and
                                     print the table (time to win, fuel left)
    tools/gen_gameplay.py --times N  level N's engine starts, contacts and
                                     completion time
    tools/gen_gameplay.py --replays [N]  write tests/campaign/levelNN.script
                                     for levels 1..N (default all): a
                                     player's session each, from the splash
                                     through the menus to the reward

The campaign has LEVEL_COUNT (20) slots: LEVEL_BUILDERS here, the slots of
LATE_SLOTS from tools/levels_late.py (LATE), a stand-in for any slot still
empty. Each level lives in its own area of the map (AREAS). A plan is a list
of (command, value...): ("wait", s), ("start",), ("throttle", v), ("left", s)
/ ("right", s) (a turn button held s seconds), ("up", s[, v]) / ("down",
s[, v]) (the climb / dive slider held at v, default full, for s seconds, then
let go), ("line", script line).

The levels are described compactly below (LEVELS). Each one carries a
reference flight: the player's inputs from the scene load, as a script would
give them. The flight is flown here with the helicopter's own flight model
(fixed 0.02 s physics steps inside 1/60 s frames, the throttle ramp, turn
rate, start climb), and the rings, checkpoints, pads and stoppers are put on
that path, so a level is laid out by flying it, the way a designer tunes a
course. The JSON is what ships; this file keeps the levels readable.

Python 3 standard library only.
"""

import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENE_PATH = os.path.join(ROOT, "assets", "scenes", "GamePlay.json")
TEMPLATE_DIR = os.path.join(ROOT, "assets", "templates")

FPS = 60
STEP = 0.02

# ---------------------------------------------------------------------------
# Helicopters (index = HeliID, shop order)

HELIS = [
    # name,     speed, turn, ramp, fuel, visual
    ("Sparrow", 22, 55, 5.0, 0.8, "heli_visual_0"),
    ("Kestrel", 26, 65, 4.5, 0.8, "heli_visual_1"),
    ("Falcon", 30, 75, 4.0, 0.9, "heli_visual_2"),
    ("Condor", 34, 85, 3.5, 1.0, "heli_visual_3"),
]
START_HEIGHT = 15.0
CLIMB_SPEED = 5.0
# Climb and dive: the up/down slider (-1..1) sets a target pitch of
# MAX_VERTICAL_TILT * value (negative pitch lifts the nose, so pushing it up
# climbs); the pitch eases toward it by VERTICAL_TILT_SPEED * dt of the gap
# each physics step, and the helicopter flies along its nose.
MAX_VERTICAL_TILT = -20.0
VERTICAL_TILT_SPEED = 2.0
TURN_ON_DELAY = 3.0
# The crash zone around the body (helicopter space): nose to tail fin, skids
# to mast; the rotor disc is left out so a blade tip does not end the level.
ZONE_CENTER = (0.0, 1.25, -1.35)
ZONE_SIZE = (1.9, 2.3, 6.2)
PAD_CLEARANCE = 0.35  # the helicopter's origin (skids) above a pad deck's top
CAGE_DROP = 3.0  # the cage hangs this far below the helicopter's origin
CAGE_PARK = 4.32  # origin height above the ground with the cage set down
CAM_OFFSET = (0.0, 4.0, -12.0)  # MainCamTarget
START_CAM_OFFSET = (8.0, 3.0, -10.0)  # StartCamTarget
COMPLETE_REWARD = [300, 400, 500, 600]

# ---------------------------------------------------------------------------
# Small JSON builders


def r(v, nd=3):
    v = round(float(v), nd)
    if v == int(v):
        return int(v)
    return v


def rv(vec, nd=3):
    return [r(x, nd) for x in vec]


def v3(vec):
    return tuple(vec) + (0,) * (3 - len(vec))


def node(name, position=None, rotation=None, scale=None, tag=None, active=True,
         components=None, children=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position is not None and any(abs(x) > 1e-9 for x in position):
        o["position"] = rv(v3(position))
    if rotation is not None and any(abs(x) > 1e-9 for x in rotation):
        o["rotation"] = rv(rotation, 2)
    if scale is not None:
        o["scale"] = r(scale) if isinstance(scale, (int, float)) else rv(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def inst(template, name=None, position=None, rotation=None, scale=None, tag=None,
         active=True, overrides=None, components=None, children=None):
    o = {"template": template}
    if name:
        o["name"] = name
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = rv(position)
    if rotation is not None and any(abs(x) > 1e-9 for x in rotation):
        o["rotation"] = rv(rotation, 2)
    if scale is not None:
        o["scale"] = r(scale) if isinstance(scale, (int, float)) else rv(scale)
    if overrides:
        o["overrides"] = overrides
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def call(op, arg=None):
    b = {"call": op}
    if arg is not None:
        b["arg"] = arg
    return b


def mesh(shape, color, emissive=False, shadow=True, texture=None):
    c = comp("MeshRenderer", mesh=shape, color=rv(color))
    if texture:
        c["texture"] = texture
    if emissive:
        c["emissive"] = True
    if not shadow:
        c["castShadow"] = False
    return c


def part(name, shape, position, scale, color, rotation=None, emissive=False, active=True,
         texture=None, shadow=True):
    return node(name, position=position, rotation=rotation, scale=scale, active=active,
                components=[mesh(shape, color, emissive, shadow, texture)])


# Widgets -------------------------------------------------------------------

WHITE = [1, 1, 1, 1]
DARK = [0.05, 0.08, 0.12, 0.75]
DIM = [0, 0, 0, 0.6]


def rect(size=None, stretch=False, anchor=None, pivot=None):
    """A Rect: stretched over its parent, or `size` pinned at `anchor` (x, y
    in 0..1 of the parent; default its centre) with its `pivot` there."""
    if stretch:
        return comp("Rect", anchorMin=[0, 0], anchorMax=[1, 1])
    c = comp("Rect")
    if anchor is not None:
        c["anchorMin"] = c["anchorMax"] = rv(anchor)
    if pivot is not None:
        c["pivot"] = rv(pivot)
    c["size"] = rv(size)
    return c


TL, TR, BL, BR = (0, 1), (1, 1), (0, 0), (1, 0)


def pin(o, anchor, pivot=None):
    """Pins node `o`'s rect to `anchor` of its parent (a corner: the HUD and
    the flight controls sit in the screen's corners on every shape); a node
    without a rect gets an empty one, so its children follow it."""
    rects = [c for c in o.setdefault("components", []) if c["type"] == "Rect"]
    if rects:
        old = rects[0]
    else:
        old = comp("Rect", size=[0, 0])
        o["components"].insert(0, old)
    new = comp("Rect", anchorMin=rv(anchor), anchorMax=rv(anchor))
    if pivot is not None:
        new["pivot"] = rv(pivot)
    new.update({k: v for k, v in old.items() if k not in ("type", "anchorMin", "anchorMax")})
    old.clear()
    old.update(new)
    return o


def image(color=None, sprite=None, raycast=True, **kw):
    c = comp("Image")
    if color is not None:
        c["color"] = rv(color)
    if sprite:
        c["sprite"] = sprite
    if not raycast:
        c["raycastTarget"] = False
    c.update(kw)
    return c


def text(s, size=40, color=WHITE, align=None):
    c = comp("Text", text=s, fontSize=size, color=rv(color))
    if align:
        c["alignment"] = align
    return c


def label(name, s, position, size, font=40, color=WHITE, align=None, active=True):
    return node(name, position=position, active=active,
                components=[rect(size), text(s, font, color, align)])


def button(name, position, size, caption, on_click=None, color=(0.18, 0.45, 0.85, 1),
           sprite="button", font=44, active=True, extra=None, children=None, icon=None):
    b = comp("Button")
    if on_click:
        b["onClick"] = on_click
    if extra:
        b.update(extra)
    kids = []
    if icon:
        kids.append(node("Icon", components=[rect((size[1] * 0.6, size[1] * 0.6)),
                                              image(WHITE, icon, raycast=False)]))
    if caption:
        kids.append(node("Label", components=[rect(stretch=True), text(caption, font)]))
    kids += children or []
    return node(name, position=position, active=active,
                components=[rect(size), image(color, sprite), b], children=kids)


def panel(name, children, color=DIM, active=False):
    return node(name, active=active, components=[rect(stretch=True), image(color)],
                children=children)


# ---------------------------------------------------------------------------
# Math for the left-handed, y-up world: heading h turns +Z toward +X.


def rot_y(h, v):
    c, s = math.cos(math.radians(h)), math.sin(math.radians(h))
    x, y, z = v
    return (x * c + z * s, y, -x * s + z * c)


def rot_x(p, v):
    """Pitch: a positive angle tips +Z down (+90 takes +Z to -Y)."""
    c, s = math.cos(math.radians(p)), math.sin(math.radians(p))
    x, y, z = v
    return (x, y * c - z * s, y * s + z * c)


def rot_hp(h, p, v):
    """The helicopter's rotation (pitch, heading, no bank) applied to v."""
    return rot_y(h, rot_x(p, v))


def lerp(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return a + (b - a) * t


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def look_euler(frm, to):
    """Euler angles (pitch, heading, 0) of a camera at `frm` looking at `to`."""
    d = sub(to, frm)
    heading = math.degrees(math.atan2(d[0], d[2]))
    flat = math.hypot(d[0], d[2])
    pitch = -math.degrees(math.atan2(d[1], flat))  # positive pitch looks down
    return (pitch, heading, 0.0)


# ---------------------------------------------------------------------------
# The flight model, as the helicopter flies it (one physics step every
# 0.02 s of game time, run inside 1/60 s frames; inputs reach the game at the
# start of the frame after the command).


class Flight:
    def __init__(self, heli, pos, heading, start_frame, pads=(), events=()):
        _, self.speed, self.turn, self.ramp, self.fuel_factor, _ = heli
        self.pos = tuple(pos)
        self.heading = heading  # xTargetRot.y
        self.obj_heading = heading  # the object's rotation (set at the end of a step)
        self.frame = start_frame  # frames run so far
        self.throttle = 0.0  # the throttle slider
        self.updown = 0.0  # the up/down slider, -1..1
        self.pitch = 0.0  # xTargetRot.x
        self.obj_pitch = 0.0  # the object's pitch (set at the end of a step)
        self.ts = 0.0  # ThrottleSpeed, the ramped throttle
        self.left = self.right = False
        self.engine_on = False
        self.is_start = False
        self.frozen = False  # the level is over or completed
        self.starts = []  # game times of the engine starts
        self.reaches = []  # game times the start climb ended
        self.contacts = []  # (game time, pad) of each pad reached
        self.scheduled = []  # (due, action) run in the frame's scheduled work
        self.pads = [dict(p, armed=True) for p in pads]
        self.events = sorted(events)  # (game time, what, value) from the level
        self.pending = []
        self.path = []  # (time, pos, heading) after each physics step
        self.pitches = []  # the object's pitch after each step (as path)

    def steps_until(self, frame):
        return int(math.floor((frame / FPS + 1e-6) / STEP + 1e-9))

    def run_frames(self, n):
        for _ in range(n):
            self.frame += 1
            t = self.frame / FPS
            for what, value in self.pending:
                if what == "start":
                    self.starts.append(t)
                    self.scheduled.append((t + TURN_ON_DELAY, ("turn_on", None)))
                elif what == "throttle":
                    self.throttle = value
                elif what == "updown":
                    self.updown = value
                elif what == "left":
                    self.left = value
                elif what == "right":
                    self.right = value
            self.pending = []
            first = self.steps_until(self.frame - 1) + 1
            last = self.steps_until(self.frame)
            for k in range(first, last + 1):
                self.physics(k * STEP)
            while self.events and t >= self.events[0][0] - 1e-6:
                _, what, value = self.events.pop(0)
                self.scheduled.append((t, (what, value)))
            due = [s for s in self.scheduled if t >= s[0] - 1e-6]
            self.scheduled = [s for s in self.scheduled if t < s[0] - 1e-6]
            for _, (what, value) in sorted(due, key=lambda s: s[0]):
                if what == "turn_on":
                    self.engine_on = True
                elif what == "park":
                    # The park point's rotation: level, the pad's heading
                    # (xTargetRot keeps its values).
                    self.pos, self.obj_heading = value
                    self.obj_pitch = 0.0
                elif what == "throttle":
                    self.throttle = value
                elif what == "freeze":
                    self.frozen = True
                elif what == "hold":
                    self.is_start = False

    def physics(self, t):
        dt = STEP
        if self.engine_on:
            if self.pos[1] < START_HEIGHT:
                self.pos = add(self.pos, (0, CLIMB_SPEED * dt, 0))
            else:
                self.is_start = True
                self.engine_on = False
                self.reaches.append(t)
        if self.is_start and not self.frozen:
            if self.left:
                self.heading -= self.turn * dt
            elif self.right:
                self.heading += self.turn * dt
            v = self.throttle
            if v > self.ts:
                self.ts = min(self.ts + dt / self.ramp, v)
            elif self.ts > 0:
                self.ts -= dt / self.ramp
            # Move: along the nose as the last step left it.
            self.pos = add(self.pos, rot_hp(self.obj_heading, self.obj_pitch,
                                            (0, 0, self.speed * self.ts * dt)))
            # UpDown: the pitch eases toward the slider's, then the object
            # takes xTargetRot.
            u = self.updown
            target = MAX_VERTICAL_TILT * u if u != 0 else 0.0
            self.pitch = lerp(self.pitch, target, VERTICAL_TILT_SPEED * dt)
            self.obj_heading = self.heading
            self.obj_pitch = self.pitch
        self.path.append((t, self.pos, self.obj_heading))
        self.pitches.append(self.obj_pitch)
        if self.frozen:
            return
        zone = zone_obb(self.pos, self.obj_heading, self.obj_pitch)
        for pad in self.pads:
            if pad["armed"] and obb_overlap(zone, upright(pad["center"], pad["half"], pad["yaw"])):
                # The pad holds the helicopter and sets it down 1 s later.
                pad["armed"] = False
                self.is_start = False
                self.throttle = 0.0
                self.contacts.append((t, pad))
                self.scheduled.append((t + 1.0, ("park", (pad["park"], pad["park_heading"]))))

    def index_at(self, t):
        """Index of the last physics step at or before game time t."""
        lo, hi = 0, len(self.path) - 1
        if self.path[0][0] > t + 1e-9:
            return 0
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if self.path[mid][0] <= t + 1e-9:
                lo = mid
            else:
                hi = mid - 1
        return lo

    def at(self, t):
        """The pose (time, position, heading) after the last physics step at
        or before game time t."""
        return self.path[self.index_at(t)]

    def pitch_at(self, t):
        return self.pitches[self.index_at(t)]

    def zone_at(self, t):
        """The crash zone's oriented box at game time t (see zone_obb)."""
        i = self.index_at(t)
        return zone_obb(self.path[i][1], self.path[i][2], self.pitches[i])

    def zone_center(self, t):
        i = self.index_at(t)
        _, pos, h = self.path[i]
        return add(pos, rot_hp(h, self.pitches[i], ZONE_CENTER))

    def zones(self, after=0.0):
        """(time, zone box) of every physics step from `after` on."""
        for i, (t, pos, h) in enumerate(self.path):
            if t >= after:
                yield t, zone_obb(pos, h, self.pitches[i])


def frames_of(seconds):
    return max(0, int(math.ceil(seconds * FPS - 1e-6)))


def fly(plan, heli, pos, heading, start_frame=1, pads=(), events=()):
    """Flies a plan: a list of (command, value) as the scenario plays them.
    Returns the flight and the script lines."""
    f = Flight(heli, pos, heading, start_frame, pads, events)
    lines = []
    for cmd, *args in plan:
        if cmd in ("up", "down"):
            # hold the climb / dive slider for args[0] seconds, at args[1]
            # (default full) of its travel; letting go springs it back to 0
            v = float(args[1]) if len(args) > 1 else 1.0
            v = v if cmd == "up" else -v
            f.pending.append(("updown", v))
            lines.append("drag @UIController.UpDownSlider %s" % fmt(v))
            f.run_frames(frames_of(args[0]))
            lines.append("wait %s" % fmt(args[0]))
            f.pending.append(("updown", 0.0))
            lines.append("release @UIController.UpDownSlider")
            continue
        if cmd == "wait":
            f.run_frames(frames_of(args[0]))
            lines.append("wait %s" % fmt(args[0]))
        elif cmd == "start":
            f.pending.append(("start", None))
            lines.append(args[0] if args else "click @HeliManager.StartEngine")
        elif cmd == "throttle":
            f.pending.append(("throttle", float(args[0])))
            lines.append("slide @UIController.Throttle %s" % fmt(args[0]))
        elif cmd in ("left", "right"):
            # hold the turn button for args[0] seconds
            op = "Rotate_Left" if cmd == "left" else "Rotate_Right"
            f.pending.append((cmd, True))
            lines.append("press @HeliInputController.%s" % op)
            f.run_frames(frames_of(args[0]))
            lines.append("wait %s" % fmt(args[0]))
            f.pending.append((cmd, False))
            lines.append("release @HeliInputController.%s" % op)
        elif cmd == "line":
            lines.append(args[0])
        else:
            raise SystemExit("unknown plan command %r" % cmd)
    return f, lines


def fmt(x):
    """A duration as a script writes it: as given when it is a whole number
    of frames, else the shortest time that still runs the same frames."""
    if not isinstance(x, float):
        return str(x)
    if abs(x * FPS - round(x * FPS)) < 1e-9:
        return "%g" % x
    return "%g" % (math.floor(frames_of(x) / FPS * 1e4) / 1e4)


# Overlap of the helicopter's crash zone with an upright box (a pad's column,
# a ring's trigger, a building), on the ground plan and in height.


def _corners(center, half, heading):
    cx, cz = center
    hx, hz = half
    pts = []
    for sx, sz in ((1, 1), (1, -1), (-1, -1), (-1, 1)):
        x, _, z = rot_y(heading, (sx * hx, 0, sz * hz))
        pts.append((cx + x, cz + z))
    return pts


def _axes(heading):
    a = rot_y(heading, (1, 0, 0))
    b = rot_y(heading, (0, 0, 1))
    return [(a[0], a[2]), (b[0], b[2])]


def boxes_overlap(c1, h1, yaw1, c2, h2, yaw2):
    """Upright boxes: centre (x, y, z), half sizes (x, y, z), heading."""
    if abs(c1[1] - c2[1]) >= h1[1] + h2[1]:
        return False
    p1 = _corners((c1[0], c1[2]), (h1[0], h1[2]), yaw1)
    p2 = _corners((c2[0], c2[2]), (h2[0], h2[2]), yaw2)
    for ax in _axes(yaw1) + _axes(yaw2):
        d1 = [p[0] * ax[0] + p[1] * ax[1] for p in p1]
        d2 = [p[0] * ax[0] + p[1] * ax[1] for p in p2]
        if max(d1) <= min(d2) or max(d2) <= min(d1):
            return False
    return True


ZONE_HALF = tuple(s / 2 for s in ZONE_SIZE)


def zone_box(pos, heading):
    """The crash zone flying level: (centre, half sizes, heading)."""
    return add(pos, rot_y(heading, ZONE_CENTER)), ZONE_HALF, heading


# Oriented boxes: (centre, half sizes, three unit axes). The crash zone
# pitches with the helicopter, so its tests against the level's upright
# boxes are full 3D ones (separating axes), as the engine's.


def upright(center, half, yaw):
    axes = (rot_y(yaw, (1, 0, 0)), (0.0, 1.0, 0.0), rot_y(yaw, (0, 0, 1)))
    return tuple(center), tuple(half), axes


def zone_obb(pos, heading, pitch=0.0):
    axes = tuple(rot_hp(heading, pitch, a) for a in ((1, 0, 0), (0, 1, 0), (0, 0, 1)))
    return add(pos, rot_hp(heading, pitch, ZONE_CENTER)), ZONE_HALF, axes


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def obb_overlap(a, b):
    """Whether two oriented boxes overlap (touching counts, as in the game)."""
    ca, ha, xa = a
    cb, hb, xb = b
    d = sub(cb, ca)
    tests = list(xa) + list(xb)
    for u in xa:
        for v in xb:
            w = _cross(u, v)
            if _dot(w, w) > 1e-12:
                tests.append(w)
    for ax in tests:
        ra = sum(h * abs(_dot(u, ax)) for h, u in zip(ha, xa))
        rb = sum(h * abs(_dot(u, ax)) for h, u in zip(hb, xb))
        if abs(_dot(d, ax)) > ra + rb + 1e-9:
            return False
    return True


def first_contact(flight, center, half, yaw, after=0.0):
    """Game time of the first physics step whose crash zone overlaps the
    upright box (centre, half sizes, heading)."""
    box = upright(center, half, yaw)
    reach = math.sqrt(_dot(half, half)) + 4.0
    for t, zone in flight.zones(after):
        if math.dist(zone[0], box[0]) > reach:
            continue
        if obb_overlap(zone, box):
            return t
    return None


# ---------------------------------------------------------------------------
# Templates (assets/templates/<name>.json)

COUNTER_ICON = "Canvas/pnGamePlay/HUD/Counter/Icon"


def t_pick_icon():
    # The small star that flies from a collected ring to the counter.
    return node("PickIcon", components=[rect((90, 90)), image([1, 0.85, 0.2, 1], "star", False),
                                         comp("PickableAnim")])


def t_ring_pickup():
    # A collectible ring: the box trigger fills the hoop's opening.
    return {
        "name": "Ring",
        "tag": "Pickable",
        "components": [
            comp("BoxCollider", isTrigger=True, size=[6.5, 6.5, 2]),
            comp("Pickable", PrefabObj="pick_icon", Canva="Canvas", AnimPos=COUNTER_ICON,
                 RenderObj="./Visual"),
        ],
        "children": [inst("ring", name="Visual")],
    }


PAD_COLUMN = (14.0, 22.0, 14.0)  # the landing zone above a pad deck


def t_landing_pad():
    # A landing pad: a column of air above the deck is the zone; the beacon
    # is the marker that goes out when the helicopter arrives.
    top = 0.3
    return {
        "name": "LandingPad",
        "tag": "HeliTrigger",
        "components": [
            comp("BoxCollider", isTrigger=True, center=[0, top + PAD_COLUMN[1] / 2, 0],
                 size=rv(PAD_COLUMN)),
            comp("HeliTrigger", Renderer="./Marker", Pos="./ParkPoint", CompleteOnReach=True),
        ],
        "children": [
            inst("pad", name="Deck"),
            node("Marker", children=[
                part("Beam", "cylinder", (0, 10, 0), (11, 20, 11), [0.3, 1, 0.45, 0.18], emissive=True),
                part("Halo", "torus", (0, 0.6, 0), (16, 16, 3), [0.3, 1, 0.45, 0.8], rotation=(90, 0, 0),
                     emissive=True),
            ]),
            node("ParkPoint", position=(0, top + PAD_CLEARANCE, 0)),
        ],
    }


CHECKPOINT_COLUMN = (16.0, 44.0, 16.0)


def t_checkpoint():
    return {
        "name": "Checkpoint",
        "components": [
            comp("BoxCollider", isTrigger=True, center=[0, CHECKPOINT_COLUMN[1] / 2, 0],
                 size=rv(CHECKPOINT_COLUMN)),
            comp("Checkpoint"),
        ],
        "children": [
            part("Beacon", "cylinder", (0, 22, 0), (12, 44, 12), [0.2, 0.7, 1, 0.22], emissive=True),
            part("Base", "cylinder", (0, 0.2, 0), (14, 0.4, 14), [0.2, 0.7, 1, 0.9], emissive=True),
            part("Top", "torus", (0, 44, 0), (20, 20, 4), [0.4, 0.85, 1, 0.9], rotation=(90, 0, 0),
                 emissive=True),
        ],
    }


def t_victim():
    # Someone waiting for the cage. "Run" carries them forward at 4 units/s
    # (for at most 3 s); the cage's zone sets "Idle" and they ride along.
    return {
        "name": "Victim",
        "tag": "Victim",
        "components": [
            comp("BoxCollider", center=[0, 0.8, 0], size=[0.5, 1.6, 0.5]),
            comp("Animator", initial="Idle",
                 states=[{"name": "Idle"},
                         {"name": "Run", "motion": [0, 0, 4], "duration": 3, "next": "Idle"}],
                 transitions=[{"trigger": "Run", "to": "Run"}, {"trigger": "Idle", "to": "Idle"}]),
        ],
        "children": [
            part("Legs", "box", (0, 0.45, 0), (0.42, 0.9, 0.3), [0.2, 0.25, 0.45, 1]),
            part("Torso", "box", (0, 1.2, 0), (0.5, 0.65, 0.32), [0.9, 0.45, 0.15, 1]),
            part("Head", "sphere", (0, 1.7, 0), 0.34, [0.93, 0.76, 0.62, 1]),
        ],
    }


def t_fire():
    # A roof fire: flames and smoke; the task puts it out by hiding it.
    return {
        "name": "Fire",
        "children": [
            node("Flames", components=[comp("ParticleSystem", preset="custom", rate=60, lifetime=1.2,
                                            startSpeed=3, startSize=2.2, color=[1, 0.45, 0.08, 1],
                                            shapeRadius=4)]),
            node("Smoke", position=(0, 3, 0),
                 components=[comp("ParticleSystem", preset="custom", rate=25, lifetime=3,
                                  startSpeed=4, startSize=4, color=[0.25, 0.25, 0.27, 0.6],
                                  shapeRadius=3)]),
            part("Glow", "sphere", (0, 0.8, 0), (7, 1.6, 7), [1, 0.5, 0.1, 0.55], emissive=True),
        ],
    }


def t_heli_wreck():
    # What is left after a crash: the wreck, and an explosion that clears
    # itself away after 10 s.
    return inst("wreck", name="Wreck", children=[
        node("Explosion", position=(0, 1, 0),
             components=[comp("ParticleSystem", preset="explosion", loop=False, duration=1.5),
                         comp("DestroyinSeconds")]),
        node("Smoke", position=(0, 1.5, 0),
             components=[comp("ParticleSystem", preset="custom", rate=12, lifetime=4, startSpeed=2,
                              startSize=3, color=[0.15, 0.15, 0.15, 0.7], shapeRadius=1)]),
    ])


def t_helicopter():
    """The flying part every selectable helicopter shares; the variants add
    their visual (with its rotors) under HeliBody and their own numbers."""
    zone = node("CrashZone", components=[
        comp("BoxCollider", isTrigger=True, center=rv(ZONE_CENTER), size=rv(ZONE_SIZE)),
        comp("CollideTrigger")])
    bar = [0.75, 0.78, 0.8, 1]
    cage_y = -CAGE_DROP
    cage = node("Cage", position=(0, cage_y, 0), active=False, children=[
        part("Floor", "box", (0, -1.2, 0), (3, 0.1, 3), [0.4, 0.42, 0.45, 1]),
        part("Roof", "box", (0, 1.2, 0), (3, 0.1, 3), [0.4, 0.42, 0.45, 1]),
        part("BarBack", "box", (-1.5, 0, 0), (0.08, 2.5, 3), [0.75, 0.78, 0.8, 0.35]),
        part("BarFront", "box", (0, 0, 1.5), (3, 2.5, 0.08), [0.75, 0.78, 0.8, 0.35]),
        part("BarRear", "box", (0, 0, -1.5), (3, 2.5, 0.08), [0.75, 0.78, 0.8, 0.35]),
        part("Cable", "cylinder", (0, 2.2, 0), (0.08, 1.9, 0.08), bar),
        # The door on the right side, hinged at its front edge; it swings out.
        node("Door", position=(1.5, 0, 1.5), children=[
            part("Panel", "box", (0, 0, -1.5), (0.08, 2.5, 3), [0.95, 0.75, 0.15, 0.6])]),
        node("VictimZone", components=[
            comp("BoxCollider", isTrigger=True, size=[1.9, 2.2, 2.4]), comp("IdleVictim")]),
    ])
    tank = node("WaterTank", position=(0, -2.6, 0), active=False, children=[
        part("Bucket", "cylinder", (0, 0, 0), (1.8, 1.4, 1.8), [0.85, 0.2, 0.15, 1]),
        part("Rope", "cylinder", (0, 1.4, 0), (0.07, 1.6, 0.07), bar),
        node("Water", position=(0, -0.9, 0), active=False, components=[
            comp("ParticleSystem", preset="water", rate=120, lifetime=1.4, startSpeed=6, startSize=0.7,
                 shapeRadius=0.6),
            comp("AudioSource", clip="water", loop=True, volume=0.6)]),
    ])
    return {
        "name": "Helicopter",
        "tag": "Player",
        "components": [
            comp("Rigidbody", isKinematic=True),
            comp("AudioSource", enabled=False, clip="engine", loop=True, playOnEnable=True, volume=0.8),
            comp("TolvikHelicopter",
                 Forward_Speed=HELIS[0][1], Forward_Speed_Factor=HELIS[0][3],
                 RightLeft_RotateSpeed=HELIS[0][2], HeliBody="./HeliBody",
                 MaxVerticalTilt=-20, MaxHorizontalTilt=20, TiltSpeed=3, VerticalTiltSpeed=2,
                 TargetRotation=[0, 0, 0], xTargetRot=[0, 0, 0], startHieght=START_HEIGHT,
                 cage="./Cage", CageDoor="./Cage/Door", waterTank="./WaterTank",
                 waterParticles="./WaterTank/Water", DestructionHeli="heli_wreck",
                 MainCamTarget="./MainCamTarget", StartCamTarget="./StartCamTarget", MyAud="./",
                 FuelConsumeFactor=HELIS[0][4]),
            # The engine loop's pitch and volume follow the throttle and the climb.
            comp("RotorSound", source="./"),
        ],
        "children": [
            node("HeliBody"),
            zone,
            cage,
            tank,
            node("MainCamTarget", position=CAM_OFFSET),
            # Behind and to the right, turned toward the helicopter.
            node("StartCamTarget", position=START_CAM_OFFSET,
                 rotation=(0, look_euler(START_CAM_OFFSET, (0, 1.2, 0))[1], 0)),
        ],
    }


def t_heli_variant(i):
    name, speed, turn, ramp, fuel, visual = HELIS[i]
    rotors = {
        "Body/MainRotor": {"components": [comp("HeliRotorController", RotateAxis="Y")]},
        "Body/TailRotor": {"components": [comp("HeliRotorController", RotateAxis="X",
                                               InverceRotate=True)]},
    }
    return inst("helicopter", name=name, overrides={
        "": {"TolvikHelicopter": {"Forward_Speed": speed, "RightLeft_RotateSpeed": turn,
                                  "Forward_Speed_Factor": ramp, "FuelConsumeFactor": fuel}},
        "HeliBody": {"children": [inst(visual, name="Visual", overrides=rotors)]},
    })


# Buildings with their solid parts as colliders. The looks are the visual
# templates; the colliders follow the boxes those are drawn with.

BUILDINGS = {
    # name: (visual, colliders [(center, size)], footprint half (x, z), height)
    "tower_a": ("building_a", [((0, 20, 0), (12, 40, 12)), ((0, 40.6, 0), (12.6, 1.2, 12.6)),
                               ((2, 42, -2), (4, 1.6, 3)), ((-3, 44, 3), (0.25, 6, 0.25))],
                (6.3, 6.3), 47),
    "hall_b": ("building_b", [((0, 5, 0), (24, 10, 16)), ((0, 10.75, 0), (24.4, 1.5, 16.4)),
                              ((0, 12.25, 0), (24.4, 1.5, 8.2))], (12.2, 8.2), 13),
    "block_c": ("building_c", [((0, 12, 0), (14, 24, 14)), ((0, 24.3, 0), (14.6, 0.6, 14.6)),
                               ((3, 25.5, 3), (2.6, 2, 2.6)), ((3, 28, 3), (3.4, 3, 3.4)),
                               ((3, 30.1, 3), (3.6, 1.2, 3.6)), ((-4, 25.8, -4), (3, 2.4, 3))],
                (7.3, 7.3), 31),
}


def t_building(name):
    visual, boxes, _, _ = BUILDINGS[name]
    return inst(visual, name=name, tag="Building",
                components=[comp("BoxCollider", center=rv(c), size=rv(s)) for c, s in boxes])


def t_block():
    # A plain block of flats, one unit on each side: an instance is scaled to
    # its width, height and depth, and the collider scales with it.
    return {
        "name": "Block",
        "tag": "Building",
        "components": [comp("BoxCollider", center=[0, 0.5, 0], size=[1, 1, 1])],
        # Its facade (a material with floors of windows) and tint are chosen
        # per block (block_look).
        "children": [
            part("Mass", "box", (0, 0.5, 0), (1, 1, 1), [0.64, 0.63, 0.62, 1], texture="concrete"),
            part("Roof", "box", (0, 1.0, 0), (1.02, 0.02, 1.02), [0.6, 0.6, 0.6, 1], texture="roof"),
        ],
    }


def t_hill_step():
    # One tier of a hill: solid ground, one unit on each side; a hill stacks
    # a few, each scaled to its length, height and depth.
    return {
        "name": "HillStep",
        "tag": "Ground",
        "components": [comp("BoxCollider", center=[0, 0.5, 0], size=[1, 1, 1])],
        "children": [
            part("Earth", "box", (0, 0.5, 0), (1, 1, 1), [0.62, 0.6, 0.55, 1], texture="hillside"),
            part("Grass", "box", (0, 1.0, 0), (1.01, 0.04, 1.01), [0.62, 0.64, 0.6, 1], texture="hillside"),
        ],
    }


def t_water():
    # Water: drawn only, a sheet just above the ground. The ground under it
    # is the solid part, so flying into the water ends the flight as the
    # ground would.
    return {
        "name": "Water",
        "children": [part("Surface", "box", (0, 0.04, 0), (1, 0.06, 1), [0.1, 0.3, 0.42, 1],
                          texture="water", shadow=False)],
    }


def t_finish_gate():
    # The finish of a ring course: two posts and a lit banner, standing on
    # the ground (its origin), the banner 19.5 up.
    return {
        "name": "FinishGate",
        "children": [
            part("PostL", "cylinder", (-10, 10.5, 0), (0.8, 21, 0.8), [0.9, 0.9, 0.92, 1]),
            part("PostR", "cylinder", (10, 10.5, 0), (0.8, 21, 0.8), [0.9, 0.9, 0.92, 1]),
            part("Banner", "box", (0, 19.5, 0), (21, 2.5, 0.3), [0.1, 0.75, 0.3, 1], emissive=True),
            part("Chequer", "box", (0, 17.8, 0), (21, 0.8, 0.32), [0.95, 0.95, 0.95, 1]),
        ],
    }


def t_street():
    # Asphalt under a town's street grid, drawn only (the ground is the solid
    # part), with a kerb-coloured border.
    return {
        "name": "Streets",
        "children": [part("Asphalt", "box", (0, 0.03, 0), (1, 0.04, 1), [0.62, 0.62, 0.62, 1],
                          texture="streets", shadow=False)],
    }


# Props: drawn only, no colliders, so they never change a flight.

def t_tree():
    # A broadleaf tree 8 units high; instances scale it.
    return {
        "name": "Tree",
        "children": [
            part("Trunk", "cylinder", (0, 1.6, 0), (0.5, 3.2, 0.5), [0.36, 0.26, 0.18, 1]),
            part("Crown", "sphere", (0, 5.0, 0), (4.6, 4.4, 4.6), [0.62, 0.64, 0.6, 1], texture="leaves"),
        ],
    }


def t_pine():
    return {
        "name": "Pine",
        "children": [
            part("Trunk", "cylinder", (0, 1.0, 0), (0.45, 2.0, 0.45), [0.34, 0.24, 0.16, 1]),
            part("Crown", "cone", (0, 5.0, 0), (4.0, 7.5, 4.0), [0.45, 0.55, 0.5, 1], texture="leaves"),
        ],
    }


def t_street_light():
    # A lamp post at a street corner, its arm along +Z; the lamp glows.
    return {
        "name": "StreetLight",
        "children": [
            part("Pole", "cylinder", (0, 3.5, 0), (0.22, 7, 0.22), [0.3, 0.32, 0.34, 1]),
            part("Arm", "box", (0, 6.9, 0.9), (0.14, 0.14, 1.8), [0.3, 0.32, 0.34, 1]),
            part("Lamp", "box", (0, 6.8, 1.7), (0.5, 0.16, 0.8), [1.0, 0.9, 0.68, 1], emissive=True,
                 shadow=False),
        ],
    }


def t_car():
    # A parked car, 4.4 long along Z; the body's colour is set per car.
    return {
        "name": "Car",
        "children": [
            part("Body", "box", (0, 0.65, 0), (1.8, 0.75, 4.4), [0.7, 0.15, 0.12, 1]),
            part("Cabin", "box", (0, 1.3, -0.2), (1.6, 0.6, 2.3), [0.16, 0.2, 0.26, 1]),
        ],
    }


def t_roof_unit():
    # Air handling on a roof: a housing with a fan.
    return {
        "name": "RoofUnit",
        "children": [
            part("Housing", "box", (0, 0.9, 0), (3.2, 1.8, 2.2), [0.66, 0.67, 0.68, 1]),
            part("Fan", "cylinder", (0.6, 1.9, 0), (1.3, 0.2, 1.3), [0.4, 0.42, 0.44, 1]),
        ],
    }


def t_antenna():
    return {
        "name": "Antenna",
        "children": [
            part("Mast", "cylinder", (0, 4, 0), (0.18, 8, 0.18), [0.58, 0.6, 0.62, 1]),
            part("Dish", "cylinder", (0, 6.2, 0.3), (1.2, 0.12, 1.2), [0.85, 0.85, 0.86, 1],
                 rotation=(70, 0, 0)),
            part("Light", "sphere", (0, 8.1, 0), (0.35, 0.35, 0.35), [1, 0.15, 0.1, 1], emissive=True,
                 shadow=False),
        ],
    }


def t_fence():
    # One length of fence, 1 long: instances stretch it along X.
    return {
        "name": "Fence",
        "children": [
            part("Rail", "box", (0, 1.0, 0), (1, 0.1, 0.08), [0.3, 0.36, 0.3, 1]),
            part("Mesh", "box", (0, 0.55, 0), (1, 0.9, 0.04), [0.34, 0.4, 0.34, 0.55], shadow=False),
        ],
    }


def t_pier():
    # A wooden pier, 1 x 1 on plan, standing 1.5 over the water on posts.
    return {
        "name": "Pier",
        "children": [
            part("Deck", "box", (0, 1.5, 0), (1, 0.3, 1), [0.5, 0.38, 0.26, 1]),
            part("PostsL", "box", (-0.45, 0.7, 0), (0.06, 1.4, 1), [0.3, 0.23, 0.16, 1]),
            part("PostsR", "box", (0.45, 0.7, 0), (0.06, 1.4, 1), [0.3, 0.23, 0.16, 1]),
        ],
    }


def t_boat():
    return {
        "name": "Boat",
        "children": [
            part("Hull", "box", (0, 0.6, 0), (3, 1.2, 9), [0.9, 0.9, 0.92, 1]),
            part("Bow", "wedge", (0, 0.6, 5.5), (3, 1.2, 2), [0.9, 0.9, 0.92, 1], rotation=(0, 180, 0)),
            part("Cabin", "box", (0, 1.8, -1), (2.2, 1.3, 3.2), [0.2, 0.35, 0.55, 1]),
        ],
    }


PROPS = {"tree": t_tree, "pine": t_pine, "street_light": t_street_light, "car": t_car,
         "roof_unit": t_roof_unit, "antenna": t_antenna, "fence": t_fence, "pier": t_pier,
         "boat": t_boat}


def templates():
    out = {name: make() for name, make in PROPS.items()}
    out.update({
        "street": t_street(),
        "finish_gate": t_finish_gate(),
        "hill_step": t_hill_step(),
        "water": t_water(),
        "pick_icon": t_pick_icon(),
        "ring_pickup": t_ring_pickup(),
        "landing_pad": t_landing_pad(),
        "checkpoint": t_checkpoint(),
        "victim": t_victim(),
        "fire": t_fire(),
        "heli_wreck": t_heli_wreck(),
        "helicopter": t_helicopter(),
        "block": t_block(),
    })
    for i, h in enumerate(HELIS):
        out["heli_" + h[0].lower()] = t_heli_variant(i)
    for name in BUILDINGS:
        out[name] = t_building(name)
    return out


# ---------------------------------------------------------------------------
# The canvas: flight HUD, flight controls, panels, message box, transitions.

GREEN = (0.2, 0.7, 0.3, 1)
RED = (0.85, 0.25, 0.2, 1)
GREY = (0.45, 0.47, 0.5, 0.9)


def key_control(action, keys, gamepad, **kw):
    # Keyboard keys and gamepad inputs the desktop plays on the widget as a
    # finger would (click, hold, or drag a slider up / down while held).
    return comp("KeyControl", keys=keys, gamepad=gamepad, action=action, **kw)


def with_keys(btn, keys, gamepad=()):
    """A button that keys and gamepad buttons click as well as a finger."""
    btn["components"].append(key_control("click", list(keys), list(gamepad)))
    return btn


def vslider(name, position, lo, hi, caption_top, caption_bottom, extra=None, keys=()):
    s = comp("Slider", minValue=lo, maxValue=hi, value=0, direction="BottomToTop",
             handle="Canvas/pnGamePlay/HeliControlsUI/%s/Handle" % name,
             fill="Canvas/pnGamePlay/HeliControlsUI/%s/Fill" % name)
    if extra:
        s.update(extra)
    return node(name, position=position,
                components=[rect((100, 560)), image(DARK, "track"), s] + list(keys),
                children=[
                    node("Fill", components=[rect(stretch=True),
                                             image([1, 0.7, 0.2, 0.8], "track", False,
                                                   fillMethod="Vertical", fillAmount=0)]),
                    node("Handle", components=[rect((160, 84)), image(WHITE, "knob", False)]),
                    label("Top", caption_top, (0, 320), (260, 60), 34),
                    label("Bottom", caption_bottom, (0, -320), (260, 60), 34),
                ])


def hold_button(name, position, sprite, op, keys, gamepad):
    return node(name, position=position, components=[
        rect((180, 180)), image([0.15, 0.4, 0.8, 0.85], "circle"),
        comp("Button", onPress=[call(op, True)], onRelease=[call(op, False)]),
        key_control("hold", keys, gamepad)],
        children=[node("Icon", components=[rect((110, 110)), image(WHITE, sprite, False)])])


def fake_button(name, position, sprite):
    # Looks like a turn button and does nothing: the tutorial shows it while
    # turning is locked.
    return node(name, position=position, active=False, components=[
        rect((180, 180)), image(GREY, "circle")],
        children=[node("Icon", components=[rect((110, 110)), image([1, 1, 1, 0.5], sprite, False)])])


def hint(name, position, sprite, caption, active=False, children=None, keys=None):
    kids = [node("Arrow", components=[rect((130, 130)), image([1, 0.9, 0.2, 1], sprite, False)]),
            label("Caption", caption, (0, 110), (420, 60), 38, [1, 0.9, 0.2, 1])]
    if keys:
        # With a keyboard (the window), the hint names its keys too.
        kids.append(node("KeyHint", components=[comp("KeyboardOnly")], children=[
            label("Keys", keys, (0, 160), (520, 50), 32, [1, 0.95, 0.7, 1], active=False)]))
    return node(name, position=position, active=active, children=kids + (children or []))


def canvas(missions):
    hud = node("HUD", children=[
        pin(node("Coins", position=(30, -25), components=[rect((320, 90)), image(DARK, "panel", False)],
             children=[
                 node("Icon", position=(-110, 0),
                      components=[rect((64, 64)), image(WHITE, "coin", False)]),
                 label("Text", "0 $", (40, 0), (220, 70), 44, align="Left"),
             ]), TL, TL),
        pin(node("Fuel", position=(380, -25), components=[
            rect((500, 90)), image(DARK, "panel", False),
            comp("AudioSource", playOnEnable=False, volume=0.8),
            comp("FuelWarning", bar="Canvas/pnGamePlay/HUD/Fuel/Fill", warningClip="warning",
                 speaker="Canvas/pnGamePlay/HUD/Fuel")],
             children=[
                 node("Icon", position=(-205, 0),
                      components=[rect((60, 60)), image(WHITE, "fuel", False)]),
                 node("Track", position=(35, 0),
                      components=[rect((400, 36)), image([0.15, 0.15, 0.18, 1], "bar", False)]),
                 node("Fill", position=(35, 0),
                      components=[rect((400, 36)),
                                  image([1, 0.6, 0.1, 1], "bar", False, fillMethod="Horizontal",
                                        fillAmount=1)]),
             ]), TL, TL),
        pin(node("Counter", position=(-200, -25), components=[rect((300, 90)), image(DARK, "panel", False)],
             children=[
                 node("Icon", position=(-100, 0),
                      components=[rect((64, 64)), image([1, 0.85, 0.2, 1], "star", False)]),
                 label("Picked", "0", (-10, 0), (90, 70), 48, align="Right"),
                 label("Slash", "/", (35, 0), (30, 70), 48),
                 label("ToWin", "0", (85, 0), (90, 70), 48, align="Left"),
             ]), TR, TR),
    ])
    controls = node("HeliControlsUI", position=(0, 1126, 0), components=[rect(stretch=True)],
                    children=[
                        pin(vslider("Throttle", (160, 370), 0, 1, "FAST", "STOP",
                                keys=[key_control("increase", ["w", "up"],
                                                  ["righttrigger+", "dpup"], rate=0.5),
                                      key_control("decrease", ["s", "down"],
                                                  ["lefttrigger+", "dpdown"], rate=0.5)]), BL),
                        # Climb / dive springs back to level when let go, as
                        # the finger's does (ResetUpDown_Handle).
                        pin(vslider("UpDownSlider", (-160, 370), -1, 1, "UP", "DOWN",
                                {"onRelease": [call("UIController.ResetUpDown_Handle")]},
                                keys=[key_control("increase", ["i", "r"], ["lefty-"],
                                                  rate=2, releaseTo=0),
                                      key_control("decrease", ["k", "f"], ["lefty+"],
                                                  rate=2, releaseTo=0)]), BR),
                        pin(hold_button("btnLeft", (400, 140), "arrow_left",
                                        "HeliInputController.Rotate_Left",
                                        ["a", "left"], ["leftx-", "dpleft"]), BL),
                        pin(hold_button("btnRight", (620, 140), "arrow_right",
                                        "HeliInputController.Rotate_Right",
                                        ["d", "right"], ["leftx+", "dpright"]), BL),
                        pin(fake_button("btnLeftFake", (400, 140), "arrow_left"), BL),
                        pin(fake_button("btnRightFake", (620, 140), "arrow_right"), BL),
                        pin(hint("SpeedUpHint", (160, 750), "arrow_down", "SPEED UP",
                                 keys="keys: W or Up"), BL),
                        pin(hint("UpDownHint", (-160, 750), "arrow_down", "CLIMB / DIVE",
                                 keys="keys: I / K"), BR),
                    ])
    # Between the turn buttons and the climb slider on every shape, 4:3 too.
    start_btn = button("StartEngineBtn", (-500, 150), (360, 150), "START ENGINE",
                       [call("HeliManager.StartEngine"), call("UIController.DisableStartEngineBtn")],
                       color=GREEN, font=46)
    start_btn["components"].append(key_control("click", ["space"], ["a"]))
    pin(start_btn, BR)
    # The tutorial's own start button sits in its hint, so the hint going
    # out at the engine start takes the button with it.
    tut_btn = button("TutorialEngineStartBtn", (0, 0), (360, 150), "START ENGINE",
                     [call("Tutorial.EngineStart"), call("HeliManager.StartEngine")],
                     color=GREEN, font=46, active=False)
    tut_btn["components"].append(key_control("click", ["space"], ["a"]))
    tut_hint = pin(hint("TutorialStartHint", (-500, 150), "arrow_down", "TAP TO START",
                        children=[tut_btn], keys="or press Space"), BR)
    tut_hint["children"][0]["position"] = [0, 190, 0]
    tut_hint["children"][1]["position"] = [0, 300, 0]
    mission = node("pnMission", position=(0, 150),
                   components=[rect((1040, 400)), image([0.05, 0.1, 0.18, 0.9], "panel")],
                   children=[
                       label("Title", "MISSION", (0, 140), (600, 70), 54, [1, 0.85, 0.3, 1]),
                       label("txtMission", "", (0, 10), (960, 190), 40),
                       with_keys(button("btnClose", (0, -140), (260, 90), "OK",
                                        [call("MissionUI.btnCloseBriefing")]), ["return"], ["y"]),
                   ])
    pause_btn = button("btnPause", (-40, -15), (120, 120), None, [call("GameManager.btn_pause")],
                       sprite="circle", icon="pause", color=(0.1, 0.12, 0.16, 0.8))
    pause_btn["components"].append(key_control("click", ["p", "escape"], ["start"]))
    pin(pause_btn, TR, TR)
    # Where to fly next: a marker over the next target, or an arrow at the
    # screen's edge toward it, with the distance (drawn under the controls).
    tm = "Canvas/pnGamePlay/TargetMarker/"
    target_marker = node("TargetMarker", components=[
        comp("TargetMarker", camera="HeliCam", marker=tm + "Marker", arrow=tm + "Arrow",
             distance=tm + "Distance")], children=[
        node("Marker", active=False, children=[
            node("Pointer", position=(0, 80), components=[
                rect((80, 80)), image([1, 0.9, 0.2, 0.95], "arrow_down", False)])]),
        node("Arrow", active=False, components=[
            rect((100, 100)), image([1, 0.9, 0.2, 0.95], "arrow_right", False)]),
        label("Distance", "", (0, 0), (260, 56), 40, [1, 0.95, 0.7, 1], active=False),
    ])
    pn_gameplay = node("pnGamePlay", components=[rect(stretch=True)], children=[
        target_marker,
        hud,
        pause_btn,
        pin(button("btnBriefing", (-40, -155), (120, 120), "?", [call("MissionUI.btnOpenBriefing")],
                   sprite="circle", color=(0.1, 0.12, 0.16, 0.8), font=60), TR, TR),
        controls,
        start_btn,
        tut_hint,
        mission,
    ])
    message = node("MessageBox", position=(0, 300), components=[
        rect((1400, 140)), image([0, 0, 0, 0.55], "panel", False, enabled=False),
        comp("AudioSource", playOnEnable=False, volume=0.6),
        comp("RuntimeInstruction", letterPause=0.05, sound="letter", messagetext="Canvas/MessageBox/Text"),
    ], children=[label("Text", "", (0, 0), (1340, 120), 42)])

    # The pause, game-over and level-complete panels show with the medium
    # rectangle ad in the bottom-left corner (600 x 500 canvas units on every
    # landscape shape: up to y -40 and x -120 at 4:3), so their buttons sit
    # above y -35 where they reach that far left.
    def panel_title(s, y=260, color=(1, 0.85, 0.3, 1)):
        return label("Title", s, (0, y), (1200, 110), 84, color)

    # The panels' buttons answer keys too; a shown panel covers the flight
    # controls, so their keys (r climbs in flight) reach only the panel.
    replay = lambda pos: with_keys(button("btnReplay", pos, (400, 120), "REPLAY",
                                          [call("GameManager.btn_Replay")], icon=None), ["r"], ["x"])
    home = lambda pos: with_keys(button("btnHome", pos, (400, 120), "HOME", [call("GameManager.btn_MainMenu")],
                                        color=(0.35, 0.38, 0.45, 1)), ["h"], ["y"])
    pn_pause = panel("pnPause", [
        panel_title("PAUSED", 320),
        with_keys(button("btnResume", (0, 175), (480, 130), "RESUME", [call("GameManager.btn_resume")],
                         color=GREEN), ["p", "escape", "return"], ["start", "a"]),
        replay((-230, 30)), home((230, 30)),
    ])
    pn_over = panel("pnGameOver", [
        panel_title("MISSION FAILED", color=(1, 0.4, 0.3, 1)),
        label("txtReason", "", (0, 150), (1200, 70), 52),
        replay((-230, 40)), home((230, 40)),
    ])
    pn_complete = panel("pnLevelComplete", [
        panel_title("MISSION COMPLETE", 330),
        label("RewardLabel", "REWARD", (0, 240), (600, 60), 44),
        node("Reward", position=(0, 160), children=[
            node("Icon", position=(-120, 0), components=[rect((80, 80)), image(WHITE, "coin", False)]),
            label("txtReward", "0", (40, 0), (260, 100), 80, [1, 0.85, 0.3, 1], align="Left"),
        ]),
        with_keys(button("btnNext", (0, 30), (480, 130), "NEXT", [call("GameManager.btn_Next")], color=GREEN),
                  ["return", "n"], ["a"]),
        replay((-470, 30)), home((470, 30)),
    ])
    fuel_panel = panel("FuelPanel", [
        node("FuelBG", scale=0, components=[rect((960, 620)), image([0.08, 0.1, 0.16, 0.96], "panel")],
             children=[
                 label("Title", "OUT OF FUEL", (0, 230), (800, 90), 70, (1, 0.6, 0.1, 1)),
                 label("PromptText", "", (0, 140), (880, 60), 40, (1, 0.45, 0.4, 1)),
                 with_keys(button("btnCoins", (0, 30), (620, 120), "REFUEL FOR 1000 $",
                                  [call("FuelController.SpendCoinsoRefuel")], color=GREEN), ["c"], ["a"]),
                 with_keys(button("btnVideo", (0, -110), (620, 120), "WATCH A VIDEO",
                                  [call("FuelController.WatcVideotoRefuel")]), ["v"], ["x"]),
                 with_keys(button("btnCancel", (0, -235), (300, 90), "GIVE UP",
                                  [call("FuelController.CancelRefuel")], color=RED, font=38, active=False),
                           ["g"], ["b"]),
             ]),
    ])
    fader = node("Fader", components=[
        rect(stretch=True),
        comp("Fader", LeftGate="Canvas/Fader/LeftGate", RightGate="Canvas/Fader/RightGate",
             RadialImg="Canvas/Fader/RadialImg", FadeImg="Canvas/Fader/FadeImg"),
    ], children=[
        node("FadeImg", active=False, components=[rect(stretch=True), image([0, 0, 0, 0])]),
        # Leaves wider than half a 21:9 screen, so the closed gates cover it all.
        node("LeftGate", position=(-1040, 0), active=False, children=[
            node("Leaf", position=(-700, 0), components=[rect((1400, 1080)), image([0.12, 0.14, 0.18, 1])])]),
        node("RightGate", position=(1040, 0), active=False, children=[
            node("Leaf", position=(700, 0), components=[rect((1400, 1080)), image([0.12, 0.14, 0.18, 1])])]),
        node("RadialImg", active=False, components=[
            rect(stretch=True), image([0, 0, 0, 1], fillMethod="Radial360", fillAmount=0)]),
    ])
    please_wait = panel("pnPleaseWait", [label("Text", "PLEASE WAIT", (0, 0), (900, 120), 72)],
                        color=[0, 0, 0, 0.75])
    loading = node("LoadingPanel", active=False, components=[
        rect(stretch=True), image([0.04, 0.07, 0.12, 0.97]),
        comp("SplashLoading", loadingTime=2, dotDisplayTime=0.3, loadNextScene=True,
             hideMediumBannerAfterLoading=True, loadingText="Loading",
             txtLoading="Canvas/LoadingPanel/Message",
             loadingDots=["Canvas/LoadingPanel/Dots/Dot1", "Canvas/LoadingPanel/Dots/Dot2",
                          "Canvas/LoadingPanel/Dots/Dot3"]),
    ], children=[
        node("Rotor", position=(0, 190), components=[rect((150, 150)), image([1, 1, 1, 0.85], "gear", False)]),
        label("Message", "Loading", (0, 20), (1600, 100), 60),
        node("Dots", position=(0, -90), children=[
            label("Dot%d" % i, "." * i, (0, 0), (300, 110), 110, active=False) for i in (1, 2, 3)]),
    ])
    fps = pin(node("txtFPS", position=(30, -5), components=[
        rect((560, 60)), comp("Text", text="", fontSize=34, alignment="Left", color=[1, 0.92, 0.3, 1],
                              enabled=False)]), TL, TL)
    return node("Canvas", components=[comp("Canvas")], children=[
        pn_gameplay, message, pn_pause, pn_over, pn_complete, fuel_panel, fader, please_wait, loading,
        fps, {"template": "key_legend"}, {"template": "turn_device_hint"}])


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

# Level n's look is LOOKS[n - 1].
LOOKS = ["morning", "noon", "afternoon", "haze", "golden", "dawn", "overcast", "morning", "noon", "dusk",
         "storm", "night", "overcast", "dawn", "haze", "afternoon", "golden", "dusk", "night", "dawn"]


def level_look(n):
    """The Environment and Light nodes of level n's root."""
    sky_top, horizon, fog, fog_start, fog_end, ambient, (pitch, heading), sun, intensity = \
        LOOK_STYLES[LOOKS[n - 1]]
    env = comp("Environment", skyTop=rv(sky_top + (1,)), skyHorizon=rv(horizon + (1,)), fog=True,
               fogColor=rv(fog + (1,)), fogStart=fog_start, fogEnd=fog_end, ambient=rv(ambient + (1,)))
    light = comp("Light", color=rv(sun + (1,)), intensity=intensity, ambient=rv(ambient + (1,)))
    return [node("Sky", components=[env]), node("Sun", rotation=(pitch, heading, 0), components=[light])]


# ---------------------------------------------------------------------------
# Levels. Each level is laid out in its own area of the map, in coordinates
# local to its content root: the helicopter starts at the local origin
# heading +Z (north), the route runs north of it.

CLOSE_BRIEFING = ("line", "click @MissionUI.btnCloseBriefing")
# Every level's scenario begins: set the store, `load GamePlay`, `frames 2`
# (the reload happens at the end of the first frame, the new scene's start
# steps run in the second), so its reference flight begins after frame 2.
FIRST_FRAME = 2
PAD_DECK = 0.3  # top of a pad's deck above what it stands on
SPAWN_Y = PAD_DECK + PAD_CLEARANCE


LEVEL_COUNT = 20

# Each level's area of the map: slot -> the (x, z) of its content root. The
# areas sit 900 units apart; the first nine keep the squares they have always
# had (the levels that moved to later slots took theirs along), the rest ring
# them, the outer ones toward the hills at the edge of the map.
AREAS = {
    1: (-900, -1200), 2: (0, -1200), 3: (900, -1200),
    4: (-900, -300), 5: (0, -300), 11: (900, -300),
    12: (-900, 600), 17: (0, 600), 18: (900, 600),
    6: (-1800, -1200), 7: (-1800, -300), 8: (-1800, 600),
    9: (1800, -1200), 10: (1800, -300), 13: (1800, 600),
    14: (-1800, 1500), 15: (-900, 1500), 16: (0, 1500), 19: (900, 1500), 20: (1800, 1500),
}


def zone_origin(n):
    """The world position of level n's content root (its area of the map)."""
    if n not in AREAS:
        raise SystemExit("level %r has no area of the map (slots 1..%d)" % (n, LEVEL_COUNT))
    x, z = AREAS[n]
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
        self.flight, self.lines = fly(self.plan, HELIS[0], self.spawn, self.heading, FIRST_FRAME, pads,
                                      events)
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


def level1(n=1):
    lv = Level(n, "Tutorial", "Flight school: start the engine, speed up and fly through every ring.")
    lv.tutorial = True
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 0.5), ("start", "click @Tutorial.EngineStart"), ("wait", 7.5),
               ("throttle", 1), ("wait", 24)]
    f = lv.fly()
    s = f.starts[0]
    # The climb/dive hint comes at the gate; the rings follow, one every 3 s.
    stop = f.zone_center(s + 11.5)
    lv.children.append(node("Stopper", tag="Stopper", position=on_ground(stop), components=[
        comp("BoxCollider", isTrigger=True, center=[0, 20, 0], size=[40, 40, 3]),
        comp("Stopper", Tut=lv.path())], children=[
        part("PostL", "cylinder", (-12, 11, 0), (0.8, 22, 0.8), [0.95, 0.8, 0.1, 1]),
        part("PostR", "cylinder", (12, 11, 0), (0.8, 22, 0.8), [0.95, 0.8, 0.1, 1]),
        part("Banner", "box", (0, 22.5, 0), (25, 3, 0.3), [0.95, 0.8, 0.1, 1], emissive=True)]))
    rings, boxes = ring_items(lv, [14.5, 17.5, 20.5, 23.5, 26.5], s)
    finish = finish_point(lv, s + 26.5)
    ui = "Canvas/pnGamePlay/"
    lv.components = [
        comp("Tutorial", startEnginePointer=ui + "TutorialStartHint",
             SpeedUpPointer=ui + "HeliControlsUI/SpeedUpHint", UpDownPointer=ui + "HeliControlsUI/UpDownHint",
             UpDownSlider=ui + "HeliControlsUI/UpDownSlider", Throttle=ui + "HeliControlsUI/Throttle",
             LeftBtn=ui + "HeliControlsUI/btnLeft", RightBtn=ui + "HeliControlsUI/btnRight",
             LeftBtn_Fake=ui + "HeliControlsUI/btnLeftFake", RightBtn_Fake=ui + "HeliControlsUI/btnRightFake",
             EngineStartBtn=ui + "StartEngineBtn",
             TutorialEngineStartBtn=ui + "TutorialStartHint/TutorialEngineStartBtn"),
        comp("PickableCounter", FinishTarget=finish, Pickables=rings),
    ]
    picks = ring_contacts(lv, boxes)
    stop_t = first_contact(f, (stop[0], 20, stop[2]), (20, 20, 1.5), 0.0)
    lv.notes["stopper"] = stop_t
    lv.notes["picks"] = picks
    lv.check(stop_t is not None and stop_t < picks[0], "the stopper comes before the rings")
    lv.check(s + 7.5 >= f.reaches[0] + 1.0, "the throttle is moved once the controls are in")
    # The tutorial completes 2 s after the last icon arrives.
    lv.win_time = picks[-1] + 0.5 + 2.0
    lv.fly(events=[(lv.win_time, "hold", None)])
    return lv


def level2(n=2):
    lv = Level(n, "Ring course", "Fly the ring course: collect all nine rings and reach the finish.")
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 0.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 6),
               ("right", 1.64), ("wait", 3.5), ("left", 1.64), ("wait", 3.5), ("left", 1.64), ("wait", 3.5),
               ("right", 1.64), ("wait", 10)]
    f = lv.fly()
    s = f.starts[0]
    rings, boxes = ring_items(lv, [11.0, 14.4, 17.0, 19.6, 22.5, 25.2, 28.0, 30.1, 33.5], s)
    finish = finish_point(lv, s + 33.5)
    lv.components = [comp("PickableCounter", FinishTarget=finish, Pickables=rings)]
    picks = ring_contacts(lv, boxes)
    # Miss the first turn and the tower ahead is in the way.
    _, p, h = f.at(s + 13.5)
    tower = add(on_ground(p), forward_of(h, 75))
    lv.children.append(building_under(lv, "Tower", "tower_a", (tower[0], tower[2])))
    lv.tower = tower
    # Beside the finish, to the right of the last ring, stands a block.
    _, p, h = f.at(s + 33.5)
    hall = add(on_ground(p), rot_y(h, (29, 0, 24)))
    lv.children.append(building_under(lv, "FinishBlock", "block_c", (hall[0], hall[2]), yaw=h))
    lv.hall = (hall, h)
    lv.win_time = picks[-1] + 0.5 + 5.0
    lv.fly(events=[(picks[-1] + 0.5, "throttle", 0.0), (lv.win_time, "freeze", None)])
    hits = crash_check(lv, building_boxes("tower_a", tower) + building_boxes("block_c", hall, h), 0)
    lv.check(hits is None, "the course keeps clear of its tower and hall")
    lv.picks = picks
    lv.notes["picks"] = picks
    # The scenarios' variants: the first turn missed (into the tower), and a
    # hard right turn after the last ring (into the block by the finish).
    missed, _ = fly(lv.plan[:6] + [("wait", 8)], HELIS[0], lv.spawn, lv.heading, FIRST_FRAME)
    late, _ = fly(lv.plan[:-1] + [("wait", 2.8), ("right", 8)], HELIS[0], lv.spawn, lv.heading,
                  FIRST_FRAME, events=[(picks[-1] + 0.5, "throttle", 0.0)])
    for variant, boxes, label in ((missed, building_boxes("tower_a", tower), "missed turn"),
                                  (late, building_boxes("block_c", hall, h), "late turn")):
        probe = type("Probe", (), {"flight": variant})()
        lv.notes[label + " crash"] = crash_check(probe, boxes, 0)
        lv.check(lv.notes[label + " crash"] is not None, "the %s variant crashes" % label)
        lv.keep_clear += [(p[0], p[2]) for t, p, _ in variant.path[::10] if t < 40]
    return lv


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


def level3(n=3):
    lv = Level(n, "Rooftop landing", "Land on the landing pad on the warehouse roof.")
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 0.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 5),
               ("left", 0.81), ("wait", 7), ("right", 0.81), ("wait", 12)]
    f = lv.fly()
    s = f.starts[0]
    pad, sim = pad_at(lv, "RoofPad", 25.0, s, on=10.0)
    boxes = block_under_pad(lv, "Warehouse", sim, (32, 10, 32))
    lv.children.append(pad)
    pad_level_win(lv, [sim], boxes, s)
    lv.keep_clear.append((sim["center"][0], sim["center"][2]))
    return lv


def level4(n=4):
    lv = Level(n, "Cargo run", "Pick up the cargo at the depot pad, then deliver it to the hospital roof.")
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 0.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 22),
               ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 3), ("right", 1.62), ("wait", 14)]
    f = lv.fly()
    s = f.starts[0]
    pad_a, sim_a = pad_at(lv, "DepotPad", 17.0, s, complete=False, next_task=lv.path() + "/Stage2")
    lv.children.append(pad_a)
    f = lv.fly(pads=[sim_a])
    contact_a = f.contacts[0][0] if f.contacts else 0
    s2 = f.starts[1]
    lv.check(s2 >= contact_a + 11.05, "the second start comes after the briefing and its fade")
    lv.check(s2 + 7.5 >= f.reaches[1] + 1.0, "the throttle is moved once the controls are back")
    pad_b, sim_b = pad_at(lv, "HospitalPad", 21.0, s2 - s + s, on=12.0, active=False)
    boxes = block_under_pad(lv, "Hospital", sim_b, (26, 12, 26))
    lv.children += [pad_b, node("Stage2", active=False, components=[comp(
        "CutsceneMechanism", message="Cargo on board! Now fly it to the hospital roof.", resetDelay=2,
        DestPoint=lv.path() + "/HospitalPad")])]
    pad_level_win(lv, [sim_a, sim_b], boxes, s)
    for sim in (sim_a, sim_b):
        lv.keep_clear.append((sim["center"][0], sim["center"][2]))
    return lv


def cutscene_cam(lv, look_local, offset=(14, 6, 18)):
    p = add(look_local, rot_y(lv.heading, offset))
    return camera_node("CutsceneCam", p, look_local, active=True)


def level5(n=5):
    lv = Level(n, "Checkpoint chase", "Follow the arrow through the checkpoints and collect all the rings.")
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 9.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 4),
               ("right", 0.81), ("wait", 5), ("left", 1.62), ("wait", 5), ("right", 0.81), ("wait", 5),
               ("left", 0.81), ("wait", 10)]
    f = lv.fly()
    s = f.starts[0]
    lv.check(s >= 9.0, "the start comes after the briefing cutscene and its fade")
    rings, boxes = ring_items(lv, [10.5, 16.0, 22.5, 29.0, 36.0], s)
    finish = finish_point(lv, s + 36.0)
    cps = []
    for i, t in enumerate([13.0, 19.5, 26.0, 32.5]):
        c = f.zone_center(s + t)
        cps.append(inst("checkpoint", name="CP%d" % (i + 1), position=on_ground(c),
                        rotation=(0, f.at(s + t)[2], 0)))
    lv.children.append(node("Checkpoints", children=cps))
    cp_paths = ["%s/Checkpoints/CP%d" % (lv.path(), i + 1) for i in range(len(cps))]
    lv.children.append(node("Cutscene", active=False, components=[comp(
        "CutsceneMechanism", resetDelay=2, DestPoint="HeliCam/GuideArrow",
        message="Follow the arrow through every checkpoint and collect the rings on the way.")],
        children=[cutscene_cam(lv, (0, 3, 0))]))
    lv.components = [
        comp("LevelStartMechanism", Cutscene=lv.path() + "/Cutscene"),
        comp("PickableCounter", FinishTarget=finish, Pickables=rings),
        comp("CheckpointController", CheckpointsList=cp_paths, Arrow="HeliCam/GuideArrow"),
    ]
    picks = ring_contacts(lv, boxes)
    for i, t in enumerate([13.0, 19.5, 26.0, 32.5]):
        c = f.zone_center(s + t)
        hit = first_contact(f, (c[0], CHECKPOINT_COLUMN[1] / 2, c[2]),
                            tuple(x / 2 for x in CHECKPOINT_COLUMN), f.at(s + t)[2])
        lv.check(hit is not None, "checkpoint %d is passed" % (i + 1))
    lv.notes["picks"] = picks
    lv.win_time = picks[-1] + 0.5 + 5.0
    lv.fly(events=[(picks[-1] + 0.5, "throttle", 0.0), (lv.win_time, "freeze", None)])
    return lv


def cage_rescue(n=11):
    lv = Level(n, "Flood rescue", "Carry the rescue cage over the levee and the dike to the family "
               "waiting on the flooded warehouse roof.")
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 9.5), ("start",), ("wait", 9.5), ("throttle", 1), ("wait", 4),
               ("right", 1.08), ("wait", 3), ("up", 3), ("wait", 3), ("down", 2.5), ("wait", 2),
               ("left", 1.64), ("wait", 4), ("right", 1.1), ("wait", 3), ("up", 2.5), ("wait", 3),
               ("down", 3), ("wait", 2), ("left", 1.1), ("wait", 12)]
    f = lv.fly()
    s = f.starts[0]
    lv.check(s + 9.5 >= f.reaches[0] + 3.0, "the throttle is moved once the cage fade has cleared")
    # The levee the river broke through, where the climb tops out; the flood
    # beyond it (drawn water over the solid ground).
    levee, _ = ridge_on_path(lv, "Levee", s, 22.0, 40, 420, margin=8.0, steps=2)
    dike, _ = ridge_on_path(lv, "Dike", s, 42.5, 40, 420, margin=8.0, steps=2)
    lv.notes["levee, dike"] = (round(levee, 1), round(dike, 1))
    _, p, h = f.at(s + 34.0)
    lv.children.append(inst("water", name="Flood", position=add(on_ground(p), (0, 0.02, 0)),
                            rotation=(0, h, 0), scale=(420, 1, 360)))
    pad, sim = pad_at(lv, "RoofPad", 56.0, s, on=8.0, park_height=CAGE_PARK, active=False)
    lv.solid += block_under_pad(lv, "Warehouse", sim, (30, 8, 30))
    boxes = lv.solid
    family = [inst("victim", name="Survivor%d" % (i + 1), position=add(on_ground(sim["center"], 8.0),
                                                                      rot_y(sim["yaw"], (9 + 1.2 * i, 0, -9))),
                   rotation=(0, sim["yaw"] - 90, 0)) for i in range(3)]
    lv.children += [pad, node("Family", children=family),
                    node("Cutscene", active=False, components=[comp(
                        "CutsceneMechanism", resetDelay=2, DestPoint=lv.path() + "/RoofPad",
                        message="Flood alert! Your rescue cage is fitted. Fly to the warehouse roof.")],
                        children=[cutscene_cam(lv, (0, 3, 0))])]
    lv.components = [comp("LevelStartMechanism", Cutscene=lv.path() + "/Cutscene", isAttachCage=True)]
    pad_level_win(lv, [sim], boxes, s)
    lv.keep_clear.append((sim["center"][0], sim["center"][2]))
    return lv


VICTIM_START = 10.0  # how far to the helicopter's right the victims wait


def boarding(n=12):
    lv = Level(n, "Boarding", "Wait for the survivors to board the cage, then fly them over the hills "
               "to the hospital.",
               spawn_y=CAGE_PARK)
    lv.plan = [CLOSE_BRIEFING, ("wait", 11), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 4),
               ("left", 1.62), ("wait", 3), ("up", 3), ("wait", 4), ("down", 3), ("wait", 2),
               ("right", 1.1), ("wait", 2), ("up", 3.5), ("wait", 3), ("down", 3.5), ("wait", 2),
               ("left", 0.82), ("wait", 12)]
    f = lv.fly()
    s = f.starts[0]
    lv.check(s >= 10.65, "the start comes after the boarding cutscene and its fade")
    ridge, _ = ridge_on_path(lv, "Ridge", s, 21.5, 50, 380, margin=8.0)
    ridge2, _ = ridge_on_path(lv, "Ridge2", s, 37.0, 50, 380, margin=8.0)
    lv.notes["ridges"] = (round(ridge, 1), round(ridge2, 1))
    # Side by side to the right of the cage, facing it; they run in through
    # the door and stop inside.
    victims = []
    for i, dz in enumerate((-0.7, 0.0, 0.7)):
        p = (VICTIM_START, 0, dz)
        victims.append(inst("victim", name="Victim%d" % (i + 1), position=p, rotation=(0, -90, 0)))
    lv.children.append(node("Victims", children=victims))
    pad, sim = pad_at(lv, "HospitalPad", 46.0, s, park_height=CAGE_PARK, active=False)
    hosp = add(on_ground(sim["center"]), rot_y(sim["yaw"], (0, 0, 30)))
    lv.children.append(inst("block", name="Hospital", position=hosp, rotation=(0, sim["yaw"], 0),
                            scale=(30, 14, 20)))
    lv.solid += building_boxes("block", hosp, sim["yaw"], (30, 14, 20))
    boxes = lv.solid
    lv.children += [pad, node("Cutscene", active=False, components=[comp(
        "Lev12CutsceneMechanism", resetDelay=2, DestPoint=lv.path() + "/HospitalPad",
        message="Everyone is aboard. Fly them to the hospital landing zone.",
        Victims=["%s/Victims/Victim%d" % (lv.path(), i + 1) for i in range(3)])],
        children=[camera_node("CutsceneCam", (16, 5, -10), (2, 1.5, 0), active=True)])]
    lv.components = [comp("LevelStartMechanism", Cutscene=lv.path() + "/Cutscene")]
    pad_level_win(lv, [sim], boxes, s)
    lv.keep_clear += [(sim["center"][0], sim["center"][2]), (VICTIM_START, 0)]
    return lv


def fire_fighter(n=17):
    import random
    lv = Level(n, "Fire fighter", "The tower block is on fire: carry the water tank down the avenue, "
               "over the office block and the court house, to the fire marker.")
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 9.5), ("start",), ("wait", 9.5), ("throttle", 1), ("wait", 4),
               ("right", 1.1), ("wait", 3), ("up", 2.5), ("wait", 3), ("left", 1.64), ("wait", 3),
               ("down", 2), ("wait", 2), ("right", 1.64), ("wait", 4), ("left", 1.64), ("wait", 2),
               ("up", 2.5), ("wait", 3), ("down", 2.5), ("wait", 2), ("right", 1.64), ("wait", 12)]
    f = lv.fly()
    s = f.starts[0]
    lv.check(s + 9.5 >= f.reaches[0] + 3.0, "the throttle is moved once the tank fade has cleared")
    # The avenue, then the office block the climb clears.
    flank(lv, "Avenue", s, 6.0, 16.5, 1.4, 11.0, random.Random(1700 + n), heights=(16, 22, 30))
    office, _ = ridge_on_path(lv, "OfficeBlock", s, 25.0, 60, 90, margin=7.0, block=True)
    office2, _ = ridge_on_path(lv, "CourtHouse", s, 45.5, 50, 80, margin=7.0, block=True)
    lv.notes["office blocks"] = (round(office, 1), round(office2, 1))
    t_zone = 56.0
    _, p, h = f.at(s + t_zone)
    tower = add(on_ground(p), rot_y(h, (30, 0, 4)))
    size = (18, 22, 18)
    roof = (tower[0], size[1], tower[2])
    park = (roof[0], roof[1] + 9.0, roof[2])
    pad, sim = pad_at(lv, "FireZone", t_zone, s, complete=False, next_task=lv.path() + "/WaterTask",
                      active=False, park=park)
    pad["overrides"]["Deck"] = {"active": False}
    boxes = building_boxes("block", tower, h, size)
    lv.children += [
        inst("block", name="FireTower", position=tower, rotation=(0, h, 0), scale=size),
        inst("fire", name="Fire", position=add(roof, (0, 0.2, 0))),
        pad,
        node("WaterTask", active=False, components=[comp(
            "Level17LastTask", CutsceneCam=lv.path() + "/WaterTask/TaskCam", buildingFire=lv.path() + "/Fire")],
            children=[camera_node("TaskCam", add(roof, rot_y(h, (-26, 14, -22))), add(roof, (0, 3, 0)))]),
        node("Cutscene", active=False, components=[comp(
            "CutsceneMechanism", resetDelay=2, DestPoint=lv.path() + "/FireZone",
            message="The tower block is on fire! Carry the water tank to the fire marker.")],
            children=[cutscene_cam(lv, (0, 3, 0))]),
    ]
    lv.components = [comp("LevelStartMechanism", Cutscene=lv.path() + "/Cutscene", isAttachWaterTank=True)]
    pad_level_win(lv, [sim], boxes + lv.solid, s, extra=6.0)
    lv.keep_clear += [(sim["center"][0], sim["center"][2]), (tower[0], tower[2])]
    return lv


def demolition(n=18):
    lv = Level(n, "Demolition", "Fly over the spoil heaps to the quarry pad and watch the old mill come down.")
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 0.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 5),
               ("right", 1.62), ("wait", 5), ("left", 1.62), ("wait", 4), ("left", 1.62), ("wait", 4),
               ("right", 0.81), ("wait", 2), ("up", 3), ("wait", 3), ("down", 3), ("wait", 4),
               ("left", 1.62), ("wait", 3), ("up", 3), ("wait", 3), ("down", 3), ("wait", 2),
               ("right", 0.81), ("wait", 12)]
    f = lv.fly()
    s = f.starts[0]
    # The spoil heap of the quarry, over which the pad lies.
    heap, _ = ridge_on_path(lv, "SpoilHeap", s, 38.0, 50, 320, margin=9.0)
    heap2, _ = ridge_on_path(lv, "SpoilHeap2", s, 56.0, 50, 320, margin=9.0)
    lv.notes["spoil heaps"] = (round(heap, 1), round(heap2, 1))
    pad, sim = pad_at(lv, "QuarryPad", 63.0, s, complete=False, next_task=lv.path() + "/BombTask")
    h = sim["yaw"]
    base = on_ground(sim["center"])
    mill = add(base, rot_y(h, (0, 0, 45)))
    size = (20, 16, 14)
    bomb = add(mill, rot_y(h, (0, 0, -9)))
    lv.children += [
        pad,
        inst("block", name="OldMill", position=mill, rotation=(0, h, 0), scale=size),
        node("BombSite", position=bomb, rotation=(0, h, 0), children=[
            node("Bomb", active=False, children=[
                part("Charge", "box", (0, 0.6, 0), (1.6, 1.2, 1.0), [0.55, 0.12, 0.1, 1]),
                part("Light", "sphere", (0, 1.35, 0), 0.3, [1, 0.1, 0.1, 1], emissive=True)]),
            node("Blast", position=(0, 4, 4), active=False, components=[
                comp("ParticleSystem", preset="explosion", rate=400, lifetime=1.8, startSpeed=14,
                     startSize=5, loop=False, duration=1.2, shapeRadius=6)], children=[
                part("Flash", "sphere", (0, 0, 0), 14, [1, 0.7, 0.3, 0.7], emissive=True)]),
        ]),
        node("BombTask", active=False, components=[comp(
            "Level18LastTask", Bomb=lv.path() + "/BombSite/Bomb", BlastParticles=lv.path() + "/BombSite/Blast")],
            children=[camera_node("TaskCam", add(base, rot_y(h, (-22, 12, -14))), add(mill, (0, 5, 0)),
                                  active=True)]),
    ]
    boxes = building_boxes("block", mill, h, size)
    pad_level_win(lv, [sim], boxes + lv.solid, s, extra=4.5)
    lv.keep_clear += [(sim["center"][0], sim["center"][2]), (mill[0], mill[2])]
    return lv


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


def level6(n=6):
    lv = Level(n, "Harbour patrol",
               "Patrol the harbour: follow the arrow through the checkpoints over the water, "
               "and climb and dive for the rings.")
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 9.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 4),
               ("right", 0.81), ("wait", 3), ("up", 2), ("wait", 4), ("left", 1.62), ("wait", 2),
               ("down", 2), ("wait", 3), ("right", 1.62), ("wait", 3), ("up", 1.5), ("wait", 3),
               ("left", 0.81), ("down", 1.5), ("wait", 8)]
    f = lv.fly()
    s = f.starts[0]
    picks_at = [10.5, 15.5, 21.0, 26.0, 31.0, 36.5]
    cp_at = [13.0, 18.5, 23.5, 28.5, 34.0]
    cps = []
    for i, t in enumerate(cp_at):
        c = f.zone_center(s + t)
        cps.append(inst("checkpoint", name="CP%d" % (i + 1), position=on_ground(c),
                        rotation=(0, f.at(s + t)[2], 0)))
    lv.children.append(node("Checkpoints", children=cps))
    cp_paths = ["%s/Checkpoints/CP%d" % (lv.path(), i + 1) for i in range(len(cps))]
    lv.children.append(node("Cutscene", active=False, components=[comp(
        "CutsceneMechanism", resetDelay=2, DestPoint="HeliCam/GuideArrow",
        message="Harbour patrol: follow the arrow through every checkpoint. "
                "Push the climb control up or down for the high and low rings.")],
        children=[cutscene_cam(lv, (0, 3, 0))]))
    lv.components = [comp("LevelStartMechanism", Cutscene=lv.path() + "/Cutscene")]
    picks = rings_course(lv, picks_at, s)
    lv.components.append(comp("CheckpointController", CheckpointsList=cp_paths, Arrow="HeliCam/GuideArrow"))
    for i, t in enumerate(cp_at):
        c = f.zone_center(s + t)
        hit = first_contact(f, (c[0], CHECKPOINT_COLUMN[1] / 2, c[2]),
                            tuple(x / 2 for x in CHECKPOINT_COLUMN), f.at(s + t)[2])
        lv.check(hit is not None, "checkpoint %d is passed" % (i + 1))
    ring_level_win(lv, picks)
    return lv


def level7(n=7):
    import random
    lv = Level(n, "Street run",
               "Thread the rings down the narrow streets of the old town: the blocks stand close.")
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 0.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 9),
               ("right", 1.64), ("wait", 5.5), ("left", 1.64), ("wait", 5), ("left", 1.64), ("wait", 5.5),
               ("right", 0.82), ("wait", 9)]
    f = lv.fly()
    s = f.starts[0]
    rnd = random.Random(700 + n)
    flank(lv, "Street", s, 7.0, 43.0, 1.3, 9.0, rnd, heights=(16, 22, 28, 36))
    picks = rings_course(lv, [10.5, 13.5, 16.5, 20.0, 23.0, 27.5, 31.0, 34.5, 38.5, 42.0], s)
    level_fly_checked(lv, s)
    ring_level_win(lv, picks)
    return lv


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


def level8(n=8):
    lv = Level(n, "Ridge climb",
               "Climb over the two ridges and land on the ranger station's pad in the valley beyond.")
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 0.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 3),
               ("up", 3.5), ("wait", 5), ("down", 2.5), ("wait", 3), ("right", 0.82), ("wait", 2),
               ("up", 4.5), ("wait", 4), ("down", 3.5), ("wait", 2), ("left", 1.1), ("down", 2.5),
               ("wait", 9)]
    f = lv.fly()
    s = f.starts[0]
    h1, _ = ridge_on_path(lv, "Ridge1", s, 17.0, 70, 260)
    h2, _ = ridge_on_path(lv, "Ridge2", s, 33.5, 80, 300)
    lv.notes["ridges"] = (round(h1, 1), round(h2, 1))
    t_pad = None
    for t, pos, _ in f.path:
        if t > s + 38 and pos[1] < 19.0:
            t_pad = t - s + 1.0
            break
    lv.check(t_pad is not None, "the route comes down to the valley")
    pad, sim = pad_at(lv, "RangerPad", t_pad or 30.0, s)
    lv.children.append(pad)
    station = add(on_ground(sim["center"]), rot_y(sim["yaw"], (22, 0, 8)))
    lv.children.append(inst("block", name="RangerStation", position=station, rotation=(0, sim["yaw"], 0),
                            scale=(12, 7, 10)))
    lv.solid += building_boxes("block", station, sim["yaw"], (12, 7, 10))
    pad_level_win(lv, [sim], lv.solid, s)
    lv.keep_clear.append((sim["center"][0], sim["center"][2]))
    return lv


def level9(n=9):
    import random
    lv = Level(n, "Skyline",
               "Dive and climb between the towers of the business district: the rings hang high and low.")
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 0.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 4),
               ("up", 3), ("wait", 2), ("right", 1.1), ("wait", 1), ("down", 3), ("wait", 2),
               ("left", 1.64), ("up", 2.5), ("wait", 2), ("down", 2, 0.6), ("wait", 2), ("right", 1.64),
               ("wait", 1), ("up", 2), ("wait", 2), ("left", 1.1), ("down", 2.5), ("wait", 9)]
    f = lv.fly()
    s = f.starts[0]
    rnd = random.Random(900 + n)
    flank(lv, "Tower", s, 6.0, 44.0, 2.0, 14.0, rnd, heights=(60, 75, 90), width=20)
    picks = rings_course(lv, [9.0, 13.0, 17.0, 20.5, 24.0, 27.5, 31.0, 34.5, 38.0, 41.5, 44.5], s)
    level_fly_checked(lv, s)
    lo = min(path_height(lv, s + t) for t in (9.0, 13.0, 17.0, 20.5, 24.0, 27.5, 31.0, 34.5, 38.0, 41.5))
    hi = max(path_height(lv, s + t) for t in (9.0, 13.0, 17.0, 20.5, 24.0, 27.5, 31.0, 34.5, 38.0, 41.5))
    lv.notes["ring heights"] = (round(lo, 1), round(hi, 1))
    ring_level_win(lv, picks)
    return lv


def level10(n=10):
    import random
    lv = Level(n, "Mountain relay",
               "Collect the medicine from the clinic roof downtown, then climb over the ridge "
               "to the mountain hut's pad.")
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 0.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 6),
               ("left", 1.64), ("wait", 6), ("right", 1.64), ("wait", 15),
               ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 2), ("up", 4), ("wait", 3),
               ("right", 1.1), ("wait", 1), ("down", 2), ("wait", 12)]
    f = lv.fly()
    s = f.starts[0]
    rnd = random.Random(1000 + n)
    roof = 12.0
    t_a = 26.0
    pad_a, sim_a = pad_at(lv, "ClinicPad", t_a, s, on=roof, complete=False, next_task=lv.path() + "/Stage2")
    lv.children.append(pad_a)
    clinic = block_under_pad(lv, "Clinic", sim_a, (28, roof, 28))
    lv.solid += clinic
    f = lv.fly(pads=[sim_a])
    contact_a = f.contacts[0][0] if f.contacts else 0
    s2 = f.starts[1] if len(f.starts) > 1 else s + 40
    lv.check(len(f.starts) > 1 and s2 >= contact_a + 11.05,
             "the second start comes after the briefing and its fade")
    lv.check(s2 + 7.5 >= f.reaches[1] + 1.0 if len(f.reaches) > 1 else False,
             "the throttle is moved once the controls are back")
    flank(lv, "Downtown", s, 6.0, t_a - 4.0, 1.5, 10.0, rnd, heights=(20, 28, 36))
    # Stage 2: the ridge where the climb is highest, the hut on its top.
    top_t = max((t for t, _, _ in f.path if t > s2), key=lambda t: path_height(lv, t))
    t_b = None
    for t, pos, _ in f.path:
        if t > top_t and pos[1] < path_height(lv, top_t) - 6.0:
            t_b = t
            break
    lv.check(t_b is not None, "the second leg comes down onto the ridge")
    t_b = t_b or top_t
    ridge_top = path_height(lv, t_b) - 12.0
    _, pb, hb = f.at(t_b)
    hill(lv, "Ridge", add(on_ground(pb), rot_y(hb, (0, 0, -20))), hb, 300, ridge_top, 150)
    pad_b, sim_b = pad_at(lv, "HutPad", t_b - s, s, on=ridge_top, active=False)
    lv.children += [pad_b, node("Stage2", active=False, components=[comp(
        "CutsceneMechanism", message="Medicine on board! Climb over the ridge to the mountain hut.",
        resetDelay=2, DestPoint=lv.path() + "/HutPad")])]
    hut = add(on_ground(sim_b["center"], ridge_top), rot_y(sim_b["yaw"], (20, 0, 6)))
    lv.children.append(inst("block", name="Hut", position=hut, rotation=(0, sim_b["yaw"], 0), scale=(9, 5, 8)))
    lv.solid += building_boxes("block", hut, sim_b["yaw"], (9, 5, 8))
    pad_level_win(lv, [sim_a, sim_b], lv.solid, s)
    for sim in (sim_a, sim_b):
        lv.keep_clear.append((sim["center"][0], sim["center"][2]))
    return lv


# Every helicopter flies every level: the reference flight is the Sparrow's;
# the others share its turn radius (speed / turn rate), so the same course is
# flown with each turn held shorter and each input where the Sparrow gave it
# along the course.


def _leg_distance(v, ramp, ts0, slide, t):
    """Distance flown `t` seconds into a leg that starts at the end of a
    start climb with the ramped throttle at ts0, the throttle pushed to 1
    `slide` seconds in."""
    d, ts, k = 0.0, ts0, 0
    while (k + 1) * STEP <= t + 1e-9:
        target = 1.0 if (k + 1) * STEP > slide else 0.0
        ts = min(ts + STEP / ramp, target) if target > ts else max(ts - STEP / ramp, 0.0)
        d += v * ts * STEP
        k += 1
    return d


def _time_for(d, v, ramp, ts0, slide, t_hint):
    """The time into the leg at which `d` has been flown (by bisection)."""
    lo, hi = 0.0, max(t_hint * 3, 1.0)
    for _ in range(50):
        mid = (lo + hi) / 2
        if _leg_distance(v, ramp, ts0, slide, mid) < d:
            lo = mid
        else:
            hi = mid
    return hi


def plan_for(lv, heli):
    """The level's reference flight for another helicopter: the same course,
    each turn held speed_Sparrow / speed as long, each later input moved to
    where the Sparrow was at the same distance into the leg."""
    v0, r0 = HELIS[0][1], HELIS[0][3]
    v, ramp = heli[1], heli[3]
    reaches = list(lv.flight.reaches)
    frame = FIRST_FRAME
    out, leg, t_leg, th_leg, slide = [], -1, None, None, None
    for cmd, *args in lv.plan:
        now = frame / FPS
        if cmd == "start":
            # A later engine start waits for the Sparrow's moment: the
            # briefing between the stages takes as long for everyone.
            hframe = FIRST_FRAME + sum(frames_of(a[0]) for c, *a in out
                                       if c in ("wait", "left", "right", "up", "down"))
            if leg >= 0 and hframe < frame:
                out.append(("wait", math.floor((frame - hframe) / FPS * 1e4) / 1e4))
            leg += 1
            t_leg = th_leg = slide = None
        elif cmd == "throttle" and t_leg is None:
            slide = now - reaches[leg]
            t_leg = th_leg = slide
        elif t_leg is not None and cmd in ("wait", "left", "right", "up", "down"):
            dt = args[0]
            t2 = t_leg + dt
            if cmd == "wait":
                d = _leg_distance(v0, r0, 1.0 if leg else 0.0, slide, t2)
                t2h = _time_for(d, v, ramp, 1.0 if leg else 0.0, slide, t2)
                out.append(("wait", max(round(t2h - th_leg, 4), 0.0)))
            else:
                t2h = th_leg + dt * v0 / v
                out.append((cmd, round(dt * v0 / v, 4), *args[1:]))
            frame += frames_of(dt)
            t_leg, th_leg = t2, t2h
            continue
        if cmd in ("wait", "left", "right", "up", "down"):
            frame += frames_of(args[0])
        out.append((cmd, *args))
    return out


def _heading_after(plan, heli, lv):
    f, _ = fly(plan, heli, lv.spawn, lv.heading, FIRST_FRAME, lv.pads)
    return f.heading


def _true_turns(plan, heli, lv):
    """Each turn held for the whole frames that come closest to the
    Sparrow's heading after the same turn (a player steers by the course,
    not by the clock)."""
    out = []
    for i, (cmd, *args) in enumerate(plan):
        if cmd not in ("left", "right"):
            out.append((cmd, *args))
            continue
        want = _heading_after(lv.plan[:_turn_index(lv.plan, _turn_count(plan[:i])) + 1], HELIS[0], lv)
        frames = frames_of(args[0])
        best = min((abs(_heading_after(out + [(cmd, (frames + d) / FPS)], heli, lv) - want), d)
                   for d in range(-2, 3))
        out.append((cmd, (frames + best[1]) / FPS - 1e-4))
    return out


def _turn_count(plan):
    return sum(1 for cmd, *_ in plan if cmd in ("left", "right"))


def _turn_index(plan, k):
    """Index in `plan` of its k-th turn (from 0)."""
    seen = -1
    for i, (cmd, *_) in enumerate(plan):
        if cmd in ("left", "right"):
            seen += 1
            if seen == k:
                return i
    raise IndexError(k)


def win_with(lv, heli):
    """Flies the level's course with another helicopter; returns the time of
    its completion, or None when a ring or pad is missed."""
    plan = _true_turns(plan_for(lv, heli), heli, lv)
    f, _ = fly(plan, heli, lv.spawn, lv.heading, FIRST_FRAME, lv.pads)
    if lv.solid and crash_check(type("Probe", (), {"flight": f})(), lv.solid, 0.0) is not None:
        return None, f
    if lv.pads:
        if len(f.contacts) != len(lv.pads):
            return None, f
        return f.contacts[-1][0] + 2.0 + lv.pad_extra, f
    times, after = [], 0.0
    for c, half, yaw in lv.ring_boxes:
        t = first_contact(f, c, half, yaw, after)
        if t is None:
            return None, f
        times.append(t)
        after = t
    if len(times) >= 2 and times[-1] <= times[-2] + 0.6:
        return None, f
    return times[-1] + 0.5 + (2.0 if lv.tutorial else 5.0), f


def every_helicopter(levels):
    print("| level | " + " | ".join("%s: complete (s) / fuel left" % h[0] for h in HELIS) + " |")
    print("|---|" + "---|" * len(HELIS))
    ok = True
    for lv in levels:
        cells = []
        for i, heli in enumerate(HELIS):
            if i == 0:
                end, f = lv.win_time, lv.flight
            else:
                end, f = win_with(lv, heli)
            if end is None:
                ok = False
                cells.append("missed or crashed")
                continue
            fuel = 100 - heli[4] * fuel_ticks(f.starts, end)
            ok = ok and fuel > 0
            cells.append("%.1f / %g" % (end - f.starts[0], round(fuel, 1)))
        print("| %d | %s |" % (lv.n, " | ".join(cells)))
    return ok


# ---------------------------------------------------------------------------
# The managers, the camera rig, the world.


def managers(levels):
    n = len(levels)
    level_paths = [lv.path() for lv in levels]
    spawns, cams = [], []
    for lv in levels:
        pos = lv.world(lv.spawn)
        spawns.append(node("Spawn%d" % lv.n, position=pos, rotation=(0, lv.heading, 0)))
        cam = add(pos, rot_y(lv.heading, CAM_OFFSET))
        cams.append(node("CamSpawn%d" % lv.n, position=cam, rotation=(0, lv.heading, 0)))
    helis = [inst("heli_" + h[0].lower(), name=h[0], active=False) for h in HELIS]
    return [
        node("GameManager", tag="GameController", components=[comp(
            "GameManager", pnLevelComplete="Canvas/pnLevelComplete", pnGamePlay="Canvas/pnGamePlay",
            pnGameOver="Canvas/pnGameOver", pnPause="Canvas/pnPause",
            nextButton="Canvas/pnLevelComplete/btnNext", pnPleaseWait="Canvas/pnPleaseWait",
            levelManager="LevelManager",
            completeRewardText="Canvas/pnLevelComplete/Reward/txtReward",
            gameOverReasonText="Canvas/pnGameOver/txtReason",
            CompleteReward=COMPLETE_REWARD, HeliCam="HeliCam", loadingPanel="Canvas/LoadingPanel")]),
        node("LevelManager", components=[comp(
            "LevelManager", Levels=level_paths, respawnPlayer=False,
            playerSpawns=["HeliManager/SpawnPoints/Spawn%d" % lv.n for lv in levels],
            testLevel=False, testLevelNum=1)],
            children=[lv.root() for lv in levels]),
        node("HeliManager", components=[comp(
            "HeliManager", AllHeli=["HeliManager/Helicopters/" + h[0] for h in HELIS],
            RevivePosition="HeliManager/RevivePosition",
            SpawnPoint=["HeliManager/SpawnPoints/Spawn%d" % lv.n for lv in levels],
            XtargetRot=[lv.heading for lv in levels], HeliCam="HeliCam",
            CamSpawnPoints=["HeliManager/CamSpawnPoints/CamSpawn%d" % lv.n for lv in levels])],
            children=[node("Helicopters", children=helis),
                      node("SpawnPoints", children=spawns),
                      node("CamSpawnPoints", children=cams),
                      node("RevivePosition")]),
        node("UIController", components=[comp(
            "UIController", HeliControlsUI="Canvas/pnGamePlay/HeliControlsUI",
            Throttle="Canvas/pnGamePlay/HeliControlsUI/Throttle",
            UpDownSlider="Canvas/pnGamePlay/HeliControlsUI/UpDownSlider",
            StartEngineBtn="Canvas/pnGamePlay/StartEngineBtn")]),
        node("HeliInputController", components=[comp(
            "HeliInputController", Throttle="Canvas/pnGamePlay/HeliControlsUI/Throttle",
            Up_downHandle="Canvas/pnGamePlay/HeliControlsUI/UpDownSlider")]),
        node("FuelController", components=[comp(
            "FuelController", isVideoAvaialble=True, TotalFuel=100,
            FuelBar="Canvas/pnGamePlay/HUD/Fuel/Fill", FuelPanel="Canvas/FuelPanel",
            FuelBG="Canvas/FuelPanel/FuelBG", CancelRefuelBtn="Canvas/FuelPanel/FuelBG/btnCancel",
            PromptText="Canvas/FuelPanel/FuelBG/PromptText")]),
        node("CoinManager", components=[comp("CoinManager", CoinsText="Canvas/pnGamePlay/HUD/Coins/Text")]),
        node("SoundManager", components=[
            comp("AudioSource", playOnEnable=False),
            comp("SoundManager", Speaker="SoundManager", _pickClip="pick", _blastClip="blast",
                 _btnClickClip="click")]),
        node("PickManager", components=[comp(
            "PickManager", PickedText="Canvas/pnGamePlay/HUD/Counter/Picked",
            PickToWinText="Canvas/pnGamePlay/HUD/Counter/ToWin", Tut="LevelManager/Level1")]),
        node("MissionUI", components=[comp(
            "MissionUI", txtMission="Canvas/pnGamePlay/pnMission/txtMission",
            panelMission="Canvas/pnGamePlay/pnMission", missions=[lv.mission for lv in levels])]),
    ]


def heli_cam():
    arrow = node("GuideArrow", position=(0, 1.6, 7), active=False,
                 components=[comp("LookAtTargetController", smooth=True, damping=6)],
                 children=[part("Shaft", "cylinder", (0, 0, -0.3), (0.18, 0.6, 0.18), [1, 0.85, 0.1, 1],
                                rotation=(90, 0, 0), emissive=True),
                           part("Head", "cone", (0, 0, 0.35), (0.5, 0.6, 0.5), [1, 0.85, 0.1, 1],
                                rotation=(90, 0, 0), emissive=True)])
    return node("HeliCam", components=[
        comp("Camera", fieldOfView=60, nearClip=0.3, farClip=1500),
        comp("FollowTargetCamera", PositionFolowForce=5, RotationFolowForce=5)], children=[arrow])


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
    import random
    rnd = random.Random("look-" + name)
    if height < 16:
        kind = rnd.choice(["brick", "brick", "concrete"])
    elif height < 34:
        kind = rnd.choice(["brick", "concrete", "concrete", "glass"])
    else:
        kind = rnd.choice(["concrete", "glass", "glass"])
    tint = rnd.choice(FACADE_TINTS[kind])
    return {"Mass": {"MeshRenderer": {"texture": kind, "color": rv(tint + (1,))}}}


def dress_blocks(objects):
    """Gives every block of the scene its facade."""
    for o in objects:
        if o.get("template") == "block" and "overrides" not in o:
            o["overrides"] = block_look(o["name"], o["scale"][1])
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


def props(levels, clear, buildings):
    """What makes the map a place, drawn only: parks where the street grid
    leaves a block out, lamps at the crossings, parked cars, units and
    antennas on the roofs, woods around the country levels, piers in the
    harbour. Its own random numbers, so it never moves a solid thing."""
    import random
    rnd = random.Random(9100)
    out = []
    car_colors = [(0.75, 0.12, 0.1), (0.15, 0.3, 0.65), (0.85, 0.85, 0.86), (0.12, 0.12, 0.14),
                  (0.55, 0.57, 0.6), (0.9, 0.7, 0.15), (0.2, 0.45, 0.3)]

    def add_prop(template, name, position, yaw=0.0, scale=None, overrides=None):
        out.append(inst(template, name=name, position=position, rotation=(0, yaw, 0), scale=scale,
                        overrides=overrides))

    def tree(name, x, z, kind=None):
        kind = kind or rnd.choice(["tree", "tree", "pine"])
        add_prop(kind, name, (x, 0, z), rnd.uniform(0, 360), round(rnd.uniform(0.8, 1.35), 2))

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
                    out.append(part("Park%d_%d" % (n, k), "box", (x, 0.07, z), (34, 0.06, 34),
                                    [0.5, 0.54, 0.48, 1], texture="grass", shadow=False))
                    for t in range(4):
                        tx, tz = x + rnd.uniform(-13, 13), z + rnd.uniform(-13, 13)
                        if clear.distance(tx, tz, 12.0) >= 12.0:
                            tree("ParkTree%d_%d_%d" % (n, k, t), tx, tz, "tree")
                    if k % 3 == 0:
                        for side, (fx, fz, yaw) in enumerate([(0, -17, 0), (0, 17, 0)]):
                            add_prop("fence", "Fence%d_%d_%d" % (n, k, side), (x + fx, 0, z + fz), yaw,
                                     (34, 1, 1))
            # Lamps at every other crossing, cars along the kerbs.
            for i in range(-5, 7):
                for j in range(-1, 13):
                    cx, cz = ox + i * STREET_PITCH, oz + j * STREET_PITCH + 30
                    if (i + j) % 2 == 0 and clear.distance(cx + 13.5, cz + 13.5, 14.0) >= 14.0:
                        add_prop("street_light", "Lamp%d_%d_%d" % (n, i, j), (cx + 13.5, 0, cz + 13.5), 225)
                    if rnd.random() < 0.45 and j < 12:
                        # Along the north-south street, between this crossing and the next.
                        px, pz = cx + rnd.choice([-10.2, 10.2]), cz + rnd.uniform(20, 40)
                        if clear.distance(px, pz, 10.0) >= 10.0:
                            color = rnd.choice(car_colors)
                            add_prop("car", "Car%d_%d_%d" % (n, i, j), (px, 0, pz), rnd.choice([0, 180]),
                                     overrides={"Body": {"MeshRenderer": {"color": rv(color + (1,))}}})
        else:
            # Woods: clumps of trees around the level's area, off its route.
            for c in range(10):
                cx, cz = ox + rnd.uniform(-380, 380), oz + rnd.uniform(-250, 750)
                for t in range(rnd.randint(3, 6)):
                    tx, tz = cx + rnd.uniform(-22, 22), cz + rnd.uniform(-22, 22)
                    if clear.distance(tx, tz, 28.0) >= 28.0:
                        tree("Tree%d_%d_%d" % (n, c, t), tx, tz)
    # Roofs: a unit on most blocks, an antenna on the tall ones.
    for b in buildings:
        if b.get("template") != "block":
            continue
        w, h, d = b["scale"]
        x, _, z = b["position"]
        if (b.get("rotation") or [0, 0, 0])[1]:
            continue  # turned blocks keep plain roofs
        if rnd.random() < 0.7 and w >= 14 and d >= 14:
            add_prop("roof_unit", b["name"] + "Unit", (x + w * 0.22, h + 0.02, z - d * 0.18), rnd.choice([0, 90]))
        if h >= 40 and rnd.random() < 0.6:
            add_prop("antenna", b["name"] + "Antenna", (x - w * 0.25, h + 0.02, z + d * 0.25))
    # The harbour: piers from its east shore, boats along them.
    (hx, hz), hw = WATERS[0][1], WATERS[0][2]
    shore = hx + hw / 2
    for k in range(-2, 3):
        z = hz + k * 120
        add_prop("pier", "Pier%d" % (k + 3), (shore - 30, 0, z), 0, (60, 1, 6))
        add_prop("boat", "Boat%d" % (k + 3), (shore - 35, 0, z + 9), 90 + rnd.uniform(-5, 5))
    return out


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


# slot -> builder. A builder takes the slot number (or nothing) and returns
# its Level, built with Level(slot, ...). The slots of LATE_SLOTS come from
# tools/levels_late.py (its LATE dict) when it has them; a slot nobody fills
# gets a stand-in (the ring course rebuilt in that slot's area), so the scene
# always holds LEVEL_COUNT levels and every per-level list as many entries.
LEVEL_BUILDERS = {
    1: level1, 2: level2, 3: level3, 4: level4, 5: level5,
    6: level6, 7: level7, 8: level8, 9: level9, 10: level10,
    11: cage_rescue, 12: boarding, 17: fire_fighter, 18: demolition,
}
LATE_SLOTS = (13, 14, 15, 16, 19, 20)


def stand_in(n):
    lv = level2(n)
    lv.stand_in = True
    return lv


def late_builders():
    try:
        import levels_late
    except ImportError:
        return {}
    late = getattr(levels_late, "LATE", {})
    return {slot: b for slot, b in late.items() if slot in LATE_SLOTS}


def call_builder(builder, n):
    import inspect
    try:
        takes_slot = len(inspect.signature(builder).parameters) > 0
    except (TypeError, ValueError):
        takes_slot = True
    lv = builder(n) if takes_slot else builder()
    if not isinstance(lv, Level) or lv.n != n:
        raise SystemExit("the builder of level %d returned %r, not Level(%d, ...)" % (n, lv, n))
    return lv


def campaign():
    """slot -> builder for every slot 1..LEVEL_COUNT."""
    out = dict(LEVEL_BUILDERS)
    out.update(late_builders())
    for n in range(1, LEVEL_COUNT + 1):
        out.setdefault(n, stand_in)
    return out


def build():
    slots = campaign()
    levels = [call_builder(slots[n], n) for n in range(1, LEVEL_COUNT + 1)]
    objects = [canvas([lv.mission for lv in levels])]
    objects += managers(levels)
    objects += [heli_cam(), world(levels), diagnostics()]
    dress_blocks(objects)
    scene = {"scene": "GamePlay", "objects": objects}
    return scene, levels


def dump(obj, indent=""):
    """JSON with one object key a line, and lists of plain values (vectors,
    colours, paths) on one line when they fit."""
    step = " "
    if isinstance(obj, float) and obj.is_integer():
        obj = int(obj)
    if isinstance(obj, dict):
        if not obj:
            return "{}"
        inner = indent + step
        items = ["%s%s: %s" % (inner, json.dumps(k), dump(v, inner)) for k, v in obj.items()]
        return "{\n" + ",\n".join(items) + "\n" + indent + "}"
    if isinstance(obj, list):
        if all(not isinstance(x, (dict, list)) for x in obj):
            flat = "[" + ", ".join(dump(x) for x in obj) + "]"
            if len(flat) + len(indent) <= 100:
                return flat
        if not obj:
            return "[]"
        inner = indent + step
        return "[\n" + ",\n".join(inner + dump(x, inner) for x in obj) + "\n" + indent + "]"
    return json.dumps(obj, ensure_ascii=False)


def report(levels):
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


# ---------------------------------------------------------------------------
# The campaign's replays (tests/campaign/levelNN.script): a player's session
# per level, from the splash through the menus into the level and its
# reference flight, on the data directory the level before left.

CAMPAIGN_DIR = os.path.join(ROOT, "tests", "campaign")
# The menu road as a player walks it (its frames measured on the headless
# driver): the flight is then played from the frame a scenario plays it from
# (after `load GamePlay`, `frames 2`) plus a shift that is a whole number of
# physics cycles (6 frames = 5 steps), so the helicopter flies exactly the
# reference flight, only later.
# The reward the seeded session pays: CompleteReward is picked at random,
# and with --seed 1 a session that walks the road and flies its level picks
# 500. A level whose session differs (more random draws on the way) names
# its own here; None dumps the reward instead of checking it.
REPLAY_SEED = 1
REPLAY_REWARD = 500
REPLAY_REWARDS = {}


def road(n, heli_clicks=()):
    """Script lines from the first frame to GamePlay's start steps: the
    splash, main menu play, the mode (stunt up to level 10; the rescue mode,
    open once level 11 is, from there on: both play the same levels), level
    button n, the shop (optional clicks there, each a line and a wait), shop
    play, the loading bar."""
    mode = "Canvas/btnStunt" if n <= 10 else "Canvas/btnRescue"
    lines = [
        "wait 1.1", "expect scene MainMenu", "click Canvas/btnPlay", "wait 1.6",
        "expect scene ModeSelection",
        "expect field Canvas/btnRescue:Button.interactable == %s" % ("true" if n > 10 else "false"),
        "click " + mode, "wait 1.6",
        "expect scene LevelSelection", "expect field Canvas/Levels/Level%d:Button.interactable == true" % n,
        "click Canvas/Levels/Level%d" % n, "wait 1.6", "expect scene HeliSelection",
    ]
    # Shop play, clicked after frame 354 + extra + pad, reaches the game in
    # the next frame; GamePlay's start steps run 182 frames after that. The
    # pad makes the shift a whole number of physics cycles.
    extra = sum(frames for _, frames in heli_clicks)
    pad = (-(535 + extra)) % 6
    for i, (line, frames) in enumerate(heli_clicks):
        lines += [line, "frames %d" % (frames + (pad if i == len(heli_clicks) - 1 else 0))]
    if pad and not heli_clicks:
        lines.append("frames %d" % pad)
    lines += ["click @HeliSelection.Next", "wait 2.1", "expect scene Loading", "frames 57",
              "expect scene GamePlay", "expect active LevelManager/Level%d true" % n]
    shift = 535 + extra + pad
    return lines, shift


# The replay that buys a helicopter in the shop (level -> HeliID) and flies
# it; the next replay turns the shop back to the Sparrow.
REPLAY_SHOP = {4: 1}
HELI_PRICES = [0, 1500, 2500, 3500]  # the shop's prices


def replay(lv, coins_before):
    """The replay of level lv as script text, and the coins after it."""
    n = lv.n
    bought = REPLAY_SHOP.get(n)
    heli = bought or 0
    name = HELIS[heli][0]
    clicks = []
    if bought:
        clicks = [("click @HeliSelection.NextHeli", 6)] * bought + [("click @HeliSelection.Buy", 6)]
    elif REPLAY_SHOP.get(n - 1):
        clicks = [("click @HeliSelection.PrevHeli", 6)] * REPLAY_SHOP[n - 1]
    lines = ["# args: --seed %d" % REPLAY_SEED,
             "# Level %d, %s, as a player plays it: from the splash through the menus" % (n, lv.title),
             "# (%s mode, level button %d, the %s%s) into the level, then its" %
             ("stunt" if n <= 10 else "rescue", n, name, " bought in the shop" if bought else ""),
             "# reference flight (tools/gen_gameplay.py --flight %d%s) to the reward." %
             (n, " --heli %d" % heli if heli else ""),
             "# Written by tools/gen_gameplay.py --replays."]
    road_lines, _ = road(n, clicks)
    lines += road_lines
    if bought:
        coins_before -= HELI_PRICES[heli]
        lines += ["expect store Heli%dunlock 1" % heli, "expect store heliID %d" % heli]
    else:
        lines += ["expect store heliID 0"]
    lines += ["expect store coins %d" % coins_before,
              "expect active HeliManager/Helicopters/%s true" % name]
    if heli:
        plan = _true_turns(plan_for(lv, HELIS[heli]), HELIS[heli], lv)
        flight, flown = fly(plan, HELIS[heli], lv.spawn, lv.heading, FIRST_FRAME, lv.pads)
        win_time, _ = win_with(lv, HELIS[heli])
        if win_time is None:
            raise SystemExit("level %d: the %s misses its course" % (n, name))
    else:
        plan, flight, flown, win_time = lv.plan, lv.flight, lv.lines, lv.win_time
    lines += flown
    # Run on to the completion if the flight's last wait ends before it.
    end_frame = FIRST_FRAME + sum(frames_of(a[0]) for c, *a in plan
                                  if c in ("wait", "left", "right", "up", "down"))
    win_frame = int(math.ceil(win_time * FPS)) + 30
    if win_frame > end_frame:
        lines.append("frames %d" % (win_frame - end_frame))
    elif not heli:
        # Held still since the completion: where the flight model left it.
        x, y, z = lv.world(flight.at(end_frame / FPS)[1])
        lines.append("expect near HeliManager/Helicopters/%s %s %s %s 0.05" % (name, r(x), r(y), r(z)))
    unlock = min(n + 1, LEVEL_COUNT)
    fuel_left = 100 - HELIS[heli][4] * fuel_ticks(flight.starts, win_time)
    lines += [
        "expect field GameManager.isCompleted == true",
        "expect active Canvas/pnLevelComplete true",
        "expect event completed_level_%d_of_mode_%d" % (n, 0 if n <= 10 else 1),
        "expect field TolvikHelicopter.isDestroyed == false",
        "expect no log \"Game Over Fun\"",
        "expect active Canvas/FuelPanel false",
        "expect field FuelController.TotalFuel > 15",
        # One tank, never refilled: what the flight burnt, to the tick.
        "expect field FuelController.TotalFuel > %s" % r(fuel_left - 0.01),
        "expect field FuelController.TotalFuel < %s" % r(fuel_left + 0.01),
        "expect store levelUnlock %d" % unlock,
        "expect active Canvas/pnLevelComplete/btnNext %s" % ("true" if n < LEVEL_COUNT else "false"),
    ]
    reward = REPLAY_REWARDS.get(n, REPLAY_REWARD)
    if reward is None:
        lines += ["dump text Canvas/pnLevelComplete/Reward/txtReward", "dump store"]
        coins = None
    else:
        coins = coins_before + reward
        lines += ["expect text Canvas/pnLevelComplete/Reward/txtReward %d" % reward,
                  "expect store coins %d" % coins]
    # The level-end ads (a medium banner and an interstitial 1.5 s after the
    # panel) are watched to the end.
    lines += ["wait 4", "expect log \"HandleAdClosed event received\"", "expect scene GamePlay"]
    return "\n".join(lines) + "\n", coins


def level_buttons():
    """The level numbers that have a button on the level selection screen."""
    path = os.path.join(ROOT, "assets", "scenes", "LevelSelection.json")
    try:
        with open(path) as f:
            data = f.read()
    except OSError:
        return set()
    import re
    return {int(m) for m in re.findall(r'"name": "Level(\d+)"', data)}


def write_replays(levels, upto):
    os.makedirs(CAMPAIGN_DIR, exist_ok=True)
    buttons = level_buttons()
    coins = 0
    for lv in levels[:upto]:
        if lv.n not in buttons:
            print("level %d has no button on the level selection screen yet: replays end at %d"
                  % (lv.n, lv.n - 1))
            return
        text_, coins = replay(lv, coins)
        with open(os.path.join(CAMPAIGN_DIR, "level%02d.script" % lv.n), "w") as f:
            f.write(text_)
        if coins is None:
            print("level %d: reward not known yet; the replays after it are not written" % lv.n)
            return
    print("wrote %d replays in %s" % (len(levels[:upto]), os.path.relpath(CAMPAIGN_DIR, ROOT)))


def main(argv):
    scene, levels = build()
    if "--replays" in argv:
        i = argv.index("--replays")
        upto = int(argv[i + 1]) if i + 1 < len(argv) and argv[i + 1].isdigit() else LEVEL_COUNT
        write_replays(levels, upto)
        return 0
    if "--times" in argv:
        lv = levels[int(argv[argv.index("--times") + 1]) - 1]
        f = lv.flight
        frame = lambda t: int(round(t * FPS))
        print("starts", [(round(t, 4), frame(t)) for t in f.starts])
        print("reaches", [(round(t, 4), frame(t)) for t in f.reaches])
        for k, v in lv.notes.items():
            print(k, v)
        print("complete", round(lv.win_time, 4))
        return 0
    if "--helis" in argv:
        return 0 if every_helicopter(levels) else 1
    if "--flight" in argv:
        lv = levels[int(argv[argv.index("--flight") + 1]) - 1]
        if "--heli" in argv:
            heli = HELIS[int(argv[argv.index("--heli") + 1])]
            plan = _true_turns(plan_for(lv, heli), heli, lv)
            print("\n".join(fly(plan, heli, lv.spawn, lv.heading, FIRST_FRAME, lv.pads)[1]))
        else:
            print("\n".join(lv.lines))
        return 0
    ok = report(levels)
    if "--check" in argv:
        return 0 if ok else 1
    if not ok:
        print("not written: a level does not fly")
        return 1
    with open(SCENE_PATH, "w") as f:
        f.write(dump(scene) + "\n")
    for name, t in templates().items():
        with open(os.path.join(TEMPLATE_DIR, name + ".json"), "w") as f:
            f.write(dump(t) + "\n")
    print("wrote %s and %d templates" % (os.path.relpath(SCENE_PATH, ROOT), len(templates())))
    return 0


if __name__ == "__main__":
    # Run as the module gen_gameplay, the one tools/levels_late.py imports, so
    # both see one set of definitions.
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import gen_gameplay

    sys.exit(gen_gameplay.main(sys.argv[1:]))
