// A file's fixed version: four numbers, "major.minor.release.build".
#pragma once

#include <array>
#include <cstdint>

namespace qv {

using FileVersion = std::array<std::uint32_t, 4>;

// The version resource keeps the four numbers as two 32-bit halves.
inline FileVersion VersionFromHalves(std::uint32_t mostSignificant, std::uint32_t leastSignificant) {
    return {mostSignificant >> 16, mostSignificant & 0xFFFF, leastSignificant >> 16, leastSignificant & 0xFFFF};
}

}  // namespace qv
