// The main window: Qt's keys and mouse reaching the game, the run controls, the hand-off and
// the host side.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "input/PlayRecord.h"
#include "platform/Bitmap.h"
#include "runtime/RunThread.h"
#include "shell/InfoWindow.h"
#include "shell/MainWindow.h"
#include "state/GameLoader.h"
#include "state/GameState.h"
#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/ImageFiles.h"
#include "support/QtApp.h"

namespace {

// Runs the real main window with a temporary game, sending it Qt events by hand and reading the
// outcome from State, the fake media player and the window itself. Events sent this way are
// handled before the call returns. The steps, however, come from the run thread, which hands each
// one to this thread, so nothing moves on unless a test pumps Qt's events. A test that runs a game
// must end it, wait until the thread has finished, stop KillTimer and then drop the thread.
class MainWindow : public GameFixture {
protected:
    void SetUp() override {
        EnsureQtApplication();
        GameFixture::SetUp();
        UseFolder();
        // The information window is made first because the form is given a pointer to it; TearDown
        // takes the two away in the opposite order.
        help = std::make_unique<GameInfo>();
        form = std::make_unique<TMainForm>(help.get());
        // Room pixels as window pixels, whatever the test screen's size would allow.
        form->SetScale(1);
        // From here on the game's calls to its host reach this window.
        Services.Host = form.get();
    }
    void TearDown() override {
        form.reset();
        help.reset();
        GameFixture::TearDown();
    }
    void Key(QEvent::Type type, int qtKey, bool autoRepeat = false,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Goes straight to the form, so the test does not depend on which window has the keyboard
        // focus.
        QKeyEvent e(type, qtKey, modifiers, QString(), autoRepeat);
        QCoreApplication::sendEvent(form.get(), &e);
    }
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at) {
        // The point is given in the form's coordinates. As Qt would, this sends the event to the
        // child under it with the position translated into that child's own coordinates. The
        // assertion leaves only this helper, not the calling test.
        QWidget* panel = form->childAt(at);
        ASSERT_NE(panel, nullptr);
        QMouseEvent e(type, QPointF(panel->mapFrom(form.get(), at)), form->mapToGlobal(QPointF(at)),
                      button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &e);
    }

    std::unique_ptr<GameInfo> help;
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainWindow, KeyDownRecordsTheKeyAndAnyKeyUpClearsKeyPressed) {
    Key(QEvent::KeyPress, Qt::Key_A);
    // The game knows keys by their Windows codes: 65 is A and 66 is B.
    EXPECT_EQ(State.Input.LastKeyPressed, 65);
    EXPECT_EQ(State.Input.KeyPressed, 65);
    Key(QEvent::KeyPress, Qt::Key_B);
    Key(QEvent::KeyRelease, Qt::Key_A);
    EXPECT_EQ(State.Input.KeyPressed, 0) << "B is still held, but any release clears it";
    EXPECT_EQ(State.Input.LastKeyPressed, 66);
    EXPECT_FALSE(form->IsKeyHeld(65));
    EXPECT_TRUE(form->IsKeyHeld(66));
}

TEST_F(MainWindow, F1ShowsTheInformationWindowAndRecordsNothing) {
    Answers({});
    // Makes the window's showing appear in the dialog log, as the word "info", a tab and the
    // caption.
    form->SetInfoLog(Dialogs.get());
    // A value that no key here produces, so any recording of F1 would show.
    State.Input.LastKeyPressed = 37;
    State.Input.KeyPressed = 37;
    Key(QEvent::KeyPress, Qt::Key_F1);
    EXPECT_EQ(State.Input.LastKeyPressed, 37);
    EXPECT_EQ(State.Input.KeyPressed, 37);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(Dialogs->Log, std::vector<std::string>{"info\tHelp for Game"});
}

TEST_F(MainWindow, AutoRepeatRepeatsKeyDownsAndNeverReleases) {
    Key(QEvent::KeyPress, Qt::Key_Left);
    State.Input.LastKeyPressed = 0;  // the keyboard phase took it
    // Under X11 each repetition arrives as a release and a press, both auto-repeated.
    Key(QEvent::KeyRelease, Qt::Key_Left, true);
    // The auto-repeated release is ignored; otherwise the key would seem to be let go between two
    // repetitions.
    EXPECT_EQ(State.Input.KeyPressed, 37);
    EXPECT_TRUE(form->IsKeyHeld(37));
    Key(QEvent::KeyPress, Qt::Key_Left, true);
    EXPECT_EQ(State.Input.LastKeyPressed, 37);
    Key(QEvent::KeyRelease, Qt::Key_Left);
    EXPECT_EQ(State.Input.KeyPressed, 0);
    EXPECT_FALSE(form->IsKeyHeld(37));
}

