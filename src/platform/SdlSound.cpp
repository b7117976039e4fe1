// Wave sounds and music over SDL2_mixer, MIDI music through our own synthesiser: the real
// sound backend.
#include "platform/SdlSound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/MidiSynth.h"
#include "platform/ShownText.h"

namespace {

// SDL_mixer is opened with the audio device rather than linked: a play without sound never
// loads it, nor the synthesiser, codecs and sound servers behind it.
#define KESSARY_MIXER_FUNCTIONS(X)                                                          \
    X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_Volume)                \
    X(Mix_VolumeMusic) X(Mix_LoadWAV) X(Mix_FreeChunk) X(Mix_PlayChannel) X(Mix_HaltChannel) \
    X(Mix_LoadMUS) X(Mix_FreeMusic) X(Mix_PlayMusic) X(Mix_PauseMusic) X(Mix_ResumeMusic)    \
    X(Mix_HaltMusic) X(Mix_HookMusicFinished) X(Mix_GetSoundFonts) X(Mix_SetSoundFonts)       \
    X(Mix_EachSoundFont) X(Mix_HookMusic) X(Mix_QuerySpec)

struct MixerLibrary {
#define KESSARY_MIXER_FIELD(name) decltype(&::name) name = nullptr;
    KESSARY_MIXER_FUNCTIONS(KESSARY_MIXER_FIELD)
#undef KESSARY_MIXER_FIELD
};

// Filled by LoadMixer, before the device opens: every use comes after.
MixerLibrary mixer;

// Loads the library once; false, with the reason in why, when it or a function is missing.
bool LoadMixer(std::string& why) {
    static bool loaded = false;
    static std::string failure;
    if (loaded || !failure.empty()) {
        why = failure;
        return loaded;
    }
    void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        failure = dlerror();
    } else {
        // The synthesiser loads soundfonts with OpenMP, whose idle threads then spin for a
        // while, a core each, and the runtime may have come before it with Qt: the loads,
        // all made on this thread, run on this thread alone.
        using SetThreads = void (*)(int);
        if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
            set(1);
#define KESSARY_MIXER_LOAD(name)                                                 \
    mixer.name = reinterpret_cast<decltype(mixer.name)>(dlsym(library, #name)); \
    if (!mixer.name && failure.empty()) failure = "SDL_mixer has no " #name;
        KESSARY_MIXER_FUNCTIONS(KESSARY_MIXER_LOAD)
#undef KESSARY_MIXER_LOAD
    }
    loaded = failure.empty();
    why = failure;
    return loaded;
}

// Only one device, and the music hook is process-wide.
std::atomic<bool> audioOpen{false};

// Waves are decoded whole and MIDI files read whole; a bigger file is no game sound.
constexpr std::uintmax_t kMaxSoundBytes = 32 * 1024 * 1024;

const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

bool AnyFileExists(const std::string& paths) {
    size_t start = 0;
    while (start <= paths.size()) {
        size_t end = paths.find(';', start);
        if (end == std::string::npos) end = paths.size();
        std::error_code ec;
        if (end > start && std::filesystem::is_regular_file(paths.substr(start, end - start), ec))
            return true;
        start = end + 1;
    }
    return false;
}

// Why a file cannot be handed to the decoder at all (a pipe would block it), or nullptr.
const char* Unplayable(const std::string& path) {
    if (!IsRegularFile(path)) return "not a regular file";
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (ec || bytes > kMaxSoundBytes) return "file too large";
    return nullptr;
}

// A file that exists but does not play is told once, not at every play.
void ReportOnce(std::set<std::string>& reported, const std::string& path, const char* why) {
    if (reported.insert(path).second)
        std::fprintf(stderr, "kessary: cannot play %s: %s\n", ShownName(path).c_str(), why);
}

}  // namespace

class SdlAudio::WavePlayer : public IWavePlayer {
public:
    ~WavePlayer() override {
        mixer.Mix_HaltChannel(-1);
        for (auto& [path, chunk] : chunks_) mixer.Mix_FreeChunk(chunk);
    }

    void Play(const std::string& path) override {
        Mix_Chunk* chunk = Load(path);
        if (chunk) mixer.Mix_PlayChannel(0, chunk, 0);
    }

    void Purge() override { mixer.Mix_HaltChannel(-1); }

private:
    // Kept until the end: a chunk may still be playing, and games replay the same sounds.
    Mix_Chunk* Load(const std::string& path) {
        auto found = chunks_.find(path);
        if (found != chunks_.end()) return found->second;
        if (reported_.count(path)) return nullptr;
        if (const char* why = Unplayable(path)) {
            ReportOnce(reported_, path, why);
            return nullptr;
        }
        Mix_Chunk* chunk = mixer.Mix_LoadWAV(path.c_str());
        if (!chunk) {
            ReportOnce(reported_, path, Mix_GetError());
            return nullptr;
        }
        chunks_[path] = chunk;
        return chunk;
    }

    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> reported_;
};

