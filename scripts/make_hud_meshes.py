#!/usr/bin/env python3
"""Writes content/assets/hud-meshes.yaml: the head-locked display's digits, signs and logos as box meshes.

Digits are seven-segment shapes; the signs' letters come from a 3x5 block font, each lit row run one box.
Each shape is a mesh asset of boxes ({boxes: [{center, size}, ...]}).
Run from the repository root: scripts/make_hud_meshes.py [-o FILE]. Python 3, standard library only.
"""
import argparse

DEPTH = 0.004          # metres, thickness of every shape
DIGIT_W, DIGIT_H = 0.05, 0.09
SEG = 0.01             # segment thickness
PIXEL = 0.014          # block-font cell
GAP = 1                # cells between letters

# Segments: a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle.
DIGIT_SEGMENTS = {
    "0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg",
    "5": "acdfg", "6": "acdefg", "7": "abc", "8": "abcdefg", "9": "abcdfg", "Minus": "g",
}

FONT = {  # 3 wide, 5 high, top row first
    "A": ["###", "#.#", "###", "#.#", "#.#"], "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": ["###", "#..", "#..", "#..", "###"], "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "E": ["###", "#..", "##.", "#..", "###"], "G": ["###", "#..", "#.#", "#.#", "###"],
    "H": ["#.#", "#.#", "###", "#.#", "#.#"], "I": ["###", ".#.", ".#.", ".#.", "###"],
    "K": ["#.#", "#.#", "##.", "#.#", "#.#"], "L": ["#..", "#..", "#..", "#..", "###"],
    "N": ["#.#", "###", "###", "#.#", "#.#"], "O": ["###", "#.#", "#.#", "#.#", "###"],
    "P": ["###", "#.#", "###", "#..", "#.."], "R": ["##.", "#.#", "##.", "#.#", "#.#"],
    "S": ["###", "#..", "###", "..#", "###"], "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "U": ["#.#", "#.#", "#.#", "#.#", "###"], "V": ["#.#", "#.#", "#.#", "#.#", ".#."],
    "W": ["#.#", "#.#", "###", "###", "#.#"], "X": ["#.#", "#.#", ".#.", "#.#", "#.#"],
    "Y": ["#.#", "#.#", ".#.", ".#.", ".#."], "M": ["#.#", "###", "###", "#.#", "#.#"],
    "F": ["###", "#..", "##.", "#..", "#.."], "J": ["..#", "..#", "..#", "#.#", "###"],
    "!": [".#.", ".#.", ".#.", "...", ".#."], " ": ["...", "...", "...", "...", "..."],
}

SIGNS = {
    "HudReady": "READY", "HudGo": "GO!", "HudStop": "STOP", "HudRecord": "NEW BEST",
    "HudLevel": "UNLOCKED", "HudKick": "KICK", "HudPunch": "PUNCH", "HudBack": "BACK",
    # Menu and match-screen labels.
    "HudStart": "START", "HudExit": "EXIT", "HudAgain": "AGAIN", "HudPeck": "PECK!", "HudLocked": "LOCKED",
    "HudBonus": "BONUS", "HudTitle": "PECK", "HudCredits": "MADE BY THE PECK TEAM",
}


class MeshBuilder:
    """Boxes given by their corners; written as the mesh asset's {center, size} boxes."""

    def __init__(self):
        self.boxes = []

    def box(self, x0, y0, x1, y1, z0=0.0, z1=DEPTH):
        self.boxes.append((x0, y0, z0, x1, y1, z1))

    def centred(self, centre=None):
        """The boxes as (center, size), moved so that `centre` (default: the middle of the bounds in x
        and y) is the origin."""
        if centre is None:
            xs = [b[0] for b in self.boxes] + [b[3] for b in self.boxes]
            ys = [b[1] for b in self.boxes] + [b[4] for b in self.boxes]
            centre = ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2)
        cx, cy = centre
        return [(((x0 + x1) / 2 - cx, (y0 + y1) / 2 - cy, (z0 + z1) / 2), (x1 - x0, y1 - y0, z1 - z0))
                for x0, y0, z0, x1, y1, z1 in self.boxes]


def digit(segments):
    m = MeshBuilder()
    w, h, s = DIGIT_W, DIGIT_H, SEG
    mid = h / 2
    boxes = {
        "a": (0, h - s, w, h), "d": (0, 0, w, s), "g": (0, mid - s / 2, w, mid + s / 2),
        "f": (0, mid, s, h), "b": (w - s, mid, w, h), "e": (0, 0, s, mid), "c": (w - s, 0, w, mid),
    }
    for seg in segments:
        m.box(*boxes[seg])
    return m


def text(word):
    m = MeshBuilder()
    x = 0
    for ch in word:
        rows = FONT[ch]
        for r, row in enumerate(rows):
            y = (4 - r) * PIXEL
            c = 0
            while c < 3:
                if row[c] != "#":
                    c += 1
                    continue
                start = c
                while c < 3 and row[c] == "#":
                    c += 1
                m.box((x + start) * PIXEL, y, (x + c) * PIXEL, y + PIXEL)
        x += 3 + GAP
    return m


def arrow():
    """A downward arrow: the hammer hint while the blow is not ready."""
    m = MeshBuilder()
    p = PIXEL
    m.box(2 * p, 2 * p, 3 * p, 6 * p)
    for i, (a, b) in enumerate(((0, 5), (1, 4), (2, 3))):
        m.box(a * p, (2 - i) * p, b * p, (3 - i) * p)
    return m


def comma():
    m = MeshBuilder()
    m.box(0, 0, SEG, SEG * 1.5)
    return m


def emit(name, mesh, out, centre=None):
    fmt = lambda v: "[%s]" % ", ".join("%g" % round(c, 5) for c in v)
    boxes = ", ".join("{center: %s, size: %s}" % (fmt(c), fmt(z)) for c, z in mesh.centred(centre))
    out.append("  %s: {boxes: [%s]}\n" % (name, boxes))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-o", "--output", default="content/assets/hud-meshes.yaml")
    args = parser.parse_args()
    out = ["# The head-locked display's shapes, written by scripts/make_hud_meshes.py: seven-segment digits\n",
           "# (HudDigit0-9, HudDigitMinus), the comma, block-letter signs and logos, and the hammer hint's arrow.\n",
           "Mesh:\n"]
    for name, segments in DIGIT_SEGMENTS.items():
        # Every digit keeps the cell's middle as its origin, so that a narrow "1" stays in its place.
        emit("HudDigit" + name, digit(segments), out, (DIGIT_W / 2, DIGIT_H / 2))
    emit("HudComma", comma(), out, (SEG / 2, DIGIT_H / 2))
    for name, word in SIGNS.items():
        emit(name, text(word), out)
    emit("HudArrow", arrow(), out)
    with open(args.output, "w") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
