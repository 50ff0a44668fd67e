"""A reference flight as the levels use it: the path the game flew, the
plan's script lines, and the crash zone's overlap tests against the course.
"""

import math

from levelgen.common import FPS, ZONE_CENTER, ZONE_SIZE, add, rot_hp, rot_y, sub

# ---------------------------------------------------------------------------
# A flight as the game flew it (levelgen.gameflight): the pose after every
# physics step (one every 0.02 s of game time, inside 1/60 s frames), and the
# moments the level's checks and layout need.


class Flight:
    def __init__(self):
        self.path = []  # (time, pos, heading) after each physics step
        self.pitches = []  # the pitch after each step (as path)
        self.starts = []  # game times of the engine starts
        self.reaches = []  # game times the start climb ended
        self.contacts = []  # (game time, pad) of each pad reached

    @property
    def heading(self):
        """The heading at the end of the flight."""
        return self.path[-1][2]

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


def script_lines(plan):
    """A plan as script lines: a list of (command, value...) as the scenario
    plays them (see levelgen.course)."""
    lines = []
    for cmd, *args in plan:
        if cmd in ("up", "down"):
            # hold the climb / dive slider for args[0] seconds, at args[1]
            # (default full) of its travel; letting go springs it back to 0
            v = float(args[1]) if len(args) > 1 else 1.0
            v = v if cmd == "up" else -v
            lines += ["drag @UIController.UpDownSlider %s" % fmt(v), "wait %s" % fmt(args[0]),
                      "release @UIController.UpDownSlider"]
        elif cmd == "wait":
            lines.append("wait %s" % fmt(args[0]))
        elif cmd == "start":
            lines.append(args[0] if args else "click @HeliManager.StartEngine")
        elif cmd == "throttle":
            lines.append("slide @UIController.Throttle %s" % fmt(args[0]))
        elif cmd in ("left", "right"):
            # hold the turn button for args[0] seconds
            op = "Rotate_Left" if cmd == "left" else "Rotate_Right"
            lines += ["press @HeliInputController.%s" % op, "wait %s" % fmt(args[0]),
                      "release @HeliInputController.%s" % op]
        elif cmd == "line":
            lines.append(args[0])
        else:
            raise SystemExit("unknown plan command %r" % cmd)
    return lines


def fmt(x):
    """A duration as a script writes it: as given when it is a whole number
    of frames and its text runs those frames, else the shortest time that
    still runs the same frames (91/60 s as "1.51667" would run 92)."""
    if not isinstance(x, float):
        return str(x)
    if abs(x * FPS - round(x * FPS)) < 1e-9 and frames_of(float("%g" % x)) == frames_of(x):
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
