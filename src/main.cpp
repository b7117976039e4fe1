// Program entry: the command line, the choice of backends, start-up and the message loop.
#include <QApplication>
#include <QFont>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>

#include "input/JoystickUse.h"
#include "input/PadKeys.h"
#include "input/PlayRecord.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/QtDialogs.h"
#include "platform/QuietLibraries.h"
#include "platform/SaveFolder.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SdlJoystick.h"
#include "platform/SdlSound.h"
#include "platform/ShownText.h"
#include "platform/Signals.h"
#include "platform/SilentSound.h"
#include "platform/StopFlag.h"
#include "platform/TextFile.h"
#include "runtime/GameCheck.h"
#include "runtime/GameLifecycle.h"
#include "runtime/RunThread.h"
#include "runtime/WorldBuiltins.h"
#include "shell/Chooser.h"
#include "shell/CommandLine.h"
#include "shell/InfoWindow.h"
#include "shell/MainWindow.h"
#include "shell/PlayerActions.h"
#include "shell/PlayerIcon.h"
#include "shell/Settings.h"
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
    SettingsFile* Settings = nullptr;  // none for a headless run: tools and tests decide all
    SoundLevel* Sound = nullptr;
    SdlJoystick* Joystick = nullptr;
};

// Ctrl+C, kill and a closed terminal, from the start of the program on: the first ends what
// is shown as closing it would (a dialog, the chooser, the game's window) and plays no more.
bool stopRequested = false;
QPointer<QWidget> playWindow;

void StopOnSignal(int) {
    stopRequested = true;
    // A dialog open now is answered as its close button would answer it.
    if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    if (playWindow) playWindow->close();
}

// The section of the settings file that is this game's: its save folder's name.
std::string GameSection() {
    return std::filesystem::path(UserSaveFolder(State.Loaded.Folder())).filename().string();
}

// The window's and the sound's settings: the file's, the game's own, then the command line's.
void ApplySettings(const Options& o, TMainForm& mainForm, const Backends& b) {
    const PlayerSettings s =
        WithCommandLine(b.Settings ? b.Settings->For(GameSection()) : PlayerSettings{}, o);
    mainForm.SetScaling(s.Mode);
    mainForm.SetScale(s.Scale);
    // A place kept on a screen that is gone now is left to the window manager; on one still
    // there, the window is moved in to be seen whole at its size now.
    if (s.Position)
        if (const QScreen* screen = QGuiApplication::screenAt(*s.Position))
            mainForm.move(KeepOnScreen(QRect(*s.Position, mainForm.FramedSize()),
                                       screen->availableGeometry()));
    mainForm.SetFullScreen(s.FullScreen);
    mainForm.SetPauseWhenUnfocused(s.PauseWhenUnfocused);
    if (b.Sound) b.Sound->Set(s.Volume, s.Mute);
    mainForm.SetSoundLevel(b.Sound);
}

// The game controller's bindings for the loaded game, a value they cannot take said once.
PadBindings PadSettings(const SettingsFile* settings) {
    std::vector<std::string> problems;
    const PadBindings bindings = PadBindingsOf(settings, GameSection(), &problems);
    for (const std::string& problem : problems)
        std::cerr << "kessary: the settings' " << problem << "\n";
    return bindings;
}

// A game that reads the joystick gets the controller as joystick 1, any other its keys.
void SetUpPad(TMainForm& mainForm, SdlJoystick* joystick, const SettingsFile* settings) {
    if (!joystick) return;
    const PadBindings bindings = PadSettings(settings);
    const bool keys = bindings.GivesKeys(GameReadsJoystick());
    joystick->SetPadGivesKeys(keys);
    mainForm.SetPad([joystick] { return joystick->ReadPad(); }, bindings, keys);
}

// Finds and loads the game of folder, or without one the first game beside the program; says
// why when there is none or it does not load.
bool LoadOne(const Options& o, const std::string& folder, GameInfo& helpForm, const Backends& b) {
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
    } catch (const std::bad_alloc&) {
        const std::string full =
            "The player ran out of memory loading " + State.Loaded.Folder() + ".";
        State = GameState{};  // what was loaded goes, so that the message has room
        std::cerr << full << "\n";
        if (b.Qt) b.Qt->Message(full);
        return false;
    }
}

