// Libraries of the system folder that are not known to the loader: they are
// loaded at first use from the system folder only, never by an import of the
// stub (the loader would take a copy planted beside the setup) and never by
// bare name.
#pragma once

#include <windows.h>

namespace qv::win {

// The library name (such as "msi.dll") from the system folder; nullptr when
// it cannot be loaded there. The module stays loaded for the process.
HMODULE LoadSystemLibrary(const char* name);

// An entry point of a module from LoadSystemLibrary; nullptr when either is
// missing.
template <typename Fn>
Fn SystemFunction(HMODULE module, const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace qv::win
