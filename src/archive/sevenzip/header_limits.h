// What the header of one archive may make the reader hold in memory. The
// counts of a header are bounded by its bytes, but the reader keeps about a
// hundred bytes for each entry that a few header bytes list, and more for a
// folder, so a header far below its size limit could still ask for
// gigabytes. An archive beyond either limit is refused as unsupported
// before the memory is taken.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::sevenzip {

struct HeaderLimits {
    // Entries (files and folders) of one archive.
    std::size_t maxEntries = std::size_t(1) << 20;
    // Everything parsed from one header together: the entries with their
    // names and properties, the folders with their coders, and the sizes and
    // CRCs of the packed and unpacked streams.
    std::uint64_t maxMemory = std::uint64_t(256) << 20;
};

// Counts what the parse of one header allocates against the limits.
class HeaderBudget {
public:
    explicit HeaderBudget(const HeaderLimits& limits) : limits_(limits) {}

    // Charges count items of size bytes each, before they are allocated.
    void Take(std::uint64_t count, std::size_t size);
    void CheckEntries(std::uint64_t count) const;

private:
    HeaderLimits limits_;
    std::uint64_t used_ = 0;
};

}  // namespace qv::sevenzip
