// The chooser: which folders it offers, what it shows of each, and how a game is picked.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <filesystem>

#include "platform/Bitmap.h"
#include "shell/Chooser.h"
#include "state/GameLoader.h"
#include "state/GameState.h"
#include "support/GameFixture.h"
#include "support/QtApp.h"
#include "support/TinyGames.h"

namespace fs = std::filesystem;

namespace {

// Fills a folder with four small games and one folder that is no game, then checks what the
// chooser lists, draws and returns. Building a TChooserForm gathers the entries, each with
// caption, preview and perhaps a problem; Pick then waits for the user and gives the chosen path
// or an empty string. Since Pick does not return until a choice is made or the window closes, the
// tests queue their key and mouse events on a timer before they call it.
class Chooser : public GameFixture {
protected:
    void SetUp() override {
        EnsureQtApplication();
        GameFixture::SetUp();
        // Actions must not run for the chooser: each one would leave a trace.
        const std::string traces =
            "{show_message(\"ran\")#write(1, 5)#show_highscore(9)#end_game()}";
        WriteTinyGame(Dir() + "gamma", {"Third", 0x00FF00, 0xFF0000, traces, traces, traces});
        // Colours are given with red in the low byte, so 0x0000FF here is the red that a QImage
        // pixel shows as 0xFF0000.
        WriteTinyGame(Dir() + "alpha", {"First\xe9", 0x0000FF, 0xFFFFFF, traces, "", ""});
        WriteTinyGame(Dir() + "Beta", {"Second", 0xFF0000, 0x00FFFF, "", "", ""});
        WriteTinyGame(Dir() + "broken", {});
        // Replaces the rooms of a game that was complete, so it has to follow WriteTinyGame. The
        // new room places object 9, which the game does not have.
        Game.Write("../broken/rooms", "1\nOnly\n0\n\n0\n0\n20\n\n4 3\n8\n1\n0 0 9\n\n");
        fs::create_directories(Dir() + "notes");  // no objects file: not a game
    }
    std::string Dir() const { return Game.Games(); }
    std::vector<GamePlace> Here() const { return {{Dir(), "here"}}; }
    // Sends a key to the chooser's list, as someone at the keyboard would.
    static void Press(QWidget* list, int key) {
        // sendEvent delivers before it returns and does not take ownership, so the event can live
        // on the stack.
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &down);
    }
};

TEST_F(Chooser, ListsEachGameWithItsCaptionAndPictureWithoutRunningIt) {
    TChooserForm chooser(Here());
    std::vector<std::string> names, captions;
    for (const ChooserGame& g : chooser.Games()) {
        names.push_back(g.Name);
        captions.push_back(g.Caption);
    }
    // The order ignores case: by plain byte values Beta would come first. The folder notes is
    // missing because it is no game, while broken is kept so that its problem can be shown.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta", "broken", "gamma"}));
    EXPECT_EQ(captions, (std::vector<std::string>{"First\xe9", "Second", "", "Third"}));
    const ChooserGame& alpha = chooser.Games()[0];
    // 32 x 24 pixels grow to the preview's width.
    ASSERT_EQ(alpha.Preview.size(), QSize(PreviewSide, PreviewSide * 3 / 4));
    EXPECT_EQ(alpha.Preview.pixel(2, 2) & 0xFFFFFF, 0xFF0000u) << "the room's colour";
    // Cells are 8 pixels in a room 32 wide, so cell (1, 1) starts a quarter of the way along the
    // preview, both across and down; 3 more pixels land inside the sprite.
    EXPECT_EQ(alpha.Preview.pixel(PreviewSide / 4 + 3, PreviewSide / 4 + 3) & 0xFFFFFF, 0xFFFFFFu)
        << "the sprite at cell (1, 1)";
    const ChooserGame& broken = chooser.Games()[2];
    EXPECT_NE(broken.Problem.find("names object 9"), std::string::npos) << broken.Problem;
    EXPECT_EQ(chooser.PathOf("alpha"), Dir() + "alpha");
    // An empty path stands both for a listed game that cannot load and for a name that is not
    // listed at all.
    EXPECT_EQ(chooser.PathOf("broken"), "");
    EXPECT_EQ(chooser.PathOf("notes"), "");
    auto* list = chooser.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->item(1)->text(), "Beta\nSecond\nhere");
    EXPECT_EQ(list->item(2)->flags(), Qt::NoItemFlags) << "a game that cannot load";

    EXPECT_EQ(Dialogs->Log, std::vector<std::string>{}) << "no action ran";
    EXPECT_FALSE(fs::exists(Dir() + "gamma/iodata"));
    EXPECT_FALSE(fs::exists(Dir() + "gamma/scores"));
    EXPECT_EQ(State.Loaded.TheObjects.Count(), 0) << "the game state is left fresh";
    EXPECT_EQ(State.Loaded.GameName, "New Game");
}

