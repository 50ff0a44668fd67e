"""Levels 1-5: the tutorial, the ring course, the rooftop landing, the cargo
run and the checkpoint chase.
"""

from levelgen.common import HELIS, add, comp, inst, node, part, rot_y
from levelgen.course import (
    CLOSE_BRIEFING, Level, block_under_pad, building_boxes, building_under,
    crash_check, cutscene_cam, finish_point, forward_of, on_ground, pad_at, pad_level_win,
    ring_contacts, ring_items, start_pad)
from levelgen.flight import first_contact
from levelgen.gameflight import fly
from levelgen.templates import CHECKPOINT_COLUMN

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
    missed, _ = fly(lv.plan[:6] + [("wait", 8)], HELIS[0], lv)
    late, _ = fly(lv.plan[:-1] + [("wait", 2.8), ("right", 8)], HELIS[0], lv,
                  events=[(picks[-1] + 0.5, "throttle", 0.0)])
    for variant, boxes, label in ((missed, building_boxes("tower_a", tower), "missed turn"),
                                  (late, building_boxes("block_c", hall, h), "late turn")):
        probe = type("Probe", (), {"flight": variant})()
        lv.notes[label + " crash"] = crash_check(probe, boxes, 0)
        lv.check(lv.notes[label + " crash"] is not None, "the %s variant crashes" % label)
        lv.keep_clear += [(p[0], p[2]) for t, p, _ in variant.path[::10] if t < 40]
    return lv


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
