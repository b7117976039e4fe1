// Program entry: the command line, the choice of backends, start-up and the message loop.
#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/QtDialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SdlJoystick.h"
#include "platform/SdlSound.h"
#include "platform/Signals.h"
#include "platform/SilentSound.h"
#include "platform/TextFile.h"
#include "runtime/GameCheck.h"
#include "runtime/RunUnit.h"
#include "runtime/WorldBuiltins.h"
#include "shell/ChooserUnit.h"
#include "shell/HelpUnit.h"
#include "shell/MainUnit.h"
#include "shell/PlayRecord.h"
#include "state/GameUnit.h"
#include "state/GlobalUnit.h"
#include "state/Saves.h"

namespace {

constexpr int ExitPlayed = 0;
constexpr int ExitNoGame = 1;
constexpr int ExitBadCommandLine = 2;
constexpr int ExitSavesLost = 3;
constexpr int ExitProblems = 3;  // --check

struct Options {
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
    int Volume = 100;  // percent, for waves and music alike
};

enum class Parsed { Play, Answered, Bad };  // Answered: help or version printed

bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Qt's own usage line names "<executable_name>" when no application object exists yet, and
// the command line is read before one can be made.
std::string HelpText(const QCommandLineParser& parser) {
    const std::string text = parser.helpText().toStdString();
    return "Usage: kessary [options] [GAME_FOLDER]" + text.substr(text.find('\n'));
}

// Parses the command line; on a mistake writes it and the usage to stderr.
Parsed ParseCommandLine(int argc, char** argv, Options& o) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Plays the first game folder under Games/ beside the program, or GAME_FOLDER.");
    QCommandLineOption headless("headless", "No window on screen, silent sound, scripted dialogs.");
    QCommandLineOption steps("steps", "Stop the game after the N-th step.", "N");
    QCommandLineOption fast("fast", "No waiting between steps.");
    QCommandLineOption seed("seed", "Seed the random generator with N.", "N");
    QCommandLineOption input("input", "Input events, one a line: STEP EVENT ARGS.", "FILE");
    QCommandLineOption answers("answers", "Dialog answers, one a line.", "FILE");
    QCommandLineOption dialogLog("dialog-log", "Write one line per dialog shown.", "FILE");
    QCommandLineOption screenshot("screenshot", "Write the room as PNG when the game ends.",
                                  "FILE");
    QCommandLineOption check("check",
                             "Load the game, list what it holds and what is wrong with it, "
                             "do not play (exit 0: no problem, 3: problems, 1: does not load).");
    QCommandLineOption infoText("info-text",
                                "Print the game's information text as plain UTF-8, do not play.");
    QCommandLineOption scale("scale", "Show each room pixel as N x N screen pixels, 1 to 8.", "N");
    QCommandLineOption fullScreen("fullscreen", "Play on the whole screen (Alt+Enter toggles).");
    QCommandLineOption choose("choose", "Choose a game of GAME_FOLDER (default: Games/).");
    QCommandLineOption record("record", "Write the seed, input and answers of the play.", "FILE");
    QCommandLineOption replay("replay", "Play a recorded play again exactly.", "FILE");
    QCommandLineOption volume("volume", "Sound and music at N percent (0 to 100, default 100).",
                              "N");
    QCommandLineOption mute("mute", "No sound and no music (volume 0).");
    QCommandLineOption help(QStringList{"h", "help"}, "Show this help and exit.");
    QCommandLineOption version("version", "Show the name and version and exit.");
    parser.addOptions({headless, steps, fast, seed, input, answers, dialogLog, screenshot, check,
                       infoText, scale, fullScreen, choose, record, replay, volume, mute, help,
                       version});
    parser.addPositionalArgument("GAME_FOLDER", "The game folder to play (or to choose from).",
                                 "[GAME_FOLDER]");

