// The main window: the game screen, its keys and mouse as input events, the run controls.
#include "shell/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

#include "platform/Notices.h"
#include "platform/ScriptedDialogs.h"
#include "platform/StopFlag.h"
#include "platform/Text.h"
#include "runtime/RoomDrawing.h"
#include "runtime/RunThread.h"
#include "runtime/StepPhases.h"
#include "shell/InfoWindow.h"
#include "shell/KeyCodes.h"
#include "shell/RoomPanel.h"
#include "state/GameState.h"

namespace {

// How long a window manager has to put the window on the whole screen.
constexpr int kFullScreenGrace_ms = 300;

}  // namespace

TMainForm::TMainForm(GameInfo* helpForm)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint),
      helpForm_(helpForm),
      roomPanel_(new TRoomPanel(
          this, [this](const InputEvent& e) { Feed(e); },
          [this](QPainter& p, QRect area) { Overlay::Paint(p, area, OverlayLines()); })),
      input_([this] { close(); }),
      session_(input_, [this](const std::string& text) { ShowMessage(text); }),
      overlay_([this] { roomPanel_->update(); }),
      controls_(input_, session_, overlay_, [this] { roomPanel_->update(); }),
      focusPause_([] { return State.Play.Paused; }, [this] { TogglePause(); }),
      playerKeys_(*this),
      repeats_([this](int32_t key) { Feed({.What = InputEvent::Kind::KeyUp, .Code = key}); }) {
    setWindowTitle("Kessary");
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    create();
    // A window moved to a screen of another size or pixel ratio takes that screen's factor.
    connect(windowHandle(), &QWindow::screenChanged, this, [this] {
        FitWindowToRoom();
        Layout();
    });
    SetScale(0);
    // X sends a repetition's release and press together; a little slack covers a busy queue.
    releaseWait_.setInterval(15);
    releaseWait_.setSingleShot(true);
    connect(&releaseWait_, &QTimer::timeout, this, [this] { repeats_.Flush(); });
    // Not while a game's dialog holds the step: it is answered first.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive || !QApplication::activeModalWidget())
            focusPause_.Active(s == Qt::ApplicationActive);
    });
    KillTimer.setInterval(100);
    KillTimer.setSingleShot(true);
    connect(&KillTimer, &QTimer::timeout, this, &TMainForm::KillTimerTimer);
    input_.SetPlayerActions([this](const InputEvent& e) { session_.Act(e); });
    if (Services.Media) Services.Media->OnNotify = [this] { ThePlayerNotify(); };
}

TMainForm::~TMainForm() {
    if (Services.Media) Services.Media->OnNotify = nullptr;
}

void TMainForm::SetUnseen() {
    setUpdatesEnabled(false);
    roomPanel_->SetUnseen(true);
}

void TMainForm::Run() {
    if (!State.Play.Paused) {
        StepHooks hooks = session_.Wrap(input_.Hooks());
        // Steps handed off together still let the window see its events between them.
        hooks.BetweenSteps = [] { QCoreApplication::processEvents(); };
        TheRunThread = std::make_unique<CRunThread>(std::move(hooks));
        State.Play.Running = true;
    } else {
        TheRunThread->Resume();
        State.Loaded.TheSounds.ResumeMusic();
    }
    State.Play.Paused = false;
}

void TMainForm::Pause() {
    if (State.Play.Paused || !TheRunThread) return;
    TheRunThread->Suspend();
    State.Loaded.TheSounds.PauseMusic();
    State.Play.Paused = true;
}

void TMainForm::Stop() {
    if (!State.Play.Running) return;
    State.Play.Running = false;
    State.Play.Paused = false;
    RaiseStop();  // code still running gives up at its next loop pass
    if (!TheRunThread) return;
    if (TheRunThread->Suspended()) TheRunThread->Resume();
    TheRunThread->Terminate();
}

void TMainForm::Step() {
    if (State.Play.Paused) DoStep();
}

void TMainForm::SetPad(std::function<PadState()> read, const PadBindings& bindings, bool keys) {
    auto key = [this](const InputEvent& e) {
        // A pad cannot type Escape into the information window: its next press closes it.
        if (e.What == InputEvent::Kind::KeyDown && helpForm_->isVisible())
            helpForm_->close();
        else
            Feed(e);
    };
    pad_ = std::make_unique<PadPoll>(std::move(read), bindings, keys, key,
                                     [this](SessionAction a) { PadPlayerAction(a); },
                                     [this] { controls_.StopRewind(); });
}

// The chord's player actions: those of the player's keys Alt+P, Alt+S, Alt+L and
// Alt+Backspace.
void TMainForm::PadPlayerAction(SessionAction a) {
    if (a == SessionAction::Pause) TogglePause();
    if (a == SessionAction::SaveState) controls_.SaveState();
    if (a == SessionAction::LoadState) controls_.LoadState();
    if (a == SessionAction::Rewind) controls_.StartRewind();
}

