// Game text files: the reading primitives every loader is written in, and safe writing.
#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>

#include "platform/Files.h"

namespace {

constexpr char kCtrlZ = 26;
constexpr char kCR = 13;
constexpr char kLF = 10;

// The cast matters: where char is signed, bytes from 0x80 up are negative and would count as
// blanks, cutting a token at an accented letter. Tabs, CR, LF and NUL are all below 33, so they
// separate tokens just as spaces do.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) < 33;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decimal numbers must fit 32 bits signed; hexadecimal ones may use all 32 bits, so
// "$FFFFFFFF" is -1 as colour values are often written.
bool ParseInteger(const std::string& s, int32_t& result) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Refuses an empty text and a sign or prefix with no digits after it, such as "-", "$" or
    // "0x".
    if (i == s.size()) return false;
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
        int digit = hex ? HexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        if (digit < 0) return false;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and the 64-bit product cannot overflow, however many digits follow. Leading zeros cost
        // nothing.
        if (value > 0xFFFFFFFFull) return false;
    }
    if (hex) {
        // Negates in unsigned arithmetic, which wraps by definition: "-$1" gives the bits
        // 0xFFFFFFFF, the same -1 as "$FFFFFFFF".
        uint32_t bits = static_cast<uint32_t>(value);
        result = static_cast<int32_t>(negative ? 0u - bits : bits);
        return true;
    }
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is refused.
    if (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull) return false;
    // Negated in 64 bits, because 0x80000000 has no positive counterpart in an int32_t.
    result =
        negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
    return true;
}

// sign? digits ('.' digits?)? ('e' sign? digits)?, with at least one mantissa digit.
bool ParseReal(const std::string& s, double& result) {
    // The form is checked by hand before any conversion, since from_chars would also take "inf"
    // and "nan". ".5" and "5." pass, while "." and "1e" do not.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != s.size()) return false;
    // from_chars takes no leading '+' and ignores the locale Qt may have set.
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    // On an out-of-range number from_chars leaves result untouched, so the branch below has to set
    // it itself.
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), result);
    if (ec == std::errc::result_out_of_range) {
        // Underflow is a zero; overflow is no number a game can mean.
        bool negative = s[0] == '-';
        // The sign of the exponent tells the two cases apart: "1e-400" becomes 0 and "-1e-400"
        // becomes -0.0, but "1e400" is refused. Reading s[e + 1] stays in bounds because the check
        // above demanded a digit after the "e".
        size_t e = s.find_first_of("eE");
        bool hugeExponent = e != std::string::npos && s[e + 1] != '-';
        if (hugeExponent) return false;
        result = negative ? -0.0 : 0.0;
        return true;
    }
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(result);
}

}  // namespace

// The base class is initialised before the members, so the message is built from path before Path
// moves it away.
IOError::IOError(int code, std::string path)
    : std::runtime_error(path + ": I/O error " + std::to_string(code) + " (" + Meaning(code) + ")"),
      Code(code),
      Path(std::move(path)) {}

IOError::IOError(int code, std::string path, const std::string& reason)
    : std::runtime_error(path + " " + reason), Code(code), Path(std::move(path)) {}

IOError::IOError(const IOError& error, const std::string& note)
    : std::runtime_error(std::string(error.what()) + " " + note),
      Code(error.Code),
      Path(error.Path) {}

std::string IOError::Meaning(int code) {
    switch (code) {
        case 2:
            return "File not found";
        case 3:
            return "Path not found";
        case 5:
            return "File access denied";
        case 100:
            return "Disk read error";
        case 101:
            return "Disk write error";
        case 106:
            return "Invalid numeric format";
        default:
            return "Input/output error";
    }
}

