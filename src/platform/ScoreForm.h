// The modal high-score dialog.
#pragma once

#include <QDialog>
#include <string>

#include "platform/Services.h"

class QFrame;
class QLineEdit;
class QPushButton;

// Shows a table ranked by the caller: when table.NewRank is a row, NewName lies over that
// row's name for the player to type into.
class TScoreForm : public QDialog {
    Q_OBJECT
public:
    explicit TScoreForm(HighScoreTable& table, QWidget* parent = nullptr);

    void ShowTable();
    void ClearBtnClick();
    // The name typed for the new entry (Windows-1252).
    std::string TypedName() const;

    QFrame* Panel1;
    QLineEdit* NewName;
    QPushButton* OKBtn;
    QPushButton* ClearBtn;

protected:
    void showEvent(QShowEvent* event) override;  // FormShow

private:
    HighScoreTable& table_;
};

// Runs the dialog modally. On return table and name are as the dialog left them.
void RunScoreForm(HighScoreTable& table, std::string& name);
