// File-system calls of the stub (8-bit paths in the system code page).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/text.h"

namespace qv::win {

bool FileExists(const std::string& path);       // a file, not a folder
bool DirectoryExists(const std::string& path);
std::optional<std::string> ReadWholeFile(const std::string& path);
// Writes the bytes to a new file that replaces any existing one.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// Writes the bytes to a file that this call creates: whatever bore the name
// before (a file, read-only or not, or a link, never what it points to) is
// removed first, and the file is then created exclusively and unshared, so
// that nothing prepared under the name by someone else is ever reused.
// False when the name cannot be freed or the file not created and written.
bool WriteFreshFile(const std::string& path, const std::string& bytes);
// 8-bit text in the system code page as UTF-16LE bytes, without a
// byte-order mark.
std::string Utf16LeFromSystemCodePage(const std::string& text);
// Bytes [offset, end of file) of a file; nothing when it cannot be read or
// is shorter than the offset.
std::optional<std::string> ReadFileTail(const std::string& path, unsigned long long offset);
std::optional<unsigned long long> FileSize(const std::string& path);
bool ClearAttributes(const std::string& path);
// Creates the folder with all missing parents.
bool ForceDirectories(const std::string& path);
// Creates a folder that did not exist before; false when it already existed
// (as a folder or a file) or cannot be made.
bool CreateNewDirectory(const std::string& path);
// Removes the folder's files (attributes cleared first) and sub-folders,
// recursively; the folder itself stays. A link or junction inside is
// removed itself; what it points to is never entered, and a folder that is
// itself a link is not emptied. Works by handle (tree_deletion.h).
void DeleteTree(const std::string& folder);
// Without subfolders: only the folder's own files go (attributes cleared).
void DeleteTree(const std::string& folder, bool withSubfolders);
bool RemoveFolder(const std::string& folder);
// Copies a file over whatever file bears the target name.
bool CopyFileOver(const std::string& from, const std::string& to);
// Deletes a file as it is (a read-only file stays).
bool RemoveFile(const std::string& path);
// Renames a file or folder; false when the new name is taken.
bool RenamePath(const std::string& from, const std::string& to);

// A piece of a joined file: the first `length` bytes of a file.
struct FilePart {
    std::string path;
    unsigned long long length;
};
inline constexpr unsigned long long kWholeFile = ~0ull;
// Writes a new file (replacing any) from the parts in order. False when the
// file cannot be written or a part cannot be read: a part shorter than its
// length fails unless its length is kWholeFile.
bool WriteJoinedFile(const std::string& path, const std::vector<FilePart>& parts);

// The system's temporary folder, trailing backslash.
std::string TempFolder();

}  // namespace qv::win
