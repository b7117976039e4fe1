// The main window: the game screen, its keys and mouse turned into input events, and the run
// controls.
//
// Threads: the window and every handler live on the GUI thread, which owns all game data.
// The run thread reaches the window only through Synchronize (blocking) and ArmKillTimer
// (posted).
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/GameInput.h"
#include "input/PadKeys.h"
#include "platform/Host.h"
#include "session/PlaySession.h"
#include "shell/FocusPause.h"
#include "shell/KeyRepeat.h"
#include "shell/Overlay.h"
#include "shell/PadPoll.h"
#include "shell/PlayerActions.h"
#include "shell/PlayerKeysDown.h"
#include "shell/SessionControls.h"
#include "shell/Settings.h"
#include "shell/WindowFit.h"

class ScriptedDialogs;
class GameInfo;
class TRoomPanel;

class TMainForm : public QWidget, public IGameHost {
    Q_OBJECT

public:
    explicit TMainForm(GameInfo* helpForm);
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
    // Headless: the window is never put on a screen nor painted, and keeps no room shown.
    void SetUnseen();
    // The input of the play: --input, --steps, --record and --replay are set there.
    GameInput& Input() { return input_; }
    // The game controller, read every few milliseconds: with keys, its keys go in as the
    // window's do; either way its chord gives the player's actions.
    void SetPad(std::function<PadState()> read, const PadBindings& bindings, bool keys);
    // Save states and rewinding: --save-state and --load-state are set there.
    PlaySession& Session() { return session_; }

    // The player's keys (see PlayerKeys).
    void ToggleFullScreen();
    void Do(PlayerAction action);
    void TogglePause();
    // Saving and loading states, rewinding, fast-forward.
    SessionControls& Controls() { return controls_; }
    // A short message over the room for a few seconds; never drawn into the room itself.
    void ShowMessage(const std::string& text) { overlay_.Show(text); }
    const std::string& Message() const { return overlay_.Message(); }
    // The lines the overlay shows now: the play's modes, then the message.
    std::vector<std::string> OverlayLines() const { return overlay_.Lines(controls_.Modes()); }
    // --screenshot: the room bitmap as it is when the game ends.
    void SetScreenshotPath(const std::string& path) { screenshotPath_ = path; }
    // True once the screenshot was written.
    bool ScreenshotOk() const { return screenshotOk_; }
    // The factor of the window (0: the largest whole one that fits the screen). A factor
    // that does not fit is lowered to one that does, said once on stderr.
    void SetScale(int factor);
    // How the room fills a window or screen larger than it.
    void SetScaling(Scaling scaling);
    // Full screen: the room at the largest factor that fits, centred on black.
    void SetFullScreen(bool on);
    bool FullScreen() const { return fullScreen_; }
    // The whole factor the room is shown at now (in Fit, the whole part of it).
    int Scale() const { return scale_; }
    // Alt+M and Alt+Plus/Minus change this level (none: they do nothing).
    void SetSoundLevel(SoundLevel* level) { sound_ = level; }
    // The setting pause-when-unfocused.
    void SetPauseWhenUnfocused(bool on) { focusPause_.SetEnabled(on); }
    // The window's size with its frame (a likely frame before the window manager has one).
    QSize FramedSize() const;
    // What the player changed while playing: the factor, full screen, the place, the sound.
    PlayerChoices Choices() const;

    // IGameHost
    void SetCaption(const std::string& text) override;
    void SetClientSize(int width, int height) override;
    void PresentRoom(Bitmap& room) override;
    void ArmKillTimer() override;
    void ShowGameInfo() override;
    void SetCursorVisible(bool visible) override;
    bool IsKeyHeld(int virtualKey) override;
    void Synchronize(const std::function<void()>& fn) override;

    const QImage& Presented() const;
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
    void FormCloseQuery();
    void SaveScreenshot();
    // Input from the window, for the game.
    void Feed(const InputEvent& e) { input_.Feed(e); }
    void PadPlayerAction(SessionAction a);
    // The room's place and factor in the window; the window's size when not full screen.
    void Layout();
    void FitWindowToRoom();
    // The screen's free area and the window frame's size, in screen pixels.
    QSize AvailableArea() const;
    QSize FrameSize() const;

    GameInfo* helpForm_;
    TRoomPanel* roomPanel_;  // a child: Qt deletes it
    ScriptedDialogs* infoLog_ = nullptr;
    GameInput input_;
    std::unique_ptr<PadPoll> pad_;  // once SetPad
    PlaySession session_;
    Overlay overlay_;
    SessionControls controls_;
    FocusPause focusPause_;
    PlayerKeysDown playerKeys_;
    std::string screenshotPath_;
    bool screenshotOk_ = false;
    int wantedScale_ = 0;  // the factor asked for (0: none)
    int windowScale_ = 1;
    int startScale_ = 0;      // the factor the play began with, once known
    bool roomKnown_ = false;  // the game has given its room's size
    bool loweredSaid_ = false;
    int scale_ = 1;
    Scaling scaling_ = Scaling::Whole;
    bool fullScreen_ = false;
    bool fullScreenChosen_ = false;  // Alt+Enter during the play
    SoundLevel* sound_ = nullptr;
    KeyRepeatFilter repeats_;
    QTimer releaseWait_;  // how long a release waits for its repetition's press
};
