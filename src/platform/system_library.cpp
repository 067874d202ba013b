#include "platform/system_library.h"

#include <string>

namespace qv::win {

// Systems without the search flags (before the update that brought them)
// refuse the flag; they get the system folder's full path instead.
HMODULE LoadSystemLibrary(const char* name) {
    if (HMODULE module = ::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
    char folder[MAX_PATH];
    UINT n = ::GetSystemDirectoryA(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    return ::LoadLibraryA((std::string(folder, n) + "\\" + name).c_str());
}

}  // namespace qv::win