TEST_F(MainWindow, MouseButtonsAndAnyReleaseClearsTheButton) {
    // Gives the room panel a size that covers all the points clicked below.
    form->SetClientSize(100, 80);
    // The game counts the buttons as 1 left, 2 right and 3 middle, which is not the order on the
    // mouse.
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, {5, 6});
    EXPECT_EQ(State.Input.MouseButton, 2);
    EXPECT_EQ(State.Input.MouseX, 5);
    EXPECT_EQ(State.Input.MouseY, 6);
    Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, {7, 8});
    EXPECT_EQ(State.Input.MouseButton, 3);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {9, 10});
    EXPECT_EQ(State.Input.MouseButton, 1);
    Mouse(QEvent::MouseMove, Qt::NoButton, {30, 40});
    EXPECT_EQ(State.Input.MouseButton, 1);
    EXPECT_EQ(State.Input.MouseX, 30);
    EXPECT_EQ(State.Input.MouseY, 40);
    // The position of such a click is dropped together with its button, so MouseX keeps the 30 of
    // the last move.
    Mouse(QEvent::MouseButtonPress, Qt::BackButton, {12, 13});
    Mouse(QEvent::MouseButtonRelease, Qt::BackButton, {14, 15});
    EXPECT_EQ(State.Input.MouseButton, 1)
        << "a button the game cannot see neither presses nor releases";
    EXPECT_EQ(State.Input.MouseX, 30);
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, {31, 41});
    EXPECT_EQ(State.Input.MouseButton, 0)
        << "the left button is still held, but any release clears it";
    EXPECT_EQ(State.Input.MouseX, 31);
    EXPECT_EQ(State.Input.MouseY, 41);
}

TEST_F(MainWindow, MusicStartsAgainWhenItEndsWhileTheGameRuns) {
    for (bool running : {true, false}) {
        SCOPED_TRACE(running);
        State.Play.Running = running;
        Media.SetNotify(true);
        Media.Open();
        Media.Play();
        // Forgets the opening and the first playing, so that only what the end of the music causes
        // is compared.
        Media.Calls.clear();
        Media.Finish();
        const std::vector<std::string> again = {"rewind", "play"};
        EXPECT_EQ(Media.Calls, running ? again : std::vector<std::string>());
    }
}

TEST_F(MainWindow, ShowsTheRoomAtItsSizeWithItsCaption) {
    EXPECT_EQ(form->windowTitle(), "Kessary");
    // The game's text is in single bytes, here e9, and must be turned into Unicode for the title.
    form->SetCaption("Caf\xe9   score: 10");
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Café   score: 10"));
    form->SetClientSize(64, 48);
    EXPECT_EQ(form->size(), QSize(64, 48));
    Bitmap room(64, 48);
    // The game's colours have red in the lowest byte while QImage has it in the highest, so
    // 0x0000FF here is 0xFF0000 below. The mask there drops the alpha byte.
    room.SetPixel(3, 4, 0x0000FF);
    form->PresentRoom(room);
    room.SetPixel(3, 4, 0x00FF00);  // later drawing does not reach the window until presented
    ASSERT_EQ(form->Presented().size(), QSize(64, 48));
    EXPECT_EQ(form->Presented().pixel(3, 4) & 0xFFFFFF, 0xFF0000u);
    QWidget* panel = form->childAt(1, 1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), QSize(64, 48));
    form->SetCursorVisible(false);
    EXPECT_EQ(panel->cursor().shape(), Qt::BlankCursor);
    form->SetCursorVisible(true);
    EXPECT_EQ(panel->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainWindow, AnUnseenWindowPaintsNothingAndTheDrawingKeepsOneBuffer) {
    // Sees the events of the widgets it is installed on and counts the paints. Returning false
    // lets every event go on to its widget, so watching changes nothing.
    struct PaintCount : QObject {
        int Paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            Paints += e->type() == QEvent::Paint;
            return false;
        }
    } painted;
    // Set before show(), so that the window does not get the chance to paint even once.
    form->SetUnseen();
    form->SetClientSize(64, 48);
    form->show();
    QWidget* panel = form->childAt(1, 1);
    ASSERT_NE(panel, nullptr);
    panel->installEventFilter(&painted);
    form->installEventFilter(&painted);
    Bitmap room(64, 48), tile(8, 8);
    for (WinColor colour : {0x0000FFu, 0x00FF00u, 0xFF0000u}) {
        tile.SetPixel(0, 0, colour);
        room.Tile(0, 0, tile);
        // A QImage shares its pixels until one side writes. If the window kept a copy of the room,
        // the next Tile would have to move the room to a new buffer and this address would change;
        // constBits itself never causes such a copy.
        const uchar* pixels = room.Image().constBits();
        form->PresentRoom(room);
        QCoreApplication::processEvents();
        room.Tile(0, 0, tile);
        EXPECT_EQ(room.Image().constBits(), pixels) << "no spare buffer";
    }
    EXPECT_TRUE(form->Presented().isNull());
    EXPECT_EQ(painted.Paints, 0);
}

