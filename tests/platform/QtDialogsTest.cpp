// The Qt dialogs: captions, icons, buttons and what each answer gives.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "platform/QtDialogs.h"
#include "support/QtApp.h"

namespace {

// Acts on the modal dialog as soon as it is open (polling, so a dialog that is slow to
// show is still found).
void WhenOpen(std::function<void(QWidget&)> act, int triesLeft = 500) {
    // The look is queued as a 5 ms single-shot timer and returns at once, so WhenOpen must be
    // called before the code that opens the dialog: that call blocks, and the timers then fire
    // inside the dialog's own event loop. Each miss queues a new timer with one try fewer; 500
    // tries come to about 2.5 seconds, after which act is not called.
    QTimer::singleShot(5, [act, triesLeft] {
        if (QWidget* w = QApplication::activeModalWidget())
            act(*w);
        else if (triesLeft > 0)
            WhenOpen(act, triesLeft - 1);
    });
}

struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
};

// Records the message box and presses button (NoButton: Escape).
void Answer(Seen& seen, QMessageBox::StandardButton button) {
    // This runs long after Answer has returned, so button is captured by value, while seen is a
    // reference and must outlive the dialog call.
    WhenOpen([&seen, button](QWidget& w) {
        // The cast to a reference throws std::bad_cast if the open dialog is not a message box.
        auto& box = dynamic_cast<QMessageBox&>(w);
        // The properties are copied while the box is still open, because the lines below end it
        // and the tests compare only after the dialog call has returned.
        seen = {box.windowTitle(), box.text(), box.icon(), box.standardButtons(), box.textFormat()};
        if (button == QMessageBox::NoButton)
            box.reject();
        else
            box.button(button)->click();
    });
}

class QtDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A widget cannot be built without a QApplication, so this comes first.
        EnsureQtApplication();
        // The application name is global to the process; TearDown puts the old one back for the
        // tests that follow.
        oldName_ = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName("Kessary");
    }
    void TearDown() override { QCoreApplication::setApplicationName(oldName_); }
    QtDialogs dialogs;

private:
    QString oldName_;
};

TEST_F(QtDialogsTest, MessageIsAPlainBoxUnderTheApplicationTitle) {
    // With an empty caption the title has to fall back to the application name that SetUp set;
    // "Note" has to appear as given.
    for (const std::string caption : {"", "Note"}) {
        Seen seen;
        Answer(seen, QMessageBox::Ok);
        // \xe9 is é as a single Windows-1252 byte, so the check against the UTF-8 literal below
        // proves that the text was converted on its way to the box.
        dialogs.Message("Caf\xe9\n<b>two</b>", caption);
        EXPECT_EQ(seen.title, caption.empty() ? "Kessary" : "Note");
        EXPECT_EQ(seen.text, QString::fromUtf8("Café\n<b>two</b>"));
        EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
        EXPECT_EQ(seen.buttons, QMessageBox::Ok);
        EXPECT_EQ(seen.format, Qt::PlainText) << "a game's text is never markup";
    }
}

TEST_F(QtDialogsTest, ErrorReportOffersAbortAndIgnoreOrAbortAlone) {
    struct Case {
        bool fatal;
        QMessageBox::StandardButton press;
        bool abort;
    };
    const Case cases[] = {
        {false, QMessageBox::Abort, true},
        {false, QMessageBox::Ignore, false},
        {false, QMessageBox::NoButton, false},  // closing the report lets the game go on
        {true, QMessageBox::Abort, true},
    };
    // ErrorReport returns true when the game is to stop, which is what c.abort holds for each
    // button.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fatal) + " " + std::to_string(c.press));
        Seen seen;
        Answer(seen, c.press);
        const std::string text = c.fatal ? "FATAL ERROR: Unexisting room number: 9" : "ERROR: x";
        EXPECT_EQ(dialogs.ErrorReport(text, c.fatal), c.abort);
        EXPECT_EQ(seen.title, "Error");
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_EQ(seen.text, QString::fromStdString(text));
        // The lone Abort is wrapped in StandardButtons so that both arms of the conditional have
        // the flags type that Abort | Ignore yields.
        EXPECT_EQ(seen.buttons, c.fatal ? QMessageBox::StandardButtons(QMessageBox::Abort)
                                        : QMessageBox::Abort | QMessageBox::Ignore);
    }
}

TEST_F(QtDialogsTest, QuestionIsYesOrNo) {
    // NoButton makes Answer reject the box, and that has to count as No.
    for (auto [press, yes] : {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false},
                              std::pair{QMessageBox::NoButton, false}}) {
        Seen seen;
        Answer(seen, press);
        EXPECT_EQ(dialogs.Question("Again?"), yes);
        EXPECT_EQ(seen.title, "Confirm");
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    }
}

TEST_F(QtDialogsTest, InputBoxGivesTheTypedTextInWindows1252) {
    QString shownDefault, shownTitle;
    // The default text is read before setTextValue replaces it, otherwise "Zoë" would be recorded
    // as the default.
    WhenOpen([&](QWidget& w) {
        auto& box = dynamic_cast<QInputDialog&>(w);
        shownDefault = box.textValue();
        shownTitle = box.windowTitle();
        box.setTextValue(QString::fromUtf8("Zoë"));
        box.accept();
    });
    // value goes both ways: its Windows-1252 bytes are offered as the default, and OK overwrites
    // it with the typed text in the same encoding, ë becoming \xeb.
    std::string value = "Ren\xe9";
    EXPECT_TRUE(dialogs.Input("Name", "Your name?", value));
    EXPECT_EQ(value, "Zo\xeb");
    EXPECT_EQ(shownDefault, QString::fromUtf8("René"));
    EXPECT_EQ(shownTitle, "Name");

    // One WhenOpen serves one dialog, so the second Input needs its own.
    WhenOpen([&](QWidget& w) {
        shownTitle = w.windowTitle();
        dynamic_cast<QInputDialog&>(w).reject();
    });
    EXPECT_FALSE(dialogs.Input("", "Your name?", value));
    EXPECT_EQ(value, "Zo\xeb") << "Cancel leaves the value";
    EXPECT_EQ(shownTitle, "") << "only the plain message box falls back to the title";
}

TEST_F(QtDialogsTest, InputBoxWithNoCaptionShowsABlankTitle) {
    for (const std::string caption : {"", "Name"}) {
        QString widgetTitle, windowTitle;
        // Two titles are compared: the widget's property and that of the native window behind it.
        // windowHandle() is there to ask because the dialog is already on screen.
        WhenOpen([&](QWidget& w) {
            widgetTitle = w.windowTitle();
            windowTitle = w.windowHandle()->title();
            dynamic_cast<QInputDialog&>(w).reject();
        });
        std::string value;
        dialogs.Input(caption, "Your name?", value);
        if (caption.empty()) {
            EXPECT_EQ(widgetTitle, "");
            // The platform shows the application's name in place of an empty window title.
            EXPECT_FALSE(windowTitle.isEmpty());
            // Not empty yet empty once trimmed means that the title is made of white space.
            EXPECT_EQ(windowTitle.trimmed(), "");
        } else {
            EXPECT_EQ(widgetTitle, "Name");
            EXPECT_EQ(windowTitle, "Name");
        }
    }
}

}  // namespace
