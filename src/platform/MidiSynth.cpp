// MIDI music rendered by our own FluidSynth.
#include "platform/MidiSynth.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cstring>

#include "platform/SoundFontSubset.h"

namespace {

// FluidSynth is opened with the first MIDI file rather than linked: a play without MIDI
// music never asks for it.
#define KESSARY_FLUID_FUNCTIONS(X)                                                          \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setint)                 \
    X(fluid_settings_setnum) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload)  \
    X(fluid_synth_set_gain) X(fluid_synth_all_sounds_off) X(fluid_synth_write_s16)           \
    X(new_fluid_player) X(delete_fluid_player) X(fluid_player_add_mem) X(fluid_player_play)  \
    X(fluid_player_get_status) X(fluid_synth_sfunload) X(new_fluid_defsfloader)                \
    X(fluid_sfloader_set_callbacks) X(fluid_synth_add_sfloader) X(fluid_synth_unset_program)    \
    X(fluid_player_set_playback_callback) X(fluid_synth_handle_midi_event)

struct FluidLibrary {
#define KESSARY_FLUID_FIELD(name) decltype(&::name) name = nullptr;
    KESSARY_FLUID_FUNCTIONS(KESSARY_FLUID_FIELD)
#undef KESSARY_FLUID_FIELD
};

FluidLibrary fluid;

// Whether the library and every function used are there; tried once.
bool LoadFluid() {
    static const bool loaded = [] {
        void* library = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library) return false;
        // Its OpenMP threads would spin a core each after every load: one thread does it.
        using SetThreads = void (*)(int);
        if (auto set = reinterpret_cast<SetThreads>(dlsym(library, "omp_set_num_threads")))
            set(1);
        bool all = true;
#define KESSARY_FLUID_LOAD(name)                                                 \
    fluid.name = reinterpret_cast<decltype(fluid.name)>(dlsym(library, #name)); \
    all = all && fluid.name;
        KESSARY_FLUID_FUNCTIONS(KESSARY_FLUID_LOAD)
#undef KESSARY_FLUID_LOAD
        return all;
    }();
    return loaded;
}

// Voices sounding at once: game music rarely holds more than a few dozen.
constexpr int kPolyphony = 64;
// The MIDI channels of a synthesiser, as FluidSynth makes them.
constexpr int kChannels = 16;
// The gain at full level: six times FluidSynth's own default, as loud as MIDI music
// always played here.
constexpr double kFullGain = 1.2;

// A soundfont is asked for as this prefix, the programs and its path: the loader then
// reads it cut down. It reopens the same name to load samples, and finds the same file.
constexpr char kCutPrefix[] = "kessary-programs:";

std::string CutName(const std::string& path, const std::set<int>& programs) {
    std::string name = kCutPrefix;
    for (int program : programs) name += std::to_string(program) + ",";
    return name + ":" + path;
}

void* OpenFont(const char* name) {
    auto font = std::make_unique<SoundFontSubset>();
    std::string path = name;
    std::set<int> programs;
    if (path.rfind(kCutPrefix, 0) == 0) {
        const size_t end = path.find(":", sizeof kCutPrefix - 1);
        if (end == std::string::npos) return nullptr;
        const std::string list = path.substr(sizeof kCutPrefix - 1, end - sizeof kCutPrefix + 1);
        for (size_t at = 0; at < list.size(); at = list.find(',', at) + 1)
            programs.insert(std::atoi(list.c_str() + at));
        path = path.substr(end + 1);
        if (font->Open(path, programs)) return font.release();
        font = std::make_unique<SoundFontSubset>();
    }
    return font->OpenWhole(path) ? font.release() : nullptr;
}

int ReadFont(void* buffer, fluid_long_long_t count, void* font) {
    return static_cast<SoundFontSubset*>(font)->Read(buffer, count) ? FLUID_OK : FLUID_FAILED;
}
int SeekFont(void* font, fluid_long_long_t offset, int origin) {
    return static_cast<SoundFontSubset*>(font)->Seek(offset, origin) ? FLUID_OK : FLUID_FAILED;
}
fluid_long_long_t TellFont(void* font) {
    return static_cast<SoundFontSubset*>(font)->Tell();
}
int CloseFont(void* font) {
    delete static_cast<SoundFontSubset*>(font);
    return FLUID_OK;
}

}  // namespace

struct MidiSynthParts {
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Synth = nullptr;
    fluid_player_t* Player = nullptr;
    // Channels the file playing never sounds on, not yet let go.
    std::vector<int> Silent;

    ~MidiSynthParts() {
        if (Player) fluid.delete_fluid_player(Player);
        if (Synth) fluid.delete_fluid_synth(Synth);
        if (Settings) fluid.delete_fluid_settings(Settings);
    }
};

namespace {

// The player resets the synthesiser when it starts a file, which gives every channel its
// first preset; those presets' samples would then stay loaded for the play on channels that
// never sound. At the file's first event they let go.
int PlayEvent(void* data, fluid_midi_event_t* event) {
    auto& parts = *static_cast<MidiSynthParts*>(data);
    for (int channel : parts.Silent) fluid.fluid_synth_unset_program(parts.Synth, channel);
    parts.Silent.clear();
    return fluid.fluid_synth_handle_midi_event(parts.Synth, event);
}

}  // namespace

