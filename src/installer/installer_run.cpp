#include "installer/installer_run.h"

#include <windows.h>

#include <atomic>

#include "common/errors.h"
#include "common/text.h"
#include "installer/derived_folders.h"
#include "installer/handover_file.h"
#include "installer/installer_calls.h"
#include "installer/installer_database.h"
#include "installer/installer_log.h"
#include "installer/message_handler.h"
#include "installer/product_queries.h"
#include "installer/property_command_line.h"
#include "installer/run_passwords.h"
#include "platform/files.h"
#include "platform/long_operation.h"
#include "platform/working_folder.h"
#include "common/message_table.h"

namespace qv::win {

namespace {

// All the worker shares with the main thread. `cancelled` is written by the
// main thread only; the records and the result by the worker only, read
// after it is done; the progress state has its own lock, and the host's
// calls the worker makes (system facts, message boxes) work from any thread.
struct InstallerRunState {
    InstallerRunState(Host& host, ProgressState& progress, InstallerRecords& records, std::string logPath)
        : host(host), progress(progress), records(records), logPath(std::move(logPath)) {}
    Host& host;
    ProgressState& progress;
    InstallerRecords& records;
    const std::string logPath;
    std::atomic<bool> cancelled{false};
    std::uintptr_t owner = 0;
    InstallerRunResult result;
};

// The hand-over file exists only while the installer may read it. Its name
// is fixed and lies in the shared temporary folder, where anyone may have
// prepared a file or link of that name to read or change the properties:
// the file is always one this run created, or the run stops.
class HandoverFile {
public:
    HandoverFile(std::string path, const std::string& text) : path_(std::move(path)) {
        if (!WriteFreshFile(path_, text))
            throw ScriptError("Cannot create the property hand-over file \"" + path_ + "\"");
    }
    ~HandoverFile() { RemoveFile(path_); }
    HandoverFile(const HandoverFile&) = delete;
    HandoverFile& operator=(const HandoverFile&) = delete;

private:
    std::string path_;
};

class TMSIThread {
public:
    TMSIThread(const InstallerRunRequest& request, InstallerRunState& state, NewInstanceCodes codes)
        : request_(request), state_(state), codes_(std::move(codes)) {}

    void Execute();

private:
    DerivedFolders Folders();
    void WriteLogHeader(const DerivedFolders& folders);
    bool ReportProgress(const ProgressReport& report);

    const InstallerRunRequest& request_;
    InstallerRunState& state_;
    NewInstanceCodes codes_;
};

DerivedFolders TMSIThread::Folders() {
    if (!request_.patch) ForceDirectories(request_.dataFolder);
    FolderQueries queries;
    queries.folderExists = [](const std::string& folder) { return DirectoryExists(folder); };
    queries.shortForm = [this](const std::string& path) -> std::optional<std::string> {
        std::string shortPath = state_.host.ShortPath(path);
        if (shortPath.empty()) return std::nullopt;
        return shortPath;
    };
    return DeriveFolders(request_, queries);
}

void TMSIThread::WriteLogHeader(const DerivedFolders& folders) {
    const std::string& logPath = state_.logPath;
    std::string folder = FolderOfPath(logPath);
    if (!folder.empty()) ForceDirectories(folder);
    std::string timestamp = state_.host.ShortDateText() + " " + state_.host.LongTimeText();
    std::string header = InstallerLogHeader(request_, folders, timestamp);
    // On the NT family the installer continues the file as UTF-16LE.
    WriteWholeFile(logPath, state_.host.IsNtFamily() ? Utf16LeFromSystemCodePage(header) : header);
    EnableInstallerLog(logPath);
}

// A progress bar cannot show less than its minimum, and the progress state
// reads a position of -1 as "caption only", which a rollback counting down
// would reach: positions below the minimum are published as the minimum.
bool TMSIThread::ReportProgress(const ProgressReport& report) {
    std::int64_t position = report.position < report.minimum ? report.minimum : report.position;
    state_.progress.Set(report.text, report.minimum, report.maximum, position);
    return !state_.cancelled;
}

void TMSIThread::Execute() {
    DerivedFolders folders = Folders();
    RunSettings settings = ReadRunSettings(request_.variables);
    state_.progress.Set("Windows Installer", 0, 100, 100);
    HandoverFile handover(HandoverFilePath(TempFolder(), request_.productCode), PropertyHandoverText(request_, folders));

    if (!request_.patch) {
        WriteDeferredProperties(state_.records, request_.packagePath, codes_);
        HideProperties(request_.packagePath, PasswordPropertyNames(request_));
    }
    bool installed = ProductIsInstalled(request_.productCode);

    std::string lastInstallerError;
    if (!state_.cancelled) {
        if (!state_.logPath.empty()) WriteLogHeader(folders);
        auto showBox = [this](const InstallerMessageBox& box) {
            return state_.host.ShowMessageBox(state_.owner, box.text, box.caption, box.style);
        };
        auto report = [this](const ProgressReport& r) { return ReportProgress(r); };
        InstallerMessageHandler handler(settings.silent, settings.caption, showBox, report);
        InstallerCallResult call;
        {
            ExternalUiRegistration registration(handler);
            call = CallInstaller(PlanInstallerCall(request_, settings, folders, installed), request_.productCode);
        }
        lastInstallerError = handler.lastInstallerError();
        InstallerRunResult& result = state_.result;
        if (request_.patch || request_.installs())
            RecordInstallerResult(result, call.code, SystemErrorText);
        else
            RecordRemovalResult(result, call.code, call.rebootAtEnd, call.rebootNow, SystemErrorText);
    }
    CompleteFailureText(state_.result, lastInstallerError, MessageText(Msg::GeneralSetupFailure));
}

}  // namespace

InstallerRunReturn RunInstaller(RunContext& cx, const InstallerRunRequest& request) {
    WorkingFolder directory(RunDirectory(request).value_or(""));
    InstallerRunState state(cx.host, cx.progress, cx.records, cx.logPath);
    state.owner = cx.activePageWindow;
    ProgressValues shown = cx.progress.Get();
    cx.progress.Set("", shown.minimum, shown.maximum, -1);

    TMSIThread worker(request, state, NewInstanceCodes{cx.productCode, cx.revisionCode});
    // A cancel asked for before the run (the script set ABORT) must reach the
    // worker before it decides whether to call the installer at all.
    state.cancelled = cx.cancelRequested.load();
    auto eachTurn = [&] {
        if (cx.cancelRequested) state.cancelled = true;
    };
    RunLongOperation({cx.longOperationActive, cx.silent, [&] { cx.host.WaitForMessage(); }}, [&] { worker.Execute(); }, eachTurn);
    if (cx.cancelRequested) state.cancelled = true;
    return {RunOutcome(state.cancelled, state.result), state.result.errorText};
}

}  // namespace qv::win
