// The player's settings file: $XDG_CONFIG_HOME/kessary/kessary.conf (~/.config/... when that
// is unset or not absolute), an INI file. Its keys apply to every game; a section named by a
// game's save-folder name overrides them for that game, and holds what the player last chose
// while playing it. The command line overrides both.
#pragma once

#include <QPoint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "input/PadKeys.h"
#include "shell/WindowFit.h"

struct Options;
class SettingsFile;

struct PlayerSettings {
    int Scale = 0;  // 0: the largest whole factor that fits the screen
    bool FullScreen = false;
    Scaling Mode = Scaling::Whole;
    int Volume = 100;  // percent
    bool Mute = false;
    bool PauseWhenUnfocused = false;
    std::optional<QPoint> Position;  // the window's last place, when one was kept
};

// What the player changed during a play, to be kept for that game.
struct PlayerChoices {
    std::optional<int> Scale = std::nullopt;
    std::optional<bool> FullScreen = std::nullopt;
    std::optional<QPoint> Position = std::nullopt;
    std::optional<int> Volume = std::nullopt;
    std::optional<bool> Mute = std::nullopt;
};

// s with what the command line sets in its place: --scale, --fullscreen, --volume, --mute.
PlayerSettings WithCommandLine(PlayerSettings s, const Options& o);

// The game controller's bindings for the game whose save folder is named section: the
// defaults, then the file's pad- keys, its own part and then the game's section. Each value
// the bindings cannot take is added to problems, when given. No file: the defaults.
PadBindings PadBindingsOf(const SettingsFile* settings, const std::string& section,
                          std::vector<std::string>* problems = nullptr);
// Every key the file may hold, for the documentation's test.
std::vector<std::string> SettingsKeyNames();

// The settings file's path.
std::string SettingsPath();

class SettingsFile {
public:
    // Reads path. A file that cannot be read, or a value that is not one its key takes, gives
    // the defaults for it and one line in Problem().
    explicit SettingsFile(const std::string& path = SettingsPath());

    // "" when the file was read whole.
    const std::string& Problem() const { return problem_; }
    // The settings for the game whose save folder is named section ("": no game's own).
    PlayerSettings For(const std::string& section) const;
    // Keeps the player's choices in the game's section. A damaged file is left as it is.
    void Remember(const std::string& section, const PlayerChoices& choices);
    // The file's own name = value entries, then those of the game's section (for settings
    // another module reads, as the game controller's bindings).
    std::vector<std::pair<std::string, std::string>> Entries(const std::string& section) const;
    // The folders of games the chooser was given by "Add a folder…", oldest first.
    std::vector<std::string> AddedFolders() const { return added_; }
    void AddFolder(const std::string& folder);

private:
    void Read(const std::string& section, PlayerSettings& s, std::vector<std::string>& bad) const;

    std::string path_;
    bool damaged_ = false;
    std::string problem_;
    std::vector<std::string> added_;
};
