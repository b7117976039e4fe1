// The player as installed: where it finds games, what an install puts where, sound levels.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/RunPlayer.h"
#include "support/SoundFiles.h"

namespace fs = std::filesystem;

namespace {

// The parent folders come first because an ofstream creates a file but no folders. Binary mode
// keeps the "\r\n" of the game files as written on every platform, and the temporary stream closes
// the file at the end of the statement.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A game of one object, named so that --check tells which game was loaded. events: the
// object's event slots with their actions, as the objects file writes them.
void WriteGame(const fs::path& folder, const std::string& object, const std::string& events = "",
               const std::string& sounds = "0\r\n") {
    // The events text goes in verbatim just before the closing -1, so a caller must pass whole
    // lines, the last one ending in "\r\n". With the default empty text the -1 follows at once.
    WriteFile(folder / "objects",
              "version 1.4\r\n1\r\n" + object + "\r\n0 1\r\n" + events + "-1\r\n\r\n");
    WriteFile(folder / "rooms",
              "1\r\nOnly\r\n0\r\n\r\n0\r\n0\r\n20\r\n\r\n2 2\r\n8\r\n1\r\n0 0 1\r\n\r\n");
    WriteFile(folder / "sounds", sounds);
}

// Each game's only object is named after the place it lies in, so the object that --check prints
// first tells which place won.
TEST(GameFolders, WithoutAFolderTheFirstPlaceHoldingAGameIsPlayed) {
    struct Case {
        const char* name;
        // The names are keys of the places map below. Its at() throws on an unknown name, so a
        // misspelt one fails the test instead of adding an empty path.
        std::vector<const char*> games;  // beside, user or installed, each with a game
        std::vector<const char*> emptyFolders;
        const char* played;  // nullptr: no game found
        // Also true where the case itself made the folder, as in "beside before all". Only the
        // last case shows the player making it.
        bool besideAfter;    // Games/ is beside the program afterwards
    };
    const Case cases[] = {
        {"installed only", {"installed"}, {}, "installed", false},
        {"the user's before the installed", {"user", "installed"}, {}, "user", false},
        {"beside before all", {"beside", "user", "installed"}, {}, "beside", true},
        {"an empty Games/ beside is passed over", {"installed"}, {"beside"}, "installed", true},
        {"an empty user folder keeps Games/ from being made", {}, {"user"}, nullptr, false},
        {"nowhere to look: Games/ is made beside", {}, {}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempGameFolder temp;
        const fs::path root = temp.Games();
        const fs::path exe = root / "prefix/bin/kessary";
        fs::create_directories(exe.parent_path());
        // The places beside and installed are laid out around the program, so a copy in a bin/
        // folder of its own keeps games near the built one out of the search. copy_file doesn't
        // create folders, hence the call before it.
        fs::copy_file(KESSARY_EXE, exe);
        const std::map<std::string, fs::path> places = {
            {"beside", root / "prefix/bin/Games"},
            {"user", root / "data/kessary/Games"},
            {"installed", root / "prefix/share/games/kessary/Games"},
        };
        // A place is a folder of games, so the game goes one level deeper, into a folder of its
        // own.
        for (const char* place : c.games) WriteGame(places.at(place) / "Game", place);
        for (const char* place : c.emptyFolders) fs::create_directories(places.at(place));

        // XDG_DATA_HOME moves the user's place into the temporary folder; otherwise games of
        // whoever runs the tests could be found.
        PlayerRun run = RunPlayer({"--check"}, kPlayerTimeout_ms, exe.string(),
                                  {"XDG_DATA_HOME=" + (root / "data").string()});
        ASSERT_FALSE(run.TimedOut);
        if (c.played) {
            EXPECT_EQ(run.ExitCode, 0) << "a game without sprites is only noted\n" << run.Err;
            // rfind with position 0 can match only at the very start, so this asks whether the
            // output begins with, for example, object 1 "user".
            EXPECT_EQ(run.Out.rfind(std::string("object 1 \"") + c.played + "\"", 0), 0u)
                << run.Out;
        } else {
            EXPECT_EQ(run.ExitCode, 1);
            // The whole text is compared, so the folders must be listed in the order they are
            // searched: beside, user, installed.
            EXPECT_EQ(run.Err, "ERROR: No game found to play.\nLooked for game folders in:\n  " +
                                   places.at("beside").string() + "/\n  " +
                                   places.at("user").string() + "/\n  " +
                                   places.at("installed").string() + "/\n");
        }
        EXPECT_EQ(fs::exists(places.at("beside")), c.besideAfter);
    }
}

// Installs the build into a fresh prefix once for the tests below.
class InstalledPlayer : public testing::Test {
protected:
    // Google Test makes a new fixture object for each test, so every TEST_F gets its own install
    // and can't see what another one wrote. If the ASSERT below fails, the test body is not run.
    void SetUp() override {
        prefix_ = fs::path(temp_.Games()) / "usr";
        PlayerRun install = RunPlayer(
            {"--install", KESSARY_BINARY_DIR, "--prefix", prefix_.string()}, 60000, KESSARY_CMAKE);
        ASSERT_EQ(install.ExitCode, 0) << install.Out << install.Err;
    }
    // The path must be relative: joining an absolute one would drop the prefix.
    fs::path Installed(const std::string& file) const { return prefix_ / file; }
    TempGameFolder temp_;
    fs::path prefix_;
};

TEST_F(InstalledPlayer, InstallsWhatADesktopAndAPackageNeedAndPlaysTheDemo) {
    for (const char* file :
         {"bin/kessary", "share/applications/kessary.desktop", "share/man/man6/kessary.6.gz",
          "share/doc/kessary/copyright", "share/doc/kessary/changelog.gz",
          "share/metainfo/example.kessary.kessary.metainfo.xml",
          "share/games/kessary/Games/LanternGarden/objects"})
        EXPECT_TRUE(fs::is_regular_file(Installed(file))) << file;
    const std::string desktop = ReadFile(Installed("share/applications/kessary.desktop"));
    // The line breaks within the strings make them match whole lines, so "Exec=kessary %f" with
    // anything after it fails. The last string also needs its three lines to stand together.
    for (const char* line :
         {"[Desktop Entry]\n", "\nExec=kessary %f\n", "\nIcon=kessary\n", "\nActions=choose;\n",
          "\n[Desktop Action choose]\nName=Choose a game\nExec=kessary --choose\n"})
        EXPECT_NE(desktop.find(line), std::string::npos) << line;
    // A play in the source tree leaves saves there; they are no part of the installed game.
    for (const char* save : {"iodata", "scores"})
        EXPECT_FALSE(fs::exists(Installed("share/games/kessary/Games/LanternGarden") / save));

    const std::string shot = temp_.Games() + "shot.png";
    // Lists each path with its size, folders counting as 0, so an added, removed or resized file
    // changes the result. Sorting is needed because the iteration order is unspecified.
    auto filesOf = [](const fs::path& folder) {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            files.push_back(entry.path().string() + " " +
                            std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
        std::sort(files.begin(), files.end());
        return files;
    };
    // Must be taken before the run, to compare with afterwards.
    const std::vector<std::string> shipped = filesOf(Installed("share/games"));
    const std::string data = temp_.Games() + "data";
    // No game is named, so the player has to find the installed one itself.
    PlayerRun run = RunPlayer({"--headless", "--fast", "--steps", "50", "--screenshot", shot},
                              kPlayerTimeout_ms, Installed("bin/kessary").string(), {"XDG_DATA_HOME=" + data});
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // An image that can't be loaded has size 0 x 0, so this also fails if no screenshot was
    // written.
    EXPECT_EQ(QImage(QString::fromStdString(shot)).size(), QSize(640, 480));
    EXPECT_FALSE(fs::exists(Installed("bin/Games")));
    // The installed games are never written, though this one's folder could be: the saves and
    // the lock go to the user's folder, and the player says so once.
    EXPECT_EQ(filesOf(Installed("share/games")), shipped);
    std::vector<fs::path> saves;
    for (const auto& entry : fs::directory_iterator(data + "/kessary"))
        if (entry.path().filename().string().rfind("LanternGarden-", 0) == 0)
            saves.push_back(entry.path());
    // An ASSERT, since saves[0] is read below and must exist.
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(saves[0] / "iodata"));
    EXPECT_NE(run.Err.find("is installed: the game's saves go to " + saves[0].string() + "."),
              std::string::npos)
        << run.Err;
}

TEST_F(InstalledPlayer, IconsOfEverySizeAndAScalableOne) {
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string icon = "share/icons/hicolor/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/apps/kessary.png";
        EXPECT_EQ(QImage(QString::fromStdString(Installed(icon).string())).size(),
                  QSize(size, size))
            << icon;
    }
    QFile svg(QString::fromStdString(Installed("share/icons/hicolor/scalable/apps/kessary.svg")));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QStringLiteral("svg"));
    // The reader holds only the current element's attributes, so they are checked before reading
    // on.
    EXPECT_EQ(xml.attributes().value("viewBox"), QStringLiteral("0 0 1 1"));
    while (!xml.atEnd()) xml.readNext();
    // atEnd() is also true after an error, so the loop ends on malformed XML and only this check
    // tells the difference.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

// The manual page and the metainfo carry the version the player reports and one release date.
TEST_F(InstalledPlayer, ManualPageAndMetainfoNameTheRelease) {
    const PlayerRun version = RunPlayer({"--version"}, kPlayerTimeout_ms, Installed("bin/kessary").string());
    std::smatch m;
    const std::string out = version.Out;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("([0-9]+\\.[0-9]+\\.[0-9]+)"))) << out;
    // Copied out because m is reused for the manual page. Its matches point into the searched
    // string, which is why out and page are named variables.
    const std::string number = m[1];

    const PlayerRun unpacked =
        RunPlayer({"-dc", Installed("share/man/man6/kessary.6.gz").string()}, kPlayerTimeout_ms, "/bin/gzip");
    ASSERT_EQ(unpacked.ExitCode, 0) << unpacked.Err;
    const std::string page = unpacked.Out;
    const std::regex th("^\\.TH KESSARY 6 \"([0-9]{4}-[0-9]{2}-[0-9]{2})\" \"Kessary ([^\"]+)\"");
    ASSERT_TRUE(std::regex_search(page, m, th)) << page.substr(0, 200);
    const std::string date = m[1];
    EXPECT_EQ(m[2], number);

    const std::string meta =
        ReadFile(Installed("share/metainfo/example.kessary.kessary.metainfo.xml"));
    // Number and date are sought in one element, so the program, the page and the metainfo must
    // all agree.
    EXPECT_NE(meta.find("<release version=\"" + number + "\" date=\"" + date + "\"/>"),
              std::string::npos)
        << meta;
    EXPECT_EQ(meta.find('@'), std::string::npos) << "a placeholder was left in:\n" << meta;
}