class SdlAudio::MusicPlayer : public IMediaPlayer {
public:
    explicit MusicPlayer(PostToGui post) : post_(std::move(post)) {
        instance_ = this;
        mixer.Mix_HookMusicFinished(&MusicPlayer::Finished);
    }

    ~MusicPlayer() override {
        Hook(false);
        mixer.Mix_HookMusicFinished(nullptr);
        instance_ = nullptr;
        *alive_ = false;
        Close();
    }

    void SetFileName(const std::string& path) override { fileName_ = path; }

    void Open() override {
        if (IsOpen()) Close();
        CheckSoundFont();
        if (const char* why = Unplayable(fileName_)) {
            ReportOnce(reported_, fileName_, why);
            return;
        }
        if (OpenMidi()) {
            mode_ = MediaMode::Stopped;
            return;
        }
        music_ = mixer.Mix_LoadMUS(fileName_.c_str());
        if (!music_) {
            ReportOnce(reported_, fileName_, Mix_GetError());
            return;
        }
        mode_ = MediaMode::Stopped;
    }

    void Close() override {
        if (!IsOpen()) return;
        Halt();
        if (music_) mixer.Mix_FreeMusic(music_);
        music_ = nullptr;
        midi_.clear();
        mode_ = MediaMode::NotReady;
    }

    void Play() override {
        if (!IsOpen()) return;
        if (mode_ == MediaMode::Paused) {
            Resume();
            return;
        }
        if (mode_ == MediaMode::Playing) return;
        ++generation_;
        playing_.store(generation_);
        Hook(!midi_.empty());
        if (!midi_.empty()) {
            std::lock_guard<std::mutex> lock(synthLock_);
            synth_->Start(midi_);
            sounding_ = true;
            paused_ = false;
            mode_ = MediaMode::Playing;
        } else if (mixer.Mix_PlayMusic(music_, 0) == 0) {
            mode_ = MediaMode::Playing;
        }
    }

    void Pause() override {
        if (mode_ != MediaMode::Playing) return;
        SetPaused(true);
        mode_ = MediaMode::Paused;
    }

    bool Resume() override {
        if (mode_ != MediaMode::Paused) return false;
        SetPaused(false);
        mode_ = MediaMode::Playing;
        return true;
    }

    void Rewind() override {
        if (!IsOpen()) return;
        if (mode_ == MediaMode::Playing || mode_ == MediaMode::Paused) {
            // Back to the start, stopped, as the original player's rewind left it.
            Halt();
            mode_ = MediaMode::Stopped;
        }
    }

    MediaMode Mode() const override { return mode_; }
    void SetWait(bool) override {}
    void SetNotify(bool notify) override { notify_ = notify; }

    // The mixer's music level, 0 to MIX_MAX_VOLUME, for our synthesiser too.
    void SetLevel(int level) {
        std::lock_guard<std::mutex> lock(synthLock_);
        level_ = static_cast<double>(level) / MIX_MAX_VOLUME;
        if (synth_) synth_->SetLevel(level_);
    }

private:
    bool IsOpen() const { return music_ || !midi_.empty(); }

    // Stops the stream; the hook it fires names an old generation and is ignored.
    void Halt() {
        ++generation_;
        playing_.store(0);
        if (midi_.empty()) {
            mixer.Mix_HaltMusic();
            return;
        }
        std::lock_guard<std::mutex> lock(synthLock_);
        synth_->Stop();
        sounding_ = false;
    }

    void SetPaused(bool paused) {
        if (midi_.empty()) {
            paused ? mixer.Mix_PauseMusic() : mixer.Mix_ResumeMusic();
            return;
        }
        std::lock_guard<std::mutex> lock(synthLock_);
        paused_ = paused;
    }

    // A standard MIDI file goes to our synthesiser, made with the first one; anything else,
    // or everything when it cannot be made, to the mixer.
    bool OpenMidi() {
        std::string bytes;
        if (!ReadWholeFile(fileName_, bytes, kMaxSoundBytes) || !MidiSynth::IsMidi(bytes))
            return false;
        if (!synth_ && !synthFailed_) MakeSynth(bytes);
        if (!synth_) return false;
        midi_ = std::move(bytes);
        return true;
    }

