#include "shell/PlayerIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

namespace {

// Read as PNG and nothing else: a reader left to guess (as QIcon::addFile's) loads and asks
// every image plugin first, which keeps their libraries in memory for the whole play.
void AddPng(QIcon& icon, const QString& file) {
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (reader.read(&image)) icon.addPixmap(QPixmap::fromImage(std::move(image)));
}

}  // namespace

QIcon PlayerIcon(const std::string& exeFolder) {
    const QString base = QString::fromStdString(exeFolder);
    QStringList files;
    // Installed: the theme's hicolor/NxN/apps/kessary.png. The scalable SVG is left out:
    // Qt reads it only with its SVG plugin, which a player need not have.
    const QDir theme(QDir::cleanPath(base + KESSARY_ICONS_FROM_BIN + "/hicolor"));
    for (const QString& size : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString file = theme.filePath(size + "/apps/kessary.png");
        if (QFileInfo(file).isFile()) files << file;
    }
    // A build folder: icons/kessary-N.png. Matched by hand, as a name filter is a regular
    // expression, and its library's pages would stay for the play.
    if (files.isEmpty()) {
        const QDir source(base + "icons");
        for (const QString& name : source.entryList(QDir::Files))
            if (name.startsWith("kessary-", Qt::CaseInsensitive) &&
                name.endsWith(".png", Qt::CaseInsensitive))
                files << source.filePath(name);
    }
    QIcon icon;
    for (const QString& file : files) AddPng(icon, file);
    return icon;
}