namespace {

// Gives only the part after the path, since the IOError constructor that takes a reason puts the
// path and a space in front.
std::string WriteFailureText(const FileReplaced& failure) {
    std::string text = "cannot be written: " + failure.Reason;
    if (failure.Result != FileReplaced::Outcome::Refused) text += "; the file there is unchanged";
    return text;
}

// Maps the failure to the codes that Meaning knows: 5 without access, 3 when a folder on the way
// is missing or is no folder, and 101 for the rest.
int WriteErrorCode(const FileReplaced& failure) {
    if (failure.Result == FileReplaced::Outcome::NoAccess) return 5;
    return failure.Error == ENOENT || failure.Error == ENOTDIR ? 3 : 101;
}

}  // namespace

WriteError::WriteError(const std::string& path, const FileReplaced& failure)
    : IOError(WriteErrorCode(failure), path, WriteFailureText(failure)),
      Result(failure.Result) {}

GameError::GameError(const std::string& path, const std::string& message)
    : std::runtime_error(path + ": " + message) {}

GameError::GameError(const GameError& error, const std::string& note)
    : std::runtime_error(std::string(error.what()) + " " + note) {}

FileRead ReadFileBytes(const std::string& path, int64_t maxBytes, std::string& bytes) {
    // Non-blocking, so that a named pipe in a game folder cannot hang the reader.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Just these two errors mean that nothing is there. Another failure to open, such as a denied
    // permission, counts as NotPlain, which TextReader reports as code 5.
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::NotPlain;
    struct stat st {};
    FileRead result = FileRead::Ok;
    // Asks about the open descriptor rather than the path, so the file that is checked is the one
    // that is read, even if the name is given to another file in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        result = FileRead::NotPlain;
    else if (st.st_size > maxBytes)
        result = FileRead::TooLarge;
    else
        bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // One read may deliver less than was asked for, so the loop goes on until the size found above
    // is reached. A signal only repeats the call, and a file that has shrunk meanwhile ends the
    // loop early with the result still Ok.
    while (result == FileRead::Ok && got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) result = FileRead::Failed;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // Drops the unfilled tail of a shrunken file, and empties bytes after a failure so that the
    // caller never sees half a file.
    bytes.resize(result == FileRead::Ok ? got : 0);
    return result;
}

TextReader::TextReader(const std::string& path) : path_(path) {
    switch (ReadFileBytes(path, MaxFileBytes, data_)) {
        case FileRead::Ok:
            break;
        case FileRead::Missing:
            throw IOError(2, path);
        case FileRead::NotPlain:
            throw IOError(5, path);
        case FileRead::TooLarge:
            // The one outcome that is no I/O error: the file could be read, but is refused for its
            // size.
            throw GameError(
                path, "file is too large (at most " + std::to_string(MaxFileBytes) + " bytes)");
        case FileRead::Failed:
            throw IOError(100, path);
    }
    FindLines();
}

TextReader::TextReader(std::string bytes, std::string name)
    : path_(std::move(name)), data_(std::move(bytes)) {
    FindLines();
}

// Runs once, from the constructors. The Ctrl-Z cut must come first, so that line ends behind it
// are not counted. For "a", CR, LF, "b" it notes one line end at 1 and a tail starting at 3.
void TextReader::FindLines() {
    size_t eof = data_.find(kCtrlZ);
    if (eof != std::string::npos) data_.resize(eof);
    for (size_t i = 0; i < data_.size(); ++i)
        if (data_[i] == kCR) {
            lineEnds_.push_back(i);
            tailStart_ = i + 1 < data_.size() && data_[i + 1] == kLF ? i + 2 : i + 1;
        }
}

TextReader TextReader::FromBytes(std::string bytes, std::string name) {
    return TextReader(std::move(bytes), std::move(name));
}

// Skips blanks across line ends, so a number may stand on a later line. A token longer than
// maxLength is cut there and its rest is what the next read starts with. At the end of the data
// the result is empty, which the number readers take as 0.
std::string TextReader::TakeToken(size_t maxLength) {
    while (pos_ < data_.size() && IsBlank(data_[pos_])) ++pos_;
    size_t start = pos_;
    while (pos_ < data_.size() && !IsBlank(data_[pos_]) && pos_ - start < maxLength) ++pos_;
    return data_.substr(start, pos_ - start);
}

