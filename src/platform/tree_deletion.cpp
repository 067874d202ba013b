#include "platform/tree_deletion.h"

#include "platform/files.h"
#include "platform/native_files.h"
#include "platform/wide_text.h"

namespace qv::win {

namespace {

constexpr NTSTATUS kNoMoreFiles = NTSTATUS(0x80000006L);
constexpr FILE_INFORMATION_CLASS kIdBothDirectoryInformation = FILE_INFORMATION_CLASS(37);
constexpr FILE_INFORMATION_CLASS kBasicInformation = FILE_INFORMATION_CLASS(4);
constexpr FILE_INFORMATION_CLASS kInternalInformation = FILE_INFORMATION_CLASS(6);
constexpr FILE_INFORMATION_CLASS kDispositionInformation = FILE_INFORMATION_CLASS(13);

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The link itself is opened, never what it points to.
constexpr ULONG kOpenOptions = FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT;

bool Succeeded(NTSTATUS status) { return status >= 0; }

bool IsFolder(DWORD attributes) { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
bool IsLink(DWORD attributes) { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }

struct HandleFacts {
    DWORD attributes = 0;
    LONGLONG id = 0;
};

bool ReadFacts(const NativeFileCalls& nt, HANDLE h, HandleFacts& facts) {
    IO_STATUS_BLOCK io;
    FILE_BASIC_INFORMATION basic = {};
    FILE_INTERNAL_INFORMATION internal = {};
    if (!Succeeded(nt.query(h, &io, &basic, sizeof basic, kBasicInformation))) return false;
    if (!Succeeded(nt.query(h, &io, &internal, sizeof internal, kInternalInformation))) return false;
    facts.attributes = basic.FileAttributes;
    facts.id = internal.IndexNumber.QuadPart;
    return true;
}

UniqueFile OpenChild(const NativeFileCalls& nt, HANDLE folder, const std::wstring& name, ACCESS_MASK access,
                     ULONG options) {
    UNICODE_STRING text;
    text.Buffer = const_cast<wchar_t*>(name.c_str());
    text.Length = USHORT(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io;
    HANDLE h = nullptr;
    if (!Succeeded(nt.create(&h, access, &attributes, &io, nullptr, 0, kShareAll, FILE_OPEN, options | kOpenOptions,
                             nullptr, 0)))
        return UniqueFile();
    return UniqueFile(h);
}

// A read-only file or folder cannot be deleted, and a read-only folder may
// not let go of its children.
void ClearAttributes(const NativeFileCalls& nt, HANDLE h) {
    FILE_BASIC_INFORMATION basic = {};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    IO_STATUS_BLOCK io;
    nt.set(h, &io, &basic, sizeof basic, kBasicInformation);
}

// The object goes when its last handle closes.
void MarkForDeletion(const NativeFileCalls& nt, HANDLE h) {
    FILE_DISPOSITION_INFORMATION disposition = {};
    disposition.DoDeleteFile = TRUE;
    IO_STATUS_BLOCK io;
    nt.set(h, &io, &disposition, sizeof disposition, kDispositionInformation);
}

void Empty(HANDLE folder, bool withSubfolders) {
    for (const FolderEntry& entry : ListFolder(folder)) RemoveEntry(folder, entry, withSubfolders);
}

// Without the native calls (the 9x family, which has no links) the folder
// is walked by name.
void EmptyByName(const std::string& folder, bool withSubfolders) {
    std::string base = WithTrailingBackslash(folder);
    WIN32_FIND_DATAA data;
    UniqueFind find(::FindFirstFileA((base + "*").c_str(), &data));
    if (!find) return;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = base + name;
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!IsFolder(data.dwFileAttributes)) {
            ::DeleteFileA(path.c_str());
        } else if (withSubfolders) {
            EmptyByName(path, true);
            ::RemoveDirectoryA(path.c_str());
        }
    } while (::FindNextFileA(find.get(), &data));
}

}  // namespace

UniqueFile OpenFolderToEmpty(const std::string& path) {
    const NativeFileCalls* nt = NativeFiles();
    if (!nt) return UniqueFile();
    std::wstring name = AnsiToWide(path);
    // Asked of the name too: a system that opens what a link points to
    // still reports the link in the name's attributes.
    DWORD named = ::GetFileAttributesW(name.c_str());
    if (named == INVALID_FILE_ATTRIBUTES || !IsFolder(named) || IsLink(named)) return UniqueFile();
    UniqueFile folder(::CreateFileW(name.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                    kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    HandleFacts facts;
    if (!folder || !ReadFacts(*nt, folder.get(), facts)) return UniqueFile();
    if (!IsFolder(facts.attributes) || IsLink(facts.attributes)) return UniqueFile();
    return folder;
}

std::vector<FolderEntry> ListFolder(HANDLE folder) {
    std::vector<FolderEntry> entries;
    const NativeFileCalls* nt = NativeFiles();
    if (!nt) return entries;
    // Aligned for the entries' 64-bit fields.
    alignas(8) unsigned char buffer[16 * 1024];
    bool restart = true;
    for (;;) {
        IO_STATUS_BLOCK io;
        NTSTATUS status = nt->list(folder, nullptr, nullptr, nullptr, &io, buffer, sizeof buffer,
                                   kIdBothDirectoryInformation, FALSE, nullptr, restart);
        restart = false;
        if (status == kNoMoreFiles || !Succeeded(status)) return entries;
        for (std::size_t at = 0;;) {
            auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFORMATION*>(buffer + at);
            std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") entries.push_back({name, info->FileAttributes, info->FileId.QuadPart});
            if (info->NextEntryOffset == 0) break;
            at += info->NextEntryOffset;
        }
    }
}

void RemoveEntry(HANDLE folder, const FolderEntry& entry, bool withSubfolders) {
    const NativeFileCalls* nt = NativeFiles();
    if (!nt) return;
    bool enter = IsFolder(entry.attributes) && !IsLink(entry.attributes);
    if (enter && !withSubfolders) return;
    ACCESS_MASK access = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
    ULONG options = 0;
    if (enter) {
        access |= FILE_LIST_DIRECTORY;
        options |= FILE_DIRECTORY_FILE;
    } else if (!IsFolder(entry.attributes)) {
        options |= FILE_NON_DIRECTORY_FILE;
    }
    UniqueFile child = OpenChild(*nt, folder, entry.name, access, options);
    HandleFacts facts;
    if (!child || !ReadFacts(*nt, child.get(), facts)) return;
    // Swapped since it was listed: neither entered nor removed. A file
    // system that keeps no ids reports 0 for every object; there only the
    // kind and the link check below can tell.
    bool sameId = facts.id == entry.id || facts.id == 0 || entry.id == 0;
    if (!sameId || IsFolder(facts.attributes) != IsFolder(entry.attributes)) return;
    // A link is removed only where the system opened the link itself; one
    // that opens what it points to is passed over.
    if (IsLink(facts.attributes) != IsLink(entry.attributes)) return;
    if (!IsLink(facts.attributes)) ClearAttributes(*nt, child.get());
    if (enter) Empty(child.get(), true);
    MarkForDeletion(*nt, child.get());
}

void DeleteTree(const std::string& folder, bool withSubfolders) {
    if (folder.empty()) return;  // never the current drive's root or folder
    if (!NativeFiles()) return EmptyByName(folder, withSubfolders);
    UniqueFile handle = OpenFolderToEmpty(folder);
    if (handle) Empty(handle.get(), withSubfolders);
}

void DeleteTree(const std::string& folder) { DeleteTree(folder, true); }

}  // namespace qv::win
