#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (Python's standard library only).

usage: make_corpora.py OUT   Makes OUT/LoaderFuzz, OUT/PictureFuzz, OUT/RtfFuzz, OUT/ScriptFuzz
and OUT/StateFuzz (small save states of the fuzz game) from the demo game (its objects, rooms, sounds, help text, pictures and the
code of its actions), the game files and code texts written inline in the tests, and a few
small pictures of every kind the decoders take. Files are named by their content's hash, so
running it again over an old corpus adds only what is new.
"""
import ast
import hashlib
import os
import re
import struct
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(ROOT, "Games", "LanternGarden")
TESTS = os.path.join(ROOT, "tests")
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.dont_write_bytecode = True  # the demo's tools are imported, not to be littered

from assets import write_gif  # noqa: E402
from gamefiles import one_line  # noqa: E402
import make_demo  # noqa: E402

# The first byte of a LoaderFuzz input picks the file, of a PictureFuzz input the decoder
# and the loader: the orders of FuzzInputs.cpp.
LOADER_FILES = ["objects", "rooms", "sounds", "iodata", "values", "scores"]
PICTURE_KINDS = [".gif", ".bmp", ".ico"]
# Larger seeds slow every mutation down; the fuzzer grows inputs where it pays.
MAX_SEED = 64 * 1024


def add(out, target, data):
    if len(data) > MAX_SEED:
        return
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


# C++ string literals, adjacent ones joined: "a" "b" is "ab". Raw strings are not used in
# the tests' fixtures.
LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*')
PIECE = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def literals(path):
    text = open(path, encoding="utf-8").read()
    for m in LITERAL.finditer(text):
        joined = "".join(PIECE.findall(m.group(0)))
        try:
            yield ast.literal_eval('"' + joined + '"').encode("latin-1")
        except (ValueError, SyntaxError, UnicodeEncodeError):
            continue


def game_file(data):
    """A fixture as the tests write it: LF becomes CR LF."""
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def loader_seeds(out):
    for which, name in enumerate(LOADER_FILES):
        path = os.path.join(DEMO, name)
        if os.path.exists(path):
            add(out, "LoaderFuzz", bytes([which]) + read(path))
    # Files the demo has only after a play.
    add(out, "LoaderFuzz", bytes([3]) + b"version 1.4\r\n3\r\n1 0  1.50000000000000E+0000\r\n"
        b"2 1 some text\r\n-7 0 -2.00000000000000E-0003\r\n")
    add(out, "LoaderFuzz", bytes([4]) + b"2\r\n3 1.25\r\n-4 7\r\n")
    add(out, "LoaderFuzz", bytes([5]) + b"500 Ann\r\n400 Bob\r\n300 <nobody>\r\n0 \r\n0 x\r\n")
    # The tests' fixtures: every multi-line literal of a loader's test, as that file.
    fixtures = {
        "game/GameObjectTest.cpp": [0], "game/ActionTest.cpp": [0], "game/RoomTest.cpp": [1],
        "game/SoundTest.cpp": [2], "state/StoredValuesTest.cpp": [3, 4], "state/HighScoresTest.cpp": [5],
        "state/GameLoaderTest.cpp": [0, 1, 2], "e2e/HostileGameTest.cpp": [0, 1, 2],
    }
    for test, files in fixtures.items():
        path = os.path.join(TESTS, test)
        if not os.path.exists(path):
            continue
        for data in literals(path):
            if b"\n" in data:
                for which in files:
                    add(out, "LoaderFuzz", bytes([which]) + game_file(data))


def bmp(width, height, bits, palette, rows, compression=0):
    """A BMP with a 40-byte header; rows are the stored pixel bytes (bottom-up, padded)."""
    pixels = b"".join(rows)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels),
                       2835, 2835, len(palette), 0)
    return header + info + colours + pixels


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def small_bitmaps():
    palette = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 128, 0)]
    yield bmp(8, 2, 1, palette[:2], [padded(b"\xa5"), padded(b"\x5a")])
    yield bmp(4, 2, 4, palette, [padded(b"\x01\x23"), padded(b"\x32\x10")])
    yield bmp(3, 2, 8, palette, [padded(b"\x00\x01\x02"), padded(b"\x03\x02\x01")])
    yield bmp(2, 2, 24, [], [padded(b"\x00\x00\xff\x00\xff\x00"), padded(b"\xff\x00\x00" * 2)])
    yield bmp(2, -2, 32, [], [b"\x10\x20\x30\x00" * 2, b"\x40\x50\x60\x00" * 2])
    # Run-length codes: runs, an absolute run, end of line, a delta, end of bitmap.
    yield bmp(4, 2, 8, palette, [b"\x04\x01\x00\x00\x00\x03\x02\x03\x02\x00\x00\x02\x01\x01"
                                 b"\x00\x01"], compression=1)
    yield bmp(4, 2, 4, palette, [b"\x04\x12\x00\x00\x04\x21\x00\x01"], compression=2)


def icon(width, height):
    """An icon holding one 32-bit image, its AND mask all clear."""
    rows = [b"\x20\x40\x80\xff" * width for _ in range(height)]
    mask = [padded(b"\0" * ((width + 7) // 8)) for _ in range(height)]
    dib = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    dib += b"".join(rows) + b"".join(mask)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(dib), 22)
    return struct.pack("<HHH", 0, 1, 1) + entry + dib


def add_picture(out, kind, data):
    """The picture for the sprite loader and for the background loader."""
    for loader in (0, 1):
        add(out, "PictureFuzz", bytes([PICTURE_KINDS.index(kind) + 3 * loader]) + data)


def picture_seeds(out):
    for name in sorted(os.listdir(DEMO)):
        ext = os.path.splitext(name)[1].lower()
        if ext in PICTURE_KINDS:
            add_picture(out, ext, read(os.path.join(DEMO, name)))
    for data in small_bitmaps():
        add_picture(out, ".bmp", data)
    for size in (16, 32):
        add_picture(out, ".ico", icon(size, size))
    # A GIF of two frames, as the sprites have.
    frames = [[[(255, 0, 0), (0, 0, 255)], [(0, 0, 255), (255, 0, 0)]],
              [[(0, 255, 0), (0, 255, 0)], [(0, 0, 0), (0, 255, 0)]]]
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "two.gif")
        write_gif(path, frames)
        add_picture(out, ".gif", read(path))


def rtf_seeds(out):
    add(out, "RtfFuzz", read(os.path.join(DEMO, "help.rtf")))
    path = os.path.join(TESTS, "formats", "RtfReaderTest.cpp")
    for data in literals(path):
        if b"{\\rtf" in data:
            add(out, "RtfFuzz", data)


def actions(obj):
    lists = [obj.create, obj.destroy, obj.alarm, obj.step, obj.collision, obj.mouse, obj.draw]
    lists += list(obj.keys.values()) + list(obj.meets.values())
    for actions_ in lists:
        yield from actions_


def script_seeds(out):
    for obj in make_demo.objects():
        for action in actions(obj):
            for text in (action.arg1, action.arg2):
                if text.strip():
                    add(out, "ScriptFuzz", one_line(text).encode("cp1252"))
    for test in ("script/InterpreterTest.cpp", "script/VariablesTest.cpp",
                 "script/BuiltinsTest.cpp", "runtime/WorldBuiltinsTest.cpp",
                 "state/ErrorReportTest.cpp"):
        path = os.path.join(TESTS, test)
        if os.path.exists(path):
            for data in literals(path):
                if data.strip():
                    add(out, "ScriptFuzz", data)


# The save-state format as src/session writes it, for the fuzz game of FuzzInputs.cpp: one
# object, one room, one sound, no files. Little-endian; a text is its 32-bit length and bytes.
STATE_MAGIC = b"KESSARY STATE\n"
STATE_FORMAT = 1
FILE_MISSING = 1  # FileRead::Missing


def text(data):
    return struct.pack("<I", len(data)) + data


def fuzz_game_fingerprint():
    digest = hashlib.sha256()
    for name in [b"objects", b"rooms", b"sounds", b"image1.gif", b"image1.bmp", b"", b""]:
        digest.update(text(name) + struct.pack("<BQ", FILE_MISSING, 0))
    return digest.digest()


def value(kind, number, data=b""):
    return struct.pack("<Bd", kind, number) + text(data)


def variables(pairs):
    return struct.pack("<I", len(pairs)) + b"".join(text(n) + v for n, v in pairs)


def snapshot(instances, width, height, globals_=None, stored=()):
    room = struct.pack("<11i", 1, 0, 32, 4, 4, 30, 0, 0, 0, 0, 0) + struct.pack("<4d", 0, 0, 1.5, 0)
    room += struct.pack("<I", len(instances))
    for x, y, names in instances:
        room += struct.pack("<iii", 1, 3, -1) + struct.pack("<14d", x, y, 32, 32, x, y, 1, 0, 4, 4,
                                                            0, 31, 31, 0)
        room += bytes([1, 1, 0, 0]) + variables(names)
    room += b"\1" + struct.pack("<ii", width, height) + b"\x10\x20\x30\x00" * (width * height)
    held = [39]
    data = room + struct.pack("<6i", 10, 20, 0, 39, 39, 5) + struct.pack("<I", len(held))
    data += b"".join(struct.pack("<i", k) for k in held)
    data += struct.pack("<ii", 120, 100) + text(b"Meadow   score: 120")
    if globals_ is None:
        data += b"\0"
    else:
        data += b"\1" + variables(globals_)
    data += text(" ".join(["5489"] * 624).encode() + b" 624")  # the generator's state and index
    data += struct.pack("<6i", 0xFFFFFF, 0, 0, 10, 0, 0) + text(b"Times New Roman")
    data += struct.pack("<I", len(stored)) + b"".join(struct.pack("<i", k) + v for k, v in stored)
    data += b"".join(struct.pack("<i", 0) + text(b"<nobody>") for _ in range(5))
    return data + struct.pack("<ii", -1, 0)


def state_file(body):
    packed = zlib.compress(body, 6)
    return (STATE_MAGIC + struct.pack("<I", STATE_FORMAT) + text(b"0.9.0") + fuzz_game_fingerprint()
            + struct.pack("<QQ", len(body), len(packed)) + packed)


def state_seeds(out):
    bodies = [
        snapshot([], 0, 0),
        snapshot([(32, 32, [(b"speed", value(0, 2.5))]), (64, 0, [])], 2, 2,
                 globals_=[(b"lives", value(0, 3)), (b"name", value(1, 0, b"Ann"))],
                 stored=[(1, value(0, 4)), (2, value(1, 0, b"garden"))]),
    ]
    for body in bodies:
        add(out, "StateFuzz", b"\1" + body)
        add(out, "StateFuzz", b"\0" + state_file(body))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    loader_seeds(out)
    picture_seeds(out)
    rtf_seeds(out)
    script_seeds(out)
    state_seeds(out)
    for target in sorted(os.listdir(out)):
        if os.path.isdir(os.path.join(out, target)):
            print(f"{target}: {len(os.listdir(os.path.join(out, target)))} inputs in its corpus")


if __name__ == "__main__":
    main()
