// Program entry: the command line, the choice of backends, start-up and the message loop.
#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/QtDialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SdlJoystick.h"
#include "platform/SdlSound.h"
#include "platform/SilentSound.h"
#include "platform/TextFile.h"
#include "runtime/RunUnit.h"
#include "runtime/WorldBuiltins.h"
#include "shell/HelpUnit.h"
#include "shell/MainUnit.h"
#include "state/GameUnit.h"
#include "state/GlobalUnit.h"

namespace {

constexpr int ExitPlayed = 0;
constexpr int ExitNoGame = 1;
constexpr int ExitBadCommandLine = 2;

struct Options {
    std::string Folder;  // empty: the first game beside the executable
    bool Headless = false;
    bool Fast = false;
    bool Check = false;
    int Steps = 0;
    bool HasSeed = false;
    uint32_t Seed = 0;
    std::vector<InputEvent> Input;
    std::vector<std::string> Answers;
    bool Scripted = false;  // answers or a dialog log asked for
    std::string DialogLog;
    std::string Screenshot;
};

bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Parses the command line; on a mistake writes it and the usage to stderr.
bool ParseCommandLine(int argc, char** argv, Options& o) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Plays the first game folder under Games/ beside the "
        "program, or GAME_FOLDER.");
    QCommandLineOption headless("headless", "No window on screen, silent sound, scripted dialogs.");
    QCommandLineOption steps("steps", "Stop the game after the N-th step.", "N");
    QCommandLineOption fast("fast", "No waiting between steps.");
    QCommandLineOption seed("seed", "Seed the random generator with N.", "N");
    QCommandLineOption input("input", "Input events, one a line: STEP EVENT ARGS.", "FILE");
    QCommandLineOption answers("answers", "Dialog answers, one a line.", "FILE");
    QCommandLineOption dialogLog("dialog-log", "Write one line per dialog shown.", "FILE");
    QCommandLineOption screenshot("screenshot", "Write the room as PNG when the game ends.",
                                  "FILE");
    QCommandLineOption check("check", "Load the game, report what is wrong, do not play.");
    parser.addOptions({headless, steps, fast, seed, input, answers, dialogLog, screenshot, check});
    parser.addPositionalArgument("GAME_FOLDER", "The game folder to play.", "[GAME_FOLDER]");

    auto fail = [&](const QString& why) {
        std::cerr << why.toStdString() << "\n" << parser.helpText().toStdString();
        return false;
    };
    if (!parser.parse(args)) return fail(parser.errorText());
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) return fail("Only one game folder can be played.");
    if (!positional.isEmpty()) o.Folder = positional.first().toStdString();
    o.Headless = parser.isSet(headless);
    o.Fast = parser.isSet(fast);
    o.Check = parser.isSet(check);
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
    if (parser.isSet(input)) {
        std::string path = parser.value(input).toStdString(), text;
        if (!ReadWholeFile(path, text)) return fail(QString::fromStdString("Cannot read " + path));
        int line = 0;
        if (!ParseInputScript(text, o.Input, line))
            return fail(QString::fromStdString(path + ":" + std::to_string(line) +
                                               ": not STEP EVENT ARGS"));
    }
    if (parser.isSet(answers)) {
        std::string path = parser.value(answers).toStdString(), text;
        if (!ReadWholeFile(path, text)) return fail(QString::fromStdString("Cannot read " + path));
        o.Answers = ScriptedDialogs::ParseAnswers(text);
        o.Scripted = true;
    }
    if (parser.isSet(dialogLog)) {
        o.DialogLog = parser.value(dialogLog).toStdString();
        o.Scripted = true;
    }
    o.Screenshot = parser.value(screenshot).toStdString();
    return true;
}

// Headless runs are read by tools and tests: their stderr carries the player's own lines,
// not Qt's notes about the screenless platform (no runtime folder, no size hints).
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << text.toStdString() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseCommandLine(argc, argv, o)) return ExitBadCommandLine;
    // A check never plays, so it needs no screen and no sound either.
    const bool headless = o.Headless || o.Check;
    if (headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(QuietQtMessages);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("Kessary");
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

    RegisterWorldBuiltins();

    int exitCode = ExitPlayed;
    {
        THelpForm helpForm;
        TMainForm mainForm(&helpForm);
        Services.Host = &mainForm;
        if (qtDialogs) qtDialogs->SetParent(&mainForm);
        mainForm.SetInfoLog(scripted.get());
        if (o.Folder.empty())
            SetUpGameFolder();
        else
            SetGameFolder(o.Folder);

        bool loaded = false;
        if (o.Folder.empty() && !ChooseGame()) {
            const std::string noGame = "ERROR: No game found to play.";
            std::cerr << noGame << "\n";
            Services.Dialogs->Message(noGame);
        } else {
            try {
                LoadGame();
                helpForm.LoadHelpText();
                State.Loaded.GameChanged = false;
                loaded = true;
            } catch (const std::runtime_error& e) {
                // IOError and GameError. Someone who started the player from a desktop sees
                // no stderr: the window says it too.
                std::cerr << e.what() << "\n";
                if (qtDialogs) qtDialogs->Message(e.what());
            }
        }

        if (!loaded) {
            exitCode = ExitNoGame;
        } else if (o.Check) {
            std::cout << GameSummary();
        } else {
            if (o.HasSeed) {
                State.Play.Random.seed(o.Seed);
                State.Play.SeedFromClock = false;
            }
            mainForm.SetFast(o.Fast);
            mainForm.SetStepLimit(o.Steps);
            mainForm.SetInput(o.Input);
            mainForm.SetScreenshotPath(o.Screenshot);
            mainForm.show();
            mainForm.Run();
            exitCode = app.exec();
            // KillTimer ends the loop only after the game-end clean-up; should anything else
            // end it, the game is still stopped and cleaned up before the process goes.
            mainForm.Stop();
            TheRunThread->WaitUntilFinished([] { QCoreApplication::processEvents(); });
            TheRunThread.reset();
            if (!o.Screenshot.empty() && !mainForm.ScreenshotOk())
                std::cerr << "Cannot write the screenshot " << o.Screenshot << "\n";
        }
        Services.Host = nullptr;
    }
    Services = GameServices{};
    return exitCode;
}
