// zor.dll as the stub uses it: loaded by full path from beside the test
// program, its four exports called with archives that 7zz made at build time
// (zor_fixtures\, with the files they hold in zor_fixtures\src\).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "archive/zor_api.h"
#include "archive_libraries.h"
#include "temp_folder.h"

namespace {

using qv::testing::Ansi;
using qv::testing::ExeFolder;
using qv::testing::TempFolder;

// Converts text in the system ANSI code page to UTF-16 in two calls: the first, with a null buffer
// and length -1, returns the size needed including the terminating null, and the second fills the
// buffer. The resize then drops that null so the length counts only characters.
std::wstring Wide(const std::string& ansi) {
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, text.data(), n);
    // Example: "abc" gives n = 4, a buffer of four wide characters, and a final string of length
    // 3.
    text.resize(static_cast<std::size_t>(n - 1));
    return text;
}

// The library is handed a folder without its trailing backslash.
std::string Bare(const TempFolder& folder) { return folder.path().substr(0, folder.path().size() - 1); }
// Gives the wide form of the folder path without its trailing backslash, so callers add "\\name"
// themselves, as the library expects.
std::wstring Wide(const TempFolder& folder) { return Wide(Bare(folder)); }

// Appends to ExeFolder's result with no separator of its own. The ANSI result is what the
// library's char-based exports take.
std::string Fixture(const std::wstring& name) { return Ansi(ExeFolder() + L"zor_fixtures\\" + name); }

// Reads the whole file in 64 KiB chunks. A file that cannot be opened yields an empty vector, the
// same as an empty file, so comparisons treat the two alike.
std::vector<char> ReadAll(const std::wstring& path) {
    std::vector<char> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    CloseHandle(file);
    return bytes;
}

// CREATE_ALWAYS creates the file or truncates an existing one. Because this helper returns void,
// ASSERT_NE ends only the helper on failure, not the calling test.
void WriteAll(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// For a path that does not exist, this returns INVALID_FILE_ATTRIBUTES, which has every bit set.
DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

// Joins the two 32-bit halves of the last-write FILETIME into one value, so times compare with ==.
// Example: high 0x1 and low 0x2 give 0x100000002. If the query fails, data stays zeroed and the
// result is 0.
std::uint64_t ModifiedOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
}

