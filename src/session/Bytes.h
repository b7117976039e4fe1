// Little-endian binary writing and bounded reading, for save states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ByteWriter {
public:
    void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void U32(uint32_t v);
    void U64(uint64_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Real(double v);
    void Bool(bool v) { U8(v ? 1 : 0); }
    void Text(const std::string& text);  // its length, then its bytes
    void Raw(const std::string& bytes) { bytes_ += bytes; }
    std::string& Bytes() { return bytes_; }

private:
    std::string bytes_;
};

// Reads what ByteWriter wrote from bytes nobody vouches for: a read past the end, or a count or
// length the rest cannot hold, fails the reader for good and gives zeros from then on.
class ByteReader {
public:
    explicit ByteReader(const std::string& bytes) : bytes_(bytes) {}
    uint8_t U8();
    uint32_t U32();
    uint64_t U64();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    double Real();
    bool Bool();  // fails on a byte other than 0 or 1
    std::string Text();
    std::string Raw(size_t size);
    // A count of items of at least itemBytes each; fails when the rest is too short for them.
    uint32_t Count(size_t itemBytes);
    // Fails the reader when check is false; gives check.
    bool Expect(bool check);
    bool Ok() const { return ok_; }
    size_t Left() const { return bytes_.size() - pos_; }

private:
    bool Take(size_t size);
    const std::string& bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};
