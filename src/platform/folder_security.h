// Access rights of folders the stub creates for every user of the machine.
#pragma once

#include <optional>
#include <string>

#include "platform/folder_security_rules.h"

namespace qv::win {

// Whether the process runs with rights that files other users prepared must
// not reach: as an administrator (an elevated one where the system splits
// an administrator's rights) or as the system account.
bool RunsElevated();

// Creates a folder that did not exist before, with a protected access list
// that lets in only the system, the administrators and the running user
// (full control each, inherited by its files and subfolders); everyone else
// gets no access at all, not even to read. False when the name exists or
// the folder cannot be made.
bool CreatePrivateFolder(const std::string& path);

// The folder's owner and access list as the system reports them; nothing
// when they cannot be read.
std::optional<FolderSecurity> ReadFolderSecurity(const std::string& folder);

// Whether anyone but the system, the administrators or the folder's
// rightful owner may change the folder; a folder whose security cannot be
// read counts as loose.
bool FolderIsLoose(const std::string& folder);

// Turns `folder` into a product cache that only administrators can change,
// for a setup whose cached copy later runs with their rights. A missing
// folder is created closed (owned by the administrators: full control for
// them and the system, read and run for the users), and so is a missing
// parent; an existing parent must not be a link and must belong to the
// system, the administrators, the trusted installer service or the running
// user. An existing folder whose access list is loose may hold files
// planted by someone else, or files they still hold open: it is never
// taken over but renamed aside, deleted, and replaced by a new closed one;
// a link found in its place goes itself, never what it points to. A loose
// folder that holds the running setup (`runningSetup`) is refused, since
// moving it would take the running copy away: that, and any step that
// fails, raises a ScriptError instead of leaving a folder from which an
// elevated run could load someone else's files.
void SecureProductCacheFolder(const std::string& folder, const std::string& runningSetup);

}  // namespace qv::win
