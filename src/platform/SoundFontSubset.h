// A soundfont cut down to the instruments a MIDI file can ask for: the synthesiser parses
// every zone of every preset it is given, some 2 KB each, whether it plays or not.
#pragma once

#include <cstdint>
#include <fstream>
#include <set>
#include <string>

// The programs a standard MIDI file selects, with 0, where every channel starts, and when
// asked the channels (0 to 15) it plays a note on. False when the file cannot be read as one.
bool MidiPrograms(const std::string& midi, std::set<int>& programs,
                  std::set<int>* sounding = nullptr);

// The soundfont file as one holding only the presets of the given programs (in every bank)
// and the instruments they use. The sample data is read from the original file.
class SoundFontSubset {
public:
    // False when the file is no soundfont this can cut; it is then loaded whole.
    bool Open(const std::string& path, const std::set<int>& programs);
    // The file as it is.
    bool OpenWhole(const std::string& path);
    bool Read(void* buffer, int64_t count);
    // origin as fseek's.
    bool Seek(int64_t offset, int origin);
    int64_t Tell() const { return pos_; }

private:
    std::ifstream file_;
    std::string head_;  // the first bytes, with the new length
    int64_t kept_ = 0;  // bytes of the original before its preset data
    std::string tail_;  // the presets' data, cut down
    int64_t pos_ = 0;
};
