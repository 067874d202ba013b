/*
 * Loads msi.dll once per process and resolves its exported functions by name, raising ScriptError
 * when the library or a function is missing.
 */
#include "installer/msi_library.h"

#include <mutex>
#include <string>

#include "common/errors.h"
#include "platform/system_library.h"

namespace qv::win {

namespace {

HMODULE Library() {
    static std::once_flag once;
    static HMODULE module = nullptr;
    // A failed load is not retried: later calls see null and throw.
    std::call_once(once, [] { module = LoadSystemLibrary("msi.dll"); });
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
