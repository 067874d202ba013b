// The restart of the test stub and the test binaries: a real one would end
// every program of the test machine's session. QUORVEX_SIMULATE_RESTART
// names the file that gets one "restart requested" line per request;
// without it the request is dropped.
#include <windows.h>

#include "bootstrap/machine_restart.h"

namespace qv::win {

void RestartMachine() {
    char path[MAX_PATH] = {};
    DWORD n = ::GetEnvironmentVariableA("QUORVEX_SIMULATE_RESTART", path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    HANDLE file = ::CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const char line[] = "restart requested\r\n";
    DWORD written = 0;
    ::WriteFile(file, line, sizeof line - 1, &written, nullptr);
    ::CloseHandle(file);
}

}  // namespace qv::win
