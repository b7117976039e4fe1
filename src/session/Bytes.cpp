// Little-endian binary writing and bounded reading.
#include "session/Bytes.h"

#include <bit>

void ByteWriter::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::Real(double v) {
    U64(std::bit_cast<uint64_t>(v));
}

void ByteWriter::Text(const std::string& text) {
    U32(static_cast<uint32_t>(text.size()));
    bytes_ += text;
}

// Failure sticks: after one short read ok_ stays false, and later reads give zeros even where
// bytes are left. Comparing Left() with size avoids pos_ + size, which a huge length could
// overflow.
bool ByteReader::Take(size_t size) {
    if (!ok_ || Left() < size) {
        ok_ = false;
        return false;
    }
    return true;
}

uint8_t ByteReader::U8() {
    if (!Take(1)) return 0;
    return static_cast<uint8_t>(bytes_[pos_++]);
}

uint32_t ByteReader::U32() {
    if (!Take(4)) return 0;
    uint32_t v = 0;
    // Without the cast to uint8_t a signed char would spread its sign: byte 0xFF must add 255 and
    // leave the higher bits alone.
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(bytes_[pos_++])} << (8 * i);
    return v;
}

uint64_t ByteReader::U64() {
    if (!Take(8)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{static_cast<uint8_t>(bytes_[pos_++])} << (8 * i);
    return v;
}

double ByteReader::Real() {
    return std::bit_cast<double>(U64());
}

bool ByteReader::Bool() {
    const uint8_t v = U8();
    Expect(v <= 1);
    return v == 1;
}

std::string ByteReader::Raw(size_t size) {
    if (!Take(size)) return {};
    std::string raw = bytes_.substr(pos_, size);
    pos_ += size;
    return raw;
}

std::string ByteReader::Text() {
    return Raw(U32());
}

// Dividing what is left avoids overflow in n * itemBytes: with 40 bytes left and items of 17, a
// count of 2 passes and 3 fails. A failed count is 0, so a loop over it does not run.
uint32_t ByteReader::Count(size_t itemBytes) {
    const uint32_t n = U32();
    if (!Expect(n <= Left() / (itemBytes > 0 ? itemBytes : 1))) return 0;
    return n;
}

bool ByteReader::Expect(bool check) {
    if (!check) ok_ = false;
    return check;
}
