// The headers of a program image, read as bytes: the package of a setup
// starts where its image ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// The end of a PE image as the loader sees it: the largest PointerToRawData +
// SizeOfRawData over the section table. `headers` holds at least the DOS
// header, the PE headers and the section table (a module's first page, or the
// first bytes of its file). Returns 0 when the bytes are not a PE image.
std::uint32_t ImageSizeFromHeaders(const unsigned char* headers, std::size_t length);

}  // namespace qv
