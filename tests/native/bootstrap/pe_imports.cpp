/*
 * Reads the list of imported library names from the raw bytes of a PE file, using only file
 * offsets and never loading the image. `Image` reads little-endian numbers and zero-terminated
 * text, and throws whenever a read would pass the end of the bytes. `ReadPeImports` walks the
 * headers in a fixed order: the MZ header, the PE signature, the file header, the optional header,
 * and then the section table. It builds a `Section` list so that `FileOffset` can turn each
 * relative address found in the import and delay-load directories into a file offset.
 */
#include "pe_imports.h"

#include <stdexcept>

namespace qv::testing {

namespace {

class Image {
public:
    // Only a reference is kept, so the string passed in must outlive the `Image`.
    explicit Image(const std::string& bytes) : bytes_(bytes) {}

    // Bytes are combined low byte first, so the bytes 0x4d 0x5a give 0x5a4d. `Byte` returns a
    // 32-bit value, so the shifts never overflow a narrower type.
    std::uint32_t U16(std::uint64_t at) const { return Byte(at) | Byte(at + 1) << 8; }
    std::uint32_t U32(std::uint64_t at) const { return U16(at) | U16(at + 2) << 16; }

    // The zero-terminated text at a file offset.
    std::string Text(std::uint64_t at) const {
        std::string text;
        // The loop stops at the first zero byte. If no zero byte comes before the end of the
        // bytes, `Byte` throws instead.
        for (char c; (c = char(Byte(at))) != '\0'; ++at) text += c;
        return text;
    }

private:
    std::uint32_t Byte(std::uint64_t at) const {
        // This is the single bounds check behind every read, so a bad offset anywhere in the
        // headers surfaces as this exception.
        if (at >= bytes_.size()) throw std::runtime_error("PE file truncated");
        return static_cast<unsigned char>(bytes_[at]);
    }
    const std::string& bytes_;
};

struct Section {
    // `size` is the larger of the section's virtual size and raw size, chosen when the table is
    // read.
    std::uint32_t address, size, fileOffset;
};

std::uint64_t FileOffset(const std::vector<Section>& sections, std::uint32_t rva) {
    for (const Section& s : sections)
        if (rva >= s.address && rva - s.address < s.size) return std::uint64_t(s.fileOffset) + (rva - s.address);
    throw std::runtime_error("address outside every section");
}

}  // namespace

PeImports ReadPeImports(const std::string& bytes) {
    const Image image(bytes);
    if (image.U16(0) != 0x5a4d) throw std::runtime_error("no MZ header");
    // The offset of the PE signature is stored at 0x3c in the MZ header.
    const std::uint64_t pe = image.U32(0x3c);
    if (image.U32(pe) != 0x4550) throw std::runtime_error("no PE signature");
    PeImports result;
    result.machine = std::uint16_t(image.U16(pe + 4));
    const std::uint32_t sectionCount = image.U16(pe + 6);
    // The optional header follows the 4-byte signature and the 20-byte file header.
    const std::uint64_t optional = pe + 24;
    // The section table starts right after the optional header, whose size the file header gives
    // at offset 20.
    const std::uint64_t sectionTable = optional + image.U16(pe + 20);
    const std::uint32_t magic = image.U16(optional);
    if (magic != 0x10b && magic != 0x20b) throw std::runtime_error("unknown optional header");
    // The data directories start 96 bytes into a PE32 optional header and 112 bytes into a PE32+
    // one. The 4 bytes just before them hold the number of directory entries.
    const std::uint64_t directories = optional + (magic == 0x10b ? 96 : 112);
    const std::uint32_t directoryCount = image.U32(directories - 4);

    std::vector<Section> sections;
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        // Each section header is 40 bytes. From it the code reads the virtual size at 8, the
        // address at 12, the raw size at 16 and the file offset at 20.
        const std::uint64_t s = sectionTable + std::uint64_t(i) * 40;
        const std::uint32_t virtualSize = image.U32(s + 8), rawSize = image.U32(s + 16);
        sections.push_back({image.U32(s + 12), virtualSize > rawSize ? virtualSize : rawSize, image.U32(s + 20)});
    }
    // Each directory entry is 8 bytes and begins with its relative address. An index past the
    // declared count yields 0, and 0 makes the `if` below skip that table.
    auto directory = [&](std::uint32_t index) -> std::uint32_t {
        return index < directoryCount ? image.U32(directories + std::uint64_t(index) * 8) : 0;
    };
    // Descriptors of 20 bytes with the name at 12; delay descriptors of 32
    // bytes with the name at 4. Both end with an all-zero descriptor.
    if (const std::uint32_t rva = directory(1))
        for (std::uint64_t d = FileOffset(sections, rva); image.U32(d + 12) != 0; d += 20)
            result.libraries.push_back(image.Text(FileOffset(sections, image.U32(d + 12))));
    // Directory 13 is the delay-load table. Its names are collected separately from the ordinary
    // imports of directory 1.
    if (const std::uint32_t rva = directory(13))
        for (std::uint64_t d = FileOffset(sections, rva); image.U32(d + 4) != 0; d += 32)
            result.delayLibraries.push_back(image.Text(FileOffset(sections, image.U32(d + 4))));
    return result;
}

}  // namespace qv::testing
