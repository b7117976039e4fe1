// Rooms (levels) and the rooms file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TextReader;

class CRoom {
public:
    CRoom() { Reset(); }
    std::string Name;
    int32_t BackColor = 12632256;
    int32_t BackKind = 0;
    std::string BackFile;
    int32_t BackMode = 0;
    int32_t BackHSpeed = 0;
    int32_t BackVSpeed = 0;
    int32_t Speed = 20;
    int32_t Width = 15;
    int32_t Height = 15;
    int32_t CellSize = 32;
    int32_t InstanceCount = 0;
    std::vector<int32_t> CellX;
    std::vector<int32_t> CellY;
    std::vector<int32_t> ObjectNumber;

    void Reset();
    // File names are looked up in gameFolder.
    void Read(TextReader& f, const std::string& gameFolder);
};

class CRoomList {
public:
    std::vector<std::unique_ptr<CRoom>> Items;
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    CRoom& Get(int32_t n) const { return *Items[n - 1]; }
    void Clear() { Items.clear(); }
    void LoadFromFile(const std::string& path, const std::string& gameFolder);
    // The same from a file already open (or in memory).
    void Load(TextReader& f, const std::string& gameFolder);
};
