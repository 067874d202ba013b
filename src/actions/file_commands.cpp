/*
 * Windows handlers for the file inspection commands. Each handler reads its parameters from the
 * RunContext, works through the system file functions and stores its answer in a script variable
 * through SetResult. FilePath switches the file APIs to the ANSI code page before each path
 * parameter is expanded. Find All Files runs the search as a long operation. Meanwhile a per-turn
 * step copies the search's last file and counter into the progress display and forwards cancel
 * requests. RegisterFileCommands adds these handlers and the deferred ones, giving the deferred
 * ones a media fetcher keyed by the command's media block.
 */
#include "actions/file_commands.h"

#include <windows.h>

#include "actions/deferred_file_commands.h"
#include "actions/file_paths.h"
#include "actions/file_search.h"
#include "media/media_fetch.h"
#include "platform/file_facts.h"
#include "platform/long_operation.h"

namespace qv::win {

namespace {

// The result-variable name of a parameter that may be bare or between
// dollar signs.
std::string VariableName(const std::string& parameter) {
    // When stripping leaves nothing, the parameter is used as written.
    std::string name = StripReference(parameter);
    return name.empty() ? parameter : name;
}

// The file functions read the expanded paths as text of the system code page.
std::string FilePath(RunContext& cx, const ScriptCommand& c, int n) {
    ::SetFileApisToANSI();
    return cx.ParamPath(c, n);
}

void DoesFileFolderExist(RunContext& cx, const ScriptCommand& c) {
    std::string path = FilePath(cx, c, 2);
    // Parameter 3 chooses the test: true asks whether the first match for the path is a file,
    // false asks whether the path is an existing folder.
    bool exists = cx.ParamBool(c, 3) ? FirstMatchIsFile(path) : FolderExists(path);
    cx.SetResult(cx.Param(c, 1), BoolText(exists), c);
}

void CheckDiskSpace(RunContext& cx, const ScriptCommand& c) {
    std::uint64_t bytes = DiskSpace(FilePath(cx, c, 2), cx.ParamBool(c, 3));
    // The byte count is converted to signed 64-bit before it is formatted.
    cx.SetResult(VariableName(cx.Param(c, 1)), std::to_string(std::int64_t(bytes)), c);
}

void DeleteFilesRecursiveCommand(RunContext& cx, const ScriptCommand& c) {
    SystemFileView view;
    DeleteFilesRecursive(view, FilePath(cx, c, 1));
}

void FindAllFiles(RunContext& cx, const ScriptCommand& c) {
    // The search shares the progress display's mutex, so the worker's writes of lastFile and
    // counter and eachTurn's reads of them never overlap.
    SearchProgress progress(cx.progress.lock());
    std::string path = FilePath(cx, c, 1);
    bool subfolders = cx.ParamBool(c, 2), folders = cx.ParamBool(c, 3);
    std::string result = VariableName(cx.Param(c, 4));
    std::vector<std::string> found;
    auto work = [&] {
        SystemFileView view;
        found = RecursiveFileSearch(view, path, subfolders, folders, progress);
    };
    auto eachTurn = [&] {
        std::string text;
        int counter;
        {
            std::lock_guard<std::mutex> guard(progress.lock);
            text = progress.lastFile;
            counter = progress.counter;
        }
        cx.progress.Set(text, 0, 100, counter);
        // The cancel request is copied into the search on each turn. The search checks it after
        // each subfolder and each file.
        progress.cancel = cx.cancelRequested.load();
    };
    RunLongOperation({cx.longOperationActive, cx.silent, [&] { cx.host.WaitForMessage(); }}, work, eachTurn);
    cx.SetResult(result, SearchResultText(found), c);
}

FileVersion VersionOf(const std::string& path) { return ReadFileVersion(path).value_or(FileVersion{0, 0, 0, 0}); }

void GetFileVersion(RunContext& cx, const ScriptCommand& c) {
    std::string file = FilePath(cx, c, 1);
    cx.SetResult(VariableName(cx.Param(c, 2)), VersionText(VersionOf(file)), c);
}

void CheckFileVersion(RunContext& cx, const ScriptCommand& c) {
    FileVersion version = VersionOf(FilePath(cx, c, 2));
    // Parameter 3 picks the reference: another file's version (parameter 4) or dotted text
    // (parameter 5).
    FileVersion reference = cx.ParamBool(c, 3) ? VersionOf(FilePath(cx, c, 4)) : ParseReferenceVersion(cx.ParamText(c, 5));
    cx.SetResult(cx.Param(c, 1), BoolText(VersionIsHigher(version, reference)), c);
}

}  // namespace

void RegisterFileCommands(CommandTable& table) {
    table.Add("Does File/Folder Exist", DoesFileFolderExist);
    table.Add("Check Disk Space", CheckDiskSpace);
    table.Add("Delete Files Recursive", DeleteFilesRecursiveCommand);
    table.Add("Find All Files", FindAllFiles);
    table.Add("Get File Version", GetFileVersion);
    table.Add("Check File Version", CheckFileVersion);
    RegisterDeferredFileCommands(table, [](RunContext& cx, const ScriptCommand& c) { return FetchMedia(cx, c.mediaBlock); });
}

}  // namespace qv::win
