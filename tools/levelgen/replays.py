"""The campaign's replays (tests/campaign/levelNN.script).
"""

import math
import os

from levelgen.common import FIRST_FRAME, FPS, HELIS, ROOT, r
from levelgen.course import fuel_ticks
from levelgen.flight import frames_of
from levelgen.gameflight import fly
from levelgen.helis import _true_turns, plan_for, win_with
from levelgen.registry import LEVEL_COUNT

# ---------------------------------------------------------------------------
# The campaign's replays (tests/campaign/levelNN.script): a player's session
# per level, from the splash through the menus into the level and its
# reference flight, on the data directory the level before left.

CAMPAIGN_DIR = os.path.join("tests", "campaign")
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
        flight, flown = fly(plan, HELIS[heli], lv, lv.pads)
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


def write_replays(levels, upto, out=ROOT):
    """Writes the replays of levels 1..upto into `out`; returns how many."""
    folder = os.path.join(out, CAMPAIGN_DIR)
    os.makedirs(folder, exist_ok=True)
    buttons = level_buttons()
    coins = 0
    written = 0
    for lv in levels[:upto]:
        if lv.n not in buttons:
            print("level %d has no button on the level selection screen yet: replays end at %d"
                  % (lv.n, lv.n - 1))
            break
        text_, coins = replay(lv, coins)
        with open(os.path.join(folder, "level%02d.script" % lv.n), "w") as f:
            f.write(text_)
        written += 1
        if coins is None:
            print("level %d: reward not known yet; the replays after it are not written" % lv.n)
            break
    return written
