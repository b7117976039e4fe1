// The command line: its table read back from the README and the manual page, and what a
// command line sets or why it is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/CommandLine.h"
#include "support/FileText.h"
#include "support/GameFixture.h"

namespace {

// How a document writes an option's name: "--" or "-" and the name.
std::string Dashed(const std::string& name, const std::string& dash) {
    // A one-letter name takes the dash once and a longer one twice, so "h" gives "-h" and "steps"
    // gives "--steps".
    return (name.size() == 1 ? dash : dash + dash) + name;
}

// The lines between a line that starts with from and the next line that starts with to.
std::vector<std::string> Section(const std::string& file, const std::string& from,
                                 const std::string& to) {
    std::vector<std::string> lines;
    bool inside = false;
    // Read from the source tree, so the result does not depend on the directory the test is
    // started in.
    for (const std::string& line : Lines(ReadFile(std::string(KESSARY_SOURCE_DIR) + "/" + file))) {
        // The order of these three tests keeps both headings out of the result. It also lets from
        // itself start with to: "## Command line" starts with "## ", but inside is still false
        // when that line meets the first test, so the section does not end where it begins.
        if (inside && line.rfind(to, 0) == 0) break;
        if (inside) lines.push_back(line);
        if (line.rfind(from, 0) == 0) inside = true;
    }
    // Empty when no line starts with from; the caller asserts against that.
    return lines;
}

// Whether one of the lines holds text followed by the end, a blank, a comma or a quote.
bool Holds(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        for (size_t at = line.find(text); at != std::string::npos; at = line.find(text, at + 1)) {
            const size_t end = at + text.size();
            if (end == line.size() || line[end] == ' ' || line[end] == ',' || line[end] == '"')
                return true;
        }
    return false;
}

TEST(CommandLine, EveryOptionIsInTheReadmesTableAndTheManualPage) {
    std::vector<std::string> readme;
    // Only the first cell of a table row is kept, so an option mentioned in another row's
    // explanation does not count as documented. The row's opening bar has no blank before it, so
    // the first " | " is the one that ends the cell, and the closing backtick becomes the end of
    // the line that Holds accepts.
    for (const std::string& line : Section("README.md", "## Command line", "## "))
        if (line.rfind("| `", 0) == 0) readme.push_back(line.substr(0, line.find(" | ")));
    std::vector<std::string> manual;  // the line after each .TP names the options it explains
    const std::vector<std::string> options =
        Section("packaging/kessary.6.in", ".SH OPTIONS", ".SH");
    // Comparing i + 1 with the size keeps a .TP on the last line from reading past the end, and an
    // empty section from wrapping size() - 1 round to a huge number.
    for (size_t i = 0; i + 1 < options.size(); ++i)
        if (options[i] == ".TP") manual.push_back(options[i + 1]);
    // A renamed heading or a changed layout stops the test here with one failure instead of one
    // for each option name.
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(manual.empty());

    for (const OptionRow& row : CommandLineOptions())
        for (const std::string& name : row.Names) {
            SCOPED_TRACE(name);
            const std::string arg = row.Argument.empty() ? "" : " " + row.Argument;
            // Both backticks are part of the text looked for, so the name and its argument must
            // fill the code span exactly: a row that leaves the argument out, or adds one, does
            // not match.
            EXPECT_TRUE(Holds(readme, "`" + Dashed(name, "-") + arg + "`"));
            std::string escaped;
            // The manual page writes an option's dashes as "\-", the inner ones too: "--info-text"
            // is looked for as "\-\-info\-text".
            for (char c : Dashed(name, "-"))
                escaped += c == '-' ? std::string("\\-") : std::string(1, c);
            // The argument stands in italics there: \fI switches to them and \fP goes back to the
            // font before.
            const std::string manArg = row.Argument.empty() ? "" : " \\fI" + row.Argument + "\\fP";
            EXPECT_TRUE(Holds(manual, escaped + manArg));
        }
}

// All that one call leaves behind, so that a test can check the result, the options and both
// output streams together.
struct Parsing {
    Parsed Result;
    Options Set;
    std::string Out;
    std::string Err;
};

// Puts the program's name in front, as a real argument list has it, so the tests write only what
// follows. The options and streams are new for each call, so no setting carries over from one
// command line to the next.
Parsing Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "kessary");
    Parsing run;
    std::ostringstream out, err;
    run.Result = ParseCommandLine(args, run.Set, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

TEST(CommandLine, OptionsSetWhatTheyName) {
    // A value may follow its option as the next argument or after an equals sign; both forms are
    // mixed here. The last argument belongs to no option and so becomes the folder.
    const Parsing run = Parse({"--steps", "40", "--seed=7", "--scale", "3", "--volume", "30",
                               "--fullscreen", "--fast", "--dialog-log", "log", "Games/One"});
    ASSERT_EQ(run.Result, Parsed::Play) << run.Err;
    EXPECT_EQ(run.Set.Steps, 40);
    EXPECT_TRUE(run.Set.HasSeed);
    EXPECT_EQ(run.Set.Seed, 7u);
    EXPECT_EQ(run.Set.Scale, 3);
    EXPECT_EQ(run.Set.Volume, 30);
    EXPECT_TRUE(run.Set.FullScreen);
    EXPECT_TRUE(run.Set.Fast);
    EXPECT_FALSE(run.Set.Headless);
    EXPECT_EQ(run.Set.DialogLog, "log");
    EXPECT_TRUE(run.Set.Scripted) << "a dialog log makes the dialogs scripted";
    EXPECT_EQ(run.Set.Folder, "Games/One");

    const Options muted = Parse({"--mute", "--volume", "80"}).Set;
    EXPECT_TRUE(muted.Mute);
    EXPECT_EQ(muted.Volume, 80) << "muting keeps the volume, for Alt+M to give it back";
    // Only HasSeed is checked, as no --seed was given that would fix the value.
    const Parsing recording = Parse({"--record", "out"});
    EXPECT_TRUE(recording.Set.HasSeed) << "a recorded play's seed is chosen and written down";
}

TEST(CommandLine, AReplayBringsItsSeedInputAnswersAndStepsUnlessStepsAreGiven) {
    TempGameFolder temp;
    // One line of each kind, so each field checked below can only have come from the record.
    temp.Write("record", "seed 5\n2 key-down 13\nanswer yes\nsteps 30\n");
    const std::string record = temp.Folder() + "/record";
    const Parsing run = Parse({"--replay", record});
    ASSERT_EQ(run.Result, Parsed::Play) << run.Err;
    EXPECT_TRUE(run.Set.Replaying);
    EXPECT_EQ(run.Set.Seed, 5u);
    ASSERT_EQ(run.Set.Input.size(), 1u);
    EXPECT_EQ(FormatInputEvent(run.Set.Input[0]), "2 key-down 13");
    EXPECT_EQ(run.Set.Answers, std::vector<std::string>{"yes"});
    EXPECT_TRUE(run.Set.Scripted);
    EXPECT_EQ(run.Set.Steps, 30);
    // The 3 wins over the record's 30 although --replay comes later on the command line.
    EXPECT_EQ(Parse({"--steps", "3", "--replay", record}).Set.Steps, 3);
}

// Folders and files are named in whatever bytes the disk has: each comes through unchanged.
TEST(CommandLine, NamesKeepTheirBytes) {
    TempGameFolder temp;
    // The lone byte \xfc is no valid UTF-8, so a detour through a Unicode string would lose it.
    // The trailing slash has to survive as well.
    const std::string folder = temp.Games() + "Spiel f\xfcr Kinder/";
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the line is on the disk
    // before the command line is parsed.
    std::ofstream(folder + "Eingabe \xe4", std::ios::binary) << "3 key-down 13\n";
    // The same letter as in the input file's name, here as the two bytes of UTF-8: both encodings
    // must pass through one command line.
    const std::string utf8Shot = "Bild \xc3\xa4.png";
    const Parsing run = Parse({"--input", folder + "Eingabe \xe4", "--screenshot", utf8Shot,
                               "--record", "Aufnahme \xe4", "--dialog-log", "Log\xff", folder});
    ASSERT_EQ(run.Result, Parsed::Play) << run.Err;
    EXPECT_EQ(run.Set.Folder, folder);
    ASSERT_EQ(run.Set.Input.size(), 1u);
    EXPECT_EQ(run.Set.Screenshot, utf8Shot);
    EXPECT_EQ(run.Set.Record, "Aufnahme \xe4");
    EXPECT_EQ(run.Set.DialogLog, "Log\xff");
    // A mistake names the argument in its own bytes too.
    EXPECT_EQ(Lines(Parse({"--input", folder + "nichts"}).Err)[0],
              "Cannot read " + folder + "nichts");
    // The literal is split because a hex escape takes every hex digit that follows, and "d" is
    // one; unsplit, \xe4d would be a single escape too large for a char.
    EXPECT_EQ(Lines(Parse({"--b\xe4"
                           "d"})
                        .Err)[0],
              "Unknown option 'b\xe4"
              "d'.");
}

TEST(CommandLine, HelpAndVersionAnswerBeforeAnyMistake) {
    // Two mistakes, a value that is no number and a second folder, stand before the -h, and still
    // only the help comes out.
    const Parsing help = Parse({"--steps", "x", "one", "two", "-h"});
    EXPECT_EQ(help.Result, Parsed::Answered);
    EXPECT_EQ(help.Out, HelpText());
    EXPECT_EQ(help.Err, "");
    const Parsing version = Parse({"--version", "--choose", "--check"});
    EXPECT_EQ(version.Result, Parsed::Answered);
    EXPECT_EQ(version.Out, "kessary " KESSARY_VERSION "\n");
}

TEST(CommandLine, HelpNamesEveryPlaceGamesAreLookedForAndThePlayersKeys) {
    const std::string help = HelpText();
    // The keys are looked for with the line break and two blanks before them, so each must start a
    // line of its own and not merely be mentioned in a sentence.
    for (const char* said : {"Games/ beside the program", "~/.local/share/kessary/Games/",
                             "installed games", "kessary.conf", "\n  F1 ", "\n  Alt+Enter ",
                             "\n  Alt+C ", "\n  Alt+M ", "\n  Alt+Plus ", "\n  Alt+Minus "})
        EXPECT_NE(help.find(said), std::string::npos) << said;
    for (const std::string& line : Lines(help)) EXPECT_LE(line.size(), 80u) << line;
}

TEST(CommandLine, AMistakeIsNamedOnItsOwnLineBeforeTheUsage) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // The numbers lie just outside their ranges where they can: 0 below 1, -1 below 0, 9 above 8.
    // In the last case the record cannot be read either, yet the message is about the seed, so the
    // clash of options is found before the file is opened.
    const Case cases[] = {
        {{"--bogus"}, "Unknown option 'bogus'."},
        {{"--volume"}, "Missing value after '--volume'."},
        {{"--steps", "0"}, "--steps needs a whole number of at least 1."},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 4294967295."},
        {{"--scale", "9"}, "--scale needs a whole number from 1 to 8."},
        {{"--volume", "half"}, "--volume needs a whole number from 0 to 100."},
        {{"--input", "/no/such/input"}, "Cannot read /no/such/input"},
        {{"one", "two"}, "Only one game folder can be played."},
        {{"--choose", "--info-text"},
         "--choose plays many games: it cannot go with --check, --info-text, --record, "
         "--replay, --save-state or --load-state."},
        {{"--choose", "--load-state", "s1"},
         "--choose plays many games: it cannot go with --check, --info-text, --record, "
         "--replay, --save-state or --load-state."},
        {{"--replay", "/no/such/record", "--seed", "3"},
         "--replay brings its own seed, input and answers."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Parsing run = Parse(c.args);
        EXPECT_EQ(run.Result, Parsed::Bad);
        // The whole text is compared, so a second message, or one without the usage after it,
        // fails as well.
        EXPECT_EQ(run.Err, c.line + "\n" + HelpText());
        EXPECT_EQ(run.Out, "");
    }
}

TEST(CommandLine, ABadLineOfAnInputFileOrRecordIsNamedByItsNumber) {
    TempGameFolder temp;
    temp.Write("input", "1 key-down 13\n2 jump\n");
    temp.Write("record", "seed 1\n\n# a comment\nsteps none\n");
    const std::string folder = temp.Folder() + "/";
    EXPECT_EQ(Lines(Parse({"--input", folder + "input"}).Err)[0],
              folder + "input:2: not STEP EVENT ARGS");
    EXPECT_EQ(Lines(Parse({"--replay", folder + "record"}).Err)[0],
              folder + "record:4: not a line of a play record");
}

}  // namespace
