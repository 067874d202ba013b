/*
 * Provides two script commands: extracting an archive through the zor library, and running a
 * package wrapped as a light-mode setup. Each hands its blocking work to RunLongOperation, while a
 * per-turn callback pushes progress text and a percentage to the progress display. During
 * extraction the worker's progress callback and the main thread exchange status through an
 * ArchiveProgressSlot under the progress lock, and cancellation flows back through its atomic
 * flag.
 */
#include "media/archive_commands.h"

#include <windows.h>

#include "platform/shell_run.h"
#include "common/errors.h"
#include "common/text.h"
#include "bootstrap/wrap_package.h"
#include "media/archive_files.h"
#include "platform/files.h"
#include "platform/long_operation.h"
#include "common/message_table.h"

namespace qv::win {

namespace {

// What the extraction worker and the main thread share. The status text and
// percentage are written under the progress lock.
struct ArchiveProgressSlot {
    std::string status;
    int percentage = 0;
    // Atomic because the main thread sets it and the worker reads it outside the lock.
    std::atomic<bool> cancel{false};
    bool success = false;
    std::string error;
};

void ExtractArchiveCommand(RunContext& cx, const ScriptCommand& c) {
    std::string archive = cx.ParamPath(c, 1);
    std::string target = WithTrailingBackslash(cx.ParamPath(c, 2));
    std::string password = cx.ParamText(c, 4);
    // Parameter 5 makes every overwrite question answer replace-all, and parameter 6 keeps the
    // archive's folders instead of extracting flat.
    bool answer = cx.ParamBool(c, 5), mode = cx.ParamBool(c, 6);
    ArchiveProgressSlot slot;

    auto progress = [&](const std::string& entry, std::uint64_t done, std::uint64_t total) {
        {
            std::lock_guard<std::mutex> guard(cx.progress.lock());
            slot.status = ExtractionStatus(entry, done, total, slot.percentage);
        }
        // Returning false asks the library to stop, using the last cancel request the main thread
        // copied in.
        return !slot.cancel.load();
    };
    auto work = [&] {
        ForceDirectories(target);
        ArchiveResult result = ExtractArchiveFiles(archive, password, target, answer, mode, progress);
        slot.success = result.ok;
        slot.error = result.error;
    };
    auto eachTurn = [&] {
        std::string status;
        int percentage;
        {
            std::lock_guard<std::mutex> guard(cx.progress.lock());
            status = slot.status;
            percentage = slot.percentage;
        }
        cx.progress.Set(cx.vars.Get("PROGRESSTEXT") + "\r" + status, 0, 100, percentage);
        // Copies the user's cancel request into the slot on each turn so the worker's next
        // progress call can stop the extraction.
        slot.cancel = cx.cancelRequested.load();
    };
    RunLongOperation({cx.longOperationActive, cx.silent, [&] { cx.host.WaitForMessage(); }}, work, eachTurn);
    std::string result = cx.Param(c, 3);
    // The result variable gets SUCCESS or the library's error text; with no result name, the
    // outcome is dropped.
    if (!result.empty()) cx.SetResult(result, slot.success ? "SUCCESS" : slot.error, c);
}

void RunLightModeSetup(RunContext& cx, const ScriptCommand& c) {
    std::string package = cx.ParamPath(c, 1);
    std::string result = cx.Param(c, 2);
    if (!WrapPackage(package)) {
        if (!result.empty()) cx.SetResult(result, "-1", c);
        return;
    }
    // The wrapped package finds the archive library beside it. When it lies in
    // the setup's own folder, that library is already there and stays.
    std::string library = FolderOfPath(package) + "zor.dll";
    std::string ownLibrary = cx.startup.setupFolder + "zor.dll";
    // The library is copied only when the package's folder differs from the setup's, with
    // uppercased paths so case is ignored. A failed copy also leaves copied false, so nothing is
    // removed afterwards.
    bool copied = !EqualsIgnoreCaseAscii(Upper8Bit(library), Upper8Bit(ownLibrary)) &&
                  CopyFileOver(ownLibrary, library);

    std::string arguments = cx.ParamPath(c, 3);
    bool wait = cx.ParamBool(c, 4);
    unsigned long exitCode = 0;
    std::string runError;
    auto work = [&] {
        // The error is held and rethrown only after cleanup, so the borrowed library and the
        // package rename are still handled on failure.
        try {
            exitCode = ShellRun(package, arguments, true, wait);
        } catch (const std::exception& e) {
            runError = e.what();
        }
    };
    auto eachTurn = [&] {
        cx.progress.Set(cx.vars.Get("PROGRESSTEXT"), 0, 100, ParseInt32(cx.vars.Get("PROGRESS")).value_or(0));
    };
    RunLongOperation({cx.longOperationActive, cx.silent, [&] { cx.host.WaitForMessage(); }}, work, eachTurn);

    if (copied) RemoveFile(library);
    RemoveFile(package);
    RenamePath(package + ".nox", package);
    if (!runError.empty()) throw ScriptError(runError);
    if (!result.empty()) cx.SetResult(result, std::to_string(exitCode), c);
}

}  // namespace

std::string ExtractionStatus(const std::string& entry, std::uint64_t done, std::uint64_t total, int& percentage) {
    // A total of 0 (an archive of empty files) counts as complete.
    percentage = total == 0 ? 100 : int(done * 100 / total + 1);
    std::size_t slash = entry.find_last_of("\\/");
    std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
    // Only the entry's file name after its last slash or backslash is shown.
    return name + ", " + std::to_string(percentage) + MessageText(Msg::PercentComplete);
}

void RegisterArchiveCommands(CommandTable& table) {
    table.Add("Extract 7Zip Archive", ExtractArchiveCommand);
    table.Add("Run Light Mode Setup", RunLightModeSetup);
}

}  // namespace qv::win
