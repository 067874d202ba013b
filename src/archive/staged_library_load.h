// Loading a staged format or codec library. The staging folder is named by a
// per-user value and its files can be written by any process of the user,
// so a file there is loaded only when its bytes are those of the matching
// resource of the running stub: the libraries run inside the stub's
// process, whose main module carries them.
#pragma once

#include <windows.h>

#include <string>

namespace qv {

// path is the staged file, resource its name in the staging table. Null when
// the main module has no such resource, the file differs from it, or it
// cannot be loaded.
HMODULE LoadStagedLibrary(const std::string& path, const char* resource);

}  // namespace qv
