// The chooser of --choose.
#include "shell/Chooser.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "formats/PictureFormats.h"
#include "platform/Bitmap.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "shell/PlayerKeys.h"
#include "shell/Settings.h"
#include "state/GameLoader.h"
#include "state/GameState.h"

namespace {

// Games are found, loaded one at a time for a preview, and offered in a list. AddPlace drives
// this: GamesOf finds a place's games, Describe loads each into the global State and takes its
// caption and picture or the reason it failed, and ChooserPicture makes the list icon. Describe
// overwrites State and leaves it fresh, so a game loaded beforehand is gone after it. Row n of
// list_ is games_[n], which Choose relies on, so the two must grow together. Pick runs the dialog
// and returns the folder that Choose stored.
void DrawBackground(Bitmap& canvas, const CRoom& room) {
    std::unique_ptr<Bitmap> picture;
    if (room.BackKind == 1) picture = LoadPicture(room.BackFile);
    // A picture that is absent, failed to load or has no area gives way to the plain colour; the
    // size test also keeps the tiling loops below from stepping by 0 for ever.
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0) {
        canvas.BrushColor = static_cast<WinColor>(room.BackColor);
        canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    } else if (room.BackMode == 1) {
        canvas.StretchDraw(0, 0, canvas.Width(), canvas.Height(), *picture);
    } else {
        // Tiles start at the top left corner: a picture 100 pixels wide on a canvas of 320 is
        // drawn at x = 0, 100, 200 and 300.
        for (int x = 0; x < canvas.Width(); x += picture->Width())
            for (int y = 0; y < canvas.Height(); y += picture->Height())
                canvas.Draw(x, y, *picture);
    }
}

ChooserGame Describe(const GamePlace& place, const std::string& name) {
    ChooserGame game;
    game.Name = name;
    game.Path = place.Folder + name;
    game.From = place.From;
    // LoadGame takes no arguments, so the folder and name reach it through State, which is emptied
    // first to keep the game described before out of this one.
    State = GameState{};
    State.Loaded.GamesDir = place.Folder;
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

// The games of a place: its sub-folders that are games, or the place itself when it is one.
std::vector<ChooserGame> GamesOf(const GamePlace& place) {
    std::vector<ChooserGame> games;
    // Trailing slashes go first, since filename() of "/g/maze/" is empty. "/g/maze" then splits
    // into the place "/g/" and the name "maze", which Describe joins again.
    std::string folder = place.Folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (GameFolderProblem(folder).empty()) {
        const std::filesystem::path path(folder);
        games.push_back(Describe({path.parent_path().string() + "/", place.From},
                                 path.filename().string()));
        return games;
    }
    for (const std::string& name : ListSubFolders(place.Folder))
        if (GameFolderProblem(place.Folder + name).empty()) games.push_back(Describe(place, name));
    return games;
}

}  // namespace

