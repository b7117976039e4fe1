// Tokens of the script language and the scanner that cuts argument texts into them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lang/Names.h"
#include "lang/Values.h"

enum TokenKind : int32_t {
    tkEndOfText = -2,
    tkUnknown = -1,
    tkValue = 1,
    tkName = 2,
    tkBegin = 11,
    tkEnd = 12,
    tkIf = 13,
    tkThen = 14,
    tkElse = 15,
    tkWhile = 16,
    tkDo = 17,
    tkFor = 18,
    tkUntil = 19,
    tkRepeat = 20,
    tkExit = 21,
    tkForall = 22,
    tkAssign = 101,
    tkAddAssign = 102,
    tkSubAssign = 103,
    tkMulAssign = 104,
    tkDivAssign = 105,
    tkOpen = 106,
    tkClose = 107,
    tkSemicolon = 108,
    tkComma = 109,
    tkAnd = 201,
    tkOr = 202,
    tkNot = 203,
    tkLess = 204,
    tkLessEqual = 205,
    tkEqual = 206,
    tkNotEqual = 207,
    tkGreaterEqual = 208,
    tkGreater = 209,
    tkPlus = 210,
    tkMinus = 211,
    tkTimes = 212,
    tkDivide = 213,
};

class CToken {
public:
    int32_t Kind = 0;
    std::string Name;
    RValue Value;
    int32_t Pos = 0;

    void SetNumber(int32_t kind, const std::string& name, int32_t pos, double number);
    void SetText(int32_t kind, const std::string& name, int32_t pos, const std::string& text);
    void Assign(const CToken& source);

    // For name tokens, worked out from Name by the interpreter on first use and kept, as
    // it depends on the text alone. The setters and Assign drop it.
    struct NameParts {
        bool HasPrefix = false;
        std::string Prefix;    // before the last point
        std::string Variable;  // after it, or the whole name
        NameClass Class;
    };
    mutable std::shared_ptr<const NameParts> Parts;
};

// The interpreter's form of a token list, made from it on first run.
struct CompiledCode;

class CTokenList {
public:
    CTokenList() = default;
    // Moved, never copied: a copy would share the compiled form, kept for one list.
    CTokenList(const CTokenList&) = delete;
    CTokenList& operator=(const CTokenList&) = delete;
    CTokenList(CTokenList&&) = default;
    CTokenList& operator=(CTokenList&&) = default;

    // Held by value: one allocation a list, not one a token.
    std::vector<CToken> Items;
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    const CToken& Get(int32_t i) const { return Items[i - 1]; }
    void Clear() {
        Items.clear();
        Compiled.reset();
    }
    void Add(const CToken& token);
    void Scan(const std::string& text);

    // Kept by the interpreter; Clear and Add drop it, as it holds only for these tokens.
    mutable std::shared_ptr<CompiledCode> Compiled;
};

// The token that starts at or after character p (1-based) of text; advances p past it.
CToken ScanToken(const std::string& text, int32_t& p);

// Where an error at token index is shown: its line (from 1, a '#' ends one) and the characters
// before the token's Pos on that line. An index past the list counts as the text's start.
struct TextPosition {
    int32_t Line = 1;
    int32_t Pos = 0;
};
TextPosition PositionOf(const CTokenList& tokens, int32_t index, const std::string& text);
