// The command line: one table of options, which the parser, --help and the documentation
// tests all read.
#pragma once

#include <QString>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "input/InputEvent.h"
#include "input/PlayRecord.h"

// What the command line asks for.
struct Options {
    enum class Answer { None, Help, Version };
    Answer Asked = Answer::None;
    std::string Folder;  // empty: the first game beside the executable
    bool Headless = false;
    bool Fast = false;
    bool Check = false;
    bool InfoText = false;
    int Steps = 0;
    bool HasSeed = false;
    uint32_t Seed = 0;
    std::vector<InputEvent> Input;
    std::vector<std::string> Answers;
    bool Scripted = false;  // answers or a dialog log asked for
    std::string DialogLog;
    std::string Screenshot;
    int Scale = 0;  // 0: the screen's default
    bool FullScreen = false;
    bool Choose = false;  // Folder, if any, holds the games to choose from
    std::string Record;
    bool Replaying = false;
    PlayRecord Replay;  // the record --replay plays
    int Volume = 100;   // percent, for waves and music alike
    bool HasVolume = false;  // --volume given
    bool Mute = false;       // kept apart from Volume, so that unmuting gives it back
    std::string SaveState;  // the state file written when the play ends
    std::string LoadState;  // the state file the play starts from
};

// One option: its names (a one-letter one first), its argument ("" for a switch), its line
// in --help, and what it sets, giving why the value does not do ("" when it does). The value
// holds the argument's bytes as Latin-1 characters, one a byte.
struct OptionRow {
    enum class Group { Player, Testing };
    std::vector<std::string> Names;
    std::string Argument;
    std::string Help;
    Group Section;
    std::string (*Set)(Options& o, const QString& value);
};

// The player's options first, then those for tests and tools.
const std::vector<OptionRow>& CommandLineOptions();
// The usage, the options by group, the argument and the player's keys, as --help prints them.
std::string HelpText();

enum class Parsed { Play, Answered, Bad };  // Answered: help or version printed

// Reads the arguments (args[0] is the program); help and the version go to out, a mistake
// and the usage to err.
Parsed ParseCommandLine(const std::vector<std::string>& args, Options& o, std::ostream& out,
                        std::ostream& err);