    void MakeSynth(const std::string& firstFile) {
        synthFailed_ = true;
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (!mixer.Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS) return;
        std::vector<std::string> soundFonts;
        mixer.Mix_EachSoundFont(
            [](const char* path, void* list) {
                static_cast<std::vector<std::string>*>(list)->push_back(path);
                return 1;
            },
            &soundFonts);
        std::unique_ptr<MidiSynth> synth =
            MidiSynth::Create(rate, std::move(soundFonts), firstFile);
        if (!synth) return;
        std::lock_guard<std::mutex> lock(synthLock_);
        synth_ = std::move(synth);
        synth_->SetLevel(level_);
        channels_ = channels;
        synthFailed_ = false;
    }

    // Our synthesiser in place of the mixer's music while MIDI plays.
    void Hook(bool on) {
        if (hooked_ == on) return;
        mixer.Mix_HookMusic(on ? &MusicPlayer::Mix : nullptr, on ? this : nullptr);
        hooked_ = on;
    }

    // The mixer's music hook, on the audio thread.
    static void Mix(void* self, Uint8* stream, int bytes) {
        auto* player = static_cast<MusicPlayer*>(self);
        bool ended = false;
        {
            std::lock_guard<std::mutex> lock(player->synthLock_);
            const int channels = player->channels_;
            const int frames = bytes / static_cast<int>(sizeof(int16_t)) / channels;
            if (player->paused_) {
                std::memset(stream, 0, static_cast<size_t>(bytes));
                return;
            }
            if (!player->synth_->Render(reinterpret_cast<int16_t*>(stream), frames, channels))
                ended = std::exchange(player->sounding_, false);
        }
        if (ended) Finished();
    }

    // The music-finished hook: on the audio thread, or inside Mix_HaltMusic.
    static void Finished() {
        MusicPlayer* self = instance_;
        if (!self) return;
        const uint64_t generation = self->playing_.load();
        if (generation == 0) return;
        std::shared_ptr<bool> alive = self->alive_;
        self->post_([self, alive, generation] {
            if (*alive) self->Ended(generation);
        });
    }

    void Ended(uint64_t generation) {
        if (generation != generation_ || mode_ != MediaMode::Playing) return;
        playing_.store(0);
        mode_ = MediaMode::Stopped;
        if (notify_ && OnNotify) OnNotify();
    }

    void CheckSoundFont() {
        if (soundFontChecked_) return;
        soundFontChecked_ = true;
        const char* current = mixer.Mix_GetSoundFonts();
        if (current && AnyFileExists(current)) return;
        for (const char* path : kSoundFonts) {
            if (AnyFileExists(path)) {
                mixer.Mix_SetSoundFonts(path);
                return;
            }
        }
        std::fprintf(stderr, "kessary: no soundfont found, MIDI music will be silent\n");
    }

    static inline std::atomic<MusicPlayer*> instance_{nullptr};
    PostToGui post_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string fileName_;
    Mix_Music* music_ = nullptr;
    std::string midi_;  // the open MIDI file, which our synthesiser plays
    MediaMode mode_ = MediaMode::NotReady;
    bool notify_ = false;
    bool soundFontChecked_ = false;
    bool synthFailed_ = false;
    bool hooked_ = false;
    uint64_t generation_ = 0;
    std::atomic<uint64_t> playing_{0};  // generation of the stream playing, 0 none
    std::set<std::string> reported_;
    // What the audio thread's hook shares with this thread.
    std::mutex synthLock_;
    std::unique_ptr<MidiSynth> synth_;
    int channels_ = 2;
    double level_ = 1;
    bool paused_ = false;
    bool sounding_ = false;  // started and its end not yet told
};

SdlAudio::SdlAudio() = default;

std::unique_ptr<SdlAudio> SdlAudio::Open(PostToGui postToGui) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "kessary: no audio device (%s), playing without sound\n",
                     SDL_GetError());
        return nullptr;
    }
    if (audioOpen.exchange(true)) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::string why;
    if (!LoadMixer(why)) {
        std::fprintf(stderr, "kessary: no sound mixer (%s), playing without sound\n", why.c_str());
        audioOpen = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (mixer.Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
        std::fprintf(stderr, "kessary: no audio device (%s), playing without sound\n",
                     Mix_GetError());
        audioOpen = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    mixer.Mix_AllocateChannels(1);
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    audio->wave_ = std::make_unique<WavePlayer>();
    audio->music_ = std::make_unique<MusicPlayer>(std::move(postToGui));
    return audio;
}

SdlAudio::~SdlAudio() {
    music_.reset();
    wave_.reset();
    mixer.Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioOpen = false;
}

void SdlAudio::SetVolume(int percent) {
    const int level = (std::clamp(percent, 0, 100) * MIX_MAX_VOLUME + 50) / 100;
    mixer.Mix_Volume(-1, level);
    mixer.Mix_VolumeMusic(level);
    music_->SetLevel(level);
}

IWavePlayer& SdlAudio::Wave() {
    return *wave_;
}
IMediaPlayer& SdlAudio::Media() {
    return *music_;
}
