// The names of the libraries a PE file imports, read from its file: the
// import directory and the delay-load directory. Test support, portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::testing {

struct PeImports {
    std::uint16_t machine = 0;  // 0x14c for i386, 0x8664 for x86-64
    std::vector<std::string> libraries;       // as the file spells them
    std::vector<std::string> delayLibraries;  // loaded by name at first call
};

// Throws std::runtime_error when the bytes are not a PE file whose import
// tables can be read.
PeImports ReadPeImports(const std::string& bytes);

}  // namespace qv::testing