// Plays the loaded game in mainForm until it ends; gives the exit status.
int PlayLoaded(const Options& o, TMainForm& mainForm, const Backends& b) {
    ClearStop();
    // Stopped before it began: nothing has run that would need an end.
    if (stopRequested) return ExitPlayed;
    playWindow = &mainForm;
    if (o.HasSeed) {
        State.Play.Random.seed(o.Seed);
        State.Play.SeedFromClock = false;
    }
    mainForm.SetFast(o.Fast);
    mainForm.Input().SetStepLimit(o.Steps);
    mainForm.Input().SetScript(o.Input);
    mainForm.SetScreenshotPath(o.Screenshot);
    ApplySettings(o, mainForm, b);
    mainForm.Input().SetRecorder(b.Recorder);
    mainForm.Input().SetReplaying(o.Replaying);
    SetUpPad(mainForm, b.Joystick, b.Settings);
    mainForm.Input().SetLiveKeyboard(!o.Headless && !o.Replaying);
    PlaySession& session = mainForm.Session();
    session.SaveAtEnd(o.SaveState);
    // Each step kept costs a snapshot: headless, only a play that rewinds keeps them.
    session.KeepRing(!o.Headless || std::any_of(o.Input.begin(), o.Input.end(), [](auto& e) {
        return e.What == InputEvent::Kind::Rewind;
    }));
    // The window opens at the first room's size: opened at another, it would be painted and
    // then made again at once.
    if (int width = 0, height = 0; RoomPixelSize(1, width, height))
        mainForm.SetClientSize(width, height);
    if (std::string why; !o.LoadState.empty() && !session.StartFrom(o.LoadState, why)) {
        std::cerr << "Cannot load the state " << o.LoadState << ": " << why << ".\n";
        return ExitNoGame;
    }
    if (o.Headless) mainForm.SetUnseen();
    mainForm.show();
    // Code that runs long still lets the window see its close button.
    SetStopPoll([] { QCoreApplication::processEvents(); });
    mainForm.Run();
    int exitCode = QApplication::exec();
    SetStopPoll(nullptr);
    // KillTimer ends the loop only after the game-end clean-up; should anything else
    // end it, the game is still stopped and cleaned up before the process goes.
    mainForm.Stop();
    TheRunThread->WaitUntilFinished([] { QCoreApplication::processEvents(); });
    TheRunThread.reset();
    mainForm.Input().FinishRecord();
    if (b.Settings) b.Settings->Remember(GameSection(), mainForm.Choices());
    playWindow = nullptr;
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
    GameInfo helpForm;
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
        } else {
            // Only the lock's holder may take what a killed player left: no other one runs.
            RemoveLeftovers(State.Loaded.Saves.Folder());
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

// The places the chooser lists: the folder of the command line alone, or every place the
// player looks for games and the folders added to the chooser before, each once.
std::vector<GamePlace> ChooserPlaces(const Options& o, const Backends& b) {
    auto folder = [](std::string path) { return path.back() == '/' ? path : path + '/'; };
    if (!o.Folder.empty()) return {{folder(o.Folder), "given: " + o.Folder}};
    const std::vector<std::string> looked = GamesFolderCandidates();
    const char* from[] = {"beside the program", "your games folder", "installed"};
    std::vector<GamePlace> places;
    for (size_t i = 0; i < looked.size(); ++i) places.push_back({looked[i], from[i]});
    if (b.Settings)
        for (const std::string& added : b.Settings->AddedFolders())
            places.push_back({folder(added), "added: " + added});
    std::vector<GamePlace> distinct;
    std::vector<std::filesystem::path> seen;
    for (const GamePlace& place : places) {
        std::error_code ec;
        const std::filesystem::path real = std::filesystem::weakly_canonical(place.Folder, ec);
        if (std::find(seen.begin(), seen.end(), real) != seen.end()) continue;
        seen.push_back(real);
        distinct.push_back(place);
    }
    return distinct;
}

// --choose: the chooser, a game, the chooser again, until the chooser is closed. A headless
// run has no one to pick: it asks its scripted dialogs, "text:NAME" playing the game NAME.
int PlayChosen(const Options& o, const Backends& b) {
    TChooserForm chooser(ChooserPlaces(o, b), b.Settings);
    // A window offers "Add a folder…" even when it lists nothing yet.
    if (chooser.Games().empty() && o.Headless) {
        const std::string noGame = "ERROR: No game found to play.";
        std::cerr << noGame << "\n";
        Services.Dialogs->Message(noGame);
        return ExitNoGame;
    }
    int exitCode = ExitPlayed;
    while (!stopRequested) {
        std::string game;
        if (!o.Headless) {
            game = chooser.Pick();
        } else if (Services.Dialogs->Input("Kessary", "Game to play:", game)) {
            game = chooser.PathOf(game);
            if (game.empty()) continue;
        }
        if (game.empty()) return exitCode;
        exitCode = PlayOne(o, game, b);
    }
    return exitCode;
}

// The game of the command line, or with --choose the games of the places it lists.
int Play(const Options& o, const Backends& b) {
    if (!o.Choose) return PlayOne(o, o.Folder, b);
    // A copy of the player with nowhere to look gets its Games/ folder made.
    if (o.Folder.empty()) SetUpGameFolder();
    return PlayChosen(o, b);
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

// The program's names, icon and fonts, once the application exists.
void SetUpApplication() {
    QApplication::setApplicationName("Kessary");
    QApplication::setApplicationVersion(KESSARY_VERSION);
    // Wayland shells match the window to kessary.desktop by this name.
    QGuiApplication::setDesktopFileName("kessary");
    QApplication::setWindowIcon(PlayerIcon(ExecutableFolder()));
    // The window's close only stops the game; KillTimer ends the program after the clean-up.
    QApplication::setQuitOnLastWindowClosed(false);
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
}

// The settings file, read once; what is wrong with it said in one line.
std::unique_ptr<SettingsFile> OpenSettings() {
    auto settings = std::make_unique<SettingsFile>();
    if (!settings->Problem().empty()) std::cerr << "kessary: " << settings->Problem() << "\n";
    return settings;
}

// Qt's notes while the application starts: a headless run keeps only the player's own lines;
// a windowed one holds them until the signals are handled, then says them.
void HoldQtMessages(bool headless) {
    if (headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(QuietQtMessages);
    } else {
        qInstallMessageHandler(StartupMessages);
    }
}

// Qt ends the process itself when the display's connection breaks. A run thread waiting for
// the GUI thread would then hold exit up for ever, deaf to signals; the saves on disk are
// whole, written all at once, so ending at once loses nothing written.
void EndAtOnceIfStillPlaying() {
    if (!TheRunThread) return;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(ExitNoGame);
}

void ReleaseQtMessages() {
    qInstallMessageHandler(nullptr);
    for (const std::string& note : startupNotes) std::cerr << note << "\n";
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
    HoldQtMessages(headless);
    QuietLibraries();
    QApplication app(argc, argv);
    SignalStop stopOnSignal(StopOnSignal);
    if (!headless) ReleaseQtMessages();
    SetUpApplication();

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
    // Headless, nothing is heard: no device, no mixer, no soundfont. A muted window still
    // opens its device, as Alt+M and the volume keys may bring the sound back.
    if (!headless)
        audio = SdlAudio::Open([](std::function<void()> fn) {
            QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
        });
    Services.Wave = audio ? &audio->Wave() : static_cast<IWavePlayer*>(&silentWave);
    Services.Media = audio ? &audio->Media() : static_cast<IMediaPlayer*>(&silentMedia);
    std::unique_ptr<SdlJoystick> joystick;
    if (!headless) joystick = std::make_unique<SdlJoystick>();
    Services.Joystick = joystick.get();
    SoundLevel soundLevel([&audio](int percent) {
        if (audio) audio->SetVolume(percent);
    });
    std::unique_ptr<SettingsFile> settings = headless ? nullptr : OpenSettings();
    SystemClock systemClock;
    FastClock fastClock;
    Services.Clock = o.Fast ? static_cast<IClock*>(&fastClock) : &systemClock;

    RegisterWorldBuiltins();
    std::atexit(EndAtOnceIfStillPlaying);

    const int exitCode = Play(o, {scripted.get(), qtDialogs.get(), recorder.get(), settings.get(),
                                  &soundLevel, joystick.get()});
    Services = GameServices{};
    return exitCode;
}