TEST_F(MainWindow, SynchronizeRunsOnTheGuiThreadAndWaits) {
    std::atomic<bool> done{false};
    QThread* ranOn = nullptr;
    bool waited = false;
    // The work can only run while this thread handles events, so the loop below pumps until the
    // worker is done. Joining at once would leave each thread waiting for the other.
    std::thread worker([&] {
        form->Synchronize([&] { ranOn = QThread::currentThread(); });
        // Read straight after Synchronize returns: the pointer is set only if the call waited for
        // its work.
        waited = ranOn != nullptr;
        done = true;
    });
    while (!done) QCoreApplication::processEvents();
    worker.join();
    EXPECT_EQ(ranOn, QThread::currentThread());
    EXPECT_TRUE(waited);
}

// Serves the run thread's hand-offs until done() or a few seconds have passed.
bool PumpUntil(const std::function<bool()>& done) {
    // The deadline turns a game that hangs into a failed test instead of a test run that never
    // ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tried before the events, so if it holds already nothing more is handled and
    // the state stays as it is.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// Serves hand-offs for a while, for states that must hold rather than arrive.
void PumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents();
}

TEST_F(MainWindow, PauseHoldsTheStepsStepStepsOnceRunResumesCloseStops) {
    // The object adds 1 to the score in each step, so the score counts the steps run.
    Game.Write("objects",
               "version 1.4\n1\ncounter\n0 1\n3\n1\n811 -1 0\nscore := score + 1\n\n1\n-1\n\n");
    Game.Write("rooms", "1\nOnly\n0\n\n0\n0\n20\n\n2 2\n8\n1\n0 0 1\n\n");
    Game.Write("sounds", "0\n");
    LoadGame();
    form->Step();
    form->Pause();
    EXPECT_EQ(State.Play.Score, 0) << "Step outside a pause does nothing";
    EXPECT_FALSE(State.Play.Paused) << "nothing runs that could be paused";

    form->Run();
    ASSERT_TRUE(PumpUntil([] { return State.Play.Score >= 2; })) << "the steps run";
    // Music is playing before the pause, so that the pausing and resuming of the media player can
    // be seen as well.
    Media.Open();
    Media.Play();
    Media.Calls.clear();
    form->Pause();
    EXPECT_TRUE(State.Play.Paused);
    EXPECT_TRUE(TheRunThread->Suspended());
    EXPECT_EQ(Media.Calls, std::vector<std::string>{"pause"});
    PumpFor(std::chrono::milliseconds(50));  // a step handed off before the pause ends
    const int32_t held = State.Play.Score;
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(State.Play.Score, held) << "no paced step while paused";
    // Step does its work before it returns, so exactly one more point is there without any
    // pumping.
    form->Step();
    EXPECT_EQ(State.Play.Score, held + 1);
    EXPECT_TRUE(State.Play.Paused);

    Media.Calls.clear();
    form->Run();
    EXPECT_FALSE(State.Play.Paused);
    EXPECT_FALSE(TheRunThread->Suspended());
    EXPECT_EQ(Media.Calls, std::vector<std::string>{"resume"});
    // More than held + 1, because the single step above has already given one point.
    ASSERT_TRUE(PumpUntil([held] { return State.Play.Score > held + 1; }))
        << "the paced steps go on";

    form->close();
    EXPECT_FALSE(State.Play.Running);
    EXPECT_TRUE(TheRunThread->Terminated());
    ASSERT_TRUE(PumpUntil([] { return TheRunThread->Finished(); }));
    ASSERT_TRUE(PumpUntil([this] { return form->KillTimer.isActive(); }))
        << "the program ends only after the game-end clean-up";
    // Stopped before it can fire, since this program has more tests to run.
    form->KillTimer.stop();
    // Only after Finished, as the thread's object must not go while its code is still running.
    TheRunThread.reset();
}

