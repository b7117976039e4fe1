// Game files that give their item count first and then the items in order (rooms, sounds).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextFile.h"

// Replaces items with those of the file f; each item reads itself, looking its file names
// up in gameFolder. All items exist before the first is read, as the original's did.
template <typename Item>
void ReadCountedFile(std::vector<std::unique_ptr<Item>>& items, TextReader& f,
                     const std::string& gameFolder, const char* what) {
    items.clear();
    int32_t count = f.ReadInteger();
    f.NextLine();
    f.CheckCount(count, what);
    for (int32_t i = 0; i < count; ++i) items.push_back(std::make_unique<Item>());
    for (auto& item : items) item->Read(f, gameFolder);
}
