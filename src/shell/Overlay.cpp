// The overlay over the room: its lines and their box.
#include "shell/Overlay.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <utility>

namespace {

// How long a message stays.
constexpr int kMessage_ms = 3000;

}  // namespace

Overlay::Overlay(std::function<void()> repaint) : repaint_(std::move(repaint)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Show(""); });
}

void Overlay::Show(const std::string& text) {
    message_ = text;
    if (!text.empty()) timer_.start(kMessage_ms);
    repaint_();
}

std::vector<std::string> Overlay::Lines(const PlayModes& modes) const {
    std::vector<std::string> lines;
    if (modes.Paused) lines.push_back("Paused");
    if (modes.RewoundSteps)
        lines.push_back("Rewinding: " + std::to_string(*modes.RewoundSteps) + " steps back");
    if (modes.FastForward) lines.push_back("Fast-forward");
    if (!message_.empty()) lines.push_back(message_);
    return lines;
}

void Overlay::Paint(QPainter& p, QRect area, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    // Sized by the room as shown, so that the text is as readable at every scale and in
    // full screen, and never smaller than a menu's.
    QFont font = p.font();
    font.setPixelSize(std::max(12, area.height() / 28));
    font.setBold(true);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int margin = metrics.height() / 2;
    int width = 0;
    for (const std::string& line : lines)
        width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(line)));
    const QRect box(
        area.topLeft() + QPoint(margin, margin),
        QSize(width + 2 * margin, static_cast<int>(lines.size()) * metrics.height() + margin));
    p.fillRect(box, QColor(0, 0, 0, 170));
    p.setPen(Qt::white);
    int y = box.top() + margin / 2 + metrics.ascent();
    for (const std::string& line : lines) {
        p.drawText(box.left() + margin, y, QString::fromStdString(line));
        y += metrics.height();
    }
}
