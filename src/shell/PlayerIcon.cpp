#include "shell/PlayerIcon.h"

#include <QDir>
#include <QFileInfo>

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
    // A build folder: icons/kessary-N.png.
    if (files.isEmpty()) {
        const QDir source(base + "icons");
        for (const QString& name : source.entryList({"kessary-*.png"}, QDir::Files))
            files << source.filePath(name);
    }
    QIcon icon;
    for (const QString& file : files) icon.addFile(file);
    return icon;
}
