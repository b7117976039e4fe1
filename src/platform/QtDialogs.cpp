// The dialogs a game opens, as Qt message boxes, input boxes and the high-score form.
#include "platform/QtDialogs.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/ScoreForm.h"
#include "platform/Text.h"

namespace {

QString CaptionOrTitle(const std::string& caption) {
    return caption.empty() ? QCoreApplication::applicationName() : FromWin1252(caption);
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
    bool ok = false;
    QString answer = QInputDialog::getText(parent_, FromWin1252(caption), FromWin1252(prompt),
                                           QLineEdit::Normal, FromWin1252(value), &ok);
    if (ok) value = ToWin1252(answer);
    return ok;
}

void QtDialogs::HighScores(HighScoreTable& table, int32_t, std::string& name) {
    RunScoreForm(table, name);
}
