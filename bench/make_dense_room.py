#!/usr/bin/env python3
"""Writes the dense-room game that scripts/bench plays from outside.

  make_dense_room.py FOLDER MOVERS actions|code [SIDE]

One room of 16-pixel cells, 40 x 30 of them per 1000 movers (the same density at every
count; SIDE pixels square instead when given), walled all round with a pillar in every sixth
column and fifth row, tiled with a 32 x 32 picture. Movers are 16 x 16 discs with speeds 1 to
4 each way, placed one a free cell (round again when there are more movers than cells); each
counts the movers in its create event; they bounce off walls and pillars (their
solid-collision event reverses both directions) and every meeting of two movers runs one
action (adds 1 to the score) or one line of code.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))

from assets import blank, fill_ellipse, fill_rect, write_bmp, write_gif  # noqa: E402
from gamefiles import Action, GameObject, code, objects_file, sounds_file, write_lines  # noqa: E402

WALL, MOVER = 1, 2
CELL = 16


def pictures(folder):
    wall = blank(CELL, CELL, (90, 90, 100))
    fill_rect(wall, 1, 1, CELL - 1, CELL - 1, (140, 140, 150))
    wall[CELL - 1][0] = (91, 91, 101)  # the transparent corner: the box stays the whole cell
    write_gif(os.path.join(folder, "image1.gif"), [wall])
    clear = (255, 0, 255)
    disc = blank(CELL, CELL, clear)
    fill_ellipse(disc, 8, 8, 8, 8, (40, 120, 220))
    fill_ellipse(disc, 6, 6, 3, 3, (200, 230, 255))
    write_gif(os.path.join(folder, "image2.gif"), [disc])
    tile = [[((x * 7) % 64 + 20, (y * 5) % 48 + 30, ((x ^ y) * 3) % 40 + 40) for x in range(32)]
            for y in range(32)]
    write_bmp(os.path.join(folder, "tile.bmp"), tile)


def objects(meetings):
    # Each create event counts the movers, as games count what is left of something.
    start = code("{ global.met := 0 global.movers := number(2) "
                 "hspeed := 1 + floor(random(4)) vspeed := 1 + floor(random(4)) "
                 "if random(2) < 1 then hdir := -1 else hdir := 1 "
                 "if random(2) < 1 then vdir := -1 else vdir := 1 }")
    meet = Action(421, "1", relative=1) if meetings == "actions" else code("global.met += 1")
    return [
        GameObject("wall", solid=True, active=False),
        GameObject("mover", create=[start], collision=[Action(102), Action(103)],
                   meets={MOVER: [meet]}),
    ]


def room(movers, side):
    if side:
        columns = rows = side // CELL
    else:
        scale = math.sqrt(movers / 1000)
        columns, rows = round(40 * scale), round(30 * scale)
    placements, free = [], []
    for y in range(rows):
        for x in range(columns):
            edge = x in (0, columns - 1) or y in (0, rows - 1)
            if edge or (x % 6 == 3 and y % 5 == 2):
                placements.append((x, y, WALL))
            else:
                free.append((x, y))
    random.Random(5).shuffle(free)
    placements += [(*free[i % len(free)], MOVER) for i in range(movers)]
    lines = ["1", "Dense", "0", "tile.bmp", "1", "0", "1000", "", f"{columns} {rows}", str(CELL),
             str(len(placements))]
    lines += [f"{x} {y} {n}" for x, y, n in placements]
    return lines + [""]


def main():
    folder, movers, meetings = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    side = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    if meetings not in ("actions", "code"):
        sys.exit("meetings are 'actions' or 'code'")
    os.makedirs(folder, exist_ok=True)
    pictures(folder)
    write_lines(os.path.join(folder, "objects"), objects_file(objects(meetings)))
    write_lines(os.path.join(folder, "rooms"), room(movers, side))
    write_lines(os.path.join(folder, "sounds"), sounds_file([]))


if __name__ == "__main__":
    main()