// Names below a folder, as relative paths with backslashes, sorted.
std::vector<std::wstring> TreeOf(const std::wstring& root, const std::wstring& prefix = L"") {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    // The prefix is either empty or ends in a backslash, so every name found at this level is
    // recorded as prefix + name.
    HANDLE find = FindFirstFileW((root + L"\\" + prefix + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        // Inside a do-while, continue jumps to the loop condition, so FindNextFileW still advances
        // past "." and "..".
        if (name == L"." || name == L"..") continue;
        names.push_back(prefix + name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Recurses with the folder's name and a backslash as the new prefix. A folder yields
            // its own name ("sub") followed by its contents ("sub\\data.bin").
            const auto inner = TreeOf(root, prefix + name + L"\\");
            names.insert(names.end(), inner.begin(), inner.end());
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // Sorting the whole list makes two trees compare equal regardless of the order in which the
    // file system enumerates them.
    std::sort(names.begin(), names.end());
    return names;
}

// Checks for INVALID_FILE_ATTRIBUTES first, so a missing path gives false even though that value
// has the reparse-point bit set.
bool IsLink(const std::wstring& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A symbolic link to a folder. This generation of Wine keeps links as Unix
// symbolic links and reports them as reparse points, but CreateSymbolicLinkW
// makes none; ln then makes the link (Wine starts a Unix program named by
// its path).
bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
    // A plain constant passed alongside the directory flag. Success is accepted only when IsLink
    // then sees a reparse point at the link path.
    constexpr DWORD kAllowUnprivileged = 0x2;
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | kAllowUnprivileged) &&
        IsLink(link))
        return true;
    // Looks up the two Wine exports by name. Where they are absent, the function returns false
    // after the first attempt.
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    using DosFileName = wchar_t*(CDECL*)(const char*);
    const auto unixFileName =
        reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    const auto dosFileName =
        reinterpret_cast<DosFileName>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (unixFileName == nullptr || dosFileName == nullptr) return false;
    // Both paths go to Unix form for ln's arguments. /bin/ln goes to a DOS path so that
    // CreateProcessW can start it.
    char* const unixLink = unixFileName(link.c_str());
    char* const unixTarget = unixFileName(target.c_str());
    wchar_t* const ln = dosFileName("/bin/ln");
    if (unixLink != nullptr && unixTarget != nullptr && ln != nullptr) {
        // Both paths are quoted so that spaces in the temporary folder's path stay within one
        // argument.
        std::wstring command = L"ln -s \"" + Wide(unixTarget) + L"\" \"" + Wide(unixLink) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // command.data() is passed as a writable buffer because CreateProcessW may modify its
        // command-line argument.
        if (CreateProcessW(ln, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            // The handle of a Unix process may be signalled before it has
            // run: the link itself tells when it is done.
            for (int i = 0; i < 3000 && !IsLink(link); ++i) Sleep(10);
            // The wait above is at most 3000 × 10 ms = 30 seconds. The handles are closed without
            // waiting on the process, since the link's presence is the completion signal.
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    // All three strings from the Wine exports are released on the process heap, whether or not ln
    // was started.
    HeapFree(GetProcessHeap(), 0, unixLink);
    HeapFree(GetProcessHeap(), 0, unixTarget);
    HeapFree(GetProcessHeap(), 0, ln);
    // The result comes from the file system, not from the process exit code, so a link made by
    // either route counts.
    return IsLink(link);
}


// Callbacks keep what they were given here: the library's callbacks carry
// no context of their own.
struct Calls {
    // Entry names as Progress received them, in call order, with repeats kept.
    std::vector<std::string> names;
    // Each done value, in call order. Tests check that the list never decreases.
    std::vector<std::uint64_t> done;
    // Only the latest total is kept.
    std::uint64_t total = 0;
    // The call number, starting at 1, at which Progress returns 0. With -1 it never matches,
    // because the count is at least 1 after each push. Example: 3 cancels on the third call.
    int cancelAt = -1;
    // The value Answer returns. The tests use 0 to keep, 1 to replace one file, and 4 to replace
    // without being asked again.
    std::int32_t answer = 1;
    // Entry names for which the overwrite question was asked.
    std::vector<std::string> asked;
} calls;

// Records the call before comparing the count with cancelAt, so the cancelling call is itself
// counted in done.
std::int32_t ZOR_CALL Progress(const char* entry, std::uint64_t done, std::uint64_t total) {
    calls.names.push_back(entry);
    calls.done.push_back(done);
    calls.total = total;
    return static_cast<int>(calls.done.size()) == calls.cancelAt ? 0 : 1;
}

std::int32_t ZOR_CALL Notify(std::int32_t, std::int32_t) { return 1; }

// Expects question kind 1, records the entry name, and checks that the existing path is a file.
// The library is therefore expected to ask only about files, never folders.
std::int32_t ZOR_CALL Answer(std::intptr_t question, std::intptr_t existing, std::intptr_t entry, std::intptr_t,
                            std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {
    EXPECT_EQ(question, 1);
    calls.asked.push_back(reinterpret_cast<const char*>(entry));
    EXPECT_EQ(AttributesOf(Wide(reinterpret_cast<const char*>(existing))) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    return calls.answer;
}

class ZorArchive : public ::testing::Test {
protected:
    // calls is a global written by the callbacks, so it is reset here to stop one test's calls
    // leaking into the next.
    void SetUp() override {
        calls = Calls();
        const qv::testing::ZorFunctions& z = qv::testing::Zor();
        ASSERT_NE(z.module, nullptr) << "zor.dll beside the test program";
        ASSERT_TRUE(z.open && z.extract && z.close && z.lastError) << "the four exports by their plain names";
    }

    // The names OpenListArchive gives for an archive.
    std::vector<std::string> List(const std::string& archive) {
        ZorArchiveEntry* entries = nullptr;
        std::int32_t count = 0;
        // The empty string and zeros are passed for the password and callback arguments. On
        // failure the handle is 0 and lastError gives the code.
        const std::intptr_t handle = qv::testing::Zor().open(archive.c_str(), 0, nullptr, 0, 0, 0, "", &entries, &count);
        EXPECT_NE(handle, 0) << "error " << qv::testing::Zor().lastError(0);
        std::vector<std::string> names;
        // Path strings are copied into std::string before close, so nothing here reads the entries
        // after the handle is released.
        for (std::int32_t i = 0; i < count; ++i) names.push_back(entries[i].path);
        if (handle != 0) qv::testing::Zor().close(handle);
        return names;
    }

    // The list holds pointers into the strings of names, so names must outlive the call. A null
    // names pointer passes no list, which the tests show extracts everything. Returns 1 on success
    // and 0 on failure.
    std::int32_t Extract(const std::string& archive, const std::string& target, const std::vector<std::string>* names,
                         std::int32_t flat = 0, ZorAnswerCallback answer = Answer) {
        std::vector<const char*> pointers;
        if (names)
            for (const auto& n : *names) pointers.push_back(n.c_str());
        const ZorFileList list{pointers.data(), static_cast<std::int32_t>(pointers.size())};
        return qv::testing::Zor().extract(archive.c_str(), 1, target.c_str(), names ? &list : nullptr, flat, "", nullptr,
                                  Progress, Notify, answer);
    }

    std::wstring Source(const std::wstring& name) { return ExeFolder() + L"zor_fixtures\\src\\" + name; }

    const std::string basic_ = Fixture(L"basic.7z");
    // Kept in wide form; Ansi converts it wherever it is compared with the library's char names.
    const std::wstring umlauts_ = L"Gr\u00FC\u00DFe.txt";
};

TEST_F(ZorArchive, ListsEveryEntryWithItsDetails) {
    // On 64-bit builds the first operand is true and the check passes. On 32-bit builds
    // ZorArchiveEntry must be exactly 48 bytes.
    ASSERT_EQ(sizeof(void*) != 4 || sizeof(ZorArchiveEntry) == 48, true);
    ZorArchiveEntry* entries = nullptr;
    std::int32_t count = 0;
    const std::intptr_t handle = qv::testing::Zor().open(basic_.c_str(), 0, nullptr, 0, 0, 0, "", &entries, &count);
    ASSERT_NE(handle, 0);
    std::set<std::string> names;
    for (std::int32_t i = 0; i < count; ++i) {
        const ZorArchiveEntry& e = entries[i];
        names.insert(e.path);
        // Entry paths use backslashes, as in "sub\\data.bin", so they map directly onto the files
        // under zor_fixtures\src.
        const std::wstring source = Source(Wide(e.path));
        SCOPED_TRACE(e.path);
        EXPECT_EQ(e.attributes & FILE_ATTRIBUTE_DIRECTORY, AttributesOf(source) & FILE_ATTRIBUTE_DIRECTORY);
        // Only readonly.txt may carry the read-only flag; every other entry must have it clear.
        EXPECT_EQ(e.attributes & FILE_ATTRIBUTE_READONLY, std::string(e.path) == "readonly.txt" ? 1u : 0u);
        // The entry's time halves are joined the same way as ModifiedOf, so archive and source
        // times must match exactly.
        EXPECT_EQ(std::uint64_t(e.modifiedHigh) << 32 | e.modifiedLow, ModifiedOf(source));
        if ((e.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            EXPECT_EQ(e.size, ReadAll(source).size());
        }
    }
    // Folders ("sub" and the empty "empty") are entries in their own right, alongside the files.
    EXPECT_EQ(names, (std::set<std::string>{"readme.txt", "sub", "sub\\data.bin", "zero.txt", "readonly.txt",
                                            Ansi(umlauts_), "empty"}));
    qv::testing::Zor().close(handle);
    // After a successful open and close, lastError reports kZorOk.
    EXPECT_EQ(qv::testing::Zor().lastError(0), kZorOk);
}

TEST_F(ZorArchive, ArchivesThatCannotBeOpenedGiveTheirCodes) {
    struct Case {
        std::string archive;
        std::int32_t code;
    };
    // A missing file and a missing parent folder both give kZorArchiveNotFound. A file that is not
    // an archive and encrypted.7z both give kZorCannotOpen. Extraction must fail with the same
    // code as opening.
    for (const Case& c : {Case{Fixture(L"missing.7z"), kZorArchiveNotFound},
                          Case{Fixture(L"no such folder\\missing.7z"), kZorArchiveNotFound},
                          Case{Fixture(L"notarchive.7z"), kZorCannotOpen},
                          Case{Fixture(L"encrypted.7z"), kZorCannotOpen}}) {
        SCOPED_TRACE(c.archive);
        ZorArchiveEntry* entries = nullptr;
        std::int32_t count = -1;
        EXPECT_EQ(qv::testing::Zor().open(c.archive.c_str(), 0, nullptr, 0, 0, 0, "", &entries, &count), 0);
        EXPECT_EQ(qv::testing::Zor().lastError(0), c.code);
        TempFolder target;
        EXPECT_EQ(Extract(c.archive, Bare(target), nullptr), 0);
        EXPECT_EQ(qv::testing::Zor().lastError(0), c.code);
    }
}

TEST_F(ZorArchive, ExtractsTheListedEntriesWithAttributesAndTimes) {
    TempFolder target;
    const std::vector<std::string> names = List(basic_);
    // Passes every name that List returned, so folders are named explicitly as well as files.
    ASSERT_EQ(Extract(basic_, Bare(target), &names), 1) << "error " << qv::testing::Zor().lastError(0);
    EXPECT_EQ(TreeOf(Wide(target)), TreeOf(ExeFolder() + L"zor_fixtures\\src"));
    for (const std::wstring& name : TreeOf(Wide(target))) {
        SCOPED_TRACE(Ansi(name));
        const std::wstring out = Wide(target) + L"\\" + name;
        // Covers every name, folders included, so extracted folders must keep the source folders'
        // times too.
        EXPECT_EQ(ModifiedOf(out), ModifiedOf(Source(name)));
        EXPECT_EQ(AttributesOf(out) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY),
                  AttributesOf(Source(name)) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
        if ((AttributesOf(out) & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            EXPECT_EQ(ReadAll(out), ReadAll(Source(name)));
        }
    }
}

// The folder new\deeper does not exist beforehand, so extraction must create both levels.
TEST_F(ZorArchive, WithoutAListEverythingIsExtractedIntoANewFolder) {
    TempFolder target;
    const std::wstring deep = Wide(target) + L"\\new\\deeper";
    ASSERT_EQ(Extract(basic_, Ansi(deep), nullptr), 1);
    EXPECT_EQ(TreeOf(deep), TreeOf(ExeFolder() + L"zor_fixtures\\src"));
}

TEST_F(ZorArchive, ChosenEntriesOnlyAndFlatMode) {
    TempFolder target;
    const std::vector<std::string> chosen = {"sub\\data.bin", "readme.txt"};
    ASSERT_EQ(Extract(basic_, Bare(target) + "\\tree", &chosen), 1);
    // Tree mode recreates "sub" even though only the file inside it was chosen.
    EXPECT_EQ(TreeOf(Wide(target) + L"\\tree"), (std::vector<std::wstring>{L"readme.txt", L"sub", L"sub\\data.bin"}));
    // With flat = 1, folder parts are dropped and data.bin lands directly in the target.
    ASSERT_EQ(Extract(basic_, Bare(target) + "\\flat", &chosen, 1), 1);
    EXPECT_EQ(TreeOf(Wide(target) + L"\\flat"), (std::vector<std::wstring>{L"data.bin", L"readme.txt"}));
    EXPECT_EQ(ReadAll(Wide(target) + L"\\flat\\data.bin"), ReadAll(Source(L"sub\\data.bin")));
}

TEST_F(ZorArchive, ANameNotInTheArchiveFailsBeforeWriting) {
    TempFolder target;
    const std::vector<std::string> chosen = {"readme.txt", "nothere.txt"};
    // readme.txt exists in the archive, but the unknown second name fails the whole call and
    // nothing is written.
    EXPECT_EQ(Extract(basic_, Bare(target), &chosen), 0);
    EXPECT_EQ(qv::testing::Zor().lastError(0), kZorExtractFailed);
    EXPECT_TRUE(TreeOf(Wide(target)).empty());
}

TEST_F(ZorArchive, ProgressNamesEachFileAndCountsItsBytes) {
    TempFolder target;
    ASSERT_EQ(Extract(basic_, Bare(target), nullptr), 1);
    std::uint64_t sum = 0;
    // Adds up the sizes of the source files only, skipping folders, to get the byte total that
    // progress must report.
    for (const std::wstring& name : TreeOf(ExeFolder() + L"zor_fixtures\\src")) {
        if ((AttributesOf(Source(name)) & FILE_ATTRIBUTE_DIRECTORY) == 0) sum += ReadAll(Source(name)).size();
    }
    EXPECT_EQ(calls.total, sum);
    ASSERT_FALSE(calls.done.empty());
    EXPECT_EQ(calls.done.back(), sum);
    // is_sorted checks that the done values never decrease; equal neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(calls.done.begin(), calls.done.end()));
    const std::set<std::string> named(calls.names.begin(), calls.names.end());
    // Folders are never named in progress; only the five files are.
    EXPECT_EQ(named, (std::set<std::string>{"readme.txt", "sub\\data.bin", "zero.txt", "readonly.txt", Ansi(umlauts_)}));
}

TEST_F(ZorArchive, ProgressCanCancel) {
    TempFolder target;
    // The third Progress call returns 0. Exactly three recorded calls prove the library stops
    // calling afterwards.
    calls.cancelAt = 3;
    EXPECT_EQ(Extract(Fixture(L"big.7z"), Bare(target), nullptr), 0);
    EXPECT_EQ(qv::testing::Zor().lastError(0), kZorCancelled);
    EXPECT_EQ(calls.done.size(), 3u);
    EXPECT_TRUE(TreeOf(Wide(target)).empty()) << "the file being written is removed";
}

TEST_F(ZorArchive, ExistingFilesAreReplacedOnlyWhenTheAnswerSaysSo) {
    TempFolder target;
    const std::wstring readme = Wide(target) + L"\\readme.txt";
    const std::wstring zero = Wide(target) + L"\\zero.txt";
    const std::vector<std::string> chosen = {"readme.txt", "zero.txt"};
    WriteAll(readme, "old");
    WriteAll(zero, "old");

    // With answer 0, both existing files are asked about and both are kept.
    calls.answer = 0;  // keep
    ASSERT_EQ(Extract(basic_, Bare(target), &chosen), 1);
    EXPECT_EQ(std::set<std::string>(calls.asked.begin(), calls.asked.end()),
              (std::set<std::string>{"zero.txt", "readme.txt"}));
    EXPECT_EQ(ReadAll(readme), (std::vector<char>{'o', 'l', 'd'}));

    calls.asked.clear();
    calls.answer = 1;  // replace this one; asked again for the next
    // With answer 1, each file is replaced and the question comes again for the next, giving two
    // questions.
    ASSERT_EQ(Extract(basic_, Bare(target), &chosen), 1);
    EXPECT_EQ(calls.asked.size(), 2u);
    EXPECT_EQ(ReadAll(readme), ReadAll(Source(L"readme.txt")));

    // A read-only file is replaced too; "yes to all" asks only once.
    WriteAll(zero, "old");
    SetFileAttributesW(readme.c_str(), FILE_ATTRIBUTE_READONLY);
    calls.asked.clear();
    // Answer 4 on the first question covers the second file, so only one question is recorded and
    // both files are replaced.
    calls.answer = 4;
    ASSERT_EQ(Extract(basic_, Bare(target), &chosen), 1);
    EXPECT_EQ(calls.asked.size(), 1u);
    EXPECT_EQ(ReadAll(readme), ReadAll(Source(L"readme.txt")));
    // zero.txt is empty in the archive, so replacing "old" leaves an empty file.
    EXPECT_TRUE(ReadAll(zero).empty());
}

TEST_F(ZorArchive, AnEntryLeavingTheTargetFolderStopsEverything) {
    TempFolder box;
    const std::wstring target = Wide(box) + L"\\target";
    CreateDirectoryW(target.c_str(), nullptr);
    // The target folder exists and is empty; afterwards box must still hold only that folder, with
    // nothing written inside or beside it.
    EXPECT_EQ(Extract(Fixture(L"evil.7z"), Ansi(target), nullptr), 0);
    EXPECT_EQ(qv::testing::Zor().lastError(0), kZorUnsafePath);
    EXPECT_EQ(TreeOf(Wide(box)), std::vector<std::wstring>{L"target"});
}

// A link planted inside the target folder (by whoever may write there)
// must not lead the extraction outside it.
TEST_F(ZorArchive, AFolderLinkInsideTheTargetIsNotFollowed) {
    TempFolder box;
    const std::wstring target = Wide(box) + L"\\target";
    const std::wstring outside = Wide(box) + L"\\outside";
    CreateDirectoryW(target.c_str(), nullptr);
    CreateDirectoryW(outside.c_str(), nullptr);
    // target\sub becomes a link to a sibling folder, the same name as the archive's "sub" folder.
    ASSERT_TRUE(MakeFolderLink(target + L"\\sub", outside));
    // Tries both a single file under the link and the full list of entries. Each must fail with
    // kZorUnsafePath and leave outside empty.
    for (const std::vector<std::string>& chosen : {std::vector<std::string>{"sub\\data.bin"}, List(basic_)}) {
        EXPECT_EQ(Extract(basic_, Ansi(target), &chosen), 0);
        EXPECT_EQ(qv::testing::Zor().lastError(0), kZorUnsafePath);
        EXPECT_TRUE(TreeOf(outside).empty());
    }
}

// 7-Zip names data it read from standard input after the archive.
TEST_F(ZorArchive, AnEntryWithoutANameIsNamedAfterTheArchive) {
    const std::string piped = Fixture(L"piped.7z");
    // The nameless entry is listed under the archive's file name without its extension.
    EXPECT_EQ(List(piped), std::vector<std::string>{"piped"});
    TempFolder target;
    const std::vector<std::string> chosen = {"piped"};
    ASSERT_EQ(Extract(piped, Bare(target), &chosen), 1) << "error " << qv::testing::Zor().lastError(0);
    EXPECT_EQ(TreeOf(Wide(target)), std::vector<std::wstring>{L"piped"});
    const std::string text = "read from standard input\n";
    EXPECT_EQ(ReadAll(Wide(target) + L"\\piped"), std::vector<char>(text.begin(), text.end()));
}

TEST_F(ZorArchive, AnUnknownMethodListsButDoesNotExtract) {
    TempFolder target;
    // The entry is listed normally; only extraction fails, with kZorUnsupportedMethod and an empty
    // target.
    EXPECT_EQ(List(Fixture(L"ppmd.7z")), std::vector<std::string>{"readme.txt"});
    EXPECT_EQ(Extract(Fixture(L"ppmd.7z"), Bare(target), nullptr), 0);
    EXPECT_EQ(qv::testing::Zor().lastError(0), kZorUnsupportedMethod);
    EXPECT_TRUE(TreeOf(Wide(target)).empty());
}

TEST_F(ZorArchive, StaleHandlesAreIgnored) {
    ZorArchiveEntry* entries = nullptr;
    std::int32_t count = 0;
    const std::intptr_t handle = qv::testing::Zor().open(basic_.c_str(), 0, nullptr, 0, 0, 0, "", &entries, &count);
    ASSERT_NE(handle, 0);
    // Closing the same handle twice and closing a value never returned must both return without
    // crashing. No result is checked.
    qv::testing::Zor().close(handle);
    qv::testing::Zor().close(handle);
    qv::testing::Zor().close(12345);
}

}  // namespace