TEST_F(Chooser, FirstRoomPictureIsTheBackgroundAndTheSpritesAtTheirCells) {
    // Folder and name must be set before LoadGame, which finds the game by them; FirstRoomPicture
    // then takes no argument and draws what was loaded.
    State.Loaded.GamesDir = Dir();
    State.Loaded.GameName = "gamma";
    LoadGame();
    const QImage room = FirstRoomPicture();
    ASSERT_EQ(room.size(), QSize(32, 24));
    // The sprite covers pixels 8 to 11 each way, so (7, 7) lies just before it and (12, 8) just
    // past its right edge.
    EXPECT_EQ(room.pixel(7, 7) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(room.pixel(8, 8) & 0xFFFFFF, 0x0000FFu) << "the sprite, in Qt's RGB";
    EXPECT_EQ(room.pixel(11, 10) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(room.pixel(8, 11) & 0xFFFFFF, 0x00FF00u) << "its transparent corner";
    EXPECT_EQ(room.pixel(12, 8) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(Chooser, EnterOrADoubleClickPicksTheGameAndClosingPicksNone) {
    TChooserForm chooser(Here());
    auto* list = chooser.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // The timer fires only once Pick runs its event loop, so the key arrives when the list is
    // ready for it.
    QTimer::singleShot(0, &chooser, [list] { Press(list, Qt::Key_Return); });
    EXPECT_EQ(chooser.Pick(), Dir() + "alpha") << "the first game is the current one";

    QTimer::singleShot(0, &chooser, [list] {
        QWidget* view = list->viewport();
        const QPoint at = list->visualItemRect(list->item(3)).center();
        // Qt reports a double click as press, release, double click, release. They go to the
        // viewport because that is the widget of an item view that receives the mouse.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(view, &e);
        }
    });
    EXPECT_EQ(chooser.Pick(), Dir() + "gamma");

    // If Return on the broken game closed the window, Pick would end there; the empty result comes
    // from the Escape after it.
    QTimer::singleShot(0, &chooser, [list] {
        list->setCurrentRow(2);
        Press(list, Qt::Key_Return);  // the game that cannot load is not played
        Press(list, Qt::Key_Escape);
    });
    EXPECT_EQ(chooser.Pick(), "");
}

TEST_F(Chooser, EachPictureShowsTheRoomWithItsCaptionUnderIt) {
    TChooserForm chooser(Here());
    const ChooserGame& alpha = chooser.Games()[0];
    const QImage picture = ChooserPicture(alpha);
    ASSERT_GT(picture.height(), alpha.Preview.height());
    EXPECT_EQ(picture.pixel(2, 2) & 0xFFFFFF, 0xFF0000u) << "the room above";
    // Looks from the given row down for a pixel that is not fully transparent; this works because
    // the picture is transparent where nothing is drawn.
    auto inked = [&picture](int top) {
        for (int y = top; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) > 0) return true;
        return false;
    };
    EXPECT_TRUE(inked(PreviewSide)) << "the caption below it";
    // The copy keeps the same preview, so a difference in the 24 rows below it can come only from
    // the caption.
    ChooserGame untitled = alpha;
    untitled.Caption.clear();
    EXPECT_FALSE(QImage(ChooserPicture(untitled)).copy(0, PreviewSide, PreviewSide, 24) ==
                 picture.copy(0, PreviewSide, PreviewSide, 24))
        << "copies of a game with other captions look apart";
}

TEST_F(Chooser, ListsEveryPlaceWithWhereEachGameComesFromAndAGameFolderItself) {
    TempGameFolder other;
    WriteTinyGame(other.Games() + "delta", {"Fourth", 0x00FF00, 0xFF0000, "", "", ""});
    // The second place is itself a game's folder, not a folder of games. It is listed under the
    // folder's own name, and PathOf gives its path without the closing slash.
    TChooserForm chooser({{Dir(), "here"}, {other.Games() + "delta/", "added"}});
    std::vector<std::string> listed;
    for (const ChooserGame& g : chooser.Games()) listed.push_back(g.Name + " " + g.From);
    // Names are sorted within a place and places keep their order; sorted together, delta would
    // stand before gamma.
    EXPECT_EQ(listed, (std::vector<std::string>{"alpha here", "Beta here", "broken here",
                                                "gamma here", "delta added"}));
    EXPECT_EQ(chooser.PathOf("delta"), other.Games() + "delta");
    // This place is the folder around delta, so the same game is reached another way and the last
    // entry must carry the new label.
    chooser.AddPlace({other.Games(), "again"});
    EXPECT_EQ(chooser.Games().back().From, "again");
}

}  // namespace
