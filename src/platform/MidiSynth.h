// MIDI music rendered by our own FluidSynth: samples load only for the instruments a file
// uses, and the synthesiser runs on the thread that asks for sound, with no helpers.
#pragma once

#include <cstdint>
#include <set>
#include <memory>
#include <string>
#include <vector>

struct MidiSynthParts;

class MidiSynth {
public:
    // nullptr when the library is missing or a soundfont does not load: the mixer plays the
    // music then. rate is the device's frames per second; the instruments of firstFile are
    // loaded.
    static std::unique_ptr<MidiSynth> Create(int rate, std::vector<std::string> soundFonts,
                                             const std::string& firstFile);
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
    // The soundfonts cut to the presets of programs; false when one does not load.
    bool LoadSoundFonts(const std::set<int>& programs);
    // Those of the loaded presets and those file selects.
    std::set<int> ProgramsFor(const std::string& file) const;

    std::unique_ptr<MidiSynthParts> parts_;
    std::vector<std::string> soundFonts_;
    std::set<int> programs_;  // those of the loaded presets
    std::vector<int> loaded_;
    std::vector<int16_t> scratch_;  // stereo, for a mono device
    bool playing_ = false;
};