MidiSynth::MidiSynth() : parts_(std::make_unique<MidiSynthParts>()) {}
MidiSynth::~MidiSynth() = default;

std::unique_ptr<MidiSynth> MidiSynth::Create(int rate, std::vector<std::string> soundFonts,
                                             const std::string& firstFile) {
    if (!LoadFluid()) return nullptr;
    std::unique_ptr<MidiSynth> midi(new MidiSynth());
    MidiSynthParts& parts = *midi->parts_;
    parts.Settings = fluid.new_fluid_settings();
    if (!parts.Settings) return nullptr;
    fluid.fluid_settings_setnum(parts.Settings, "synth.sample-rate", rate);
    fluid.fluid_settings_setint(parts.Settings, "synth.polyphony", kPolyphony);
    fluid.fluid_settings_setint(parts.Settings, "synth.cpu-cores", 1);
    fluid.fluid_settings_setint(parts.Settings, "synth.lock-memory", 0);
    fluid.fluid_settings_setint(parts.Settings, "synth.dynamic-sample-loading", 1);
    parts.Synth = fluid.new_fluid_synth(parts.Settings);
    if (!parts.Synth) return nullptr;
    fluid_sfloader_t* loader = fluid.new_fluid_defsfloader(parts.Settings);
    if (!loader) return nullptr;
    // The synthesiser owns the loader from here, and tries it first.
    fluid.fluid_sfloader_set_callbacks(loader, OpenFont, ReadFont, SeekFont, TellFont,
                                       CloseFont);
    fluid.fluid_synth_add_sfloader(parts.Synth, loader);
    midi->soundFonts_ = std::move(soundFonts);
    if (!midi->LoadSoundFonts(midi->ProgramsFor(firstFile))) return nullptr;
    midi->SetLevel(1);
    return midi;
}

bool MidiSynth::IsMidi(const std::string& bytes) {
    return bytes.compare(0, 4, "MThd") == 0;
}

bool MidiSynth::LoadSoundFonts(const std::set<int>& programs) {
    for (int id : loaded_) fluid.fluid_synth_sfunload(parts_->Synth, id, 0);
    loaded_.clear();
    programs_ = programs;
    for (const std::string& path : soundFonts_) {
        const int id = fluid.fluid_synth_sfload(parts_->Synth, CutName(path, programs).c_str(), 1);
        if (id == FLUID_FAILED) return false;
        loaded_.push_back(id);
    }
    return true;
}

std::set<int> MidiSynth::ProgramsFor(const std::string& file) const {
    std::set<int> programs = programs_;
    // A file that cannot be read for its programs is played with every preset.
    if (!MidiPrograms(file, programs))
        for (int program = 0; program < 128; ++program) programs.insert(program);
    return programs;
}

void MidiSynth::Start(const std::string& file) {
    Stop();
    const std::set<int> programs = ProgramsFor(file);
    if (programs != programs_ && !LoadSoundFonts(programs)) return;
    std::set<int> selected, sounding;
    parts_->Silent.clear();
    if (MidiPrograms(file, selected, &sounding))
        for (int channel = 0; channel < kChannels; ++channel)
            if (!sounding.count(channel)) parts_->Silent.push_back(channel);
    parts_->Player = fluid.new_fluid_player(parts_->Synth);
    if (!parts_->Player) return;
    fluid.fluid_player_set_playback_callback(parts_->Player, PlayEvent, parts_.get());
    if (fluid.fluid_player_add_mem(parts_->Player, file.data(), file.size()) != FLUID_OK ||
        fluid.fluid_player_play(parts_->Player) != FLUID_OK)
        return;
    playing_ = true;
}

void MidiSynth::Stop() {
    playing_ = false;
    if (parts_->Player) fluid.delete_fluid_player(parts_->Player);
    parts_->Player = nullptr;
    fluid.fluid_synth_all_sounds_off(parts_->Synth, -1);
}

void MidiSynth::SetLevel(double level) {
    fluid.fluid_synth_set_gain(parts_->Synth, static_cast<float>(kFullGain * level));
}

bool MidiSynth::Render(int16_t* out, int frames, int channels) {
    // The end is seen before a block, so the block in which the file ends still sounds.
    if (playing_ && fluid.fluid_player_get_status(parts_->Player) != FLUID_PLAYER_PLAYING)
        playing_ = false;
    std::memset(out, 0, sizeof(int16_t) * static_cast<size_t>(frames) * channels);
    if (!playing_) return false;
    if (channels >= 2) {
        fluid.fluid_synth_write_s16(parts_->Synth, frames, out, 0, channels, out, 1, channels);
        return true;
    }
    scratch_.resize(static_cast<size_t>(frames) * 2);
    fluid.fluid_synth_write_s16(parts_->Synth, frames, scratch_.data(), 0, 2, scratch_.data(),
                                1, 2);
    for (int i = 0; i < frames; ++i)
        out[i] = static_cast<int16_t>((scratch_[2 * i] + scratch_[2 * i + 1]) / 2);
    return true;
}