TEST_F(MainWindow, StopEndsEvenAPausedGameAndTheCleanUpArmsKillTimer) {
    Game.Write("objects", "version 1.4\n0\n");
    Game.Write("rooms", "1\nOnly\n0\n\n0\n0\n20\n\n2 2\n8\n0\n\n");
    Game.Write("sounds", "0\n");
    LoadGame();
    form->Run();
    EXPECT_TRUE(State.Play.Running);
    // Waits for the first room, so that Stop meets a game with something to clean up.
    ASSERT_TRUE(PumpUntil([] { return State.Room.CurrentRoom == 1; })) << "the game started";
    form->Pause();
    EXPECT_TRUE(State.Play.Paused);
    EXPECT_TRUE(TheRunThread->Suspended());
    form->Stop();
    EXPECT_FALSE(State.Play.Running);
    EXPECT_FALSE(State.Play.Paused);
    // Stopped while suspended, the thread still reaches the game end.
    ASSERT_TRUE(PumpUntil([] { return TheRunThread->Finished(); }));
    ASSERT_TRUE(PumpUntil([this] { return form->KillTimer.isActive(); }));
    EXPECT_EQ(State.Room.RoomBitmap, nullptr) << "the game end freed the room";
    form->KillTimer.stop();
    TheRunThread.reset();
}

TEST_F(MainWindow, ScaledRoomIsDrawnInWholeSquaresAndTheMouseMapsBack) {
    form->SetScale(3);
    form->SetClientSize(20, 10);
    EXPECT_EQ(form->size(), QSize(60, 30));
    Bitmap room(20, 10);
    room.SetPixel(0, 0, 0x0000FF);
    room.SetPixel(19, 9, 0x00FF00);
    form->PresentRoom(room);
    QWidget* panel = form->childAt(1, 1);
    ASSERT_NE(panel, nullptr);
    const QImage shown = panel->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(60, 30));
    // Each room pixel becomes a square of 3 by 3. The last one, (19, 9), starts at 19 * 3 = 57 and
    // 9 * 3 = 27.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFF, 0xFF0000u) << x << "," << y;
            EXPECT_EQ(shown.pixel(57 + x, 27 + y) & 0xFFFFFF, 0x00FF00u) << x << "," << y;
        }
    EXPECT_EQ(shown.pixel(3, 0) & 0xFFFFFF, 0xFFFFFFu) << "the next room pixel";
    // Window positions are divided by the scale and rounded down: 59 / 3 is 19 and 29 / 3 is 9,
    // and below, 3 and 5 both give 1.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {59, 29});
    EXPECT_EQ(State.Input.MouseX, 19);
    EXPECT_EQ(State.Input.MouseY, 9);
    Mouse(QEvent::MouseMove, Qt::NoButton, {3, 5});
    EXPECT_EQ(State.Input.MouseX, 1);
    EXPECT_EQ(State.Input.MouseY, 1);
}

