// The command line: the table of options, the parser over it and the help made from it.
#include "shell/CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/ScriptedDialogs.h"
#include "shell/MainWindow.h"
#include "shell/PlayerKeys.h"
#include "shell/WindowFit.h"

namespace {

using Group = OptionRow::Group;

// One table, CommandLineOptions, feeds both the parser and the help text. ParseCommandLine
// registers its rows with Qt's parser, then runs the setter of each option given, which stores
// into Options and returns a complaint or "". Conflict then refuses combinations, and Settle comes
// last to copy a replay's contents in and to pick a seed for a recording. Setters run in table
// order, not in the order typed, so what depends on two options belongs in Conflict or Settle
// rather than in a setter.
bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// The parser sees each argument as Latin-1, one character a byte: the options it looks for
// are ASCII, and a file or folder named in any bytes (not only UTF-8) comes back unchanged.
QString FromArgument(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The way back from FromArgument: the UTF-8 pair C3 A9 goes in as two characters and comes out as
// the same two bytes. This holds for characters up to U+00FF, which is all that FromArgument
// makes.
std::string Bytes(const QString& argument) {
    const QByteArray bytes = argument.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The file an option names, in text; else why not.
std::string ReadNamedFile(const QString& path, std::string& text) {
    return ReadWholeFile(Bytes(path), text) ? "" : "Cannot read " + Bytes(path);
}

// A whole number of [min, max] in n, else the complaint.
std::string WholeNumber(const QString& value, int min, int max, int& n,
                        const std::string& complaint) {
    bool ok = false;
    // n is written even when the value is refused. toInt clears ok for text that is no number and
    // for one beyond int, so 3000000000 is refused whatever the range is.
    n = value.toInt(&ok);
    return ok && n >= min && n <= max ? "" : complaint;
}

std::string SetInput(Options& o, const QString& path) {
    std::string text;
    if (std::string why = ReadNamedFile(path, text); !why.empty()) return why;
    int line = 0;
    if (!ParseInputScript(text, o.Input, line))
        return Bytes(path) + ":" + std::to_string(line) + ": not STEP EVENT ARGS";
    return "";
}

std::string SetAnswers(Options& o, const QString& path) {
    std::string text;
    if (std::string why = ReadNamedFile(path, text); !why.empty()) return why;
    o.Answers = ScriptedDialogs::ParseAnswers(text);
    // Set even when the file turns out to hold no answers.
    o.Scripted = true;
    return "";
}

std::string SetReplay(Options& o, const QString& path) {
    // Set before the file is read, so that Conflict still sees a replay when the file itself is
    // refused.
    o.Replaying = true;
    std::string text;
    if (std::string why = ReadNamedFile(path, text); !why.empty()) return why;
    int line = 0;
    if (!ParsePlayRecord(text, o.Replay, line))
        return Bytes(path) + ":" + std::to_string(line) + ": not a line of a play record";
    return "";
}

std::string SetSeed(Options& o, const QString& value) {
    bool ok = false;
    // toUInt clears ok for a negative number and for one past 32 bits, so -1 and 4294967296 are
    // both refused.
    o.Seed = value.toUInt(&ok);
    o.HasSeed = true;
    return ok ? "" : "--seed needs a whole number from 0 to 4294967295.";
}

// A switch's setter: it has no value to refuse.
template <bool Options::*Flag>
std::string Switch(Options& o, const QString&) {
    // The member is a template argument, so each switch gets a plain function of its own that the
    // table can hold with nothing to capture.
    o.*Flag = true;
    return "";
}

template <std::string Options::*Text>
std::string Value(Options& o, const QString& value) {
    o.*Text = Bytes(value);
    return "";
}

template <Options::Answer A>
std::string Ask(Options& o, const QString&) {
    o.Asked = A;
    return "";
}

// Options that cannot go together: the first such mistake, or "".
std::string Conflict(const Options& o, const QCommandLineParser& parser) {
    if (o.Choose && (o.Check || o.InfoText || o.Replaying || !o.Record.empty() ||
                     !o.SaveState.empty() || !o.LoadState.empty()))
        return "--choose plays many games: it cannot go with --check, --info-text, --record, "
               "--replay, --save-state or --load-state.";
    // The parser is asked, not o, because o cannot tell these apart: --dialog-log sets Scripted
    // just as --answers does, yet it may go with --replay.
    if (o.Replaying && (parser.isSet("seed") || parser.isSet("input") || parser.isSet("answers")))
        return "--replay brings its own seed, input and answers.";
    return "";
}

// What one option settles about another, once all are read.
void Settle(Options& o) {
    // The replay is copied in before the recording is looked at: with both options the test below
    // finds the replay's seed and keeps it, and draws a new one just when the replay had none.
    if (o.Replaying) {
        o.HasSeed = o.Replay.HasSeed;
        o.Seed = o.Replay.Seed;
        o.Input = o.Replay.Events;
        o.Answers = o.Replay.Answers;
        o.Scripted = true;
        // 0 means that no --steps was given, as the option starts at 1. A given count wins:
        // --steps 100 on a record of 500 steps stops at 100.
        if (o.Steps == 0) o.Steps = o.Replay.Steps;
    }
    if (!o.Record.empty() && !o.HasSeed) {
        // A recorded play must be replayable, so its seed is chosen here and written down.
        o.Seed = std::random_device{}();
        o.HasSeed = true;
    }
}

// An option as --help names it: "-h, --help", "--steps <N>".
std::string Synopsis(const OptionRow& row) {
    std::string text;
    for (const std::string& name : row.Names)
        text += (text.empty() ? "" : ", ") + std::string(name.size() == 1 ? "-" : "--") + name;
    return row.Argument.empty() ? text : text + " <" + row.Argument + ">";
}

// --help's lines of one group: each option, then its help text wrapped beside it.
void HelpLines(Group group, size_t column, std::string& text) {
    constexpr size_t Width = 80;  // as Qt's own help wraps
    for (const OptionRow& row : CommandLineOptions()) {
        if (row.Section != group) continue;
        std::string lines = "  " + Synopsis(row);
        // column must be larger than the option's own length, since resize would cut a longer text
        // off; HelpText works it out from the widest row.
        lines.resize(column, ' ');
        size_t lineStart = 0;
        std::istringstream words(row.Help);
        std::string word;
        for (bool first = true; words >> word; first = false) {
            // The 1 is the blank before the word. With 76 characters on the line, a word of 3
            // makes 80 and stays, and one of 4 makes 81 and wraps. The first word is exempt, so it
            // stands beside its option however long it is.
            if (!first && lines.size() - lineStart + 1 + word.size() > Width) {
                lines += '\n';
                lineStart = lines.size();
                lines.append(column, ' ');
            } else if (!first) {
                lines += ' ';
            }
            lines += word;
        }
        text += lines + "\n";
    }
}

}  // namespace

// The rows are built at the first call and shared from then on. Their order is both the order of
// the help lines within a group and the order in which setters run. An empty Argument makes a row
// a switch, whose setter gets an empty value.
const std::vector<OptionRow>& CommandLineOptions() {
    // clang-format off
    static const std::vector<OptionRow> rows = {
        {{"volume"}, "N", "Sound and music at N percent (0 to 100, default 100).", Group::Player,
         [](Options& o, const QString& v) {
             // Kept apart from the number, so that --volume 100 can be told from no --volume at
             // all.
             o.HasVolume = true;
             return WholeNumber(v, 0, 100, o.Volume,
                                "--volume needs a whole number from 0 to 100.");
         }},
        {{"mute"}, "", "No sound and no music (volume 0).", Group::Player, Switch<&Options::Mute>},
        {{"check"}, "",
         "Load the game, list what it holds and what is wrong with it, do not play (exit 0: no "
         "problem, 3: problems, 1: does not load).",
         Group::Player, Switch<&Options::Check>},
        {{"info-text"}, "", "Print the game's information text as plain UTF-8, do not play.",
         Group::Player, Switch<&Options::InfoText>},
        {{"scale"}, "N",
         "Show each room pixel as N x N screen pixels, 1 to 8 (lowered to what fits the "
         "screen; default: the largest that fits).",
         Group::Player,
         [](Options& o, const QString& v) {
             return WholeNumber(v, MinScale, MaxScale, o.Scale,
                                "--scale needs a whole number from 1 to 8.");
         }},
        {{"fullscreen"}, "", "Play on the whole screen (Alt+Enter toggles).", Group::Player,
         Switch<&Options::FullScreen>},
        {{"choose"}, "", "Choose a game of GAME_FOLDER (default: of every place games are looked for).",
         Group::Player,
         Switch<&Options::Choose>},
        {{"record"}, "FILE", "Write the seed, input and answers of the play.", Group::Player,
         Value<&Options::Record>},
        {{"replay"}, "FILE", "Play a recorded play again exactly.", Group::Player, SetReplay},
        {{"save-state"}, "FILE", "Write the play's state to FILE when the play ends.",
         Group::Player, Value<&Options::SaveState>},
        {{"load-state"}, "FILE", "Start the play from the state in FILE.", Group::Player,
         Value<&Options::LoadState>},
        {{"h", "help"}, "", "Show this help and exit.", Group::Player, Ask<Options::Answer::Help>},
        {{"version"}, "", "Show the name and version and exit.", Group::Player,
         Ask<Options::Answer::Version>},
        {{"headless"}, "", "No window on screen, silent sound, scripted dialogs.", Group::Testing,
         Switch<&Options::Headless>},
        {{"steps"}, "N", "Stop the game after the N-th step.", Group::Testing,
         [](Options& o, const QString& v) {
             return WholeNumber(v, 1, INT32_MAX, o.Steps,
                                "--steps needs a whole number of at least 1.");
         }},
        {{"fast"}, "", "No waiting between steps.", Group::Testing, Switch<&Options::Fast>},
        {{"seed"}, "N", "Seed the random generator with N.", Group::Testing, SetSeed},
        {{"input"}, "FILE", "Input events, one a line: STEP EVENT ARGS.", Group::Testing, SetInput},
        {{"answers"}, "FILE", "Dialog answers, one a line.", Group::Testing, SetAnswers},
        {{"dialog-log"}, "FILE", "Write one line per dialog shown.", Group::Testing,
         [](Options& o, const QString& v) {
             o.DialogLog = Bytes(v);
             o.Scripted = true;
             return std::string();
         }},
        {{"screenshot"}, "FILE", "Write the room as PNG when the game ends.", Group::Testing,
         Value<&Options::Screenshot>},
    };
    // clang-format on
    return rows;
}

std::string HelpText() {
    // The widest option with two blanks on either side: "--save-state <FILE>" has 19 characters,
    // which makes the help text start at column 23.
    size_t column = 0;
    for (const OptionRow& row : CommandLineOptions())
        column = std::max(column, 2 + Synopsis(row).size() + 2);
    std::string text =
        "Usage: kessary [options] [GAME_FOLDER]\n"
        "Plays GAME_FOLDER, or without one the first game of the first of these that\n"
        "holds one: Games/ beside the program, ~/.local/share/kessary/Games/, the\n"
        "installed games.\n"
        "Settings: ~/.config/kessary/kessary.conf (see the manual page).\n\n"
        "Options:\n";
    HelpLines(Group::Player, column, text);
    text += "\nOptions for tests and tools:\n";
    HelpLines(Group::Testing, column, text);
    std::string folder = "  GAME_FOLDER";
    folder.resize(column, ' ');
    return text + "\nArguments:\n" + folder + "The game folder to play (or to choose from).\n" +
           "\nKeys while playing (every other key is the game's):\n" + PlayerKeysText();
}

// The first element of args must be the program's name, as QCommandLineParser::parse passes over
// it. Use o for a play just when the result is Parsed::Play: on the other results it may be partly
// filled and has not been through Settle.
Parsed ParseCommandLine(const std::vector<std::string>& args, Options& o, std::ostream& out,
                        std::ostream& err) {
    QStringList arguments;
    for (const std::string& arg : args) arguments << FromArgument(arg);
    QCommandLineParser parser;
    for (const OptionRow& row : CommandLineOptions()) {
        QStringList names;
        for (const std::string& name : row.Names) names << QString::fromStdString(name);
        // An empty value name makes Qt treat the option as a switch that takes no value.
        parser.addOption(
            QCommandLineOption(names, QString(), QString::fromStdString(row.Argument)));
    }
    auto fail = [&](const std::string& why) {
        err << why << "\n" << HelpText();
        return Parsed::Bad;
    };
    // An unknown option or a value left out is refused here, even beside --help.
    if (!parser.parse(arguments)) return fail(Bytes(parser.errorText()));
    std::string mistake;
    for (const OptionRow& row : CommandLineOptions()) {
        // Qt finds an option by any of its names, so asking for the last one also covers "-h".
        const QString name = QString::fromStdString(row.Names.back());
        if (!parser.isSet(name)) continue;
        // An option given twice runs its setter once, with the last value: "--seed 1 --seed 2"
        // sets 2.
        const std::string why = row.Set(o, row.Argument.empty() ? QString() : parser.value(name));
        // The first complaint is kept but not yet reported, so --help beside a bad value still
        // prints the help, and a conflict between options is named ahead of it.
        if (mistake.empty()) mistake = why;
    }
    // With both --help and --version, the later row of the table has overwritten Asked, so the
    // version is shown.
    if (o.Asked == Options::Answer::Help) {
        out << HelpText();
        return Parsed::Answered;
    }
    if (o.Asked == Options::Answer::Version) {
        out << "kessary " << KESSARY_VERSION << "\n";
        return Parsed::Answered;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) return fail("Only one game folder can be played.");
    if (!positional.isEmpty()) o.Folder = Bytes(positional.first());
    const std::string conflict = Conflict(o, parser);
    if (!conflict.empty()) return fail(conflict);
    if (!mistake.empty()) return fail(mistake);
    // Settle must follow Conflict and the complaints: by now a replay's file has been read in
    // full, and nothing typed is overwritten without a word except by design of the replay.
    Settle(o);
    return Parsed::Play;
}
