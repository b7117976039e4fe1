// A one-room game folder for shell and end-to-end tests.
#include "support/TinyGames.h"

#include <filesystem>
#include <fstream>

namespace {

// Callers pass bare \n; a text that already held CR LF would come out with a doubled CR. Binary
// mode keeps the stream from translating line ends itself.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    for (char c : text) {
        if (c == '\n') out << '\r';
        out << c;
    }
}

// An event slot holding one code action.
std::string CodeSlot(int slot, const std::string& code) {
    // An event without code adds no slot at all, not an empty one.
    if (code.empty()) return "";
    return std::to_string(slot) + "\n1\n811 -1 0\n" + code + "\n\n1\n";
}

}  // namespace

void WriteTinyGame(const std::string& folder, const TinyGame& game) {
    std::filesystem::create_directories(folder);
    WriteText(folder + "/objects", "version 1.4\n1\nthing\n0 1\n" + CodeSlot(0, game.Create) +
                                       CodeSlot(3, game.Step) + CodeSlot(9, game.Draw) + "-1\n\n");
    // The caption takes one line of its own, so a line break in it would shift every value after
    // it.
    WriteText(folder + "/rooms", "1\n" + game.Caption + "\n" + std::to_string(game.Back) +
                                     "\n\n0\n0\n20\n\n4 3\n8\n1\n1 1 1\n\n");
    WriteText(folder + "/sounds", "0\n");
    std::vector<uint8_t> indices(16, 1);
    // Rows run from the top, four pixels each: row 3, column 0 is 3 * 4 + 0 = 12.
    indices[12] = 0;  // bottom left
    WriteGif(folder + "/image1.gif", 4, 4, {game.Back, game.Sprite},
             {{0, 0, 4, 4, {}, indices, false}});
}
