"""Small writers for the file formats a game folder holds: GIF (with LZW), BMP, WAV, MIDI.

Only Python's standard library, so the demo's assets can be made again on any machine.
Pictures are lists of rows of (r, g, b) tuples.
"""

import math
import random
import struct
import wave


def blank(width, height, colour):
    return [[colour] * width for _ in range(height)]


def fill_rect(pic, x1, y1, x2, y2, colour):
    """Fills columns x1..x2-1 and rows y1..y2-1, clipped to the picture."""
    for y in range(max(0, y1), min(len(pic), y2)):
        row = pic[y]
        for x in range(max(0, x1), min(len(row), x2)):
            row[x] = colour


def fill_ellipse(pic, cx, cy, rx, ry, colour):
    for y in range(len(pic)):
        for x in range(len(pic[0])):
            dx = (x + 0.5 - cx) / rx
            dy = (y + 0.5 - cy) / ry
            if dx * dx + dy * dy <= 1.0:
                pic[y][x] = colour


def shade(colour, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in colour)


# ---------------------------------------------------------------- GIF

def _lzw_encode(indices, min_code_size):
    """GIF's variable-length LZW, resetting the table when it is full."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buffer = 0
    bit_count = 0

    def emit(code, size):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += size
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    def reset():
        return {bytes([i]): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, code_size = reset()
    emit(clear, code_size)
    current = b""
    for index in indices:
        candidate = current + bytes([index])
        if candidate in table:
            current = candidate
            continue
        emit(table[current], code_size)
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << code_size) and code_size < 12:
                code_size += 1
        else:
            emit(clear, code_size)
            table, next_code, code_size = reset()
        current = bytes([index])
    if current:
        emit(table[current], code_size)
    emit(end, code_size)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def write_gif(path, frames, delay_cs=10):
    """Writes frames (equal-sized pictures) as one GIF with a global colour table."""
    height = len(frames[0])
    width = len(frames[0][0])
    colours = []
    lookup = {}
    for frame in frames:
        for row in frame:
            for c in row:
                if c not in lookup:
                    lookup[c] = len(colours)
                    colours.append(c)
    if len(colours) > 256:
        raise ValueError(f"{path}: more than 256 colours")
    bits = max(1, math.ceil(math.log2(max(2, len(colours)))))
    table_size = 1 << bits
    palette = colours + [(0, 0, 0)] * (table_size - len(colours))

    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0x80 | (bits - 1), 0, 0)
    for r, g, b in palette:
        data += bytes((r, g, b))
    if len(frames) > 1:
        data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    min_code_size = max(2, bits)
    for frame in frames:
        data += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x04, delay_cs, 0, 0)
        data += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
        indices = [lookup[c] for row in frame for c in row]
        encoded = _lzw_encode(indices, min_code_size)
        data.append(min_code_size)
        for i in range(0, len(encoded), 255):
            chunk = encoded[i:i + 255]
            data.append(len(chunk))
            data += chunk
        data.append(0)
    data.append(0x3B)
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- BMP

def write_bmp(path, pic):
    """A 24-bit bottom-up Windows bitmap."""
    height = len(pic)
    width = len(pic[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(pic):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        pixels += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


# ---------------------------------------------------------------- WAV

RATE = 22050


def write_wav(path, samples):
    """Mono 16-bit samples in -1..1."""
    frames = bytearray()
    for s in samples:
        frames += struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def tone(freq_start, freq_end, seconds, volume=0.5, shape="square", decay=3.0):
    out = []
    phase = 0.0
    count = int(RATE * seconds)
    for i in range(count):
        t = i / count
        freq = freq_start + (freq_end - freq_start) * t
        phase += freq / RATE
        if shape == "square":
            v = 1.0 if (phase % 1.0) < 0.5 else -1.0
        else:
            v = math.sin(2 * math.pi * phase)
        out.append(v * volume * math.exp(-decay * t))
    return out


def noise(seconds, volume=0.5, seed=7):
    rng = random.Random(seed)
    count = int(RATE * seconds)
    return [rng.uniform(-1, 1) * volume * (1 - i / count) for i in range(count)]


# ---------------------------------------------------------------- MIDI

def _var_len(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


def write_midi(path, tracks, ticks_per_beat=96, tempo_us=500000):
    """tracks: lists of (start_tick, channel, program, note, length_ticks, velocity)."""
    events = []
    programs = {}
    for track in tracks:
        for start, channel, program, note, length, velocity in track:
            programs[channel] = program
            events.append((start, 1, bytes((0x90 | channel, note, velocity))))
            events.append((start + length, 0, bytes((0x80 | channel, note, 0))))
    events.sort(key=lambda e: (e[0], e[1]))
    body = bytearray()
    body += b"\x00\xFF\x51\x03" + tempo_us.to_bytes(3, "big")
    for channel, program in sorted(programs.items()):
        body += b"\x00" + bytes((0xC0 | channel, program))
    now = 0
    for tick, _, message in events:
        body += _var_len(tick - now) + message
        now = tick
    body += b"\x00\xFF\x2F\x00"
    data = b"MThd" + struct.pack(">IHHH", 6, 0, 1, ticks_per_beat)
    data += b"MTrk" + struct.pack(">I", len(body)) + bytes(body)
    with open(path, "wb") as f:
        f.write(data)
