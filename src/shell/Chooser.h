// The chooser of --choose: the games of a folder, each with its folder name, its first room's
// caption and a small picture of that room; Enter or a double click plays one.
#pragma once

#include <QDialog>
#include <QImage>
#include <string>
#include <vector>

class QListWidget;

struct ChooserGame {
    std::string Name;     // the folder's name
    std::string Caption;  // room 1's name, Windows-1252
    QImage Preview;
    std::string Problem;  // why the game cannot be played ("" when it can)
};

// The largest side of a preview, in pixels.
constexpr int PreviewSide = 160;

// Room 1 of the loaded game as it looks before any of the game's actions runs: its background
// and the first image of each sprite placed in it. No action runs for it, so a preview cannot
// write into the game folder, ask anything or loop.
QImage FirstRoomPicture();

class TChooserForm : public QDialog {
    Q_OBJECT

public:
    // Reads every game of gamesDir (with a trailing separator) through a fresh game state,
    // and leaves the game state fresh.
    explicit TChooserForm(const std::string& gamesDir, QWidget* parent = nullptr);

    const std::vector<ChooserGame>& Games() const { return games_; }
    // True when the chooser offers the game of that folder name.
    bool Lists(const std::string& name) const;
    // Shows the chooser until a game is picked (gives its folder) or it is closed (gives "").
    std::string Pick();

private:
    void Choose();

    std::string gamesDir_;
    std::vector<ChooserGame> games_;
    QListWidget* list_;
    std::string picked_;
};
