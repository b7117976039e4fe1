// The main window: the game screen, its keys and mouse turned into input events, and the run
// controls.
//
// Threads: the window and every handler live on the GUI thread, which owns all game data.
// The run thread reaches the window only through Synchronize (blocking) and ArmKillTimer
// (posted).
#pragma once

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <string>

#include "input/GameInput.h"
#include "platform/Host.h"
#include "session/PlaySession.h"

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

class TRoomPanel;
struct PlayerKey;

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

    // The music started again whenever it ends while the game runs.
    void ThePlayerNotify();
    void KillTimerTimer();

    // Headless runs: also write the information window to the dialog log.
    void SetInfoLog(ScriptedDialogs* log) { infoLog_ = log; }
    // --fast: no fixed waits either, so the program ends as soon as the game-end clean-up is
    // done rather than after KillTimer's 100 ms.
    void SetFast(bool fast) { KillTimer.setInterval(fast ? 0 : 100); }
    // The input of the play: --input, --steps, --record and --replay are set there.
    GameInput& Input() { return input_; }
    // Save states and rewinding: --save-state and --load-state are set there.
    PlaySession& Session() { return session_; }

    // The player's keys (see PlayerKeys).
    void TogglePause();
    void SaveState();
    void LoadState();
    void StartRewind();
    void StopRewind();
    void ToggleFastForward();
    // A short message over the room for a few seconds; never drawn into the room itself.
    void ShowMessage(const std::string& text);
    const std::string& Message() const { return message_; }
    // The lines the overlay shows now: the play's modes, then the message.
    std::vector<std::string> OverlayLines() const;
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
    void SaveScreenshot();
    // Input from the window, for the game.
    void Feed(const InputEvent& e) { input_.Feed(e); }
    // The room's place and factor in the window; the window's size when not full screen.
    void Layout();
    void FitWindowToRoom();
    void RewindTick();
    void EndRewind();
    void PaintOverlay(QPainter& p, QRect area) const;
    // A position over the room panel in room pixels.
    QPoint RoomPoint(QPointF panelPosition) const;

    THelpForm* helpForm_;
    TRoomPanel* roomPanel_;
    QImage presented_;
    ScriptedDialogs* infoLog_ = nullptr;
    GameInput input_;
    PlaySession session_;
    // Qt keys down as player's keys: their repeats and release are the player's too.
    std::map<int, const PlayerKey*> playerKeysDown_;
    QTimer messageTimer_;
    std::string message_;
    QTimer rewindTimer_;
    QTimer rewindRelease_;  // a release of the rewind keys, unless a press follows at once
    bool rewinding_ = false;
    bool fastForward_ = false;
    std::string screenshotPath_;
    bool screenshotOk_ = false;
    QSize room_{480, 480};
    int windowScale_ = 1;
    int scale_ = 1;
    bool fullScreen_ = false;
};
