// How game texts and file names are shown to a person: in UTF-8, whatever bytes they came in.
// Game texts are Windows-1252; a file or folder name is what the disk holds, UTF-8 or, from an
// old Windows game unpacked as it was, Windows-1252.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

bool IsUtf8(const std::string& bytes);
// A game text (Windows-1252) in UTF-8, as a game file's name is on a disk whose names were
// converted when it was unpacked. Pure ASCII comes back unchanged.
std::string Win1252ToUtf8(const std::string& bytes);
// A file or folder name as the system gave it, in UTF-8 to show: valid UTF-8 as it is, any
// other name decoded as Windows-1252.
std::string ShownName(const std::string& name);
// A line of the player's own that mixes its words, game texts and file names, in UTF-8: each
// valid UTF-8 sequence stays, every other byte is read as Windows-1252.
std::string ShownText(const std::string& bytes);
// Such a line as the dialogs take game texts: in Windows-1252 ("?" for what it cannot hold).
std::string ShownInDialog(const std::string& bytes);
// How much of bytes written so far can be shown: all but a last UTF-8 sequence that has only
// begun, which the next bytes may complete.
size_t ShowableLength(const std::string& bytes);

// While it lives, everything written to the stream reaches it through ShownText: the player's
// stdout and stderr carry names in any bytes, which a terminal would show as replacement
// characters.
class ShownOutput {
public:
    explicit ShownOutput(std::ostream& stream);
    ~ShownOutput();
    ShownOutput(const ShownOutput&) = delete;
    ShownOutput& operator=(const ShownOutput&) = delete;

private:
    class Converter;
    std::ostream& stream_;
    std::unique_ptr<Converter> converter_;
    std::streambuf* original_;
};
