// The game information window: the game's help.rtf in a read-only rich-text editor.
#include "shell/InfoWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "formats/RtfBuilder.h"
#include "formats/RtfReader.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "state/GameState.h"

namespace {

// A help text this big is not one; refuse it before reading it into memory.
constexpr size_t kMaxHelpBytes = 32 * 1024 * 1024;
constexpr int kTextMargin = 6;  // pixels left and right of the text
constexpr int kGap = 8;         // pixels between the game window and one beside it
// The window's title until it is first shown.
const char* const kUntitled = "Game Help";

// The edit and arrows of a size box: the edit is the separate FontSizeStr.
class UpDown : public QSpinBox {
public:
    explicit UpDown(QWidget* parent) : QSpinBox(parent) {}
    using QAbstractSpinBox::setLineEdit;
};

// Delphi-style "short|long" hints: the short part is the tool tip.
void SetHint(QWidget* widget, const QString& hint) {
    // "Cut|Delete selected item" has its bar at 3: the tool tip is "Cut", the status tip starts at
    // 4. Without a bar indexOf gives -1 and both get the whole hint.
    qsizetype bar = hint.indexOf('|');
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void AddGap(QToolBar* bar) {
    auto* gap = new QWidget(bar);
    // Blank space only, where addSeparator would draw a line.
    gap->setFixedWidth(4);
    bar->addWidget(gap);
}

// The paragraph buttons show their effect: lines set left, centred, right, or bulleted.
QIcon ParagraphIcon(int tag, bool bullets) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    const int widths[] = {14, 10, 14, 8};
    for (int row = 0; row < 4; ++row) {
        // The four rows lie at y = 2, 6, 10 and 14 of the 16-pixel square.
        int y = 2 + row * 4;
        if (bullets) {
            painter.drawRect(1, y - 1, 1, 1);
            painter.drawLine(5, y, 14, y);
            continue;
        }
        int w = widths[row];
        int x = tag == 0 ? 1 : tag == 1 ? 15 - w : (16 - w) / 2;
        painter.drawLine(x, y, x + w - 1, y);
    }
    return QIcon(pixmap);
}

QIcon ColorIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font("Arial");
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 16, 13), Qt::AlignCenter, "A");
    // The letter is kept to the top 13 rows, so that this stripe can fill the last three.
    painter.fillRect(2, 13, 12, 3, Qt::red);
    return QIcon(pixmap);
}

// The game folder's help.rtf whole; none when there is no such file.
std::optional<std::string> ReadHelpFile() {
    const std::string path = State.Loaded.Path("help.rtf");
    // A missing file is no error: the caller gets nullopt and shows an empty text. A file that is
    // there but cannot be read throws instead.
    if (path.empty() || !FileExists(path)) return std::nullopt;
    std::string bytes;
    // A pipe or device would block the load or never end.
    if (!IsRegularFile(path) || !ReadWholeFile(path, bytes, kMaxHelpBytes))
        throw GameError(path, "Failed to Load Stream");
    return bytes;
}

QString TextOfPlainFile(const std::string& bytes) {
    QString text = FromWin1252(bytes);
    // The pairs go first: were the lone returns replaced before them, each "\r\n" would become two
    // line ends. "a\r\nb\rc" gives three lines.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}

}  // namespace

// Qt::Window makes this a window of its own even when it has a parent. The tool bar and editor
// must exist before the layout, the connections and the margins, which all use them.
THelpForm::THelpForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("HelpForm");
    setWindowTitle(kUntitled);
    // Qt holds the resize event of a hidden widget back until it is shown. That matters here,
    // since resizeEvent uses Editor, which is not made yet.
    resize(647, 453);
    QFont formFont("MS Sans Serif");
    formFont.setPixelSize(11);
    setFont(formFont);
    CreateToolBar();
    CreateEditor();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Editor);

    // Connected only now, so that the starting values set while building the controls call no
    // handler.
    ConnectHandlers();
    SetFormattingRect();
}

