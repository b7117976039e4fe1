// Tests of the game information window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

#include "platform/TextFile.h"
#include "shell/InfoWindow.h"
#include "state/GameState.h"
#include "support/GameFixture.h"
#include "support/QtApp.h"
#include "support/TextInk.h"

namespace {

// Drives a real help form against a temporary game folder. A test writes help.rtf, has the form
// load it, and then reads back the editor's document, the window's state and the GameChanged flag
// in State.Loaded. Loading sets that flag, so tests that look for unwanted edits clear it after
// the load. Later tests go through GameInfo, which can load the text without a form and makes the
// form when it is first shown.
class HelpUnitTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Qt needs its application object before the first widget is made, so the form comes last.
        EnsureQtApplication();
        UseFolder();
        Form = std::make_unique<THelpForm>();
    }
    void TearDown() override {
        // The form goes before the fixture whose folder and state it works with.
        Form.reset();
        GameFixture::TearDown();
    }
    QString Text() const { return Form->Editor->document()->toPlainText(); }
    std::unique_ptr<THelpForm> Form;
};

TEST_F(HelpUnitTest, CaptionNamesTheGameOnceShown) {
    EXPECT_EQ(Form->Caption(), "Game Help");
    // Set by hand, as no game is loaded here; the caption takes the name up when the window is
    // shown.
    State.Loaded.GameName = "Space";
    Form->ShowGameInfo();
    EXPECT_EQ(Form->Caption(), "Help for Space");
}

TEST_F(HelpUnitTest, ShownReadOnlyWithoutToolBarInOneWindow) {
    EXPECT_EQ(Form->size(), QSize(647, 453));
    // The editor is made writable and only the showing locks it, so the later check proves that
    // ShowGameInfo did it.
    EXPECT_FALSE(Form->Editor->isReadOnly());
    Form->ShowGameInfo();
    Form->ShowGameInfo();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->Editor->isReadOnly());
    EXPECT_TRUE(Form->ToolBar->isHidden());
    int shown = 0;
    // The cast gives null for top-level widgets of other kinds, so only visible help forms are
    // counted.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<THelpForm*>(w) && w->isVisible()) ++shown;
    EXPECT_EQ(shown, 1);
}

TEST_F(HelpUnitTest, NoHelpFileGivesAnEmptyText) {
    // Old text is loaded first, so that the empty document below is the work of the second load
    // and not the state of a new editor.
    Game.Write("help.rtf", "old");
    Form->LoadHelpText();
    ASSERT_EQ(Text(), "old");
    std::filesystem::remove(Game.Folder() + "/help.rtf");
    Form->LoadHelpText();
    EXPECT_TRUE(Form->Editor->document()->isEmpty());
    Form->ShowGameInfo();
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(HelpUnitTest, LoadsRichTextAndFallsBackToPlainText) {
    // The same accented letter comes once as the RTF escape \'e9 and once as the raw byte 0xe9,
    // and both must become U+00E9. Text without the RTF header is taken as plain text and has no
    // bold.
    struct {
        const char* File;
        QString Text;
        bool Bold;
    } cases[] = {
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\b Rules\\b0\\par Caf\\'e9}",
         QString("Rules\nCaf") + QChar(0xE9), true},
        {"Just text\nCaf\xe9", QString("Just text\nCaf") + QChar(0xE9), false},
    };
    for (const auto& c : cases) {
        // Written with other capitals than in the other tests; the load must still find it.
        Game.Write("Help.RTF", c.File);
        State.Loaded.GameChanged = false;
        Form->LoadHelpText();
        EXPECT_EQ(Text(), c.Text) << c.File;
        QTextCursor start(Form->Editor->document());
        // A cursor's character format is that of the character before it, so it has to step over
        // the first letter to report on it.
        start.movePosition(QTextCursor::NextCharacter);
        EXPECT_EQ(start.charFormat().font().bold(), c.Bold) << c.File;
        EXPECT_FALSE(Form->Editor->document()->isUndoAvailable());
        EXPECT_TRUE(State.Loaded.GameChanged);  // the game load clears it afterwards
    }
}

TEST_F(HelpUnitTest, TextKeepsSixPixelsFromTheSidesWithoutCountingAsAnEdit) {
    Game.Write("help.rtf", "x");
    Form->LoadHelpText();
    // The load has set the flag; cleared here, it shows whether the resizing and the showing count
    // as an edit.
    State.Loaded.GameChanged = false;
    Form->resize(300, 200);
    Form->ShowGameInfo();
    // The margins belong to the document's root frame. Changing its format changes the document,
    // which could otherwise be undone like typing, hence the check of the undo button.
    QTextFrameFormat frame = Form->Editor->document()->rootFrame()->frameFormat();
    EXPECT_EQ(frame.leftMargin(), 6);
    EXPECT_EQ(frame.rightMargin(), 6);
    EXPECT_EQ(frame.topMargin(), 0);
    EXPECT_FALSE(State.Loaded.GameChanged);
    EXPECT_FALSE(Form->UndoButton->isEnabled());
}

