// The player's settings file.
#include "shell/Settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <cstdlib>
#include <functional>

#include "shell/CommandLine.h"

namespace {

// The keys a section may hold; a key the player does not know is left alone.
constexpr const char* KeyScale = "scale";
constexpr const char* KeyFullScreen = "fullscreen";
constexpr const char* KeyScaling = "scaling";
constexpr const char* KeyVolume = "volume";
constexpr const char* KeyMute = "mute";
constexpr const char* KeyPause = "pause-when-unfocused";
// These three are not in the Keys() table: Read takes the position as a pair and the constructor
// takes the folders, so SettingsKeyNames adds them by hand.
constexpr const char* KeyX = "window-x";
constexpr const char* KeyY = "window-y";
constexpr const char* KeyFolders = "folders";

// Both bounds are allowed. With 0 to 100, " 100 " gives 100, while "101", "5.5" and an empty text
// give nullopt.
std::optional<int> WholeNumber(const QString& text, int min, int max) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < min || n > max) return std::nullopt;
    return n;
}

std::optional<bool> YesOrNo(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == "true" || t == "yes" || t == "on" || t == "1") return true;
    if (t == "false" || t == "no" || t == "off" || t == "0") return false;
    return std::nullopt;
}

std::optional<Scaling> ScalingOf(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == "whole") return Scaling::Whole;
    if (t == "fit") return Scaling::Fit;
    return std::nullopt;
}

// One key: how its text is read into the settings, and what it must be.
struct Key {
    const char* Name;
    // Ends the sentence "... is not" in a mistake's message, so it has to agree with the range
    // Read tests.
    const char* Takes;
    // False when the text is refused; the settings then stay as they were.
    std::function<bool(const QString&, PlayerSettings&)> Read;
};

// A refused value leaves into alone, so what an earlier layer set survives: with volume 50 for all
// games and "loud" in a game's section, that game plays at 50.
template <typename T>
bool Put(std::optional<T> value, T& into) {
    if (value) into = *value;
    return value.has_value();
}

const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = {
        {KeyScale, "a whole number from 1 to 8",
         [](const QString& v, PlayerSettings& s) { return Put(WholeNumber(v, MinScale, MaxScale), s.Scale); }},
        {KeyFullScreen, "true or false",
         [](const QString& v, PlayerSettings& s) { return Put(YesOrNo(v), s.FullScreen); }},
        {KeyScaling, "whole or fit",
         [](const QString& v, PlayerSettings& s) { return Put(ScalingOf(v), s.Mode); }},
        {KeyVolume, "a whole number from 0 to 100",
         [](const QString& v, PlayerSettings& s) { return Put(WholeNumber(v, 0, 100), s.Volume); }},
        {KeyMute, "true or false", [](const QString& v, PlayerSettings& s) { return Put(YesOrNo(v), s.Mute); }},
        {KeyPause, "true or false",
         [](const QString& v, PlayerSettings& s) { return Put(YesOrNo(v), s.PauseWhenUnfocused); }},
    };
    return keys;
}

// A value as text, whatever QSettings made of it (a text with commas reads as a list).
QString Text(const QVariant& value) {
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(",") : value.toString();
}

QString Group(const std::string& section) {
    return QString::fromStdString(section);
}

}  // namespace

PadBindings PadBindingsOf(const SettingsFile* settings, const std::string& section,
                          std::vector<std::string>* problems) {
    PadBindings bindings;
    if (!settings) return bindings;
    // The game's entries come after the general ones, so they are applied on top. Entries such as
    // volume are handed over too; telling them apart is left to ApplyPadSetting.
    for (const auto& [name, value] : settings->Entries(section)) {
        std::string problem;
        // ApplyPadSetting has to stand first in the condition: with problems tested before it, a
        // caller passing none would get no bindings from the file.
        if (!ApplyPadSetting(bindings, name, value, problem) && problems)
            problems->push_back(problem);
    }
    return bindings;
}

std::vector<std::string> SettingsKeyNames() {
    std::vector<std::string> names;
    for (const Key& key : Keys()) names.push_back(key.Name);
    names.insert(names.end(), {KeyX, KeyY, KeyFolders});
    return names;
}

// The two switches can turn full screen and mute on but not off. Volume needs HasVolume because 0
// is a real volume, whereas a Scale of 0 means none was given.
PlayerSettings WithCommandLine(PlayerSettings s, const Options& o) {
    if (o.Scale > 0) s.Scale = o.Scale;
    if (o.FullScreen) s.FullScreen = true;
    if (o.HasVolume) s.Volume = o.Volume;
    if (o.Mute) s.Mute = true;
    return s;
}

std::string SettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    // A relative path counts as unset. With HOME=/home/player alone the result is
    // /home/player/.config/kessary/kessary.conf; with neither usable it is "", which makes
    // SettingsFile give defaults and write nothing.
    if (config && config[0] == '/')
        base = config;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.config";
    else
        return "";
    return base + "/kessary/kessary.conf";
}

