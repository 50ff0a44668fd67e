"""Levels 13, 14, 15, 16, 19 and 20.
"""

from levelgen.common import (
    CAGE_PARK, FIRST_FRAME, FPS, add, comp, inst, look_euler, node, part, rot_y, rv)
from levelgen.course import (
    ARROW, CLOSE_BRIEFING, Level, block_under_pad, building_boxes, camera_node,
    cutscene_cam, on_ground, pad_at, pad_level_win, ring_contacts, ring_items, start_pad)
from levelgen.flight import first_contact, frames_of
from levelgen.templates import CHECKPOINT_COLUMN

# The survivors of a rooftop rescue wait this far to the right of where the
# cage is set down, and run into it through its door.
VICTIM_START = 10.0
# A Lev12CutsceneMechanism as a pad's next task: 2 s from the contact to the
# task, then 7 s + 0.2 s a survivor + its resetDelay to the start button.
BOARDING_RESET = 2.0
# The bottom of the water tank below the helicopter's origin.
TANK_HANG = 3.3


# ---------------------------------------------------------------------------
# Small tools on top of the generator's


def plan_clock(plan):
    """Game time at the end of a plan, counted from the scene load."""
    frames = FIRST_FRAME
    for cmd, *args in plan:
        if cmd in ("wait", "left", "right", "up", "down"):
            frames += frames_of(args[0])
    return frames / FPS


def wait_until(plan, t, margin=0.0):
    """The wait that brings the plan's clock to game time t + margin."""
    return round(max(t + margin - plan_clock(plan), 0.0) + 1.0 / FPS, 4)


def side_of(lv, t, start, dx, dz=0.0):
    """A ground point beside the path at time t after `start`: dx to the
    right of the helicopter, dz ahead."""
    f = lv.flight
    _, p, h = f.at(start + t)
    return add(on_ground(p), rot_y(h, (dx, 0, dz))), h


def gap(lv, name, t, start, width, size=(14, 44, 18), shift=0.0):
    """Two tall blocks either side of the path at time t after `start`, a
    `width` wide gap between their faces; `shift` moves the gap to the
    right of the path. Returns the blocks' collider boxes."""
    boxes = []
    w = size[0]
    for side, sign in (("L", -1), ("R", 1)):
        p, h = side_of(lv, t, start, shift + sign * (width / 2 + w / 2))
        lv.children.append(inst("block", name="%s%s" % (name, side), position=p, rotation=(0, h, 0),
                                  scale=size))
        boxes += building_boxes("block", p, h, size)
    return boxes


def bridge(lv, name, t, start, width, clearance=6.0, size=(14, 40, 14)):
    """A gap with a sky bridge over it: two towers either side of the path
    at time t and a bridge between them, its underside `clearance` above
    the helicopter there. Returns the collider boxes."""
    boxes = gap(lv, name, t, start, width, size)
    _, p, h = lv.flight.at(start + t)
    bottom = p[1] + clearance
    span = (width + 2 * size[0], 4.0, 8.0)
    base = on_ground(p)
    lv.children.append(node(name + "Bridge", tag="Building", position=(base[0], bottom, base[2]),
                              rotation=(0, h, 0), components=[
                                  comp("BoxCollider", center=[0, span[1] / 2, 0], size=rv(span))],
                              children=[part("Deck", "box", (0, span[1] / 2, 0), span, [0.55, 0.57, 0.6, 1]),
                                        part("Glass", "box", (0, span[1] / 2, 0),
                                               (span[0] + 0.02, 1.4, span[2] + 0.02),
                                               [0.25, 0.4, 0.55, 1])]))
    boxes.append(((base[0], bottom + span[1] / 2, base[2]), tuple(x / 2 for x in span), h))
    return boxes


def tower(lv, name, t, start, dx, dz=0.0, size=(16, 36, 16)):
    """One block standing beside the path (the city along a route)."""
    p, h = side_of(lv, t, start, dx, dz)
    lv.children.append(inst("block", name=name, position=p, rotation=(0, h, 0), scale=size))
    return building_boxes("block", p, h, size)


# Hills: a dome drawn as a flattened sphere, solid as a few stacked boxes
# that stay inside it (a wing tip over the drawn slope never crashes); the
# route must keep clear of the drawn dome itself.
GRASS = [0.34, 0.5, 0.27, 1]
ROCK = [0.52, 0.47, 0.4, 1]
HILL_SLABS = ((0.0, 0.4), (0.4, 0.7), (0.7, 0.9))  # of the height
HILL_CLEARANCE = 1.5


