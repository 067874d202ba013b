/*
 * The WinHost adapter through which the program reaches Windows: message boxes, message pumping,
 * files, system facts, installed-product queries, uninstall and Run registry values, and a machine
 * restart. Many members only forward to a platform helper of the same name. The rest add logic of
 * their own: the message pump lets wizard pages pre-translate keyboard input, and the temporary
 * and short path calls build on Win32. The registry members choose between the machine and the
 * user hive.
 */
#include <windows.h>

#include "bootstrap/win_host.h"

#include "bootstrap/machine_restart.h"
#include "common/errors.h"
#include "installer/product_queries.h"
#include "platform/file_facts.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/system_facts.h"
#include "wizard/toolkit/page.h"

namespace qv::win {

namespace {

// Takes at most one message from the calling thread's queue, for any window; false means the queue
// was empty. A message that the page pre-translation claims is consumed there and never reaches
// TranslateMessage or DispatchMessageA.
bool PumpOne() {
    MSG msg;
    if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    // Pages shown without waiting take the keyboard as dialogs do.
    if (toolkit::PreTranslatePageMessage(msg)) return true;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
    return true;
}

}  // namespace

void ShowErrorBox(HWND owner, const std::string& text) {
    ::MessageBoxA(owner, text.c_str(), "Quorvex", MB_OK | MB_ICONERROR);
}

void WinHost::ShowError(const std::string& text) { ShowErrorBox(nullptr, text); }

int WinHost::ShowMessageBox(std::uintptr_t owner, const std::string& text, const std::string& caption,
                            std::uint32_t style) {
    return ::MessageBoxA(reinterpret_cast<HWND>(owner), text.c_str(), caption.c_str(), style);
}

void WinHost::ProcessMessages() {
    while (PumpOne()) {
    }
}

// Handles one waiting message and returns at once. Only when none waits does it block, for at most
// 1000 ms, and then it handles at most one more. A caller looping on it therefore regains control
// about once a second even when nothing arrives.
void WinHost::WaitForMessage() {
    if (PumpOne()) return;
    // Pages shown without waiting post a timer message every second.
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
    PumpOne();
}

bool WinHost::FileExists(const std::string& path) { return win::FileExists(path); }

std::optional<std::string> WinHost::ReadTextFile(const std::string& path) { return ReadWholeFile(path); }

bool WinHost::WriteTextFile(const std::string& path, const std::string& content) {
    // The result of ClearAttributes is not checked; the outcome is that of WriteWholeFile alone.
    ClearAttributes(path);
    return WriteWholeFile(path, content);
}

// With 0 as the unique number, GetTempFileNameA creates the empty file itself and writes its full
// path into name. Only the first three characters of the prefix are used.
std::string WinHost::CreateTempFile(const std::string& folder, const std::string& prefix) {
    char name[MAX_PATH] = {};
    if (!::GetTempFileNameA(folder.c_str(), prefix.c_str(), 0, name))
        throw ScriptError("Cannot create a temporary file in " + folder);
    return name;
}

std::string WinHost::ShortPath(const std::string& path) {
    char buffer[MAX_PATH] = {};
    // GetShortPathNameA returns the copied length on success, the needed size when the buffer is
    // too small, or 0 on failure, so only 0 < n < MAX_PATH counts as success. A path needing 300
    // characters gives the empty string.
    DWORD n = ::GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    return n && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

std::optional<std::string> WinHost::FindFileName(const std::string& path) { return FirstMatchName(path); }

bool WinHost::IsNtFamily() { return win::IsNtFamily(); }
bool WinHost::IsAdministrator() { return win::IsAdministrator(); }
std::string WinHost::ProgramFilesFolder() { return win::ProgramFilesFolder(); }
std::string WinHost::ProfileFolder() { return win::ProfileFolder(); }
std::string WinHost::RegisteredOwner() { return win::RegisteredOwner(); }
std::string WinHost::RegisteredOrganization() { return win::RegisteredOrganization(); }
std::string WinHost::ShortDateText() { return win::ShortDateText(); }
std::string WinHost::LongTimeText() { return win::LongTimeText(); }
std::string WinHost::ApplicationDataRoot(bool allUsers) { return win::ApplicationDataRoot(allUsers); }
bool WinHost::ProductIsInstalled(const std::string& productCode) { return win::ProductIsInstalled(productCode); }

std::optional<std::string> WinHost::InstalledPackageCode(const std::string& productCode) {
    return win::InstalledPackageCode(productCode);
}

// A title with no Uninstall subkey, or no UninstallString value under it, gives the empty string.
std::string WinHost::UninstallString(const std::string& title, bool machineHive) {
    return ReadRegistryString(machineHive ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title, "UninstallString")
        .value_or("");
}

namespace {

const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";

}  // namespace

void WinHost::WriteRunEntry(bool machineHive, const std::string& name, const std::string& command) {
    WriteRegistryString(machineHive ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kRunKey, name, command);
}

void WinHost::DeleteRunEntry(bool machineHive, const std::string& name) {
    DeleteRegistryValue(machineHive ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kRunKey, name);
}

void WinHost::RequestRestart() { RestartMachine(); }

}  // namespace qv::win
