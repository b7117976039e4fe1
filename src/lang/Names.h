// Names of the script language: how a written name is cut and what its variable part means.
#pragma once

#include <cstdint>
#include <string>

// Cuts written at its last point into prefix and name; false when there is no point (the
// prefix is then empty and name the whole text).
bool CutName(const std::string& written, std::string& prefix, std::string& name);

// What a variable name (the part after the prefix) means apart from the owner lookup.
// It depends on the text alone, so callers may work it out once per name and reuse it.
enum class InstanceField : int8_t {
    None,
    X,
    Y,
    W,
    H,
    HDir,
    VDir,
    HSpeed,
    VSpeed,
    Alarm,
    Active,
    Solid,
    Visible,
    Object,
    BBLeft,
    BBRight,
    BBTop,
    BBBottom,
};
enum class GameVariable : int8_t {
    None,
    Room,
    LastRoom,
    RoomWidth,
    RoomHeight,
    CellSize,
    Score,
    MouseX,
    MouseY,
    MouseButton,
    LastKeyPressed,
    KeyPressed,
    GameSpeed,
    BackColor,
    BackX,
    BackY,
    BackHSpeed,
    BackVSpeed,
};
struct NameClass {
    InstanceField Field = InstanceField::None;
    GameVariable Game = GameVariable::None;
};
NameClass ClassifyName(const std::string& name);
