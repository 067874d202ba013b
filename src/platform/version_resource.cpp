/*
 * Binds three version.dll calls once, on first use, and reads a file's VS_FIXEDFILEINFO through
 * them. The size call gives the block's length, the info call fills a buffer of that length, and a
 * query for the root path "\\" points into that buffer at the fixed part, which is then copied
 * out.
 */
#include "platform/version_resource.h"

#include <vector>

#include "platform/system_library.h"

namespace qv::win {

namespace {

using SizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using InfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

struct VersionFunctions {
    SizeFn size = nullptr;
    InfoFn info = nullptr;
    QueryFn query = nullptr;
};

const VersionFunctions& Functions() {
    // A function-local static, so the library is loaded and the three names are looked up only on
    // the first call; a name that is not found stays null.
    static const VersionFunctions functions = [] {
        const HMODULE module = LoadSystemLibrary("version.dll");
        VersionFunctions f;
        f.size = SystemFunction<SizeFn>(module, "GetFileVersionInfoSizeA");
        f.info = SystemFunction<InfoFn>(module, "GetFileVersionInfoA");
        f.query = SystemFunction<QueryFn>(module, "VerQueryValueA");
        return f;
    }();
    return functions;
}

}  // namespace

bool ReadFixedFileInfo(const std::string& path, VS_FIXEDFILEINFO& out) {
    const VersionFunctions& f = Functions();
    if (!f.size || !f.info || !f.query) return false;
    DWORD ignored = 0;
    const DWORD size = f.size(path.c_str(), &ignored);
    if (size == 0) return false;
    std::vector<char> block(size);
    if (!f.info(path.c_str(), 0, size, block.data())) return false;
    void* fixed = nullptr;
    UINT length = 0;
    // The returned pointer points into block, so the structure is copied out before block goes
    // away; a value shorter than the structure counts as absent.
    if (!f.query(block.data(), "\\", &fixed, &length) || !fixed || length < sizeof(VS_FIXEDFILEINFO)) return false;
    out = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
    return true;
}

}  // namespace qv::win
