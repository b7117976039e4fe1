// The main window: the game screen, its keyboard and mouse handlers and the run controls.
#include "shell/MainUnit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/ScriptedDialogs.h"
#include "platform/Text.h"
#include "runtime/RoomDrawing.h"
#include "runtime/RunUnit.h"
#include "runtime/StepPhases.h"
#include "shell/HelpUnit.h"
#include "shell/PlayRecord.h"
#include "state/GlobalUnit.h"

namespace {

constexpr int32_t vkF1 = 112;

struct KeyName {
    int Qt;
    int32_t Vk;
};

// Keys whose virtual-key code does not follow from the Qt key by a range rule.
// clang-format off
constexpr KeyName PlainKeys[] = {
    {Qt::Key_Backspace, 8},   {Qt::Key_Tab, 9},        {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},      {Qt::Key_Return, 13},    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},   {Qt::Key_Alt, 18},
    {Qt::Key_AltGr, 18},      {Qt::Key_Pause, 19},     {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},     {Qt::Key_Space, 32},     {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},   {Qt::Key_End, 35},       {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},       {Qt::Key_Up, 38},        {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},       {Qt::Key_Print, 44},     {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},     {Qt::Key_Meta, 91},      {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},   {Qt::Key_ScrollLock, 145},
    // Punctuation keys of a US keyboard, unshifted and shifted.
    {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},      {Qt::Key_Comma, 188},    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},     {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},   {Qt::Key_Slash, 191},    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    // Shifted digits of a US keyboard, where no scan code tells the key.
    {Qt::Key_Exclam, '1'},    {Qt::Key_At, '2'},       {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},    {Qt::Key_Percent, '5'},  {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// The keypad's own keys when NumLock is on; with NumLock off Qt reports the navigation key.
constexpr KeyName KeypadKeys[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
};
// clang-format on

// X11 key codes of the digit row, 1 to 9 then 0.
constexpr uint32_t FirstDigitScanCode = 10;
constexpr uint32_t LastDigitScanCode = 19;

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

int32_t VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t scanCode) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 96 + (qtKey - Qt::Key_0);
        for (const KeyName& k : KeypadKeys)
            if (k.Qt == qtKey) return k.Vk;
    } else if (scanCode >= FirstDigitScanCode && scanCode <= LastDigitScanCode) {
        // The digit row gives its digit whatever Shift or the layout make of it.
        return scanCode == LastDigitScanCode ? '0' : static_cast<int32_t>('1' + scanCode - 10);
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return vkF1 + (qtKey - Qt::Key_F1);
    for (const KeyName& k : PlainKeys)
        if (k.Qt == qtKey) return k.Vk;
    return 0;
}

bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, int& errorLine) {
    static const std::map<std::string, std::pair<InputEvent::Kind, int>> kinds = {
        {"key-down", {InputEvent::Kind::KeyDown, 1}},
        {"key-up", {InputEvent::Kind::KeyUp, 1}},
        {"mouse-down", {InputEvent::Kind::MouseDown, 3}},
        {"mouse-up", {InputEvent::Kind::MouseUp, 3}},
        {"mouse-move", {InputEvent::Kind::MouseMove, 2}},
        {"close", {InputEvent::Kind::Close, 0}},
    };
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream words(line);
        InputEvent e;
        std::string name;
        if (!(words >> e.Step)) {
            std::string rest;
            words.clear();
            if (!(words >> rest)) continue;  // a blank line
            errorLine = lineNumber;
            return false;
        }
        auto kind = kinds.find(words >> name ? name : "");
        bool ok = e.Step >= 1 && kind != kinds.end();
        if (ok) {
            e.What = kind->second.first;
            int args[3] = {0, 0, 0};
            for (int i = 0; i < kind->second.second && ok; ++i)
                ok = static_cast<bool>(words >> args[i]);
            std::string extra;
            ok = ok && !(words >> extra);
            if (e.What == InputEvent::Kind::MouseMove) {
                e.X = args[0];
                e.Y = args[1];
            } else {
                e.Code = args[0];
                e.X = args[1];
                e.Y = args[2];
            }
            if (e.What == InputEvent::Kind::MouseDown || e.What == InputEvent::Kind::MouseUp)
                ok = ok && e.Code >= 1 && e.Code <= 3;
        }
        if (!ok) {
            errorLine = lineNumber;
            return false;
        }
        events.push_back(e);
    }
    return true;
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
      roomPanel_(new TRoomPanel(*this)) {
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
        StepHooks hooks;
        hooks.BeforeStep = [this] { BeforeStep(); };
        hooks.AfterStep = [this] { AfterStep(); };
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
    if (!TheRunThread) return;
    if (TheRunThread->Suspended()) TheRunThread->Resume();
    TheRunThread->Terminate();
}

void TMainForm::Step() {
    if (State.Play.Paused) DoStep();
}

void TMainForm::FormKeyDown(int32_t key) {
    heldKeys_.insert(key);
    if (key == vkF1) {
        ShowGameInfo();
        return;
    }
    State.Input.LastKeyPressed = key;
    State.Input.KeyPressed = key;
}

void TMainForm::FormKeyUp(int32_t key) {
    heldKeys_.erase(key);
    State.Input.KeyPressed = 0;
}