// The tool bar of the rich-text editor, as the original laid it out.
void THelpForm::CreateToolBar() {
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setFixedHeight(28);
    ToolBar->setMovable(false);
    ToolBar->setContentsMargins(0, 0, 0, 0);

    PrintBtn = AddButton("Print", "Print the document", false);
    UndoButton = AddButton("Undo", "Undo|Undo the last action", false);
    // RichEditChange enables it once the document has something to undo.
    UndoButton->setEnabled(false);
    CutButton = AddButton("Cut", "Cut|Delete selected item", false);
    CopyButton = AddButton("Copy", "Copy|Copy selected item to clipboard", false);
    PasteButton = AddButton("Paste", "Paste|Paste contents of clipboard", false);
    AddGap(ToolBar);

    FontName = new QComboBox(ToolBar);
    FontName->setObjectName("FontName");
    FontName->setFixedWidth(145);
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    FontName->addItems(families);
    SetHint(FontName, "Font Name|Select font name");
    ToolBar->addWidget(FontName);
    AddGap(ToolBar);

    // Qt keeps setLineEdit protected; UpDown makes it public so that the box can take FontSizeStr
    // as its edit.
    auto* upDown = new UpDown(ToolBar);
    FontSizeStr = new QLineEdit(upDown);
    FontSizeStr->setObjectName("FontSizeStr");
    FontSizeStr->setReadOnly(true);
    SetHint(FontSizeStr, "Font Size|Select font size");
    upDown->setLineEdit(FontSizeStr);
    FontSize = upDown;
    FontSize->setObjectName("FontSize");
    // SelectionChange writes the size at the cursor here, so text of 120 points shows as 100.
    FontSize->setRange(1, 100);
    FontSize->setWrapping(false);
    FontSize->setValue(12);
    FontSize->setFixedWidth(40);
    ToolBar->addWidget(FontSize);
    AddGap(ToolBar);

    BoldButton = AddButton("B", "Bold", true);
    ItalicButton = AddButton("I", "Italic", true);
    UnderlineButton = AddButton("U", "Underline", true);
    ToolBar->addSeparator();
    ColorButton = AddButton("Color", "Color|Text Color", false);
    ColorButton->setIcon(ColorIcon());
    AddGap(ToolBar);
    LeftAlign = AddButton("Left", "Align Left", true);
    LeftAlign->setIcon(ParagraphIcon(0, false));
    CenterAlign = AddButton("Center", "Center", true);
    CenterAlign->setIcon(ParagraphIcon(2, false));
    RightAlign = AddButton("Right", "Align Right", true);
    RightAlign->setIcon(ParagraphIcon(1, false));
    AlignGroup = new QButtonGroup(this);
    AlignGroup->setExclusive(true);
    // The ids follow neither the order on the bar nor chance: they index kByTag in
    // AlignButtonClick and match the tags of ParagraphIcon. Change all three together.
    AlignGroup->addButton(LeftAlign, 0);
    AlignGroup->addButton(RightAlign, 1);
    AlignGroup->addButton(CenterAlign, 2);
    LeftAlign->setChecked(true);
    ToolBar->addSeparator();
    BulletsButton = AddButton("Bullets", "Bullets|Enter bullet mode", true);
    BulletsButton->setIcon(ParagraphIcon(0, true));

    QFont boldFont = BoldButton->font();
    boldFont.setBold(true);
    BoldButton->setFont(boldFont);
    QFont italicFont = ItalicButton->font();
    italicFont.setItalic(true);
    ItalicButton->setFont(italicFont);
    QFont underlineFont = UnderlineButton->font();
    underlineFont.setUnderline(true);
    UnderlineButton->setFont(underlineFont);
}

void THelpForm::CreateEditor() {
    Editor = new QTextEdit(this);
    Editor->setObjectName("Editor");
    Editor->setAcceptRichText(true);
    QFont editorFont("Arial");
    // 16 pixels are 12 points at 96 dots an inch, the value the size box starts with.
    editorFont.setPixelSize(16);
    Editor->setFont(editorFont);
    QPalette palette = Editor->palette();
    palette.setColor(QPalette::Text, Qt::black);
    Editor->setPalette(palette);
}

