// Tokens of the script language and the scanner that cuts argument texts into them.
#include "lang/Tokens.h"

#include <string_view>
#include <unordered_map>

// Sets each field, so a token can be reused without keeping the text or the name parts of its
// former content.
void CToken::SetNumber(int32_t kind, const std::string& name, int32_t pos, double number) {
    Kind = kind;
    Name = name;
    Value.Kind = kindNumber;
    Value.Number = number;
    Value.Text.clear();
    Pos = pos;
    Parts.reset();
}

void CToken::SetText(int32_t kind, const std::string& name, int32_t pos, const std::string& text) {
    Kind = kind;
    Name = name;
    Value.Kind = kindText;
    Value.Number = 0;
    Value.Text = text;
    Pos = pos;
    Parts.reset();
}

// Copies everything but Parts, which the copy works out again when it is needed.
void CToken::Assign(const CToken& source) {
    Kind = source.Kind;
    Name = source.Name;
    Value = source.Value;
    Pos = source.Pos;
    Parts.reset();
}

// token must not be an element of this same list: growing Items can move its elements before the
// token is read.
void CTokenList::Add(const CToken& token) {
    // Geometric growth: five at a time would make long hostile texts quadratic to load.
    Items.emplace_back().Assign(token);
    Compiled.reset();
}

// The list ends with one tkEndOfText token, even for an empty text. The loop ends because each
// call of ScanToken moves p on until it is past the text.
void CTokenList::Scan(const std::string& text) {
    Clear();
    int32_t p = 1;
    for (;;) {
        Items.push_back(ScanToken(text, p));
        if (Items.back().Kind == tkEndOfText) break;
    }
}