    auto fail = [&](const QString& why) {
        std::cerr << why.toStdString() << "\n" << HelpText(parser);
        return Parsed::Bad;
    };
    auto readFile = [](const QString& path, std::string& text) {
        return ReadWholeFile(path.toStdString(), text);
    };
    if (!parser.parse(args)) return fail(parser.errorText());
    if (parser.isSet(help)) {
        std::cout << HelpText(parser);
        return Parsed::Answered;
    }
    if (parser.isSet(version)) {
        std::cout << "kessary " << KESSARY_VERSION << "\n";
        return Parsed::Answered;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) return fail("Only one game folder can be played.");
    if (!positional.isEmpty()) o.Folder = positional.first().toStdString();
    o.Headless = parser.isSet(headless);
    o.Fast = parser.isSet(fast);
    o.Check = parser.isSet(check);
    o.InfoText = parser.isSet(infoText);
    o.FullScreen = parser.isSet(fullScreen);
    o.Choose = parser.isSet(choose);
    o.Record = parser.value(record).toStdString();
    o.Replaying = parser.isSet(replay);
    if (o.Choose && (o.Check || o.InfoText || o.Replaying || !o.Record.empty()))
        return fail(
            "--choose plays many games: it cannot go with --check, --info-text, --record or "
            "--replay.");
    if (o.Replaying && (parser.isSet(seed) || parser.isSet(input) || parser.isSet(answers)))
        return fail("--replay brings its own seed, input and answers.");
    if (parser.isSet(steps)) {
        bool ok = false;
        o.Steps = parser.value(steps).toInt(&ok);
        if (!ok || o.Steps < 1) return fail("--steps needs a whole number of at least 1.");
    }
    if (parser.isSet(seed)) {
        bool ok = false;
        o.Seed = parser.value(seed).toUInt(&ok);
        if (!ok) return fail("--seed needs a whole number from 0 to 4294967295.");
        o.HasSeed = true;
    }
    if (parser.isSet(scale)) {
        bool ok = false;
        o.Scale = parser.value(scale).toInt(&ok);
        if (!ok || o.Scale < MinScale || o.Scale > MaxScale)
            return fail("--scale needs a whole number from 1 to 8.");
    }
    if (parser.isSet(input)) {
        std::string text;
        if (!readFile(parser.value(input), text)) return fail("Cannot read " + parser.value(input));
        int line = 0;
        if (!ParseInputScript(text, o.Input, line))
            return fail(parser.value(input) + ":" + QString::number(line) +
                        ": not STEP EVENT ARGS");
    }
    if (parser.isSet(answers)) {
        std::string text;
        if (!readFile(parser.value(answers), text))
            return fail("Cannot read " + parser.value(answers));
        o.Answers = ScriptedDialogs::ParseAnswers(text);
        o.Scripted = true;
    }
    if (o.Replaying) {
        std::string text;
        PlayRecord played;
        int line = 0;
        if (!readFile(parser.value(replay), text))
            return fail("Cannot read " + parser.value(replay));
        if (!ParsePlayRecord(text, played, line))
            return fail(parser.value(replay) + ":" + QString::number(line) +
                        ": not a line of a play record");
        o.HasSeed = played.HasSeed;
        o.Seed = played.Seed;
        o.Input = played.Events;
        o.Answers = played.Answers;
        o.Scripted = true;
        if (o.Steps == 0) o.Steps = played.Steps;
    }
    if (!o.Record.empty() && !o.HasSeed) {
        // A recorded play must be replayable, so its seed is chosen here and written down.
        o.Seed = std::random_device{}();
        o.HasSeed = true;
    }
    if (parser.isSet(dialogLog)) {
        o.DialogLog = parser.value(dialogLog).toStdString();
        o.Scripted = true;
    }
    o.Screenshot = parser.value(screenshot).toStdString();
    if (parser.isSet(volume)) {
        bool ok = false;
        o.Volume = parser.value(volume).toInt(&ok);
        if (!ok || o.Volume < 0 || o.Volume > 100)
            return fail("--volume needs a whole number from 0 to 100.");
    }
    if (parser.isSet(mute)) o.Volume = 0;
    return Parsed::Play;
}

// Headless runs are read by tools and tests: their stderr carries the player's own lines,
// not Qt's notes about the screenless platform (no runtime folder, no size hints).
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << text.toStdString() << "\n";
}

// What Qt says while it opens the display, held back until it is known to have opened one.
std::vector<std::string> startupNotes;

// Qt ends the process when no platform plugin can open a display, whichever plugin it chose
// (X11, Wayland, or one named by QT_QPA_PLATFORM), after notes that advise reinstalling the
// program. Watching its fatal message sees every such failure, where testing $DISPLAY or an X
// connection ourselves would guess at Qt's choice.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::cerr << "cannot open a display; run with --headless to play without a window\n";
        std::_Exit(ExitNoGame);
    }
    startupNotes.push_back(qFormatLogMessage(type, context, text).toStdString());
}

// The backends of this run, picked once; each game played gets the same ones.
struct Backends {
    ScriptedDialogs* Scripted = nullptr;
    QtDialogs* Qt = nullptr;
    PlayRecorder* Recorder = nullptr;
};