// The buttons report clicked and the font list activated, which only the user's actions raise.
// SelectionChange can therefore set them from the cursor's place without its changes coming back
// as edits.
void THelpForm::ConnectHandlers() {
    connect(Editor, &QTextEdit::textChanged, this, &THelpForm::RichEditChange);
    connect(Editor, &QTextEdit::cursorPositionChanged, this, &THelpForm::SelectionChange);
    connect(Editor, &QTextEdit::selectionChanged, this, &THelpForm::SelectionChange);
    connect(PrintBtn, &QToolButton::clicked, this, &THelpForm::PrintBtnClick);
    connect(UndoButton, &QToolButton::clicked, this, &THelpForm::EditUndo);
    connect(CutButton, &QToolButton::clicked, this, &THelpForm::EditCut);
    connect(CopyButton, &QToolButton::clicked, this, &THelpForm::EditCopy);
    connect(PasteButton, &QToolButton::clicked, this, &THelpForm::EditPaste);
    connect(BoldButton, &QToolButton::clicked, this, &THelpForm::BoldButtonClick);
    connect(ItalicButton, &QToolButton::clicked, this, &THelpForm::ItalicButtonClick);
    connect(UnderlineButton, &QToolButton::clicked, this, &THelpForm::UnderlineButtonClick);
    connect(ColorButton, &QToolButton::clicked, this, &THelpForm::ColorButtonClick);
    connect(FontName, &QComboBox::activated, this, &THelpForm::FontNameChange);
    connect(FontSizeStr, &QLineEdit::textChanged, this, &THelpForm::FontSizeStrChange);
    connect(AlignGroup, &QButtonGroup::idClicked, this, &THelpForm::AlignButtonClick);
    connect(BulletsButton, &QToolButton::clicked, this, &THelpForm::BulletsButtonClick);
}

// Needs ToolBar to exist. Buttons are appended, so the order of the calls is the order on the bar.
QToolButton* THelpForm::AddButton(const QString& text, const QString& hint, bool checkable) {
    auto* button = new QToolButton(ToolBar);
    button->setText(text);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    // Text stands in for the icons, as tight as the icon buttons would be.
    button->setFixedWidth(std::max(23, button->fontMetrics().horizontalAdvance(text) + 8));
    SetHint(button, hint);
    ToolBar->addWidget(button);
    return button;
}

void THelpForm::LoadHelpText() {
    // The file is read before the editor is touched: when ReadHelpFile throws, the text shown
    // before is still there.
    SetHelpText(ReadHelpFile());
}

// Replaces the whole text with these bytes, read as rich text or else as Windows-1252 plain text.
// Without a value the editor is left empty.
void THelpForm::SetHelpText(const std::optional<std::string>& bytes) {
    QTextDocument* document = Editor->document();
    // One change report for the whole load, not one per piece of text.
    QSignalBlocker blocker(Editor);
    // Switching undo off also drops the old history, so neither the load nor edits of the previous
    // text can be undone afterwards.
    document->setUndoRedoEnabled(false);
    Editor->clear();
    // Nothing of the last text's formatting may carry over to a plain text.
    Editor->setCurrentCharFormat(QTextCharFormat());
    // Plain text keeps the half-inch stops rich text has by default.
    Editor->setTabStopDistance(Editor->logicalDpiX() / 2.0);
    if (bytes) {
        QTextCursor cursor(document);
        if (!ReadRtf(*bytes, cursor, Editor->logicalDpiX()))
            document->setPlainText(TextOfPlainFile(*bytes));
    }
    // The margins belong to the document's root frame, so they are set again after the document
    // was emptied and refilled, while undo is still off.
    SetFormattingRect();
    document->setUndoRedoEnabled(true);
    Editor->moveCursor(QTextCursor::Start);
    // The editor's signals were held back during the load, so the two handlers are called by hand.
    // RichEditChange sets GameChanged: a caller for whom the load is no edit must put the flag
    // back, as GameInfo::Form does.
    blocker.unblock();
    RichEditChange();
    SelectionChange();
}