TEST_F(MainWindow, FullScreenCentresTheRoomAtTheLargestFitAndItsBorderTakesNoClicks) {
    form->SetScale(2);
    form->SetClientSize(100, 80);
    form->show();
    form->SetFullScreen(true);
    // The window system may change the size later than the call, so the test waits for it.
    ASSERT_TRUE(PumpUntil([this] { return form->size() == form->screen()->size(); }));
    EXPECT_TRUE(form->FullScreen());
    const QSize screen = form->screen()->size();
    // The largest whole factor at which both sides fit. On a screen of 800 by 600 the sides allow
    // 8 and 7, so 7 is taken: the room is 700 by 560 and its corner lies at (50, 20).
    const int factor = std::min(screen.width() / 100, screen.height() / 80);
    EXPECT_EQ(form->Scale(), factor);
    const QPoint corner((screen.width() - 100 * factor) / 2, (screen.height() - 80 * factor) / 2);
    QWidget* panel = form->childAt(corner);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(corner, QSize(100, 80) * factor));
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, corner + QPoint(factor * 7, factor * 5));
    EXPECT_EQ(State.Input.MouseX, 7);
    EXPECT_EQ(State.Input.MouseY, 5);
    // Clears what the click inside the room left, so that a press on the border would show.
    State.Input.MouseButton = 0;
    const QPoint border = corner - QPoint(1, 1);
    EXPECT_EQ(form->childAt(border), nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(border), form->mapToGlobal(QPointF(border)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent to the form itself, which is where Qt delivers a click that no child lies under.
    QCoreApplication::sendEvent(form.get(), &press);
    EXPECT_EQ(State.Input.MouseButton, 0) << "a click on the black border reaches nothing";

    // Leaving full screen brings back the scale of 2 chosen before it, not the factor the screen
    // allowed.
    form->SetFullScreen(false);
    ASSERT_TRUE(PumpUntil([this] { return form->size() == QSize(200, 160); }));
    EXPECT_EQ(form->Scale(), 2);
    EXPECT_EQ(form->childAt(1, 1)->geometry(), QRect(0, 0, 200, 160));
}

TEST_F(MainWindow, AltEnterTogglesFullScreenAndNeverReachesTheGame) {
    form->show();
    State.Input.KeyPressed = 37;
    Key(QEvent::KeyPress, Qt::Key_Alt, false, Qt::AltModifier);
    EXPECT_EQ(State.Input.KeyPressed, 18) << "Alt alone is a key of the game";
    // 37 marks both fields as untouched, so a press would change them and a release would clear
    // KeyPressed.
    State.Input.KeyPressed = 37;
    State.Input.LastKeyPressed = 37;
    Key(QEvent::KeyPress, Qt::Key_Return, false, Qt::AltModifier);
    EXPECT_TRUE(form->FullScreen());
    Key(QEvent::KeyPress, Qt::Key_Return, true, Qt::AltModifier);
    EXPECT_TRUE(form->FullScreen()) << "a repetition does not toggle again";
    Key(QEvent::KeyRelease, Qt::Key_Return, false, Qt::AltModifier);
    Key(QEvent::KeyPress, Qt::Key_Enter, false, Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_FALSE(form->FullScreen()) << "the keypad's Enter toggles too";
    Key(QEvent::KeyRelease, Qt::Key_Alt);
    // Enter's release comes after Alt's and so without the modifier, but it still belongs to the
    // player because its press did.
    Key(QEvent::KeyRelease, Qt::Key_Enter, false, Qt::KeypadModifier);
    EXPECT_EQ(State.Input.KeyPressed, 0) << "Alt's own release";
    EXPECT_EQ(State.Input.LastKeyPressed, 37) << "no Enter reached the game";
    EXPECT_FALSE(form->IsKeyHeld(13));
    State.Input.KeyPressed = 37;
    // A second release of the same key has no swallowed press behind it any more, so it counts for
    // the game.
    Key(QEvent::KeyRelease, Qt::Key_Enter, false, Qt::KeypadModifier);
    EXPECT_EQ(State.Input.KeyPressed, 0) << "once both are up, Enter is the game's again";
    Key(QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(State.Input.LastKeyPressed, 13);
}

TEST_F(MainWindow, ThePlayersSoundKeysNeverReachTheGameAndAreKeptAsItsChoice) {
    std::vector<int> heard;
    // Hears each volume that is to be applied, with 0 standing for muted.
    SoundLevel level([&heard](int percent) { heard.push_back(percent); });
    level.Set(50, false);
    form->SetSoundLevel(&level);
    EXPECT_FALSE(form->Choices().Volume.has_value()) << "nothing chosen yet";
    State.Input.KeyPressed = 37;
    State.Input.LastKeyPressed = 37;
    Key(QEvent::KeyPress, Qt::Key_M, false, Qt::AltModifier);
    Key(QEvent::KeyPress, Qt::Key_M, true, Qt::AltModifier);
    Key(QEvent::KeyRelease, Qt::Key_M, false, Qt::AltModifier);
    // Turning the volume down also ends the muting, and it goes down from the 50 kept meanwhile in
    // steps of 10: 40 for the press and 30 for the repetition.
    Key(QEvent::KeyPress, Qt::Key_Minus, false, Qt::AltModifier);
    Key(QEvent::KeyPress, Qt::Key_Minus, true, Qt::AltModifier);
    Key(QEvent::KeyRelease, Qt::Key_Minus);  // Alt let go first
    EXPECT_EQ(heard, (std::vector<int>{50, 0, 40, 30})) << "a held volume key repeats, mute not";
    EXPECT_EQ(State.Input.KeyPressed, 37) << "no press nor release reached the game";
    EXPECT_EQ(State.Input.LastKeyPressed, 37);
    // 77 is the code of M and 189 that of the minus key; neither may be left looking held.
    EXPECT_FALSE(form->IsKeyHeld(77));
    EXPECT_FALSE(form->IsKeyHeld(189));
    const PlayerChoices chosen = form->Choices();
    EXPECT_EQ(chosen.Volume, 30);
    EXPECT_EQ(chosen.Mute, false);
    Key(QEvent::KeyPress, Qt::Key_M);
    EXPECT_EQ(State.Input.LastKeyPressed, 77) << "M alone is the game's";
}

// A counter whose step event counts the steps that see the left button down.
void WriteClickCounter(const TempGameFolder& game) {
    // The score is the only trace of a click here: it goes up by one for each step that finds
    // mousebutton at 1.
    game.Write("objects",
               "version 1.4\n1\ncounter\n0 1\n3\n1\n811 -1 0\n"
               "if mousebutton = 1 then score := score + 1\n\n1\n-1\n\n");
    game.Write("rooms", "1\nOnly\n0\n\n0\n0\n50\n\n2 2\n8\n1\n0 0 1\n\n");
    game.Write("sounds", "0\n");
}

TEST_F(MainWindow, AClickBetweenTwoStepsReachesTheGameOnceAHeldButtonEveryStep) {
    WriteClickCounter(Game);
    LoadGame();
    form->Run();
    ASSERT_TRUE(PumpUntil([] { return State.Room.CurrentRoom == 1; }));
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {3, 4});
    // Press and release follow each other without any pumping, so no step can run between them.
    // Taken as plain state the click would be gone before the next step; it has to be queued.
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {3, 4});
    EXPECT_EQ(State.Input.MouseButton, 0) << "the window's input waits for the next step";
    ASSERT_TRUE(PumpUntil([] { return State.Play.Score == 1; })) << "the click reached a step";
    // Time for several more steps, in which the click must not be counted again.
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(State.Play.Score, 1) << "and only one";
    EXPECT_EQ(State.Input.MouseButton, 0);
    EXPECT_EQ(State.Input.MouseX, 3);

    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {3, 4});
    ASSERT_TRUE(PumpUntil([] { return State.Play.Score >= 4; })) << "held, it is seen each step";
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {3, 4});
    // A step that still sees the button may be on its way, so the score is read only after things
    // have settled.
    PumpFor(std::chrono::milliseconds(50));
    const int32_t released = State.Play.Score;
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(State.Play.Score, released);

    form->close();
    ASSERT_TRUE(PumpUntil([] { return TheRunThread->Finished(); }));
    form->KillTimer.stop();
    TheRunThread.reset();
}

