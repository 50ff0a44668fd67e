"""Every level flown by every helicopter.
"""

import math

from levelgen.common import FIRST_FRAME, FPS, HELIS, STEP
from levelgen.course import crash_check, fuel_ticks
from levelgen.flight import first_contact, frames_of
from levelgen.gameflight import fly, in_workers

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
    f, _ = fly(plan, heli, lv, lv.pads)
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
    f, _ = fly(plan, heli, lv, lv.pads)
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


def helicopter_row(lv):
    """(whether every helicopter wins the level, the table's row)."""
    ok = True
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
    return ok, "| %d | %s |" % (lv.n, " | ".join(cells))


def every_helicopter(levels, jobs=1):
    """Prints the table of every level flown by every helicopter (`jobs`
    levels at a time); whether they all win."""
    print("| level | " + " | ".join("%s: complete (s) / fuel left" % h[0] for h in HELIS) + " |")
    print("|---|" + "---|" * len(HELIS))
    rows = in_workers(helicopter_row, levels, jobs)
    for _, row in rows:
        print(row)
    return all(ok for ok, _ in rows)