namespace {

struct WordEntry {
    const char* Word;
    int32_t Kind;
};

// Matched as whole words in exact case, so "Begin" and "ending" are plain names. Several kinds
// have a second spelling as a symbol: { for begin, && for and, ! for not.
const WordEntry Keywords[] = {
    {"begin", tkBegin},   {"end", tkEnd},     {"if", tkIf},         {"then", tkThen},
    {"else", tkElse},     {"while", tkWhile}, {"do", tkDo},         {"for", tkFor},
    {"forall", tkForall}, {"until", tkUntil}, {"repeat", tkRepeat}, {"exit", tkExit},
    {"and", tkAnd},       {"or", tkOr},       {"not", tkNot},
};

struct ConstantEntry {
    const char* Word;
    double Number;
};

// The colours hold red in the lowest byte and blue in the highest: c_red is 0x0000FF and c_navy
// 0x800000.
const ConstantEntry Constants[] = {
    {"true", 1},
    {"false", 0},
    {"pi", 3.141592653589793},
    {"c_aqua", 0xFFFF00},
    {"c_black", 0},
    {"c_blue", 0xFF0000},
    {"c_dkgray", 0x808080},
    {"c_fuchsia", 0xFF00FF},
    {"c_gray", 0x808080},
    {"c_green", 0x008000},
    {"c_lime", 0x00FF00},
    {"c_ltgray", 0xC0C0C0},
    {"c_maroon", 0x000080},
    {"c_navy", 0x800000},
    {"c_olive", 0x008080},
    {"c_purple", 0x800080},
    {"c_red", 0x0000FF},
    {"c_silver", 0xC0C0C0},
    {"c_teal", 0x808000},
    {"c_white", 0xFFFFFF},
    {"c_yellow", 0x00FFFF},
    {"vk_left", 37},
    {"vk_right", 39},
    {"vk_up", 38},
    {"vk_down", 40},
    {"vk_enter", 13},
    {"vk_shift", 16},
    {"vk_control", 17},
    {"vk_alt", 18},
    {"vk_escape", 27},
    {"vk_space", 32},
    {"vk_f1", 112},
    {"vk_numpad0", 96},
};

struct WordMeaning {
    int32_t Kind;
    double Number;
};

// The keywords and constants by their text: every name of every code text is looked up.
const std::unordered_map<std::string_view, WordMeaning>& Words() {
    // Built once, on the first call. The keys are views of the string literals in the two tables,
    // which last as long as the program. emplace keeps the first entry for a text, so a keyword
    // would win over a constant of the same spelling.
    static const auto words = [] {
        std::unordered_map<std::string_view, WordMeaning> byText;
        for (const auto& k : Keywords) byText.emplace(k.Word, WordMeaning{k.Kind, 0});
        for (const auto& k : Constants) byText.emplace(k.Word, WordMeaning{tkValue, k.Number});
        return byText;
    }();
    return words;
}

struct SymbolEntry {
    const char* Text;
    int32_t Kind;
};

// Tried in this order before the single characters.
const SymbolEntry Pairs[] = {
    {":=", tkAssign},    {"+=", tkAddAssign}, {"-=", tkSubAssign}, {"*=", tkMulAssign},
    {"/=", tkDivAssign}, {"&&", tkAnd},       {"||", tkOr},        {"<=", tkLessEqual},
    {"==", tkEqual},     {"!=", tkNotEqual},  {"<>", tkNotEqual},  {">=", tkGreaterEqual},
};

// A lone = is an assignment, while == is found earlier among Pairs as the comparison. Characters
// without a meaning, such as a single & or a point, become tkUnknown rather than stopping the
// scan.
int32_t SingleKind(char c) {
    switch (c) {
        case '!':
            return tkNot;
        case '(':
            return tkOpen;
        case ')':
            return tkClose;
        case '*':
            return tkTimes;
        case '+':
            return tkPlus;
        case ',':
            return tkComma;
        case '-':
            return tkMinus;
        case '/':
            return tkDivide;
        case ';':
            return tkSemicolon;
        case '<':
            return tkLess;
        case '=':
            return tkAssign;
        case '>':
            return tkGreater;
        case '{':
            return tkBegin;
        case '}':
            return tkEnd;
        default:
            return tkUnknown;
    }
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The word or number starting at p; p ends just after it. At most one point gets in.
std::string ReadWord(const std::string& text, int32_t& p, bool number) {
    // The first character is taken unchecked, so the caller must have tested it. A number stops at
    // a letter: "12ab" gives 12 and then the name ab. A second point also stops the word: "a.b.c"
    // gives "a.b", an unknown token for the point, and c.
    const int32_t n = static_cast<int32_t>(text.size());
    std::string word;
    bool point = false;
    for (;;) {
        char c = text[p - 1];
        word += c;
        if (c == '.') point = true;
        ++p;
        if (p > n) break;
        c = text[p - 1];
        if (point && c == '.') break;
        bool follows = IsDigit(c) || c == '.' || (!number && (IsLetter(c) || c == '_'));
        if (!follows) break;
    }
    return word;
}

// Digit by digit, each step formed in extended precision and rounded to a double once,
// so that the last bit comes out as the game's authors saw it (0.3 is 3 * 0.1).
double NumberOf(const std::string& digits) {
    // For "2.5" sum becomes 2, scale becomes 0.1 at the digit after the point, and 5 * 0.1 is
    // added. Replacing this by a library conversion, or dropping the casts, could change last
    // bits. A point at the end adds nothing: "5." is 5.
    double sum = 0;
    double scale = 1;
    bool point = false;
    for (char c : digits) {
        if (c == '.') {
            point = true;
            continue;
        }
        const int d = c - '0';
        if (!point) {
            sum = static_cast<double>(static_cast<long double>(sum) * 10 + d);
        } else {
            scale = static_cast<double>(static_cast<long double>(scale) / 10);
            sum = static_cast<double>(static_cast<long double>(sum) +
                                      static_cast<long double>(d) * scale);
        }
    }
    return sum;
}

}  // namespace

// p is 1-based, so text[p - 1] is the current character and text[p] the next one. Words, numbers
// and strings get as Pos the place just after them, symbols the place where they start: in "ab :=
// 5" the positions are 3, 4 and 8.
CToken ScanToken(const std::string& text, int32_t& p) {
    const int32_t n = static_cast<int32_t>(text.size());
    CToken token;
    for (;;) {
        while (p <= n && (text[p - 1] == ' ' || text[p - 1] == '#')) ++p;
        if (p > n) {
            token.SetNumber(tkEndOfText, "", p, 0);
            return token;
        }
        // A comment runs to the next #, which ends a line in these texts. Without one, p ends two
        // past the last character, and the end token's Pos is then beyond the text.
        if (p < n && text[p - 1] == '/' && text[p] == '/') {
            while (p <= n && text[p - 1] != '#') ++p;
            ++p;
            continue;
        }
        break;
    }

    const char c = text[p - 1];
    if (IsLetter(c)) {
        std::string word = ReadWord(text, p, false);
        const auto& words = Words();
        // A keyword or constant keeps no name, only its kind and number, so vk_left is from here
        // on the same as a written 37.
        if (const auto found = words.find(word); found != words.end()) {
            token.SetNumber(found->second.Kind, "", p, found->second.Number);
            return token;
        }
        token.SetNumber(tkName, word, p, 0);
        return token;
    }
    if (IsDigit(c)) {
        std::string digits = ReadWord(text, p, true);
        token.SetNumber(tkValue, "", p, NumberOf(digits));
        return token;
    }
    if (c == '\'' || c == '"') {
        const int32_t start = p + 1;
        int32_t close = start;
        while (close <= n && text[close - 1] != c) ++close;
        // A string without its closing quote runs to the end of the text. For 'ab' the start is 2
        // and close is 4, giving two characters. The other kind of quote and # are ordinary
        // characters inside, and there is no escape.
        std::string quoted = text.substr(start - 1, close - start);
        p = close <= n ? close + 1 : n + 1;
        token.SetText(tkValue, "", p, quoted);
        return token;
    }
    if (p < n) {
        // Tried before single characters, or "<=" would come out as tkLess and tkAssign.
        for (const auto& pair : Pairs) {
            if (text[p - 1] == pair.Text[0] && text[p] == pair.Text[1]) {
                token.SetNumber(pair.Kind, "", p, 0);
                p += 2;
                return token;
            }
        }
    }
    token.SetNumber(SingleKind(c), "", p, 0);
    ++p;
    return token;
}

TextPosition PositionOf(const CTokenList& tokens, int32_t index, const std::string& text) {
    TextPosition at;
    int64_t p = index <= tokens.Count() ? tokens.Get(index).Pos : 0;
    const int64_t length = static_cast<int64_t>(text.size());
    // Needed because an end token can lie past the text: for "a//b" its Pos is 6 while the text
    // has 4 characters.
    if (p > length) p = length;
    for (int64_t i = 0; i < p; ++i) {
        if (text[i] == '#') {
            ++at.Line;
            at.Pos = 0;
        } else {
            ++at.Pos;
        }
    }
    return at;
}
