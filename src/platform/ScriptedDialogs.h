// Dialogs that answer from a list instead of asking a person, and write the dialog log:
// one line per dialog, KIND<TAB>TEXT, every line break written as the two characters \n.
#pragma once

#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/Services.h"

class ScriptedDialogs : public IDialogs {
public:
    // answers: "ok", "yes", "no", "abort", "ignore", "cancel", "text:STRING" or, for the
    // high-score table, "clear" (its Clear button, then OK), taken in order; one that does not
    // fit the dialog, or none left, gives the dialog's default.
    explicit ScriptedDialogs(std::vector<std::string> answers = {},
                             const std::string& logPath = "");
    // The answers of an answers file's text, one a line.
    static std::vector<std::string> ParseAnswers(const std::string& text);

    void Message(const std::string& text, const std::string& caption = "") override;
    bool ErrorReport(const std::string& text, bool fatal) override;
    bool Question(const std::string& text) override;
    bool Input(const std::string& caption, const std::string& prompt, std::string& value) override;
    void HighScores(HighScoreTable& table, int32_t offered, std::string& name) override;

    void LogLine(const std::string& kind, const std::string& text);
    std::vector<std::string> Log;  // the lines written, also kept in memory

private:
    std::string NextAnswer();
    std::deque<std::string> answers_;
    std::ofstream log_;
};

// Passes every dialog on to another and tells each answer given, in the words of an answers
// file, so that ScriptedDialogs can give the same answers again.
class RecordingDialogs : public IDialogs {
public:
    RecordingDialogs(IDialogs& inner, std::function<void(const std::string&)> onAnswer)
        : inner_(inner), onAnswer_(std::move(onAnswer)) {}

    void Message(const std::string& text, const std::string& caption = "") override;
    bool ErrorReport(const std::string& text, bool fatal) override;
    bool Question(const std::string& text) override;
    bool Input(const std::string& caption, const std::string& prompt, std::string& value) override;
    void HighScores(HighScoreTable& table, int32_t offered, std::string& name) override;

private:
    IDialogs& inner_;
    std::function<void(const std::string&)> onAnswer_;
};
