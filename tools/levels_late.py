"""The later campaign levels (13, 14, 15, 16, 19, 20), written with the
level tools of gen_gameplay.py. gen_gameplay.py puts each builder of LATE
into its slot of the campaign; this file is not run on its own.

Each builder flies its level's reference route first and lays the level
out on that path (pads, rings, gaps, checkpoints), as the early levels do.
"""

import gen_gameplay as g

# The survivors of a rooftop rescue wait this far to the right of where the
# cage is set down, and run into it through its door.
VICTIM_START = 10.0
# A Lev12CutsceneMechanism as a pad's next task: 2 s from the contact to the
# task, then 7 s + 0.2 s a survivor + its resetDelay to the start button.
BOARDING_RESET = 2.0


# ---------------------------------------------------------------------------
# Small tools on top of the generator's


def plan_clock(plan):
    """Game time at the end of a plan, counted from the scene load."""
    frames = g.FIRST_FRAME
    for cmd, *args in plan:
        if cmd in ("wait", "left", "right", "up", "down"):
            frames += g.frames_of(args[0])
    return frames / g.FPS


def wait_until(plan, t, margin=0.0):
    """The wait that brings the plan's clock to game time t + margin."""
    return round(max(t + margin - plan_clock(plan), 0.0) + 1.0 / g.FPS, 4)


def side_of(lv, t, start, dx, dz=0.0):
    """A ground point beside the path at time t after `start`: dx to the
    right of the helicopter, dz ahead."""
    f = lv.flight
    _, p, h = f.at(start + t)
    return g.add(g.on_ground(p), g.rot_y(h, (dx, 0, dz))), h


def gap(lv, name, t, start, width, size=(14, 44, 18), shift=0.0):
    """Two tall blocks either side of the path at time t after `start`, a
    `width` wide gap between their faces; `shift` moves the gap to the
    right of the path. Returns the blocks' collider boxes."""
    boxes = []
    w = size[0]
    for side, sign in (("L", -1), ("R", 1)):
        p, h = side_of(lv, t, start, shift + sign * (width / 2 + w / 2))
        lv.children.append(g.inst("block", name="%s%s" % (name, side), position=p, rotation=(0, h, 0),
                                  scale=size))
        boxes += g.building_boxes("block", p, h, size)
    return boxes


def tower(lv, name, t, start, dx, dz=0.0, size=(16, 36, 16)):
    """One block standing beside the path (the city along a route)."""
    p, h = side_of(lv, t, start, dx, dz)
    lv.children.append(g.inst("block", name=name, position=p, rotation=(0, h, 0), scale=size))
    return g.building_boxes("block", p, h, size)


def cutscene_task(lv, name, message, dest, reset=2.0):
    """A briefing between two flights: shown by a pad as its next task, it
    types the message, fades, offers the start button and shows `dest`."""
    return g.node(name, active=False, components=[g.comp(
        "CutsceneMechanism", message=message, resetDelay=reset, DestPoint=dest)])


def opening(lv, message, dest, cage=False, tank=False):
    """The level's opening: the flight camera set aside for a briefing
    cutscene that ends showing `dest`; optionally the cage or water tank
    fitted (under the fade after the start climb)."""
    lv.children.append(g.node("Cutscene", active=False, components=[g.comp(
        "CutsceneMechanism", resetDelay=2, DestPoint=dest, message=message)],
        children=[g.cutscene_cam(lv, (0, 3, 0))]))
    start = g.comp("LevelStartMechanism", Cutscene=lv.path() + "/Cutscene")
    if cage:
        start["isAttachCage"] = True
    if tank:
        start["isAttachWaterTank"] = True
    return start


def win_by_rings(lv, picks, boxes, start):
    """A collection level's end: 5 s after the last icon arrives."""
    lv.win_time = picks[-1] + 0.5 + 5.0
    lv.fly(pads=lv.pads, events=[(picks[-1] + 0.5, "throttle", 0.0), (lv.win_time, "freeze", None)])
    hit = g.crash_check(lv, boxes, start)
    lv.check(hit is None, "the route keeps clear of the level's buildings (hit at %s)" % hit)


# ---------------------------------------------------------------------------
# 13: a rooftop rescue with the cage


