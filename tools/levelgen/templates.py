"""The templates the generator writes to assets/templates.
"""

from levelgen.common import (
    CAGE_DROP, CAM_OFFSET, HELIS, MAX_VERTICAL_TILT, PAD_CLEARANCE, START_CAM_OFFSET, START_HEIGHT,
    VERTICAL_TILT_SPEED, ZONE_CENTER, ZONE_SIZE, comp, image, inst, look_euler, node, part, prop_part, rect,
    rv)

# ---------------------------------------------------------------------------
# Templates (assets/templates/<name>.json)

COUNTER_ICON = "Canvas/pnGamePlay/HUD/Counter/Icon"


def t_pick_icon():
    # The small star that flies from a collected ring to the counter.
    return node("PickIcon", components=[rect((90, 90)), image([1, 0.85, 0.2, 1], "star", False),
                                         comp("PickableAnim")])


def t_ring_pickup():
    # A collectible ring: the box trigger fills the hoop's opening.
    return {
        "name": "Ring",
        "tag": "Pickable",
        "components": [
            comp("BoxCollider", isTrigger=True, size=[6.5, 6.5, 2]),
            comp("Pickable", PrefabObj="pick_icon", Canva="Canvas", AnimPos=COUNTER_ICON,
                 RenderObj="./Visual"),
        ],
        "children": [inst("ring", name="Visual")],
    }


PAD_COLUMN = (14.0, 22.0, 14.0)  # the landing zone above a pad deck


def t_landing_pad():
    # A landing pad: a column of air above the deck is the zone; the beacon
    # is the marker that goes out when the helicopter arrives.
    top = 0.3
    return {
        "name": "LandingPad",
        "tag": "HeliTrigger",
        "components": [
            comp("BoxCollider", isTrigger=True, center=[0, top + PAD_COLUMN[1] / 2, 0],
                 size=rv(PAD_COLUMN)),
            comp("HeliTrigger", Renderer="./Marker", Pos="./ParkPoint", CompleteOnReach=True),
        ],
        "children": [
            inst("pad", name="Deck"),
            node("Marker", children=[
                part("Beam", "cylinder", (0, 10, 0), (11, 20, 11), [0.3, 1, 0.45, 0.18], emissive=True),
                part("Halo", "torus", (0, 0.6, 0), (16, 16, 3), [0.3, 1, 0.45, 0.8], rotation=(90, 0, 0),
                     emissive=True),
            ]),
            node("ParkPoint", position=(0, top + PAD_CLEARANCE, 0)),
        ],
    }


CHECKPOINT_COLUMN = (16.0, 44.0, 16.0)


def t_checkpoint():
    return {
        "name": "Checkpoint",
        "components": [
            comp("BoxCollider", isTrigger=True, center=[0, CHECKPOINT_COLUMN[1] / 2, 0],
                 size=rv(CHECKPOINT_COLUMN)),
            comp("Checkpoint"),
            comp("PropGroup", parts=[
                prop_part("cylinder", (0, 22, 0), (12, 44, 12), [0.2, 0.7, 1, 0.22], emissive=True),
                prop_part("cylinder", (0, 0.2, 0), (14, 0.4, 14), [0.2, 0.7, 1, 0.9], emissive=True),
                prop_part("torus", (0, 44, 0), (20, 20, 4), [0.4, 0.85, 1, 0.9], rotation=(90, 0, 0),
                          emissive=True)]),
        ],
    }


def t_victim():
    # Someone waiting for the cage. "Run" carries them forward at 4 units/s
    # (for at most 3 s); the cage's zone sets "Idle" and they ride along.
    return {
        "name": "Victim",
        "tag": "Victim",
        "components": [
            comp("BoxCollider", center=[0, 0.8, 0], size=[0.5, 1.6, 0.5]),
            comp("Animator", initial="Idle",
                 states=[{"name": "Idle"},
                         {"name": "Run", "motion": [0, 0, 4], "duration": 3, "next": "Idle"}],
                 transitions=[{"trigger": "Run", "to": "Run"}, {"trigger": "Idle", "to": "Idle"}]),
        ],
        "children": [
            part("Legs", "box", (0, 0.45, 0), (0.42, 0.9, 0.3), [0.2, 0.25, 0.45, 1]),
            part("Torso", "box", (0, 1.2, 0), (0.5, 0.65, 0.32), [0.9, 0.45, 0.15, 1]),
            part("Head", "sphere", (0, 1.7, 0), 0.34, [0.93, 0.76, 0.62, 1]),
        ],
    }


