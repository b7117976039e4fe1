// Program entry: the command line, the choice of backends, start-up and the message loop.
#include <QApplication>
#include <QFont>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "input/PlayRecord.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/QtDialogs.h"
#include "platform/QuietLibraries.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SdlJoystick.h"
#include "platform/SdlSound.h"
#include "platform/ShownText.h"
#include "platform/Signals.h"
#include "platform/SilentSound.h"
#include "platform/TextFile.h"
#include "runtime/GameCheck.h"
#include "runtime/RunThread.h"
#include "runtime/WorldBuiltins.h"
#include "shell/Chooser.h"
#include "shell/CommandLine.h"
#include "shell/InfoWindow.h"
#include "shell/MainWindow.h"
#include "shell/PlayerIcon.h"
#include "state/GameLoader.h"
#include "state/GameState.h"
#include "state/Saves.h"

namespace {

constexpr int ExitPlayed = 0;
constexpr int ExitNoGame = 1;
constexpr int ExitBadCommandLine = 2;
constexpr int ExitSavesLost = 3;
constexpr int ExitProblems = 3;  // --check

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

// Finds and loads the game of folder, or without one the first game beside the program; says
// why when there is none or it does not load.
bool LoadOne(const Options& o, const std::string& folder, THelpForm& helpForm, const Backends& b) {
    if (folder.empty())
        SetUpGameFolder();
    else
        SetGameFolder(folder);
    if (folder.empty() && !ChooseGame()) {
        const std::string noGame = "ERROR: No game found to play.";
        std::cerr << noGame << "\nLooked for game folders in:\n";
        for (const std::string& games : GamesFolderCandidates()) std::cerr << "  " << games << "\n";
        Services.Dialogs->Message(noGame);
        return false;
    }
    try {
        LoadGame(o.Check ? LoadMode::Check : LoadMode::Play);
        helpForm.LoadHelpText();
        State.Loaded.GameChanged = false;
        return true;
    } catch (const std::runtime_error& e) {
        // IOError and GameError. Someone who started the player from a desktop sees
        // no stderr: the window says it too.
        std::cerr << e.what() << "\n";
        if (b.Qt) b.Qt->Message(ShownInDialog(e.what()));
        return false;
    }
}

// Plays the loaded game in mainForm until it ends; gives the exit status.
int PlayLoaded(const Options& o, TMainForm& mainForm, const Backends& b) {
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
    mainForm.Input().SetStepLimit(o.Steps);
    mainForm.Input().SetScript(o.Input);
    mainForm.SetScreenshotPath(o.Screenshot);
    mainForm.SetScale(o.Scale);
    mainForm.SetFullScreen(o.FullScreen);
    mainForm.Input().SetRecorder(b.Recorder);
    mainForm.Input().SetReplaying(o.Replaying);
    mainForm.show();
    mainForm.Run();
    int exitCode = QApplication::exec();
    // KillTimer ends the loop only after the game-end clean-up; should anything else
    // end it, the game is still stopped and cleaned up before the process goes.
    mainForm.Stop();
    TheRunThread->WaitUntilFinished([] { QCoreApplication::processEvents(); });
    TheRunThread.reset();
    mainForm.Input().FinishRecord();
    if (!o.Screenshot.empty() && !mainForm.ScreenshotOk())
        std::cerr << "Cannot write the screenshot " << o.Screenshot << "\n";
    if (!State.Play.SaveError.empty()) {
        // Already on stderr; a player at a window sees it too.
        if (b.Qt)
            b.Qt->Message(
                ShownInDialog("The stored values could not be saved: " + State.Play.SaveError));
        exitCode = ExitSavesLost;
    }
    return exitCode;
}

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
    bool loaded = LoadOne(o, folder, helpForm, b);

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
            Services.Dialogs->Message(ShownInDialog(busy));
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
        exitCode = PlayLoaded(o, mainForm, b);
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

// The game of the command line, or with --choose the games of its folder.
int Play(const Options& o, const Backends& b) {
    if (!o.Choose) return PlayOne(o, o.Folder, b);
    std::string gamesDir = o.Folder;
    if (gamesDir.empty()) {
        SetUpGameFolder();
        gamesDir = State.Loaded.GamesDir;
    }
    if (gamesDir.back() != '/') gamesDir += '/';
    return PlayChosen(o, gamesDir, b);
}

// Why the folder of the command line cannot be played or chosen from, on stderr; false then.
bool FolderUsable(const Options& o) {
    if (o.Folder.empty()) return true;
    const std::string problem = o.Choose
                                    ? (DirectoryExists(o.Folder) ? "" : "there is no such folder")
                                    : GameFolderProblem(o.Folder);
    if (problem.empty()) return true;
    std::cerr << "Cannot " << (o.Choose ? "choose a game of " : "play ") << o.Folder << ": "
              << problem << ".\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Game texts and file names in any bytes reach the terminal as the characters they are.
    ShownOutput shownOut(std::cout);
    ShownOutput shownErr(std::cerr);
    Options o;
    const std::vector<std::string> args(argv, argv + argc);
    switch (ParseCommandLine(args, o, std::cout, std::cerr)) {
        case Parsed::Bad:
            return ExitBadCommandLine;
        case Parsed::Answered:
            return ExitPlayed;
        case Parsed::Play:
            break;
    }
    if (!FolderUsable(o)) return ExitNoGame;
    // A check or the information text never plays, so it needs no screen and no sound either.
    const bool headless = o.Headless || o.Check || o.InfoText;
    if (headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(QuietQtMessages);
    } else {
        qInstallMessageHandler(StartupMessages);
    }

    QuietLibraries();
    QApplication app(argc, argv);
    if (!headless) {
        qInstallMessageHandler(nullptr);
        for (const std::string& note : startupNotes) std::cerr << note << "\n";
    }
    QApplication::setApplicationName("Kessary");
    QApplication::setApplicationVersion(KESSARY_VERSION);
    // Wayland shells match the window to kessary.desktop by this name.
    QGuiApplication::setDesktopFileName("kessary");
    QApplication::setWindowIcon(PlayerIcon(ExecutableFolder()));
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
    if (!o.Record.empty()) {
        recorder = std::make_unique<PlayRecorder>(o.Record);
        if (!recorder->IsOpen()) {
            std::cerr << "Cannot write the record " << o.Record << "\n";
            return ExitBadCommandLine;
        }
        recorder->Seed(o.Seed);
        Services.Dialogs = &recorder->RecordAnswers(*Services.Dialogs);
    }
    SilentWavePlayer silentWave;
    SilentMediaPlayer silentMedia;
    std::unique_ptr<SdlAudio> audio;
    if (!headless)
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

    const int exitCode = Play(o, {scripted.get(), qtDialogs.get(), recorder.get()});
    Services = GameServices{};
    return exitCode;
}
