// The player's own keys besides F1 and Alt+Enter: a screenshot of the window, the volume and
// mute. None of them reaches the game.
#pragma once

#include <QDateTime>
#include <QImage>
#include <Qt>
#include <functional>
#include <string>

enum class PlayerAction { None, Screenshot, Mute, VolumeUp, VolumeDown };

// Alt+C, Alt+M, Alt+Plus (or Alt+=, its key unshifted) and Alt+Minus, the keypad's too.
PlayerAction ActionOfKey(int qtKey, Qt::KeyboardModifiers modifiers);
// Whether a held key repeats the action (the volume does; a screenshot or mute does not).
bool ActionRepeats(PlayerAction action);

// The user's pictures folder: `xdg-user-dir PICTURES`'s answer from user-dirs.dirs, else
// ~/Pictures.
std::string PicturesFolder();
// pictures/Kessary/<game> <date time>.png, the first such name not taken (" (2)", ... added).
std::string ScreenshotPath(const std::string& pictures, const std::string& game,
                           const QDateTime& when);
// Writes image as PNG at ScreenshotPath's place, creating the folders; the notice to show.
std::string SaveScreenshot(const QImage& image, const std::string& game);

// The sound's level: volume and mute, handed to the sound player whenever one changes.
class SoundLevel {
public:
    explicit SoundLevel(std::function<void(int percent)> apply) : apply_(std::move(apply)) {}
    void Set(int volume, bool mute);
    // Mute on and off, or the volume changed by delta percent (within 0 to 100, unmuting);
    // gives the notice to show.
    std::string ToggleMute();
    std::string Change(int delta);
    int Volume() const { return volume_; }
    bool Mute() const { return mute_; }
    // True once a key changed the level.
    bool Changed() const { return changed_; }

private:
    void Apply() const {
        if (apply_) apply_(mute_ ? 0 : volume_);
    }
    std::function<void(int)> apply_;
    int volume_ = 100;
    bool mute_ = false;
    bool changed_ = false;
};
