/*
 * Restarts the machine: on the NT family it first enables the shutdown privilege in the process
 * token, then asks the system to reboot.
 */
#include "bootstrap/machine_restart.h"

#include <windows.h>

#include "platform/handles.h"
#include "platform/system_facts.h"

namespace qv::win {

namespace {

void EnableShutdownPrivilege() {
    HANDLE raw = nullptr;
    // Each failing step returns quietly; the reboot request is still made and its own result
    // decides what happens.
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return;
    UniqueHandle token(raw);
    TOKEN_PRIVILEGES privileges = {};
    if (!::LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) return;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    ::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
}

}  // namespace

void RestartMachine() {
    // On the NT family the reboot request needs the shutdown privilege enabled in the caller's
    // token.
    if (IsNtFamily()) EnableShutdownPrivilege();
    ::ExitWindowsEx(EWX_REBOOT, 0);
}

}  // namespace qv::win
