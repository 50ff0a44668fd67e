"""The later levels' scenarios (tests/scenarios/late/levelNN.script).
"""

import os

from levelgen.common import FIRST_FRAME, FPS, ROOT
from levelgen.course import ARROW
from levelgen.flight import frames_of, script_lines

# ---------------------------------------------------------------------------
# The levels' scenarios (tests/scenarios/late/levelNN.script): each plays its
# level's reference flight with checks put in at moments of the flight.

SCENARIO_DIR = os.path.join("tests", "scenarios", "late")


def scenario_text(lv, header, checks, tail):
    """The header lines, the level's reference flight as frames (a wait
    that spans a check is split there), each check's lines at its game
    time [(time, [lines])], then the tail lines once the level is done."""
    out = list(header)
    frame = FIRST_FRAME
    checks = sorted(checks, key=lambda c: c[0])
    ci = 0

    def flush_upto(f_end):
        nonlocal frame, ci
        while ci < len(checks) and int(round(checks[ci][0] * FPS)) <= f_end:
            at = max(int(round(checks[ci][0] * FPS)), frame)
            if at > frame:
                out.append("frames %d" % (at - frame))
                frame = at
            out.extend(checks[ci][1])
            ci += 1
        if f_end > frame:
            out.append("frames %d" % (f_end - frame))
            frame = f_end

    for cmd, *args in lv.plan:
        if cmd == "wait":
            flush_upto(frame + frames_of(args[0]))
            continue
        # every other command as the generator writes it
        lines = script_lines([(cmd, *args)])
        if cmd in ("left", "right", "up", "down"):
            out.append(lines[0])
            n = frames_of(args[0])
            out.append("frames %d" % n)
            frame += n
            out.append(lines[-1])
        else:
            out.extend(lines)
    end = int(round(lv.win_time * FPS)) + 6
    flush_upto(max(end, frame))
    out.extend(tail)
    return "\n".join(out) + "\n"


def scenario_header(lv, about):
    return ["# args: --scene GamePlay"] + ["# " + a for a in about] + [
        "set level %d" % lv.n, "set levelUnlock %d" % lv.n, "set tutorial 1", "load GamePlay", "frames 2"]


def scenario_end():
    return ["expect field GameManager.isCompleted == true", "expect active Canvas/pnLevelComplete true",
            "expect field TolvikHelicopter.isDestroyed == false", "expect no log \"Game Over Fun\"",
            "expect field FuelController.TotalFuel > 15"]


def expect_parked(lv, p):
    w = lv.world(p)
    return "expect near HeliManager/Helicopters/Sparrow %g %g %g 0.01" % tuple(round(x, 3) for x in w)


ROOT_OF = "LevelManager/Level%d/"
CAGE = "HeliManager/Helicopters/Sparrow/Cage"
COUNT = "Canvas/pnGamePlay/HUD/Counter/"


def scenario13(lv):
    f = lv.flight
    b = ROOT_OF % 13
    c1, c2 = [c[0] for c in f.contacts]
    s, s2 = f.starts
    checks = [
        (0, ["expect active %s false" % CAGE, "expect active %sRoofPad false" % b,
             "expect active %sBoarding false" % b, "expect active HeliCam false"]),
        (s, ["expect active %sRoofPad true" % b, "expect active HeliCam true"]),
        (f.reaches[0] + 2.2, ["expect active %s true" % CAGE]),
        (c1 + 1.5, [expect_parked(lv, lv.pads[0]["park"])]),
        (c1 + 2.1, ["expect active %sBoarding true" % b, "expect active %sHospitalPad false" % b]),
        (s2 - 0.2, ["# the three workers ride in the cage now",
                    "expect active %s/Worker1 true" % CAGE, "expect active %s/Worker2 true" % CAGE,
                    "expect active %s/Worker3 true" % CAGE, "expect active %sHospitalPad true" % b,
                    "expect active %sBoarding false" % b,
                    'expect field RuntimeInstruction.message == "All three are aboard. Fly them to the '
                    'hospital landing zone."']),
        (c2 + 1.9, ["expect field GameManager.isCompleted == false"]),
    ]
    tail = scenario_end() + [expect_parked(lv, lv.pads[1]["park"]), "expect active %s/Worker3 true" % CAGE]
    return (13, scenario_text(lv, scenario_header(lv, [
        "Level 13: the opening fits the cage; the roof pad's next task is the boarding, the workers",
        "on the roof run into the cage and ride along; the hospital pad completes the level."]),
        checks, tail))


def scenario14(lv):
    f = lv.flight
    b = ROOT_OF % 14
    cps = lv.notes["checkpoints"]
    s = f.starts[0]
    checks = [
        (s, ["expect active %s true" % ARROW, "expect active %sCheckpoints/CP1 true" % b,
             "expect active %sCheckpoints/CP2 false" % b, "expect active %sHilltopPad true" % b]),
        (cps[0] + 0.1, ["expect active %sCheckpoints/CP1 false" % b,
                        "expect active %sCheckpoints/CP2 true" % b]),
        (cps[-1] + 0.1, ["expect active %sCheckpoints/CP5 false" % b, "expect active %s false" % ARROW,
                         "expect field GameManager.isCompleted == false"]),
    ]
    tail = scenario_end() + [expect_parked(lv, lv.pads[0]["park"])]
    return (14, scenario_text(lv, scenario_header(lv, [
        "Level 14: the arrow leads over and between the hills through five checkpoints, one shown",
        "at a time; the pad on the table hill completes the level."]), checks, tail))


