/*
 * Decides from an owner SID text and a list of access entries whether a folder is loose, and
 * supplies the descriptor texts that new folders get, without calling the system.
 * FolderAccessIsLoose and CacheParentProblem both rest on OwnerIsTrusted, which accepts the three
 * service accounts and the running user. PathIsInsideFolder compares path texts after bringing
 * both to one form.
 */
#include "platform/folder_security_rules.h"

#include <algorithm>

#include "common/text.h"

namespace qv {

namespace {

constexpr std::string_view kSystem = "S-1-5-18";
constexpr std::string_view kAdministrators = "S-1-5-32-544";
constexpr std::string_view kTrustedInstaller = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// SID texts are written in upper case by the system, but "s-1-5-18" names
// the same account.
bool SameSid(std::string_view a, std::string_view b) { return !a.empty() && EqualsIgnoreCaseAscii(a, b); }

bool IsServiceAccount(std::string_view sid) {
    return SameSid(sid, kSystem) || SameSid(sid, kAdministrators) || SameSid(sid, kTrustedInstaller);
}

std::string WithoutTrailingBackslashes(std::string_view path) {
    std::string p(path);
    while (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
    std::replace(p.begin(), p.end(), '/', '\\');
    return Upper8Bit(p);
}

}  // namespace

bool OwnerIsTrusted(const std::string& owner, const std::string& runningUser) {
    return IsServiceAccount(owner) || SameSid(owner, runningUser);
}

bool FolderAccessIsLoose(const FolderSecurity& security, const std::string& runningUser) {
    // No list at all lets everyone change the folder, so it is loose before the owner is even
    // looked at.
    if (!security.entries) return true;
    const std::string& owner = security.owner;
    if (!OwnerIsTrusted(owner, runningUser)) return true;
    for (const AccessEntry& e : *security.entries) {
        // Deny entries, and entries holding none of the change rights, are skipped; one bit is
        // enough to count, such as a mask of 0x2 alone.
        if (!e.allow || !(e.mask & kFolderChangeRights)) continue;
        // Entries for the owner pass because the owner was already checked as rightful; an empty
        // owner has already been refused, since SameSid rejects empty text.
        if (!IsServiceAccount(e.sid) && !SameSid(e.sid, owner)) return true;
    }
    return false;
}

std::string ClosedFolderDescriptor() { return "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"; }

std::string PrivateFolderDescriptor(const std::string& runningUser) {
    return "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + runningUser + ")";
}

std::optional<std::string> CacheParentProblem(bool isLink, const std::optional<FolderSecurity>& parent,
                                              const std::string& runningUser) {
    if (isLink) return "its parent folder is a link";
    if (!parent || !OwnerIsTrusted(parent->owner, runningUser)) return "its parent folder belongs to another user";
    return std::nullopt;
}

bool PathIsInsideFolder(std::string_view path, std::string_view folder) {
    // Both sides lose trailing separators, have slashes turned into backslashes and are
    // upper-cased, so "c:/App/" and "C:\APP" compare equal.
    std::string p = WithoutTrailingBackslashes(path), f = WithoutTrailingBackslashes(folder);
    // An empty folder text, such as a lone backslash trimmed to nothing, never contains anything.
    if (f.empty() || p.size() < f.size() || p.compare(0, f.size(), f) != 0) return false;
    // The check on the next character keeps "C:\APP2" from counting as inside "C:\APP".
    return p.size() == f.size() || p[f.size()] == '\\';
}

}  // namespace qv
