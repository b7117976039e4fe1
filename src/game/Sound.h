// Sounds: the sounds file, and playing waves and looping music by number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TextReader;

class CSound {
public:
    CSound() { Reset(); }
    std::string Name;
    std::string FileName;
    bool Exists = false;
    int32_t Param = 0;

    void Reset();
    // File names are looked up in gameFolder.
    void Read(TextReader& f, const std::string& gameFolder);
};

class CSoundList {
public:
    std::vector<std::unique_ptr<CSound>> Items;
    // The number of the music playing (or paused), 0 when none: a save state names it.
    int32_t Music = 0;
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    CSound& Get(int32_t n) const { return *Items[n - 1]; }
    void Clear() { Items.clear(); }
    void LoadFromFile(const std::string& path, const std::string& gameFolder);
    // The same from a file already open (or in memory).
    void Load(TextReader& f, const std::string& gameFolder);

    bool Play(int32_t n);
    void StopAll();
    void PauseMusic();
    void ResumeMusic();
};