// Plays one game, from a fresh game state as if the program had just started (the services
// stay): folder, or without one the first game beside the program.
int PlayOne(const Options& o, const std::string& folder, const Backends& b) {
    State = GameState{};
    int exitCode = ExitPlayed;
    THelpForm helpForm;
    TMainForm mainForm(&helpForm);
    helpForm.SetGameWindow(&mainForm);
    Services.Host = &mainForm;
    if (b.Qt) b.Qt->SetParent(&mainForm);
    mainForm.SetInfoLog(b.Scripted);
    if (folder.empty())
        SetUpGameFolder();
    else
        SetGameFolder(folder);

    bool loaded = false;
    if (folder.empty() && !ChooseGame()) {
        const std::string noGame = "ERROR: No game found to play.";
        std::cerr << noGame << "\nLooked for game folders in:\n";
        for (const std::string& games : GamesFolderCandidates()) std::cerr << "  " << games << "\n";
        Services.Dialogs->Message(noGame);
    } else {
        try {
            LoadGame(o.Check ? LoadMode::Check : LoadMode::Play);
            helpForm.LoadHelpText();
            State.Loaded.GameChanged = false;
            loaded = true;
        } catch (const std::runtime_error& e) {
            // IOError and GameError. Someone who started the player from a desktop sees
            // no stderr: the window says it too.
            std::cerr << e.what() << "\n";
            if (b.Qt) b.Qt->Message(e.what());
        }
    }

    const bool plays = !o.Check && !o.InfoText;
    if (loaded && plays)
        for (const std::string& problem : State.Loaded.Problems)
            std::cerr << "kessary: " << problem << "\n";
    std::unique_ptr<FolderLock> lock;
    if (loaded && plays) {
        ChooseSaves();
        lock = std::make_unique<FolderLock>(State.Loaded.Saves.Folder());
        if (lock->Status() == FolderLock::State::Busy) {
            const std::string busy =
                "The game " + State.Loaded.Folder() + " is already being played.";
            std::cerr << busy << "\n";
            Services.Dialogs->Message(busy);
            loaded = false;
        } else if (lock->Status() == FolderLock::State::Failed) {
            std::cerr << "kessary: " << lock->Error() << "; playing without a lock\n";
        }
    }

    if (!loaded) {
        exitCode = ExitNoGame;
    } else if (o.Check) {
        const GameCheck check = CheckLoadedGame();
        std::cout << check.Report;
        if (check.Problems > 0) exitCode = ExitProblems;
    } else if (o.InfoText) {
        std::cout << helpForm.PlainText();
    } else {
        // Ctrl+C, kill and a closed terminal end the play as the window's close does.
        SignalStop stopOnSignal([&mainForm](int) {
            // A dialog open now is answered as its close button would answer it.
            if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
            mainForm.close();
        });
        if (o.HasSeed) {
            State.Play.Random.seed(o.Seed);
            State.Play.SeedFromClock = false;
        }
        mainForm.SetFast(o.Fast);
        mainForm.SetStepLimit(o.Steps);
        mainForm.SetInput(o.Input);
        mainForm.SetScreenshotPath(o.Screenshot);
        mainForm.SetScale(o.Scale);
        mainForm.SetFullScreen(o.FullScreen);
        mainForm.SetRecorder(b.Recorder);
        mainForm.SetReplaying(o.Replaying);
        mainForm.show();
        mainForm.Run();
        exitCode = QApplication::exec();
        // KillTimer ends the loop only after the game-end clean-up; should anything else
        // end it, the game is still stopped and cleaned up before the process goes.
        mainForm.Stop();
        TheRunThread->WaitUntilFinished([] { QCoreApplication::processEvents(); });
        TheRunThread.reset();
        mainForm.FinishRecord();
        if (!o.Screenshot.empty() && !mainForm.ScreenshotOk())
            std::cerr << "Cannot write the screenshot " << o.Screenshot << "\n";
        if (!State.Play.SaveError.empty()) {
            // Already on stderr; a player at a window sees it too.
            if (b.Qt)
                b.Qt->Message("The stored values could not be saved: " + State.Play.SaveError);
            exitCode = ExitSavesLost;
        }
    }
    if (b.Qt) b.Qt->SetParent(nullptr);
    Services.Host = nullptr;
    return exitCode;
}

