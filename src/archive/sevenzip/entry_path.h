// Turns an entry's stored path into folder and file names below the target
// folder, refusing every path that could end up outside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::sevenzip {

// Both '/' and '\' separate names. Empty and "." names are dropped and ".."
// removes the name before it; a path from the root ("/a/b", "\a\b") starts
// at the target. Throws ArchiveError(UnsafePath) for a UNC path, a path that
// names a drive or a stream (any ':'), climbs above the target with "..",
// consists of dots and blanks that Windows would read as ".." or as nothing,
// names a Windows device ("CON", "lpt1.txt"), or leaves no name at all.
std::vector<std::string> SafeEntryPath(std::string_view path);

// The name of an entry stored without one (what an archiver read from its
// standard input), made from the archive's file name as 7-Zip makes it: the
// name without its extension, or with "~" added when it has none, so that
// the entry never takes the archive's own name.
std::string UnnamedEntryName(std::string_view archiveFileName);

}  // namespace qv::sevenzip
