// The window icon: taken from an installed player's icon theme or a build folder's icons.
#include <gtest/gtest.h>

#include <QIcon>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/PlayerIcon.h"
#include "support/GameFixture.h"
#include "support/QtApp.h"

namespace fs = std::filesystem;

namespace {

const fs::path Icons = fs::path(KESSARY_SOURCE_DIR) / "packaging/icons";

void PlaceInstalled(const fs::path& prefix, int size) {
    const std::string side = std::to_string(size);
    const fs::path apps = prefix / "share/icons/hicolor" / (side + "x" + side) / "apps";
    fs::create_directories(apps);
    fs::copy_file(Icons / ("kessary-" + side + ".png"), apps / "kessary.png");
}

void PlaceInBuildFolder(const fs::path& bin, int size) {
    fs::create_directories(bin / "icons");
    const std::string name = "kessary-" + std::to_string(size) + ".png";
    fs::copy_file(Icons / name, bin / "icons" / name);
}

TEST(PlayerIcon, FoundInstalledOrInTheBuildFolder) {
    EnsureQtApplication();
    struct Case {
        const char* name;
        std::vector<int> installed, buildFolder;
        std::vector<int> expected;  // the sizes of the icon made
    };
    const Case cases[] = {
        {"installed", {16, 48, 256}, {}, {16, 48, 256}},
        {"a build folder", {}, {24, 64}, {24, 64}},
        {"the installed theme comes first", {32}, {128}, {32}},
        {"neither: no icon", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempGameFolder temp;
        const fs::path prefix = fs::path(temp.Games()) / "prefix";
        const fs::path bin = prefix / "bin";
        fs::create_directories(bin);
        for (int size : c.installed) PlaceInstalled(prefix, size);
        for (int size : c.buildFolder) PlaceInBuildFolder(bin, size);
        // The theme's other entries are no icons of the player.
        fs::create_directories(prefix / "share/icons/hicolor/scalable/apps");

        const QIcon icon = PlayerIcon(bin.string() + "/");
        std::vector<int> sizes;
        for (const QSize& size : icon.availableSizes()) {
            EXPECT_EQ(size.width(), size.height());
            sizes.push_back(size.width());
        }
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, c.expected);
        EXPECT_EQ(icon.isNull(), c.expected.empty());
    }
}

bool ImagePluginLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("/imageformats/") != std::string::npos;
}

// Only the build folder's kessary-N.png are icons, and reading them loads no image plugin
// (whose libraries would stay in memory for the whole play).
TEST(PlayerIcon, ReadsItsOwnPngsWithoutTheImagePlugins) {
    EnsureQtApplication();
    if (ImagePluginLoaded()) GTEST_SKIP() << "an earlier test of this process loaded one";
    TempGameFolder temp;
    const fs::path bin = fs::path(temp.Games()) / "bin";
    PlaceInBuildFolder(bin, 16);
    fs::copy_file(Icons / "kessary-32.png", bin / "icons/other-32.png");
    fs::copy_file(Icons / "kessary-48.png", bin / "icons/kessary-48.png.bak");
    const QIcon icon = PlayerIcon(bin.string() + "/");
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    EXPECT_FALSE(ImagePluginLoaded());
}

// Each size as Qt's own icon of the same files gives it: the smallest that is large enough,
// else the largest, shrunk to fit and never grown; disabled as the style draws it.
TEST(PlayerIcon, GivesEachSizeAsAnIconOfItsFilesWould) {
    EnsureQtApplication();
    TempGameFolder temp;
    const fs::path bin = fs::path(temp.Games()) / "bin";
    QIcon reference;
    for (int size : {16, 48, 256}) {
        PlaceInBuildFolder(bin, size);
        reference.addFile(QString::fromStdString(
            (bin / "icons" / ("kessary-" + std::to_string(size) + ".png")).string()));
    }
    const QIcon icon = PlayerIcon(bin.string() + "/");
    for (int side : {16, 10, 20, 48, 100, 256, 300}) {
        SCOPED_TRACE(side);
        const QSize size(side, side);
        EXPECT_EQ(icon.actualSize(size), reference.actualSize(size));
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QImage image = icon.pixmap(size, 1.0, mode).toImage();
            EXPECT_EQ(image.size(), reference.actualSize(size));
            EXPECT_EQ(image, reference.pixmap(size, 1.0, mode).toImage()) << mode;
        }
    }
}

}  // namespace
