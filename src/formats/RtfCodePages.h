// The code pages 8-bit rich text is written in, and their decoders.
#pragma once

#include <QString>
#include <QStringDecoder>
#include <map>
#include <string>
#include <string_view>

// Text written on a Western system, and what an unknown code page falls back to.
constexpr int kWesternCodePage = 1252;

// The code page a font's character set stands for; 0 for the document's own.
int CharsetCodePage(int charset);
// The code page of a document character set word (\ansi, \mac, \pc, \pca); 0 for others.
int DocumentCharset(std::string_view word);

// Decodes 8-bit text in a code page Qt knows, else as Western text.
class RtfDecoders {
public:
    QString Decode(const std::string& bytes, int codePage);

private:
    int OpenDecoder(int codePage);
    std::map<int, QStringDecoder> decoders_;  // by the code page they decode
    std::map<int, int> usable_;               // code pages asked for, and what decodes them
};
