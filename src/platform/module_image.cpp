/*
 * Wraps Win32 calls that describe a loaded module: its file name, the end of its image, its RCDATA
 * resources and a file's version numbers. The image end is parsed from the module's mapped headers
 * through ImageSizeFromHeaders, and both version calls take their numbers from ReadFixedFileInfo.
 */
#include "platform/module_image.h"

#include <vector>

#include "platform/image_headers.h"
#include "platform/version_resource.h"

namespace qv::win {

std::string ModuleFileName(HMODULE module) {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        // A result equal to the buffer size means the name was cut off, so the buffer doubles
        // (260, 520, ...) and the call repeats; 0 means failure and gives an empty text.
        DWORD n = ::GetModuleFileNameA(module, buffer.data(), DWORD(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

std::uint32_t ImageSize(HMODULE module) {
    // The headers and the section table are mapped at the module's base.
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    MEMORY_BASIC_INFORMATION mbi;
    if (!base || !::VirtualQuery(base, &mbi, sizeof mbi)) return 0;
    // Only the bytes up to the end of the memory region that holds the base are passed on, so the
    // header parser cannot read past that region.
    std::size_t readable = reinterpret_cast<const unsigned char*>(mbi.BaseAddress) + mbi.RegionSize - base;
    return ImageSizeFromHeaders(base, readable);
}

bool ResourceBytes(HMODULE module, const char* name, std::string& bytes) {
    HRSRC found = ::FindResourceA(module, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (found == nullptr) return false;
    HGLOBAL loaded = ::LoadResource(module, found);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) return false;
    // The bytes are copied out of the locked resource at the size the system reports for it.
    bytes.assign(static_cast<const char*>(data), ::SizeofResource(module, found));
    return true;
}

std::string FileVersionText(const std::string& path) {
    VS_FIXEDFILEINFO info;
    if (!ReadFixedFileInfo(path, info)) return "0.0.0.0";
    return std::to_string(HIWORD(info.dwFileVersionMS)) + "." + std::to_string(LOWORD(info.dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info.dwFileVersionLS)) + "." + std::to_string(LOWORD(info.dwFileVersionLS));
}

bool FileVersion(const std::string& path, unsigned& major, unsigned& minor) {
    VS_FIXEDFILEINFO info;
    if (!ReadFixedFileInfo(path, info)) return false;
    major = HIWORD(info.dwFileVersionMS);
    minor = LOWORD(info.dwFileVersionMS);
    return true;
}

}  // namespace qv::win
