// Whole buffers packed with zlib and fingerprinted with SHA-256: what a save state needs of
// the system's libraries.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

// Checked: a zlib stream with its checksum, small, for files. Fast: raw deflate of runs, for
// data of our own in memory that is mostly zeros.
enum class Packing { Checked, Fast };

// bytes deflated; "" when memory ran out.
std::string Deflate(const std::string& bytes, Packing packing);
// Inflates packed, which must give exactly size bytes; false for damaged data or another
// size. The caller bounds size: nothing larger is ever allocated.
bool Inflate(const std::string& packed, size_t size, std::string& bytes, Packing packing);

// A SHA-256 digest built up piece by piece.
class Fingerprint {
public:
    Fingerprint();
    ~Fingerprint();
    Fingerprint(const Fingerprint&) = delete;
    Fingerprint& operator=(const Fingerprint&) = delete;
    void Add(const std::string& bytes);
    // The 32 bytes of the digest of everything added.
    std::string Digest() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
