#!/usr/bin/env python3
"""Writes Games/Hello: a one-room game whose smiling faces bounce about; Space scores a point.

Only Python's standard library: the sprite's GIF (LZW included) is written here byte by byte.
Usage: tools/make_hello.py [FOLDER]   (default: Games/Hello beside this script's parent)
"""

import os
import struct
import sys

# The sprite's colours; index 0 (black) is in the bottom-left corner, so it is transparent.
PALETTE = [(0, 0, 0), (255, 214, 0), (60, 40, 0), (255, 255, 255)]


def face(size=32):
    """A yellow face with eyes and a smile, as rows of palette indices."""
    c = (size - 1) / 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x - c, y - c
            d2 = dx * dx + dy * dy
            pixel = 0
            if d2 <= (c - 1) ** 2:
                pixel = 1
                if (abs(dx + 6) < 2.5 or abs(dx - 6) < 2.5) and -9 < dy < -3:
                    pixel = 2
                if 5.5 ** 2 <= d2 <= 8.5 ** 2 and dy > 3:
                    pixel = 2
                if abs(dx + 6) < 1 and abs(dy + 7) < 1:
                    pixel = 3
            elif d2 <= c * c:
                pixel = 2
            row.append(pixel)
        rows.append(row)
    return rows


def lzw(indices, min_code_size):
    """GIF's variable-width LZW, widening codes exactly when a decoder does."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, bit_buffer, bit_count = bytearray(), 0, 0
    size, next_code, table = 0, 0, {}

    def reset():
        nonlocal size, next_code, table
        size, next_code = min_code_size + 1, end + 1
        table = {(i,): i for i in range(clear)}

    def emit(code):
        nonlocal bit_buffer, bit_count, size
        bit_buffer |= code << bit_count
        bit_count += size
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8
        if next_code >= (1 << size) and size < 12:
            size += 1

    reset()
    emit(clear)
    word = (indices[0],)
    for k in indices[1:]:
        longer = word + (k,)
        if longer in table:
            word = longer
            continue
        emit(table[word])
        if next_code < 4095:
            table[longer] = next_code
            next_code += 1
        else:
            emit(clear)
            reset()
        word = (k,)
    emit(table[word])
    emit(end)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def gif(rows, palette):
    height, width = len(rows), len(rows[0])
    depth = max(1, (len(palette) - 1).bit_length())
    colours = b"".join(bytes(c) for c in palette) + b"\0" * (3 * ((1 << depth) - len(palette)))
    min_code_size = max(2, depth)
    data = lzw([i for row in rows for i in row], min_code_size)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | (depth - 1), 0, 0)
            + colours
            + b"," + struct.pack("<HHHHB", 0, 0, width, height, 0)
            + bytes([min_code_size]) + blocks + b"\0"
            + b";")


def action(kind, arg1="", arg2="", relative=0):
    return [f"{kind} -1 {relative}", arg1, arg2, "1"]


def slot(number, actions):
    lines = [str(number), str(len(actions))]
    for a in actions:
        lines += a
    return lines


def objects():
    # Code is one statement: several need a block.
    start = "begin#hdir := 1#vdir := 1#hspeed := 3#vspeed := 2#end"
    bounce = ("begin#if x < 0 or x > roomwidth - w then hdir := -hdir#"
              "if y < 0 or y > roomheight - h then vdir := -vdir#end")
    lines = ["version 1.4", "1", "hello", "0 1"]
    lines += slot(0, [action(811, start)])
    lines += slot(3, [action(811, bounce)])
    lines += slot(10 + 32, [action(421, "1", relative=1)])  # Space: one point more
    lines += ["-1", ""]
    return lines


def rooms():
    back_color = 0x402010  # Windows colour 0x00BBGGRR: a dark blue
    return ["1", "Hello", str(back_color), "", "0", "0", "30", "", "12 8", "32", "2",
            "2 3 1", "8 5 1", ""]


HELP = (r"{\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs24{\b Hello}\par "
        r"Faces bounce about the room. Press Space for a point.\par}")


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "Games", "Hello")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "image1.gif"), "wb") as f:
        f.write(gif(face(), PALETTE))
    write_lines(os.path.join(folder, "objects"), objects())
    write_lines(os.path.join(folder, "rooms"), rooms())
    write_lines(os.path.join(folder, "sounds"), ["0"])
    with open(os.path.join(folder, "help.rtf"), "wb") as f:
        f.write(HELP.encode("cp1252"))


if __name__ == "__main__":
    main()
