#include "shell/PlayerIcon.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <utility>

namespace {

// Read as PNG and nothing else: a reader left to guess (as QIcon::addFile's) loads and asks
// every image plugin first, which keeps their libraries in memory for the whole play.
class PngReader : public QImageReader {
public:
    explicit PngReader(const QString& file) : QImageReader(file, "png") {
        setAutoDetectImageFormat(false);
    }
};

// The icon's PNG files, each read when a window asks for its size and let go again: the
// window system keeps its own copy of every size, and the largest alone is a quarter of a
// megabyte. Otherwise as QIcon's own files: the smallest that is large enough, else the
// largest, shrunk to fit, never grown.
class PngFilesEngine : public QIconEngine {
public:
    // False when the file is no PNG.
    bool Add(const QString& file) {
        const QSize size = PngReader(file).size();
        if (size.isEmpty()) return false;
        files_.push_back({size, file});
        return true;
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (const auto& [size, file] : files_) sizes << size;
        return sizes;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const QSize best = Best(size).first;
        return Fits(best, size) ? best : best.scaled(size, Qt::KeepAspectRatio);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        QPixmap pixmap = QPixmap::fromImage(PngReader(Best(size).second).read());
        if (pixmap.isNull()) return pixmap;
        if (!Fits(pixmap.size(), size))
            pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }
    QIconEngine* clone() const override { return new PngFilesEngine(*this); }

private:
    static bool Fits(const QSize& size, const QSize& room) {
        return size.width() <= room.width() && size.height() <= room.height();
    }
    const std::pair<QSize, QString>& Best(const QSize& size) const {
        const auto area = [](const QSize& s) { return qint64(s.width()) * s.height(); };
        const std::pair<QSize, QString>* best = &files_.front();
        for (const auto& file : files_) {
            const bool large = area(file.first) >= area(size);
            const bool bestLarge = area(best->first) >= area(size);
            if (large ? !bestLarge || area(file.first) < area(best->first)
                      : !bestLarge && area(file.first) > area(best->first))
                best = &file;
        }
        return *best;
    }
    QList<std::pair<QSize, QString>> files_;
};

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
    auto engine = std::make_unique<PngFilesEngine>();
    bool any = false;
    for (const QString& file : files) any = engine->Add(file) || any;
    return any ? QIcon(engine.release()) : QIcon();
}
