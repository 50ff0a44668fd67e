"""The reference flights: a plan flown through the frame loop, and the
crash zone's overlap tests against the course.
"""

import math

from levelgen.common import (
    CLIMB_SPEED, FPS, MAX_VERTICAL_TILT, START_HEIGHT, STEP, TURN_ON_DELAY, VERTICAL_TILT_SPEED,
    ZONE_CENTER, ZONE_SIZE, add, lerp, rot_hp, rot_y, sub)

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
