// The native file calls that work relative to an open folder handle: opening
// a child by name inside the folder the handle holds, listing a folder
// through its handle, and reading and changing a file through its handle.
// The Win32 names offer none of the relative opens, and the by-handle forms
// only from Vista on; the native ones exist on every NT system.
#pragma once

#include <windows.h>
#include <winternl.h>

namespace qv::win {

struct NativeFileCalls {
    using CreateFn = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                      ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
    using ListFn = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG,
                                    FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING, BOOLEAN);
    using InformationFn = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);

    CreateFn create = nullptr;
    ListFn list = nullptr;
    InformationFn query = nullptr;
    InformationFn set = nullptr;
};

// The calls, or nothing on a system that lacks them (the 9x family).
const NativeFileCalls* NativeFiles();

}  // namespace qv::win