def hill(lv, name, center, radius, height, color=GRASS):
    """A dome hill standing at local `center` (its y is the foot's)."""
    x, y0, z = center
    kids = [part("Dome", "sphere", (0, 0, 0), (2 * radius, 2 * height, 2 * radius), color)]
    boxes = []
    for i, (a, b) in enumerate(HILL_SLABS):
        half = radius * (1 - b * b) ** 0.5 / 2 ** 0.5
        c, hh = (a + b) / 2 * height, (b - a) / 2 * height
        kids.append(node("Solid%d" % (i + 1), tag="Ground", position=(0, c, 0),
                           components=[comp("BoxCollider", size=rv((2 * half, 2 * hh, 2 * half)))]))
        boxes.append(((x, y0 + c, z), (half, hh, half), 0.0))
    lv.children.append(node(name, position=center, children=kids))
    lv.domes.append((center, radius, height))
    lv.keep_clear.append((x, z))
    return boxes


def mesa(lv, name, center, radius, height):
    """A flat-topped hill: a rock table on a grassy foot; its top is level
    at `height` above the foot, for a pad."""
    x, y0, z = center
    half = radius / 2 ** 0.5
    lv.children.append(node(name, position=center, children=[
        part("Table", "cylinder", (0, height / 2, 0), (2 * radius, height, 2 * radius), ROCK),
        part("Top", "cylinder", (0, height - 0.05, 0), (2 * radius - 0.4, 0.12, 2 * radius - 0.4), GRASS),
        node("Solid", tag="Ground", position=(0, height / 2, 0),
               components=[comp("BoxCollider", size=rv((2 * half, height, 2 * half)))])]))
    boxes = [((x, y0 + height / 2, z), (half, height / 2, half), 0.0)]
    foot = hill(lv, name + "Foot", center, radius * 1.5, height * 0.75)
    lv.cylinders.append((center, radius, height))
    return boxes + foot


def table_pad(lv, name, t, start, table, top, **fields):
    """A landing pad in the middle of a table hill's top, met by the route
    at time t after `start`."""
    pad, sim = pad_at(lv, name, t, start, on=top, **fields)
    pad["position"] = rv((table[0], top, table[2]))
    sim["center"] = (table[0], sim["center"][1], table[2])
    sim["park"] = (table[0], sim["park"][1], table[2])
    return pad, sim


def _zone_corners(zone):
    c, half, axes = zone
    out = []
    for sx in (-1, 1):
        for sy in (-1, 1):
            for sz in (-1, 1):
                out.append(tuple(c[k] + sx * half[0] * axes[0][k] + sy * half[1] * axes[1][k]
                                 + sz * half[2] * axes[2][k] for k in range(3)))
    return out


def terrain_check(lv, after=0.0, until=None, hang=0.0):
    """The first time the crash zone, or what hangs `hang` below the
    helicopter (the tank, the cage), comes within HILL_CLEARANCE of a drawn
    hill (dome or table) between `after` and `until`, or None."""
    for t, zone in lv.flight.zones(after):
        if until is not None and t > until:
            break
        points = _zone_corners(zone)
        if hang:
            pos = lv.flight.at(t)[1]
            points.append((pos[0], pos[1] - hang, pos[2]))
        for p in points:
            for (x, y0, z), r, h in lv.domes:
                d2 = ((p[0] - x) ** 2 + (p[2] - z) ** 2) / (r * r)
                if d2 < 1 and p[1] - y0 < h * (1 - d2) ** 0.5 + HILL_CLEARANCE:
                    return t
            for (x, y0, z), r, h in lv.cylinders:
                if (p[0] - x) ** 2 + (p[2] - z) ** 2 < r * r and p[1] - y0 < h + HILL_CLEARANCE:
                    return t
    return None


def checkpoints(lv, times, start):
    """A checkpoint where the route is at each time: standing on the ground,
    or lifted so the route passes through the middle of its column when it
    flies higher than the column reaches."""
    f = lv.flight
    items, columns = [], []
    for i, t in enumerate(times):
        c = f.zone_center(start + t)
        base = 0.0 if c[1] < CHECKPOINT_COLUMN[1] - 10 else c[1] - CHECKPOINT_COLUMN[1] / 2
        h = f.at(start + t)[2]
        items.append(inst("checkpoint", name="CP%d" % (i + 1), position=(c[0], base, c[2]),
                            rotation=(0, h, 0)))
        columns.append(((c[0], base + CHECKPOINT_COLUMN[1] / 2, c[2]),
                        tuple(x / 2 for x in CHECKPOINT_COLUMN), h))
    lv.children.append(node("Checkpoints", children=items))
    return ["%s/Checkpoints/CP%d" % (lv.path(), i + 1) for i in range(len(times))], columns


def checkpoints_passed(lv, columns):
    after = 0.0
    times = []
    for i, (c, half, yaw) in enumerate(columns):
        t = first_contact(lv.flight, c, half, yaw, after)
        lv.check(t is not None, "checkpoint %d is passed" % (i + 1))
        if t is None:
            return None
        times.append(t)
        after = t
    return times


