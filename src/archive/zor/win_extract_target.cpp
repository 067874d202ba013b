/*
 * Carries out an extraction on Windows: the constructor strips and creates the root, Resolve joins
 * an entry's UTF-8 names below it, and each folder level below the root, like each existing file,
 * is checked for a reparse point before use. A WinOutputFile writes a temporary file that Commit
 * moves over the final name; when Commit does not get that far, the destructor deletes it.
 * replaceAll_ is the only member that changes after construction.
 */
#include "archive/zor/win_extract_target.h"

#include <windows.h>

#include "archive/sevenzip/archive_error.h"
#include "archive/zor/win_text.h"
#include "platform/handles.h"

namespace qv::zor {

using sevenzip::ArchiveError;
using sevenzip::ArchiveErrorKind;
using sevenzip::Entry;

namespace {

// The question the answer callback is asked: may an existing file be replaced?
constexpr std::intptr_t kAskReplaceFile = 1;

// The attributes a file or folder can be given; the rest describe how the
// archiving system stored it.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

[[noreturn]] void ThrowWriteFailed(const std::wstring& path) {
    throw ArchiveError(ArchiveErrorKind::WriteFailed, "Cannot write \"" + WideToAnsi(path) + "\"");
}

// When CreateDirectoryW fails, an existing directory of that name counts as success; a file there,
// or a name whose attributes cannot be read, throws WriteFailed.
void CreateFolder(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr)) return;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) ThrowWriteFailed(path);
}

[[noreturn]] void ThrowLink(const std::wstring& path) {
    throw ArchiveError(ArchiveErrorKind::UnsafePath,
                       "\"" + WideToAnsi(path) + "\" is a link, which the extraction does not follow");
}

// A folder below the target: made when missing, refused when it is a link.
void CreateFolderBelowTarget(const std::wstring& path) {
    CreateFolder(path);
    // Read again after creating, so that a folder which already existed as a junction or symbolic
    // link is refused rather than entered.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) ThrowWriteFailed(path);
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) ThrowLink(path);
}

FILETIME ToFileTime(std::uint64_t value) {
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(value);
    t.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return t;
}

class WinOutputFile : public sevenzip::OutputFile {
public:
    WinOutputFile(std::wstring final, const Entry& entry) : final_(std::move(final)), entry_(entry) {
        // A fresh name in the same folder, so that the final move cannot
        // cross volumes and no other file of the extraction is touched.
        const std::wstring folder = final_.substr(0, final_.find_last_of(L'\\'));
        wchar_t temp[MAX_PATH];
        // With 0 as the unique number, GetTempFileNameW also creates the empty file, which is why
        // a failed open below deletes it.
        if (GetTempFileNameW(folder.c_str(), L"zor", 0, temp) == 0) ThrowWriteFailed(final_);
        temp_ = temp;
        file_ = win::UniqueFile(CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file_) {
            DeleteFileW(temp_.c_str());
            ThrowWriteFailed(final_);
        }
    }

    ~WinOutputFile() override {
        if (committed_) return;
        // The handle is closed first: the file is opened without delete sharing and could not be
        // deleted while it is open.
        file_.reset();
        DeleteFileW(temp_.c_str());
    }

    void Write(const std::uint8_t* data, std::size_t size) override {
        while (size > 0) {
            DWORD written = 0;
            // At most 1 GiB per call, so the count fits a DWORD; a zero-byte write throws instead
            // of looping forever.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
            if (!WriteFile(file_.get(), data, chunk, &written, nullptr) || written == 0) ThrowWriteFailed(final_);
            data += written;
            size -= written;
        }
    }

    void Commit() override {
        if (entry_.modified) {
            const FILETIME modified = ToFileTime(*entry_.modified);
            SetFileTime(file_.get(), nullptr, nullptr, &modified);
        }
        file_.reset();
        // A read-only file is replaced like any other.
        SetFileAttributesW(final_.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!MoveFileExW(temp_.c_str(), final_.c_str(), MOVEFILE_REPLACE_EXISTING)) ThrowWriteFailed(final_);
        // Set right after the move, so the destructor no longer deletes under the temporary name,
        // which no longer exists.
        committed_ = true;
        SetFileAttributesW(final_.c_str(), WindowsAttributes(entry_));
    }

private:
    std::wstring final_, temp_;
    const Entry& entry_;
    win::UniqueFile file_;
    bool committed_ = false;
};

}  // namespace

