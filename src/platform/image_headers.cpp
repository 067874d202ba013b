/*
 * Finds where a PE image's raw data ends by walking its section table within the given bytes, so
 * that data appended after the image can be found. Every offset is checked against `length` before
 * it is read.
 */
#include "platform/image_headers.h"

#include <cstring>

namespace qv {

namespace {

// Little-endian read of four bytes, whatever the host's byte order.
std::uint32_t Read32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t Read16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

}  // namespace

std::uint32_t ImageSizeFromHeaders(const unsigned char* h, std::size_t length) {
    if (length < 0x40 || h[0] != 'M' || h[1] != 'Z') return 0;
    std::uint32_t pe = Read32(h + 0x3C);
    // The signature and file header, 24 bytes from the offset stored at 0x3C, must fit; the sum is
    // taken in 64 bits so that a huge offset cannot wrap.
    if (std::uint64_t(pe) + 24 > length || std::memcmp(h + pe, "PE\0\0", 4) != 0) return 0;
    const unsigned char* fileHeader = h + pe + 4;
    std::uint16_t sections = Read16(fileHeader + 2);
    std::uint16_t optionalSize = Read16(fileHeader + 16);
    // The section table follows the signature, the 20-byte file header and an optional header of
    // the size it declares.
    std::uint64_t table = std::uint64_t(pe) + 24 + optionalSize;
    if (table + std::uint64_t(sections) * 40 > length) return 0;
    std::uint32_t end = 0;
    for (std::uint16_t i = 0; i < sections; ++i) {
        const unsigned char* sh = h + table + std::size_t(i) * 40;
        std::uint64_t sectionEnd = std::uint64_t(Read32(sh + 20)) + Read32(sh + 16);
        // Each section ends at raw offset plus raw size, such as 0x400 + 0x1200 = 0x1600; the
        // largest end wins and is cut to 32 bits.
        if (sectionEnd > end) end = std::uint32_t(sectionEnd);
    }
    return end;
}

}  // namespace qv