def win_by_pads(lv, pads, boxes, start):
    """The generator's pad level end (the last pad completes it 2 s after
    the contact), checking too that the pads are met in their order: a pad
    of a later stage is armed in the flight model all along."""
    pad_level_win(lv, pads, boxes, start)
    met = [c[1]["name"] for c in lv.flight.contacts]
    lv.check(met == [p["name"] for p in pads], "the pads are met in order (%s)" % ", ".join(met))


def cutscene_task(name, message, dest, reset=2.0):
    """A briefing between two flights: shown by a pad as its next task, it
    types the message, fades, offers the start button and shows `dest`."""
    return node(name, active=False, components=[comp(
        "CutsceneMechanism", message=message, resetDelay=reset, DestPoint=dest)])


def opening(lv, message, dest, cage=False, tank=False):
    """The level's opening: the flight camera set aside for a briefing
    cutscene that ends showing `dest`; optionally the cage or water tank
    fitted (under the fade after the start climb)."""
    lv.children.append(node("Cutscene", active=False, components=[comp(
        "CutsceneMechanism", resetDelay=2, DestPoint=dest, message=message)],
        children=[cutscene_cam(lv, (0, 3, 0))]))
    start = comp("LevelStartMechanism", Cutscene=lv.path() + "/Cutscene")
    if cage:
        start["isAttachCage"] = True
    if tank:
        start["isAttachWaterTank"] = True
    return start


# ---------------------------------------------------------------------------
# 13: a rooftop rescue with the cage


def level13(n=13):
    lv = Level(n, "Rooftop rescue",
                 "Take the rescue cage to the office roof, wait for the workers to board, "
                 "then fly them to the hospital.", heading=-45.0)
    start_pad(lv)
    first = [CLOSE_BRIEFING, ("wait", 9.5), ("start",), ("wait", 9.5), ("throttle", 1), ("wait", 4),
             ("left", 0.81), ("wait", 5), ("right", 1.62), ("wait", 4), ("left", 0.81), ("wait", 9)]
    lv.plan = first
    f = lv.fly()
    s = f.starts[0]
    lv.check(s + 9.5 >= f.reaches[0] + 3.0, "the throttle is moved once the cage fade has cleared")
    roof_h = 9.0
    pad_a, sim_a = pad_at(lv, "RoofPad", 30.0, s, on=roof_h, park_height=CAGE_PARK, active=False,
                            complete=False, next_task=lv.path() + "/Boarding")
    boxes = block_under_pad(lv, "Offices", sim_a, (32, roof_h, 32))
    lv.children.append(pad_a)
    f = lv.fly(pads=[sim_a])
    contact = f.contacts[0][0] if f.contacts else 0.0
    # The second flight starts once the workers are aboard and the fade
    # after the boarding has cleared.
    ready = contact + 2.0 + 7.0 + 0.2 * 3 + BOARDING_RESET
    lv.plan = first[:-1] + [("wait", wait_until(first[:-1], ready, 1.0)), ("start",), ("wait", 7.5),
                            ("throttle", 1), ("wait", 3), ("right", 1.62), ("wait", 4), ("left", 0.81),
                            ("wait", 12)]
    f = lv.fly(pads=[sim_a])
    s2 = f.starts[1]
    lv.check(s2 >= ready + 0.5, "the second start comes after the boarding and its fade")
    lv.check(s2 + 7.5 >= f.reaches[1] + 3.0, "the throttle is moved once the second fade has cleared")
    pad_b, sim_b = pad_at(lv, "HospitalPad", 24.0, s2, park_height=CAGE_PARK, active=False)
    hosp = add(on_ground(sim_b["center"]), rot_y(sim_b["yaw"], (0, 0, 30)))
    lv.children.append(inst("block", name="Hospital", position=hosp, rotation=(0, sim_b["yaw"], 0),
                              scale=(30, 16, 20)))
    boxes += building_boxes("block", hosp, sim_b["yaw"], (30, 16, 20))
    # The workers on the roof, side by side to the right of the parked cage,
    # facing its door.
    park, h = sim_a["park"], sim_a["park_heading"]
    roof = (park[0], roof_h, park[2])
    workers = []
    for i, dz in enumerate((-0.7, 0.0, 0.7)):
        p = add(roof, rot_y(h, (VICTIM_START, 0, dz)))
        workers.append(inst("victim", name="Worker%d" % (i + 1), position=p, rotation=(0, h - 90, 0)))
    lv.children.append(node("Workers", children=workers))
    cam = add(park, rot_y(h, (16, 0.7, -10)))
    look = add(park, rot_y(h, (2, -2.8, 0)))
    lv.children += [pad_b, node("Boarding", active=False, components=[comp(
        "Lev12CutsceneMechanism", resetDelay=BOARDING_RESET, DestPoint=lv.path() + "/HospitalPad",
        message="All three are aboard. Fly them to the hospital landing zone.",
        Victims=["%s/Workers/Worker%d" % (lv.path(), i + 1) for i in range(3)])],
        children=[camera_node("BoardingCam", cam, look, active=True)])]
    # The city around the route: towers beside the first leg and the roof.
    boxes += tower(lv, "TowerA", 5.0, s, -24, size=(16, 40, 16))
    boxes += tower(lv, "TowerB", 12.0, s, 26, size=(18, 34, 18))
    boxes += tower(lv, "TowerC", 20.0, s, -26, size=(16, 46, 16))
    boxes += tower(lv, "TowerD", 8.0, s2, 26, size=(16, 30, 16))
    lv.components = [opening(lv, "Office fire alarm! Workers are stranded on the roof. Your rescue cage is "
                             "fitted: fly to the office roof.", lv.path() + "/RoofPad", cage=True)]
    lv.solid += boxes
    win_by_pads(lv, [sim_a, sim_b], boxes, s)
    lv.keep_clear += [(sim_a["center"][0], sim_a["center"][2]), (sim_b["center"][0], sim_b["center"][2]),
                      (hosp[0], hosp[2])]
    lv.notes["boarding ready"] = ready
    return lv