// The alignment buttons carry the paragraph alignment values as tags: 0 left, 1 right,
// 2 centre; the tool bar follows the paragraph the caret is in.
TEST_F(HelpUnitTest, AlignmentButtonsSetAndFollowTheParagraph) {
    Game.Write("help.rtf", "one line");
    Form->LoadHelpText();
    struct Case {
        int Tag;
        Qt::Alignment Align;
        QToolButton* Down;
    };
    // Left comes last because a new paragraph is left-aligned already: only after right and centre
    // does its click have something to change.
    const Case cases[] = {{1, Qt::AlignRight, Form->RightAlign},
                          {2, Qt::AlignHCenter, Form->CenterAlign},
                          {0, Qt::AlignLeft, Form->LeftAlign}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tag);
        Form->AlignButtonClick(c.Tag);
        EXPECT_EQ(Form->Editor->alignment() & Qt::AlignHorizontal_Mask, c.Align);
        // Called directly to make the buttons follow the caret's paragraph, which is what is
        // checked next.
        Form->SelectionChange();
        EXPECT_TRUE(c.Down->isChecked());
    }
}

// The window lays rich text's lengths out at its own resolution, plain text's tabs too.
TEST_F(HelpUnitTest, TabStopsLieAtTheWindowsResolution) {
    const double halfInch = Form->Editor->logicalDpiX() / 2.0;
    struct {
        const char* File;
        QString Line;
        // RTF counts 1440 twips to the inch: \tx2880 is two inches, or 4 halves, and \deftab1440
        // one inch, or 2. Plain text gets tabs of one half inch.
        double HalfInches;
    } cases[] = {
        {"{\\rtf1\\pard X\\par\\pard\\tx2880 X\\tab X\\par}", "X\tX", 4},
        {"{\\rtf1\\deftab1440 X\\par X\\tab X\\par}", "X\tX", 2},
        {"X\nX\tX", "X\tX", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        Game.Write("help.rtf", c.File);
        Form->LoadHelpText();
        Form->ShowGameInfo();
        QApplication::processEvents();
        const QImage shot = Form->Editor->viewport()->grab().toImage();
        const QTextDocument& document = *Form->Editor->document();
        // The lone X marks where text starts. Measuring the X after the tab from it cancels out
        // the margin and the blank edge of the letter itself.
        const auto margin = InkRuns(shot, BlockRect(BlockWithText(document, "X")));
        const auto line = InkRuns(shot, BlockRect(BlockWithText(document, c.Line)));
        ASSERT_FALSE(margin.empty());
        ASSERT_GE(line.size(), 2u);
        // The second run of ink is the X after the tab; three pixels are allowed for rounding and
        // for how the letter is drawn.
        EXPECT_NEAR(line[1].Left - margin[0].Left, c.HalfInches * halfInch, 3);
    }
}

// --info-text prints what the window shows: cells stay apart as tabs, rows as lines.
TEST_F(HelpUnitTest, PlainTextKeepsTableCellsApart) {
    // The non-breaking space \~ comes out as an ordinary blank, and \line breaks the line inside
    // its cell. Each cell ends in a tab, the last one too, which is why "20" is followed by a tab
    // before the line ends.
    Game.Write("help.rtf",
               "{\\rtf1 Scores\\par\\trowd\\cellx1440\\cellx2880\\pard\\intbl Ann\\~Lee\\cell "
               "10\\line 20\\cell\\row\\pard after}");
    Form->LoadHelpText();
    EXPECT_EQ(Form->PlainText(), "Scores\nAnn Lee\t10\n20\t\nafter");
}

TEST_F(HelpUnitTest, UnreadableHelpFileIsALoadError) {
    std::string path = Game.Folder() + "/help.rtf";
    Game.Write("help.rtf", "");
    // Grows the empty file to 40 MB without writing the data, which is more than the load accepts.
    std::filesystem::resize_file(path, 40 * 1024 * 1024);
    EXPECT_THROW(Form->LoadHelpText(), GameError);
    std::filesystem::remove(path);
    // Opening a pipe for reading normally waits until someone writes to it, so the load has to
    // refuse it without waiting. The large file was removed first because mkfifo fails on a name
    // that exists.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_THROW(Form->LoadHelpText(), GameError);
}

// Beside the game window when the screen has room on its right or left, else over its
// centre; always on the screen.
TEST(HelpPlacement, BesideTheGameWhenThereIsRoomElseOverItsCentre) {
    const QRect screen(0, 0, 1280, 1024);
    const QSize help(647, 453);
    struct Case {
        const char* Name;
        QRect Game;
        QPoint At;
    };
    // The gap beside the game is 8 pixels: 10 + 480 + 8 = 498 on the right, 700 - 8 - 647 = 45 on
    // the left. The top follows the game's unless that leaves the screen: 1024 - 453 = 571. Over
    // the centre, 300 + (640 - 647) / 2 and 100 + (480 - 453) / 2 give 296 and 113 once rounded
    // down; a top above the screen becomes 0.
    const Case cases[] = {
        {"room on the right", {10, 20, 480, 480}, {498, 20}},
        {"room on the left only", {700, 20, 480, 480}, {45, 20}},
        {"beside, kept above the screen's bottom", {10, 800, 480, 200}, {498, 571}},
        {"no room beside: over the centre", {300, 100, 640, 480}, {296, 113}},
        {"over the centre, kept on the screen", {320, 0, 640, 200}, {316, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(THelpForm::PlaceBy(c.Game, help, screen), c.At) << c.Name;
    // Kept on a second screen, right of the first.
    EXPECT_EQ(THelpForm::PlaceBy({1900, 0, 100, 100}, help, {1280, 0, 800, 600}), QPoint(1433, 0));
}

TEST_F(HelpUnitTest, EscapeClosesAndGivesTheKeysBackToTheGame) {
    QWidget game;
    game.resize(200, 150);
    game.show();
    game.activateWindow();
    Form->SetGameWindow(&game);
    Form->ShowGameInfo();
    const QRect screen = game.screen()->availableGeometry();
    // The form's own frame size goes in, title bar and borders included; the arithmetic of PlaceBy
    // has its own test above.
    EXPECT_EQ(Form->pos(),
              THelpForm::PlaceBy(game.frameGeometry(), Form->frameGeometry().size(), screen));
    QApplication::processEvents();

    auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // Sent to the editor, where the keys go while the window is open, so the form must notice
        // Escape although it is not the first to get it.
        QApplication::sendEvent(Form->Editor, &event);
        QApplication::processEvents();
    };
    press(Qt::Key_A);
    press(Qt::Key_PageDown);
    EXPECT_TRUE(Form->isVisible()) << "only Escape closes the window";
    press(Qt::Key_Escape);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &game);
}

// The window the game window uses: made when first shown, with the text read at the load.
class GameInfoTest : public GameFixture {
protected:
    // No form is made here, since the tests count how many there are.
    void SetUp() override {
        GameFixture::SetUp();
        EnsureQtApplication();
        UseFolder();
    }
    // Counts hidden forms as well, so a form made too early is noticed even if it was never shown.
    static int Forms() {
        int forms = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<THelpForm*>(w)) ++forms;
        return forms;
    }
};

TEST_F(GameInfoTest, TheLoadReadsTheTextAndTheWindowComesWithItsFirstShowing) {
    Game.Write("help.rtf", "{\\rtf1 Rules\\par Play}");
    GameInfo info;
    info.LoadHelpText();
    EXPECT_EQ(Forms(), 0);
    EXPECT_FALSE(info.isVisible());
    EXPECT_EQ(info.Caption(), "Game Help");
    // Closing must do no harm while there is no form yet.
    info.close();
    // What is shown is what the load read, whatever happens to the file afterwards.
    Game.Write("help.rtf", "changed");
    State.Loaded.GameChanged = false;
    info.ShowGameInfo();
    EXPECT_EQ(Forms(), 1);
    EXPECT_TRUE(info.isVisible());
    EXPECT_EQ(info.Caption(), "Help for " + State.Loaded.GameName);
    EXPECT_EQ(info.Form().Editor->document()->toPlainText(), "Rules\nPlay");
    EXPECT_FALSE(info.Form().Editor->document()->isUndoAvailable());
    EXPECT_FALSE(State.Loaded.GameChanged) << "making the window is no edit";
    info.close();
    EXPECT_FALSE(info.isVisible());
    // A load after the window was made puts the new text into it.
    info.LoadHelpText();
    EXPECT_EQ(info.PlainText(), "changed");
    EXPECT_EQ(Forms(), 1);
}

TEST_F(GameInfoTest, PlainTextWithoutShowingAndWithoutAFile) {
    // PlainText gives UTF-8, so the one byte e9 of the file comes back as the two bytes c3 a9.
    struct {
        const char* File;  // none: no help.rtf
        std::string Text;
    } cases[] = {
        {"{\\rtf1 Caf\\'e9}", "Caf\xc3\xa9"},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        // Takes away the file of the case before; removing a file that is not there is no error.
        std::filesystem::remove(Game.Folder() + "/help.rtf");
        if (c.File) Game.Write("help.rtf", c.File);
        GameInfo info;
        info.LoadHelpText();
        EXPECT_EQ(info.PlainText(), c.Text);
        EXPECT_FALSE(info.isVisible());
    }
}

TEST_F(GameInfoTest, AnUnreadableHelpFileFailsTheLoadWithoutAWindow) {
    const std::string path = Game.Folder() + "/help.rtf";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    GameInfo info;
    // Caught by hand rather than with EXPECT_THROW, because the message is checked too.
    try {
        info.LoadHelpText();
        ADD_FAILURE() << "a pipe is no help text";
    } catch (const GameError& e) {
        EXPECT_NE(std::string(e.what()).find("Failed to Load Stream"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Forms(), 0);
}

}  // namespace