std::uint32_t WindowsAttributes(const Entry& entry) {
    // Only settable bits survive. With none, a file gets FILE_ATTRIBUTE_NORMAL, which Windows
    // accepts only on its own, and a folder gets just FILE_ATTRIBUTE_DIRECTORY; read-only plus
    // archive stays 0x21.
    const DWORD stored = entry.attributes.value_or(0) & kSettableAttributes;
    if (entry.isDirectory) return stored | FILE_ATTRIBUTE_DIRECTORY;
    return stored != 0 ? stored : FILE_ATTRIBUTE_NORMAL;
}

WinExtractTarget::WinExtractTarget(const std::wstring& root, ZorAnswerCallback answer) : answer_(answer) {
    root_ = root;
    while (root_.size() > 1 && (root_.back() == L'\\' || root_.back() == L'/')) root_.pop_back();
    if (root_.empty()) ThrowWriteFailed(root);
    // Missing parents from the top down; a failure among them shows when
    // the target itself cannot be created.
    for (std::size_t at = root_.find_first_of(L"\\/", 1); at != std::wstring::npos;
         at = root_.find_first_of(L"\\/", at + 1))
        CreateDirectoryW(root_.substr(0, at).c_str(), nullptr);
    // For C:\a\b the loop above tried C: and C:\a and ignored their failures; creating C:\a\b here
    // is what reports one.
    CreateFolder(root_);
}

std::wstring WinExtractTarget::Resolve(const std::vector<std::string>& path, std::size_t count) const {
    std::wstring full = root_;
    // Only the first count names are joined: root C:\out, names a and b.txt, count 1 gives
    // C:\out\a.
    for (std::size_t i = 0; i < count; ++i) full += L'\\' + Utf8ToWide(path[i]);
    return full;
}

void WinExtractTarget::MakeFolders(const std::vector<std::string>& path, std::size_t count) const {
    // Each level is made and checked from the top down, so a link at any depth stops the entry
    // before anything is written through it; the root itself is not checked.
    for (std::size_t n = 1; n <= count; ++n) CreateFolderBelowTarget(Resolve(path, n));
}

void WinExtractTarget::MakeFolder(const std::vector<std::string>& path) { MakeFolders(path, path.size()); }

bool WinExtractTarget::MayReplace(const std::wstring& file, const Entry& entry) {
    // Without a callback every existing file is replaced; after one replace-all answer, this
    // target stops asking.
    if (replaceAll_ || answer_ == nullptr) return true;
    const std::string existing = WideToAnsi(file);
    const std::string name = ListedName(entry.path);
    const std::int32_t answer = answer_(kAskReplaceFile, reinterpret_cast<std::intptr_t>(existing.c_str()),
                                        reinterpret_cast<std::intptr_t>(name.c_str()), 0, 0, 0, 0, 0, 0, 0);
    if (answer == kZorReplaceAll) replaceAll_ = true;
    return answer == kZorReplace || answer == kZorReplaceAll;
}

std::unique_ptr<sevenzip::OutputFile> WinExtractTarget::CreateOutputFile(const Entry& entry,
                                                                         const std::vector<std::string>& path) {
    // All names but the last are folders, so path must hold at least one name.
    MakeFolders(path, path.size() - 1);
    std::wstring file = Resolve(path, path.size());
    const DWORD existing = GetFileAttributesW(file.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES) {
        // Replacing a link would change the attributes of what it points to.
        if ((existing & FILE_ATTRIBUTE_REPARSE_POINT) != 0) ThrowLink(file);
        if ((existing & FILE_ATTRIBUTE_DIRECTORY) != 0) ThrowWriteFailed(file);
        if (!MayReplace(file, entry)) return nullptr;
    }
    return std::make_unique<WinOutputFile>(std::move(file), entry);
}

void WinExtractTarget::FinishFolder(const Entry& entry, const std::vector<std::string>& path) {
    // Folder times and attributes are a courtesy: a failure to set them
    // leaves the extracted files as they are and is not reported.
    const std::wstring folder = Resolve(path, path.size());
    const DWORD current = GetFileAttributesW(folder.c_str());
    // A folder that is missing or is now a link is left untouched.
    if (current == INVALID_FILE_ATTRIBUTES || (current & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
    if (entry.modified) {
        // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder; FILE_FLAG_OPEN_REPARSE_POINT
        // opens a link itself rather than its target.
        const win::UniqueFile handle(CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                                 nullptr));
        const FILETIME modified = ToFileTime(*entry.modified);
        if (handle) SetFileTime(handle.get(), nullptr, nullptr, &modified);
    }
    // SetFileAttributesW cannot set the directory bit, so it is dropped; zero then means no
    // settable attribute was stored, and the folder keeps its own.
    const DWORD attributes = WindowsAttributes(entry) & ~FILE_ATTRIBUTE_DIRECTORY;
    if (attributes != 0) SetFileAttributesW(folder.c_str(), attributes);
}

}  // namespace qv::zor