void TMainForm::ThePlayerNotify() {
    if (!State.Play.Running || !Services.Media || Services.Media->Mode() != MediaMode::Stopped)
        return;
    Services.Media->Rewind();
    Services.Media->Play();
}

void TMainForm::KillTimerTimer() {
    QCoreApplication::exit(0);
}

void TMainForm::SetCaption(const std::string& text) {
    setWindowTitle(FromWin1252(text));
}

void TMainForm::SetClientSize(int width, int height) {
    roomPanel_->SetRoom(QSize(width, height));
    roomKnown_ = true;
    FitWindowToRoom();
    Layout();
}

void TMainForm::SetScale(int factor) {
    wantedScale_ = factor;
    FitWindowToRoom();
    Layout();
}

void TMainForm::SetScaling(Scaling scaling) {
    scaling_ = scaling;
    Layout();
}

QSize TMainForm::AvailableArea() const {
    const QScreen* on = screen();
    if (!on) return roomPanel_->Room() * MaxScale;
    return (QSizeF(on->availableGeometry().size()) * devicePixelRatioF()).toSize();
}

QSize TMainForm::FrameSize() const {
    const QSize frame = frameGeometry().size() - geometry().size();
    // Before the window manager has framed the window, a title bar and borders are guessed.
    if (!isVisible() || frame.isEmpty()) return (QSizeF(8, 40) * devicePixelRatioF()).toSize();
    return (QSizeF(frame) * devicePixelRatioF()).toSize();
}

QSize TMainForm::FramedSize() const {
    return size() + (QSizeF(FrameSize()) / devicePixelRatioF()).toSize();
}

PlayerChoices TMainForm::Choices() const {
    PlayerChoices choices;
    if (fullScreenChosen_) choices.FullScreen = fullScreen_;
    if (!fullScreen_) {
        const QSize client = (QSizeF(size()) * devicePixelRatioF()).toSize();
        const int now = FitScale(roomPanel_->Room(), client);
        if (startScale_ > 0 && now != startScale_) choices.Scale = std::min(now, MaxScale);
        if (isVisible() || testAttribute(Qt::WA_WState_ExplicitShowHide)) choices.Position = pos();
    }
    if (sound_ && sound_->Changed()) {
        choices.Volume = sound_->Volume();
        choices.Mute = sound_->Mute();
    }
    return choices;
}

void TMainForm::SetFullScreen(bool on) {
    setWindowState(on ? windowState() | Qt::WindowFullScreen
                      : windowState() & ~Qt::WindowFullScreen);
}

void TMainForm::FitWindowToRoom() {
    if (fullScreen_) return;
    const QSize room = roomPanel_->Room();
    const QSize area = AvailableArea();
    const QSize frame = FrameSize();
    const WindowFactor fit = ChooseWindowFactor(room, area, frame, wantedScale_);
    // Said of the game's first room, not of the window's size before the game began.
    if (fit.Lowered && roomKnown_ && !loweredSaid_) {
        loweredSaid_ = true;
        std::cerr << "kessary: a scale of " << wantedScale_ << " does not fit the screen ("
                  << area.width() << " x " << area.height() << "): the room is shown at "
                  << fit.Factor << "\n";
    }
    windowScale_ = fit.Factor;
    const double dpr = devicePixelRatioF();
    auto logical = [dpr](QSize pixels) {
        return QSize(static_cast<int>(std::ceil(pixels.width() / dpr)),
                     static_cast<int>(std::ceil(pixels.height() / dpr)));
    };
    // Resizable down to the room at factor 1 (or as much of it as the screen holds).
    setMinimumSize(logical(WindowClientSize(room, 1, area, frame)));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(logical(WindowClientSize(room, windowScale_, area, frame)));
}

void TMainForm::Layout() {
    const double dpr = devicePixelRatioF();
    const QSize client = (QSizeF(size()) * dpr).toSize();
    const QSize room = roomPanel_->Room();
    const QRect shown = RoomRect(room, client, scaling_);
    scale_ = std::max(1, shown.width() / std::max(1, room.width()));
    if (!fullScreen_ && startScale_ == 0 && isVisible()) startScale_ = FitScale(room, client);
    // In screen pixels, then back to the window's own: the room's edges lie on whole pixels.
    roomPanel_->setGeometry(QRectF(QPointF(shown.topLeft()) / dpr, QSizeF(shown.size()) / dpr)
                                .toAlignedRect());
    roomPanel_->update();
}

void TMainForm::PresentRoom(Bitmap& room) {
    roomPanel_->Present(room);
}

const QImage& TMainForm::Presented() const {
    return roomPanel_->Presented();
}

void TMainForm::ArmKillTimer() {
    QMetaObject::invokeMethod(
        this, [this] { KillTimer.start(); }, Qt::QueuedConnection);
}

