#!/usr/bin/env python3
"""Makes the demo game "Lantern Garden" in Games/LanternGarden: sprites, backgrounds, sounds,
music, the help text and the objects, rooms and sounds files.

A little lantern spirit gathers glow seeds in a night garden while beetles roam. Lamp oil
puts the beetles to sleep for a while, and sleeping beetles can be eaten. Thorn bushes and
awake beetles cost a light; with no lights left the night is over.

Run it from anywhere: python3 tools/make_demo.py
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from assets import (blank, fill_ellipse, fill_rect, noise, shade, tone, write_bmp,  # noqa: E402
                    write_gif, write_midi, write_wav)
from gamefiles import (Action, GameObject, Room, code, objects_file, rooms_file,  # noqa: E402
                       sounds_file, write_lines)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Games", "LanternGarden")

# The colour at each sprite's bottom-left pixel is its transparent colour.
CLEAR = (255, 0, 255)

WALL, PLAYER, SEED, BEETLE, THORN, CONTROLLER, TITLE, FINALE, OIL, SLEEPY = range(1, 11)

VK_ENTER, VK_SPACE, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN = 13, 32, 37, 38, 39, 40
PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_UP = 98, 100, 102, 104
BUTTON_A = 65


# ---------------------------------------------------------------- pictures

def wall_sprite():
    """A clipped hedge block: leaves over a dark edge."""
    leaf = (46, 112, 52)
    pic = blank(32, 32, shade(leaf, 0.55))
    fill_rect(pic, 1, 1, 31, 31, leaf)
    for i in range(60):
        x = (i * 17 + (i // 5) * 7) % 30 + 1
        y = (i * 11 + (i // 3) * 5) % 30 + 1
        fill_rect(pic, x, y, x + 2, y + 1, shade(leaf, 1.35 if i % 3 else 0.75))
    fill_rect(pic, 1, 1, 31, 2, shade(leaf, 1.5))
    # The bottom-left colour is transparent: give it a colour of its own, so that only that
    # corner pixel is see-through and the hedge's box covers the whole cell.
    pic[31][0] = (47, 113, 53)
    return [pic]


def lantern_frames():
    frames = []
    for k, glow in enumerate((1.0, 0.85, 0.7, 0.85)):
        pic = blank(32, 32, CLEAR)
        fill_ellipse(pic, 16, 17, 10 * glow + 2, 10 * glow + 2, shade((255, 200, 100), 0.45 + 0.25 * glow))
        fill_rect(pic, 11, 6, 21, 8, (70, 60, 50))
        fill_rect(pic, 10, 8, 22, 26, (120, 90, 40))
        fill_rect(pic, 12, 10, 20, 24, shade((255, 236, 140), glow + 0.1))
        fill_ellipse(pic, 16, 17 - k % 2, 3, 5, (255, 150, 40))
        fill_rect(pic, 10, 25, 22, 27, (70, 60, 50))
        frames.append(pic)
    return frames


def seed_frames():
    frames = []
    for size in (5, 6, 7):
        pic = blank(32, 32, CLEAR)
        fill_ellipse(pic, 16, 16, size + 3, size + 3, (40, 90, 60))
        fill_ellipse(pic, 16, 16, size, size, (150, 255, 170))
        fill_ellipse(pic, 15, 15, 2, 2, (235, 255, 235))
        frames.append(pic)
    return frames


def beetle_strip():
    """A 64 x 32 strip of two walking frames: each frame's bottom-left pixel is clear."""
    pic = blank(64, 32, CLEAR)
    for frame in range(2):
        ox = frame * 32
        legs = 3 if frame == 0 else -3
        for i, y in enumerate((11, 16, 21)):
            dy = legs if i % 2 == 0 else -legs
            fill_rect(pic, ox + 4, y + dy // 2, ox + 28, y + 2 + dy // 2, (40, 30, 20))
        fill_ellipse(pic, ox + 16, 17, 9, 11, (170, 40, 40))
        fill_rect(pic, ox + 15, 7, ox + 17, 28, (60, 10, 10))
        fill_ellipse(pic, ox + 16, 6, 5, 4, (40, 30, 30))
        fill_rect(pic, ox + 12, 4, ox + 14, 6, (250, 240, 100))
        fill_rect(pic, ox + 18, 4, ox + 20, 6, (250, 240, 100))
        for sx, sy in ((11, 14), (21, 14), (12, 22), (20, 22)):
            fill_ellipse(pic, ox + sx, sy, 2, 2, (40, 10, 10))
    return pic


def sleepy_frames():
    frames = []
    for k in range(2):
        pic = blank(32, 32, CLEAR)
        fill_ellipse(pic, 16, 20, 10, 8, (90, 90, 160))
        fill_rect(pic, 15, 13, 17, 28, (40, 40, 90))
        fill_rect(pic, 10, 18, 14, 19, (240, 240, 250))
        fill_rect(pic, 18, 18, 22, 19, (240, 240, 250))
        zx, zy = 22 + k, 3 + 2 * k
        fill_rect(pic, zx, zy, zx + 6, zy + 1, (200, 220, 255))
        for i in range(5):
            fill_rect(pic, zx + 5 - i, zy + 1 + i, zx + 6 - i, zy + 2 + i, (200, 220, 255))
        fill_rect(pic, zx, zy + 6, zx + 6, zy + 7, (200, 220, 255))
        frames.append(pic)
    return frames


def thorn_sprite():
    pic = blank(32, 32, CLEAR)
    fill_ellipse(pic, 16, 18, 13, 12, (30, 80, 40))
    fill_ellipse(pic, 16, 18, 9, 8, (50, 120, 60))
    for angle in range(0, 360, 30):
        r = math.radians(angle)
        x = int(16 + 13 * math.cos(r))
        y = int(18 + 12 * math.sin(r))
        fill_rect(pic, x - 1, y - 1, x + 2, y + 2, (200, 200, 160))
    for x, y in ((10, 14), (20, 20), (15, 24)):
        fill_ellipse(pic, x, y, 2, 2, (180, 30, 60))
    return [pic]


def oil_frames():
    frames = []
    for k in range(2):
        pic = blank(32, 32, CLEAR)
        fill_rect(pic, 13, 4, 19, 9, (90, 70, 50))
        fill_ellipse(pic, 16, 20, 10, 11, (60, 110, 200))
        fill_ellipse(pic, 16, 21, 7, 7, shade((255, 200, 60), 1.0 if k == 0 else 0.8))
        fill_rect(pic, 11, 14, 13, 18, (220, 235, 255))
        frames.append(pic)
    return frames


def start_button():
    pic = blank(160, 48, CLEAR)
    fill_rect(pic, 4, 4, 156, 44, (40, 70, 50))
    fill_rect(pic, 6, 6, 154, 42, (90, 170, 110))
    fill_rect(pic, 8, 8, 152, 24, (120, 200, 140))
    return [pic]


# Where the title room's texts lie on the sky picture, which is stretched four times over
# the room: no star may shine through the letters.
TITLE_BAND = (28, 16, 132, 48)  # left, top, right, bottom


def night_sky():
    """The title room's backdrop, stretched over the room."""
    pic = blank(160, 120, (10, 12, 40))
    for y in range(120):
        fill_rect(pic, 0, y, 160, y + 1, (10 + y // 6, 12 + y // 5, 40 + y // 3))
    left, top, right, bottom = TITLE_BAND
    for i in range(70):
        x = (i * 53) % 160
        y = (i * 37) % 80
        if not (left <= x < right and top <= y < bottom):
            pic[y][x] = (230, 230, 255)
    # The moon keeps clear of the title's end.
    fill_ellipse(pic, 142, 13, 11, 11, (250, 245, 210))
    fill_ellipse(pic, 137, 10, 9, 9, shade((10 + 1, 12 + 2, 40 + 4), 1.0))
    for x in range(160):
        top = 96 + int(6 * math.sin(x / 9.0))
        fill_rect(pic, x, top, x + 1, 120, (20, 50, 30))
    return pic


def mist_tile():
    """Level 1: dark grass under thin drifting mist, tiled and scrolled."""
    pic = blank(64, 64, (20, 36, 28))
    for y in range(64):
        for x in range(64):
            v = math.sin(x / 64 * 2 * math.pi) * math.cos(y / 64 * 2 * math.pi)
            if v > 0.75:
                pic[y][x] = (34, 52, 46)
            elif (x * 7 + y * 13) % 23 == 0:
                pic[y][x] = (32, 64, 36)
    return pic


def moss_tile():
    """Level 2: moss and pebbles, tiled at its own size."""
    pic = blank(48, 48, (34, 40, 26))
    for y in range(48):
        for x in range(48):
            if (x * x + y * 3) % 17 == 0:
                pic[y][x] = (60, 74, 40)
    for cx, cy in ((10, 12), (34, 30), (20, 40)):
        fill_ellipse(pic, cx, cy, 3, 2, (80, 80, 70))
    return pic


# ---------------------------------------------------------------- sounds and music

def make_sounds(out):
    write_wav(os.path.join(out, "pickup.wav"), tone(700, 1400, 0.12, 0.35))
    write_wav(os.path.join(out, "hurt.wav"), [a + b for a, b in zip(
        tone(300, 80, 0.4, 0.35, "square", 2.0), noise(0.4, 0.25))])
    arpeggio = []
    for f in (523, 659, 784, 1046):
        arpeggio += tone(f, f, 0.08, 0.3, "sine", 1.0)
    write_wav(os.path.join(out, "powerup.wav"), arpeggio)
    fanfare = []
    for f, d in ((392, 0.12), (523, 0.12), (659, 0.12), (784, 0.35)):
        fanfare += tone(f, f, d, 0.35, "square", 1.5)
    write_wav(os.path.join(out, "levelup.wav"), fanfare)
    write_wav(os.path.join(out, "crunch.wav"), noise(0.15, 0.5, 11))
    make_theme(os.path.join(out, "theme.mid"))


def make_theme(path):
    """A calm eight-bar tune on a celesta over a soft bass; the game loops it."""
    beat = 96
    melody = [76, 79, 81, 79, 76, 74, 72, 74, 76, 76, 74, 72, 69, 72, 74, 76,
              77, 76, 74, 72, 74, 76, 79, 81, 79, 76, 74, 76, 72, 72, 74, 72]
    tune = [(i * beat, 0, 8, n, beat - 8, 90) for i, n in enumerate(melody)]
    bass_notes = [45, 41, 43, 48, 45, 41, 43, 45]
    bass = [(bar * 4 * beat + k * 2 * beat, 1, 32, n, 2 * beat - 10, 70)
            for bar, n in enumerate(bass_notes) for k in range(2)]
    write_midi(path, [tune, bass], ticks_per_beat=beat, tempo_us=420000)


# ---------------------------------------------------------------- help text

HELP_RTF = r"""{\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}}
{\colortbl;\red40\green120\blue60;\red180\green40\blue40;\red30\green60\blue150;}
\pard\qc\f1\fs44\b\cf1 Lantern Garden\b0\cf0\par
\pard\qc\f0\fs20\i A night walk for a small lantern spirit\i0\par
\pard\ql\fs22\par
The garden is dark tonight. Gather every \b glow seed\b0  in a meadow to light the way to the next one.\par
\par
{\b\cf3 Controls}\par
{\pntext\f0 \'95\tab}{\*\pn\pnlvlblt\pnf0\pnindent200{\pntxtb \'95}}\fi-200\li400 Arrow keys or the joystick: walk\par
{\pntext\f0 \'95\tab}Enter, Space, a click on the button or joystick button 1: start\par
{\pntext\f0 \'95\tab}F1: this help\par
\pard\ql\par
{\b\cf3 In the garden}\par
{\pntext\f0 \'95\tab}{\*\pn\pnlvlblt\pnf0\pnindent200{\pntxtb \'95}}\fi-200\li400 Glow seeds are worth 10 points.\par
{\pntext\f0 \'95\tab}\cf2 Beetles\cf0  and \cf2 thorn bushes\cf0  put out one of your three lights.\par
{\pntext\f0 \'95\tab}A jar of lamp oil lulls every beetle to sleep for a while; a sleeping beetle is worth 100 points.\par
\pard\ql\par
\pard\qr\fs18\i Made for the Kessary player. Caf\'e9 music by the garden crickets.\i0\par
}
"""


# ---------------------------------------------------------------- objects

def hurt_code(cause):
    """Losing a light sends the lantern home, blinking and safe for two seconds."""
    return code(f"""
        if safe = 0 {{
          global.lives -= 1
          sound({SOUND_HURT})
          x := startx
          y := starty
          safe := 40
          global.hurt := '{cause}'
          if global.lives <= 0 goto_room(lastroom) }}""")


# The title's black outline: the text drawn around itself before the yellow one.
TITLE_OUTLINE = [(dx, dy) for dy in (-2, 0, 2) for dx in (-2, 0, 2) if (dx, dy) != (0, 0)]


def windows_colour(r, g, b):
    """A colour as the game's drawing commands take it: 0x00BBGGRR."""
    return r | g << 8 | b << 16


SOUND_PICKUP, SOUND_HURT, SOUND_POWER, SOUND_LEVEL, SOUND_THEME, SOUND_CRUNCH = range(1, 7)


def walk(hdir, vdir):
    return [code(f"{{ hdir := {hdir} vdir := {vdir} }}")]


def objects():
    wall = GameObject("wall", solid=True, active=False)

    player = GameObject("lantern")
    player.create = [code("{ startx := x starty := y hdir := 0 vdir := 0 safe := 0 }"),
                     Action(111, "4"), Action(112, "4")]
    player.step = [code("""
        { if keypressed = 0 { hdir := 0 vdir := 0 }
          if safe > 0 { safe -= 1 visible := frac(safe / 4) < 0.5 } else visible := 1 }""")]
    player.collision = [code("{ hdir := 0 vdir := 0 }")]
    for keys, move in (((VK_LEFT, PAD_LEFT), (-1, 0)), ((VK_RIGHT, PAD_RIGHT), (1, 0)),
                       ((VK_UP, PAD_UP), (0, -1)), ((VK_DOWN, PAD_DOWN), (0, 1))):
        for key in keys:
            player.keys[key] = walk(*move)
    player.meets = {
        SEED: [Action(312, applies_to=-2), Action(421, "10", relative=1),
               Action(401, str(SOUND_PICKUP))],
        BEETLE: [hurt_code("beetle")],
        THORN: [hurt_code("thorn")],
        OIL: [Action(312, applies_to=-2), Action(313, applies_to=BEETLE, object_arg=SLEEPY),
              Action(421, "50", relative=1), Action(401, str(SOUND_POWER))],
        SLEEPY: [Action(312, applies_to=-2), Action(421, "100", relative=1),
                 Action(401, str(SOUND_CRUNCH))],
    }

    seed = GameObject("seed", active=False)

    beetle = GameObject("beetle", solid=True)
    beetle.create = [Action(101, "101000101"), Action(111, "2"), Action(112, "2")]
    beetle.collision = [code("""
        { if not is_free(x + hdir * hspeed, y) hdir := -hdir
          if not is_free(x, y + vdir * vspeed) vdir := -vdir
          if not is_free(x + hdir * hspeed, y + vdir * vspeed) { hdir := -hdir vdir := -vdir } }""")]

    thorn = GameObject("thorn", active=False)

    controller = GameObject("keeper")
    controller.create = [Action(201, "240"), code("write(3, max(read(3), room - 1))")]
    controller.alarm = [code("create(0, 0, oil)"), Action(201, "400")]
    controller.step = [Action(801, "number(seed) = 0"), Action(901),
                       Action(401, str(SOUND_LEVEL)), Action(501, "1", relative=1), Action(902)]
    controller.draw = [code("""
        { set_pen_color(c_black)
          set_brush_color(c_navy)
          draw_rectangle(0, roomheight - 32, roomwidth, roomheight)
          set_brush_color(c_yellow)
          i := 0
          repeat global.lives { draw_ellipse(roomwidth - 30 - i * 26, roomheight - 24,
                                              roomwidth - 14 - i * 26, roomheight - 8)  i += 1 }
          set_font_name('Arial')
          set_font_size(12)
          set_font_style(1)
          set_font_color(c_white)
          set_font_align(0)
          draw_text(10, roomheight - 25, 'Meadow ' + string(room - 1) + '   seeds left: '
                    + string(number(seed)))
          set_font_align(1)
          set_font_style(2)
          set_font_color(c_aqua)
          draw_text(roomwidth / 2 + 40, roomheight - 25, 'score ' + string(score))
          if number(sleepy) > 0 { set_font_color(c_lime) draw_text(roomwidth / 2 + 180,
                                   roomheight - 25, 'beetles asleep!') } }""")]

    title = GameObject("title")
    title.create = [code(f"""
        {{ global.lives := 3
          global.plays := read(1) + 1
          write(1, global.plays)
          sound({SOUND_THEME}) }}""")]
    title.mouse = [Action(501, "2")]
    for key in (VK_ENTER, VK_SPACE, BUTTON_A):
        title.keys[key] = [Action(501, "2")]
    title.draw = [code("""
        { draw_image(x, y, self)
          set_font_name('Times New Roman')
          set_font_style(3)
          set_font_size(40)
          set_font_align(1)
          set_font_color(c_black)
          """ + "".join(f"draw_text(roomwidth / 2 + {dx}, {80 + dy}, 'Lantern Garden') "
                        for dx, dy in TITLE_OUTLINE) + """
          set_font_color(c_yellow)
          draw_text(roomwidth / 2, 80, 'Lantern Garden')
          set_font_name('Arial')
          set_font_style(1)
          set_font_size(14)
          set_font_color(c_black)
          draw_text(x + 80, y + 14, 'Start')
          set_font_style(0)
          set_font_size(11)
          set_font_color(c_silver)
          draw_text(roomwidth / 2, 150, 'Gather the glow seeds, mind the beetles and thorns.')
          draw_text(roomwidth / 2, 172, 'Arrow keys or joystick to walk, F1 for help.')
          draw_text(roomwidth / 2, 420, 'Evening number ' + string(global.plays)
                    + '   best score so far: ' + string(read(2))
                    + '   furthest meadow: ' + string(read(3)))
          set_pen_color(c_yellow)
          draw_line(roomwidth / 2 - 150, 140, roomwidth / 2 + 150, 140) }""")]

    finale = GameObject("finale")
    # The high-score table opens over the dawn screen, a step after it is first drawn, and
    # the keys that leave the garden count only from 15 steps after the table has closed:
    # an Enter still held from typing a name must not end the game at once.
    finale.create = [code("""
        { if score > read(2) write(2, score)
          best := read(2)
          wait := -1 }"""), Action(201, "2")]
    finale.alarm = [Action(431), code("wait := 15")]
    # The finale has no sprite to click on: a click anywhere counts.
    finale.step = [code("""
        { if wait > 0 wait -= 1
          if wait = 0 and mousebutton = 1 end_game() }""")]
    for key in (VK_ENTER, VK_SPACE, BUTTON_A):
        finale.keys[key] = [Action(801, "wait = 0"), Action(511)]
    finale.draw = [code("""
        { set_font_name('Times New Roman')
          set_font_style(1)
          set_font_size(32)
          set_font_align(1)
          set_font_color(c_yellow)
          if global.lives > 0 draw_text(roomwidth / 2, 120, 'The garden glows!')
          else draw_text(roomwidth / 2, 120, 'The night is over')
          set_font_name('Arial')
          set_font_style(0)
          set_font_size(14)
          set_font_color(c_white)
          draw_text(roomwidth / 2, 200, 'Your score: ' + string(score))
          draw_text(roomwidth / 2, 230, 'Best score: ' + string(best))
          set_font_color(c_silver)
          draw_text(roomwidth / 2, 300, 'Press Enter or click to leave the garden.')
          set_pen_color(c_black)
          set_brush_color(""" + str(windows_colour(255, 150, 60)) + """)
          draw_ellipse(roomwidth / 2 - 50, 380, roomwidth / 2 + 50, 480)
          set_brush_color(""" + str(windows_colour(20, 50, 30)) + """)
          set_pen_color(""" + str(windows_colour(20, 50, 30)) + """)
          draw_rectangle(0, 430, roomwidth, roomheight) }""")]

    oil = GameObject("oil")
    # A free cell anywhere but on the status bar, which the lantern cannot reach.
    oil.create = [code("{ move_random(-1) while y >= roomheight - 32 move_random(-1) }")]

    sleepy = GameObject("sleepy")
    sleepy.create = [code("{ hdir := 0 vdir := 0 }"), Action(201, "160")]
    sleepy.alarm = [Action(313, object_arg=BEETLE)]

    return [wall, player, seed, beetle, thorn, controller, title, finale, oil, sleepy]


# ---------------------------------------------------------------- rooms

LEGEND = {"#": WALL, "P": PLAYER, ".": SEED, "B": BEETLE, "T": THORN}

MEADOW_1 = [
    "####################",
    "#P..............  T#",
    "################ ###",
    "#.  .   .   .   . .#",
    "#  ##  ####  ##    #",
    "#  ##   B    ##  . #",
    "# .    ####     .  #",
    "#   .        B     #",
    "#  ##  ####  ##  . #",
    "# .##   ..   ## .  #",
    "#      ####        #",
    "#  .    .     .    #",
    "#..................#",
    "####################",
]

MEADOW_2 = [
    "####################",
    "#P  .  .  .  .  . T#",
    "#  ##  ##  ##  ##  #",
    "# .  B   .   .  B .#",
    "#  ##  ##  ##  ##  #",
    "#T .  .  T  .  .  .#",
    "#  ##  ##  ##  ##  #",
    "# .  .  B  .  . .  #",
    "#  ##  ##  ##  ##  #",
    "#. . .   T   . . . #",
    "#  ##  ##  ##  ##  #",
    "#  .  .  B  .  .  .#",
    "#T . . . .. . . . T#",
    "####################",
]

EMPTY = [" " * 20] * 14

def reachable(layout):
    """The cells the lantern can walk to from its start."""
    start = next((x, y) for y, row in enumerate(layout) for x, ch in enumerate(row) if ch == "P")
    seen, todo = {start}, [start]
    while todo:
        x, y = todo.pop()
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if (nx, ny) not in seen and layout[ny][nx] != "#":
                seen.add((nx, ny))
                todo.append((nx, ny))
    return seen


def rooms():
    for layout in (MEADOW_1, MEADOW_2):
        assert all(len(row) == 20 for row in layout) and len(layout) == 14
        # Lamp oil lands on any free cell above the status bar: all of them must be in reach.
        free = {(x, y) for y, row in enumerate(layout) for x, ch in enumerate(row) if ch != "#"}
        assert free == reachable(layout)
    keeper = [(0, 14, CONTROLLER)]
    return [
        Room("Lantern Garden", EMPTY, LEGEND, back_file="sky.bmp", back_mode=1,
             extra=[(8, 7, TITLE)]),
        Room("Lantern Garden - Mist Meadow", MEADOW_1, LEGEND, back_file="mist.bmp",
             back_mode=2, back_speed=(1, 0), extra=keeper),
        Room("Lantern Garden - Moss Hollow", MEADOW_2, LEGEND, back_file="moss.bmp",
             back_mode=0, extra=keeper),
        Room("Lantern Garden - Dawn", EMPTY, LEGEND, back_color=0x402010,
             extra=[(0, 0, FINALE)]),
    ]


SOUNDS = [("pickup", "pickup.wav"), ("hurt", "hurt.wav"), ("powerup", "powerup.wav"),
          ("levelup", "levelup.wav"), ("theme", "theme.mid"), ("crunch", "crunch.wav")]


def main():
    os.makedirs(OUT, exist_ok=True)
    sprites = {WALL: wall_sprite(), PLAYER: lantern_frames(), SEED: seed_frames(),
               THORN: thorn_sprite(), TITLE: start_button(), OIL: oil_frames(),
               SLEEPY: sleepy_frames()}
    for number, frames in sprites.items():
        write_gif(os.path.join(OUT, f"image{number}.gif"), frames)
    # The beetle is the one sprite given as a bitmap strip (old-layout games may use them).
    write_bmp(os.path.join(OUT, f"image{BEETLE}.bmp"), beetle_strip())
    write_bmp(os.path.join(OUT, "sky.bmp"), night_sky())
    write_bmp(os.path.join(OUT, "mist.bmp"), mist_tile())
    write_bmp(os.path.join(OUT, "moss.bmp"), moss_tile())
    make_sounds(OUT)
    write_lines(os.path.join(OUT, "objects"), objects_file(objects()))
    write_lines(os.path.join(OUT, "rooms"), rooms_file(rooms()))
    write_lines(os.path.join(OUT, "sounds"), sounds_file(SOUNDS))
    with open(os.path.join(OUT, "help.rtf"), "wb") as f:
        f.write(HELP_RTF.replace("\n", "\r\n").encode("cp1252"))


if __name__ == "__main__":
    main()
