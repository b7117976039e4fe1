// Tests of the high-score dialog: its layout, the new entry's edit field and Clear.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/ScoreForm.h"
#include "support/QtApp.h"

namespace {

// Builds a small five-row score table and checks the form made from it in two ways. The layout
// tests construct a TScoreForm directly and read its widgets without showing it. The others go
// through RunWith, which opens the form modally with RunScoreForm while a queued function types
// and clicks, and then compare the returned name and the table, which the form can change. A
// QApplication has to exist first, so the tests start with EnsureQtApplication.
HighScoreTable Table(int32_t newRank) {
    HighScoreTable table;
    for (int i = 0; i < 5; ++i) {
        // The scores fall from 50 to 10 in steps of 10, so a row in the wrong place shows at once.
        table.Scores[i] = 50 - 10 * i;
        // Appended, not "P" + ...: that makes GCC 12 warn (-Wrestrict), a false positive.
        table.Names[i] = std::string("P").append(std::to_string(i + 1));
    }
    // A name in angle brackets would vanish if the label took it for markup, so the last row tests
    // that as well.
    table.Names[4] = "<nobody>";
    table.NewRank = newRank;
    // NewRank counts from 1, so rank 4 blanks Names[3]; -1 stands for no new entry and leaves the
    // names alone.
    if (newRank > 0) table.Names[newRank - 1] = "";
    return table;
}

// The labels are found by object name, such as Score1 or Name5. The result is null when there is
// none, so the layout test asserts both before using them.
QLabel* Label(const TScoreForm& form, const QString& name) {
    return form.Panel1->findChild<QLabel*>(name);
}

TEST(ScoreForm, ShowsTheTableInFixedRows) {
    EnsureQtApplication();
    HighScoreTable table = Table(-1);
    TScoreForm form(table);
    EXPECT_EQ(form.windowTitle(), "High Scores");
    EXPECT_EQ(form.size(), QSize(273, 182));
    EXPECT_EQ(form.Panel1->geometry(), QRect(8, 8, 257, 137));
    const int rows[] = {8, 32, 56, 80, 104};
    for (int n = 1; n <= 5; ++n) {
        QLabel* score = Label(form, QString("Score%1").arg(n));
        QLabel* name = Label(form, QString("Name%1").arg(n));
        ASSERT_TRUE(score && name);
        EXPECT_EQ(score->geometry(), QRect(8, rows[n - 1], 57, 25));
        EXPECT_EQ(name->geometry(), QRect(72, rows[n - 1], 177, 25));
        // Matches Table: n = 1 gives 50 and n = 5 gives 10.
        EXPECT_EQ(score->text(), QString::number(60 - 10 * n));
        EXPECT_TRUE(score->alignment() & Qt::AlignRight);
        EXPECT_TRUE(name->font().bold());
        EXPECT_EQ(name->font().pixelSize(), 16);
        // First place is drawn in red, the other rows in black.
        QColor expected = n == 1 ? QColor(Qt::red) : QColor(Qt::black);
        EXPECT_EQ(name->palette().color(QPalette::WindowText), expected) << n;
    }
    EXPECT_EQ(Label(form, "Name5")->text(), "<nobody>");
    // The form is never shown here, so isVisible() would be false for every child; isHidden()
    // tells whether the field itself was hidden.
    EXPECT_TRUE(form.NewName->isHidden());
    EXPECT_EQ(form.OKBtn->geometry(), QRect(8, 152, 75, 25));
    EXPECT_TRUE(form.OKBtn->isDefault());
    EXPECT_EQ(form.ClearBtn->geometry(), QRect(192, 152, 75, 25));
}

TEST(ScoreForm, NewNameCoversTheNewRow) {
    EnsureQtApplication();
    for (int rank : {1, 4}) {
        HighScoreTable table = Table(rank);
        TScoreForm form(table);
        EXPECT_FALSE(form.NewName->isHidden());
        // The field starts 4 pixels above its row and is 28 high, so it covers the 25-pixel label:
        // rank 4 gives 8 + 72 - 4 = 76 for the row at 80.
        EXPECT_EQ(form.NewName->geometry(), QRect(72, 8 + 24 * (rank - 1) - 4, 177, 28));
        QColor expected = rank == 1 ? QColor(Qt::red) : QColor(Qt::black);
        EXPECT_EQ(form.NewName->palette().color(QPalette::Text), expected);
    }
}

// Runs the dialog modally while act plays the player's part.
std::string RunWith(HighScoreTable& table, std::function<void(TScoreForm&)> act) {
    // Queued before RunScoreForm, which blocks until the form closes; the timer fires once the
    // form's event loop runs.
    QTimer::singleShot(0, [act] {
        auto* form = qobject_cast<TScoreForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        act(*form);
    });
    // A marker: if the form wrote no name, this text would come back and fail the caller's check.
    std::string name = "unchanged";
    RunScoreForm(table, name);
    return name;
}

TEST(ScoreForm, TypedNameComesBackInWindows1252) {
    EnsureQtApplication();
    HighScoreTable table = Table(2);
    std::string name = RunWith(table, [](TScoreForm& form) {
        EXPECT_EQ(form.focusWidget(), form.NewName);
        // U+00EB is ë, which is the single byte \xeb in Windows-1252.
        form.NewName->setText(QString("Zo") + QChar(0xEB) + " K");
        form.OKBtn->click();
    });
    EXPECT_EQ(name, "Zo\xeb K");
    EXPECT_EQ(table.NewRank, 2);
}

// A name is one row of the scores file: a pasted line break would split the table.
TEST(ScoreForm, TypedNameEndsAtAPastedLineBreak) {
    EnsureQtApplication();
    // Line feed, both together, and carriage return alone: each must end the name after "Ann".
    for (const char* pasted : {"Ann\nBob", "Ann\r\nBob", "Ann\rBob"}) {
        HighScoreTable table = Table(1);
        std::string name = RunWith(table, [pasted](TScoreForm& form) {
            form.NewName->setText(pasted);
            form.OKBtn->click();
        });
        EXPECT_EQ(name, "Ann") << pasted;
    }
}

TEST(ScoreForm, ClearDropsTheNewEntryAndEmptiesTheTable) {
    EnsureQtApplication();
    HighScoreTable table = Table(3);
    std::string name = RunWith(table, [](TScoreForm& form) {
        // Typed first, so that the empty name at the end shows that Clear discards it.
        form.NewName->setText("typed");
        form.ClearBtn->click();
        EXPECT_TRUE(form.NewName->isHidden());
        EXPECT_EQ(Label(form, "Score1")->text(), "0");
        EXPECT_EQ(Label(form, "Name3")->text(), "<nobody>");
        // Clear leaves the form open, which is why the checks above can still read its labels; the
        // dialog has to be closed here for RunScoreForm to return.
        form.reject();
    });
    EXPECT_EQ(name, "");
    EXPECT_EQ(table.NewRank, -1);
    // The caller's own table has to be emptied, not just the labels.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(table.Scores[i], 0);
        EXPECT_EQ(table.Names[i], "<nobody>");
    }
}

}  // namespace
