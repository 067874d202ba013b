// A view of the file system: what the tree walks of the file commands ask
// of it. The system's folders implement it, and so do the tests' trees.
#pragma once

#include <string>
#include <vector>

namespace qv {

struct DirectoryEntry {
    std::string name;
    bool folder = false;
    // A folder link (junction or symbolic link): listed, never entered, so
    // a search cannot loop through a link to a folder above it and a
    // deletion cannot reach beyond the tree it was given.
    bool link = false;
};

class FileSystemView {
public:
    virtual ~FileSystemView() = default;
    // The entries of a folder (trailing backslash) matching a mask, in
    // directory order, "." and ".." included when the system lists them.
    virtual std::vector<DirectoryEntry> List(const std::string& folder, const std::string& mask) = 0;
    // Resets the attributes to normal and deletes the path as a file.
    virtual bool DeleteFileAt(const std::string& path) = 0;
    // Removes the path as an empty folder; a folder link stays.
    virtual bool RemoveEmptyFolder(const std::string& path) = 0;
};

}  // namespace qv