# ---------------------------------------------------------------------------
# 15: a courier run threaded between tall blocks, in two stages


def level15(n=15):
    lv = Level(n, "Courier",
                 "Thread the rings between the towers to the depot roof, pick up the parcel, "
                 "then land it on the clinic roof.", heading=60.0)
    start_pad(lv)
    first = [CLOSE_BRIEFING, ("wait", 0.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 5),
             ("right", 0.81), ("wait", 3), ("left", 1.62), ("wait", 3), ("right", 0.81), ("wait", 8)]
    lv.plan = first
    f = lv.fly()
    s = f.starts[0]
    roof_h = 11.0
    pad_a, sim_a = pad_at(lv, "DepotPad", 26.0, s, on=roof_h, complete=False,
                            next_task=lv.path() + "/Stage2")
    boxes = block_under_pad(lv, "Depot", sim_a, (28, roof_h, 28))
    lv.children.append(pad_a)
    f = lv.fly(pads=[sim_a])
    contact = f.contacts[0][0] if f.contacts else 0.0
    # The briefing after the depot: 2 s to the task, 8 s to the start button.
    ready = contact + 2.0 + 8.0
    lv.plan = first[:-1] + [("wait", wait_until(first[:-1], ready, 1.0)), ("start",), ("wait", 7.5),
                            ("throttle", 1), ("wait", 3.5), ("left", 1.62), ("wait", 3), ("right", 0.81),
                            ("wait", 3), ("right", 0.81), ("wait", 9)]
    f = lv.fly(pads=[sim_a])
    s2 = f.starts[1]
    lv.check(s2 >= ready + 0.5, "the second start comes after the depot briefing")
    # Stage one: three rings, each in a gap between two towers.
    t1 = [12.0, 15.9, 20.9]
    rings1, rb1 = ring_items(lv, t1, s)
    for i, t in enumerate(t1):
        boxes += gap(lv, "Gap%d" % (i + 1), t, s, 10.0, size=(14, 40 + 4 * i, 16))
    # Stage two, shown by the depot's briefing: three more gaps, then the
    # landing ring onto the clinic's roof.
    t2 = [9.0, 13.6, 18.6]
    t_pad = 23.0
    rings2, rb2 = ring_items(lv, t2 + [t_pad - LANDING_GATE], s2, name="Rings2")
    stage2 = lv.children[-1]
    stage2["active"] = False
    for i, t in enumerate(t2):
        boxes += gap(lv, "Gap%d" % (i + 4), t, s2, 11.0, size=(14, 46, 16))
    roof_b = 10.0
    pad_b, sim_b = pad_at(lv, "ClinicPad", t_pad, s2, on=roof_b)
    boxes += block_under_pad(lv, "Clinic", sim_b, (26, roof_b, 26))
    finish = landing_view(lv, sim_b)
    # The briefing at the depot shows the second stage's rings and the
    # clinic pad together.
    stage2["children"].append(pad_b)
    lv.children.append(cutscene_task("Stage2", "Parcel aboard! Thread the last gaps and land "
                                     "through the ring on the clinic roof.", lv.path() + "/Rings2"))
    lv.components = [comp("PickableCounter", FinishTarget=finish, Pickables=rings1 + rings2)]
    lv.solid += boxes
    win_by_pads(lv, [sim_a, sim_b], boxes, s)
    picks = landing_ring(lv, rb1 + rb2)
    if picks:
        lv.check(picks[2] < contact, "the first stage's rings come before the depot")
    lv.keep_clear.append((sim_a["center"][0], sim_a["center"][2]))
    lv.notes["picks"] = picks
    lv.notes["depot contact"] = contact
    return lv


# ---------------------------------------------------------------------------
# 16: the water tank's first run, the warm-up for the fire fighter


