"""Small JSON builders for scene objects and widgets, the left-handed y-up
math, the helicopter constants, and the writer that lays the JSON out.
"""

import json
import math
import os


# The source tree: the generator writes here unless told another folder.
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

FPS = 60
STEP = 0.02
# Every level's scenario begins: set the store, `load GamePlay`, `frames 2`
# (the reload happens at the end of the first frame, the new scene's start
# steps run in the second), so its reference flight begins after frame 2.
FIRST_FRAME = 2
PAD_DECK = 0.3  # top of a pad's deck above what it stands on

# ---------------------------------------------------------------------------
# Helicopters (index = HeliID, shop order)

HELIS = [
    # name,     speed, turn, ramp, fuel, visual
    ("Sparrow", 22, 55, 5.0, 0.8, "heli_visual_0"),
    ("Kestrel", 26, 65, 4.5, 0.8, "heli_visual_1"),
    ("Falcon", 30, 75, 4.0, 0.9, "heli_visual_2"),
    ("Condor", 34, 85, 3.5, 1.0, "heli_visual_3"),
]
START_HEIGHT = 15.0  # the start climb ends here (the helicopter's startHieght)
# Climb and dive (the helicopter template's fields): the up/down slider
# (-1..1) sets a target pitch of MAX_VERTICAL_TILT * value (negative pitch
# lifts the nose, so pushing it up climbs); the pitch eases toward it by
# VERTICAL_TILT_SPEED * dt of the gap each physics step.
MAX_VERTICAL_TILT = -20.0
VERTICAL_TILT_SPEED = 2.0
# The crash zone around the body (helicopter space): nose to tail fin, skids
# to mast; the rotor disc is left out so a blade tip does not end the level.
ZONE_CENTER = (0.0, 1.25, -1.35)
ZONE_SIZE = (1.9, 2.3, 6.2)
PAD_CLEARANCE = 0.35  # the helicopter's origin (skids) above a pad deck's top
CAGE_DROP = 3.0  # the cage hangs this far below the helicopter's origin
CAGE_PARK = 4.32  # origin height above the ground with the cage set down
CAM_OFFSET = (0.0, 4.0, -12.0)  # MainCamTarget
START_CAM_OFFSET = (8.0, 3.0, -10.0)  # StartCamTarget
COMPLETE_REWARD = [300, 400, 500, 600]

# ---------------------------------------------------------------------------
# Small JSON builders


def r(v, nd=3):
    v = round(float(v), nd)
    if v == int(v):
        return int(v)
    return v


def rv(vec, nd=3):
    return [r(x, nd) for x in vec]


def v3(vec):
    return tuple(vec) + (0,) * (3 - len(vec))


