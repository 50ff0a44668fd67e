"""The GamePlay canvas: the HUD, the controls, the panels.
"""

from levelgen.common import (
    BL, BR, DARK, TL, TR, WHITE, button, call, comp, image, label, node, panel, pin, rect)

# ---------------------------------------------------------------------------
# The canvas: flight HUD, flight controls, panels, message box, transitions.

GREEN = (0.2, 0.7, 0.3, 1)
RED = (0.85, 0.25, 0.2, 1)
GREY = (0.45, 0.47, 0.5, 0.9)


def key_control(action, keys, gamepad, **kw):
    # Keyboard keys and gamepad inputs the desktop plays on the widget as a
    # finger would (click, hold, or drag a slider up / down while held).
    return comp("KeyControl", keys=keys, gamepad=gamepad, action=action, **kw)


def with_keys(btn, keys, gamepad=()):
    """A button that keys and gamepad buttons click as well as a finger."""
    btn["components"].append(key_control("click", list(keys), list(gamepad)))
    return btn


def vslider(name, position, lo, hi, caption_top, caption_bottom, extra=None, keys=()):
    s = comp("Slider", minValue=lo, maxValue=hi, value=0, direction="BottomToTop",
             handle="Canvas/pnGamePlay/HeliControlsUI/%s/Handle" % name,
             fill="Canvas/pnGamePlay/HeliControlsUI/%s/Fill" % name)
    if extra:
        s.update(extra)
    # The knob's centre travels the whole track, so at either end it stands
    # out by half its height (42): the captions sit clear of it, and the
    # bottom one still above the screen's edge.
    return node(name, position=position,
                components=[rect((100, 500)), image(DARK, "track"), s] + list(keys),
                children=[
                    node("Fill", components=[rect(stretch=True),
                                             image([1, 0.7, 0.2, 0.8], "track", False,
                                                   fillMethod="Vertical", fillAmount=0)]),
                    node("Handle", components=[rect((160, 84)), image(WHITE, "knob", False)]),
                    label("Top", caption_top, (0, 330), (260, 60), 34),
                    label("Bottom", caption_bottom, (0, -330), (260, 60), 34),
                ])


def hold_button(name, position, sprite, op, keys, gamepad):
    return node(name, position=position, components=[
        rect((180, 180)), image([0.15, 0.4, 0.8, 0.85], "circle"),
        comp("Button", onPress=[call(op, True)], onRelease=[call(op, False)]),
        key_control("hold", keys, gamepad)],
        children=[node("Icon", components=[rect((110, 110)), image(WHITE, sprite, False)])])


def fake_button(name, position, sprite):
    # Looks like a turn button and does nothing: the tutorial shows it while
    # turning is locked.
    return node(name, position=position, active=False, components=[
        rect((180, 180)), image(GREY, "circle")],
        children=[node("Icon", components=[rect((110, 110)), image([1, 1, 1, 0.5], sprite, False)])])


def hint(name, position, sprite, caption, active=False, children=None, keys=None, beside=0):
    # The caption sits above the arrow, or beside it (beside 1: to its right,
    # -1: to its left, aligned towards the arrow) where the space above it
    # belongs to the HUD's top row.
    if beside:
        align = "Left" if beside > 0 else "Right"
        at, keys_at = (beside * 295, 10), (beside * 345, -40)
    else:
        align, at, keys_at = None, (0, 110), (0, 160)
    kids = [node("Arrow", components=[rect((130, 130)), image([1, 0.9, 0.2, 1], sprite, False)]),
            label("Caption", caption, at, (420, 60), 38, [1, 0.9, 0.2, 1], align)]
    if keys:
        # With a keyboard (the window), the hint names its keys too.
        kids.append(node("KeyHint", components=[comp("KeyboardOnly")], children=[
            label("Keys", keys, keys_at, (520, 50), 32, [1, 0.95, 0.7, 1], align,
                  active=False)]))
    return node(name, position=position, active=active, children=kids + (children or []))


