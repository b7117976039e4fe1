// Writers of tiny sound files for tests, and measures of what SDL's disk driver wrote.
#pragma once

#include <cstddef>
#include <string>

// SDL's disk driver writes signed 16-bit stereo at 44.1 kHz.
constexpr size_t kBytesPerSecond = 44100 * 4;

// A mono 16-bit 44.1 kHz WAV file: a sine of 440 Hz.
std::string SineWav(double seconds);
// A one-track MIDI file: middle C on a piano for half a second (96 ticks at 120 bpm).
std::string NoteMidi();
// A one-track MIDI file of two parts, a piano and a bass (program 32) on its own channel,
// written with running status: about two seconds.
std::string TuneMidi();

// Measures of the raw signed 16-bit samples between two byte offsets.
double Rms(const std::string& raw, size_t from, size_t to);
// The root of the summed squares: the same for a sound wherever it lies in a window that
// holds it whole.
double Loudness(const std::string& raw, size_t from, size_t to);
int Peak(const std::string& raw, size_t from, size_t to);
// How long a sound is heard after from: the seconds from its first sample louder than
// threshold to its last, wherever the recording around it began and ended.
double AudibleSeconds(const std::string& raw, size_t from, int threshold);