TEST_F(MainWindow, RecordsTheWindowsInputAtTheStepThatTakesItAndTheClose) {
    WriteClickCounter(Game);
    LoadGame();
    const std::string path = Game.Games() + "record";
    PlayRecorder recorder(path);
    // Set before the run starts, so that the recorder is there from the first step.
    form->Input().SetRecorder(&recorder);
    form->Run();
    ASSERT_TRUE(PumpUntil([] { return State.Room.CurrentRoom == 1; }));
    Key(QEvent::KeyPress, Qt::Key_A);
    // The key and both moves are sent without pumping in between, so they wait together and the
    // same step takes them.
    Mouse(QEvent::MouseMove, Qt::NoButton, {1, 2});
    Mouse(QEvent::MouseMove, Qt::NoButton, {5, 6});
    ASSERT_TRUE(PumpUntil([] { return State.Input.KeyPressed == 65; }));
    ASSERT_TRUE(PumpUntil([] { return State.Play.Score == 0 && State.Input.MouseX == 5; }));
    form->close();
    ASSERT_TRUE(PumpUntil([] { return TheRunThread->Finished(); }));
    form->KillTimer.stop();
    TheRunThread.reset();
    // The record is completed only after the thread has finished, when no step can add to it, and
    // is then read back from the disk.
    form->Input().FinishRecord();

    const std::string text = ReadFile(path);
    PlayRecord record;
    int line = 0;
    ASSERT_TRUE(ParsePlayRecord(text, record, line)) << text;
    ASSERT_GE(record.Events.size(), 2u) << text;
    // Which step takes the input depends on timing, so the number is read from the record and only
    // has to be the same for both events.
    const int step = record.Events[0].Step;
    EXPECT_GE(step, 1);
    EXPECT_EQ(FormatInputEvent(record.Events[0]), std::to_string(step) + " key-down 65");
    EXPECT_EQ(FormatInputEvent(record.Events[1]), std::to_string(step) + " mouse-move 5 6")
        << "moves before one step are one move";
    // The close is either a close before the step that ran after it, or the steps run.
    const bool closeEvent =
        record.Events.size() == 3 && record.Events[2].What == InputEvent::Kind::Close;
    // Comparing two truth values with != asks that exactly one of them holds: a close event, or a
    // number of steps run, but not both and not neither.
    EXPECT_TRUE(closeEvent != (record.Steps > 0)) << text;
}

}  // namespace

