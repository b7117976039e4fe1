// Conversion of the games' 8-bit Windows-1252 texts to and from Qt's strings.
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "platform/ShownText.h"

namespace {

// The code page's own characters at 0x80 to 0x9F; its five unused bytes stand for the C1
// controls of the same number, as the system's converters read them. Below 0x80 and from
// 0xA0 each byte is the Unicode character of its number.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Characters that are never seen (joiners, direction marks, variation selectors...): where
// the code page lacks them they are left out rather than shown as "?".
struct Range {
    char32_t First, Last;
};
constexpr Range kInvisible[] = {
    {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},
    {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}};

bool Invisible(char32_t c) {
    return std::any_of(std::begin(kInvisible), std::end(kInvisible),
                       [c](const Range& r) { return c >= r.First && c <= r.Last; });
}

// The byte for c, '?' for a character the code page lacks, or none for an invisible one.
void Put(std::string& out, char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out += static_cast<char>(c);
        return;
    }
    const auto* found = std::find(kHigh.begin(), kHigh.end(), c);
    if (found != kHigh.end())
        out += static_cast<char>(0x80 + (found - kHigh.begin()));
    else if (!Invisible(c))
        out += '?';
}

}  // namespace

QString FromWin1252(const std::string& bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(text.data());
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        *to++ = byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char16_t{byte};
    }
    return text;
}

std::string ToWin1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            Put(out, QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else if (c.isSurrogate()) {
            // Half a character: nothing the code page could hold. Never a Ctrl-Z, which would
            // end a game's text file early.
            out += '?';
        } else {
            Put(out, c.unicode());
        }
    }
    return out;
}

QString ShownNameText(const std::string& name) {
    return QString::fromStdString(ShownName(name));
}
