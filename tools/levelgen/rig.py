"""The managers and the camera rig of GamePlay (and of the flight range):
every level's spawn, the helicopters, the HUD's controllers.
"""

from levelgen.common import CAM_OFFSET, COMPLETE_REWARD, HELIS, add, comp, inst, node, part, rot_y


def managers(levels):
    n = len(levels)
    level_paths = [lv.path() for lv in levels]
    spawns, cams = [], []
    for lv in levels:
        pos = lv.world(lv.spawn)
        spawns.append(node("Spawn%d" % lv.n, position=pos, rotation=(0, lv.heading, 0)))
        cam = add(pos, rot_y(lv.heading, CAM_OFFSET))
        cams.append(node("CamSpawn%d" % lv.n, position=cam, rotation=(0, lv.heading, 0)))
    helis = [inst("heli_" + h[0].lower(), name=h[0], active=False) for h in HELIS]
    return [
        node("GameManager", tag="GameController", components=[comp(
            "GameManager", pnLevelComplete="Canvas/pnLevelComplete", pnGamePlay="Canvas/pnGamePlay",
            pnGameOver="Canvas/pnGameOver", pnPause="Canvas/pnPause",
            nextButton="Canvas/pnLevelComplete/btnNext", pnPleaseWait="Canvas/pnPleaseWait",
            levelManager="LevelManager",
            completeRewardText="Canvas/pnLevelComplete/Reward/txtReward",
            gameOverReasonText="Canvas/pnGameOver/txtReason",
            CompleteReward=COMPLETE_REWARD, HeliCam="HeliCam", loadingPanel="Canvas/LoadingPanel")]),
        node("LevelManager", components=[comp(
            "LevelManager", Levels=level_paths, respawnPlayer=False,
            playerSpawns=["HeliManager/SpawnPoints/Spawn%d" % lv.n for lv in levels],
            testLevel=False, testLevelNum=1)],
            children=[lv.root() for lv in levels]),
        node("HeliManager", components=[comp(
            "HeliManager", AllHeli=["HeliManager/Helicopters/" + h[0] for h in HELIS],
            RevivePosition="HeliManager/RevivePosition",
            SpawnPoint=["HeliManager/SpawnPoints/Spawn%d" % lv.n for lv in levels],
            XtargetRot=[lv.heading for lv in levels], HeliCam="HeliCam",
            CamSpawnPoints=["HeliManager/CamSpawnPoints/CamSpawn%d" % lv.n for lv in levels])],
            children=[node("Helicopters", children=helis),
                      node("SpawnPoints", children=spawns),
                      node("CamSpawnPoints", children=cams),
                      node("RevivePosition")]),
        node("UIController", components=[comp(
            "UIController", HeliControlsUI="Canvas/pnGamePlay/HeliControlsUI",
            Throttle="Canvas/pnGamePlay/HeliControlsUI/Throttle",
            UpDownSlider="Canvas/pnGamePlay/HeliControlsUI/UpDownSlider",
            StartEngineBtn="Canvas/pnGamePlay/StartEngineBtn")]),
        node("HeliInputController", components=[comp(
            "HeliInputController", Throttle="Canvas/pnGamePlay/HeliControlsUI/Throttle",
            Up_downHandle="Canvas/pnGamePlay/HeliControlsUI/UpDownSlider")]),
        node("FuelController", components=[comp(
            "FuelController", isVideoAvaialble=True, TotalFuel=100,
            FuelBar="Canvas/pnGamePlay/HUD/Fuel/Fill", FuelPanel="Canvas/FuelPanel",
            FuelBG="Canvas/FuelPanel/FuelBG", CancelRefuelBtn="Canvas/FuelPanel/FuelBG/btnCancel",
            PromptText="Canvas/FuelPanel/FuelBG/PromptText")]),
        node("CoinManager", components=[comp("CoinManager", CoinsText="Canvas/pnGamePlay/HUD/Coins/Text")]),
        node("SoundManager", components=[
            comp("AudioSource", playOnEnable=False),
            comp("SoundManager", Speaker="SoundManager", _pickClip="pick", _blastClip="blast",
                 _btnClickClip="click")]),
        node("PickManager", components=[comp(
            "PickManager", PickedText="Canvas/pnGamePlay/HUD/Counter/Picked",
            PickToWinText="Canvas/pnGamePlay/HUD/Counter/ToWin", Tut="LevelManager/Level1")]),
        node("MissionUI", components=[comp(
            "MissionUI", txtMission="Canvas/pnGamePlay/pnMission/txtMission",
            panelMission="Canvas/pnGamePlay/pnMission", missions=[lv.mission for lv in levels])]),
    ]


def heli_cam():
    arrow = node("GuideArrow", position=(0, 1.6, 7), active=False,
                 components=[comp("LookAtTargetController", smooth=True, damping=6)],
                 children=[part("Shaft", "cylinder", (0, 0, -0.3), (0.18, 0.6, 0.18), [1, 0.85, 0.1, 1],
                                rotation=(90, 0, 0), emissive=True),
                           part("Head", "cone", (0, 0, 0.35), (0.5, 0.6, 0.5), [1, 0.85, 0.1, 1],
                                rotation=(90, 0, 0), emissive=True)])
    return node("HeliCam", components=[
        comp("Camera", fieldOfView=60, nearClip=0.3, farClip=1500),
        comp("FollowTargetCamera", PositionFolowForce=5, RotationFolowForce=5)], children=[arrow])
