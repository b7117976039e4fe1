// The SDL sound backend, heard through SDL's disk audio driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/SdlSound.h"
#include "support/EnvOverride.h"
#include "support/GameFixture.h"
#include "support/SoundFiles.h"

namespace {

// The SDL backend heard through SDL's disk driver, which writes what it plays to a file.
// The test thread is the GUI thread: Wait runs what the audio thread posts.
class DiskAudio {
public:
    // SDL reads these variables when its audio starts, so the overrides are members initialised
    // before the body opens the device.
    explicit DiskAudio(const std::string& out)
        : out_(out),
          driver_("SDL_AUDIODRIVER", "disk"),
          file_("SDL_DISKAUDIOFILE", out),
          // About ten times faster than real time: the note's release takes seconds.
          delay_("SDL_DISKAUDIODELAY", "5") {
        // This function may be called on the audio thread. It only queues the call under the lock,
        // and RunPosted later runs it on the test thread.
        Audio = SdlAudio::Open([this](std::function<void()> fn) {
            std::lock_guard<std::mutex> lock(mutex_);
            posted_.push_back(std::move(fn));
        });
    }

    // The disk driver appends what it plays, so the file's size serves as the clock of these
    // tests: a size noted now is a byte offset into what Heard returns later.
    size_t Size() const { return static_cast<size_t>(std::filesystem::file_size(out_)); }

