// The game information window: the game's help.rtf in a read-only rich-text editor.
#pragma once

#include <QWidget>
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
    // Read-only, without tool bar, not modal; brought forward when already shown.
    void ShowGameInfo();
    std::string Caption() const;  // Windows-1252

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
    QColorDialog* ColorDialog1;

protected:
    void showEvent(QShowEvent* event) override;      // FormShow
    void resizeEvent(QResizeEvent* event) override;  // FormResize

private:
    void SetFormattingRect();
    QToolButton* AddButton(const QString& text, const QString& hint, bool checkable);
    bool Updating = false;
};
