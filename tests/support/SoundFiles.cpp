// Writers of tiny sound files for tests, and measures of what SDL's disk driver wrote.
#include "support/SoundFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Makes small WAV and MIDI files as byte strings and measures raw 16-bit little-endian samples.
// WAV fields are written low byte first through Put16 and Put32, MIDI fields high byte first
// through Big. The measures take byte offsets, not sample numbers, and round them down to even
// ones so that they never start in the middle of a sample: 5 becomes 4.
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

}  // namespace

std::string SineWav(double seconds) {
    const int rate = 44100, samples = static_cast<int>(rate * seconds);
    std::string data;
    // The value passes through int16_t first, because converting a negative double straight to an
    // unsigned type is undefined.
    for (int i = 0; i < samples; ++i)
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(
                        8000 * std::sin(2 * 3.141592653589793 * 440 * i / rate))));
    std::string wav = "RIFF";
    // The size counts what follows this field: 4 bytes of WAVE, 24 of format chunk and 8 of data
    // header make 36, plus the samples.
    Put32(wav, 36 + static_cast<uint32_t>(data.size()));
    wav += "WAVEfmt ";
    Put32(wav, 16);
    Put16(wav, 1);
    Put16(wav, 1);
    Put32(wav, rate);
    // Bytes per second: one channel of two-byte samples gives 88200.
    Put32(wav, rate * 2);
    Put16(wav, 2);
    Put16(wav, 16);
    wav += "data";
    Put32(wav, static_cast<uint32_t>(data.size()));
    return wav + data;
}

namespace {

std::string MidiFile(const std::string& events) {
    std::string mid = "MThd";
    Big(mid, 6, 4);
    Big(mid, 0, 2);
    Big(mid, 1, 2);
    // Sets 96 ticks per quarter note, so the delta time 0x60 in the tunes lasts one quarter note.
    Big(mid, 96, 2);
    mid += "MTrk";
    Big(mid, static_cast<uint32_t>(events.size()), 4);
    return mid + events;
}

}  // namespace

std::string NoteMidi() {
    // The lengths are given explicitly because the events contain zero bytes, at which a plain
    // literal would end.
    return MidiFile(std::string("\x00\xC0\x00", 3) + std::string("\x00\x90\x3C\x64", 4) +
                    std::string("\x60\x80\x3C\x40", 4) + std::string("\x00\xFF\x2F\x00", 4));
}

std::string TuneMidi() {
    std::string events = std::string("\x00\xC0\x00\x00\xC1\x20", 6);
    for (char note : {'\x3C', '\x40', '\x43', '\x48'}) {
        events += std::string("\x00\x90", 2) + note + "\x64";
        // The bass plays on the second channel 24 semitones, or two octaves, lower: 0x3C becomes
        // 0x24.
        events += std::string("\x00\x91", 2) + static_cast<char>(note - 24) + "\x64";
        // The bass's end by running status, velocity 0 ending a note.
        events += std::string("\x60", 1) + static_cast<char>(note - 24) + '\0';
        events += std::string("\x00\x90", 2) + note + '\0';
    }
    return MidiFile(events + std::string("\x00\xFF\x2F\x00", 4));
}

double Rms(const std::string& raw, size_t from, size_t to) {
    // Clipping to the size lets callers pass a huge end to mean the rest of the data.
    to = std::min(to, raw.size()) & ~size_t{1};
    from &= ~size_t{1};
    if (to <= from) return 0;
    double sum = 0;
    for (size_t i = from; i < to; i += 2) {
        // Going through uint8_t keeps a negative char from spreading its sign over the high byte.
        int16_t v = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) |
                                         (static_cast<uint8_t>(raw[i + 1]) << 8));
        sum += static_cast<double>(v) * v;
    }
    return std::sqrt(sum / static_cast<double>((to - from) / 2));
}

double Loudness(const std::string& raw, size_t from, size_t to) {
    to = std::min(to, raw.size()) & ~size_t{1};
    from &= ~size_t{1};
    // Undoes the averaging, leaving the root of the summed squares, which grows with length: four
    // samples of 100 have an Rms of 100 but a loudness of 200.
    return to <= from ? 0 : Rms(raw, from, to) * std::sqrt(static_cast<double>((to - from) / 2));
}

double AudibleSeconds(const std::string& raw, size_t from, int threshold) {
    size_t first = 0, last = 0;
    bool heard = false;
    for (size_t i = from & ~size_t{1}; i + 1 < raw.size(); i += 2) {
        const int v = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) |
                                           (static_cast<uint8_t>(raw[i + 1]) << 8));
        if (std::abs(v) <= threshold) continue;
        if (!heard) first = i;
        heard = true;
        last = i;
    }
    // Measures from the first to the last sample above the threshold, so silence between them
    // counts, and a single loud sample gives 0.
    return heard ? static_cast<double>(last - first) / kBytesPerSecond : 0;
}

int Peak(const std::string& raw, size_t from, size_t to) {
    to = std::min(to, raw.size()) & ~size_t{1};
    int peak = 0;
    // An empty range leaves the peak at 0. The absolute value is taken as int, so -32768 gives
    // 32768 without overflow.
    for (size_t i = from & ~size_t{1}; i < to; i += 2)
        peak =
            std::max(peak, std::abs(static_cast<int16_t>(static_cast<uint8_t>(raw[i]) |
                                                         (static_cast<uint8_t>(raw[i + 1]) << 8))));
    return peak;
}
