// The record of a play (--record, --replay): its seed, its input as the game saw it and its
// dialog answers, in a text file that can be read and written by hand.
//
// One item a line: `seed N`; an input line as in --input, `STEP EVENT ARGS`, with the step
// the event was applied before; `answer A`, A as in an answers file, in the order the dialogs
// took them; `steps N`, the play was stopped after step N. Blank lines and lines starting with
// # are skipped.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "input/InputEvent.h"
#include "platform/ScriptedDialogs.h"

struct PlayRecord {
    bool HasSeed = false;
    uint32_t Seed = 0;
    std::vector<InputEvent> Events;
    std::vector<std::string> Answers;
    int Steps = 0;  // 0: the play was not stopped from outside
};

// Reads a record; on a malformed line gives false and the line's number in errorLine.
bool ParsePlayRecord(const std::string& text, PlayRecord& record, int& errorLine);

// Writes a record as the play goes, a line at a time: a play cut short still leaves what it
// did up to then.
class PlayRecorder {
public:
    explicit PlayRecorder(const std::string& path);
    bool IsOpen() const { return out_.is_open(); }
    void Seed(uint32_t seed);
    void Event(const InputEvent& e);
    // Only the first line of a text that holds a line break: the format has one answer a line.
    void Answer(const std::string& answer);
    void Steps(int steps);
    // Dialogs that ask inner and write each answer to the record.
    IDialogs& RecordAnswers(IDialogs& inner);

private:
    void Line(const std::string& line);
    std::ofstream out_;
    std::unique_ptr<RecordingDialogs> answers_;
};