def canvas(missions):
    hud = node("HUD", children=[
        pin(node("Coins", position=(30, -25), components=[rect((320, 90)), image(DARK, "panel", False)],
             children=[
                 node("Icon", position=(-110, 0),
                      components=[rect((64, 64)), image(WHITE, "coin", False)]),
                 label("Text", "0 $", (40, 0), (220, 70), 44, align="Left"),
             ]), TL, TL),
        pin(node("Fuel", position=(380, -25), components=[
            rect((500, 90)), image(DARK, "panel", False),
            comp("AudioSource", playOnEnable=False, volume=0.8),
            comp("FuelWarning", bar="Canvas/pnGamePlay/HUD/Fuel/Fill", warningClip="warning",
                 speaker="Canvas/pnGamePlay/HUD/Fuel")],
             children=[
                 node("Icon", position=(-205, 0),
                      components=[rect((60, 60)), image(WHITE, "fuel", False)]),
                 node("Track", position=(35, 0),
                      components=[rect((400, 36)), image([0.15, 0.15, 0.18, 1], "bar", False)]),
                 node("Fill", position=(35, 0),
                      components=[rect((400, 36)),
                                  image([1, 0.6, 0.1, 1], "bar", False, fillMethod="Horizontal",
                                        fillAmount=1)]),
             ]), TL, TL),
        pin(node("Counter", position=(-200, -25), components=[rect((300, 90)), image(DARK, "panel", False)],
             children=[
                 node("Icon", position=(-100, 0),
                      components=[rect((64, 64)), image([1, 0.85, 0.2, 1], "star", False)]),
                 label("Picked", "0", (-10, 0), (90, 70), 48, align="Right"),
                 label("Slash", "/", (35, 0), (30, 70), 48),
                 label("ToWin", "0", (85, 0), (90, 70), 48, align="Left"),
             ]), TR, TR),
    ])
    controls = node("HeliControlsUI", position=(0, 1126, 0), components=[rect(stretch=True)],
                    children=[
                        pin(vslider("Throttle", (160, 370), 0, 1, "FAST", "STOP",
                                keys=[key_control("increase", ["w", "up"],
                                                  ["righttrigger+", "dpup"], rate=0.5),
                                      key_control("decrease", ["s", "down"],
                                                  ["lefttrigger+", "dpdown"], rate=0.5)]), BL),
                        # Climb / dive springs back to level when let go, as
                        # the finger's does (ResetUpDown_Handle).
                        pin(vslider("UpDownSlider", (-160, 370), -1, 1, "UP", "DOWN",
                                {"onRelease": [call("UIController.ResetUpDown_Handle")]},
                                keys=[key_control("increase", ["i", "r"], ["lefty-"],
                                                  rate=2, releaseTo=0),
                                      key_control("decrease", ["k", "f"], ["lefty+"],
                                                  rate=2, releaseTo=0)]), BR),
                        pin(hold_button("btnLeft", (400, 140), "arrow_left",
                                        "HeliInputController.Rotate_Left",
                                        ["a", "left"], ["leftx-", "dpleft"]), BL),
                        pin(hold_button("btnRight", (620, 140), "arrow_right",
                                        "HeliInputController.Rotate_Right",
                                        ["d", "right"], ["leftx+", "dpright"]), BL),
                        pin(fake_button("btnLeftFake", (400, 140), "arrow_left"), BL),
                        pin(fake_button("btnRightFake", (620, 140), "arrow_right"), BL),
                        pin(hint("SpeedUpHint", (160, 750), "arrow_down", "SPEED UP",
                                 keys="keys: W or Up", beside=1), BL),
                        pin(hint("UpDownHint", (-160, 750), "arrow_down", "CLIMB / DIVE",
                                 keys="keys: I / K", beside=-1), BR),
                    ])
    # Between the turn buttons and the climb slider on every shape, 4:3 too.
    start_btn = button("StartEngineBtn", (-500, 150), (360, 150), "START ENGINE",
                       [call("HeliManager.StartEngine"), call("UIController.DisableStartEngineBtn")],
                       color=GREEN, font=46)
    start_btn["components"].append(key_control("click", ["space"], ["a"]))
    pin(start_btn, BR)
    # The tutorial's own start button sits in its hint, so the hint going
    # out at the engine start takes the button with it.
    tut_btn = button("TutorialEngineStartBtn", (0, 0), (360, 150), "START ENGINE",
                     [call("Tutorial.EngineStart"), call("HeliManager.StartEngine")],
                     color=GREEN, font=46, active=False)
    tut_btn["components"].append(key_control("click", ["space"], ["a"]))
    tut_hint = pin(hint("TutorialStartHint", (-500, 150), "arrow_down", "TAP TO START",
                        children=[tut_btn], keys="or press Space"), BR)
    tut_hint["children"][0]["position"] = [0, 190, 0]
    tut_hint["children"][1]["position"] = [0, 300, 0]
    mission = node("pnMission", position=(0, 150),
                   components=[rect((1040, 400)), image([0.05, 0.1, 0.18, 0.9], "panel")],
                   children=[
                       label("Title", "MISSION", (0, 140), (600, 70), 54, [1, 0.85, 0.3, 1]),
                       label("txtMission", "", (0, 10), (960, 190), 40),
                       with_keys(button("btnClose", (0, -140), (260, 90), "OK",
                                        [call("MissionUI.btnCloseBriefing")]), ["return"], ["y"]),
                   ])
    pause_btn = button("btnPause", (-40, -15), (120, 120), None, [call("GameManager.btn_pause")],
                       sprite="circle", icon="pause", color=(0.1, 0.12, 0.16, 0.8))
    pause_btn["components"].append(key_control("click", ["p", "escape"], ["start"]))
    pin(pause_btn, TR, TR)
    # Where to fly next: a marker over the next target, or an arrow at the
    # screen's edge toward it, with the distance (drawn under the controls;
    # at the sides it keeps inside the sliders, which reach 240 units in).
    tm = "Canvas/pnGamePlay/TargetMarker/"
    target_marker = node("TargetMarker", components=[
        comp("TargetMarker", camera="HeliCam", marker=tm + "Marker", arrow=tm + "Arrow",
             distance=tm + "Distance", sideMargin=310)], children=[
        node("Marker", active=False, children=[
            node("Pointer", position=(0, 80), components=[
                rect((80, 80)), image([1, 0.9, 0.2, 0.95], "arrow_down", False)])]),
        node("Arrow", active=False, components=[
            rect((100, 100)), image([1, 0.9, 0.2, 0.95], "arrow_right", False)]),
        label("Distance", "", (0, 0), (260, 56), 40, [1, 0.95, 0.7, 1], active=False),
    ])
    pn_gameplay = node("pnGamePlay", components=[rect(stretch=True)], children=[
        target_marker,
        hud,
        pause_btn,
        pin(button("btnBriefing", (-40, -155), (120, 120), "?", [call("MissionUI.btnOpenBriefing")],
                   sprite="circle", color=(0.1, 0.12, 0.16, 0.8), font=60), TR, TR),
        controls,
        start_btn,
        tut_hint,
        mission,
    ])
    message = node("MessageBox", position=(0, 300), components=[
        rect((1400, 140)), image([0, 0, 0, 0.55], "panel", False, enabled=False),
        comp("AudioSource", playOnEnable=False, volume=0.6),
        comp("RuntimeInstruction", letterPause=0.05, sound="letter", messagetext="Canvas/MessageBox/Text"),
    ], children=[label("Text", "", (0, 0), (1340, 120), 42)])

    # The pause, game-over and level-complete panels show with the medium
    # rectangle ad in the bottom-left corner (600 x 500 canvas units on every
    # landscape shape: up to y -40 and x -120 at 4:3), so their buttons sit
    # above y -35 where they reach that far left.
    def panel_title(s, y=260, color=(1, 0.85, 0.3, 1)):
        return label("Title", s, (0, y), (1200, 110), 84, color)

    # The panels' buttons answer keys too; a shown panel covers the flight
    # controls, so their keys (r climbs in flight) reach only the panel.
    replay = lambda pos: with_keys(button("btnReplay", pos, (400, 120), "REPLAY",
                                          [call("GameManager.btn_Replay")], icon=None), ["r"], ["x"])
    home = lambda pos: with_keys(button("btnHome", pos, (400, 120), "HOME", [call("GameManager.btn_MainMenu")],
                                        color=(0.35, 0.38, 0.45, 1)), ["h"], ["y"])
    pn_pause = panel("pnPause", [
        panel_title("PAUSED", 320),
        with_keys(button("btnResume", (0, 175), (480, 130), "RESUME", [call("GameManager.btn_resume")],
                         color=GREEN), ["p", "escape", "return"], ["start", "a"]),
        replay((-230, 30)), home((230, 30)),
    ])
    pn_over = panel("pnGameOver", [
        panel_title("MISSION FAILED", color=(1, 0.4, 0.3, 1)),
        label("txtReason", "", (0, 150), (1200, 70), 52),
        replay((-230, 40)), home((230, 40)),
    ])
    pn_complete = panel("pnLevelComplete", [
        panel_title("MISSION COMPLETE", 330),
        label("RewardLabel", "REWARD", (0, 240), (600, 60), 44),
        node("Reward", position=(0, 160), children=[
            node("Icon", position=(-120, 0), components=[rect((80, 80)), image(WHITE, "coin", False)]),
            label("txtReward", "0", (40, 0), (260, 100), 80, [1, 0.85, 0.3, 1], align="Left"),
        ]),
        with_keys(button("btnNext", (0, 30), (480, 130), "NEXT", [call("GameManager.btn_Next")], color=GREEN),
                  ["return", "n"], ["a"]),
        replay((-470, 30)), home((470, 30)),
    ])
    fuel_panel = panel("FuelPanel", [
        node("FuelBG", scale=0, components=[rect((960, 620)), image([0.08, 0.1, 0.16, 0.96], "panel")],
             children=[
                 label("Title", "OUT OF FUEL", (0, 230), (800, 90), 70, (1, 0.6, 0.1, 1)),
                 label("PromptText", "", (0, 140), (880, 60), 40, (1, 0.45, 0.4, 1)),
                 with_keys(button("btnCoins", (0, 30), (620, 120), "REFUEL FOR 1000 $",
                                  [call("FuelController.SpendCoinsoRefuel")], color=GREEN), ["c"], ["a"]),
                 with_keys(button("btnVideo", (0, -110), (620, 120), "WATCH A VIDEO",
                                  [call("FuelController.WatcVideotoRefuel")]), ["v"], ["x"]),
                 with_keys(button("btnCancel", (0, -235), (300, 90), "GIVE UP",
                                  [call("FuelController.CancelRefuel")], color=RED, font=38, active=False),
                           ["g"], ["b"]),
             ]),
    ])
    fader = node("Fader", components=[
        rect(stretch=True),
        comp("Fader", LeftGate="Canvas/Fader/LeftGate", RightGate="Canvas/Fader/RightGate",
             RadialImg="Canvas/Fader/RadialImg", FadeImg="Canvas/Fader/FadeImg"),
    ], children=[
        node("FadeImg", active=False, components=[rect(stretch=True), image([0, 0, 0, 0])]),
        # Leaves wider than half a 21:9 screen, so the closed gates cover it all.
        node("LeftGate", position=(-1040, 0), active=False, children=[
            node("Leaf", position=(-700, 0), components=[rect((1400, 1080)), image([0.12, 0.14, 0.18, 1])])]),
        node("RightGate", position=(1040, 0), active=False, children=[
            node("Leaf", position=(700, 0), components=[rect((1400, 1080)), image([0.12, 0.14, 0.18, 1])])]),
        node("RadialImg", active=False, components=[
            rect(stretch=True), image([0, 0, 0, 1], fillMethod="Radial360", fillAmount=0)]),
    ])
    please_wait = panel("pnPleaseWait", [label("Text", "PLEASE WAIT", (0, 0), (900, 120), 72)],
                        color=[0, 0, 0, 0.75])
    loading = node("LoadingPanel", active=False, components=[
        rect(stretch=True), image([0.04, 0.07, 0.12, 0.97]),
        comp("SplashLoading", loadingTime=2, dotDisplayTime=0.3, loadNextScene=True,
             hideMediumBannerAfterLoading=True, loadingText="Loading",
             txtLoading="Canvas/LoadingPanel/Message",
             loadingDots=["Canvas/LoadingPanel/Dots/Dot1", "Canvas/LoadingPanel/Dots/Dot2",
                          "Canvas/LoadingPanel/Dots/Dot3"]),
    ], children=[
        node("Rotor", position=(0, 190), components=[rect((150, 150)), image([1, 1, 1, 0.85], "gear", False)]),
        label("Message", "Loading", (0, 20), (1600, 100), 60),
        node("Dots", position=(0, -90), children=[
            label("Dot%d" % i, "." * i, (0, 0), (300, 110), 110, active=False) for i in (1, 2, 3)]),
    ])
    fps = pin(node("txtFPS", position=(30, -5), components=[
        rect((560, 60)), comp("Text", text="", fontSize=34, alignment="Left", color=[1, 0.92, 0.3, 1],
                              enabled=False)]), TL, TL)
    return node("Canvas", components=[comp("Canvas")], children=[
        pn_gameplay, message, pn_pause, pn_over, pn_complete, fuel_panel, fader, please_wait, loading,
        fps, {"template": "key_legend"}, {"template": "turn_device_hint"}])
