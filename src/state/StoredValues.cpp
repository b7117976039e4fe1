// Stored values: the table that read and write use, kept in iodata between plays.
#include "state/StoredValues.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/Files.h"
#include "platform/TextFile.h"
#include "state/ErrorReport.h"
#include "state/GameState.h"
#include "state/Saves.h"

namespace {

const char* const kVersionLine = "version 1.4";
// A number's width in the real format: sign or blank, d.dddddddddddddd, "E", sign, 4 digits.
constexpr int64_t kRealWidth = 23;

int64_t Digits(int64_t n) {
    return static_cast<int64_t>(std::to_string(n).size());
}

// The bytes of an entry's line in iodata: key, kind, value and line end (no value and no line
// end for a kind other than number and text).
int64_t LineBytes(int32_t key, const RValue& value) {
    const int64_t head = Digits(key) + 1 + Digits(value.Kind) + 1;
    if (value.Kind == kindNumber) return head + kRealWidth + 2;
    if (value.Kind == kindText) return head + static_cast<int64_t>(value.Text.size()) + 2;
    return head;
}

// The size of the iodata file for count entries whose lines take lineBytes.
int64_t FileBytes(int64_t count, int64_t lineBytes) {
    return static_cast<int64_t>(std::char_traits<char>::length(kVersionLine)) + 2 +
           Digits(count) + 2 + lineBytes;
}

bool Fits(int64_t count, int64_t lineBytes) {
    return FileBytes(count, lineBytes) <= TextReader::MaxFileBytes;
}

void Append(int32_t key, const RValue& value, int64_t bytes) {
    StoredValueTable& t = State.Stored;
    if (static_cast<int32_t>(t.StoredKeys.size()) <= t.StoredCount) {
        t.StoredKeys.resize(t.StoredCount + 10);
        t.StoredValues.resize(t.StoredCount + 10);
    }
    t.StoredKeys[t.StoredCount] = key;
    t.StoredValues[t.StoredCount] = value;
    // A key the file holds twice keeps its first entry for reading and writing.
    t.Index.emplace(key, t.StoredCount);
    t.LineBytes += bytes;
    ++t.StoredCount;
}

// A file's count is not trusted for the size of the table: entries are added as they
// are read, and reading stops where the file ends. An I/O error keeps the entries before it,
// and so does an entry that would make the table too large to be written back.
void ReadEntries(TextReader& f, int32_t n, bool withKinds) {
    for (int32_t i = 0; i < n && !f.AtEnd(); ++i) {
        RValue value;
        int32_t key = f.ReadInteger();
        if (withKinds) {
            value.Kind = f.ReadInteger();
            f.ReadChar();
        }
        if (value.Kind == kindNumber) {
            value.Number = f.ReadReal();
            f.NextLine();
        } else if (value.Kind == kindText) {
            value.Text = f.ReadText();
            f.NextLine();
        }
        const int64_t bytes = LineBytes(key, value);
        if (!Fits(State.Stored.StoredCount + 1, State.Stored.LineBytes + bytes))
            throw GameError(f.Path(), "holds more stored values than " +
                                          std::to_string(TextReader::MaxFileBytes) +
                                          " bytes can keep; the rest are left out");
        Append(key, value, bytes);
    }
}

// 23 characters: sign or blank, d.dddddddddddddd, "E", exponent sign and 4 digits.
// A NaN, an infinity or a number that rounds above the largest double could not be read
// back and would cost every later entry: they become the nearest numbers that can.
std::string FormatReal(double x) {
    const double largest = 1.79769313486231e308;
    if (std::isnan(x)) x = 0;
    if (std::fabs(x) > largest) x = std::copysign(largest, x);
    std::array<char, 64> buf;
    auto end = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                             std::chars_format::scientific, 14)
                   .ptr;
    std::string digits(buf.data(), end);
    size_t e = digits.find('e');
    int exponent = std::atoi(digits.c_str() + e + 1);
    std::string exponentDigits = std::to_string(std::abs(exponent));
    return std::string(x < 0 ? "-" : " ") + digits.substr(0, e) + "E" + (exponent < 0 ? "-" : "+") +
           std::string(4 - exponentDigits.size(), '0') + exponentDigits;
}

// A CR would end the line early and a Ctrl-Z the whole file when the text is read back.
std::string LineSafe(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\x1A') c = ' ';
    return text;
}

}  // namespace