def t_fire():
    # A roof fire: flames and smoke; the task puts it out by hiding it.
    return {
        "name": "Fire",
        "children": [
            node("Flames", components=[comp("ParticleSystem", preset="custom", rate=60, lifetime=1.2,
                                            startSpeed=3, startSize=2.2, color=[1, 0.45, 0.08, 1],
                                            shapeRadius=4)]),
            node("Smoke", position=(0, 3, 0),
                 components=[comp("ParticleSystem", preset="custom", rate=25, lifetime=3,
                                  startSpeed=4, startSize=4, color=[0.25, 0.25, 0.27, 0.6],
                                  shapeRadius=3)]),
            part("Glow", "sphere", (0, 0.8, 0), (7, 1.6, 7), [1, 0.5, 0.1, 0.55], emissive=True),
        ],
    }


def t_heli_wreck():
    # What is left after a crash: the wreck, and an explosion that clears
    # itself away after 10 s.
    return inst("wreck", name="Wreck", children=[
        node("Explosion", position=(0, 1, 0),
             components=[comp("ParticleSystem", preset="explosion", loop=False, duration=1.5),
                         comp("DestroyinSeconds")]),
        node("Smoke", position=(0, 1.5, 0),
             components=[comp("ParticleSystem", preset="custom", rate=12, lifetime=4, startSpeed=2,
                              startSize=3, color=[0.15, 0.15, 0.15, 0.7], shapeRadius=1)]),
    ])


def t_helicopter():
    """The flying part every selectable helicopter shares; the variants add
    their visual (with its rotors) under HeliBody and their own numbers."""
    zone = node("CrashZone", components=[
        comp("BoxCollider", isTrigger=True, center=rv(ZONE_CENTER), size=rv(ZONE_SIZE)),
        comp("CollideTrigger")])
    bar = [0.75, 0.78, 0.8, 1]
    cage_y = -CAGE_DROP
    cage = node("Cage", position=(0, cage_y, 0), active=False, children=[
        part("Floor", "box", (0, -1.2, 0), (3, 0.1, 3), [0.4, 0.42, 0.45, 1]),
        part("Roof", "box", (0, 1.2, 0), (3, 0.1, 3), [0.4, 0.42, 0.45, 1]),
        part("BarBack", "box", (-1.5, 0, 0), (0.08, 2.5, 3), [0.75, 0.78, 0.8, 0.35]),
        part("BarFront", "box", (0, 0, 1.5), (3, 2.5, 0.08), [0.75, 0.78, 0.8, 0.35]),
        part("BarRear", "box", (0, 0, -1.5), (3, 2.5, 0.08), [0.75, 0.78, 0.8, 0.35]),
        part("Cable", "cylinder", (0, 2.2, 0), (0.08, 1.9, 0.08), bar),
        # The door on the right side, hinged at its front edge; it swings out.
        node("Door", position=(1.5, 0, 1.5), children=[
            part("Panel", "box", (0, 0, -1.5), (0.08, 2.5, 3), [0.95, 0.75, 0.15, 0.6])]),
        node("VictimZone", components=[
            comp("BoxCollider", isTrigger=True, size=[1.9, 2.2, 2.4]), comp("IdleVictim")]),
    ])
    tank = node("WaterTank", position=(0, -2.6, 0), active=False, children=[
        part("Bucket", "cylinder", (0, 0, 0), (1.8, 1.4, 1.8), [0.85, 0.2, 0.15, 1]),
        part("Rope", "cylinder", (0, 1.4, 0), (0.07, 1.6, 0.07), bar),
        node("Water", position=(0, -0.9, 0), active=False, components=[
            comp("ParticleSystem", preset="water", rate=120, lifetime=1.4, startSpeed=6, startSize=0.7,
                 shapeRadius=0.6),
            comp("AudioSource", clip="water", loop=True, volume=0.6)]),
    ])
    return {
        "name": "Helicopter",
        "tag": "Player",
        "components": [
            comp("Rigidbody", isKinematic=True),
            comp("AudioSource", enabled=False, clip="engine", loop=True, playOnEnable=True, volume=0.8),
            comp("TolvikHelicopter",
                 Forward_Speed=HELIS[0][1], Forward_Speed_Factor=HELIS[0][3],
                 RightLeft_RotateSpeed=HELIS[0][2], HeliBody="./HeliBody",
                 MaxVerticalTilt=MAX_VERTICAL_TILT, MaxHorizontalTilt=20, TiltSpeed=3,
                 VerticalTiltSpeed=VERTICAL_TILT_SPEED,
                 TargetRotation=[0, 0, 0], xTargetRot=[0, 0, 0], startHieght=START_HEIGHT,
                 cage="./Cage", CageDoor="./Cage/Door", waterTank="./WaterTank",
                 waterParticles="./WaterTank/Water", DestructionHeli="heli_wreck",
                 MainCamTarget="./MainCamTarget", StartCamTarget="./StartCamTarget", MyAud="./",
                 FuelConsumeFactor=HELIS[0][4]),
            # The engine loop's pitch and volume follow the throttle and the climb.
            comp("RotorSound", source="./"),
        ],
        "children": [
            node("HeliBody"),
            zone,
            cage,
            tank,
            node("MainCamTarget", position=CAM_OFFSET),
            # Behind and to the right, turned toward the helicopter.
            node("StartCamTarget", position=START_CAM_OFFSET,
                 rotation=(0, look_euler(START_CAM_OFFSET, (0, 1.2, 0))[1], 0)),
        ],
    }


