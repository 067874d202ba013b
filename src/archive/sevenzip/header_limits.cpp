/*
 * Enforces HeaderLimits for the parse of one header.
 */
#include "archive/sevenzip/header_limits.h"

#include "archive/sevenzip/archive_error.h"

namespace qv::sevenzip {

void HeaderBudget::Take(std::uint64_t count, std::size_t size) {
    const std::uint64_t left = limits_.maxMemory - used_;
    // Compares count with left / size instead of multiplying, so a huge count cannot overflow.
    // With 256 MiB left and size 100, at most 2684354 items fit. A size of 0 charges nothing.
    if (size != 0 && count > left / size)
        throw ArchiveError(ArchiveErrorKind::Unsupported,
                           "The header of the archive needs more memory than the reader allows (" +
                               std::to_string(limits_.maxMemory) + " bytes)");
    used_ += count * size;
}

void HeaderBudget::CheckEntries(std::uint64_t count) const {
    if (count > limits_.maxEntries)
        throw ArchiveError(ArchiveErrorKind::Unsupported, "The archive has more entries than the reader allows (" +
                                                              std::to_string(limits_.maxEntries) + ")");
}

}  // namespace qv::sevenzip