def level16(n=16):
    lv = Level(n, "Water run",
                 "Dip the water tank in the reservoir, then carry it to the fire marker over the "
                 "burning timber yard.")
    start_pad(lv)
    first = [CLOSE_BRIEFING, ("wait", 9.5), ("start",), ("wait", 9.5), ("throttle", 1), ("wait", 5),
             ("left", 1.08), ("wait", 6), ("right", 1.08), ("wait", 8)]
    lv.plan = first
    f = lv.fly()
    s = f.starts[0]
    lv.check(s + 9.5 >= f.reaches[0] + 3.0, "the throttle is moved once the tank fade has cleared")
    # The reservoir: the pad's column stands in the pond, the deck left out;
    # the helicopter is set down low over the water with the bucket dipped.
    t_pond = 24.0
    pond = on_ground(f.zone_center(s + t_pond))
    dip = (pond[0], 3.6, pond[2])
    pad_a, sim_a = pad_at(lv, "Reservoir", t_pond, s, complete=False, next_task=lv.path() + "/Refill",
                            active=False, park=dip)
    pad_a["overrides"]["Deck"] = {"active": False}
    lv.children += [pad_a, node("Pond", position=pond, children=[
        part("Water", "cylinder", (0, 0.03, 0), (46, 0.06, 46), [0.15, 0.4, 0.75, 1]),
        part("Bank", "cylinder", (0, 0.01, 0), (52, 0.02, 52), [0.55, 0.5, 0.38, 1])])]
    f = lv.fly(pads=[sim_a])
    contact = f.contacts[0][0] if f.contacts else 0.0
    ready = contact + 2.0 + 8.0
    lv.plan = first[:-1] + [("wait", wait_until(first[:-1], ready, 1.0)), ("start",), ("wait", 9.5),
                            ("throttle", 1), ("wait", 4), ("right", 1.62), ("wait", 1.5), ("up", 1.6),
                            ("wait", 1.2), ("down", 1.6), ("wait", 1), ("left", 0.81), ("wait", 12)]
    f = lv.fly(pads=[sim_a])
    s2 = f.starts[1]
    lv.check(s2 >= ready + 0.5, "the second start comes after the reservoir briefing")
    lv.check(s2 + 9.5 >= f.reaches[1] + 3.0, "the throttle is moved once the second fade has cleared")
    # The timber yard: a low shed burning beside the route; the fire marker's
    # column is on the route and sets the helicopter down over the flames.
    t_fire = 26.0
    _, p, h = f.at(s2 + t_fire)
    shed = add(on_ground(p), rot_y(h, (28, 0, 6)))
    size = (24, 10, 18)
    roof = (shed[0], size[1], shed[2])
    pad_b, sim_b = pad_at(lv, "FireZone", t_fire, s2, active=False, park=(roof[0], roof[1] + 9.0, roof[2]))
    pad_b["overrides"]["Deck"] = {"active": False}
    boxes = building_boxes("block", shed, h, size)
    lv.children += [
        inst("block", name="TimberShed", position=shed, rotation=(0, h, 0), scale=size),
        inst("fire", name="Fire", position=add(roof, (0, 0.2, 0))),
        pad_b,
        cutscene_task("Refill", "Tank full! The timber yard is burning: carry the water to the "
                                    "fire marker.", lv.path() + "/FireZone"),
    ]
    # The levee between the reservoir and the yard, climbed over on the way.
    lv.domes, lv.cylinders = [], []
    boxes += hill(lv, "Levee", side_of(lv, 19.2, s2, 0)[0], 34, 18)
    boxes += tower(lv, "SiloA", 10.0, s2, -22, size=(12, 26, 12))
    boxes += tower(lv, "SiloB", 14.0, s, 24, size=(12, 22, 12))
    lv.components = [opening(lv, "Dry season! Your water tank is fitted. Fill it at the reservoir first.",
                             lv.path() + "/Reservoir", tank=True)]
    lv.solid += boxes
    win_by_pads(lv, [sim_a, sim_b], boxes, s)
    contacts = [c[0] for c in lv.flight.contacts]
    hit = terrain_check(lv, s, contacts[-1] if contacts else None, hang=TANK_HANG)
    lv.check(hit is None, "the route and the tank keep clear of the levee (close at %s)" % hit)
    lv.keep_clear += [(pond[0], pond[2]), (sim_b["center"][0], sim_b["center"][2]), (shed[0], shed[2])]
    return lv


# ---------------------------------------------------------------------------
# 14: a climb over the hills, checkpoint to checkpoint, to a hilltop pad