def t_heli_variant(i):
    name, speed, turn, ramp, fuel, visual = HELIS[i]
    rotors = {
        "Body/MainRotor": {"components": [comp("HeliRotorController", RotateAxis="Y")]},
        "Body/TailRotor": {"components": [comp("HeliRotorController", RotateAxis="X",
                                               InverceRotate=True)]},
    }
    return inst("helicopter", name=name, overrides={
        "": {"TolvikHelicopter": {"Forward_Speed": speed, "RightLeft_RotateSpeed": turn,
                                  "Forward_Speed_Factor": ramp, "FuelConsumeFactor": fuel}},
        "HeliBody": {"children": [inst(visual, name="Visual", overrides=rotors)]},
    })


# Buildings with their solid parts as colliders. The looks are the visual
# templates; the colliders follow the boxes those are drawn with.

BUILDINGS = {
    # name: (visual, colliders [(center, size)], footprint half (x, z), height)
    "tower_a": ("building_a", [((0, 20, 0), (12, 40, 12)), ((0, 40.6, 0), (12.6, 1.2, 12.6)),
                               ((2, 42, -2), (4, 1.6, 3)), ((-3, 44, 3), (0.25, 6, 0.25))],
                (6.3, 6.3), 47),
    "hall_b": ("building_b", [((0, 5, 0), (24, 10, 16)), ((0, 10.75, 0), (24.4, 1.5, 16.4)),
                              ((0, 12.25, 0), (24.4, 1.5, 8.2))], (12.2, 8.2), 13),
    "block_c": ("building_c", [((0, 12, 0), (14, 24, 14)), ((0, 24.3, 0), (14.6, 0.6, 14.6)),
                               ((3, 25.5, 3), (2.6, 2, 2.6)), ((3, 28, 3), (3.4, 3, 3.4)),
                               ((3, 30.1, 3), (3.6, 1.2, 3.6)), ((-4, 25.8, -4), (3, 2.4, 3))],
                (7.3, 7.3), 31),
}


def t_building(name):
    visual, boxes, _, _ = BUILDINGS[name]
    return inst(visual, name=name, tag="Building",
                components=[comp("BoxCollider", center=rv(c), size=rv(s)) for c, s in boxes])


def block_parts(facade="concrete", tint=(0.64, 0.63, 0.62)):
    """A block's walls (its facade, a material with floors of windows, and
    tint) and its roof: shapes of the block's own object, no objects."""
    return [prop_part("box", (0, 0.5, 0), (1, 1, 1), list(tint) + [1], texture=facade),
            prop_part("box", (0, 1.0, 0), (1.02, 0.02, 1.02), [0.6, 0.6, 0.6, 1], texture="roof")]


