// The overlay over the room: the play's modes and a short message, on screen only.
#pragma once

#include <QPainter>
#include <QRect>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the play is doing besides playing.
struct PlayModes {
    bool Paused = false;
    std::optional<int> RewoundSteps;  // set while rewinding: the steps back shown
    bool FastForward = false;
};

class Overlay {
public:
    // repaint shows a change of the message.
    explicit Overlay(std::function<void()> repaint);
    // A short message for a few seconds ("" takes it away at once).
    void Show(const std::string& text);
    const std::string& Message() const { return message_; }
    // The lines shown: the play's modes, then the message.
    std::vector<std::string> Lines(const PlayModes& modes) const;
    // Draws lines in a box at area's top-left corner, sized by area.
    static void Paint(QPainter& p, QRect area, const std::vector<std::string>& lines);

private:
    std::function<void()> repaint_;
    QTimer timer_;
    std::string message_;
};