def level14(n=14):
    lv = Level(n, "Hill climb",
                 "Follow the arrow over and between the hills through every checkpoint, then land "
                 "on the pad on the hilltop.", heading=45.0)
    lv.domes, lv.cylinders = [], []
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 9.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 3),
               ("up", 1.5), ("wait", 3), ("right", 0.81), ("down", 1.0), ("wait", 2), ("left", 1.62),
               ("up", 1.2), ("wait", 3), ("right", 0.81), ("wait", 1), ("down", 0.8), ("wait", 2),
               ("up", 2.0), ("wait", 1.5), ("right", 1.62), ("down", 1.4), ("wait", 2.5), ("up", 1.6),
               ("wait", 8)]
    f = lv.fly()
    s = f.starts[0]
    lv.check(s >= 9.0, "the start comes after the briefing cutscene and its fade")
    boxes = []

    def at(t, dx=0.0):
        # the ground under the route at time t, or dx to its right
        return side_of(lv, t, s, dx)[0]

    # Over the first hill, between two, over a ridge, between two more, over
    # a crest, between the last two and up to the table hill.
    boxes += hill(lv, "Hill1", at(14.5), 42, 16)
    boxes += hill(lv, "Hill2", at(18, -36), 28, 30)
    boxes += hill(lv, "Hill3", at(18, 36), 30, 26)
    boxes += hill(lv, "Ridge", at(23.5), 40, 18)
    boxes += hill(lv, "Hill5", at(28.5, -34), 26, 32)
    boxes += hill(lv, "Hill6", at(28.5, 34), 28, 28)
    boxes += hill(lv, "Crest", at(33.5), 30, 24)
    boxes += hill(lv, "Hill7", at(37.75, -34), 28, 38)
    boxes += hill(lv, "Hill8", at(37.75, 34), 26, 34)
    t_table = 44.0
    table = at(t_table)
    top = 27.0
    boxes += mesa(lv, "TableHill", table, 24, top)
    cps, columns = checkpoints(lv, [13.5, 18.5, 23.5, 28.5, 37.75], s)
    # The pad is in sight from the start, the goal on the hilltop.
    pad, sim = table_pad(lv, "HilltopPad", t_table, s, table, top)
    lv.children.append(pad)
    lv.components = [
        opening(lv, "Climb over the hills: follow the arrow through every checkpoint to the hilltop.",
                ARROW),
        comp("CheckpointController", CheckpointsList=cps, Arrow=ARROW),
    ]
    lv.solid += boxes
    win_by_pads(lv, [sim], boxes, s)
    passed = checkpoints_passed(lv, columns)
    if passed and lv.pads and lv.flight.contacts:
        lv.check(passed[-1] < lv.flight.contacts[0][0], "the checkpoints come before the hilltop pad")
    landed = lv.flight.contacts[-1][0] if lv.flight.contacts else None
    hit = terrain_check(lv, s, landed)
    lv.check(hit is None, "the route keeps clear of the drawn hills (close at %s)" % hit)
    lv.notes["checkpoints"] = passed
    lv.keep_clear.append((sim["center"][0], sim["center"][2]))
    return lv


# ---------------------------------------------------------------------------
# 19: the long course, rings high and low, gaps and a bridge, and a landing


LANDING_GATE = 0.6  # the landing ring this long before the route meets the pad's centre


def landing_view(lv, sim, back=(18, 12, -26)):
    """Where the camera goes when the last ring is counted: beside the pad,
    looking at it (the pad has set the helicopter down by then)."""
    c = on_ground(sim["center"], sim["park"][1])
    p = add(c, rot_y(sim["yaw"], back))
    lv.children.append(node("FinishPoint", position=p, rotation=look_euler(p, c), active=False))
    return lv.path() + "/FinishPoint"


def landing_ring(lv, boxes):
    """The last ring is the landing gate: it hangs on the route just before
    the pad's column, so the pad takes the helicopter a moment after the
    ring is counted and completes the level first."""
    picks = ring_contacts(lv, boxes)
    contact = lv.flight.contacts[-1][0] if lv.flight.contacts else None
    if picks and contact is not None:
        lv.check(picks[-1] <= contact, "the landing ring comes before the pad")
        lv.check(contact < picks[-1] + 0.5, "the pad takes the helicopter before the last ring counts")
    return picks


