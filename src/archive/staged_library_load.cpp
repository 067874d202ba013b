#include "archive/staged_library_load.h"

#include <cstring>
#include <vector>

#include "platform/handles.h"

namespace qv {

namespace {

struct Bytes {
    const unsigned char* data = nullptr;
    DWORD size = 0;
};

Bytes ResourceOfMainModule(const char* name) {
    const HMODULE self = ::GetModuleHandleA(nullptr);
    const HRSRC found = ::FindResourceA(self, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (found == nullptr) return {};
    const HGLOBAL loaded = ::LoadResource(self, found);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) return {};
    return {static_cast<const unsigned char*>(data), ::SizeofResource(self, found)};
}

bool SameBytes(HANDLE file, const Bytes& expected) {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file, &size) || size.QuadPart != LONGLONG(expected.size)) return false;
    std::vector<unsigned char> chunk(64 * 1024);
    DWORD at = 0;
    while (at < expected.size) {
        DWORD got = 0;
        if (!::ReadFile(file, chunk.data(), DWORD(chunk.size()), &got, nullptr) || got == 0 || got > expected.size - at)
            return false;
        if (std::memcmp(chunk.data(), expected.data + at, got) != 0) return false;
        at += got;
    }
    return true;
}

// The path the open handle really names, with every link and junction on
// the way resolved: the folders of an open file cannot be renamed or
// removed, so this path leads to the compared file until it is closed.
std::string FinalPath(HANDLE file) {
    char buffer[MAX_PATH * 2];
    const DWORD n = ::GetFinalPathNameByHandleA(file, buffer, sizeof buffer, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= sizeof buffer) return {};
    std::string path(buffer, n);
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
    if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

}  // namespace

HMODULE LoadStagedLibrary(const std::string& path, const char* resource) {
    const Bytes expected = ResourceOfMainModule(resource);
    if (expected.data == nullptr) return nullptr;
    // Held without sharing write or delete until the loader has mapped the
    // file: nobody can change, replace or rename it in between.
    win::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !SameBytes(file.get(), expected)) return nullptr;
    const std::string loaded = FinalPath(file.get());
    if (loaded.empty()) return nullptr;
    return ::LoadLibraryExA(loaded.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace qv
