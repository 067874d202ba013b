// Emptying a folder through handles. The folder is opened once and listed
// through its handle; each child is opened by its name relative to that
// handle, so a folder on the way that is swapped for a link or another
// folder cannot redirect the deletion. A child is entered or removed only
// when the object opened is the one listed (same file id) and, for a folder
// to enter, when it is no link: a link is removed itself, never followed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/handles.h"

namespace qv::win {

struct FolderEntry {
    std::wstring name;
    DWORD attributes = 0;
    LONGLONG id = 0;  // the file system's id of the object listed; 0 where it keeps none
};

// The folder, opened for listing and for deleting its children; empty when
// it is missing, no folder, itself a link, or the system lacks the calls
// that work by handle.
UniqueFile OpenFolderToEmpty(const std::string& path);

// The folder's children, "." and ".." left out.
std::vector<FolderEntry> ListFolder(HANDLE folder);

// Deletes the child after clearing its attributes; a folder is emptied
// first the same way (when withSubfolders) and then removed, a folder is
// passed over otherwise. Failures are ignored.
void RemoveEntry(HANDLE folder, const FolderEntry& entry, bool withSubfolders);

}  // namespace qv::win
