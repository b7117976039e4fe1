// The dialogs a game opens, as Qt message boxes, input boxes and the high-score form.
#pragma once

#include "platform/Services.h"

class QWidget;

class QtDialogs : public IDialogs {
public:
    // The dialogs are modal over parent (may be null: centred on the screen).
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Message(const std::string& text, const std::string& caption = "") override;
    bool ErrorReport(const std::string& text, bool fatal) override;
    bool Question(const std::string& text) override;
    bool Input(const std::string& caption, const std::string& prompt, std::string& value) override;
    void HighScores(HighScoreTable& table, int32_t offered, std::string& name) override;

private:
    QWidget* parent_;
};
