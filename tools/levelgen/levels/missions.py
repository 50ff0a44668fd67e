"""Levels 11, 12, 17 and 18: flood rescue, boarding, fire fighter and
demolition.
"""

from levelgen.common import CAGE_PARK, add, comp, inst, node, part, rot_y
from levelgen.course import (
    CLOSE_BRIEFING, Level, block_under_pad, building_boxes, camera_node, cutscene_cam, flank,
    on_ground, pad_at, pad_level_win, ridge_on_path, start_pad)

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