// --choose: the chooser, a game, the chooser again, until the chooser is closed. A headless
// run has no one to pick: it asks its scripted dialogs, "text:NAME" playing the game NAME.
int PlayChosen(const Options& o, const std::string& gamesDir, const Backends& b) {
    TChooserForm chooser(gamesDir);
    if (chooser.Games().empty()) {
        const std::string noGame = "ERROR: No game found to play.";
        std::cerr << noGame << "\n";
        Services.Dialogs->Message(noGame);
        return ExitNoGame;
    }
    int exitCode = ExitPlayed;
    for (;;) {
        std::string game;
        if (!o.Headless) {
            game = chooser.Pick();
        } else if (Services.Dialogs->Input("Kessary", "Game to play:", game)) {
            if (!chooser.Lists(game)) continue;
            game = gamesDir + game;
        }
        if (game.empty()) return exitCode;
        exitCode = PlayOne(o, game, b);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    switch (ParseCommandLine(argc, argv, o)) {
        case Parsed::Bad:
            return ExitBadCommandLine;
        case Parsed::Answered:
            return ExitPlayed;
        case Parsed::Play:
            break;
    }
    if (!o.Folder.empty()) {
        const std::string problem =
            o.Choose ? (DirectoryExists(o.Folder) ? "" : "there is no such folder")
                     : GameFolderProblem(o.Folder);
        if (!problem.empty()) {
            std::cerr << "Cannot " << (o.Choose ? "choose a game of " : "play ") << o.Folder << ": "
                      << problem << ".\n";
            return ExitNoGame;
        }
    }
    // A check or the information text never plays, so it needs no screen and no sound either.
    const bool headless = o.Headless || o.Check || o.InfoText;
    if (headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(QuietQtMessages);
    } else {
        qInstallMessageHandler(StartupMessages);
    }

    QApplication app(argc, argv);
    if (!headless) {
        qInstallMessageHandler(nullptr);
        for (const std::string& note : startupNotes) std::cerr << note << "\n";
    }
    QApplication::setApplicationName("Kessary");
    QApplication::setApplicationVersion(KESSARY_VERSION);
    // The window's close only stops the game; KillTimer ends the program after the clean-up.
    QApplication::setQuitOnLastWindowClosed(false);
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");

    // The backends, picked here and nowhere else.
    std::unique_ptr<ScriptedDialogs> scripted;
    std::unique_ptr<QtDialogs> qtDialogs;
    if (headless || o.Scripted) {
        scripted = std::make_unique<ScriptedDialogs>(o.Answers, o.DialogLog);
        Services.Dialogs = scripted.get();
    } else {
        qtDialogs = std::make_unique<QtDialogs>();
        Services.Dialogs = qtDialogs.get();
    }
    std::unique_ptr<PlayRecorder> recorder;
    std::unique_ptr<RecordingDialogs> recordingDialogs;
    if (!o.Record.empty()) {
        recorder = std::make_unique<PlayRecorder>(o.Record);
        if (!recorder->IsOpen()) {
            std::cerr << "Cannot write the record " << o.Record << "\n";
            return ExitBadCommandLine;
        }
        recorder->Seed(o.Seed);
        recordingDialogs = std::make_unique<RecordingDialogs>(
            *Services.Dialogs, [&recorder](const std::string& a) { recorder->Answer(a); });
        Services.Dialogs = recordingDialogs.get();
    }
    SilentWavePlayer silentWave;
    SilentMediaPlayer silentMedia;
    std::unique_ptr<SdlAudio> audio;
    // Muted, nothing is heard: no device, no mixer, no soundfont.
    if (!headless && o.Volume > 0)
        audio = SdlAudio::Open([](std::function<void()> fn) {
            QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
        });
    Services.Wave = audio ? &audio->Wave() : static_cast<IWavePlayer*>(&silentWave);
    Services.Media = audio ? &audio->Media() : static_cast<IMediaPlayer*>(&silentMedia);
    std::unique_ptr<SdlJoystick> joystick;
    if (!headless) joystick = std::make_unique<SdlJoystick>();
    Services.Joystick = joystick.get();
    SystemClock systemClock;
    FastClock fastClock;
    Services.Clock = o.Fast ? static_cast<IClock*>(&fastClock) : &systemClock;
    if (audio) audio->SetVolume(o.Volume);

    RegisterWorldBuiltins();

    const Backends backends{scripted.get(), qtDialogs.get(), recorder.get()};
    int exitCode = ExitPlayed;
    if (o.Choose) {
        std::string gamesDir = o.Folder;
        if (gamesDir.empty()) {
            SetUpGameFolder();
            gamesDir = State.Loaded.GamesDir;
        }
        if (gamesDir.back() != '/') gamesDir += '/';
        exitCode = PlayChosen(o, gamesDir, backends);
    } else {
        exitCode = PlayOne(o, o.Folder, backends);
    }
    Services = GameServices{};
    return exitCode;
}
