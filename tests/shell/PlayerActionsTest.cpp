// The player's own keys: which chords they are, the screenshot's name and place, the sound.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "shell/PlayerActions.h"
#include "support/EnvOverride.h"
#include "support/GameFixture.h"
#include "support/QtApp.h"

namespace fs = std::filesystem;

namespace {

TEST(PlayerActions, AltWithCMPlusOrMinusAndNoOtherChord) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        PlayerAction action;
    };
    // Shift and the keypad flag are let through because plus needs Shift on many layouts and may
    // come from the number pad, while Control or Meta beside Alt turns the same key into None. Alt
    // reported as a key of its own is None too.
    const Case cases[] = {
        {Qt::Key_C, Qt::AltModifier, PlayerAction::Screenshot},
        {Qt::Key_M, Qt::AltModifier, PlayerAction::Mute},
        {Qt::Key_Plus, Qt::AltModifier | Qt::ShiftModifier, PlayerAction::VolumeUp},
        {Qt::Key_Equal, Qt::AltModifier, PlayerAction::VolumeUp},
        {Qt::Key_Plus, Qt::AltModifier | Qt::KeypadModifier, PlayerAction::VolumeUp},
        {Qt::Key_Minus, Qt::AltModifier, PlayerAction::VolumeDown},
        {Qt::Key_C, Qt::NoModifier, PlayerAction::None},
        {Qt::Key_C, Qt::AltModifier | Qt::ControlModifier, PlayerAction::None},
        {Qt::Key_M, Qt::AltModifier | Qt::MetaModifier, PlayerAction::None},
        {Qt::Key_X, Qt::AltModifier, PlayerAction::None},
        {Qt::Key_Alt, Qt::AltModifier, PlayerAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActionOfKey(c.key, c.modifiers), c.action) << c.key << " " << c.modifiers;
    // Holding a volume key may go on stepping; a held Mute would flip back and forth, and a held
    // Screenshot would write file after file.
    EXPECT_TRUE(ActionRepeats(PlayerAction::VolumeUp));
    EXPECT_FALSE(ActionRepeats(PlayerAction::Screenshot));
    EXPECT_FALSE(ActionRepeats(PlayerAction::Mute));
}

TEST(PlayerActions, AScreenshotIsNamedByGameAndTimeAndNeverReplacesOne) {
    TempGameFolder temp;
    const QDateTime when(QDate(2024, 5, 1), QTime(21, 7, 9));
    const std::string first = temp.Games() + "Kessary/Lantern 2024-05-01 21-07-09.png";
    EXPECT_EQ(ScreenshotPath(temp.Games(), "Lantern", when), first);
    fs::create_directories(temp.Games() + "Kessary");
    // The temporary stream closes at the end of this statement, so the name is taken on disk
    // before the next call with the same time, which then has to add " (2)".
    std::ofstream(first) << "taken";
    EXPECT_EQ(ScreenshotPath(temp.Games(), "Lantern", when),
              temp.Games() + "Kessary/Lantern 2024-05-01 21-07-09 (2).png");
}

TEST(PlayerActions, AScreenshotGoesUnderThePicturesFolderOfTheUserDirs) {
    EnsureQtApplication();
    TempGameFolder temp;
    const std::string home = temp.Games() + "home";
    fs::create_directories(home + "/.config");
    // Both variables point into the temporary folder, so the real user's directories neither
    // affect the result nor receive the picture.
    EnvOverride homeVar("HOME", home);
    EnvOverride config("XDG_CONFIG_HOME", home + "/.config");
    EXPECT_EQ(PicturesFolder(), home + "/Pictures") << "without user-dirs.dirs";
    // HOME stands unexpanded in the file, as in a real user-dirs.dirs, so the lookup has to
    // replace it. It must also read the file anew, since the call above already answered without
    // it.
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(PicturesFolder(), home + "/Bilder");
    QImage shot(4, 3, QImage::Format_RGB32);
    shot.fill(Qt::red);
    const std::string said = SaveScreenshot(shot, "Lantern");
    // Only the start is compared, as the rest of the name depends on the current time.
    ASSERT_EQ(said.rfind("Screenshot saved as " + home + "/Bilder/Kessary/Lantern ", 0), 0u)
        << said;
    // The words before the path are 20 characters long and one more character closes the sentence,
    // hence size minus 21.
    const std::string path = said.substr(20, said.size() - 21);
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(4, 3));
}

TEST(PlayerActions, MuteKeepsTheVolumeAndTheVolumeMovesByTenWithinItsBounds) {
    std::vector<int> heard;
    SoundLevel level([&heard](int percent) { heard.push_back(percent); });
    level.Set(75, false);
    EXPECT_FALSE(level.Changed()) << "settings are no choice of the player's";
    EXPECT_EQ(level.ToggleMute(), "Sound off.");
    EXPECT_EQ(level.ToggleMute(), "Sound on, volume 75 %.");
    EXPECT_EQ(level.Change(10), "Volume 85 %.");
    EXPECT_EQ(level.Change(10), "Volume 95 %.");
    EXPECT_EQ(level.Change(10), "Volume 100 %.");
    level.ToggleMute();
    // The step starts from the kept volume, not from the silence: 100 - 10 = 90.
    EXPECT_EQ(level.Change(-10), "Volume 90 %.") << "a change unmutes";
    // Nine steps lead from 90 to 0 and the other three stay there.
    for (int i = 0; i < 12; ++i) level.Change(-10);
    EXPECT_EQ(level.Volume(), 0);
    EXPECT_TRUE(level.Changed());
    // Mute is heard as 0, and 95 + 10 as 100. Steps that change nothing are still passed on, so
    // the list ends in four zeros.
    EXPECT_EQ(heard, (std::vector<int>{75, 0, 75, 85, 95, 100, 0, 90, 80, 70, 60, 50, 40, 30, 20,
                                       10, 0, 0, 0, 0}));
}

}  // namespace
