#!/usr/bin/env python3
"""Writes the web build's site around the linked program (updraft.js, .wasm,
.data already in OUT): the page, the manifest, the icons, and the service
worker with the list of every file and a cache name that changes with them."""
import argparse
import hashlib
import json
import math
import struct
import zlib
from pathlib import Path

SKY_TOP, SKY_BOTTOM = (0x3d, 0x86, 0xc6), (0xb8, 0xe0, 0xff)
BODY, DARK = (0xff, 0xd2, 0x3c), (0x24, 0x2c, 0x36)


def png(size, pixels):
    """An RGB PNG from rows of (r, g, b) tuples."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def helicopter(x, y):
    """The colour of point (x, y) in the unit square (y down) on the
    helicopter, or None for sky: a side view, nose to the right."""
    # Rotor blade and mast.
    if abs(y - 0.25) < 0.022 and 0.12 < x < 0.88:
        return DARK
    if abs(x - 0.52) < 0.02 and 0.25 < y < 0.36:
        return DARK
    # Cabin: an ellipse, with a window at the front.
    ex, ey = (x - 0.56) / 0.22, (y - 0.5) / 0.15
    if ex * ex + ey * ey < 1:
        wx, wy = (x - 0.68) / 0.08, (y - 0.46) / 0.07
        return (0x9f, 0xd8, 0xf5) if wx * wx + wy * wy < 1 and x > 0.62 else BODY
    # Tail boom, narrowing towards the tail fin.
    if 0.14 < x < 0.4 and abs(y - 0.47) < 0.015 + 0.03 * (x - 0.14) / 0.26:
        return BODY
    if 0.12 < x < 0.2 and 0.34 < y < 0.48 and (y - 0.34) > (0.2 - x) * 0.9:
        return BODY
    # Skids and their struts.
    if abs(y - 0.72) < 0.016 and 0.36 < x < 0.8:
        return DARK
    if 0.65 < y < 0.72 and (abs(x - 0.45) < 0.014 or abs(x - 0.68) < 0.014):
        return DARK
    return None


def icon(size, margin):
    """The game's icon: the helicopter on a sky, scaled into (1 - 2 margin)
    of the square (a maskable icon keeps it inside the safe circle)."""
    samples = ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75))
    rows = []
    for j in range(size):
        t = j / (size - 1)
        sky = tuple(round(a + (b - a) * t) for a, b in zip(SKY_TOP, SKY_BOTTOM))
        row = []
        for i in range(size):
            acc = [0, 0, 0]
            for dx, dy in samples:
                u = ((i + dx) / size - margin) / (1 - 2 * margin)
                v = ((j + dy) / size - margin) / (1 - 2 * margin)
                c = helicopter(u, v) if 0 <= u <= 1 and 0 <= v <= 1 else None
                for k in range(3):
                    acc[k] += (c or sky)[k]
            row.append(tuple(math.floor(a / len(samples) + 0.5) for a in acc))
        rows.append(row)
    return png(size, rows)


def write_if_changed(path, data):
    if not path.exists() or path.read_bytes() != data:
        path.write_bytes(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--page", required=True, type=Path, help="the page's source folder")
    ap.add_argument("--out", required=True, type=Path, help="the site folder")
    a = ap.parse_args()
    out = a.out
    for name in ("updraft.js", "updraft.wasm", "updraft.data"):
        if not (out / name).is_file():
            raise SystemExit(f"site.py: {out / name} is missing: link the program first")

    for name in ("index.html", "page.js", "manifest.webmanifest"):
        write_if_changed(out / name, (a.page / name).read_bytes())
    for name, size, margin in (("icon-180.png", 180, 0.06), ("icon-192.png", 192, 0.06),
                               ("icon-512.png", 512, 0.06), ("icon-maskable-512.png", 512, 0.16)):
        if not (out / name).exists():
            (out / name).write_bytes(icon(size, margin))

    # Every file the page can ask for, the worker itself excepted.
    files = sorted(p.name for p in out.iterdir() if p.is_file() and p.name != "sw.js"
                   and not p.name.startswith("."))
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (out / name).read_bytes())
    sw = ((a.page / "sw.js").read_text().replace("@VERSION@", digest.hexdigest()[:16])
          .replace("@FILES@", json.dumps(["./"] + files)))
    write_if_changed(out / "sw.js", sw.encode())


if __name__ == "__main__":
    main()