int32_t TextReader::ReadInteger() {
    std::string token = TakeToken(32);
    if (token.empty()) return 0;
    int32_t value = 0;
    if (!ParseInteger(token, value)) throw IOError(106, path_);
    return value;
}

double TextReader::ReadReal() {
    std::string token = TakeToken(64);
    if (token.empty()) return 0;
    double value = 0;
    if (!ParseReal(token, value)) throw IOError(106, path_);
    return value;
}

// Stops in front of the CR and does not pass it: without a NextLine in between, a second call
// returns an empty text. After a number it returns whatever is left of that number's line.
std::string TextReader::ReadText() {
    size_t end = data_.find(kCR, pos_);
    if (end == std::string::npos) end = data_.size();
    std::string text = data_.substr(pos_, end - pos_);
    pos_ = end;
    return text;
}

// A zero may also be a NUL byte of the file; AtEnd, asked beforehand, tells the two apart.
char TextReader::ReadChar() {
    if (pos_ >= data_.size()) return 0;
    return data_[pos_++];
}

void TextReader::NextLine() {
    size_t end = data_.find(kCR, pos_);
    if (end == std::string::npos) {
        pos_ = data_.size();
        return;
    }
    pos_ = end + 1;
    if (pos_ < data_.size() && data_[pos_] == kLF) ++pos_;
}

// Only the position goes back. The sums kept by CheckCount and CheckTokens stay, so a second pass
// that checks again adds to those of the first.
void TextReader::Rewind() {
    pos_ = 0;
}

bool TextReader::AtEnd() const {
    return pos_ >= data_.size();
}

int64_t TextReader::LinesLeft() const {
    if (AtEnd()) return 0;
    // lineEnds_ is ascending, as FindLines fills it, so a binary search will do. A CR exactly at
    // pos_ still counts, as its line has not been left yet. With three lines "a", "b" and "c", the
    // last without a line end, the answer is 3 at the start and 1 at "c".
    auto next = std::lower_bound(lineEnds_.begin(), lineEnds_.end(), pos_);
    // Every line end still ahead closes a line; text after the last one is one more.
    int64_t ends = lineEnds_.end() - next;
    return ends + (tailStart_ < data_.size() ? 1 : 0);
}

void TextReader::CheckCount(int64_t count, const std::string& what) {
    if (count <= 0) return;
    const std::string claim = "a count of " + std::to_string(count) + " " + what;
    int64_t lines = LinesLeft();
    if (count > lines)
        throw GameError(path_, claim + " is more than the " + std::to_string(lines) +
                                   " lines left in the file");
    // Added only after the check against the lines, which bounds count by the size of the data and
    // so keeps the sum from overflowing. The sum runs over all calls: 200000 items and then 60000
    // are refused at the second call.
    items_ += count;
    if (items_ > MaxItems)
        throw GameError(
            path_, claim + " brings the file past " + std::to_string(MaxItems) + " items in all");
}

void TextReader::CheckTokens(int64_t count) {
    tokens_ += count;
    if (tokens_ > MaxTokens)
        throw GameError(path_, "the argument texts scan into more than " +
                                   std::to_string(MaxTokens) + " tokens in all");
}

TextWriter::TextWriter(std::string path) : path_(std::move(path)) {}

void TextWriter::Write(const std::string& bytes) {
    data_ += bytes;
}

void TextWriter::WriteLine(const std::string& bytes) {
    data_ += bytes;
    data_ += "\r\n";
}

// Nothing reaches the disk before this call, as Write and WriteLine only gather bytes in memory. A
// writer that is dropped without it leaves the file as it was.
void TextWriter::Commit() {
    const FileReplaced written = ReplaceFile(path_, data_);
    if (!written.Ok()) throw WriteError(path_, written);
}