def level19(n=19):
    lv = Level(n, "High and low",
                 "A long course: climb and dive through every ring, thread the gaps, pass under the "
                 "bridges and land through the last ring.", heading=30.0)
    start_pad(lv)
    lv.plan = [CLOSE_BRIEFING, ("wait", 0.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 4),
               ("up", 1.5), ("wait", 1.5), ("down", 1.5), ("wait", 1.5), ("right", 1.62), ("wait", 1),
               ("up", 2.0), ("wait", 1.5), ("left", 1.62), ("down", 1.3), ("wait", 2), ("left", 0.81),
               ("wait", 1), ("up", 1.0), ("wait", 2), ("right", 0.81), ("down", 1.2), ("wait", 2.5),
               ("right", 1.62), ("wait", 1.5), ("up", 1.8), ("wait", 2.5), ("down", 1.8), ("wait", 1.5),
               ("left", 1.62), ("wait", 0.8), ("right", 2.75), ("wait", 1), ("up", 1.2), ("wait", 1.5),
               ("down", 1.2), ("wait", 1.5), ("right", 1.62), ("wait", 1), ("up", 1.0), ("wait", 1.5),
               ("down", 1.4), ("wait", 2), ("left", 0.81), ("wait", 1), ("down", 0.5), ("wait", 8)]
    f = lv.fly()
    s = f.starts[0]
    t_pad = 73.5
    times = [12.5, 14.5, 16.75, 19.75, 23.5, 28.0, 32.5, 37.0, 41.5, 44.5, 47.3, 51.0, 54.75, 57.25, 59.8,
             62.75, 65.25, 68.0, t_pad - LANDING_GATE]
    boxes = []
    boxes += gap(lv, "Gap1", 14.5, s, 11.0, size=(14, 48, 16))
    boxes += bridge(lv, "Under", 16.75, s, 12.0)
    boxes += gap(lv, "Gap2", 19.75, s, 10.0, size=(14, 40, 16))
    roof = tower(lv, "Roof", 23.5, s, 0, size=(24, 20, 24))
    boxes += roof
    boxes += gap(lv, "Gap3", 28.0, s, 10.0, size=(14, 44, 16))
    boxes += gap(lv, "Gap4", 37.0, s, 9.0, size=(14, 40, 16))
    boxes += bridge(lv, "Under2", 47.3, s, 14.0, clearance=7.5)
    boxes += gap(lv, "Gap5", 54.75, s, 13.0, size=(14, 42, 16))
    boxes += tower(lv, "Roof2", 57.25, s, 0, size=(22, 18, 22))
    boxes += bridge(lv, "Under3", 59.8, s, 13.0, clearance=7.5)
    boxes += gap(lv, "Gap6", 62.75, s, 10.0, size=(14, 46, 16))
    boxes += gap(lv, "Gap7", 68.0, s, 9.0, size=(14, 40, 16))
    rings, rboxes = ring_items(lv, times, s)
    pad, sim = pad_at(lv, "LandingPad", t_pad, s)
    lv.children.append(pad)
    finish = landing_view(lv, sim)
    lv.components = [comp("PickableCounter", FinishTarget=finish, Pickables=rings)]
    lv.solid += boxes
    win_by_pads(lv, [sim], boxes, s)
    picks = landing_ring(lv, rboxes)
    lv.notes["picks"] = picks
    lv.keep_clear.append((sim["center"][0], sim["center"][2]))
    return lv


# ---------------------------------------------------------------------------
# 20: the finale, over the hills by the checkpoints to a table hill, then
# down into the city through gaps and under bridges to a landing


