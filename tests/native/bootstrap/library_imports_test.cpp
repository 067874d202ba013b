// The stub, zor.dll and the staged format and codec libraries of both
// Windows builds import only libraries that the loader never takes from the
// setup's folder (or the staging folder): a library imported by name is
// otherwise looked for beside the executable first, before WinMain runs, so
// a file planted beside a downloaded setup would run, elevated when an
// administrator starts it. Anything else is loaded at first use from the
// system folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "pe_imports.h"

namespace fs = std::filesystem;
using qv::testing::ReadPeImports;

namespace {

// Known DLLs: the libraries that the registry key
// HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs names on
// every Windows from 7 to 11, 32- and 64-bit; the loader maps these from
// the system folder only. Left out are
// those that some of these versions lack (urlmon, wininet, iertutil, lpk and
// usp10 of Windows 7; combase, gdiplus and shcore of later ones). ntdll is
// mapped by the kernel before any search.
const std::set<std::string> kKnownLibraries = {
    "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "gdi32.dll",  "imagehlp.dll", "imm32.dll",
    "kernel32.dll", "msctf.dll",   "msvcrt.dll",   "normaliz.dll", "nsi.dll",    "ntdll.dll",
    "ole32.dll",    "oleaut32.dll", "psapi.dll",   "rpcrt4.dll", "sechost.dll", "setupapi.dll",
    "shell32.dll",  "shlwapi.dll", "user32.dll",   "wldap32.dll", "ws2_32.dll",
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool IsSafeImport(const std::string& library, bool manifestNamesCommonControls) {
    const std::string name = Lower(library);
    // API sets resolve through the system's schema, never through a search.
    if (name.rfind("api-ms-win-", 0) == 0) return true;
    // Not a known DLL, but the stub's manifest asks for version 6 of the
    // common controls, and that side-by-side redirection precedes the
    // application folder.
    if (name == "comctl32.dll") return manifestNamesCommonControls;
    return kKnownLibraries.count(name) != 0;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Build {
    const char* folder;
    std::uint16_t machine;
};

const char* const kShippedFiles[] = {
    "src/quorvex.exe",
    "src/archive/zor.dll",
    "src/archive/SevenZip/Codecs/Aes.dll",
    "src/archive/SevenZip/Codecs/7zAes.dll",
    "src/archive/SevenZip/Codecs/Branch.dll",
    "src/archive/SevenZip/Codecs/Copy.dll",
    "src/archive/SevenZip/Codecs/LZMA.dll",
    "src/archive/SevenZip/Codecs/Swap.dll",
    "src/archive/SevenZip/Formats/7z.dll",
};

TEST(LibraryImports, ShippedFilesOfBothBuildsImportOnlyKnownLibraries) {
    for (const Build& build : {Build{QV_WIN32_BUILD_DIR, 0x14c}, Build{QV_WIN64_BUILD_DIR, 0x8664}}) {
        for (const char* file : kShippedFiles) {
            const fs::path path = fs::path(build.folder) / file;
            SCOPED_TRACE(path.string());
            ASSERT_TRUE(fs::is_regular_file(path)) << "the Windows builds are made before the native tests run";
            const std::string bytes = ReadFile(path);
            const qv::testing::PeImports imports = ReadPeImports(bytes);
            EXPECT_EQ(imports.machine, build.machine);
            const bool isStub = fs::path(file).filename() == "quorvex.exe";
            const bool commonControls =
                isStub && bytes.find("Microsoft.Windows.Common-Controls") != std::string::npos;
            // Everything calls the kernel: an empty list means the reader failed.
            EXPECT_NE(std::find_if(imports.libraries.begin(), imports.libraries.end(),
                                   [](const std::string& l) { return Lower(l) == "kernel32.dll"; }),
                      imports.libraries.end());
            for (const std::string& library : imports.libraries)
                EXPECT_TRUE(IsSafeImport(library, commonControls)) << "imports " << library;
            // A delay-loaded library is searched for by name at its first call.
            EXPECT_EQ(imports.delayLibraries, std::vector<std::string>{});
        }
    }
}

}  // namespace
