"""Levels 6-10: climbs and dives, streets lined with blocks, hills tagged
Ground.
"""

from levelgen.common import add, comp, inst, node, rot_y
from levelgen.course import (
    CLOSE_BRIEFING, Level, block_under_pad, building_boxes, cutscene_cam, flank, hill,
    level_fly_checked, on_ground, pad_at, pad_level_win, path_height, ridge_on_path,
    ring_level_win, rings_course, start_pad)
from levelgen.flight import first_contact
from levelgen.templates import CHECKPOINT_COLUMN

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
