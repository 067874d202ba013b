/*
 * Answers the file commands' questions with the 8-bit Win32 calls. SystemFileView lists a folder
 * through FindFirstFileA and FindNextFileA, and deletes files and empty folders for the tree
 * walks. The free functions report a path's first match, whether a folder exists, volume space and
 * fixed versions. DeleteOnRestart chooses its method by system family: a pending rename on NT, or
 * a line added to wininit.ini in the Windows folder on the older family.
 */
#include "platform/file_facts.h"

#include <windows.h>

#include <vector>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/restart_renames.h"
#include "platform/system_facts.h"
#include "platform/version_resource.h"

namespace qv::win {

std::vector<DirectoryEntry> SystemFileView::List(const std::string& folder, const std::string& mask) {
    std::vector<DirectoryEntry> out;
    WIN32_FIND_DATAA data;
    // Folder and mask are joined into one search pattern, so the folder must end with a backslash,
    // e.g. "C:\Data\" + "*.txt".
    UniqueFind find(::FindFirstFileA((folder + mask).c_str(), &data));
    if (!find) return out;
    do {
        // Only folders can be marked as links, so a file that is a reparse point is listed as a
        // plain file.
        const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        out.push_back({data.cFileName, folder, folder && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    } while (::FindNextFileA(find.get(), &data));
    return out;
}

bool SystemFileView::DeleteFileAt(const std::string& path) {
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return ::DeleteFileA(path.c_str()) != 0;
}

bool SystemFileView::RemoveEmptyFolder(const std::string& path) {
    // Removing a folder link would succeed whatever its target holds.
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    // When the attributes cannot be read, RemoveDirectoryA alone decides, and it fails on a
    // missing path.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    return ::RemoveDirectoryA(path.c_str()) != 0;
}

bool FirstMatchIsFile(const std::string& path) {
    WIN32_FIND_DATAA data;
    UniqueFind find(::FindFirstFileA(path.c_str(), &data));
    // Only the first match counts: for "C:\Dir\*", when the system lists "." first, the result is
    // false even if files follow.
    return find && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::string> FirstMatchName(const std::string& path) {
    WIN32_FIND_DATAA data;
    UniqueFind find(::FindFirstFileA(path.c_str(), &data));
    if (!find) return std::nullopt;
    return std::string(data.cFileName);
}

bool FolderExists(const std::string& path) {
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::uint64_t DiskSpace(const std::string& path, bool freeSpace) {
    ULARGE_INTEGER available{}, total{};
    if (!::GetDiskFreeSpaceExA(path.c_str(), &available, &total, nullptr)) return 0;
    // Available bytes honour the caller's quota and can be fewer than the volume's free bytes.
    return freeSpace ? available.QuadPart : total.QuadPart;
}

std::optional<FileVersion> ReadFileVersion(const std::string& path) {
    VS_FIXEDFILEINFO fixed;
    if (!ReadFixedFileInfo(path, fixed)) return std::nullopt;
    // For example, halves 0x00020005 and 0x00010003 give 2.5.1.3.
    return VersionFromHalves(fixed.dwFileVersionMS, fixed.dwFileVersionLS);
}

bool DeleteOnRestart(const std::string& path) {
    if (IsNtFamily()) return ::MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    char shortPath[MAX_PATH] = {};
    DWORD length = ::GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
    // The short form is used when it fits in MAX_PATH; otherwise the path is written as given.
    std::string entry = length > 0 && length < MAX_PATH ? std::string(shortPath, length) : path;
    char windows[MAX_PATH] = {};
    UINT folderLength = ::GetWindowsDirectoryA(windows, MAX_PATH);
    if (folderLength == 0 || folderLength >= MAX_PATH) return false;
    // The profile functions keep one value per key, and every entry here has
    // the key "NUL", so the file is edited as text.
    std::string ini = qv::WithTrailingBackslash(windows) + "wininit.ini";
    // A missing wininit.ini counts as empty text, and the whole file is then rewritten with the
    // added entry.
    return WriteWholeFile(ini, AddRenameEntry(ReadWholeFile(ini).value_or(""), entry));
}

}  // namespace qv::win
