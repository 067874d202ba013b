/*
 * Implements the helpers shared by the Windows archive tests: the test program's folder,
 * wide-to-ANSI conversion, reading and writing the "Path" value under the current user's key,
 * whole-file reads and writes, and binding zor.dll's exports. A global gtest environment,
 * registered during static initialisation, points "Path" at the libraries built beside the test
 * program before any test runs. After all tests end, it puts back the earlier value, or its
 * absence.
 */
#include "archive_libraries.h"

#include <gtest/gtest.h>

namespace qv::testing {
namespace {

constexpr const char* kKey = "SOFTWARE\\Zembrot\\Quorvex\\Seven Zip";

// Every test of the program finds the built libraries, as a setup finds
// the staged ones; tests that change the value put it back.
class LibrariesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        saved_ = LibrariesPath();
        SetLibrariesPath(BuiltLibrariesFolder());
    }
    void TearDown() override { SetLibrariesPath(saved_); }

private:
    // nullopt when "Path" was absent, so TearDown deletes the value instead of writing an empty
    // one.
    std::optional<std::string> saved_;
};

// Registering from a namespace-scope initialiser needs no call from main; gtest takes ownership of
// the environment.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

}  // namespace

std::wstring ExeFolder() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    // GetModuleFileNameW returns the length without the terminator, so the string holds just the
    // path.
    std::wstring path(buffer, n);
    // Keeps everything up to and including the last separator: "C:\b\t.exe" gives "C:\b\". With no
    // separator, npos + 1 wraps to 0 and the result is empty.
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::string Ansi(const std::wstring& wide) {
    // With a null buffer and length -1 the call returns the size needed, terminator included:
    // L"ab" gives 3.
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text.data(), n, nullptr, nullptr);
    // Drops the terminator that the second call wrote into the last byte.
    text.resize(static_cast<std::size_t>(n - 1));
    return text;
}

std::string BuiltLibrariesFolder() { return Ansi(ExeFolder()) + "SevenZip\\"; }

std::optional<std::string> LibrariesPath() {
    char buffer[1024] = {};
    // Reserving the last byte keeps the buffer zero-terminated; a longer value makes the call fail
    // and reads as absent.
    DWORD size = sizeof buffer - 1;
    if (RegGetValueA(HKEY_CURRENT_USER, kKey, "Path", RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::string(buffer);
}

void SetLibrariesPath(const std::optional<std::string>& path) {
    HKEY key = nullptr;
    // Creates the key when missing; if that fails the value is silently left as it was.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    if (path) {
        // The size counts the terminating zero byte, as REG_SZ data carries it.
        RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path->c_str()), DWORD(path->size() + 1));
    } else {
        RegDeleteValueA(key, "Path");
    }
    RegCloseKey(key);
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // ASSERT_NE only returns from this void function and fails the current test; nothing is
    // written.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

const ZorFunctions& Zor() {
    // Initialised once, on the first call. If the DLL does not load, every pointer stays null and
    // loading is never retried; a missing export leaves just its own pointer null.
    static const ZorFunctions zor = [] {
        ZorFunctions z;
        z.module = LoadLibraryW((ExeFolder() + L"zor.dll").c_str());
        if (z.module == nullptr) return z;
        auto bind = [&z](const char* name) { return reinterpret_cast<void*>(GetProcAddress(z.module, name)); };
        z.open = reinterpret_cast<ZorOpenListArchiveFn>(bind("OpenListArchive"));
        z.extract = reinterpret_cast<ZorExtractArchiveFn>(bind("ExtractArchive"));
        z.close = reinterpret_cast<ZorCloseListArchiveFn>(bind("CloseListArchive"));
        z.lastError = reinterpret_cast<ZorGetLastArchiveErrorFn>(bind("GetLastArchiveError"));
        return z;
    }();
    return zor;
}

}  // namespace qv::testing
