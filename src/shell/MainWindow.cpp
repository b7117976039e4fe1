// The main window: the game screen, its keys and mouse as input events, the run controls.
#include "shell/MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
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
#include "shell/PlayerKeys.h"
#include "state/GameState.h"

namespace {

// How long a window manager has to put the window on the whole screen.
constexpr int kFullScreenGrace_ms = 300;
// How often the game controller is read: well within a step, so no press is lost.
constexpr int kPadPoll_ms = 10;

}  // namespace

// The shape over the client area: it shows the room and takes the mouse.
class TRoomPanel : public QWidget {
public:
    explicit TRoomPanel(TMainForm& form) : QWidget(&form), form_(form) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override { form_.PaintRoom(*this); }
    void mousePressEvent(QMouseEvent* e) override { Button(InputEvent::Kind::MouseDown, e); }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = form_.RoomPoint(e->position());
        form_.Feed({.What = InputEvent::Kind::MouseMove, .X = p.x(), .Y = p.y()});
    }
    void mouseReleaseEvent(QMouseEvent* e) override { Button(InputEvent::Kind::MouseUp, e); }

private:
    void Button(InputEvent::Kind kind, QMouseEvent* e) {
        const int button = ButtonNumber(e->button());
        const QPoint p = form_.RoomPoint(e->position());
        if (button != 0) form_.Feed({.What = kind, .Code = button, .X = p.x(), .Y = p.y()});
    }
    static int ButtonNumber(Qt::MouseButton b) {
        switch (b) {
            case Qt::LeftButton:
                return 1;
            case Qt::RightButton:
                return 2;
            case Qt::MiddleButton:
                return 3;
            default:
                return 0;
        }
    }
    TMainForm& form_;
};

TMainForm::TMainForm(THelpForm* helpForm)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint),
      helpForm_(helpForm),
      roomPanel_(new TRoomPanel(*this)),
      input_([this] { close(); }),
      session_(input_, [this](const std::string& text) { ShowMessage(text); }),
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
    KillTimer.setInterval(100);
    KillTimer.setSingleShot(true);
    connect(&KillTimer, &QTimer::timeout, this, &TMainForm::KillTimerTimer);
    input_.SetPlayerActions([this](const InputEvent& e) { session_.Act(e); });
    messageTimer_.setSingleShot(true);
    connect(&messageTimer_, &QTimer::timeout, this, [this] { ShowMessage(""); });
    connect(&rewindTimer_, &QTimer::timeout, this, &TMainForm::RewindTick);
    rewindRelease_.setSingleShot(true);
    rewindRelease_.setInterval(80);
    connect(&rewindRelease_, &QTimer::timeout, this, &TMainForm::EndRewind);
    if (Services.Media) Services.Media->OnNotify = [this] { ThePlayerNotify(); };
}

TMainForm::~TMainForm() {
    if (Services.Media) Services.Media->OnNotify = nullptr;
}

