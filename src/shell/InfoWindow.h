// The game information window: the game's help.rtf in a read-only rich-text editor.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class QButtonGroup;
class QColorDialog;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTextEdit;
class QToolBar;
class QToolButton;

// Built as a small rich-text editor whose tool bar the player hides whenever it shows it.
// GUI thread only.
class THelpForm : public QWidget {
    Q_OBJECT
public:
    explicit THelpForm(QWidget* parent = nullptr);

    // Loads the game folder's help.rtf (rich text, else plain text; no file: empty).
    // GameError "Failed to Load Stream" when it cannot be read at all.
    void LoadHelpText();
    // Shows help.rtf's bytes as LoadHelpText does; none: no file, an empty text.
    void SetHelpText(const std::optional<std::string>& bytes);
    // Read-only, without tool bar, not modal; brought forward when already shown. Opened
    // beside the game window when the screen has room, else over its centre.
    void ShowGameInfo();
    // The window the information window is placed by and gives the keyboard back to when it
    // closes.
    void SetGameWindow(QWidget* window);
    // Where a window of size opens by game (both frame rectangles) on screen.
    static QPoint PlaceBy(const QRect& game, const QSize& size, const QRect& screen);
    std::string Caption() const;  // Windows-1252
    // The information text as the window shows it, without its formatting, in UTF-8.
    std::string PlainText() const;

    void SelectionChange();
    void RichEditChange();
    void PrintBtnClick();
    void EditUndo();
    void EditCut();
    void EditCopy();
    void EditPaste();
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void ColorButtonClick();
    void FontNameChange();
    void FontSizeStrChange();
    void AlignButtonClick(int tag);
    void BulletsButtonClick();

    QTextEdit* Editor;
    QToolBar* ToolBar;
    QToolButton* PrintBtn;
    QToolButton* UndoButton;
    QToolButton* CutButton;
    QToolButton* CopyButton;
    QToolButton* PasteButton;
    QComboBox* FontName;
    QLineEdit* FontSizeStr;
    QSpinBox* FontSize;
    QToolButton* BoldButton;
    QToolButton* ItalicButton;
    QToolButton* UnderlineButton;
    QToolButton* ColorButton;
    QToolButton* LeftAlign;
    QToolButton* CenterAlign;
    QToolButton* RightAlign;
    QButtonGroup* AlignGroup;
    QToolButton* BulletsButton;
    QColorDialog* ColorDialog1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;      // FormShow
    void resizeEvent(QResizeEvent* event) override;  // FormResize
    void keyPressEvent(QKeyEvent* event) override;   // Escape closes
    void hideEvent(QHideEvent* event) override;

private:
    void SetFormattingRect();
    void CreateToolBar();
    void CreateEditor();
    void ConnectHandlers();
    QToolButton* AddButton(const QString& text, const QString& hint, bool checkable);
    bool Updating = false;
    QPointer<QWidget> gameWindow_;
};

// The game's information window as the game window uses it: the text read and checked at the
// load, the window (an editor with its tool bar, several megabytes of code and data that most
// plays never use) made when first needed. Its isVisible and close are the window's.
// GUI thread only.
class GameInfo {
public:
    // As THelpForm::LoadHelpText, keeping the bytes until the window is made.
    void LoadHelpText();
    void ShowGameInfo();
    void SetGameWindow(QWidget* window);
    bool isVisible() const;
    void close();
    std::string Caption() const;  // Windows-1252
    std::string PlainText();      // as THelpForm::PlainText
    THelpForm& Form();            // made now when it was not yet

private:
    std::optional<std::string> text_;
    QPointer<QWidget> gameWindow_;
    std::unique_ptr<THelpForm> form_;
};
