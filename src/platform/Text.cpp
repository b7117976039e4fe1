// Conversion of the games' 8-bit Windows-1252 texts to and from Qt's strings.
#include "platform/Text.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/ShownText.h"

namespace {

constexpr const char* kCodePage = "windows-1252";
// What Qt's encoder writes for a character the code page lacks.
constexpr char kSubstitute = '\x1a';

}  // namespace

QString FromWin1252(const std::string& bytes) {
    QStringDecoder decoder(kCodePage);
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ToWin1252(const QString& text) {
    QStringEncoder encoder(kCodePage);
    QByteArray encoded = encoder(text);
    if (!encoded.contains(kSubstitute)) return std::string(encoded.constData(), encoded.size());
    // A Ctrl-Z would end a game's text file early: redo it character by character so that
    // only genuinely unmappable characters turn into "?".
    std::string out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QString one = text.mid(i, length);
        i += length - 1;
        QByteArray piece = encoder(one);
        if (piece == QByteArray(1, kSubstitute) && one != QString(QChar(0x1a)))
            out += '?';
        else
            out.append(piece.constData(), piece.size());
    }
    return out;
}

QString ShownNameText(const std::string& name) {
    return QString::fromStdString(ShownName(name));
}
