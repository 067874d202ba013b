// The fixed part of a file's version resource, read through version.dll of
// the system folder (bound at first use).
#pragma once

#include <windows.h>

#include <string>

namespace qv::win {

// False when the file has no version resource or version.dll is missing.
bool ReadFixedFileInfo(const std::string& path, VS_FIXEDFILEINFO& out);

}  // namespace qv::win