void THelpForm::ShowGameInfo() {
    ToolBar->hide();
    Editor->setReadOnly(true);
    // A window already open is only brought forward, not placed again, so it stays where the
    // player moved it.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // Left to itself the system may open it at the screen's corner, over the game.
    if (gameWindow_ && gameWindow_->isVisible()) {
        // The available geometry leaves out task bars and docks, so the window is not put beneath
        // them.
        const QRect screen = gameWindow_->screen()->availableGeometry();
        // A window never shown yet has no frame: its size stands for the frame's.
        move(PlaceBy(gameWindow_->frameGeometry(), frameGeometry().size(), screen));
    }
    show();
}

void THelpForm::SetGameWindow(QWidget* window) {
    gameWindow_ = window;
}

// Places a window of the given size right of the game if it fits with the gap, else left of it,
// else centred over it. On a screen 1920 wide, a game at x 100 and 640 wide ends at 739; a help
// window 647 wide needs 655 of the 1180 pixels left, and goes to x 748.
QPoint THelpForm::PlaceBy(const QRect& game, const QSize& size, const QRect& screen) {
    auto clamp = [](int at, int length, int from, int room) {
        // The lower bound is applied last, so a window larger than the screen starts at the
        // screen's left or top edge and overhangs on the far side. For length 2000 in room 1920
        // from 0, min gives at most -80 and max makes it 0.
        return std::max(from, std::min(at, from + room - length));
    };
    int x;
    int y = game.top();
    if (screen.right() - game.right() >= size.width() + kGap) {
        // QRect::right() is the last pixel inside the rectangle, hence the 1 before the gap.
        x = game.right() + 1 + kGap;
    } else if (game.left() - screen.left() >= size.width() + kGap) {
        // With the game at x 1000 and 640 wide only 280 pixels are free on the right, so the
        // window goes here: 1000 - 8 - 647 = 345.
        x = game.left() - kGap - size.width();
    } else {
        x = game.center().x() - size.width() / 2;
        y = game.center().y() - size.height() / 2;
    }
    return {clamp(x, size.width(), screen.left(), screen.width()),
            clamp(y, size.height(), screen.top(), screen.height())};
}

std::string THelpForm::PlainText() const {
    // As QTextDocument::toPlainText, but table cells stay apart as tabs.
    QString text = TextWithTabbedCells(*Editor->document());
    // A line break inside a paragraph is U+2028 in the document; callers get an ordinary newline,
    // and plain spaces for the unbreakable ones.
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::Nbsp, u' ');
    // This is UTF-8, whereas Caption gives Windows-1252.
    return text.toStdString();
}

std::string THelpForm::Caption() const {
    return ToWin1252(windowTitle());
}

void THelpForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Set at each showing, so the title follows the game loaded by then.
    setWindowTitle("Help for " + ShownNameText(State.Loaded.GameName));
    // The clipboard may have changed while the window was hidden, and no signal of the editor
    // tells of that; this brings the Paste button up to date.
    SelectionChange();
    Editor->setFocus();
}

void THelpForm::keyPressEvent(QKeyEvent* event) {
    // The editor has the focus, so the key arrives here after the editor has passed it up unused.
    // Closing hides the window, and hideEvent then hands the keys back to the game.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The game goes on while the window is open: once it closes the keys are the game's again.
void THelpForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A game window that is itself hidden is left alone.
    if (gameWindow_ && gameWindow_->isVisible()) {
        gameWindow_->raise();
        gameWindow_->activateWindow();
    }
}

void THelpForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SetFormattingRect();
}

// The text keeps 6 pixels clear of the editor's left and right edges. Setting the margins
// is not an edit: it must neither mark the game changed nor enter the undo history.
void THelpForm::SetFormattingRect() {
    // Nearly every formatting handler ends with a call to this, and so does each resize, so it
    // returns at once when the margins are right. That is more than speed: switching undo off
    // below empties the undo history, which must not happen after every edit.
    QTextFrame* root = Editor->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    if (format.leftMargin() == kTextMargin && format.rightMargin() == kTextMargin &&
        format.topMargin() == 0 && format.bottomMargin() == 0)
        return;
    format.setLeftMargin(kTextMargin);
    format.setRightMargin(kTextMargin);
    format.setTopMargin(0);
    format.setBottomMargin(0);
    // Without this the format change would reach RichEditChange as a text change and set
    // GameChanged.
    QSignalBlocker blocker(Editor);
    // SetHelpText calls this with undo already off, so the earlier state is put back rather than
    // undo simply switched on.
    bool undo = Editor->document()->isUndoRedoEnabled();
    Editor->document()->setUndoRedoEnabled(false);
    root->setFrameFormat(format);
    Editor->document()->setUndoRedoEnabled(undo);
}