namespace {

TEST_F(MainWindow, APadsKeysReachTheGameItsPressClosesTheHelpAndItsChordPauses) {
    Game.Write("objects",
               "version 1.4\n1\ncounter\n0 1\n3\n1\n811 -1 0\nscore := score + 1\n\n1\n-1\n\n");
    Game.Write("rooms", "1\nOnly\n0\n\n0\n0\n20\n\n2 2\n8\n1\n0 0 1\n\n");
    Game.Write("sounds", "0\n");
    LoadGame();
    PadState pad;
    pad.Connected = true;
    // The window asks this function for the pad's state again and again; it reads the local
    // variable, so changing that is enough to press and release.
    form->SetPad([&pad] { return pad; }, PadBindings{}, true);
    const auto hold = [&pad](std::initializer_list<PadControl> controls) {
        // Each call replaces all that was held before, so leaving a control out lets it go.
        pad.Held = 0;
        for (PadControl c : controls) pad.Hold(c);
        PumpFor(std::chrono::milliseconds(40));  // the pad is read every few milliseconds
    };

    hold({PadControl::Right});
    EXPECT_EQ(State.Input.KeyPressed, 39);
    EXPECT_TRUE(form->IsKeyHeld(39));
    hold({});
    EXPECT_FALSE(form->IsKeyHeld(39));
    // Back acts only when it is let go, since while it is down it may still become part of a
    // chord.
    hold({PadControl::Back});
    hold({});
    EXPECT_TRUE(help->isVisible()) << "Back let go is F1";
    hold({PadControl::A});
    EXPECT_FALSE(help->isVisible());
    EXPECT_FALSE(form->IsKeyHeld(32)) << "the press that closed it is not the game's";
    hold({});

    form->Run();
    // Back and Start are held first, and A then completes the chord. Letting go of A alone and
    // pressing it again repeats the chord, which is how the game goes on below.
    hold({PadControl::Back, PadControl::Start});
    hold({PadControl::Back, PadControl::Start, PadControl::A});
    EXPECT_TRUE(State.Play.Paused);
    EXPECT_FALSE(form->IsKeyHeld(32));
    hold({PadControl::Back, PadControl::Start});
    hold({PadControl::Back, PadControl::Start, PadControl::A});
    EXPECT_FALSE(State.Play.Paused);
    hold({});
    EXPECT_FALSE(help->isVisible()) << "after the chord, Back let go is no F1";

    form->close();
    ASSERT_TRUE(PumpUntil([] { return TheRunThread->Finished(); }));
    ASSERT_TRUE(PumpUntil([this] { return form->KillTimer.isActive(); }));
    form->KillTimer.stop();
    TheRunThread.reset();
}

// A red ball (a 4 x 4 sprite on a white corner pixel) that moves right one pixel a step, in
// a white room wide enough to see it go.
void WriteMovingBall(const TempGameFolder& game) {
    GifFrame ball;
    ball.Width = ball.Height = 4;
    ball.Indices.assign(16, 1);
    // The pixels run row by row, four to a row, so index 12 is the first pixel of the last row.
    ball.Indices[12] = 0;  // the bottom-left pixel: the transparent colour
    ASSERT_TRUE(WriteGif(game.Folder() + "/image1.gif", 4, 4, {0xFFFFFF, 0x0000FF}, {ball}));
    // The ball's x goes up by one in each step, so a position tells how far the game has come.
    game.Write("objects", "version 1.4\n1\nball\n0 1\n3\n1\n811 -1 0\nx := x + 1\n\n1\n-1\n\n");
    game.Write("rooms", "1\nOnly\n16777215\n\n0\n0\n50\n\n8 2\n8\n1\n0 0 1\n\n");
    game.Write("sounds", "0\n");
}

}  // namespace

TEST_F(MainWindow, APlayersChordNeverReachesTheGameButAltAloneDoes) {
    form->show();
    struct Case {
        int Key;
        const char* Name;
    };
    for (const Case& c : {Case{Qt::Key_F, "Alt+F"}, Case{Qt::Key_3, "Alt+3"},
                          Case{Qt::Key_S, "Alt+S"}, Case{Qt::Key_P, "Alt+P"}}) {
        SCOPED_TRACE(c.Name);
        State.Input.KeyPressed = 0;
        State.Input.LastKeyPressed = 0;
        Key(QEvent::KeyPress, Qt::Key_Alt, false, Qt::AltModifier);
        EXPECT_EQ(State.Input.KeyPressed, 18) << "Alt alone is a key of the game";
        // Set only after Alt's press, which is itself recorded as the last key.
        State.Input.LastKeyPressed = 37;
        Key(QEvent::KeyPress, c.Key, false, Qt::AltModifier);
        Key(QEvent::KeyPress, c.Key, true, Qt::AltModifier);
        Key(QEvent::KeyRelease, c.Key, true, Qt::AltModifier);
        Key(QEvent::KeyRelease, Qt::Key_Alt);
        // Set after Alt's release, which clears the field. Were the next release to reach the
        // game, this 37 would be gone.
        State.Input.KeyPressed = 37;
        Key(QEvent::KeyRelease, c.Key);  // released after Alt: still the player's
        EXPECT_EQ(State.Input.LastKeyPressed, 37) << "no press reached the game";
        EXPECT_EQ(State.Input.KeyPressed, 37) << "no release reached the game";
    }
    // The first Alt+F was in the loop above and left fast-forward on, so this one turns it off.
    Key(QEvent::KeyPress, Qt::Key_F, false, Qt::AltModifier);
    EXPECT_EQ(form->OverlayLines(), std::vector<std::string>{"Normal speed"})
        << "the second Alt+F ends fast-forward";
    // Its press was the player's, so its release is needed before the next press of F can count
    // for the game.
    Key(QEvent::KeyRelease, Qt::Key_F, false, Qt::AltModifier);
    Key(QEvent::KeyPress, Qt::Key_F);
    EXPECT_EQ(State.Input.LastKeyPressed, 'F') << "once up, the key is the game's again";
}

