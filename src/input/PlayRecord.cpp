// The record of a play: reading and writing its lines.
#include "input/PlayRecord.h"

#include <sstream>

namespace {

// A whole number of [min, max] that fills the rest of the line.
template <typename T>
bool ReadNumber(std::istringstream& words, T min, T max, T& value) {
    // Read as a long long, so that a value outside T, such as 4294967296 for a seed, is seen and
    // refused instead of wrapping. A second word on the line also fails, and value is then
    // unchanged.
    long long n = 0;
    std::string extra;
    if (!(words >> n) || words >> extra || n < min || n > max) return false;
    value = static_cast<T>(n);
    return true;
}

}  // namespace

// Adds to record without clearing it, so the caller passes a fresh one. After a failure it still
// holds the items of the lines before the bad one.
bool ParsePlayRecord(const std::string& text, PlayRecord& record, int& errorLine) {
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        bool ok = true;
        if (first == "seed") {
            ok = ReadNumber<uint32_t>(words, 0, UINT32_MAX, record.Seed);
            record.HasSeed = true;
        } else if (first == "steps") {
            ok = ReadNumber<int>(words, 1, INT32_MAX, record.Steps);
        } else if (first == "answer") {
            // Cut from the line itself, since reading by words would lose an answer's blanks. One
            // separator is dropped: "answer  yes" gives " yes", and a bare "answer" gives an empty
            // answer.
            const size_t start = line.find("answer") + 6;
            record.Answers.push_back(start < line.size() ? line.substr(start + 1) : "");
        } else {
            // Any other first word is taken as the step of an input line, so the whole line is
            // passed on.
            InputEvent e;
            ok = ParseInputLine(line, e);
            if (ok) record.Events.push_back(e);
        }
        if (!ok) {
            errorLine = lineNumber;
            return false;
        }
    }
    return true;
}

PlayRecorder::PlayRecorder(const std::string& path)
    : out_(path, std::ios::binary | std::ios::trunc) {
    // The leading # makes ParsePlayRecord skip this line.
    Line("# kessary play record: seed, input by step, dialog answers in order");
}

void PlayRecorder::Seed(uint32_t seed) {
    Line("seed " + std::to_string(seed));
}

void PlayRecorder::Event(const InputEvent& e) {
    Line(FormatInputEvent(e));
}

void PlayRecorder::Answer(const std::string& answer) {
    Line("answer " + answer.substr(0, answer.find_first_of("\r\n")));
}

void PlayRecorder::Steps(int steps) {
    Line("steps " + std::to_string(steps));
}

IDialogs& PlayRecorder::RecordAnswers(IDialogs& inner) {
    // The callback keeps a pointer to this recorder, which must therefore stay in place while the
    // dialogs are used. A second call destroys the dialogs returned by the first.
    answers_ = std::make_unique<RecordingDialogs>(
        inner, [this](const std::string& answer) { Answer(answer); });
    return *answers_;
}

void PlayRecorder::Line(const std::string& line) {
    out_ << line << '\n';
    out_.flush();
}