    template <class Done>
    void Wait(Done done, int ms) {
        // Running out of time is not reported, so a caller has to check its condition afterwards.
        // The deadline uses the steady clock, which a change of the system time does not move.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < end) {
            RunPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // All that was played; closes the device first.
    std::string Heard() {
        // Closing the device ends the writing, so the file is complete when it is read. Audio is
        // null afterwards, so playing and closing the media must be over before this call.
        Audio.reset();
        std::ifstream in(out_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    void RunPosted() {
        // The queue is swapped out under the lock and run without it. A posted function may
        // therefore take its time or cause another post without blocking the audio thread or
        // locking the mutex twice. What is posted meanwhile waits for the next round.
        std::vector<std::function<void()>> now;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            now.swap(posted_);
        }
        for (auto& fn : now) fn();
    }

    std::string out_;
    EnvOverride driver_, file_, delay_;
    std::mutex mutex_;
    // The queue and its mutex are declared before Audio and so destroyed after it, because a post
    // can still arrive while the device is closing.
    std::vector<std::function<void()>> posted_;

public:
    std::unique_ptr<SdlAudio> Audio;  // last: closed before the environment is put back
};

TEST(SdlSoundTest, WavesAndLoopingMusicAreHeard) {
    TempGameFolder dir;
    dir.Write("tone.wav", SineWav(0.3), true);
    dir.Write("note.mid", NoteMidi(), true);
    dir.Write("bad.wav", "this is no wave file", true);
    DiskAudio disk(dir.Folder() + "/out.raw");
    ASSERT_NE(disk.Audio, nullptr);
    SdlAudio* audio = disk.Audio.get();

    // The same broken file is played twice and exactly one line may appear on stderr: a failing
    // sound is reported once, not at every play.
    testing::internal::CaptureStderr();
    audio->Wave().Play(dir.Folder() + "/bad.wav");
    audio->Wave().Play(dir.Folder() + "/bad.wav");
    const std::string complaints = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(complaints.begin(), complaints.end(), '\n'), 1) << complaints;

    const size_t waveStart = disk.Size();
    audio->Wave().Play(dir.Folder() + "/tone.wav");
    // The window is 3 / 10 of a second, the length of the tone. The multiplication comes first,
    // because 3 / 10 alone is 0 in integers.
    const size_t waveEnd = waveStart + kBytesPerSecond * 3 / 10;
    disk.Wait([&] { return disk.Size() >= waveEnd; }, 5000);

    IMediaPlayer& media = audio->Media();
    std::vector<size_t> ends;  // output size whenever the music ended
    // The callback runs inside disk.Wait on the test thread, so it can use ends without a lock and
    // drive the player directly.
    media.OnNotify = [&] {
        ends.push_back(disk.Size());
        EXPECT_EQ(media.Mode(), MediaMode::Stopped);
        // The first end rewinds and plays again, as a looping game does. The second leaves the
        // player stopped, so ends holds two sizes and the Wait below returns.
        if (ends.size() < 2) {
            media.Rewind();
            media.Play();
        }
    };
    media.SetFileName(dir.Folder() + "/note.mid");
    media.Open();
    media.SetNotify(true);
    const size_t musicStart = disk.Size();
    media.Play();
    EXPECT_EQ(media.Mode(), MediaMode::Playing);
    disk.Wait([&] { return ends.size() >= 2; }, 10000);
    // This has to be an ASSERT, since ends[0] and ends[1] are used as offsets below.
    ASSERT_EQ(ends.size(), 2u) << "the music did not end twice";
    media.Close();

    // Heard destroys the SdlAudio that media was taken from, so media is closed first and not
    // touched again.
    const std::string raw = disk.Heard();
    EXPECT_GT(Rms(raw, waveStart, waveEnd), 1000) << "the wave is silent";
    EXPECT_GT(Rms(raw, musicStart, ends[0]), 100) << "the music is silent";
    // The stretch between the two ends holds only the second playing, so sound in it proves that
    // Rewind and Play started the music over.
    EXPECT_GT(Rms(raw, ends[0], ends[1]), 100) << "the music did not play again";
}

TEST(SdlSoundTest, VolumeScalesWavesAndMusicAlike) {
    TempGameFolder dir;
    dir.Write("tone.wav", SineWav(0.3), true);
    dir.Write("note.mid", NoteMidi(), true);
    struct Heard {
        double Wave = 0, Music = 0;
        int Peak = 0;
    };
    // Each volume gets its own device and its own output file, so no sound or setting carries over
    // from one run to the next.
    auto listen = [&](int volume) {
        Heard heard;
        DiskAudio disk(dir.Folder() + "/out" + std::to_string(volume) + ".raw");
        if (!disk.Audio) {
            // ASSERT macros need a function returning void, and this lambda returns a value. It
            // records the failure and hands back zeros, which the ASSERT_GT checks below catch for
            // the full volume.
            ADD_FAILURE() << "no audio at volume " << volume;
            return heard;
        }
        disk.Audio->SetVolume(volume);
        // Each window holds its sound whole, with room for the device's buffering.
        const size_t waveStart = disk.Size();
        disk.Audio->Wave().Play(dir.Folder() + "/tone.wav");
        // Six tenths of a second is twice the tone's length, so the tone still fits when buffering
        // delays its start.
        const size_t waveEnd = waveStart + kBytesPerSecond * 6 / 10;
        disk.Wait([&] { return disk.Size() >= waveEnd; }, 5000);
        IMediaPlayer& media = disk.Audio->Media();
        bool ended = false;
        media.OnNotify = [&] { ended = true; };
        media.SetFileName(dir.Folder() + "/note.mid");
        media.Open();
        media.SetNotify(true);
        const size_t musicStart = disk.Size();
        media.Play();
        disk.Wait([&] { return ended; }, 10000);
        EXPECT_TRUE(ended) << "the music did not end at volume " << volume;
        const size_t musicEnd = disk.Size();
        media.Close();
        const std::string raw = disk.Heard();
        heard.Wave = Loudness(raw, waveStart, waveEnd);
        heard.Music = Loudness(raw, musicStart, musicEnd);
        // The peak is taken over the whole file rather than a window, so at volume 0 a click
        // anywhere would be noticed.
        heard.Peak = Peak(raw, 0, raw.size());
        return heard;
    };
    const Heard full = listen(100), half = listen(50), none = listen(0);
    // The full volume divides the others below, so it must not be 0.
    ASSERT_GT(full.Wave, 0);
    ASSERT_GT(full.Music, 0);
    // Half the setting must give half the amplitude, within 0.45 to 0.55 of full, for waves and
    // music alike.
    EXPECT_NEAR(half.Wave / full.Wave, 0.5, 0.05);
    EXPECT_NEAR(half.Music / full.Music, 0.5, 0.05);
    // The synthesizer dithers its output: silence may keep the lowest bit.
    EXPECT_LE(none.Peak, 1);
}

// What was heard of a piece of music, and where in it the music played.
struct Heard {
    std::string Raw;
    // Byte offsets into Raw. Both stay 0 when nothing could be played, and an End of 0 also means
    // that the end was never seen, so callers require End to be greater than Start.
    size_t Start = 0, End = 0;
};

// The piece as SDL_mixer's own MIDI player plays it, with the soundfont the backend picks.
Heard MixerPlays(const std::string& midi, const std::string& out, int volume) {
    // As in DiskAudio, the environment must be in place before SDL's audio starts. The overrides
    // are undone when the function returns, after the subsystem has been shut down.
    EnvOverride driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", out),
        delay("SDL_DISKAUDIODELAY", "5");
    Heard heard;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return heard;
    // This opens 16-bit stereo at 44100 Hz. The two recordings are compared by byte offsets and
    // amplitudes, so both have to be in the same format.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) == 0) {
        const char* fonts = Mix_GetSoundFonts();
        // The fallback font is used when none is configured or the configured path does not exist.
        // With different fonts the comparison of loudness and length would mean nothing.
        if (!fonts || !std::filesystem::exists(fonts))
            Mix_SetSoundFonts("/usr/share/sounds/sf2/TimGM6mb.sf2");
        // Percent is scaled to the mixer's range of 0 to 128, and the 50 rounds to the nearest
        // step: 40 gives 5170 / 100 = 51, and 100 gives the full 128.
        Mix_VolumeMusic((volume * MIX_MAX_VOLUME + 50) / 100);
        if (Mix_Music* music = Mix_LoadMUS(midi.c_str())) {
            heard.Start = static_cast<size_t>(std::filesystem::file_size(out));
            Mix_PlayMusic(music, 0);
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The mixer is polled, so End is noted up to 10 ms or more after the real end. The
            // time limit keeps a stuck player from hanging the test.
            while (Mix_PlayingMusic() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            heard.End = static_cast<size_t>(std::filesystem::file_size(out));
            Mix_FreeMusic(music);
        }
        // The device is closed before the file is read, so that everything played has been
        // written. The music is freed earlier, while the mixer is still open.
        Mix_CloseAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::ifstream in(out, std::ios::binary);
    heard.Raw.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return heard;
}

Heard BackendPlays(const std::string& midi, const std::string& out, int volume) {
    Heard heard;
    DiskAudio disk(out);
    if (!disk.Audio) return heard;
    disk.Audio->SetVolume(volume);
    IMediaPlayer& media = disk.Audio->Media();
    // End doubles as the signal that the music is over. If the notification never comes, the Wait
    // below gives up after ten seconds and End stays 0.
    media.OnNotify = [&] { heard.End = disk.Size(); };
    media.SetFileName(midi);
    media.Open();
    media.SetNotify(true);
    // The offset is taken before Play, so the first note cannot fall outside the measured stretch.
    heard.Start = disk.Size();
    media.Play();
    disk.Wait([&] { return heard.End != 0; }, 10000);
    media.Close();
    heard.Raw = disk.Heard();
    return heard;
}

TEST(SdlSoundTest, MidiMusicIsAsLoudAndAsLongAsTheMixersOwn) {
    TempGameFolder dir;
    dir.Write("note.mid", NoteMidi(), true);
    dir.Write("tune.mid", TuneMidi(), true);
    struct Case {
        const char* File;
        int Volume;
    };
    const Case cases[] = {{"note.mid", 100}, {"tune.mid", 100}, {"tune.mid", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " at " + std::to_string(c.Volume));
        const std::string midi = dir.Folder() + "/" + c.File;
        // The two players take turns: the mixer has closed SDL's audio before the backend opens
        // it. Each case overwrites the same two files, which is fine because Raw already holds the
        // bytes.
        const Heard mixer = MixerPlays(midi, dir.Folder() + "/mixer.raw", c.Volume);
        const Heard ours = BackendPlays(midi, dir.Folder() + "/ours.raw", c.Volume);
        ASSERT_GT(mixer.End, mixer.Start) << "SDL_mixer played nothing";
        ASSERT_GT(ours.End, ours.Start) << "the music did not end";
        // Both are heard as long, measured in what they wrote: when the end was seen depends
        // on the polling, which a loaded machine delays.
        constexpr int kWhisper = 300;
        // Counting audible sound from Start on, with a threshold of 300, leaves trailing silence
        // out, so neither player's closing delay matters.
        const double seconds = AudibleSeconds(mixer.Raw, mixer.Start, kWhisper);
        EXPECT_NEAR(AudibleSeconds(ours.Raw, ours.Start, kWhisper), seconds, 0.2);
        // Loudness is measured up to the end of the file and not to End, because End depends on
        // when the polling noticed it.
        const double loudness = Loudness(mixer.Raw, mixer.Start, mixer.Raw.size());
        ASSERT_GT(loudness, 0);
        EXPECT_NEAR(Loudness(ours.Raw, ours.Start, ours.Raw.size()) / loudness, 1, 0.05);
    }
}

TEST(SdlSoundTest, MusicModesFollowTheMediaPlayer) {
    TempGameFolder dir;
    dir.Write("note.mid", NoteMidi(), true);
    // The dummy driver is enough, as only the modes are checked here. Posted callbacks are
    // dropped, so no end of music can interfere with the steps.
    EnvOverride driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<SdlAudio> audio = SdlAudio::Open([](std::function<void()>) {});
    ASSERT_NE(audio, nullptr);
    IMediaPlayer& media = audio->Media();
    testing::internal::CaptureStderr();
    struct Step {
        const char* Name;
        std::function<void()> Do;
        MediaMode Mode;
    };
    auto open = [&](const char* name) {
        // The returned lambda outlives the call of open, so it copies name, while media and dir
        // live until the test ends and are captured by reference.
        return [&media, &dir, name] {
            media.SetFileName(dir.Folder() + "/" + name);
            media.Open();
        };
    };
    // The steps form one sequence: each starts from the mode the previous one left, so adding or
    // moving a step changes what the later ones test. Play resumes a paused piece, while Resume
    // fails on one already playing. Opening a missing file drops the piece opened before it.
    const Step steps[] = {
        {"nothing open plays nothing", [&] { media.Play(); }, MediaMode::NotReady},
        {"open", open("note.mid"), MediaMode::Stopped},
        {"play", [&] { media.Play(); }, MediaMode::Playing},
        {"pause", [&] { media.Pause(); }, MediaMode::Paused},
        {"resume", [&] { EXPECT_TRUE(media.Resume()); }, MediaMode::Playing},
        {"resume while playing fails", [&] { EXPECT_FALSE(media.Resume()); }, MediaMode::Playing},
        {"pause again", [&] { media.Pause(); }, MediaMode::Paused},
        {"play while paused goes on", [&] { media.Play(); }, MediaMode::Playing},
        {"rewind stops at the start", [&] { media.Rewind(); }, MediaMode::Stopped},
        {"play from the start", [&] { media.Play(); }, MediaMode::Playing},
        {"a file that cannot be opened closes the old", open("gone.mid"), MediaMode::NotReady},
        {"open again", open("note.mid"), MediaMode::Stopped},
        {"close", [&] { media.Close(); }, MediaMode::NotReady},
    };
    for (const Step& step : steps) {
        step.Do();
        EXPECT_EQ(media.Mode(), step.Mode) << step.Name;
    }
    // Ends the capture begun above and throws the text away, as a complaint about the missing file
    // is expected.
    testing::internal::GetCapturedStderr();
}

}  // namespace