void TMainForm::RoomMouseDown(int button, int x, int y) {
    State.Input.MouseX = x;
    State.Input.MouseY = y;
    State.Input.MouseButton = button;
    unseenPress_ = button;
}

void TMainForm::RoomMouseMove(int x, int y) {
    State.Input.MouseX = x;
    State.Input.MouseY = y;
}

void TMainForm::RoomMouseUp(int, int x, int y) {
    State.Input.MouseX = x;
    State.Input.MouseY = y;
    State.Input.MouseButton = 0;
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

void TMainForm::SetInput(const std::vector<InputEvent>& events) {
    input_.clear();
    for (const InputEvent& e : events) input_.emplace(e.Step, e);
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
    // Shared, not copied: the next drawing paints over the room in a buffer of its own. A room
    // that looks as it did needs no painting (a title screen redrawn at every step).
    const bool same = presented_ == room.Image();
    presented_ = room.Image();
    if (!painting_ && !same) roomPanel_->update();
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
    return heldKeys_.count(virtualKey) != 0;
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
    if (!scriptedClose_ && State.Play.Running) closedAfterSteps_ = stepsDone_;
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
    // Keys released while another window has the focus never come back here: they count as
    // released now, the ones still on their way to the game included.
    std::set<int32_t> held = heldKeys_;
    for (const InputEvent& e : pending_) {
        if (e.What == InputEvent::Kind::KeyDown) held.insert(e.Code);
        if (e.What == InputEvent::Kind::KeyUp) held.erase(e.Code);
    }
    for (int32_t key : held) Feed({.What = InputEvent::Kind::KeyUp, .Code = key});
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
    if (State.Play.Paused && State.Room.RoomBitmap) {
        painting_ = true;
        DrawRoom();
        painting_ = false;
    }
    QPainter p(&panel);
    // Without smooth transformation Qt scales by nearest neighbour: at a whole factor every
    // room pixel becomes a square of scale_ by scale_ screen pixels.
    const double pixels = scale_ / devicePixelRatioF();
    const QRectF shown(QPointF(0, 0), QSizeF(presented_.size()) * pixels);
    if (!shown.contains(QRectF(panel.rect()))) p.fillRect(panel.rect(), Qt::black);
    p.drawImage(shown, presented_);
}

void TMainForm::Feed(const InputEvent& e) {
    // During a play the window's input waits for the next step: the game takes it there, where
    // --input and a record put it too, so a replay meets every event at the same point of the
    // game (a room change between two steps, say, clears the button and the key).
    if (!State.Play.Running || State.Play.Paused || !TheRunThread) {
        Apply(e);
        return;
    }
    if (replaying_) return;
    // Only the last position before a step matters.
    if (e.What == InputEvent::Kind::MouseMove && !pending_.empty() &&
        pending_.back().What == InputEvent::Kind::MouseMove)
        pending_.back() = e;
    else
        pending_.push_back(e);
}

void TMainForm::Enter(const InputEvent& e) {
    if (recorder_) recorder_->Event(e);
    Apply(e);
}

void TMainForm::Apply(const InputEvent& e) {
    switch (e.What) {
        case InputEvent::Kind::KeyDown:
            FormKeyDown(e.Code);
            break;
        case InputEvent::Kind::KeyUp:
            FormKeyUp(e.Code);
            break;
        case InputEvent::Kind::MouseDown:
            RoomMouseDown(e.Code, e.X, e.Y);
            break;
        case InputEvent::Kind::MouseUp:
            RoomMouseUp(e.Code, e.X, e.Y);
            break;
        case InputEvent::Kind::MouseMove:
            RoomMouseMove(e.X, e.Y);
            break;
        case InputEvent::Kind::Close:
            scriptedClose_ = true;
            close();
            scriptedClose_ = false;
            break;
    }
}

void TMainForm::BeforeStep() {
    const int step = stepsDone_ + 1;
    auto [first, last] = input_.equal_range(step);
    for (auto it = first; it != last; ++it) Enter(it->second);
    std::vector<InputEvent> live;
    live.swap(pending_);
    for (InputEvent& e : live) {
        e.Step = step;
        Enter(e);
    }
    // A click quicker than a step (a touchpad tap) would otherwise never reach the game.
    if (unseenPress_ != 0 && State.Input.MouseButton == 0) {
        State.Input.MouseButton = unseenPress_;
        releaseAfterStep_ = true;
    }
    unseenPress_ = 0;
}

void TMainForm::AfterStep() {
    if (releaseAfterStep_) State.Input.MouseButton = 0;
    releaseAfterStep_ = false;
    ++stepsDone_;
    if (stepLimit_ > 0 && stepsDone_ == stepLimit_) {
        if (recorder_) recorder_->Steps(stepsDone_);
        scriptedClose_ = true;
        close();
        scriptedClose_ = false;
    }
}

void TMainForm::FinishRecord() {
    if (!recorder_ || closedAfterSteps_ < 0) return;
    // The run thread may or may not have begun the next step when the window closed: a step
    // that ran after the close is replayed as a close before it, else the play stops here.
    if (stepsDone_ > closedAfterSteps_)
        recorder_->Event({.Step = closedAfterSteps_ + 1, .What = InputEvent::Kind::Close});
    else
        recorder_->Steps(stepsDone_);
}

void TMainForm::SaveScreenshot() {
    screenshotOk_ = State.Room.RoomBitmap->SavePng(screenshotPath_);
}
