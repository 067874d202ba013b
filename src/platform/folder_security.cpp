#include "platform/folder_security.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <memory>

#include "common/errors.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/system_facts.h"

namespace qv::win {

namespace {

struct LocalFreer {
    void operator()(void* p) const { ::LocalFree(p); }
};
using LocalMemory = std::unique_ptr<void, LocalFreer>;

std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!sid || !::ConvertSidToStringSidA(sid, &text)) return {};
    LocalMemory owned(text);
    return text;
}

AccessEntry EntryOf(const ACE_HEADER* header) {
    AccessEntry e;
    // Every kind of entry keeps its mask right behind the header.
    e.mask = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->Mask;
    switch (header->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
        e.sid = SidText(const_cast<DWORD*>(&reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->SidStart));
        break;
    case ACCESS_DENIED_ACE_TYPE:
    case ACCESS_DENIED_OBJECT_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE:
        e.allow = false;
        break;
    default:
        // A kind whose trustee is not read here: an unknown trustee that
        // may hold the rights it names.
        break;
    }
    return e;
}

std::string RunningUserSid() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
    UniqueHandle token(raw);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::unique_ptr<BYTE[]> buffer(new BYTE[size]);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.get(), size, &size)) return {};
    return SidText(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid);
}

bool CreateFolderWith(const std::string& path, const std::string& sddl) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &raw, nullptr))
        return false;
    LocalMemory descriptor(raw);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, raw, FALSE};
    return ::CreateDirectoryA(path.c_str(), &attributes) != 0;
}

// A new folder that is closed from its first moment: one made first and
// closed afterwards would, for that moment, take the shared parent's rights
// that let every user add files.
bool CreateClosedFolder(const std::string& path) { return CreateFolderWith(path, ClosedFolderDescriptor()); }

// The full long form, so that a short (8.3) spelling of the same path
// compares equal.
std::string LongFullPath(const std::string& path) {
    char full[MAX_PATH] = {};
    DWORD n = ::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return path;
    char longer[MAX_PATH] = {};
    n = ::GetLongPathNameA(full, longer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(longer) : std::string(full);
}

DWORD Attributes(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

// Far more than the folders that removals of caches in use leave beside it.
constexpr int kMaxAsideNumber = 1000;

// The folder is named without its trailing backslash, which would run into
// the colon before the reason.
[[noreturn]] void Refuse(const std::string& folder, const std::string& reason) {
    throw ScriptError("Unable to secure the product cache folder " + folder + ": " + reason);
}

// The folder that holds the cache: one that its owner's rights let move
// the cache aside and put another in its place must be the system's or the
// administrators'. A missing one is made closed from its first moment.
void SecureCacheParent(const std::string& cache) {
    std::string parent = FolderOfPath(cache);
    while (!parent.empty() && parent.back() == '\\') parent.pop_back();
    if (parent.empty()) Refuse(cache, "it has no parent folder");
    if (!DirectoryExists(parent)) {
        ForceDirectories(FolderOfPath(parent));
        if (!CreateClosedFolder(parent) && !DirectoryExists(parent)) Refuse(cache, "its parent cannot be created");
    }
    bool isLink = Attributes(parent) & FILE_ATTRIBUTE_REPARSE_POINT;
    if (std::optional<std::string> problem = CacheParentProblem(isLink, ReadFolderSecurity(parent), RunningUserSid()))
        Refuse(cache, *problem);
}

// A loose folder is renamed to a free name beside it, which no one can
// have prepared (the rename does not replace), and then deleted by the tree
// deletion, which never follows a link.
void MoveAside(const std::string& path) {
    std::string parent = FolderOfPath(path);
    for (int n = 0; n < kMaxAsideNumber; ++n) {
        std::string aside = parent + "~" + std::to_string(n);
        if (::MoveFileExA(path.c_str(), aside.c_str(), 0)) {
            DeleteTree(aside);
            RemoveFolder(aside);
            return;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    Refuse(path, "users may change it, and it cannot be moved aside");
}

}  // namespace

bool RunsElevated() { return IsAdministrator() || RunningUserSid() == "S-1-5-18"; }

bool CreatePrivateFolder(const std::string& path) {
    std::string user = RunningUserSid();
    if (user.empty()) return false;
    return CreateFolderWith(path, PrivateFolderDescriptor(user));
}

std::optional<FolderSecurity> ReadFolderSecurity(const std::string& folder) {
    std::string path = folder;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (::GetNamedSecurityInfoA(path.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                &owner, nullptr, &dacl, nullptr, &raw) != ERROR_SUCCESS)
        return std::nullopt;
    LocalMemory descriptor(raw);
    FolderSecurity security;
    security.owner = SidText(owner);
    if (!dacl) return security;
    security.entries.emplace();
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace)) return std::nullopt;
        security.entries->push_back(EntryOf(static_cast<const ACE_HEADER*>(ace)));
    }
    return security;
}

bool FolderIsLoose(const std::string& folder) {
    std::optional<FolderSecurity> security = ReadFolderSecurity(folder);
    return !security || FolderAccessIsLoose(*security, RunningUserSid());
}

void SecureProductCacheFolder(const std::string& folder, const std::string& runningSetup) {
    std::string path = folder;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    bool holdsRunningSetup = PathIsInsideFolder(LongFullPath(runningSetup), LongFullPath(path));

    SecureCacheParent(path);
    DWORD a = Attributes(path);
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (holdsRunningSetup) Refuse(path, "the running setup lies behind a link in its place");
        if (!((a & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryA(path.c_str()) : ::DeleteFileA(path.c_str())))
            Refuse(path, "a link in its place cannot be removed");
    }
    // Someone may make it meanwhile: then it is checked like any folder
    // found in place.
    if (!DirectoryExists(path) && !CreateClosedFolder(path) && !DirectoryExists(path))
        Refuse(path, "it cannot be created");

    // A folder that users could change is never taken over: whatever they
    // left in it, or still hold open there, would come with it. It moves
    // aside as a whole and a new closed one takes its place. One that is
    // closed already could only have been made so by an administrator: it
    // is the cache of an earlier run, and maintenance runs from it.
    if (FolderIsLoose(path)) {
        if (holdsRunningSetup) Refuse(path, "users may change it, and the running setup is inside it");
        MoveAside(path);
        if (!CreateClosedFolder(path)) Refuse(path, "it cannot be created");
    }
    if (FolderIsLoose(path)) Refuse(path, "users may still change it");
}

}  // namespace qv::win
