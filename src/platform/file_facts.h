// What the file commands ask of the file system: matches of a path, volume
// space, version resources and restart deletion. Paths are 8-bit text in the
// system code page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system_view.h"
#include "platform/file_version.h"

namespace qv::win {

// The folders of the system, listed with FindFirstFile.
class SystemFileView : public FileSystemView {
public:
    std::vector<DirectoryEntry> List(const std::string& folder, const std::string& mask) override;
    bool DeleteFileAt(const std::string& path) override;
    bool RemoveEmptyFolder(const std::string& path) override;
};

// True when the first directory entry matching the path (wildcards
// allowed) exists and is not a folder.
bool FirstMatchIsFile(const std::string& path);
// The name of the first directory entry matching the path, as the file
// system has it; nothing without a match.
std::optional<std::string> FirstMatchName(const std::string& path);
bool FolderExists(const std::string& path);

// The volume holding the path as given: free bytes available to the caller,
// or its total size; 0 when the query fails.
std::uint64_t DiskSpace(const std::string& path, bool freeSpace);

// The fixed file version; nothing when the file has no version resource.
std::optional<FileVersion> ReadFileVersion(const std::string& path);

// Deletes the file (or empty folder) at the next restart: through the
// system's pending renames on the NT family, through "wininit.ini" on the
// older one.
bool DeleteOnRestart(const std::string& path);

}  // namespace qv::win