def t_block():
    # A plain block of flats, one unit on each side: an instance is scaled to
    # its width, height and depth, and the collider scales with it. Its
    # facade and tint are chosen per block (block_look: one of the variants).
    return {
        "name": "Block",
        "tag": "Building",
        "components": [comp("BoxCollider", center=[0, 0.5, 0], size=[1, 1, 1]),
                       comp("PropGroup", parts=block_parts())],
    }


def t_hill_step():
    # One tier of a hill: solid ground, one unit on each side; a hill stacks
    # a few, each scaled to its length, height and depth.
    return {
        "name": "HillStep",
        "tag": "Ground",
        "components": [comp("BoxCollider", center=[0, 0.5, 0], size=[1, 1, 1]),
                       comp("PropGroup", parts=[
                           prop_part("box", (0, 0.5, 0), (1, 1, 1), [0.62, 0.6, 0.55, 1], texture="hillside"),
                           prop_part("box", (0, 1.0, 0), (1.01, 0.04, 1.01), [0.62, 0.64, 0.6, 1],
                                     texture="hillside")])],
    }


def t_water():
    # Water: drawn only, a sheet just above the ground. The ground under it
    # is the solid part, so flying into the water ends the flight as the
    # ground would.
    return {
        "name": "Water",
        "children": [part("Surface", "box", (0, 0.04, 0), (1, 0.06, 1), [0.1, 0.3, 0.42, 1],
                          texture="water", shadow=False)],
    }


def t_finish_gate():
    # The finish of a ring course: two posts and a lit banner, standing on
    # the ground (its origin), the banner 19.5 up.
    return {
        "name": "FinishGate",
        "components": [comp("PropGroup", parts=[
            prop_part("cylinder", (-10, 10.5, 0), (0.8, 21, 0.8), [0.9, 0.9, 0.92, 1]),
            prop_part("cylinder", (10, 10.5, 0), (0.8, 21, 0.8), [0.9, 0.9, 0.92, 1]),
            prop_part("box", (0, 19.5, 0), (21, 2.5, 0.3), [0.1, 0.75, 0.3, 1], emissive=True),
            prop_part("box", (0, 17.8, 0), (21, 0.8, 0.32), [0.95, 0.95, 0.95, 1])])],
    }


def t_street():
    # Asphalt under a town's street grid, drawn only (the ground is the solid
    # part), with a kerb-coloured border.
    return {
        "name": "Streets",
        "children": [part("Asphalt", "box", (0, 0.03, 0), (1, 0.04, 1), [0.62, 0.62, 0.62, 1],
                          texture="streets", shadow=False)],
    }


# Props: drawn only, no colliders, so they never change a flight. Not
# template files: world.py lays each kind out as one PropGroup, these
# shapes its parts.

def t_tree():
    # A broadleaf tree 8 units high; instances scale it.
    return {
        "name": "Tree",
        "children": [
            part("Trunk", "cylinder", (0, 1.6, 0), (0.5, 3.2, 0.5), [0.36, 0.26, 0.18, 1]),
            part("Crown", "sphere", (0, 5.0, 0), (4.6, 4.4, 4.6), [0.62, 0.64, 0.6, 1], texture="leaves"),
        ],
    }


def t_pine():
    return {
        "name": "Pine",
        "children": [
            part("Trunk", "cylinder", (0, 1.0, 0), (0.45, 2.0, 0.45), [0.34, 0.24, 0.16, 1]),
            part("Crown", "cone", (0, 5.0, 0), (4.0, 7.5, 4.0), [0.45, 0.55, 0.5, 1], texture="leaves"),
        ],
    }


def t_street_light():
    # A lamp post at a street corner, its arm along +Z; the lamp glows.
    return {
        "name": "StreetLight",
        "children": [
            part("Pole", "cylinder", (0, 3.5, 0), (0.22, 7, 0.22), [0.3, 0.32, 0.34, 1]),
            part("Arm", "box", (0, 6.9, 0.9), (0.14, 0.14, 1.8), [0.3, 0.32, 0.34, 1]),
            part("Lamp", "box", (0, 6.8, 1.7), (0.5, 0.16, 0.8), [1.0, 0.9, 0.68, 1], emissive=True,
                 shadow=False),
        ],
    }