// Makes the tool bar show the formatting at the cursor. It runs on each move of the cursor or
// selection, and by hand where the clipboard or the whole text changed.
void THelpForm::SelectionChange() {
    // While this is set the formatting handlers return at once, so showing a format does not apply
    // it to the text. The rollback restores the earlier value on leaving, also when calls nest.
    QScopedValueRollback<bool> updating(Updating, true);
    QTextCursor cursor = Editor->textCursor();
    QFont font = Editor->currentFont();
    BoldButton->setChecked(font.bold());
    ItalicButton->setChecked(font.italic());
    UnderlineButton->setChecked(font.underline());
    double points = font.pointSizeF();
    // A font set in pixels reports -1 points. Taking 96 dots an inch, the editor's own 16 pixels
    // give 16 * 72 / 96 = 12.
    if (points <= 0) points = font.pixelSize() * 72.0 / 96.0;
    FontSize->setValue(static_cast<int>(std::lround(points)));
    // A family that is not in the list gives -1, which leaves the box with no choice instead of a
    // wrong one.
    FontName->setCurrentIndex(FontName->findText(font.family()));
    BulletsButton->setChecked(cursor.currentList() != nullptr);
    // The mask drops the vertical flags, which would spoil the comparisons. Whatever is neither
    // right nor centred, justified text included, shows as left.
    Qt::Alignment align = cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (align == Qt::AlignRight)
        RightAlign->setChecked(true);
    else if (align == Qt::AlignHCenter)
        CenterAlign->setChecked(true);
    else
        LeftAlign->setChecked(true);
    // Tells by the selection alone whether there is something to copy; Cut follows the same
    // answer.
    CopyButton->setEnabled(cursor.hasSelection());
    CutButton->setEnabled(CopyButton->isEnabled());
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    PasteButton->setEnabled(clip && clip->hasText());
}

// Every text change that is not blocked counts as a change of the game, also the one SetHelpText
// reports after a load.
void THelpForm::RichEditChange() {
    State.Loaded.GameChanged = true;
    UndoButton->setEnabled(Editor->document()->isUndoAvailable());
}

void THelpForm::PrintBtnClick() {
    QPrinter printer;
    printer.setDocName("");
    // Without a usable printer nothing is printed and no message appears. No dialog asks for one
    // either: the default printer is taken.
    if (!printer.isValid()) return;
    Editor->document()->print(&printer);
}

void THelpForm::EditUndo() {
    Editor->undo();
}

void THelpForm::EditCut() {
    Editor->cut();
    SelectionChange();
}

void THelpForm::EditCopy() {
    Editor->copy();
    // Copying moves neither cursor nor selection, so the editor sends no signal that would refresh
    // the buttons; the call lets Paste become enabled.
    SelectionChange();
}

void THelpForm::EditPaste() {
    Editor->paste();
}

void THelpForm::BoldButtonClick() {
    if (Updating) return;
    QTextCharFormat format;
    // A checkable button has already flipped when clicked arrives, so isChecked is the state
    // wanted. The format holds the weight alone, and merging it leaves font, size and colour of
    // the selection as they are; without a selection it applies to what is typed next.
    format.setFontWeight(BoldButton->isChecked() ? QFont::Bold : QFont::Normal);
    Editor->mergeCurrentCharFormat(format);
    SetFormattingRect();
}

void THelpForm::ItalicButtonClick() {
    if (Updating) return;
    QTextCharFormat format;
    format.setFontItalic(ItalicButton->isChecked());
    Editor->mergeCurrentCharFormat(format);
    SetFormattingRect();
}

