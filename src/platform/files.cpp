/*
 * Wraps the 8-bit Win32 file calls as small functions that report failure as false or an empty
 * optional. Reads open a fully shared handle and refuse more than 1 GiB, so the size fits a single
 * DWORD read. Writes open an unshared handle. WriteFreshFile first frees the name through
 * RemoveName so that its exclusive create can succeed. WriteJoinedFile copies each part through a
 * 64 KiB buffer, and ForceDirectories recurses toward the drive root, then creates each missing
 * folder on the way back.
 */
#include "platform/files.h"

#include <windows.h>

#include <algorithm>

#include "platform/handles.h"
#include "platform/wide_text.h"

namespace qv::win {

namespace {

// A missing path and a failed query both return INVALID_FILE_ATTRIBUTES, so every caller tests for
// it first.
DWORD Attributes(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

}  // namespace

bool FileExists(const std::string& path) {
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    UniqueFile f(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return std::nullopt;
    LARGE_INTEGER size;
    // Anything above 1 GiB gives nothing, which keeps the DWORD cast of the size exact.
    if (!::GetFileSizeEx(f.get(), &size) || size.QuadPart > 0x40000000) return std::nullopt;
    std::string bytes(std::size_t(size.QuadPart), '\0');
    DWORD done = 0;
    // An empty file skips ReadFile and yields an empty string; a short read counts as failure.
    if (!bytes.empty() && (!::ReadFile(f.get(), bytes.data(), DWORD(bytes.size()), &done, nullptr) ||
                           done != bytes.size()))
        return std::nullopt;
    return bytes;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    UniqueFile f(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    DWORD done = 0;
    // Empty bytes still leave an empty file, because CREATE_ALWAYS has already created or
    // truncated it.
    return bytes.empty() || (::WriteFile(f.get(), bytes.data(), DWORD(bytes.size()), &done, nullptr) &&
                             done == bytes.size());
}

namespace {

// A link goes itself; its target's attributes are left alone.
void RemoveName(const std::string& path) {
    DWORD a = Attributes(path);
    if (a == INVALID_FILE_ATTRIBUTES) return;
    bool link = a & FILE_ATTRIBUTE_REPARSE_POINT;
    // A real folder is left in place, so the CREATE_NEW that follows fails and WriteFreshFile
    // returns false.
    if (a & FILE_ATTRIBUTE_DIRECTORY) {
        if (link) ::RemoveDirectoryA(path.c_str());
        return;
    }
    if (!link) ClearAttributes(path);
    ::DeleteFileA(path.c_str());
}

}  // namespace

bool WriteFreshFile(const std::string& path, const std::string& bytes) {
    RemoveName(path);
    // CREATE_NEW fails when anything holds the name again, such as a file made between the removal
    // and this call.
    UniqueFile f(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    DWORD done = 0;
    if (bytes.empty() ||
        (::WriteFile(f.get(), bytes.data(), DWORD(bytes.size()), &done, nullptr) && done == bytes.size()))
        return true;
    // The handle was opened unshared, so it is closed before the partly written file is deleted.
    f.reset();
    ::DeleteFileA(path.c_str());
    return false;
}

std::optional<std::string> ReadFileTail(const std::string& path, unsigned long long offset) {
    // The running image is open for execution: share everything.
    UniqueFile f(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return std::nullopt;
    LARGE_INTEGER size;
    // The offset may equal the size: for a 100-byte file at offset 100 the tail is an empty
    // string.
    if (!::GetFileSizeEx(f.get(), &size) || (unsigned long long)size.QuadPart < offset ||
        (unsigned long long)size.QuadPart - offset > 0x40000000)
        return std::nullopt;
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(offset);
    if (!::SetFilePointerEx(f.get(), at, nullptr, FILE_BEGIN)) return std::nullopt;
    std::string bytes(std::size_t(size.QuadPart - LONGLONG(offset)), '\0');
    DWORD done = 0;
    if (!bytes.empty() && (!::ReadFile(f.get(), bytes.data(), DWORD(bytes.size()), &done, nullptr) ||
                           done != bytes.size()))
        return std::nullopt;
    return bytes;
}

std::optional<unsigned long long> FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (unsigned long long)data.nFileSizeHigh << 32 | data.nFileSizeLow;
}

bool ClearAttributes(const std::string& path) { return ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL); }

bool ForceDirectories(const std::string& path) {
    std::string p = path;
    while (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
    // Trailing separators are stripped first; an empty path gives false, and an existing folder
    // gives true.
    if (p.empty() || DirectoryExists(p)) return !p.empty();
    std::size_t slash = p.find_last_of("\\/");
    // The recursion stops at a drive root: for "C:\A\B" it recurses into "C:\A", whose parent "C:"
    // ends in ':', so "C:\A" is created first and then "C:\A\B".
    if (slash != std::string::npos && slash > 0 && p[slash - 1] != ':' && p[slash - 1] != '\\') {
        if (!ForceDirectories(p.substr(0, slash))) return false;
    }
    // A folder that appears between the check and the create still counts as success.
    return ::CreateDirectoryA(p.c_str(), nullptr) || DirectoryExists(p);
}

bool CreateNewDirectory(const std::string& path) { return ::CreateDirectoryA(path.c_str(), nullptr) != 0; }

std::string Utf16LeFromSystemCodePage(const std::string& text) {
    std::wstring wide = AnsiToWide(text);
    std::string bytes;
    bytes.reserve(wide.size() * 2);
    for (wchar_t unit : wide) {
        // Low byte first: 'A' (0x0041) becomes 0x41 then 0x00.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
    }
    return bytes;
}

bool RemoveFolder(const std::string& folder) { return ::RemoveDirectoryA(folder.c_str()) != 0; }

bool CopyFileOver(const std::string& from, const std::string& to) {
    return ::CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

bool RemoveFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != 0; }

bool RenamePath(const std::string& from, const std::string& to) { return ::MoveFileA(from.c_str(), to.c_str()) != 0; }

namespace {

bool AppendFile(HANDLE out, const std::string& source, unsigned long long limit) {
    UniqueFile in(::CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in) return false;
    char buffer[64 * 1024];
    unsigned long long left = limit;
    while (left > 0) {
        DWORD want = DWORD(std::min<unsigned long long>(left, sizeof buffer)), got = 0, put = 0;
        if (!::ReadFile(in.get(), buffer, want, &got, nullptr)) return false;
        // Reaching the source's end early fails a part with a set length; with kWholeFile, left
        // never runs out first, so reading simply ends there.
        if (got == 0) return limit == kWholeFile;
        if (!::WriteFile(out, buffer, got, &put, nullptr) || put != got) return false;
        left -= got;
    }
    return true;
}

}  // namespace

bool WriteJoinedFile(const std::string& path, const std::vector<FilePart>& parts) {
    UniqueFile out(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return false;
    for (const FilePart& part : parts)
        if (!AppendFile(out.get(), part.path, part.length)) return false;
    return true;
}

std::string TempFolder() {
    char buffer[MAX_PATH + 1];
    DWORD n = ::GetTempPathA(sizeof buffer, buffer);
    // A zero or over-long result falls back to "C:\".
    if (n == 0 || n > MAX_PATH) return "C:\\";
    return WithTrailingBackslash(std::string(buffer, n));
}

}  // namespace qv::win
