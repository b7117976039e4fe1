// Whole buffers packed with zlib and fingerprinted with SHA-256.
#include "platform/ByteCodec.h"

#include <zlib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <climits>
#include <memory>

namespace {

// zlib's stream settings for a packing: a checked zlib stream, or raw runs.
struct Settings {
    int Level;
    int WindowBits;
    int Strategy;
};

Settings SettingsOf(Packing packing) {
    // Raw deflate has no checksum to compute, and run-length matching is many times faster
    // than the full search on data that is mostly runs of zeros.
    return packing == Packing::Checked ? Settings{6, 15, Z_DEFAULT_STRATEGY}
                                       : Settings{1, -15, Z_RLE};
}

}  // namespace

std::string Deflate(const std::string& bytes, Packing packing) {
    const Settings settings = SettingsOf(packing);
    z_stream z{};
    if (deflateInit2(&z, settings.Level, Z_DEFLATED, settings.WindowBits, 8, settings.Strategy) !=
        Z_OK)
        return {};
    std::string packed(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    const int status = deflate(&z, Z_FINISH);
    packed.resize(status == Z_STREAM_END ? z.total_out : 0);
    // The buffer was sized for the worst case; what is kept should cost what it holds.
    packed.shrink_to_fit();
    deflateEnd(&z);
    return packed;
}

bool Inflate(const std::string& packed, size_t size, std::string& bytes, Packing packing) {
    if (size > UINT_MAX || packed.size() > UINT_MAX) return false;
    z_stream z{};
    if (inflateInit2(&z, SettingsOf(packing).WindowBits) != Z_OK) return false;
    bytes.assign(size, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    // One byte more than expected tells a longer stream from an exact one.
    std::string spare(1, '\0');
    z.next_out = reinterpret_cast<Bytef*>(bytes.data());
    z.avail_out = static_cast<uInt>(size);
    int status = inflate(&z, Z_FINISH);
    if (status == Z_BUF_ERROR && z.avail_out == 0) {
        z.next_out = reinterpret_cast<Bytef*>(spare.data());
        z.avail_out = 1;
        status = inflate(&z, Z_FINISH);
    }
    const bool exact = status == Z_STREAM_END && z.total_out == size && z.avail_in == 0;
    inflateEnd(&z);
    if (!exact) bytes.clear();
    return exact;
}

struct Fingerprint::Impl {
    QCryptographicHash Hash{QCryptographicHash::Sha256};
};

Fingerprint::Fingerprint() : impl_(std::make_unique<Impl>()) {}

Fingerprint::~Fingerprint() = default;

void Fingerprint::Add(const std::string& bytes) {
    impl_->Hash.addData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string Fingerprint::Digest() const {
    const QByteArray digest = impl_->Hash.result();
    return std::string(digest.constData(), static_cast<size_t>(digest.size()));
}