SettingsFile::SettingsFile(const std::string& path) : path_(path) {
    if (path_.empty()) return;
    QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    const QFileInfo info(QString::fromStdString(path_));
    // A missing file is no error and gives the defaults. A folder at that path counts as damaged,
    // and damaged_ then stops later reads and writes.
    if (file.status() != QSettings::NoError || (info.exists() && !info.isFile())) {
        damaged_ = true;
        problem_ = "the settings file " + path_ + " cannot be read; the default settings are used";
        return;
    }
    for (const QString& folder : file.value(KeyFolders).toStringList())
        if (!folder.isEmpty()) added_.push_back(folder.toStdString());
    // Every section's values are checked now, so that a mistake is told once, at the start.
    std::vector<std::string> bad;
    // Just the mistakes are wanted here; For reads the values again when asked.
    PlayerSettings ignored;
    Read("", ignored, bad);
    for (const QString& group : file.childGroups()) Read(group.toStdString(), ignored, bad);
    // A volume of 120 in section [x] is told as: [x] volume = "120" is not a whole number from 0
    // to 100. Several mistakes are joined by "; ".
    for (const std::string& mistake : bad) problem_ += (problem_.empty() ? "" : "; ") + mistake;
    if (!problem_.empty()) problem_ = path_ + ": " + problem_ + "; the default is used instead";
}

// Changes just what the section holds, so calls can be layered on the same s. The file is opened
// anew, which lets a later For see what Remember wrote.
void SettingsFile::Read(const std::string& section, PlayerSettings& s, std::vector<std::string>& bad) const {
    QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    if (!section.empty()) file.beginGroup(Group(section));
    const std::string where = section.empty() ? "" : "[" + section + "] ";
    for (const Key& key : Keys()) {
        if (!file.contains(key.Name)) continue;
        const QString value = Text(file.value(key.Name));
        if (!key.Read(value, s))
            bad.push_back(where + key.Name + " = \"" + value.toStdString() + "\" is not " + key.Takes);
    }
    bool xOk = false, yOk = false;
    const int x = file.value(KeyX).toInt(&xOk);
    const int y = file.value(KeyY).toInt(&yOk);
    // A position is taken as a pair: a section with one coordinate leaves the earlier position
    // whole.
    if (xOk && yOk) s.Position = QPoint(x, y);
}

PlayerSettings SettingsFile::For(const std::string& section) const {
    PlayerSettings s;
    if (damaged_ || path_.empty()) return s;
    std::vector<std::string> bad;
    // The general part must be read first for the game's section to override it. The mistakes are
    // dropped, as the constructor has told them.
    Read("", s, bad);
    if (!section.empty()) Read(section, s, bad);
    return s;
}

std::vector<std::pair<std::string, std::string>> SettingsFile::Entries(
    const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    if (damaged_ || path_.empty()) return entries;
    QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    for (const std::string& group : {std::string(), section}) {
        if (!group.empty()) file.beginGroup(Group(group));
        for (const QString& key : file.childKeys())
            entries.emplace_back(key.toStdString(), Text(file.value(key)).toStdString());
        if (!group.empty()) file.endGroup();
        // Without a section the second round would list the general entries again.
        if (section.empty()) break;
    }
    return entries;
}

void SettingsFile::Remember(const std::string& section, const PlayerChoices& choices) {
    // An empty section would write one game's choices into the part that applies to all games.
    if (damaged_ || path_.empty() || section.empty()) return;
    QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    file.beginGroup(Group(section));
    // A choice not made is not written, so the section's earlier value for it stays. The file is
    // saved at the latest when the QSettings object goes out of scope.
    if (choices.Scale) file.setValue(KeyScale, *choices.Scale);
    if (choices.FullScreen) file.setValue(KeyFullScreen, *choices.FullScreen);
    if (choices.Volume) file.setValue(KeyVolume, *choices.Volume);
    if (choices.Mute) file.setValue(KeyMute, *choices.Mute);
    if (choices.Position) {
        file.setValue(KeyX, choices.Position->x());
        file.setValue(KeyY, choices.Position->y());
    }
}

void SettingsFile::AddFolder(const std::string& folder) {
    // Compared as plain text, so the same folder spelled with a closing "/" counts as another.
    for (const std::string& known : added_)
        if (known == folder) return;
    // Added before the file is considered, so the folder is known for this run even when it cannot
    // be saved.
    added_.push_back(folder);
    if (damaged_ || path_.empty()) return;
    QStringList folders;
    for (const std::string& f : added_) folders << QString::fromStdString(f);
    QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    // Replaces the whole list, outside any section, with the folders read at the start and those
    // added since.
    file.setValue(KeyFolders, folders);
}