void TMainForm::ShowGameInfo() {
    helpForm_->ShowGameInfo();
    if (infoLog_) infoLog_->LogLine("info", helpForm_->Caption());
}

void TMainForm::SetCursorVisible(bool visible) {
    roomPanel_->setCursor(visible ? Qt::ArrowCursor : Qt::BlankCursor);
}

bool TMainForm::IsKeyHeld(int virtualKey) {
    return input_.IsKeyHeld(virtualKey);
}

void TMainForm::Synchronize(const std::function<void()>& fn) {
    auto call = [this, &fn] {
        // Once the game is stopped, the next hand-offs lead to GameEnd, which frees the room:
        // keep the room as it is at each of them, so the last one written is the final room.
        if (!screenshotPath_.empty() && !State.Play.Running && State.Room.RoomBitmap)
            SaveScreenshot();
        fn();
    };
    if (QThread::currentThread() == thread())
        call();
    else
        QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    input_.WindowClosing();
    FormCloseQuery();
    event->accept();
    // The program ends through KillTimer once the run thread has done the game-end clean-up;
    // without a run thread nothing else would end it.
    if (!TheRunThread) QCoreApplication::exit(0);
}

void TMainForm::FormCloseQuery() {
    if (State.Play.Running) Stop();
}

void TMainForm::ToggleFullScreen() {
    SetFullScreen(!fullScreen_);
    fullScreenChosen_ = true;
}

void TMainForm::Do(PlayerAction action) {
    switch (action) {
        case PlayerAction::Screenshot:
            Notice(::SaveScreenshot(roomPanel_->grab().toImage(), State.Loaded.GameName));
            break;
        case PlayerAction::Mute:
            if (sound_) Notice(sound_->ToggleMute());
            break;
        case PlayerAction::VolumeUp:
        case PlayerAction::VolumeDown:
            if (sound_) Notice(sound_->Change(action == PlayerAction::VolumeUp ? 10 : -10));
            break;
        case PlayerAction::None:
            break;
    }
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // The player's keys belong to the window: the game sees neither their press, nor their
    // repeats, nor their release.
    if (playerKeys_.Press(event->key(), event->modifiers(), event->isAutoRepeat())) return;
    const uint32_t scanCode =
        QGuiApplication::platformName() == "xcb" ? event->nativeScanCode() : 0;
    const int32_t key = VirtualKeyCode(event->key(), event->modifiers(), scanCode);
    // A held key repeats its key-down, as the game's own system did, and is never released
    // in between: the release an X server without detectable auto-repeat sends with each
    // repetition is dropped here.
    repeats_.IsRepeat({key, scanCode, event->timestamp()});
    if (key != 0) Feed({.What = InputEvent::Kind::KeyDown, .Code = key});
}

void TMainForm::keyReleaseEvent(QKeyEvent* event) {
    if (playerKeys_.Release(event->key(), event->isAutoRepeat())) return;
    // X11 turns each repetition of a held key into a release and a press, flagged as such
    // only with detectable auto-repeat: without it, a release waits for a press of the same
    // key and time stamp.
    if (event->isAutoRepeat()) return;
    const bool x11 = QGuiApplication::platformName() == "xcb";
    const uint32_t scanCode = x11 ? event->nativeScanCode() : 0;
    const int32_t key = VirtualKeyCode(event->key(), event->modifiers(), scanCode);
    if (!x11) {
        Feed({.What = InputEvent::Kind::KeyUp, .Code = key});
        return;
    }
    repeats_.Release({key, scanCode, event->timestamp()});
    releaseWait_.start();
}

void TMainForm::focusOutEvent(QFocusEvent* event) {
    repeats_.Flush();
    input_.ReleaseHeldKeys();
    playerKeys_.ReleaseAll();
    QWidget::focusOutEvent(event);
}

bool TMainForm::focusNextPrevChild(bool) { return false; }  // Tab is a game key

void TMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void TMainForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    // Full screen may also come from the window manager's own keys.
    fullScreen_ = windowState().testFlag(Qt::WindowFullScreen);
    if (fullScreen_) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // Without a window manager nobody acts on the request: once a manager would have,
        // the window covers the screen itself (sooner, it would fight one at work). Through
        // its QWindow, as the widget's own setGeometry would drop the full-screen state.
        QTimer::singleShot(kFullScreenGrace_ms, this, [this] {
            const QRect whole = screen()->geometry();
            QWindow* window = windowHandle();
            if (window && fullScreen_ && geometry() != whole) window->setGeometry(whole);
        });
    } else {
        FitWindowToRoom();
    }
    Layout();
}

void TMainForm::SaveScreenshot() {
    screenshotOk_ = State.Room.RoomBitmap->SavePng(screenshotPath_);
}

void TMainForm::TogglePause() {
    if (!State.Play.Running || controls_.Rewinding()) return;
    if (State.Play.Paused)
        Run();
    else
        Pause();
    roomPanel_->update();
}
