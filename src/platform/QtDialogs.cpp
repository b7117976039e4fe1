// The dialogs a game opens, as Qt message boxes, input boxes and the high-score form.
#include "platform/QtDialogs.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QWindow>

#include "platform/ScoreForm.h"
#include "platform/Text.h"

namespace {

QString CaptionOrTitle(const std::string& caption) {
    return caption.empty() ? QCoreApplication::applicationName() : FromWin1252(caption);
}

// Qt puts the application's name on a window whose title is empty (X11 shows it); a blank
// title shows as empty. Only the native window gets it: the dialog's own title stays empty.
void ShowEmptyCaption(QWidget& dialog) {
    dialog.winId();  // makes the native window, which holds the shown title
    dialog.windowHandle()->setTitle(" ");
}

}  // namespace

void QtDialogs::Message(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, CaptionOrTitle(caption), FromWin1252(text),
                    QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::ErrorReport(const std::string& text, bool fatal) {
    QMessageBox box(QMessageBox::Critical, "Error", FromWin1252(text),
                    fatal ? QMessageBox::Abort : QMessageBox::Abort | QMessageBox::Ignore, parent_);
    box.setTextFormat(Qt::PlainText);
    // Closing the report lets the game go on, as Ignore does.
    if (!fatal) box.setEscapeButton(QMessageBox::Ignore);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Abort);
}

bool QtDialogs::Question(const std::string& text) {
    QMessageBox box(QMessageBox::Question, "Confirm", FromWin1252(text),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(QMessageBox::No);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

bool QtDialogs::Input(const std::string& caption, const std::string& prompt, std::string& value) {
    QInputDialog box(parent_);
    box.setWindowTitle(FromWin1252(caption));
    box.setLabelText(FromWin1252(prompt));
    box.setTextValue(FromWin1252(value));
    if (caption.empty()) ShowEmptyCaption(box);
    if (box.exec() != QDialog::Accepted) return false;
    value = ToWin1252(box.textValue());
    return true;
}

void QtDialogs::HighScores(HighScoreTable& table, int32_t, std::string& name) {
    RunScoreForm(table, name);
}
