// The chooser of --choose.
#include "shell/Chooser.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "formats/PictureFormats.h"
#include "platform/Bitmap.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "state/GameLoader.h"
#include "state/GameState.h"

namespace {

void DrawBackground(Bitmap& canvas, const CRoom& room) {
    std::unique_ptr<Bitmap> picture;
    if (room.BackKind == 1) picture = LoadPicture(room.BackFile);
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0) {
        canvas.BrushColor = static_cast<WinColor>(room.BackColor);
        canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    } else if (room.BackMode == 1) {
        canvas.StretchDraw(0, 0, canvas.Width(), canvas.Height(), *picture);
    } else {
        for (int x = 0; x < canvas.Width(); x += picture->Width())
            for (int y = 0; y < canvas.Height(); y += picture->Height())
                canvas.Draw(x, y, *picture);
    }
}

ChooserGame Describe(const std::string& gamesDir, const std::string& name) {
    ChooserGame game;
    game.Name = name;
    State = GameState{};
    State.Loaded.GamesDir = gamesDir;
    State.Loaded.GameName = name;
    try {
        LoadGame();
        game.Caption = State.Loaded.TheRooms.Get(1).Name;
        game.Preview = FirstRoomPicture().scaled(PreviewSide, PreviewSide, Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation);
    } catch (const std::runtime_error& e) {
        game.Problem = e.what();
    }
    State = GameState{};
    return game;
}

}  // namespace

QImage FirstRoomPicture() {
    const CRoom& room = State.Loaded.TheRooms.Get(1);
    // LoadGame has checked that the room's size can be drawn.
    Bitmap canvas(room.Width * room.CellSize, room.Height * room.CellSize);
    DrawBackground(canvas, room);
    for (int32_t i = 0; i < room.InstanceCount; ++i) {
        const CImage& sprite = *State.Loaded.TheObjects.Get(room.ObjectNumber[i]).Image;
        if (sprite.Count() > 0)
            sprite.Draw(canvas, room.CellX[i] * room.CellSize, room.CellY[i] * room.CellSize, 0);
    }
    return canvas.Image().copy();
}

TChooserForm::TChooserForm(const std::string& gamesDir, QWidget* parent)
    : QDialog(parent), gamesDir_(gamesDir), list_(new QListWidget(this)) {
    setWindowTitle("Kessary: choose a game");
    for (const std::string& name : ListSubFolders(gamesDir))
        if (GameFolderProblem(gamesDir + name).empty()) games_.push_back(Describe(gamesDir, name));

    list_->setIconSize(QSize(PreviewSide, PreviewSide));
    list_->setSpacing(4);
    for (const ChooserGame& game : games_) {
        const QString caption = FromWin1252(game.Problem.empty() ? game.Caption : game.Problem);
        auto* item = new QListWidgetItem(QPixmap::fromImage(game.Preview),
                                         ShownNameText(game.Name) + "\n" + caption);
        if (!game.Problem.empty()) item->setFlags(Qt::NoItemFlags);
        list_->addItem(item);
    }
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->flags() == Qt::NoItemFlags) continue;
        list_->setCurrentRow(row);
        break;
    }
    connect(list_, &QListWidget::itemActivated, this, [this] { Choose(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Enter or a double click plays the game.", this));
    layout->addWidget(list_);
    resize(560, 480);
}

bool TChooserForm::Lists(const std::string& name) const {
    for (const ChooserGame& game : games_)
        if (game.Name == name && game.Problem.empty()) return true;
    return false;
}

std::string TChooserForm::Pick() {
    picked_.clear();
    list_->setFocus();
    exec();
    return picked_;
}

void TChooserForm::Choose() {
    const int row = list_->currentRow();
    if (row < 0 || !games_[static_cast<size_t>(row)].Problem.empty()) return;
    picked_ = gamesDir_ + games_[static_cast<size_t>(row)].Name;
    accept();
}