def node(name, position=None, rotation=None, scale=None, tag=None, active=True,
         components=None, children=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position is not None and any(abs(x) > 1e-9 for x in position):
        o["position"] = rv(v3(position))
    if rotation is not None and any(abs(x) > 1e-9 for x in rotation):
        o["rotation"] = rv(rotation, 2)
    if scale is not None:
        o["scale"] = r(scale) if isinstance(scale, (int, float)) else rv(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def inst(template, name=None, position=None, rotation=None, scale=None, tag=None,
         active=True, overrides=None, components=None, children=None):
    o = {"template": template}
    if name:
        o["name"] = name
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = rv(position)
    if rotation is not None and any(abs(x) > 1e-9 for x in rotation):
        o["rotation"] = rv(rotation, 2)
    if scale is not None:
        o["scale"] = r(scale) if isinstance(scale, (int, float)) else rv(scale)
    if overrides:
        o["overrides"] = overrides
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def call(op, arg=None):
    b = {"call": op}
    if arg is not None:
        b["arg"] = arg
    return b


def _look(d, texture, emissive, shadow):
    """A shape's look beyond its colour, only where it is not the default."""
    if texture:
        d["texture"] = texture
    if emissive:
        d["emissive"] = True
    if not shadow:
        d["castShadow"] = False
    return d


def mesh(shape, color, emissive=False, shadow=True, texture=None):
    return _look(comp("MeshRenderer", mesh=shape, color=rv(color)), texture, emissive, shadow)


def prop_part(shape, position, scale, color, rotation=None, emissive=False, texture=None,
              shadow=True):
    """One shape of a PropGroup, in its prop's (or object's) own space."""
    p = {"mesh": shape, "position": rv(v3(position)), "scale": rv(scale)}
    if rotation is not None and any(abs(x) > 1e-9 for x in rotation):
        p["rotation"] = rv(rotation, 2)
    p["color"] = rv(color)
    return _look(p, texture, emissive, shadow)


def part(name, shape, position, scale, color, rotation=None, emissive=False, active=True,
         texture=None, shadow=True):
    return node(name, position=position, rotation=rotation, scale=scale, active=active,
                components=[mesh(shape, color, emissive, shadow, texture)])


# Widgets -------------------------------------------------------------------

WHITE = [1, 1, 1, 1]
DARK = [0.05, 0.08, 0.12, 0.75]
DIM = [0, 0, 0, 0.6]


def rect(size=None, stretch=False, anchor=None, pivot=None):
    """A Rect: stretched over its parent, or `size` pinned at `anchor` (x, y
    in 0..1 of the parent; default its centre) with its `pivot` there."""
    if stretch:
        return comp("Rect", anchorMin=[0, 0], anchorMax=[1, 1])
    c = comp("Rect")
    if anchor is not None:
        c["anchorMin"] = c["anchorMax"] = rv(anchor)
    if pivot is not None:
        c["pivot"] = rv(pivot)
    c["size"] = rv(size)
    return c


TL, TR, BL, BR = (0, 1), (1, 1), (0, 0), (1, 0)


def pin(o, anchor, pivot=None):
    """Pins node `o`'s rect to `anchor` of its parent (a corner: the HUD and
    the flight controls sit in the screen's corners on every shape); a node
    without a rect gets an empty one, so its children follow it."""
    rects = [c for c in o.setdefault("components", []) if c["type"] == "Rect"]
    if rects:
        old = rects[0]
    else:
        old = comp("Rect", size=[0, 0])
        o["components"].insert(0, old)
    new = comp("Rect", anchorMin=rv(anchor), anchorMax=rv(anchor))
    if pivot is not None:
        new["pivot"] = rv(pivot)
    new.update({k: v for k, v in old.items() if k not in ("type", "anchorMin", "anchorMax")})
    old.clear()
    old.update(new)
    return o


def image(color=None, sprite=None, raycast=True, **kw):
    c = comp("Image")
    if color is not None:
        c["color"] = rv(color)
    if sprite:
        c["sprite"] = sprite
    if not raycast:
        c["raycastTarget"] = False
    c.update(kw)
    return c


def text(s, size=40, color=WHITE, align=None):
    c = comp("Text", text=s, fontSize=size, color=rv(color))
    if align:
        c["alignment"] = align
    return c


def label(name, s, position, size, font=40, color=WHITE, align=None, active=True):
    return node(name, position=position, active=active,
                components=[rect(size), text(s, font, color, align)])


def button(name, position, size, caption, on_click=None, color=(0.18, 0.45, 0.85, 1),
           sprite="button", font=44, active=True, extra=None, children=None, icon=None):
    b = comp("Button")
    if on_click:
        b["onClick"] = on_click
    if extra:
        b.update(extra)
    kids = []
    if icon:
        kids.append(node("Icon", components=[rect((size[1] * 0.6, size[1] * 0.6)),
                                              image(WHITE, icon, raycast=False)]))
    if caption:
        kids.append(node("Label", components=[rect(stretch=True), text(caption, font)]))
    kids += children or []
    return node(name, position=position, active=active,
                components=[rect(size), image(color, sprite), b], children=kids)


def panel(name, children, color=DIM, active=False):
    return node(name, active=active, components=[rect(stretch=True), image(color)],
                children=children)


# ---------------------------------------------------------------------------
# Math for the left-handed, y-up world: heading h turns +Z toward +X.


def rot_y(h, v):
    c, s = math.cos(math.radians(h)), math.sin(math.radians(h))
    x, y, z = v
    return (x * c + z * s, y, -x * s + z * c)


def rot_x(p, v):
    """Pitch: a positive angle tips +Z down (+90 takes +Z to -Y)."""
    c, s = math.cos(math.radians(p)), math.sin(math.radians(p))
    x, y, z = v
    return (x, y * c - z * s, y * s + z * c)


def rot_hp(h, p, v):
    """The helicopter's rotation (pitch, heading, no bank) applied to v."""
    return rot_y(h, rot_x(p, v))


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def look_euler(frm, to):
    """Euler angles (pitch, heading, 0) of a camera at `frm` looking at `to`."""
    d = sub(to, frm)
    heading = math.degrees(math.atan2(d[0], d[2]))
    flat = math.hypot(d[0], d[2])
    pitch = -math.degrees(math.atan2(d[1], flat))  # positive pitch looks down
    return (pitch, heading, 0.0)


def dump(obj, indent=""):
    """JSON with one object key a line, and lists of plain values (vectors,
    colours, paths) on one line when they fit."""
    step = " "
    if isinstance(obj, float) and obj.is_integer():
        obj = int(obj)
    if isinstance(obj, dict):
        if not obj:
            return "{}"
        inner = indent + step
        items = ["%s%s: %s" % (inner, json.dumps(k), dump(v, inner)) for k, v in obj.items()]
        return "{\n" + ",\n".join(items) + "\n" + indent + "}"
    if isinstance(obj, list):
        if all(not isinstance(x, (dict, list)) for x in obj):
            flat = "[" + ", ".join(dump(x) for x in obj) + "]"
            if len(flat) + len(indent) <= 100:
                return flat
        if not obj:
            return "[]"
        inner = indent + step
        return "[\n" + ",\n".join(inner + dump(x, inner) for x in obj) + "\n" + indent + "]"
    return json.dumps(obj, ensure_ascii=False)