// Not headless, so that the SDL backend plays: SDL's disk driver writes what is heard.
TEST(SoundLevels, VolumeAndMuteReachWhatIsHeard) {
    TempGameFolder temp;
    const fs::path game = fs::path(temp.Folder());
    // The object's create event plays sound 1, a wave of 0.3 s; 14 steps at 20 a second
    // leave it time to be heard whole.
    WriteGame(game, "player", "0\r\n1\r\n401 -1 0\r\n1\r\n\r\n1\r\n",
              "1\r\n\r\ntone\r\ntone.wav\r\n0\r\n");
    WriteFile(game / "tone.wav", SineWav(0.3));
    struct Heard {
        double Loudness = 0;
        int Peak = 0;
    };
    // Plays the game once with the given options and measures the whole recording. The old
    // recording is removed first, so a run that writes nothing can't be measured by the one
    // before.
    auto listen = [&](std::vector<std::string> options) {
        const fs::path out = game / "out.raw";
        fs::remove(out);
        std::vector<std::string> args = {"--steps", "14", "--dialog-log", temp.Games() + "log"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(game.string());
        PlayerRun run = RunPlayer(args, kPlayerTimeout_ms, "",
                                  {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + out.string()});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        const std::string raw = ReadFile(out);
        return Heard{Loudness(raw, 0, raw.size()), Peak(raw, 0, raw.size())};
    };
    const Heard full = listen({}), half = listen({"--volume", "50"}),
                muted = listen({"--volume", "80", "--mute"});
    // Without this, silence would make the ratio below meaningless and let the mute check pass for
    // nothing.
    ASSERT_GT(full.Peak, 1000) << "the wave is not heard";
    // A ratio, so the absolute level doesn't matter: volume 50 must give between 0.45 and 0.55 of
    // the full loudness.
    EXPECT_NEAR(half.Loudness / full.Loudness, 0.5, 0.05);
    // Exactly zero although a volume of 80 is given too: mute wins over volume.
    EXPECT_EQ(muted.Peak, 0);
}

}  // namespace
