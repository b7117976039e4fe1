// The main window: the game screen, its keyboard and mouse handlers and the run controls.
//
// Threads: the window and every handler live on the GUI thread, which owns all game data.
// The run thread reaches the window only through Synchronize (blocking) and ArmKillTimer
// (posted).
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "input/InputEvent.h"
#include "platform/Host.h"

class PlayRecorder;
class ScriptedDialogs;
class THelpForm;

// Scale factors are screen pixels per room pixel, whole, so every room pixel is a square of
// equal screen pixels.
constexpr int MinScale = 1;
constexpr int MaxScale = 8;
// The factor of a window on a screen of this device-pixel ratio: the ratio rounded up to a
// whole one, so that a room is never smaller on screen than on a 96-DPI one.
int DefaultScale(double devicePixelRatio);
// The largest whole factor at which room fits into area, both in screen pixels; at least 1.
int FitScale(QSize room, QSize area);

// The Windows virtual-key code of a Qt key, or 0 for a key the game cannot see. The keypad
// carries Qt::KeypadModifier; scanCode (the X11 key code) tells the digit of a shifted digit
// key, whose Qt key is its symbol.
int32_t VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t scanCode);

class TRoomPanel;

class TMainForm : public QWidget, public IGameHost {
    Q_OBJECT

public:
    explicit TMainForm(THelpForm* helpForm);
    ~TMainForm() override;

    // The run controls.
    void Run();
    void Pause();
    void Stop() override;
    void Step();

    // The game's input handlers, fed by the window and by --input. Keys are virtual-key codes,
    // mouse buttons 1 left, 2 right, 3 middle, positions in room pixels. A press that no step
    // has seen when its button is released still counts as held for the next step.
    void FormKeyDown(int32_t key);
    void FormKeyUp(int32_t key);
    void RoomMouseDown(int button, int x, int y);
    void RoomMouseMove(int x, int y);
    void RoomMouseUp(int button, int x, int y);
    void ThePlayerNotify();
    void KillTimerTimer();

    // Headless runs: also write the information window to the dialog log.
    void SetInfoLog(ScriptedDialogs* log) { infoLog_ = log; }
    // --fast: no fixed waits either, so the program ends as soon as the game-end clean-up is
    // done rather than after KillTimer's 100 ms.
    void SetFast(bool fast) { KillTimer.setInterval(fast ? 0 : 100); }
    // --steps: close the window after that many paced steps (0: no limit).
    void SetStepLimit(int steps) { stepLimit_ = steps; }
    // --input: events applied just before their step.
    void SetInput(const std::vector<InputEvent>& events);
    // --screenshot: the room bitmap as it is when the game ends.
    void SetScreenshotPath(const std::string& path) { screenshotPath_ = path; }
    // True once the screenshot was written.
    bool ScreenshotOk() const { return screenshotOk_; }
    // --scale: the factor of the window (0: the screen's default, see DefaultScale).
    void SetScale(int factor);
    // Full screen: the room at the largest whole factor that fits, centred on black.
    void SetFullScreen(bool on);
    bool FullScreen() const { return fullScreen_; }
    // The factor the room is shown at now.
    int Scale() const { return scale_; }
    // --record: every input event is written as the game takes it. Call FinishRecord once the
    // game has ended: it writes how a close of the window stopped the play.
    void SetRecorder(PlayRecorder* recorder) { recorder_ = recorder; }
    void FinishRecord();
    // --replay: the window's keys and mouse do not reach the game; its close still does.
    void SetReplaying(bool replaying) { replaying_ = replaying; }

    // IGameHost
    void SetCaption(const std::string& text) override;
    void SetClientSize(int width, int height) override;
    void PresentRoom(const Bitmap& room) override;
    void ArmKillTimer() override;
    void ShowGameInfo() override;
    void SetCursorVisible(bool visible) override;
    bool IsKeyHeld(int virtualKey) override;
    void Synchronize(const std::function<void()>& fn) override;

    const QImage& Presented() const { return presented_; }
    QTimer KillTimer;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TRoomPanel;
    void FormCloseQuery();
    void PaintRoom(QWidget& panel);
    void BeforeStep();
    void AfterStep();
    void SaveScreenshot();
    // Input from the window: held for the next step while a game runs.
    void Feed(const InputEvent& e);
    // An event as the game takes it (recorded), and its handler.
    void Enter(const InputEvent& e);
    void Apply(const InputEvent& e);
    // The room's place and factor in the window; the window's size when not full screen.
    void Layout();
    void FitWindowToRoom();
    // A position over the room panel in room pixels.
    QPoint RoomPoint(QPointF panelPosition) const;

    THelpForm* helpForm_;
    TRoomPanel* roomPanel_;
    QImage presented_;
    bool painting_ = false;
    std::set<int32_t> heldKeys_;
    ScriptedDialogs* infoLog_ = nullptr;
    int stepLimit_ = 0;
    int stepsDone_ = 0;
    std::multimap<int, InputEvent> input_;
    std::vector<InputEvent> pending_;  // from the window, for the next step
    int32_t unseenPress_ = 0;          // a button pressed since the last step began
    bool releaseAfterStep_ = false;    // this step holds a button already released
    bool enterSwallowed_ = false;      // Alt+Enter's Enter is down
    bool scriptedClose_ = false;       // a close of our own (--input, --steps)
    int closedAfterSteps_ = -1;        // steps done when the window was closed during play
    std::string screenshotPath_;
    bool screenshotOk_ = false;
    QSize room_{480, 480};
    int windowScale_ = 1;
    int scale_ = 1;
    bool fullScreen_ = false;
    PlayRecorder* recorder_ = nullptr;
    bool replaying_ = false;
};
