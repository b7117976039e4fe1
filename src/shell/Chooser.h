// The chooser of --choose: the games of every place the player looks, each with its folder
// name, where it comes from, and a small picture of its first room with the room's caption
// under it; Enter or a double click plays one, "Add a folder…" adds a place.
#pragma once

#include <QDialog>
#include <QImage>
#include <string>
#include <vector>

class QListWidget;
class SettingsFile;

// A folder the chooser lists the games of.
struct GamePlace {
    std::string Folder;  // with a trailing separator
    std::string From;    // where it is, for the player: "beside the program", ...
};

struct ChooserGame {
    std::string Name;     // the folder's name
    std::string Path;     // the game's folder
    std::string From;     // GamePlace::From
    std::string Caption;  // room 1's name, Windows-1252
    QImage Preview;
    std::string Problem;  // why the game cannot be played ("" when it can)
};

// The largest side of a preview, in pixels.
constexpr int PreviewSide = 160;
// The chooser's picture of a game: its preview with its caption under it (the problem when
// it cannot be played).
QImage ChooserPicture(const ChooserGame& game);

// Room 1 of the loaded game as it looks before any of the game's actions runs: its background
// and the first image of each sprite placed in it. No action runs for it, so a preview cannot
// write into the game folder, ask anything or loop.
QImage FirstRoomPicture();

class TChooserForm : public QDialog {
    Q_OBJECT

public:
    // Reads every game of the places through a fresh game state, and leaves the game state
    // fresh. Folders added are kept in settings, when given.
    explicit TChooserForm(const std::vector<GamePlace>& places, SettingsFile* settings = nullptr,
                          QWidget* parent = nullptr);

    const std::vector<ChooserGame>& Games() const { return games_; }
    // The folder of the first playable game of that folder name, "" when none is offered.
    std::string PathOf(const std::string& name) const;
    // Lists the games of folder too (or folder itself, when it is a game), after the others.
    void AddPlace(const GamePlace& place);
    // Shows the chooser until a game is picked (gives its folder) or it is closed (gives "").
    std::string Pick();

private:
    void Choose();
    void AskForFolder();

    SettingsFile* settings_;
    std::vector<std::string> places_;  // the folders listed
    std::vector<ChooserGame> games_;
    QListWidget* list_;
    std::string picked_;
};
