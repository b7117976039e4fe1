// MIDI music rendered by our own FluidSynth: samples load only for the instruments a file
// uses, and the synthesiser runs on the thread that asks for sound, with no helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct MidiSynthParts;

class MidiSynth {
public:
    // Calls its argument with each soundfont path; false when one did not load.
    using EachSoundFont = std::function<bool(const std::function<bool(const char*)>&)>;
    // nullptr, with the reason in why, when the library is missing or a soundfont does not
    // load. rate is the device's frames per second.
    static std::unique_ptr<MidiSynth> Create(int rate, const EachSoundFont& soundFonts,
                                             std::string& why);
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // Whether bytes are a standard MIDI file, which this synthesiser plays.
    static bool IsMidi(const std::string& bytes);

    // Plays the file from its start, cutting what still sounds.
    void Start(const std::string& file);
    // Silence until the next Start.
    void Stop();
    // 1 is the level the files are made for.
    void SetLevel(double level);
    // Fills frames of interleaved 16-bit samples with channels per frame (the first two get
    // left and right, a single one their mean, the others nothing). False, with silence,
    // from the moment the file has ended or was stopped.
    bool Render(int16_t* out, int frames, int channels);

private:
    MidiSynth();
    std::unique_ptr<MidiSynthParts> parts_;
    std::vector<int16_t> scratch_;  // stereo, for a mono device
    bool playing_ = false;
};
