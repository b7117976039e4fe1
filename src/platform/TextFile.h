// Game text files: the reading primitives every loader is written in, and safe writing.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"

// An input/output error of a load or save: code 2 (file not found), 106 (invalid numeric
// format), or another I/O code; carries the file's path. Caught once, at program start.
class IOError : public std::runtime_error {
public:
    IOError(int code, std::string path);
    // The error with its reason in words: "PATH REASON".
    IOError(int code, std::string path, const std::string& reason);
    // The same error with a sentence added to its message.
    IOError(const IOError& error, const std::string& note);
    int Code;
    std::string Path;
    // "File not found", "Invalid numeric format", ...
    static std::string Meaning(int code);
};

// A game file that reads without an I/O error but cannot be played or would exhaust the
// player (a count the file cannot hold, a room placing no object). Caught with IOError.
class GameError : public std::runtime_error {
public:
    GameError(const std::string& path, const std::string& message);  // "PATH: MESSAGE"
    GameError(const GameError& error, const std::string& note);
};

// A file that could not be written; Result says whether the place refused it, may not be
// written, or failed.
class WriteError : public IOError {
public:
    WriteError(const std::string& path, const FileReplaced& failure);
    FileReplaced::Outcome Result;
};

// How reading a whole file ended.
enum class FileRead { Ok, Missing, NotPlain, TooLarge, Failed };
// Reads the whole plain file at path into bytes, unless it is larger than maxBytes. A pipe
// or a device is NotPlain: it could block the reader or never end.
FileRead ReadFileBytes(const std::string& path, int64_t maxBytes, std::string& bytes);

// Reads a whole 8-bit text file into memory. CR LF and a lone CR end a line, a lone LF
// does not; a Ctrl-Z ends the file.
class TextReader {
public:
    explicit TextReader(const std::string& path);  // IOError 2 when the file is missing
    // A file already in memory; name stands for its path in errors.
    static TextReader FromBytes(std::string bytes, std::string name);

    int32_t ReadInteger();   // at most 32 characters; "$", "x", "0x" hexadecimal; 0 at end
    double ReadReal();       // at most 64 characters; 0 at end
    std::string ReadText();  // rest of the line without its line end
    char ReadChar();         // the next character, whatever it is (0 at end)
    void NextLine();         // skip the rest of the line and its line end
    void Rewind();           // back to the first character
    bool AtEnd() const;
    // Lines left from here on: an upper bound for counts a file claims to hold.
    int64_t LinesLeft() const;
    // Refuses (GameError) a count of items that exceeds the lines left, or that brings the
    // counts of the file past MaxItems: a hostile count must not become a huge allocation.
    // A short file may still claim more items than it holds; they read as zeros.
    void CheckCount(int64_t count, const std::string& what);
    static constexpr int64_t MaxItems = 250000;
    // Refuses (GameError) argument texts that scan into more than MaxTokens tokens in all:
    // a short file of one-character tokens must not take gigabytes once scanned.
    void CheckTokens(int64_t count);
    static constexpr int64_t MaxTokens = 1000000;
    // Game text files are a few kilobytes; a file larger than this is not one, and nothing
    // the player writes may grow past it.
    static constexpr int64_t MaxFileBytes = 32 * 1024 * 1024;
    const std::string& Path() const { return path_; }

private:
    TextReader(std::string bytes, std::string name);
    void FindLines();  // cuts the data at a Ctrl-Z and notes where its lines end
    std::string TakeToken(size_t maxLength);
    std::string path_;
    std::string data_;
    size_t pos_ = 0;
    std::vector<size_t> lineEnds_;  // positions of the CRs
    size_t tailStart_ = 0;          // just after the last line end
    int64_t items_ = 0;             // sum of the counts checked so far
    int64_t tokens_ = 0;            // tokens of the argument texts read so far
};

// Writes a text file all or nothing (see ReplaceFile): a crash or a full disk never leaves
// half a file. Throws WriteError when the file cannot be written.
class TextWriter {
public:
    explicit TextWriter(std::string path);
    void Write(const std::string& bytes);
    void WriteLine(const std::string& bytes);  // bytes then CR LF
    void Commit();                             // WriteError on failure

private:
    std::string path_;
    std::string data_;
};
