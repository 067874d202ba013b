/*
 * Opens the shell's folder browser for one choice and turns the chosen item list into a path,
 * inside a COM apartment set up for the call.
 */
#include "platform/folder_picker.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

namespace qv::win {

std::optional<std::string> ChooseFolder(const std::string& title, std::uintptr_t owner, bool newFolderButton) {
    BROWSEINFOA info = {};
    info.hwndOwner = reinterpret_cast<HWND>(owner);
    info.lpszTitle = title.empty() ? nullptr : title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | (newFolderButton ? 0 : BIF_NONEWFOLDERBUTTON);
    // Only a successful initialization, S_FALSE included, is balanced by CoUninitialize; a thread
    // already in another mode is left as it is.
    HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderA(&info);
    std::optional<std::string> folder;
    if (chosen) {
        char path[MAX_PATH] = {};
        // The item list is freed whether or not it converts to a path.
        if (::SHGetPathFromIDListA(chosen, path)) folder = std::string(path);
        ::CoTaskMemFree(chosen);
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return folder;
}

}  // namespace qv::win
