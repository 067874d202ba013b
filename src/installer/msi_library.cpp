#include "installer/msi_library.h"

#include <mutex>
#include <string>

#include "common/errors.h"

namespace qv::win {

namespace {

// From the system folder only, never from the setup's folder or the current
// one. Systems without the search flags (before the update that brought
// them) refuse the flag; they get the system folder's full path instead.
HMODULE LoadFromSystemFolder() {
    if (HMODULE module = ::LoadLibraryExA("msi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
    char folder[MAX_PATH];
    UINT n = ::GetSystemDirectoryA(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    return ::LoadLibraryA((std::string(folder, n) + "\\msi.dll").c_str());
}

HMODULE Library() {
    static std::once_flag once;
    static HMODULE module = nullptr;
    std::call_once(once, [] { module = LoadFromSystemFolder(); });
    return module;
}

}  // namespace

FARPROC MsiFunction(const char* name) {
    HMODULE module = Library();
    if (!module) throw ScriptError("Library not found: msi.dll");
    FARPROC f = ::GetProcAddress(module, name);
    if (!f) throw ScriptError(std::string("Function not found: msi.dll.") + name);
    return f;
}

}  // namespace qv::win
