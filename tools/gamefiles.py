"""Writes the text files of a game folder: objects (old layout), rooms and sounds.

Lines end with CR LF, as the player expects. Code texts may be written over several lines:
they are stored on one line with "#" as the line separator.
"""

from dataclasses import dataclass, field


@dataclass
class Action:
    kind: int
    arg1: str = ""
    arg2: str = ""
    applies_to: int = -1
    relative: int = 0
    object_arg: int = 1

    def lines(self):
        return [f"{self.kind} {self.applies_to} {self.relative}", one_line(self.arg1),
                one_line(self.arg2), str(self.object_arg)]


def one_line(text):
    return "#".join(part.strip() for part in text.strip().splitlines())


def code(text):
    """The execute-code action."""
    return Action(811, text)


@dataclass
class GameObject:
    name: str
    solid: bool = False
    active: bool = True
    create: list = field(default_factory=list)
    destroy: list = field(default_factory=list)
    alarm: list = field(default_factory=list)
    step: list = field(default_factory=list)
    collision: list = field(default_factory=list)
    mouse: list = field(default_factory=list)
    draw: list = field(default_factory=list)
    keys: dict = field(default_factory=dict)        # key code -> actions
    meets: dict = field(default_factory=dict)       # other object's number -> actions


def action_list(actions):
    lines = [str(len(actions))]
    for a in actions:
        lines += a.lines()
    return lines


def objects_file(objects):
    """The old layout: fixed event sections, keyboard and draw by code, collisions by object."""
    lines = [str(len(objects))]
    for obj in objects:
        lines += ["", obj.name, f"{int(obj.solid)} {int(obj.active)}"]
        if obj.active:
            for section in (obj.create, obj.destroy, obj.alarm, obj.step, obj.collision, obj.mouse):
                lines += [""] + action_list(section)
            lines.append("")
            for key, actions in sorted(obj.keys.items()):
                lines += [str(key)] + action_list(actions)
            if obj.draw:
                lines += ["128"] + action_list(obj.draw)
            lines += ["-1", ""]
            for other, actions in sorted(obj.meets.items()):
                lines += [str(other)] + action_list(actions)
            lines.append("-1")
        lines.append("")
    return lines


@dataclass
class Room:
    name: str
    layout: list                 # rows of characters, one per cell
    legend: dict                 # character -> object number
    back_color: int = 0
    back_file: str = ""
    back_mode: int = 0
    back_speed: tuple = (0, 0)
    speed: int = 20
    cell_size: int = 32
    extra: list = field(default_factory=list)   # (column, row, object) placed after the layout

    def lines(self):
        width = max(len(row) for row in self.layout)
        height = len(self.layout)
        placements = []
        for y, row in enumerate(self.layout):
            for x, ch in enumerate(row):
                if ch in self.legend:
                    placements.append((x, y, self.legend[ch]))
        placements += self.extra
        out = [self.name, str(self.back_color), self.back_file,
               "1" if self.back_file else "0", str(self.back_mode)]
        if self.back_mode == 2:
            out += [str(self.back_speed[0]), str(self.back_speed[1])]
        out += [str(self.speed), "", f"{width} {height + 1}", str(self.cell_size),
                str(len(placements))]
        out += [f"{x} {y} {n}" for x, y, n in placements]
        out.append("")
        return out


def rooms_file(rooms):
    lines = [str(len(rooms))]
    for room in rooms:
        lines += room.lines()
    return lines


def sounds_file(sounds):
    """sounds: (name, file name) pairs, numbered from 1."""
    lines = [str(len(sounds))]
    for name, file_name in sounds:
        lines += ["", name, file_name, "0"]
    return lines


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
