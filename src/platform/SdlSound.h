// Wave sounds and MIDI music over SDL2_mixer: the real sound backend.
#pragma once

#include <functional>
#include <memory>

#include "platform/Services.h"

// The audio device with one wave channel and the music stream. At most one exists at a
// time. Everything but the music-finished hook runs on the GUI thread.
class SdlAudio {
public:
    using PostToGui = std::function<void(std::function<void()>)>;
    // nullptr (and one line on stderr) when no audio device can be opened. postToGui must
    // run its argument on the GUI thread; it is called from the audio thread.
    static std::unique_ptr<SdlAudio> Open(PostToGui postToGui);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    IWavePlayer& Wave();
    IMediaPlayer& Media();
    // The level of waves and music alike, 0 (silent) to 100 (as the files are).
    void SetVolume(int percent);

    class WavePlayer;
    class MusicPlayer;

private:
    SdlAudio();
    std::unique_ptr<WavePlayer> wave_;
    std::unique_ptr<MusicPlayer> music_;
};
