// The player's own keys: screenshot, volume and mute.
#include "shell/PlayerActions.h"

#include <QStandardPaths>
#include <algorithm>
#include <filesystem>

#include "platform/Files.h"

// Turns the player's Alt chords into actions and carries out the screenshot and sound ones. A key
// goes through ActionOfKey, and the window's Do then calls SaveScreenshot or a SoundLevel method.
// Each of those returns a sentence, on failure too, which Do passes to Notice.
PlayerAction ActionOfKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Alt with Ctrl or Meta is another chord, the desktop's or the game's.
    const Qt::KeyboardModifiers chord =
        modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    if (chord != Qt::AltModifier) return PlayerAction::None;
    switch (qtKey) {
        case Qt::Key_C:
            return PlayerAction::Screenshot;
        case Qt::Key_M:
            return PlayerAction::Mute;
        // Plus is Shift+Equal on a US keyboard; taking both keys, with Shift left out of the mask
        // above, lets the chord work with or without Shift.
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return PlayerAction::VolumeUp;
        case Qt::Key_Minus:
            return PlayerAction::VolumeDown;
        default:
            return PlayerAction::None;
    }
}

bool ActionRepeats(PlayerAction action) {
    return action == PlayerAction::VolumeUp || action == PlayerAction::VolumeDown;
}

std::string PicturesFolder() {
    // Qt reads user-dirs.dirs as xdg-user-dir does, and falls back to ~/Pictures alike.
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
}

std::string ScreenshotPath(const std::string& pictures, const std::string& game,
                           const QDateTime& when) {
    const std::string base =
        (std::filesystem::path(pictures) / "Kessary" /
         (game + " " + when.toString("yyyy-MM-dd HH-mm-ss").toStdString()))
            .string();
    std::string path = base + ".png";
    // The name is exact only to the second, so a second shot within it finds the first and becomes
    // "... (2).png", a third "... (3).png".
    for (int n = 2; FileExists(path); ++n) path = base + " (" + std::to_string(n) + ").png";
    return path;
}

std::string SaveScreenshot(const QImage& image, const std::string& game) {
    const std::string pictures = PicturesFolder();
    if (pictures.empty()) return "No pictures folder to save the screenshot in.";
    const std::string path = ScreenshotPath(pictures, game, QDateTime::currentDateTime());
    // QImage::save creates no folders, so they must exist first; if that fails, no write is tried.
    if (!CreateFolders(std::filesystem::path(path).parent_path().string()) ||
        !image.save(QString::fromStdString(path), "PNG"))
        return "The screenshot could not be saved as " + path + ".";
    return "Screenshot saved as " + path + ".";
}

// Leaves changed_ as it was, unlike ToggleMute and Change.
void SoundLevel::Set(int volume, bool mute) {
    volume_ = std::clamp(volume, 0, 100);
    mute_ = mute;
    Apply();
}

std::string SoundLevel::ToggleMute() {
    mute_ = !mute_;
    changed_ = true;
    Apply();
    return mute_ ? "Sound off." : "Sound on, volume " + std::to_string(volume_) + " %.";
}

std::string SoundLevel::Change(int delta) {
    // Clamping loses the excess: 95 + 10 gives 100, and 10 down from there gives 90.
    volume_ = std::clamp(volume_ + delta, 0, 100);
    // A step either way ends a mute, even one that clamping leaves at the same volume.
    mute_ = false;
    changed_ = true;
    Apply();
    return "Volume " + std::to_string(volume_) + " %.";
}