def level13():
    lv = g.Level(13, "Rooftop rescue",
                 "Take the rescue cage to the office roof, wait for the workers to board, "
                 "then fly them to the hospital.")
    g.start_pad(lv)
    first = [g.CLOSE_BRIEFING, ("wait", 9.5), ("start",), ("wait", 9.5), ("throttle", 1), ("wait", 4),
             ("left", 0.81), ("wait", 5), ("right", 1.62), ("wait", 4), ("left", 0.81), ("wait", 9)]
    lv.plan = first
    f = lv.fly()
    s = f.starts[0]
    lv.check(s + 9.5 >= f.reaches[0] + 3.0, "the throttle is moved once the cage fade has cleared")
    roof_h = 9.0
    pad_a, sim_a = g.pad_at(lv, "RoofPad", 30.0, s, on=roof_h, park_height=g.CAGE_PARK, active=False,
                            complete=False, next_task=lv.path() + "/Boarding")
    boxes = g.block_under_pad(lv, "Offices", sim_a, (32, roof_h, 32))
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
    pad_b, sim_b = g.pad_at(lv, "HospitalPad", 24.0, s2, park_height=g.CAGE_PARK, active=False)
    hosp = g.add(g.on_ground(sim_b["center"]), g.rot_y(sim_b["yaw"], (0, 0, 30)))
    lv.children.append(g.inst("block", name="Hospital", position=hosp, rotation=(0, sim_b["yaw"], 0),
                              scale=(30, 16, 20)))
    boxes += g.building_boxes("block", hosp, sim_b["yaw"], (30, 16, 20))
    # The workers on the roof, side by side to the right of the parked cage,
    # facing its door.
    park, h = sim_a["park"], sim_a["park_heading"]
    roof = (park[0], roof_h, park[2])
    workers = []
    for i, dz in enumerate((-0.7, 0.0, 0.7)):
        p = g.add(roof, g.rot_y(h, (VICTIM_START, 0, dz)))
        workers.append(g.inst("victim", name="Worker%d" % (i + 1), position=p, rotation=(0, h - 90, 0)))
    lv.children.append(g.node("Workers", children=workers))
    cam = g.add(park, g.rot_y(h, (16, 0.7, -10)))
    look = g.add(park, g.rot_y(h, (2, -2.8, 0)))
    lv.children += [pad_b, g.node("Boarding", active=False, components=[g.comp(
        "Lev12CutsceneMechanism", resetDelay=BOARDING_RESET, DestPoint=lv.path() + "/HospitalPad",
        message="All three are aboard. Fly them to the hospital landing zone.",
        Victims=["%s/Workers/Worker%d" % (lv.path(), i + 1) for i in range(3)])],
        children=[g.camera_node("BoardingCam", cam, look, active=True)])]
    # The city around the route: towers beside the first leg and the roof.
    boxes += tower(lv, "TowerA", 5.0, s, -24, size=(16, 40, 16))
    boxes += tower(lv, "TowerB", 12.0, s, 26, size=(18, 34, 18))
    boxes += tower(lv, "TowerC", 20.0, s, -26, size=(16, 46, 16))
    boxes += tower(lv, "TowerD", 8.0, s2, 26, size=(16, 30, 16))
    lv.components = [opening(lv, "Office fire alarm! Workers are stranded on the roof. Your rescue cage is "
                             "fitted: fly to the office roof.", lv.path() + "/RoofPad", cage=True)]
    g.pad_level_win(lv, [sim_a, sim_b], boxes, s)
    lv.keep_clear += [(sim_a["center"][0], sim_a["center"][2]), (sim_b["center"][0], sim_b["center"][2]),
                      (hosp[0], hosp[2])]
    lv.notes["boarding ready"] = ready
    return lv


# ---------------------------------------------------------------------------
# 15: a courier run threaded between tall blocks, in two stages


def level15(n=15):
    lv = g.Level(n, "Courier",
                 "Thread the rings between the towers to the depot roof, pick up the parcel, "
                 "then take it through the last gaps.")
    g.start_pad(lv)
    first = [g.CLOSE_BRIEFING, ("wait", 0.5), ("start",), ("wait", 7.5), ("throttle", 1), ("wait", 5),
             ("right", 0.81), ("wait", 3), ("left", 1.62), ("wait", 3), ("right", 0.81), ("wait", 8)]
    lv.plan = first
    f = lv.fly()
    s = f.starts[0]
    roof_h = 11.0
    pad_a, sim_a = g.pad_at(lv, "DepotPad", 26.0, s, on=roof_h, complete=False,
                            next_task=lv.path() + "/Stage2")
    boxes = g.block_under_pad(lv, "Depot", sim_a, (28, roof_h, 28))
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
    rings1, rb1 = g.ring_items(lv, t1, s)
    for i, t in enumerate(t1):
        boxes += gap(lv, "Gap%d" % (i + 1), t, s, 10.0, size=(14, 40 + 4 * i, 16))
    # Stage two, shown by the depot's briefing: three more, the last one the
    # finish.
    t2 = [9.0, 13.6, 18.6]
    rings2, rb2 = g.ring_items(lv, t2, s2, name="Rings2")
    lv.children[-1]["active"] = False
    for i, t in enumerate(t2):
        boxes += gap(lv, "Gap%d" % (i + 4), t, s2, 10.0 - i, size=(14, 46, 16))
    finish = g.finish_point(lv, s2 + t2[-1])
    lv.children.append(cutscene_task(lv, "Stage2", "Parcel aboard! Thread the last gaps to the clinic.",
                                     lv.path() + "/Rings2"))
    lv.components = [g.comp("PickableCounter", FinishTarget=finish, Pickables=rings1 + rings2)]
    lv.pads = [sim_a]
    picks = g.ring_contacts(lv, rb1 + rb2)
    if picks:
        lv.check(picks[2] < contact, "the first stage's rings come before the depot")
        win_by_rings(lv, picks, boxes, s)
    else:
        lv.win_time = f.path[-1][0]
    lv.keep_clear.append((sim_a["center"][0], sim_a["center"][2]))
    lv.notes["picks"] = picks
    lv.notes["depot contact"] = contact
    return lv


