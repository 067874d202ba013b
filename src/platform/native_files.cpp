/*
 * Looks up four native file calls in ntdll once and hands them out only when all four were found.
 */
#include "platform/native_files.h"

namespace qv::win {

namespace {

NativeFileCalls Load() {
    NativeFileCalls calls;
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    // Without ntdll every pointer stays null, so NativeFiles reports nothing.
    if (!ntdll) return calls;
    auto find = [ntdll](const char* name) { return reinterpret_cast<void*>(::GetProcAddress(ntdll, name)); };
    calls.create = reinterpret_cast<NativeFileCalls::CreateFn>(find("NtCreateFile"));
    calls.list = reinterpret_cast<NativeFileCalls::ListFn>(find("NtQueryDirectoryFile"));
    calls.query = reinterpret_cast<NativeFileCalls::InformationFn>(find("NtQueryInformationFile"));
    calls.set = reinterpret_cast<NativeFileCalls::InformationFn>(find("NtSetInformationFile"));
    return calls;
}

}  // namespace

const NativeFileCalls* NativeFiles() {
    // The lookup runs on first use only; later calls get the same table, which lives for the whole
    // process.
    static const NativeFileCalls calls = Load();
    return calls.create && calls.list && calls.query && calls.set ? &calls : nullptr;
}

}  // namespace qv::win
