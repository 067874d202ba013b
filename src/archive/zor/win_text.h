// Text conversions of the archive library: its callers speak the ANSI code
// page, the reader UTF-8, the file system UTF-16. The conversions are the
// stub's own; characters the ANSI code page lacks become '?'.
#pragma once

#include <string>
#include <string_view>

#include "platform/wide_text.h"

namespace qv::zor {

using win::AnsiToWide;
using win::Utf8ToWide;
using win::WideToAnsi;
using win::WideToUtf8;

// An entry's path as the library lists it: ANSI, with backslashes.
std::string ListedName(std::string_view utf8Path);

}  // namespace qv::zor