def scenario15(lv):
    f = lv.flight
    b = ROOT_OF % 15
    c1, c2 = [c[0] for c in f.contacts]
    checks = [
        (0.1, ["expect text %sToWin 7" % COUNT, "expect active %sRings2 false" % b]),
        (c1 + 1.5, [expect_parked(lv, lv.pads[0]["park"]), "expect text %sPicked 3" % COUNT]),
        (f.starts[1] - 0.2, ["expect active %sRings2 true" % b, "expect active %sRings2/Ring4 false" % b,
                             "expect active %sRings2/ClinicPad true" % b]),
        (c2 + 1.9, ["expect field GameManager.isCompleted == false"]),
    ]
    tail = scenario_end() + [expect_parked(lv, lv.pads[1]["park"]), "expect text %sPicked 7" % COUNT]
    return (15, scenario_text(lv, scenario_header(lv, [
        "Level 15: three rings in tower gaps to the depot roof; its briefing shows the second",
        "stage, three more gaps and the landing ring on the clinic roof, whose pad completes the",
        "level 2 s after the contact (before the rings' own 5 s finish)."]), checks, tail))


def scenario16(lv):
    f = lv.flight
    b = ROOT_OF % 16
    c1, c2 = [c[0] for c in f.contacts]
    checks = [
        (0.1, ["expect active HeliManager/Helicopters/Sparrow/WaterTank false",
               "expect active %sReservoir false" % b]),
        (f.starts[0], ["expect active %sReservoir true" % b, "expect active %sFireZone false" % b]),
        (f.reaches[0] + 2.2, ["expect active HeliManager/Helicopters/Sparrow/WaterTank true"]),
        (c1 + 1.5, [expect_parked(lv, lv.pads[0]["park"])]),
        (f.starts[1] - 0.2, ["expect active %sFireZone true" % b, "expect active %sRefill false" % b,
                             "expect field GameManager.isCompleted == false"]),
    ]
    tail = scenario_end() + [expect_parked(lv, lv.pads[1]["park"]),
                       "expect active HeliManager/Helicopters/Sparrow/WaterTank true",
                       "expect active %sFire true" % b]
    return (16, scenario_text(lv, scenario_header(lv, [
        "Level 16: the opening fits the water tank; the reservoir sets the helicopter down with the",
        "bucket in the pond and briefs the way to the fire marker, which completes the level."]),
        checks, tail))


def scenario19(lv):
    f = lv.flight
    c = f.contacts[0][0]
    picks = lv.notes["picks"]
    k = len(picks)
    checks = [
        (0.1, ["expect text %sToWin %d" % (COUNT, k)]),
        (picks[-2] + 0.6, ["expect text %sPicked %d" % (COUNT, k - 1),
                           "expect active %sRings/Ring%d true" % (ROOT_OF % 19, k)]),
        (c + 1.9, ["expect field GameManager.isCompleted == false"]),
    ]
    tail = scenario_end() + [expect_parked(lv, lv.pads[0]["park"]), "expect text %sPicked %d" % (COUNT, k)]
    return (19, scenario_text(lv, scenario_header(lv, [
        "Level 19: %d rings high and low, through tower gaps, over a roof and under three bridges;" % k,
        "the last is the landing gate, and the pad behind it completes the level 2 s after the",
        "contact."]), checks, tail))


def scenario20(lv):
    f = lv.flight
    b = ROOT_OF % 20
    c1, c2 = [c[0] for c in f.contacts]
    cps = lv.notes["checkpoints"]
    checks = [
        (0.1, ["expect text %sToWin 14" % COUNT, "expect active %sRings false" % b]),
        (f.starts[0], ["expect active %s true" % ARROW, "expect active %sCheckpoints/CP1 true" % b,
                       "expect active %sTablePad true" % b]),
        (cps[-1] + 0.1, ["expect active %s false" % ARROW]),
        (c1 + 1.5, [expect_parked(lv, lv.pads[0]["park"])]),
        (f.starts[1] - 0.2, ["expect active %sRings true" % b, "expect active %sRings/FinalPad true" % b,
                             "expect text %sPicked 0" % COUNT]),
        (c2 + 1.9, ["expect field GameManager.isCompleted == false"]),
    ]
    tail = scenario_end() + [expect_parked(lv, lv.pads[1]["park"]), "expect text %sPicked 14" % COUNT,
                       "expect field FuelController.TotalFuel < 25"]
    return (20, scenario_text(lv, scenario_header(lv, [
        "Level 20, the finale: four checkpoints over the hills to the table hill, whose briefing",
        "opens the city stage (fourteen rings through gaps, over roofs, under bridges), ending on",
        "the landing pad with less than a quarter of the tank left."]), checks, tail))


SCENARIOS = {13: scenario13, 14: scenario14, 15: scenario15, 16: scenario16, 19: scenario19,
             20: scenario20}


def write_scenarios(levels, out=ROOT):
    """Writes the scenario of every level that has one, into `out`."""
    folder = os.path.join(out, SCENARIO_DIR)
    os.makedirs(folder, exist_ok=True)
    for n, scenario in SCENARIOS.items():
        slot, text = scenario(levels[n - 1])
        with open(os.path.join(folder, "level%02d.script" % slot), "w") as f:
            f.write(text)
    return len(SCENARIOS)