def t_car():
    # A parked car, 4.4 long along Z; the body's colour is set per car.
    return {
        "name": "Car",
        "children": [
            part("Body", "box", (0, 0.65, 0), (1.8, 0.75, 4.4), [0.7, 0.15, 0.12, 1]),
            part("Cabin", "box", (0, 1.3, -0.2), (1.6, 0.6, 2.3), [0.16, 0.2, 0.26, 1]),
        ],
    }


def t_roof_unit():
    # Air handling on a roof: a housing with a fan.
    return {
        "name": "RoofUnit",
        "children": [
            part("Housing", "box", (0, 0.9, 0), (3.2, 1.8, 2.2), [0.66, 0.67, 0.68, 1]),
            part("Fan", "cylinder", (0.6, 1.9, 0), (1.3, 0.2, 1.3), [0.4, 0.42, 0.44, 1]),
        ],
    }


def t_antenna():
    return {
        "name": "Antenna",
        "children": [
            part("Mast", "cylinder", (0, 4, 0), (0.18, 8, 0.18), [0.58, 0.6, 0.62, 1]),
            part("Dish", "cylinder", (0, 6.2, 0.3), (1.2, 0.12, 1.2), [0.85, 0.85, 0.86, 1],
                 rotation=(70, 0, 0)),
            part("Light", "sphere", (0, 8.1, 0), (0.35, 0.35, 0.35), [1, 0.15, 0.1, 1], emissive=True,
                 shadow=False),
        ],
    }


def t_fence():
    # One length of fence, 1 long: instances stretch it along X.
    return {
        "name": "Fence",
        "children": [
            part("Rail", "box", (0, 1.0, 0), (1, 0.1, 0.08), [0.3, 0.36, 0.3, 1]),
            part("Mesh", "box", (0, 0.55, 0), (1, 0.9, 0.04), [0.34, 0.4, 0.34, 0.55], shadow=False),
        ],
    }


def t_pier():
    # A wooden pier, 1 x 1 on plan, standing 1.5 over the water on posts.
    return {
        "name": "Pier",
        "children": [
            part("Deck", "box", (0, 1.5, 0), (1, 0.3, 1), [0.5, 0.38, 0.26, 1]),
            part("PostsL", "box", (-0.45, 0.7, 0), (0.06, 1.4, 1), [0.3, 0.23, 0.16, 1]),
            part("PostsR", "box", (0.45, 0.7, 0), (0.06, 1.4, 1), [0.3, 0.23, 0.16, 1]),
        ],
    }


def t_boat():
    return {
        "name": "Boat",
        "children": [
            part("Hull", "box", (0, 0.6, 0), (3, 1.2, 9), [0.9, 0.9, 0.92, 1]),
            part("Bow", "wedge", (0, 0.6, 5.5), (3, 1.2, 2), [0.9, 0.9, 0.92, 1], rotation=(0, 180, 0)),
            part("Cabin", "box", (0, 1.8, -1), (2.2, 1.3, 3.2), [0.2, 0.35, 0.55, 1]),
        ],
    }


PROPS = {"tree": t_tree, "pine": t_pine, "street_light": t_street_light, "car": t_car,
         "roof_unit": t_roof_unit, "antenna": t_antenna, "fence": t_fence, "pier": t_pier,
         "boat": t_boat}


def templates():
    out = {
        "street": t_street(),
        "finish_gate": t_finish_gate(),
        "hill_step": t_hill_step(),
        "water": t_water(),
        "pick_icon": t_pick_icon(),
        "ring_pickup": t_ring_pickup(),
        "landing_pad": t_landing_pad(),
        "checkpoint": t_checkpoint(),
        "victim": t_victim(),
        "fire": t_fire(),
        "heli_wreck": t_heli_wreck(),
        "helicopter": t_helicopter(),
        "block": t_block(),
    }
    for i, h in enumerate(HELIS):
        out["heli_" + h[0].lower()] = t_heli_variant(i)
    for name in BUILDINGS:
        out[name] = t_building(name)
    from levelgen.world import block_variants
    out.update(block_variants())
    return out
