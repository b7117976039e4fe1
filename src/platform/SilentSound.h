// Sound players that play nothing and record what they were asked: for headless runs,
// for machines without an audio device, and for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/Services.h"

class SilentWavePlayer : public IWavePlayer {
public:
    std::vector<std::string> Calls;  // "play PATH", "purge"
    void Play(const std::string& path) override { Calls.push_back("play " + path); }
    void Purge() override { Calls.push_back("purge"); }
};

// Keeps the mode a real player would have; music never ends by itself unless a test
// calls Finish.
class SilentMediaPlayer : public IMediaPlayer {
public:
    std::vector<std::string> Calls;  // "open PATH", "close", "play", "pause", ...
    void SetFileName(const std::string& path) override { fileName_ = path; }
    void Open() override {
        if (mode_ != MediaMode::NotReady) Close();
        Calls.push_back("open " + fileName_);
        mode_ = MediaMode::Stopped;
    }
    void Close() override {
        Calls.push_back("close");
        mode_ = MediaMode::NotReady;
    }
    void Play() override {
        Calls.push_back("play");
        if (mode_ != MediaMode::NotReady) mode_ = MediaMode::Playing;
    }
    void Pause() override {
        Calls.push_back("pause");
        if (mode_ == MediaMode::Playing) mode_ = MediaMode::Paused;
    }
    bool Resume() override {
        Calls.push_back("resume");
        if (mode_ != MediaMode::Paused) return false;
        mode_ = MediaMode::Playing;
        return true;
    }
    void Rewind() override { Calls.push_back("rewind"); }
    MediaMode Mode() const override { return mode_; }
    void SetWait(bool wait) override { Calls.push_back(wait ? "wait on" : "wait off"); }
    void SetNotify(bool notify) override {
        Calls.push_back(notify ? "notify on" : "notify off");
        notify_ = notify;
    }
    // The music reached its end: the player stops and notifies.
    void Finish() {
        mode_ = MediaMode::Stopped;
        if (notify_ && OnNotify) OnNotify();
    }

private:
    std::string fileName_;
    MediaMode mode_ = MediaMode::NotReady;
    bool notify_ = false;
};
