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
#include <utility>

#include "platform/ScriptedDialogs.h"
#include "platform/Text.h"
#include "runtime/RoomDrawing.h"
#include "runtime/RunUnit.h"
#include "runtime/StepPhases.h"
#include "shell/InfoWindow.h"
#include "shell/KeyCodes.h"
#include "state/GlobalUnit.h"

namespace {

// How long a window manager has to put the window on the whole screen.
constexpr int kFullScreenGrace_ms = 300;
// How often the game controller is read: well within a step, so no press is lost.
constexpr int kPadPoll_ms = 10;

bool IsEnterKey(int qtKey) {
    return qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter;
}

}  // namespace

int DefaultScale(double devicePixelRatio) {
    // A ratio a hair above a whole one is that one, not the next.
    const int factor = static_cast<int>(std::ceil(devicePixelRatio - 0.01));
    return std::clamp(factor, MinScale, MaxScale);
}

int FitScale(QSize room, QSize area) {
    if (room.width() <= 0 || room.height() <= 0) return 1;
    return std::max(1, std::min(area.width() / room.width(), area.height() / room.height()));
}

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
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      helpForm_(helpForm),
      roomPanel_(new TRoomPanel(*this)),
      input_([this] { close(); }) {
    setWindowTitle("Kessary");
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    SetScale(0);
    KillTimer.setInterval(100);
    KillTimer.setSingleShot(true);
    connect(&KillTimer, &QTimer::timeout, this, &TMainForm::KillTimerTimer);
    if (Services.Media) Services.Media->OnNotify = [this] { ThePlayerNotify(); };
}

TMainForm::~TMainForm() {
    if (Services.Media) Services.Media->OnNotify = nullptr;
}

void TMainForm::Run() {
    if (!State.Play.Paused) {
        TheRunThread = std::make_unique<CRunThread>(input_.Hooks());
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
    for (PlayerAction a : out.Actions) PadPlayerAction(a);
}

// The chord's player actions. Pausing is the window's own; saving and loading a state and
// rewinding are the session's and reach it here.
void TMainForm::PadPlayerAction(PlayerAction a) {
    if (a != PlayerAction::Pause || !State.Play.Running) return;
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
    FitWindowToRoom();
    Layout();
}

void TMainForm::SetScale(int factor) {
    windowScale_ = factor > 0 ? factor : DefaultScale(devicePixelRatioF());
    FitWindowToRoom();
    Layout();
}

void TMainForm::SetFullScreen(bool on) {
    setWindowState(on ? windowState() | Qt::WindowFullScreen
                      : windowState() & ~Qt::WindowFullScreen);
}

void TMainForm::FitWindowToRoom() {
    if (fullScreen_) return;
    const double dpr = devicePixelRatioF();
    setFixedSize(static_cast<int>(std::ceil(room_.width() * windowScale_ / dpr)),
                 static_cast<int>(std::ceil(room_.height() * windowScale_ / dpr)));
}

void TMainForm::Layout() {
    const double dpr = devicePixelRatioF();
    scale_ = fullScreen_ ? FitScale(room_, (QSizeF(size()) * dpr).toSize()) : windowScale_;
    const QSize shown(static_cast<int>(std::ceil(room_.width() * scale_ / dpr)),
                      static_cast<int>(std::ceil(room_.height() * scale_ / dpr)));
    // A window the window manager makes larger than asked shows the room in its middle too.
    roomPanel_->setGeometry(
        QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown));
    roomPanel_->update();
}

QPoint TMainForm::RoomPoint(QPointF panelPosition) const {
    const double pixels = devicePixelRatioF() / scale_;
    return QPoint(static_cast<int>(std::floor(panelPosition.x() * pixels)),
                  static_cast<int>(std::floor(panelPosition.y() * pixels)));
}

void TMainForm::PresentRoom(const Bitmap& room) {
    const QImage& image = room.Image();
    // Every step presents a room of the same size: reuse the copy rather than make one.
    if (presented_.size() == image.size() && presented_.format() == image.format() &&
        !image.isNull())
        std::copy_n(image.constBits(), image.sizeInBytes(), presented_.bits());
    else
        presented_ = image.copy();
    if (!painting_) roomPanel_->update();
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

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Alt+Enter belongs to the window (full screen on and off): the game sees neither its
    // press nor its release.
    if (IsEnterKey(event->key()) && event->modifiers().testFlag(Qt::AltModifier)) {
        if (!event->isAutoRepeat()) SetFullScreen(!fullScreen_);
        enterSwallowed_ = true;
        return;
    }
    const uint32_t scanCode =
        QGuiApplication::platformName() == "xcb" ? event->nativeScanCode() : 0;
    const int32_t key = VirtualKeyCode(event->key(), event->modifiers(), scanCode);
    if (key != 0) Feed({.What = InputEvent::Kind::KeyDown, .Code = key});
}

void TMainForm::keyReleaseEvent(QKeyEvent* event) {
    if (IsEnterKey(event->key()) &&
        (enterSwallowed_ || event->modifiers().testFlag(Qt::AltModifier))) {
        if (!event->isAutoRepeat()) enterSwallowed_ = false;
        return;
    }
    // X11 turns each repetition of a held key into a release and a press: only the presses
    // are real, as repeated key-downs.
    if (event->isAutoRepeat()) return;
    const uint32_t scanCode =
        QGuiApplication::platformName() == "xcb" ? event->nativeScanCode() : 0;
    Feed({.What = InputEvent::Kind::KeyUp,
          .Code = VirtualKeyCode(event->key(), event->modifiers(), scanCode)});
}

void TMainForm::focusOutEvent(QFocusEvent* event) {
    input_.ReleaseHeldKeys();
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
    if (State.Play.Paused && State.Room.RoomBitmap) {
        painting_ = true;
        DrawRoom();
        painting_ = false;
    }
    QPainter p(&panel);
    p.fillRect(panel.rect(), Qt::black);
    // Without smooth transformation Qt scales by nearest neighbour: at a whole factor every
    // room pixel becomes a square of scale_ by scale_ screen pixels.
    const double pixels = scale_ / devicePixelRatioF();
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(presented_.size()) * pixels), presented_);
}

void TMainForm::SaveScreenshot() {
    screenshotOk_ = State.Room.RoomBitmap->SavePng(screenshotPath_);
}
