// The text side of the file commands: path pieces, version numbers and the
// search result list. Paths are single-byte text in the system code page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/file_version.h"

namespace qv {

// The file-name part's extension without its dot; empty when it has none.
std::string FileExtension(const std::string& path);
// The file-name part with its extension removed.
std::string FileNameWithoutExtension(const std::string& path);

// A search path split at its last backslash: the folder (with the
// backslash, or empty) and the mask.
struct SearchPath {
    std::string folder;
    std::string mask;
};
SearchPath SplitSearchPath(const std::string& path);

// The entries joined with "|"; an entry holding a blank or control
// character, a double quote or "|" is quoted with inner quotes doubled. One
// empty entry alone is written as two double quotes.
std::string SearchResultText(const std::vector<std::string>& entries);

std::string VersionText(const FileVersion& version);
// A reference version written as up to four dotted numbers. A part followed
// by "." must be a whole number (otherwise the script's number-conversion
// error); the last part and missing parts count as 0 when not a number.
FileVersion ParseReferenceVersion(const std::string& text);
// True only when `version` is strictly higher than `reference`.
bool VersionIsHigher(const FileVersion& version, const FileVersion& reference);

}  // namespace qv
