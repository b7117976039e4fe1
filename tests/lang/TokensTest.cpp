// Tests of the scanner: token kinds, values and positions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lang/Tokens.h"

namespace {

// A token as the tests write it: its kind, then its name, number or text, then Pos.
struct Tok {
    int32_t Kind;
    std::string Name;
    double Number;
    // Counted from 1. For a name, number or text it is the position just after its last character,
    // for an operator or unknown character that of its first: in "x:=1", x has 2, := also has 2,
    // and 1 has 5.
    int32_t Pos;
    // Chooses the expected Value.Kind: kindText when set, otherwise kindNumber, which names and
    // operators carry as well.
    bool IsText = false;
    std::string Text;
};

// For tokens without a name or value. The empty name, zero and empty text are still compared, so
// nothing from a neighbouring token may leak into them.
Tok K(int32_t kind, int32_t pos) {
    return {kind, "", 0, pos, false, ""};
}
// The name is expected as written, prefix and point included: "self.x" is a single token.
Tok N(const std::string& name, int32_t pos) {
    return {tkName, name, 0, pos, false, ""};
}
Tok V(double number, int32_t pos) {
    return {tkValue, "", number, pos, false, ""};
}
Tok T(const std::string& text, int32_t pos) {
    return {tkValue, "", 0, pos, true, text};
}

struct ScanCase {
    std::string Text;
    // Includes the closing end token, so even an empty text expects one. It stands at the length
    // plus 1, but at the length plus 2 after a comment that runs to the end: "x // to the end" has
    // 15 characters and gives 17.
    std::vector<Tok> Tokens;
};

class TokenScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(TokenScanTest, GivesTokens) {
    const ScanCase& c = GetParam();
    CTokenList list;
    list.Scan(c.Text);
    // This must stop the test on a mismatch, since the loop runs to the list's count and would
    // read past the end of c.Tokens if the list were longer.
    ASSERT_EQ(list.Count(), static_cast<int32_t>(c.Tokens.size())) << c.Text;
    // The list is indexed from 1 and the vector from 0, hence i - 1 below.
    for (int32_t i = 1; i <= list.Count(); ++i) {
        const CToken& got = list.Get(i);
        const Tok& want = c.Tokens[i - 1];
        SCOPED_TRACE(c.Text + ", token " + std::to_string(i));
        EXPECT_EQ(got.Kind, want.Kind);
        EXPECT_EQ(got.Name, want.Name);
        EXPECT_EQ(got.Pos, want.Pos);
        EXPECT_EQ(got.Value.Kind, want.IsText ? kindText : kindNumber);
        EXPECT_EQ(got.Value.Number, want.Number);
        EXPECT_EQ(got.Value.Text, want.Text);
    }
}

const int32_t E = tkEndOfText;

// Outside quotes a # counts as a blank and also ends a // comment, so after "// set x#" scanning
// resumes at y; inside quotes both # and // are plain text. A number or name takes one point at
// most: "1.5.2" gives 1.5, an unknown token and 2. A doubled quote is no escape: 'it''s' gives the
// two texts it and s. A text without its closing quote runs to the end. A tab is not a blank but
// an unknown token.
INSTANTIATE_TEST_SUITE_P(
    Token, TokenScanTest,
    ::testing::Values(
        ScanCase{"", {K(E, 1)}}, ScanCase{"  ## #", {K(E, 7)}},
        ScanCase{"x:=1", {N("x", 2), K(tkAssign, 2), V(1, 5), K(E, 5)}},
        ScanCase{"x = 1", {N("x", 2), K(tkAssign, 3), V(1, 6), K(E, 6)}},
        ScanCase{"a<>b", {N("a", 2), K(tkNotEqual, 2), N("b", 5), K(E, 5)}},
        ScanCase{"a< >b", {N("a", 2), K(tkLess, 2), K(tkGreater, 4), N("b", 6), K(E, 6)}},
        ScanCase{"1.5.2", {V(1.5, 4), K(tkUnknown, 4), V(2, 6), K(E, 6)}},
        ScanCase{"3.", {V(3, 3), K(E, 3)}}, ScanCase{"3.x", {V(3, 3), N("x", 4), K(E, 4)}},
        ScanCase{"self.x global.score obj.",
                 {N("self.x", 7), N("global.score", 20), N("obj.", 25), K(E, 25)}},
        ScanCase{"a.b.c", {N("a.b", 4), K(tkUnknown, 4), N("c", 6), K(E, 6)}},
        ScanCase{"c_red.x my_var2", {N("c_red.x", 8), N("my_var2", 16), K(E, 16)}},
        ScanCase{"Begin TRUE", {N("Begin", 6), N("TRUE", 11), K(E, 11)}},
        ScanCase{"'it''s'", {T("it", 5), T("s", 8), K(E, 8)}},
        ScanCase{"\"a'b\"", {T("a'b", 6), K(E, 6)}},
        ScanCase{"'a#b//c' x", {T("a#b//c", 9), N("x", 11), K(E, 11)}},
        ScanCase{"'open", {T("open", 6), K(E, 6)}}, ScanCase{"''", {T("", 3), K(E, 3)}},
        ScanCase{
            "x := 1 // set x#y := 2",
            {N("x", 2), K(tkAssign, 3), V(1, 7), N("y", 18), K(tkAssign, 19), V(2, 23), K(E, 23)}},
        ScanCase{"x // to the end", {N("x", 2), K(E, 17)}},
        ScanCase{"/ /", {K(tkDivide, 1), K(tkDivide, 3), K(E, 4)}},
        ScanCase{"& | : \t!",
                 {K(tkUnknown, 1), K(tkUnknown, 3), K(tkUnknown, 5), K(tkUnknown, 7), K(tkNot, 8),
                  K(E, 9)}},
        ScanCase{"ab + 12", {N("ab", 3), K(tkPlus, 4), V(12, 8), K(E, 8)}},
        ScanCase{"pi c_dkgray vk_numpad0",
                 {V(3.141592653589793, 3), V(8421504, 12), V(96, 23), K(E, 23)}}));

// Every operator and punctuation mark, in the scanner's order, one a blank apart.
TEST(TokenScanner, OperatorsAndPunctuation) {
    // The two-character marks have to be tried before the one-character ones: otherwise := would
    // come out as an unknown token followed by tkAssign, and <= as tkLess followed by tkAssign.
    const std::string text = ":= += -= *= /= && || <= == != <> >= ! ( ) * + , - / ; < = > { }";
    // Several spellings share a kind, so a token does not tell which was written: := and = are
    // both tkAssign, == stays apart as tkEqual, and != and <> are both tkNotEqual.
    const std::vector<int32_t> kinds = {
        tkAssign,    tkAddAssign, tkSubAssign, tkMulAssign, tkDivAssign,    tkAnd,      tkOr,
        tkLessEqual, tkEqual,     tkNotEqual,  tkNotEqual,  tkGreaterEqual, tkNot,      tkOpen,
        tkClose,     tkTimes,     tkPlus,      tkComma,     tkMinus,        tkDivide,   tkSemicolon,
        tkLess,      tkAssign,    tkGreater,   tkBegin,     tkEnd,          tkEndOfText};
    CTokenList list;
    list.Scan(text);
    ASSERT_EQ(list.Count(), static_cast<int32_t>(kinds.size()));
    for (int32_t i = 1; i <= list.Count(); ++i) EXPECT_EQ(list.Get(i).Kind, kinds[i - 1]) << i;
}

TEST(TokenScanner, KeywordsAreWholeWordsAndCaseSensitive) {
    // The entries expecting tkName are near misses and ordinary words: "ends" and "do_" merely
    // start with a keyword, and "If" differs in case.
    const std::vector<std::pair<std::string, int32_t>> words = {
        {"begin", tkBegin},   {"end", tkEnd},     {"if", tkIf},         {"then", tkThen},
        {"else", tkElse},     {"while", tkWhile}, {"do", tkDo},         {"for", tkFor},
        {"forall", tkForall}, {"until", tkUntil}, {"repeat", tkRepeat}, {"exit", tkExit},
        {"and", tkAnd},       {"or", tkOr},       {"not", tkNot},       {"ends", tkName},
        {"If", tkName},       {"do_", tkName},    {"self", tkName},     {"sound", tkName}};
    for (const auto& [word, kind] : words) {
        CTokenList list;
        list.Scan(word);
        EXPECT_EQ(list.Get(1).Kind, kind) << word;
        // A keyword's token has an empty name, so code reading the list has to go by Kind; only a
        // plain name keeps its spelling.
        EXPECT_EQ(list.Get(1).Name, kind == tkName ? word : "") << word;
    }
}

TEST(TokenScanner, Constants) {
    // The scanner itself turns these words into numbers, so no name token is left for them.
    // Colours hold red in the lowest byte, then green, then blue: c_red is 255, c_lime 255 * 256 =
    // 65280, c_blue 255 * 65536 = 16711680, and c_aqua is the sum of the last two, 16776960.
    const std::vector<std::pair<std::string, double>> constants = {{"true", 1},
                                                                   {"false", 0},
                                                                   {"c_aqua", 16776960},
                                                                   {"c_black", 0},
                                                                   {"c_blue", 16711680},
                                                                   {"c_dkgray", 8421504},
                                                                   {"c_fuchsia", 16711935},
                                                                   {"c_gray", 8421504},
                                                                   {"c_green", 32768},
                                                                   {"c_lime", 65280},
                                                                   {"c_ltgray", 12632256},
                                                                   {"c_maroon", 128},
                                                                   {"c_navy", 8388608},
                                                                   {"c_olive", 32896},
                                                                   {"c_purple", 8388736},
                                                                   {"c_red", 255},
                                                                   {"c_silver", 12632256},
                                                                   {"c_teal", 8421376},
                                                                   {"c_white", 16777215},
                                                                   {"c_yellow", 65535},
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
                                                                   {"vk_numpad0", 96}};
    for (const auto& [word, number] : constants) {
        CTokenList list;
        list.Scan(word);
        // The constant and the end token; a word split in two would give more.
        ASSERT_EQ(list.Count(), 2) << word;
        EXPECT_EQ(list.Get(1).Kind, tkValue) << word;
        EXPECT_EQ(list.Get(1).Value.Number, number) << word;
        EXPECT_EQ(list.Get(1).Value.Kind, kindNumber) << word;
    }
}

// Numbers are built digit by digit, so some differ in the last bit from strtod.
TEST(TokenScanner, NumbersDigitByDigit) {
    // For 0.3 the digit 3 is multiplied by a rounded 0.1, which gives 0.30000000000000004. The
    // long number is 2^53 + 1, which no double can hold, so it becomes 2^53. Leading zeros do not
    // switch to octal: "007" is 7.
    const std::vector<std::pair<std::string, double>> numbers = {
        {"0.1", 0.1}, {"0.3", 0.30000000000000004},
        {"0.5", 0.5}, {"2.25", 2.25},
        {"007", 7},   {"9007199254740993", 9007199254740992.0},
    };
    for (const auto& [text, number] : numbers) {
        CTokenList list;
        list.Scan(text);
        EXPECT_EQ(list.Get(1).Value.Number, number) << text;
    }
}

TEST(TokenScanner, HostileTextsStayFinite) {
    // Four hundred digits overflow to infinity; many decimals just stop adding.
    CTokenList list;
    // A double ends near 1.8e308, so the value passes its range well before the last of the 400
    // digits.
    list.Scan(std::string(400, '9'));
    EXPECT_TRUE(std::isinf(list.Get(1).Value.Number));
    // Scan starts the list afresh, so Get(1) is now this number and not the infinity from before.
    // Each decimal weighs a tenth of the one before it, so after about 17 of them the sum no
    // longer moves.
    list.Scan("1." + std::string(1000, '1'));
    EXPECT_NEAR(list.Get(1).Value.Number, 1.1111111111111112, 1e-15);
    // Every byte value becomes some token, and the list always ends with one end token.
    std::string bytes;
    for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
    list.Scan(bytes);
    EXPECT_EQ(list.Get(list.Count()).Kind, tkEndOfText);
    for (int32_t i = 1; i < list.Count(); ++i) EXPECT_NE(list.Get(i).Kind, tkEndOfText);
}

TEST(TokenList, ClearAddAndAssign) {
    CToken t;
    EXPECT_EQ(t.Kind, 0);
    EXPECT_EQ(t.Pos, 0);
    t.SetText(tkValue, "n", 4, "abc");
    CTokenList list;
    for (int i = 0; i < 12; ++i) list.Add(t);
    EXPECT_EQ(list.Count(), 12);
    // Reusing t for a number must also empty the text "abc" it held, or a number token would carry
    // a stale text.
    t.SetNumber(tkName, "m", 9, 5);
    EXPECT_EQ(list.Get(12).Value.Text, "abc");  // the list holds copies
    EXPECT_EQ(t.Value.Kind, kindNumber);
    EXPECT_EQ(t.Value.Text, "");
    CToken u;
    u.Assign(list.Get(3));
    EXPECT_EQ(u.Kind, tkValue);
    EXPECT_EQ(u.Name, "n");
    EXPECT_EQ(u.Pos, 4);
    EXPECT_EQ(u.Value.Text, "abc");
    // The twelve tokens added above are dropped: a, b and the end token make 3.
    list.Scan("a b");
    EXPECT_EQ(list.Count(), 3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
