/*
 * Walks a folder tree through a FileSystemView. In each folder it first lists the subfolders,
 * entering those that are not links, and then the files matching the mask. A SearchProgress shared
 * with the caller carries, under its mutex, a wrapping counter and the last file found, plus a
 * cancel flag the walk checks. Deleting and finding reuse the walk. ListSubfolders walks on its
 * own, without a mask or progress.
 */
#include "actions/file_search.h"

#include "actions/file_paths.h"

namespace qv {

namespace {

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

void Search(FileSystemView& view, const std::string& pathWithMask, bool subfolders, bool listFolders,
            SearchProgress& progress, std::vector<std::string>& found) {
    {
        std::lock_guard<std::mutex> guard(progress.lock);
        // The counter steps once per folder visited and wraps from 100 to 0, matching the 0 to 100
        // range that Find All Files gives the progress display.
        progress.counter = (progress.counter + 1) % 101;
    }
    SearchPath p = SplitSearchPath(pathWithMask);
    for (const DirectoryEntry& e : view.List(p.folder, "*.*")) {
        if (!e.folder || IsDotEntry(e.name)) continue;
        // A subfolder's contents are appended before the subfolder itself. The folder's own files
        // come after all its subfolders.
        if (subfolders && !e.link) Search(view, p.folder + e.name + "\\" + p.mask, true, listFolders, progress, found);
        // A cancel stops at once and leaves found partial.
        if (progress.cancel) return;
        if (listFolders) found.push_back(p.folder + e.name);
    }
    for (const DirectoryEntry& e : view.List(p.folder, p.mask)) {
        if (e.folder) continue;
        std::string path = p.folder + e.name;
        {
            std::lock_guard<std::mutex> guard(progress.lock);
            progress.lastFile = path;
        }
        found.push_back(path);
        if (progress.cancel) return;
    }
}

}  // namespace

std::vector<std::string> RecursiveFileSearch(FileSystemView& view, const std::string& pathWithMask,
                                             bool searchSubfolders, bool listFolders, SearchProgress& progress) {
    std::vector<std::string> found;
    Search(view, pathWithMask, searchSubfolders, listFolders, progress, found);
    return found;
}

void DeleteFilesRecursive(FileSystemView& view, const std::string& pathWithMask) {
    // A private mutex, because no display watches this search.
    std::mutex lock;
    SearchProgress progress(lock);
    std::vector<std::string> entries = RecursiveFileSearch(view, pathWithMask, true, true, progress);
    // Each round deletes every listed file, tries to remove every listed folder in reverse order,
    // and searches again. It stops when a round leaves the count unchanged, which covers both
    // nothing left and nothing more that can be removed.
    for (;;) {
        std::size_t before = entries.size();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) view.DeleteFileAt(*it);
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) view.RemoveEmptyFolder(*it);
        // A folder emptied only now (its last subfolder went after it was
        // tried) goes in the next round.
        entries = RecursiveFileSearch(view, pathWithMask, true, true, progress);
        if (entries.size() == before) return;
    }
}

std::vector<std::string> FindFiles(FileSystemView& view, const std::string& pathWithMask, bool includeSubfolders) {
    std::mutex lock;
    SearchProgress progress(lock);
    return RecursiveFileSearch(view, pathWithMask, includeSubfolders, false, progress);
}

std::vector<std::string> ListSubfolders(FileSystemView& view, const std::string& folder, bool recursive) {
    std::vector<std::string> found;
    // Deeper folders come before their parent here too. Links are listed but not entered.
    std::string base = WithTrailingBackslash(folder);
    for (const DirectoryEntry& e : view.List(base, "*.*")) {
        if (!e.folder || IsDotEntry(e.name)) continue;
        if (recursive && !e.link) {
            std::vector<std::string> inner = ListSubfolders(view, base + e.name, true);
            found.insert(found.end(), inner.begin(), inner.end());
        }
        found.push_back(base + e.name);
    }
    return found;
}

}  // namespace qv
