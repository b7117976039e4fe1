// How game texts and file names are shown to a person: in UTF-8, whatever bytes they came in.
#include "platform/ShownText.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <streambuf>

#include "platform/Text.h"

namespace {

// How many bytes the UTF-8 sequence that lead starts has; 0 when no sequence starts so.
size_t LeadLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The length of the valid UTF-8 sequence at bytes[i] (1 for ASCII); 0 when none starts there.
// Overlong forms, surrogates and code points past U+10FFFF are not valid.
size_t Utf8Sequence(const std::string& bytes, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    const size_t length = LeadLength(lead);
    if (length <= 1 || i + length > bytes.size()) return length == 1 ? 1 : 0;
    // The second byte's range shuts out the overlong, surrogate and too large forms.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

}  // namespace

bool IsUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = Utf8Sequence(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string ShownName(const std::string& name) {
    return IsUtf8(name) ? name : Win1252ToUtf8(name);
}

std::string Win1252ToUtf8(const std::string& bytes) {
    const QByteArray utf8 = FromWin1252(bytes).toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

std::string ShownText(const std::string& bytes) {
    std::string out;
    std::string strays;  // bytes of no UTF-8 sequence, decoded together
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = Utf8Sequence(bytes, i);
        if (length == 0) {
            strays += bytes[i++];
            continue;
        }
        if (!strays.empty()) out += Win1252ToUtf8(strays);
        strays.clear();
        out.append(bytes, i, length);
        i += length;
    }
    return out + Win1252ToUtf8(strays);
}

std::string ShownInDialog(const std::string& bytes) {
    return ToWin1252(QString::fromStdString(ShownText(bytes)));
}

size_t ShowableLength(const std::string& bytes) {
    const size_t n = bytes.size();
    for (size_t k = n > 3 ? n - 3 : 0; k < n; ++k) {
        const size_t length = LeadLength(static_cast<unsigned char>(bytes[k]));
        if (length <= 1 || k + length <= n) continue;
        const bool continued = std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                                           bytes.end(), [](char c) {
                                               const auto b = static_cast<unsigned char>(c);
                                               return b >= 0x80 && b <= 0xBF;
                                           });
        if (continued) return k;
    }
    return n;
}

// Holds what was written until a line ends or the stream is flushed, then passes on all of
// it but the start of a UTF-8 sequence the next write may complete.
class ShownOutput::Converter : public std::streambuf {
public:
    explicit Converter(std::streambuf* target) : target_(target) {}
    ~Converter() override { Pass(pending_.size()); }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<size_t>(n));
        const size_t lineEnd = pending_.rfind('\n');
        if (lineEnd != std::string::npos && !Pass(lineEnd + 1)) return 0;
        return n;
    }

    int sync() override {
        if (!Pass(ShowableLength(pending_))) return -1;
        return target_->pubsync();
    }

private:
    // Writes the first length bytes held, shown, to the target.
    bool Pass(size_t length) {
        if (length == 0) return true;
        const std::string shown = ShownText(pending_.substr(0, length));
        pending_.erase(0, length);
        const auto size = static_cast<std::streamsize>(shown.size());
        return target_->sputn(shown.data(), size) == size;
    }

    std::streambuf* target_;
    std::string pending_;
};

ShownOutput::ShownOutput(std::ostream& stream)
    : stream_(stream),
      converter_(std::make_unique<Converter>(stream.rdbuf())),
      original_(stream.rdbuf(converter_.get())) {}

ShownOutput::~ShownOutput() {
    stream_.flush();
    stream_.rdbuf(original_);
}
