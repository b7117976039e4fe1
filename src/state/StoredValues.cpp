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
#include "state/GameState.h"
#include "state/Saves.h"

namespace {

const char* const kVersionLine = "version 1.4";

void Append(int32_t key, const RValue& value) {
    if (static_cast<int32_t>(State.Stored.StoredKeys.size()) <= State.Stored.StoredCount) {
        State.Stored.StoredKeys.resize(State.Stored.StoredCount + 10);
        State.Stored.StoredValues.resize(State.Stored.StoredCount + 10);
    }
    State.Stored.StoredKeys[State.Stored.StoredCount] = key;
    State.Stored.StoredValues[State.Stored.StoredCount] = value;
    ++State.Stored.StoredCount;
}

// A file's count is not trusted for the size of the table: entries are added as they
// are read, and reading stops where the file ends. An I/O error keeps the entries before it.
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
        Append(key, value);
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
    for (int32_t i = 0; i < State.Stored.StoredCount; ++i)
        if (State.Stored.StoredKeys[i] == key) return State.Stored.StoredValues[i];
    return RValue{};
}

void SetStoredValue(int32_t key, const RValue& value) {
    for (int32_t i = 0; i < State.Stored.StoredCount; ++i) {
        if (State.Stored.StoredKeys[i] == key) {
            State.Stored.StoredValues[i] = value;
            return;
        }
    }
    Append(key, value);
}
