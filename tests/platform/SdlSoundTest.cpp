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

#include "platform/SdlSound.h"
#include "support/GameFixture.h"

namespace {

void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
void Big(std::string& s, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A mono 16-bit 44.1 kHz sine of 440 Hz.
std::string SineWav(double seconds) {
    const int rate = 44100, samples = static_cast<int>(rate * seconds);
    std::string data;
    for (int i = 0; i < samples; ++i)
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(
                        8000 * std::sin(2 * 3.141592653589793 * 440 * i / rate))));
    std::string wav = "RIFF";
    Put32(wav, 36 + static_cast<uint32_t>(data.size()));
    wav += "WAVEfmt ";
    Put32(wav, 16);
    Put16(wav, 1);
    Put16(wav, 1);
    Put32(wav, rate);
    Put32(wav, rate * 2);
    Put16(wav, 2);
    Put16(wav, 16);
    wav += "data";
    Put32(wav, static_cast<uint32_t>(data.size()));
    return wav + data;
}

// A one-track MIDI file: middle C on a piano for half a second (96 ticks at 120 bpm).
std::string NoteMidi() {
    const std::string events = std::string("\x00\xC0\x00", 3) + std::string("\x00\x90\x3C\x64", 4) +
                               std::string("\x60\x80\x3C\x40", 4) +
                               std::string("\x00\xFF\x2F\x00", 4);
    std::string mid = "MThd";
    Big(mid, 6, 4);
    Big(mid, 0, 2);
    Big(mid, 1, 2);
    Big(mid, 96, 2);
    mid += "MTrk";
    Big(mid, static_cast<uint32_t>(events.size()), 4);
    return mid + events;
}

// RMS of the raw signed 16-bit samples between two byte offsets.
double Rms(const std::string& raw, size_t from, size_t to) {
    to = std::min(to, raw.size()) & ~size_t{1};
    from &= ~size_t{1};
    if (to <= from) return 0;
    double sum = 0;
    for (size_t i = from; i < to; i += 2) {
        int16_t v = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) |
                                         (static_cast<uint8_t>(raw[i + 1]) << 8));
        sum += static_cast<double>(v) * v;
    }
    return std::sqrt(sum / static_cast<double>((to - from) / 2));
}

class EnvOverride {
public:
    EnvOverride(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvOverride() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SdlSoundTest, WavesAndLoopingMusicAreHeard) {
    TempGameFolder dir;
    dir.Write("tone.wav", SineWav(0.3), true);
    dir.Write("note.mid", NoteMidi(), true);
    dir.Write("bad.wav", "this is no wave file", true);
    const std::string out = dir.Folder() + "/out.raw";
    EnvOverride driver("SDL_AUDIODRIVER", "disk");
    EnvOverride file("SDL_DISKAUDIOFILE", out);
    // About ten times faster than real time: the note's release takes seconds.
    EnvOverride delay("SDL_DISKAUDIODELAY", "5");
    constexpr size_t kBytesPerSecond = 44100 * 4;

    // The test thread is the GUI thread: it runs what the audio thread posts.
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    auto runPosted = [&] {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard<std::mutex> lock(mutex);
            now.swap(posted);
        }
        for (auto& fn : now) fn();
    };
    std::unique_ptr<SdlAudio> audio = SdlAudio::Open([&](std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(mutex);
        posted.push_back(std::move(fn));
    });
    ASSERT_NE(audio, nullptr);
    auto size = [&] { return static_cast<size_t>(std::filesystem::file_size(out)); };
    auto wait = [&](auto done, int ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < end) {
            runPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };

    testing::internal::CaptureStderr();
    audio->Wave().Play(dir.Folder() + "/bad.wav");
    audio->Wave().Play(dir.Folder() + "/bad.wav");
    const std::string complaints = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(complaints.begin(), complaints.end(), '\n'), 1) << complaints;

    const size_t waveStart = size();
    audio->Wave().Play(dir.Folder() + "/tone.wav");
    const size_t waveEnd = waveStart + kBytesPerSecond * 3 / 10;
    wait([&] { return size() >= waveEnd; }, 5000);

    IMediaPlayer& media = audio->Media();
    std::vector<size_t> ends;  // output size whenever the music ended
    media.OnNotify = [&] {
        ends.push_back(size());
        EXPECT_EQ(media.Mode(), MediaMode::Stopped);
        if (ends.size() < 2) {
            media.Rewind();
            media.Play();
        }
    };
    media.SetFileName(dir.Folder() + "/note.mid");
    media.Open();
    media.SetNotify(true);
    const size_t musicStart = size();
    media.Play();
    EXPECT_EQ(media.Mode(), MediaMode::Playing);
    wait([&] { return ends.size() >= 2; }, 10000);
    ASSERT_EQ(ends.size(), 2u) << "the music did not end twice";
    media.Close();
    audio.reset();

    std::ifstream in(out, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(Rms(raw, waveStart, waveEnd), 1000) << "the wave is silent";
    EXPECT_GT(Rms(raw, musicStart, ends[0]), 100) << "the music is silent";
    EXPECT_GT(Rms(raw, ends[0], ends[1]), 100) << "the music did not play again";
}

TEST(SdlSoundTest, MusicModesFollowTheMediaPlayer) {
    TempGameFolder dir;
    dir.Write("note.mid", NoteMidi(), true);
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
        return [&media, &dir, name] {
            media.SetFileName(dir.Folder() + "/" + name);
            media.Open();
        };
    };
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
    testing::internal::GetCapturedStderr();
}

}  // namespace