TEST_F(MainWindow, TheOverlayIsDrawnOverTheRoomNeverIntoIt) {
    WriteMovingBall(Game);
    LoadGame();
    form->show();
    form->Run();
    ASSERT_TRUE(PumpUntil([] { return State.Room.CurrentRoom == 1; }));
    form->Pause();
    // Lets a step that was already on its way finish, so that the room is the same in both
    // pictures.
    PumpFor(std::chrono::milliseconds(50));
    form->ShowMessage("Slot 4");
    EXPECT_EQ(form->OverlayLines(), (std::vector<std::string>{"Paused", "Slot 4"}));
    // The room as it was handed to the window, against the window as it is on the screen; the
    // overlay may show only in the second. Presented is read again after the drawing to see that
    // it has not changed.
    const QImage room = form->Presented();
    const QImage shown = form->grab().toImage();
    EXPECT_NE(shown.pixel(12, 12), room.pixel(12, 12)) << "the overlay box is on screen";
    EXPECT_TRUE(form->Presented() == room) << "but not in the room";
    form->ShowMessage("");
    form->close();
    ASSERT_TRUE(PumpUntil([] { return TheRunThread->Finished(); }));
    form->KillTimer.stop();
    TheRunThread.reset();
}

TEST_F(MainWindow, PausedASavedStateLoadsAndShowsTheSavedRoom) {
    WriteMovingBall(Game);
    LoadGame();
    form->show();
    form->Run();
    // The ball must have left its starting place, or a load that merely restarted the room could
    // pass for a right one. The instances are counted from 1.
    ASSERT_TRUE(PumpUntil([] {
        return State.Room.CurrentRoom == 1 && State.Room.TheInstances.Count > 0 &&
               State.Room.TheInstances.Get(1).X > 3;
    }));
    Key(QEvent::KeyPress, Qt::Key_P, false, Qt::AltModifier);
    Key(QEvent::KeyRelease, Qt::Key_P, false, Qt::AltModifier);
    ASSERT_TRUE(State.Play.Paused);
    // A step handed over before the pause may still move the ball, so position and picture are
    // taken only after it.
    PumpFor(std::chrono::milliseconds(60));
    const double savedX = State.Room.TheInstances.Get(1).X;
    const QImage saved = form->Presented();
    Key(QEvent::KeyPress, Qt::Key_S, false, Qt::AltModifier);
    Key(QEvent::KeyRelease, Qt::Key_S, false, Qt::AltModifier);
    EXPECT_EQ(form->Message(), "State saved in slot 1");
    EXPECT_TRUE(std::filesystem::exists(Game.Folder() + "/state1"));
    PumpFor(std::chrono::milliseconds(60));
    EXPECT_EQ(State.Room.TheInstances.Get(1).X, savedX) << "paused, the room stands still";

    Key(QEvent::KeyPress, Qt::Key_P, false, Qt::AltModifier);
    Key(QEvent::KeyRelease, Qt::Key_P, false, Qt::AltModifier);
    // More than two pixels away, so that both the position and the picture differ from the saved
    // ones before the load.
    ASSERT_TRUE(PumpUntil([savedX] { return State.Room.TheInstances.Get(1).X > savedX + 2; }))
        << "it moves again";
    Key(QEvent::KeyPress, Qt::Key_P, false, Qt::AltModifier);
    Key(QEvent::KeyRelease, Qt::Key_P, false, Qt::AltModifier);
    PumpFor(std::chrono::milliseconds(60));
    EXPECT_FALSE(form->Presented() == saved);
    // Nothing is pumped between this key and the checks, so the load must restore the ball and
    // present the room at once, without waiting for a step that a paused game would not run.
    Key(QEvent::KeyPress, Qt::Key_L, false, Qt::AltModifier);
    Key(QEvent::KeyRelease, Qt::Key_L, false, Qt::AltModifier);
    EXPECT_EQ(form->Message(), "State of slot 1 loaded");
    EXPECT_TRUE(State.Play.Paused) << "a load while paused stays paused";
    EXPECT_EQ(State.Room.TheInstances.Get(1).X, savedX);
    EXPECT_TRUE(form->Presented() == saved) << "the window shows the saved room";

    form->close();
    ASSERT_TRUE(PumpUntil([] { return TheRunThread->Finished(); }));
    form->KillTimer.stop();
    TheRunThread.reset();
}
