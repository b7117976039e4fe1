// The code pages 8-bit rich text is written in, and their decoders.
#include "formats/RtfCodePages.h"

#include <utility>

#include "platform/Text.h"

int CharsetCodePage(int charset) {
    static const std::pair<int, int> kCharsets[] = {
        {0, 1252},   {2, 1252},   {77, 10000}, {128, 932},  {129, 949},  {134, 936},
        {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
        {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},  {255, 850}};
    for (const auto& [set, codePage] : kCharsets)
        if (set == charset) return codePage;
    return 0;
}

int DocumentCharset(std::string_view word) {
    if (word == "ansi") return kWesternCodePage;
    if (word == "mac") return 10000;
    if (word == "pc") return 437;
    if (word == "pca") return 850;
    return 0;
}

QString RtfDecoders::Decode(const std::string& bytes, int codePage) {
    // Windows code pages are 16-bit numbers; anything else is unknown.
    if (codePage <= 0 || codePage > 0xFFFF) codePage = kWesternCodePage;
    auto known = usable_.find(codePage);
    if (known == usable_.end()) known = usable_.emplace(codePage, OpenDecoder(codePage)).first;
    // Western text by the games' own table, as quick as it is exact; the others by Qt.
    if (known->second == kWesternCodePage) return FromWin1252(bytes);
    return decoders_.at(known->second)(
        QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// Opens the decoder of codePage where Qt has one; gives the code page it decodes, the
// Western one where Qt has none.
int RtfDecoders::OpenDecoder(int codePage) {
    if (codePage == kWesternCodePage) return kWesternCodePage;
    // A lead byte cut off by a control word must not swallow what follows it.
    constexpr auto stateless = QStringConverter::Flag::Stateless;
    for (const char* prefix : {"windows-", "cp"}) {
        QStringDecoder decoder((prefix + std::to_string(codePage)).c_str(), stateless);
        if (decoder.isValid()) {
            decoders_.emplace(codePage, std::move(decoder));
            return codePage;
        }
    }
    return kWesternCodePage;
}