def level20(n=20):
    lv = Level(n, "Final run",
                 "The last run: follow the arrow over the hills to the table hill, then dive into "
                 "the city, thread every ring and land through the last one.", heading=-90.0)
    lv.domes, lv.cylinders = [], []
    start_pad(lv)
    first = [CLOSE_BRIEFING, ("wait", 9.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 3),
             ("up", 1.5), ("wait", 2), ("right", 0.81), ("down", 1.2), ("wait", 1.5), ("left", 0.81),
             ("up", 1.6), ("wait", 1.5), ("right", 1.62), ("wait", 1), ("down", 1.0), ("wait", 2),
             ("up", 2.2), ("wait", 1.5), ("right", 1.62), ("down", 1.0), ("wait", 1.5), ("up", 1.0),
             ("wait", 6)]
    lv.plan = first
    f = lv.fly()
    s = f.starts[0]
    lv.check(s >= 9.0, "the start comes after the briefing cutscene and its fade")
    boxes = []

    def at(t, dx=0.0):
        # the ground under the route at time t, or dx to its right
        return side_of(lv, t, s, dx)[0]

    # Stage one: over a hill, between two, over another, between two more,
    # a climb, over the ridge and up to the table hill.
    boxes += hill(lv, "Hill1", at(13.5), 36, 15)
    boxes += hill(lv, "Hill2", at(17, -34), 28, 30)
    boxes += hill(lv, "Hill3", at(17, 34), 28, 26)
    boxes += hill(lv, "Hill4", at(21.5), 32, 17)
    boxes += hill(lv, "Hill5", at(26.5, -32), 26, 34)
    boxes += hill(lv, "Hill6", at(26.5, 32), 28, 30)
    boxes += hill(lv, "Ridge", at(33.5), 30, 20)
    t_mesa = 40.0
    table = at(t_mesa)
    top = 26.0
    boxes += mesa(lv, "TableHill", table, 22, top)
    cps, columns = checkpoints(lv, [17.0, 26.5, 30.0, 35.5], s)
    pad_a, sim_a = table_pad(lv, "TablePad", t_mesa, s, table, top, complete=False,
                             next_task=lv.path() + "/Stage2")
    lv.children.append(pad_a)
    f = lv.fly(pads=[sim_a])
    contact = f.contacts[0][0] if f.contacts else 0.0
    ready = contact + 2.0 + 8.0
    lv.plan = first[:-1] + [
        ("wait", wait_until(first[:-1], ready, 1.0)), ("start",), ("wait", 4.5), ("throttle", 1), ("wait", 1.5),
        ("down", 1.3), ("wait", 1), ("right", 1.62), ("wait", 1), ("up", 1.2), ("wait", 1.5), ("down", 1.2),
        ("wait", 1.5), ("left", 0.81), ("wait", 1), ("up", 1.5), ("wait", 1.5), ("right", 0.81), ("down", 1.6),
        ("wait", 1.5), ("right", 0.81), ("wait", 1), ("up", 1), ("wait", 1.5), ("right", 0.81), ("down", 1.0),
        ("wait", 2), ("up", 1.2), ("wait", 1.5), ("down", 1.2), ("wait", 2), ("left", 0.81), ("wait", 1.5),
        ("up", 1.0), ("wait", 1.5), ("right", 0.81), ("down", 1.3), ("wait", 8)]
    f = lv.fly(pads=[sim_a])
    s2 = f.starts[1]
    lv.check(s2 >= ready + 0.5, "the second start comes after the table hill briefing")
    lv.check(s2 + 4.5 >= f.reaches[1] + 1.0, "the throttle is moved once the controls are back")
    # Stage two, in the city below.
    t2 = [10.5, 13.5, 15.6, 18.0, 20.5, 23.5, 26.75, 29.0, 32.5, 35.5, 38.5, 41.0, 43.25]
    t_pad = 48.5
    rings, rboxes = ring_items(lv, t2 + [t_pad - LANDING_GATE], s2, name="Rings")
    stage2 = lv.children[-1]
    stage2["active"] = False
    boxes += gap(lv, "Gap1", 10.5, s2, 11.0, size=(14, 40, 16))
    boxes += tower(lv, "Roof1", 13.5, s2, 0, size=(20, 16, 20))
    boxes += bridge(lv, "Under1", 15.6, s2, 11.0)
    boxes += gap(lv, "Gap2", 18.0, s2, 10.0, size=(14, 44, 16))
    boxes += tower(lv, "Roof2", 20.5, s2, 0, size=(20, 19, 20))
    boxes += gap(lv, "Gap3", 23.5, s2, 11.0, size=(14, 42, 16))
    boxes += gap(lv, "Gap4", 26.75, s2, 13.0, size=(14, 40, 16))
    boxes += bridge(lv, "Under2", 32.5, s2, 13.0, clearance=7.5)
    boxes += tower(lv, "Roof3", 35.5, s2, 0, size=(20, 17, 20))
    boxes += gap(lv, "Gap5", 38.5, s2, 10.0, size=(14, 46, 16))
    boxes += gap(lv, "Gap6", 41.0, s2, 10.0, size=(14, 38, 16))
    pad_b, sim_b = pad_at(lv, "FinalPad", t_pad, s2)
    stage2["children"].append(pad_b)
    finish = landing_view(lv, sim_b)
    lv.children.append(cutscene_task("Stage2", "Now down into the city: thread every ring and land "
                                     "through the last one.", lv.path() + "/Rings"))
    lv.components = [
        opening(lv, "The final run! Follow the arrow over the hills to the table hill.", ARROW),
        comp("CheckpointController", CheckpointsList=cps, Arrow=ARROW),
        comp("PickableCounter", FinishTarget=finish, Pickables=rings),
    ]
    lv.solid += boxes
    win_by_pads(lv, [sim_a, sim_b], boxes, s)
    passed = checkpoints_passed(lv, columns)
    if passed and lv.flight.contacts:
        lv.check(passed[-1] < lv.flight.contacts[0][0], "the checkpoints come before the table hill")
    picks = landing_ring(lv, rboxes)
    if picks and lv.flight.contacts:
        lv.check(picks[0] > lv.flight.contacts[0][0], "the rings come after the table hill")
    contacts = [c[0] for c in lv.flight.contacts]
    hit = terrain_check(lv, s, contacts[0] if contacts else None)
    lv.check(hit is None, "the first stage keeps clear of the drawn hills (close at %s)" % hit)
    lv.cylinders = []  # the second stage takes off from the table's top
    hit = terrain_check(lv, s2, contacts[-1] if contacts else None)
    lv.check(hit is None, "the second stage keeps clear of the drawn hills (close at %s)" % hit)
    lv.notes["checkpoints"] = passed
    lv.notes["picks"] = picks
    lv.keep_clear += [(sim_a["center"][0], sim_a["center"][2]), (sim_b["center"][0], sim_b["center"][2])]
    return lv


LATE = {13: level13, 14: level14, 15: level15, 16: level16, 19: level19, 20: level20}
