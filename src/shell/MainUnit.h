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

#include "platform/Host.h"

class ScriptedDialogs;
class THelpForm;

// The Windows virtual-key code of a Qt key, or 0 for a key the game cannot see. The keypad
// carries Qt::KeypadModifier; scanCode (the X11 key code) tells the digit of a shifted digit
// key, whose Qt key is its symbol.
int32_t VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t scanCode);

// One line of an --input file: STEP EVENT ARGS.
struct InputEvent {
    enum class Kind { KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, Close };
    int Step = 0;
    Kind What = Kind::Close;
    int Code = 0;  // key code or mouse button
    int X = 0;
    int Y = 0;
};

// Reads input lines; on a malformed line gives false and the line's number in errorLine.
bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, int& errorLine);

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

    // The window's handlers, also fed by --input. Keys are virtual-key codes, mouse buttons
    // 1 left, 2 right, 3 middle, positions in room pixels.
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

private:
    friend class TRoomPanel;
    void FormCloseQuery();
    void PaintRoom(QWidget& panel);
    void BeforeStep();
    void AfterStep();
    void SaveScreenshot();

    THelpForm* helpForm_;
    TRoomPanel* roomPanel_;
    QImage presented_;
    bool painting_ = false;
    std::set<int32_t> heldKeys_;
    ScriptedDialogs* infoLog_ = nullptr;
    int stepLimit_ = 0;
    int stepsDone_ = 0;
    std::multimap<int, InputEvent> input_;
    std::string screenshotPath_;
    bool screenshotOk_ = false;
};
