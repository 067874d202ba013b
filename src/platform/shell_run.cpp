/*
 * Starts a file through ShellExecuteEx, trying again with the default verb when "open" fails, and
 * reports the exit code of the process that was started.
 */
#include "platform/shell_run.h"

#include <windows.h>
#include <shellapi.h>

#include "common/errors.h"
#include "platform/handles.h"

namespace qv::win {

unsigned long ShellRun(const std::string& file, const std::string& arguments, bool show, bool wait) {
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = file.c_str();
    info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    info.nShow = show ? SW_SHOWNORMAL : SW_HIDE;
    if (!::ShellExecuteExA(&info)) {
        info.lpVerb = nullptr;
        // The second try passes a null verb, which lets the shell choose the file's default.
        if (!::ShellExecuteExA(&info)) throw ScriptError("Cannot run " + file);
    }
    UniqueHandle process(info.hProcess);
    // When the shell hands back no process handle, there is nothing to wait on, and 0 is returned.
    if (!process) return 0;
    if (wait) ::WaitForSingleObject(process.get(), INFINITE);
    // Without waiting, a process that still runs reports 259.
    DWORD code = kStillRunning;
    ::GetExitCodeProcess(process.get(), &code);
    return code;
}

}  // namespace qv::win
