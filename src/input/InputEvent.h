// An input event and its one text form, `STEP EVENT ARGS`, which --input files and play
// records share.
#pragma once

#include <string>
#include <vector>

// What reaches the game just before a step: from the window, an --input file or a record.
// Keys are Windows virtual-key codes, mouse buttons 1 left, 2 right, 3 middle, positions in
// room pixels. The player's own actions come the same way: save or load the state of slot
// Code (1 to 9), rewind Code steps. A new kind is a value here, a row of the text table and a
// case where events are applied.
struct InputEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        MouseDown,
        MouseUp,
        MouseMove,
        Close,
        SaveState,
        LoadState,
        Rewind
    };
    int Step = 0;  // applied just before this step; steps count from 1
    Kind What = Kind::Close;
    int Code = 0;  // key code or mouse button
    int X = 0;
    int Y = 0;
};

// Reads one line `STEP EVENT ARGS`; false when it is not one (e is then unspecified).
bool ParseInputLine(const std::string& line, InputEvent& e);
// Reads input lines, skipping blank ones; on a malformed line gives false and the line's
// number in errorLine.
bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, int& errorLine);
// The line of an event, without its line end.
std::string FormatInputEvent(const InputEvent& e);