QImage ChooserPicture(const ChooserGame& game) {
    const QString caption = FromWin1252(game.Problem.empty() ? game.Caption : game.Problem);
    QImage picture(PreviewSide, PreviewSide + 24, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // A preview narrower than the square is centred: one 120 pixels wide starts at x = (160 - 120)
    // / 2 = 20. A low one stays at the top, as the caption has its fixed strip from y = 164.
    p.drawImage(QPoint((PreviewSide - game.Preview.width()) / 2, 0), game.Preview);
    const QRect below(0, PreviewSide + 4, PreviewSide, 20);
    p.setPen(Qt::black);
    p.drawText(below, Qt::AlignHCenter | Qt::AlignTop,
               p.fontMetrics().elidedText(caption, Qt::ElideRight, PreviewSide));
    return picture;
}

QImage FirstRoomPicture() {
    const CRoom& room = State.Loaded.TheRooms.Get(1);
    // LoadGame has checked that the room's size can be drawn.
    Bitmap canvas(room.Width * room.CellSize, room.Height * room.CellSize);
    DrawBackground(canvas, room);
    // Later instances are drawn over earlier ones, and a sprite without images is passed over
    // because it has no image 0 to draw.
    for (int32_t i = 0; i < room.InstanceCount; ++i) {
        const CImage& sprite = *State.Loaded.TheObjects.Get(room.ObjectNumber[i]).Image;
        if (sprite.Count() > 0)
            sprite.Draw(canvas, room.CellX[i] * room.CellSize, room.CellY[i] * room.CellSize, 0);
    }
    // copy() gives the result pixels of its own, as canvas ends with this function.
    return canvas.Image().copy();
}

TChooserForm::TChooserForm(const std::vector<GamePlace>& places, SettingsFile* settings,
                           QWidget* parent)
    : QDialog(parent), settings_(settings), list_(new QListWidget(this)) {
    setWindowTitle("Kessary: choose a game");
    list_->setIconSize(QSize(PreviewSide, PreviewSide + 24));
    list_->setSpacing(4);
    for (const GamePlace& place : places) AddPlace(place);
    connect(list_, &QListWidget::itemActivated, this, [this] { Choose(); });

    auto* add = new QPushButton("Add a folder…", this);
    // Push buttons in a QDialog are auto-default, so this one could take the Enter key that is
    // meant for the list.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { AskForFolder(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Enter or a double click plays the game.", this));
    layout->addWidget(list_);
    layout->addWidget(add, 0, Qt::AlignLeft);
    // The player's keys, in a fixed-width font so that their column lines up.
    auto* keys = new QLabel("Keys while playing:\n" + QString::fromStdString(PlayerKeysText()) +
                                "\nGame controller:\n" +
                                QString::fromStdString(PadBindingsText(PadBindingsOf(settings, ""))),
                            this);
    keys->setObjectName("keys");
    keys->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(keys);
    resize(560, 640);
}

void TChooserForm::AddPlace(const GamePlace& place) {
    places_.push_back(place.Folder);
    for (ChooserGame& game : GamesOf(place)) {
        const QString caption = FromWin1252(game.Problem.empty() ? game.Caption : game.Problem);
        auto* item = new QListWidgetItem(
            QPixmap::fromImage(ChooserPicture(game)),
            ShownNameText(game.Name) + "\n" + caption + "\n" +
                QString::fromStdString(game.From));
        // Without flags the row still shows its problem but can be neither selected nor activated.
        if (!game.Problem.empty()) item->setFlags(Qt::NoItemFlags);
        list_->addItem(item);
        games_.push_back(std::move(game));
    }
    // A row already current is kept, so adding a folder does not move the player's selection;
    // otherwise the first playable row becomes current.
    if (list_->currentRow() >= 0) return;
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->flags() == Qt::NoItemFlags) continue;
        list_->setCurrentRow(row);
        break;
    }
}

void TChooserForm::AskForFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, "Add a folder of games");
    if (folder.isEmpty()) return;
    std::string path = folder.toStdString();
    // Entries of places_ end in a slash, so the comparison below needs one too, and Describe
    // appends a game's name directly to it. The check above keeps back() from meeting an empty
    // string.
    if (path.back() != '/') path += '/';
    if (std::find(places_.begin(), places_.end(), path) != places_.end()) return;
    if (settings_) settings_->AddFolder(path);
    AddPlace({path, "added: " + path});
}

std::string TChooserForm::PathOf(const std::string& name) const {
    for (const ChooserGame& game : games_)
        if (game.Name == name && game.Problem.empty()) return game.Path;
    return "";
}

std::string TChooserForm::Pick() {
    // Cleared first, so that closing the dialog gives "" and not the pick of an earlier call.
    picked_.clear();
    list_->setFocus();
    exec();
    return picked_;
}

void TChooserForm::Choose() {
    const int row = list_->currentRow();
    if (row < 0 || !games_[static_cast<size_t>(row)].Problem.empty()) return;
    picked_ = games_[static_cast<size_t>(row)].Path;
    accept();
}
