// The modal high-score dialog.
#include "platform/ScoreForm.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include "platform/Text.h"

namespace {

// Shows five scores in a fixed-size modal dialog and collects a name for a new entry. The
// constructor builds the rows as labels with object names, by which ShowTable later finds them to
// fill in the caller's table. An edit box covers the name in the row that NewRank gives. Clearing
// changes that same table at once, and RunScoreForm reads the typed name once the dialog has
// closed.
constexpr int kRowTop[5] = {8, 32, 56, 80, 104};

QFont TableFont(const QFont& base) {
    QFont font(base);
    // Sized in pixels, not points, so the text keeps to the fixed pixel geometry whatever the
    // screen's DPI.
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

void SetTextColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, QRect place, Qt::Alignment align,
                  bool red) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align | Qt::AlignTop);
    label->setFont(TableFont(parent->font()));
    if (red) SetTextColor(label, QPalette::WindowText, Qt::red);
    return label;
}

}  // namespace

TScoreForm::TScoreForm(HighScoreTable& table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      table_(table) {
    setObjectName("ScoreForm");
    setWindowTitle("High Scores");
    setFixedSize(273, 182);
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setGeometry(8, 8, 257, 137);
    for (int n = 1; n <= 5; ++n) {
        int top = kRowTop[n - 1];
        MakeLabel(Panel1, QString("Score%1").arg(n), QRect(8, top, 57, 25), Qt::AlignRight, n == 1);
        MakeLabel(Panel1, QString("Name%1").arg(n), QRect(72, top, 177, 25), Qt::AlignLeft, n == 1);
    }

    NewName = new QLineEdit(Panel1);
    NewName->setObjectName("NewName");
    NewName->setFont(TableFont(font));
    // Hidden explicitly, since a child would otherwise appear with its parent; it stays so when
    // NewRank is outside 1 to 5.
    NewName->hide();
    if (table.NewRank >= 1 && table.NewRank <= 5) {
        QLabel* row = Panel1->findChild<QLabel*>(QString("Name%1").arg(table.NewRank));
        // Both are children of Panel1, so the label's y serves directly: rank 3 has its label at
        // 56 and the box from 52.
        NewName->setGeometry(72, row->y() - 4, 177, 28);
        SetTextColor(NewName, QPalette::Text, table.NewRank == 1 ? Qt::red : Qt::black);
        NewName->show();
    }

    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setGeometry(8, 152, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    ClearBtn = new QPushButton("Clear", this);
    ClearBtn->setObjectName("ClearBtn");
    ClearBtn->setGeometry(192, 152, 75, 25);
    connect(ClearBtn, &QPushButton::clicked, this, &TScoreForm::ClearBtnClick);

    ShowTable();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TScoreForm::ShowTable() {
    for (int n = 1; n <= 5; ++n) {
        // The result is not checked for null, so these names must match those the constructor
        // gives.
        Panel1->findChild<QLabel*>(QString("Score%1").arg(n))
            ->setText(QString::number(table_.Scores[n - 1]));
        Panel1->findChild<QLabel*>(QString("Name%1").arg(n))
            ->setText(FromWin1252(table_.Names[n - 1]));
    }
}

void TScoreForm::ClearBtnClick() {
    table_.SetDefaults();
    ShowTable();
    NewName->hide();
    // No rank means no new entry: RunScoreForm then returns an empty name, whatever was typed
    // before.
    table_.NewRank = -1;
}

std::string TScoreForm::TypedName() const {
    // Typing cannot make a line break, but pasting can; the row keeps the first line.
    QString name = NewName->text();
    qsizetype lineBreak = name.indexOf(QRegularExpression("[\\r\\n]"));
    // A pasted "Ann\r\nBob" has its first break at 3 and gives "Ann".
    return ToWin1252(lineBreak < 0 ? name : name.left(lineBreak));
}

void TScoreForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (table_.NewRank > 0) NewName->setFocus();
}

void RunScoreForm(HighScoreTable& table, std::string& name) {
    TScoreForm form(table);
    form.exec();
    // The result of exec is not consulted, so closing the window hands over the typed name just as
    // OK does.
    name = table.NewRank > 0 ? form.TypedName() : "";
}
