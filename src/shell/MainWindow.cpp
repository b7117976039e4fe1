// The main window: the game screen, its keys and mouse as input events, the run controls.
#include "shell/MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "platform/ScriptedDialogs.h"
#include "platform/Text.h"
#include "runtime/RoomDrawing.h"
#include "runtime/RunUnit.h"
#include "runtime/StepPhases.h"
#include "shell/InfoWindow.h"
#include "shell/KeyCodes.h"
#include "shell/PlayerKeys.h"
#include "state/GlobalUnit.h"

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
      input_([this] { close(); }),
      session_(input_, [this](const std::string& text) { ShowMessage(text); }) {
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
    if (!TheRunThread) return;
    if (TheRunThread->Suspended()) TheRunThread->Resume();
    TheRunThread->Terminate();
}

void TMainForm::Step() {
    if (State.Play.Paused) DoStep();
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
    roomPanel_->update();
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
    // The player's keys belong to the window: the game sees neither their press, nor their
    // repeats, nor their release (Alt itself is the game's, as it always was).
    if (playerKeysDown_.count(event->key())) return;
    if (const PlayerKey* key = FindPlayerKey(event->key(), event->modifiers()); key && key->Press) {
        playerKeysDown_[event->key()] = key;
        if (!event->isAutoRepeat()) key->Press(*this, event->key());
        return;
    }
    const uint32_t scanCode =
        QGuiApplication::platformName() == "xcb" ? event->nativeScanCode() : 0;
    const int32_t key = VirtualKeyCode(event->key(), event->modifiers(), scanCode);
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
    } else {
        FitWindowToRoom();
    }
    Layout();
}

void TMainForm::PaintRoom(QWidget& panel) {
    // A paused room is shown as it was last drawn: drawing it again would run its draw
    // events, which may change the play, and a save state would then not be the play paused.
    QPainter p(&panel);
    p.fillRect(panel.rect(), Qt::black);
    // Without smooth transformation Qt scales by nearest neighbour: at a whole factor every
    // room pixel becomes a square of scale_ by scale_ screen pixels.
    const double pixels = scale_ / devicePixelRatioF();
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(presented_.size()) * pixels), presented_);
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
