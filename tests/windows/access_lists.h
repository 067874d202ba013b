// Reading and setting the access lists and owners of test folders.
#pragma once

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>

#include "platform/files.h"

namespace qv::testing::access_lists {

using win::ForceDirectories;
using win::RemoveFolder;

inline bool SetAccessList(const std::string& folder, const char* sddl) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &raw, nullptr)) return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(raw, &present, &dacl, &defaulted);
    std::string path = folder;
    bool done = ::SetNamedSecurityInfoA(path.data(), SE_FILE_OBJECT,
                                        DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, dacl, nullptr) == ERROR_SUCCESS;
    ::LocalFree(raw);
    return done;
}

inline bool SetOwner(const std::string& folder, const char* sidText) {
    PSID sid = nullptr;
    if (!::ConvertStringSidToSidA(sidText, &sid)) return false;
    std::string path = folder;
    bool done = ::SetNamedSecurityInfoA(path.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, sid, nullptr,
                                        nullptr, nullptr) == ERROR_SUCCESS;
    ::LocalFree(sid);
    return done;
}

// The access list and the owner as text, "" when they cannot be read.
inline std::string SecurityText(const std::string& folder, SECURITY_INFORMATION what) {
    std::string path = folder;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (::GetNamedSecurityInfoA(path.data(), SE_FILE_OBJECT, what, nullptr, nullptr, nullptr, nullptr, &raw) !=
        ERROR_SUCCESS)
        return {};
    char* text = nullptr;
    std::string result;
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorA(raw, SDDL_REVISION_1, what, &text, nullptr)) {
        result = text;
        ::LocalFree(text);
    }
    ::LocalFree(raw);
    return result;
}

// Some systems derive a file's access list from simpler permissions and
// return that instead of the list written: the exact list can only be
// checked where a distinctive one reads back unchanged.
inline bool SystemKeepsAccessLists(const std::string& scratch) {
    std::string probe = scratch + "probe";
    ForceDirectories(probe);
    const char* distinctive = "D:P(A;;FA;;;SY)(A;;0x1200a9;;;BA)";
    bool kept = SetAccessList(probe, distinctive) && SecurityText(probe, DACL_SECURITY_INFORMATION) == distinctive;
    RemoveFolder(probe);
    return kept;
}

}  // namespace qv::testing::access_lists
