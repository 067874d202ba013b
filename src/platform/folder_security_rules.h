// Whether a folder's access list lets someone other than the system and the
// administrators change what is in it, and which lists new folders get. The
// decisions work on lists as text and numbers, apart from the calls that
// read and set them, so that they are tested on their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One entry of an access list; the trustee is a SID in its text form
// ("S-1-5-32-545").
struct AccessEntry {
    std::string sid;
    bool allow = true;
    std::uint32_t mask = 0;
};

struct FolderSecurity {
    std::string owner;  // SID text; empty when the folder names none
    // No list at all means that everyone may do everything.
    std::optional<std::vector<AccessEntry>> entries;
};

// Rights that let a trustee put files into the folder or replace them, take
// over the folder's security, or move the folder away so that another can
// take its place.
inline constexpr std::uint32_t kFolderChangeRights = 0x00000002u    // add file, write data
                                                     | 0x00000004u  // add subfolder, append data
                                                     | 0x00000040u  // delete child
                                                     | 0x00010000u  // delete
                                                     | 0x00040000u  // write access list
                                                     | 0x00080000u  // write owner
                                                     | 0x10000000u  // generic all
                                                     | 0x40000000u; // generic write

// True when anyone but the system, the administrators, the trusted
// installer service or the folder's rightful owner may change the folder.
// The owner is rightful when it is one of those three or the account that
// runs the setup (`runningUser`); any other owner may rewrite the list at
// will, so the folder is loose whatever the list says. Deny entries are
// not counted: a folder wrongly taken as loose only costs a refill of the
// cache, one wrongly taken as closed lets a planted file run elevated.
bool FolderAccessIsLoose(const FolderSecurity& security, const std::string& runningUser);

// Whether the owner may be trusted with a folder that holds a folder for
// administrators: the system, the administrators, the trusted installer
// service, or the account that runs the setup (`runningUser`). Any other
// owner can change the folder's list and so move what is in it aside.
bool OwnerIsTrusted(const std::string& owner, const std::string& runningUser);

// The security descriptors, in the system's descriptor text, that new
// folders are created with. Both lists are protected, so that nothing of a
// shared parent's rights (which let every user add files) reaches them, and
// every entry is inherited by files and subfolders.
//
// A product cache and a missing folder above it: owned by the
// administrators, so that the account that happened to create the folder
// keeps no right to change its list; full control for the system and the
// administrators, read and run for the users.
std::string ClosedFolderDescriptor();
// The workspace of an elevated run: full control for the system, the
// administrators and the running user (`runningUser`, a SID text), nothing
// for anyone else, not even reading. It names no owner: the creator's
// default, which the system sets without further privileges.
std::string PrivateFolderDescriptor(const std::string& runningUser);

// Why no product cache may go below the existing folder `parent`, or
// nothing when it may: a link may lead anywhere, and an owner other than
// those OwnerIsTrusted accepts could move the cache aside and put another
// in its place. Security that cannot be read counts as another user's.
std::optional<std::string> CacheParentProblem(bool isLink, const std::optional<FolderSecurity>& parent,
                                              const std::string& runningUser);

// Whether `path` is the folder itself or lies below it. Both are full paths;
// letter case and a trailing backslash do not matter.
bool PathIsInsideFolder(std::string_view path, std::string_view folder);

}  // namespace qv
