// The system services the game core uses, as small interfaces: dialogs, sound, clock,
// joystick. main.cpp picks the real or the scripted form of each.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The high-score table as the dialog shows and edits it (Clear resets it).
struct HighScoreTable {
    int32_t Scores[5] = {0, 0, 0, 0, 0};
    std::string Names[5];
    int32_t NewRank = -1;  // row 1..5 of the entry being typed, -1 none
    // The table of a game without scores: all 0, every name "<nobody>".
    void SetDefaults() {
        for (int i = 0; i < 5; ++i) {
            Scores[i] = 0;
            Names[i] = "<nobody>";
        }
    }
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // A plain message box with OK. An empty caption means the application title.
    virtual void Message(const std::string& text, const std::string& caption = "") = 0;
    // The run-time error report (caption "Error"): text already carries "ERROR: " or
    // "FATAL ERROR: ". Gives true when the player chose Abort.
    virtual bool ErrorReport(const std::string& text, bool fatal) = 0;
    // A confirmation with Yes and No, caption "Confirm". True for Yes.
    virtual bool Question(const std::string& text) = 0;
    // An input box; value holds the default and receives the text. False for Cancel.
    virtual bool Input(const std::string& caption, const std::string& prompt,
                       std::string& value) = 0;
    // The modal high-score dialog offering score. On return table holds what the dialog
    // left (Clear may have reset it) and name what was typed for row table.NewRank.
    virtual void HighScores(HighScoreTable& table, int32_t offered, std::string& name) = 0;
};

// Wave sounds: one at a time, a new one cuts the old off.
class IWavePlayer {
public:
    virtual ~IWavePlayer() = default;
    virtual void Play(const std::string& path) = 0;
    virtual void Purge() = 0;
};

enum class MediaMode { NotReady, Stopped, Playing, Recording, Seeking, Paused, Open };

// Music (MIDI) with a notify event when playing ends.
class IMediaPlayer {
public:
    virtual ~IMediaPlayer() = default;
    virtual void SetFileName(const std::string& path) = 0;
    virtual void Open() = 0;  // closes an open file first
    virtual void Close() = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual bool Resume() = 0;  // false when resuming failed
    virtual void Rewind() = 0;
    virtual MediaMode Mode() const = 0;
    virtual void SetWait(bool wait) = 0;
    virtual void SetNotify(bool notify) = 0;
    // Called on the GUI thread when playing has ended (only while notify is set).
    std::function<void()> OnNotify;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual uint32_t TickCount() = 0;  // milliseconds
    virtual void Sleep(int32_t ms) = 0;
    // False for a clock whose sleeps pass at once: steps paced by it may follow each other.
    virtual bool SleepTakesTime() const { return true; }
};

class IJoystick {
public:
    virtual ~IJoystick() = default;
    // Joystick 1: axes in 0..65535 (32767 centred), buttons as bits 1, 2, 4, 8.
    // False when there is no joystick.
    virtual bool GetPos(uint32_t& x, uint32_t& y, uint32_t& buttons) = 0;
};

class IGameHost;

// The services the game uses, set once by main.cpp (or by a test) before a game loads.
struct GameServices {
    IGameHost* Host = nullptr;
    IDialogs* Dialogs = nullptr;
    IWavePlayer* Wave = nullptr;
    IMediaPlayer* Media = nullptr;
    IClock* Clock = nullptr;
    IJoystick* Joystick = nullptr;
};
// Shared because the program picks each backend once and every layer of the game calls them;
// a fresh game state keeps them.
extern GameServices Services;