void TMainForm::Run() {
    if (!State.Play.Paused) {
        TheRunThread = std::make_unique<CRunThread>(session_.Wrap(input_.Hooks()));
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
    readPad_ = std::move(read);
    padKeys_ = std::make_unique<PadKeys>(bindings, keys);
    padClock_.start();
    connect(&padTimer_, &QTimer::timeout, this, &TMainForm::PollPad, Qt::UniqueConnection);
    padTimer_.start(kPadPoll_ms);
}

void TMainForm::PollPad() {
    const PadOutput out = padKeys_->Change(readPad_(), static_cast<uint32_t>(padClock_.elapsed()));
    for (const InputEvent& e : out.Keys) {
        // A pad cannot type Escape into the information window: its next press closes it.
        if (e.What == InputEvent::Kind::KeyDown && helpForm_->isVisible())
            helpForm_->close();
        else
            Feed(e);
    }
    for (SessionAction a : out.Actions) PadPlayerAction(a);
}

// The chord's player actions. Pausing is the window's own; saving and loading a state and
// rewinding are the session's and reach it here.
void TMainForm::PadPlayerAction(SessionAction a) {
    if (a != SessionAction::Pause || !State.Play.Running) return;
    if (State.Play.Paused)
        Run();
    else
        Pause();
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
    room_ = QSize(width, height);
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
    if (!on) return room_ * MaxScale;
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
        const int now = FitScale(room_, (QSizeF(size()) * devicePixelRatioF()).toSize());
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
    const QSize area = AvailableArea();
    const QSize frame = FrameSize();
    const WindowFactor fit = ChooseWindowFactor(room_, area, frame, wantedScale_);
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
    setMinimumSize(logical(WindowClientSize(room_, 1, area, frame)));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(logical(WindowClientSize(room_, windowScale_, area, frame)));
}

void TMainForm::Layout() {
    const double dpr = devicePixelRatioF();
    const QSize client = (QSizeF(size()) * dpr).toSize();
    const QRect shown = RoomRect(room_, client, scaling_);
    scale_ = std::max(1, shown.width() / std::max(1, room_.width()));
    if (!fullScreen_ && startScale_ == 0 && isVisible()) startScale_ = FitScale(room_, client);
    // In screen pixels, then back to the window's own: the room's edges lie on whole pixels.
    roomPanel_->setGeometry(QRectF(QPointF(shown.topLeft()) / dpr, QSizeF(shown.size()) / dpr)
                                .toAlignedRect());
    roomPanel_->update();
}

QPoint TMainForm::RoomPoint(QPointF panelPosition) const {
    const QSize panel = roomPanel_->size().expandedTo(QSize(1, 1));
    return QPoint(
        static_cast<int>(std::floor(panelPosition.x() * room_.width() / panel.width())),
        static_cast<int>(std::floor(panelPosition.y() * room_.height() / panel.height())));
}

void TMainForm::PresentRoom(const Bitmap& room) {
    // Shared, not copied: the next drawing paints over the room in a buffer of its own. A room
    // that looks as it did needs no painting (a title screen redrawn at every step).
    const bool same = room.LooksAs(presented_);
    presented_ = room.Image();
    if (!same) roomPanel_->update();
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

void TMainForm::PressPlayerKey(const PlayerKey& key, int qtKey) {
    if (key.Press)
        key.Press(*this, qtKey);
    else
        Do(key.Action);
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
    // repeats, nor their release (Alt itself is the game's, as it always was).
    if (auto down = playerKeysDown_.find(event->key()); down != playerKeysDown_.end()) {
        if (down->second->Repeats) PressPlayerKey(*down->second, event->key());
        return;
    }
    if (const PlayerKey* key = FindPlayerKey(event->key(), event->modifiers());
        key && (key->Press || key->Action != PlayerAction::None)) {
        playerKeysDown_[event->key()] = key;
        if (!event->isAutoRepeat() || key->Repeats) PressPlayerKey(*key, event->key());
        return;
    }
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
    if (auto down = playerKeysDown_.find(event->key()); down != playerKeysDown_.end()) {
        if (event->isAutoRepeat()) return;
        const PlayerKey* key = down->second;
        playerKeysDown_.erase(down);
        if (key->Release) key->Release(*this);
        return;
    }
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
    // Releases never come to a window without the focus.
    for (const auto& [qtKey, key] : playerKeysDown_)
        if (key->Release) key->Release(*this);
    playerKeysDown_.clear();
    QWidget::focusOutEvent(event);
}

bool TMainForm::focusNextPrevChild(bool) {
    return false;
}  // Tab is a game key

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

void TMainForm::PaintRoom(QWidget& panel) {
    // A paused room is shown as it was last drawn: drawing it again would run its draw
    // events, which may change the play, and a save state would then not be the play paused.
    QPainter p(&panel);
    // The room covers the whole panel; black only before there is one.
    if (presented_.isNull()) p.fillRect(panel.rect(), Qt::black);
    // Without smooth transformation Qt scales by nearest neighbour: at a whole factor every
    // room pixel becomes a square of scale_ by scale_ screen pixels, and pixels stay sharp
    // at any other size too.
    p.drawImage(QRectF(panel.rect()), presented_);
    PaintOverlay(p, panel.rect());
}

void TMainForm::SaveScreenshot() {
    screenshotOk_ = State.Room.RoomBitmap->SavePng(screenshotPath_);
}

void TMainForm::TogglePause() {
    if (!State.Play.Running || rewinding_) return;
    if (State.Play.Paused)
        Run();
    else
        Pause();
    roomPanel_->update();
}

void TMainForm::SaveState() {
    input_.Act({.What = InputEvent::Kind::SaveState, .Code = session_.Slot()});
}

void TMainForm::LoadState() {
    input_.Act({.What = InputEvent::Kind::LoadState, .Code = session_.Slot()});
}

void TMainForm::StartRewind() {
    // A release the press follows at once was the key repeating, which X11 sends as a
    // release and a press that Qt does not always tell from real ones.
    rewindRelease_.stop();
    if (!State.Play.Running || !TheRunThread || rewinding_) return;
    rewinding_ = true;
    if (!State.Play.Paused) TheRunThread->Suspend();
    // Twice as fast as the room is played, so that holding the keys is never a chore.
    const int speed = std::max(State.Room.GameSpeed, 1);
    rewindTimer_.start(std::max(1, 500 / speed));
    roomPanel_->update();
}

void TMainForm::RewindTick() {
    // A step handed off before the keys went down must be over first: the ring's newest
    // moment is then the play's.
    if (!State.Play.Paused && !TheRunThread->Parked()) return;
    if (!session_.PreviewBack()) rewindTimer_.stop();
}

void TMainForm::StopRewind() {
    if (rewinding_) rewindRelease_.start();
}

void TMainForm::EndRewind() {
    if (!rewinding_) return;
    rewinding_ = false;
    rewindTimer_.stop();
    // The play goes on from the moment shown, through the input component so that a record
    // holds it as a rewind of that many steps. It is taken at once: steps back shown means
    // the run thread waits, and keys held again before its next step start from there.
    if (const int back = session_.PreviewDone(); back > 0)
        input_.Act({.What = InputEvent::Kind::Rewind, .Code = back}, true);
    if (!State.Play.Paused && TheRunThread) TheRunThread->Resume();
    roomPanel_->update();
}

void TMainForm::ToggleFastForward() {
    fastForward_ = !fastForward_;
    if (TheRunThread) TheRunThread->SetFastForward(fastForward_);
    // On, the overlay says so for as long as it lasts.
    ShowMessage(fastForward_ ? "" : "Normal speed");
}

void TMainForm::ShowMessage(const std::string& text) {
    message_ = text;
    if (!text.empty()) messageTimer_.start(3000);
    roomPanel_->update();
}

std::vector<std::string> TMainForm::OverlayLines() const {
    std::vector<std::string> lines;
    if (State.Play.Paused) lines.push_back("Paused");
    if (rewinding_)
        lines.push_back("Rewinding: " + std::to_string(session_.Previewing()) + " steps back");
    if (fastForward_) lines.push_back("Fast-forward");
    if (!message_.empty()) lines.push_back(message_);
    return lines;
}

void TMainForm::PaintOverlay(QPainter& p, QRect area) const {
    const std::vector<std::string> lines = OverlayLines();
    if (lines.empty()) return;
    // Sized by the room as shown, so that the text is as readable at every scale and in
    // full screen, and never smaller than a menu's.
    QFont font = p.font();
    font.setPixelSize(std::max(12, area.height() / 28));
    font.setBold(true);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int margin = metrics.height() / 2;
    int width = 0;
    for (const std::string& line : lines)
        width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(line)));
    const QRect box(
        area.topLeft() + QPoint(margin, margin),
        QSize(width + 2 * margin, static_cast<int>(lines.size()) * metrics.height() + margin));
    p.fillRect(box, QColor(0, 0, 0, 170));
    p.setPen(Qt::white);
    int y = box.top() + margin / 2 + metrics.ascent();
    for (const std::string& line : lines) {
        p.drawText(box.left() + margin, y, QString::fromStdString(line));
        y += metrics.height();
    }
}