void THelpForm::UnderlineButtonClick() {
    if (Updating) return;
    QTextCharFormat format;
    format.setFontUnderline(UnderlineButton->isChecked());
    Editor->mergeCurrentCharFormat(format);
    SetFormattingRect();
}

void THelpForm::ColorButtonClick() {
    if (Updating) return;
    // Made when first asked for: a colour dialog costs several megabytes, held all the play.
    if (!ColorDialog1) {
        ColorDialog1 = new QColorDialog(this);
        ColorDialog1->setObjectName("ColorDialog1");
    }
    // The dialog opens on the colour at the cursor. exec returns only when it is closed, and
    // cancelling leaves the text as it was.
    ColorDialog1->setCurrentColor(Editor->textColor());
    if (ColorDialog1->exec() == QDialog::Accepted)
        Editor->setTextColor(ColorDialog1->currentColor());
    SetFormattingRect();
    Editor->setFocus();
}

void THelpForm::FontNameChange() {
    if (Updating) return;
    QTextCharFormat format;
    format.setFontFamilies(QStringList{FontName->currentText()});
    Editor->mergeCurrentCharFormat(format);
    // Choosing from the list took the focus; typing should go on in the text.
    Editor->setFocus();
    SetFormattingRect();
}

void THelpForm::FontSizeStrChange() {
    if (Updating) return;
    QTextCharFormat format;
    format.setFontPointSize(FontSize->value());
    Editor->mergeCurrentCharFormat(format);
    SetFormattingRect();
}

// tag is the id given in CreateToolBar and must be 0, 1 or 2, since it indexes the table directly.
void THelpForm::AlignButtonClick(int tag) {
    if (Updating) return;
    static const Qt::Alignment kByTag[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    Editor->setAlignment(kByTag[tag]);
    SetFormattingRect();
}

void THelpForm::BulletsButtonClick() {
    if (Updating) return;
    QTextCursor cursor = Editor->textCursor();
    if (BulletsButton->isChecked()) {
        // A paragraph already in a list stays in it; otherwise it becomes the first item of a new
        // one.
        if (!cursor.currentList()) cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList* list = cursor.currentList()) {
        QTextBlock block = cursor.block();
        list->remove(block);
        // Read after the removal, so that what is written back is the format of a paragraph
        // outside the list. Leaving the list does not take the indent away, hence the 0.
        QTextBlockFormat format = cursor.blockFormat();
        format.setIndent(0);
        cursor.setBlockFormat(format);
    }
    SetFormattingRect();
}

// Before the window exists only the file's bytes are kept, and Form puts them into the editor when
// it is first needed. With a window the text goes straight in.
void GameInfo::LoadHelpText() {
    // Cleared first, so that a read that throws leaves no text of the game before.
    text_.reset();
    if (form_)
        form_->LoadHelpText();
    else
        text_ = ReadHelpFile();
}

// Builds the window on first use and returns the same one afterwards. Callers that can answer
// without a window test form_ instead, so as not to build it.
THelpForm& GameInfo::Form() {
    if (!form_) {
        form_ = std::make_unique<THelpForm>();
        form_->SetGameWindow(gameWindow_);
        // The text was the load's: putting it into the window now is no edit of the game.
        const bool changed = State.Loaded.GameChanged;
        form_->SetHelpText(text_);
        State.Loaded.GameChanged = changed;
        // The editor holds the text now; the bytes are not needed twice.
        text_.reset();
    }
    return *form_;
}

void GameInfo::ShowGameInfo() {
    Form().ShowGameInfo();
}

void GameInfo::SetGameWindow(QWidget* window) {
    // Remembered as well as passed on, because the form may be built only later.
    gameWindow_ = window;
    if (form_) form_->SetGameWindow(window);
}

bool GameInfo::isVisible() const {
    return form_ && form_->isVisible();
}

void GameInfo::close() {
    if (form_) form_->close();
}

std::string GameInfo::Caption() const {
    // The title a window not yet shown would have, given without building one.
    return form_ ? form_->Caption() : kUntitled;
}

std::string GameInfo::PlainText() {
    // Unlike Caption this builds the window when there is none, as the rich text is turned into
    // plain text only through its editor.
    return Form().PlainText();
}
