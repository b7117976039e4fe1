// Scripted dialogs for headless runs and tests.
#include "platform/ScriptedDialogs.h"

#include <sstream>
#include <utility>

// Each ScriptedDialogs method logs its dialog, then takes one answer from the front of the queue,
// so script and dialogs stay in step even where the answer has no effect. RecordingDialogs lets
// the inner dialogs run first, then turns their result back into an answer word for the callback.
// The two classes share one vocabulary: a word changed in one must change in the other.
ScriptedDialogs::ScriptedDialogs(std::vector<std::string> answers, const std::string& logPath)
    : answers_(answers.begin(), answers.end()) {
    if (!logPath.empty()) log_.open(logPath, std::ios::binary | std::ios::trunc);
}

std::vector<std::string> ScriptedDialogs::ParseAnswers(const std::string& text) {
    std::vector<std::string> answers;
    std::istringstream in(text);
    std::string line;
    // A blank line counts as an answer and keeps its place, but a final newline adds none:
    // "yes\n\nno\n" gives three answers.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        answers.push_back(line);
    }
    return answers;
}

std::string ScriptedDialogs::NextAnswer() {
    if (answers_.empty()) return "";
    std::string a = std::move(answers_.front());
    answers_.pop_front();
    return a;
}

void ScriptedDialogs::LogLine(const std::string& kind, const std::string& text) {
    std::string line = kind + "\t";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // CR LF, a CR alone and an LF alone each break the line once.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\r' || c == '\n')
            line += "\\n";
        else
            line += c;
    }
    Log.push_back(line);
    if (log_.is_open()) {
        log_ << line << '\n';
        // Flushed at every line, so the log holds the last dialog even if the run then dies.
        log_.flush();
    }
}

void ScriptedDialogs::Message(const std::string& text, const std::string&) {
    LogLine("message", text);
    NextAnswer();
}

bool ScriptedDialogs::ErrorReport(const std::string& text, bool fatal) {
    LogLine(fatal ? "fatal" : "error", text);
    // Taken before the fatal test, so that a fatal report uses up its answer too.
    std::string a = NextAnswer();
    if (fatal) return true;  // Abort is the only button
    return a == "abort";
}

bool ScriptedDialogs::Question(const std::string& text) {
    LogLine("question", text);
    return NextAnswer() == "yes";
}

bool ScriptedDialogs::Input(const std::string&, const std::string& prompt, std::string& value) {
    LogLine("input", prompt);
    std::string a = NextAnswer();
    // Matches only at the start; "text:Bob" gives "Bob", and "text:" alone accepts an empty value.
    if (a.rfind("text:", 0) == 0) {
        value = a.substr(5);
        return true;
    }
    // Accepts whatever the caller had put in value; other answers cancel and leave it untouched.
    if (a == "ok") return true;
    return false;
}

void ScriptedDialogs::HighScores(HighScoreTable& table, int32_t offered, std::string& name) {
    LogLine("highscore", std::to_string(offered));
    std::string a = NextAnswer();
    if (a == "clear") {
        table.SetDefaults();
        // No row is the player's after a clear. The changed rank also shows RecordingDialogs a
        // clear when the scores were already the defaults.
        table.NewRank = -1;
    }
    name = a.rfind("text:", 0) == 0 ? a.substr(5) : "";
}

void RecordingDialogs::Message(const std::string& text, const std::string& caption) {
    inner_.Message(text, caption);
    onAnswer_("ok");
}

bool RecordingDialogs::ErrorReport(const std::string& text, bool fatal) {
    const bool abort = inner_.ErrorReport(text, fatal);
    onAnswer_(abort ? "abort" : "ignore");
    return abort;
}

bool RecordingDialogs::Question(const std::string& text) {
    const bool yes = inner_.Question(text);
    onAnswer_(yes ? "yes" : "no");
    return yes;
}

bool RecordingDialogs::Input(const std::string& caption, const std::string& prompt,
                             std::string& value) {
    const bool ok = inner_.Input(caption, prompt, value);
    // An input accepted unchanged is recorded with its text as well, which replays to the same
    // value.
    onAnswer_(ok ? "text:" + value : "cancel");
    return ok;
}

void RecordingDialogs::HighScores(HighScoreTable& table, int32_t offered, std::string& name) {
    // Copied first, because the inner dialog changes the table in place.
    const HighScoreTable before = table;
    inner_.HighScores(table, offered, name);
    // The dialog changes the table only through its Clear button.
    bool cleared = table.NewRank != before.NewRank;
    for (int i = 0; i < 5; ++i)
        cleared =
            cleared || table.Scores[i] != before.Scores[i] || table.Names[i] != before.Names[i];
    onAnswer_(cleared ? "clear" : "text:" + name);
}