# ---------------------------------------------------------------------------
# 16: the water tank's first run, the warm-up for the fire fighter


def level16(n=16):
    lv = g.Level(n, "Water run",
                 "Dip the water tank in the reservoir, then carry it to the fire marker over the "
                 "burning timber yard.")
    g.start_pad(lv)
    first = [g.CLOSE_BRIEFING, ("wait", 9.5), ("start",), ("wait", 9.5), ("throttle", 1), ("wait", 5),
             ("left", 1.08), ("wait", 6), ("right", 1.08), ("wait", 8)]
    lv.plan = first
    f = lv.fly()
    s = f.starts[0]
    lv.check(s + 9.5 >= f.reaches[0] + 3.0, "the throttle is moved once the tank fade has cleared")
    # The reservoir: the pad's column stands in the pond, the deck left out;
    # the helicopter is set down low over the water with the bucket dipped.
    t_pond = 24.0
    _, p, h = f.at(s + t_pond)
    pond = g.on_ground(f.zone_center(s + t_pond))
    dip = (pond[0], 3.6, pond[2])
    pad_a, sim_a = g.pad_at(lv, "Reservoir", t_pond, s, complete=False, next_task=lv.path() + "/Refill",
                            active=False, park=dip)
    pad_a["overrides"]["Deck"] = {"active": False}
    lv.children += [pad_a, g.node("Pond", position=pond, children=[
        g.part("Water", "cylinder", (0, 0.03, 0), (46, 0.06, 46), [0.15, 0.4, 0.75, 1]),
        g.part("Bank", "cylinder", (0, 0.01, 0), (52, 0.02, 52), [0.55, 0.5, 0.38, 1])])]
    f = lv.fly(pads=[sim_a])
    contact = f.contacts[0][0] if f.contacts else 0.0
    ready = contact + 2.0 + 8.0
    lv.plan = first[:-1] + [("wait", wait_until(first[:-1], ready, 1.0)), ("start",), ("wait", 9.5),
                            ("throttle", 1), ("wait", 4), ("right", 1.62), ("wait", 5), ("left", 0.81),
                            ("wait", 12)]
    f = lv.fly(pads=[sim_a])
    s2 = f.starts[1]
    lv.check(s2 >= ready + 0.5, "the second start comes after the reservoir briefing")
    lv.check(s2 + 9.5 >= f.reaches[1] + 3.0, "the throttle is moved once the second fade has cleared")
    # The timber yard: a low shed burning beside the route; the fire marker's
    # column is on the route and sets the helicopter down over the flames.
    t_fire = 21.0
    _, p, h = f.at(s2 + t_fire)
    shed = g.add(g.on_ground(p), g.rot_y(h, (28, 0, 6)))
    size = (24, 10, 18)
    roof = (shed[0], size[1], shed[2])
    pad_b, sim_b = g.pad_at(lv, "FireZone", t_fire, s2, active=False, park=(roof[0], roof[1] + 9.0, roof[2]))
    pad_b["overrides"]["Deck"] = {"active": False}
    boxes = g.building_boxes("block", shed, h, size)
    lv.children += [
        g.inst("block", name="TimberShed", position=shed, rotation=(0, h, 0), scale=size),
        g.inst("fire", name="Fire", position=g.add(roof, (0, 0.2, 0))),
        pad_b,
        cutscene_task(lv, "Refill", "Tank full! The timber yard is burning: carry the water to the "
                                    "fire marker.", lv.path() + "/FireZone"),
    ]
    boxes += tower(lv, "SiloA", 10.0, s2, -22, size=(12, 26, 12))
    boxes += tower(lv, "SiloB", 14.0, s, 24, size=(12, 22, 12))
    lv.components = [opening(lv, "Dry season! Your water tank is fitted. Fill it at the reservoir first.",
                             lv.path() + "/Reservoir", tank=True)]
    g.pad_level_win(lv, [sim_a, sim_b], boxes, s)
    lv.keep_clear += [(pond[0], pond[2]), (sim_b["center"][0], sim_b["center"][2]), (shed[0], shed[2])]
    return lv


LATE = {13: level13, 15: level15, 16: level16}