void ClearStoredValues() {
    State.Stored.StoredCount = 0;
    State.Stored.StoredKeys.clear();
    State.Stored.StoredValues.clear();
    State.Stored.Index.clear();
    State.Stored.LineBytes = 0;
}

namespace {

// Reads a save with read(file); a file that cannot be read whole is kept before the game goes
// on (and later replaces it), and the error says where.
template <typename Read>
void ReadSave(const std::string& path, Read read) {
    try {
        TextReader f(path);
        read(f);
    } catch (const IOError& e) {
        throw IOError(e, KeepDamagedSave("", path, ""));
    } catch (const GameError& e) {
        throw GameError(e, KeepDamagedSave("", path, ""));
    }
}

}  // namespace

void ReadOldValuesFile() {
    std::string path = SaveReadPath("values");
    if (!FileExists(path)) return;
    ReadSave(path, [](TextReader& f) { ReadOldValues(f); });
}

void ReadOldValues(TextReader& f) {
    int32_t n = f.ReadInteger();
    f.NextLine();
    ReadEntries(f, n, false);
}

void ReadStoredValues() {
    ClearStoredValues();
    std::string path = SaveReadPath("iodata");
    if (!FileExists(path)) {
        ReadOldValuesFile();
        return;
    }
    ReadSave(path, [&path](TextReader& f) {
        if (!ReadStoredValues(f))
            Services.Dialogs->Message(KeepDamagedSave("Unexpected version vor IOdata", path, "\n"));
    });
}

bool ReadStoredValues(TextReader& f) {
    std::string version = f.ReadText();
    f.NextLine();
    if (version != kVersionLine) return false;
    int32_t n = f.ReadInteger();
    f.NextLine();
    ReadEntries(f, n, true);
    return true;
}

void WriteStoredValues() {
    if (State.Stored.StoredCount == 0) return;
    if (!DirectoryExists(State.Loaded.Folder())) {
        Services.Dialogs->Message("Cannot save values for unsaved game.");
        return;
    }
    WriteSave("iodata", [](const std::string& path) {
        TextWriter f(path);
        f.WriteLine(kVersionLine);
        f.WriteLine(std::to_string(State.Stored.StoredCount));
        for (int32_t i = 0; i < State.Stored.StoredCount; ++i) {
            const RValue& value = State.Stored.StoredValues[i];
            std::string line =
                std::to_string(State.Stored.StoredKeys[i]) + " " + std::to_string(value.Kind) + " ";
            if (value.Kind == kindNumber)
                f.WriteLine(line + FormatReal(value.Number));
            else if (value.Kind == kindText)
                f.WriteLine(line + LineSafe(value.Text));
            else
                f.Write(line);
        }
        f.Commit();
    });
}

RValue GetStoredValue(int32_t key) {
    const auto found = State.Stored.Index.find(key);
    return found == State.Stored.Index.end() ? RValue{} : State.Stored.StoredValues[found->second];
}

namespace {

// A write past the size the next play reads is refused as a run-time error, said once a play:
// a loop storing on would otherwise ask after every value.
void RefuseWrite(int32_t key) {
    if (State.Stored.FullReported) return;
    State.Stored.FullReported = true;
    ReportError("The stored values would take more than " +
                    std::to_string(TextReader::MaxFileBytes) + " bytes: the value for key " +
                    std::to_string(key) + " and any later one past that size are not kept.",
                false);
}

}  // namespace

void RebuildStoredIndex(StoredValueTable& t) {
    t.Index.clear();
    t.LineBytes = 0;
    for (int32_t i = 0; i < t.StoredCount; ++i) {
        t.Index.emplace(t.StoredKeys[i], i);
        t.LineBytes += LineBytes(t.StoredKeys[i], t.StoredValues[i]);
    }
}

void SetStoredValue(int32_t key, const RValue& value) {
    StoredValueTable& t = State.Stored;
    const int64_t bytes = LineBytes(key, value);
    const auto found = t.Index.find(key);
    if (found != t.Index.end()) {
        RValue& old = t.StoredValues[found->second];
        const int64_t lineBytes = t.LineBytes - LineBytes(key, old) + bytes;
        if (!Fits(t.StoredCount, lineBytes)) {
            RefuseWrite(key);
            return;
        }
        old = value;
        t.LineBytes = lineBytes;
        return;
    }
    if (!Fits(t.StoredCount + 1, t.LineBytes + bytes)) {
        RefuseWrite(key);
        return;
    }
    Append(key, value, bytes);
}
