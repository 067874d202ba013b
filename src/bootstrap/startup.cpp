/*
 * Runs the setup from start to exit. RunSetup gathers start-up values, attaches a message file,
 * reads the command line and opens the trace, shows the start-up windows, and then Prepare loads
 * the package from the executable's tail, creates a workspace, extracts the resource archive into
 * it and copies the installer database there. PreloadPages builds a page for each enabled dialog
 * command before the script engine runs. A StartupStop or std::exception ends the run with the
 * start-up failure code through Startup, which holds the exit code and reason until Exit writes
 * them to the trace. After the windows are shown, the workspace is removed on the way out.
 */
#include "bootstrap/startup.h"

#include <windows.h>

#include <memory>

#include "common/text.h"
#include "bootstrap/command_line.h"
#include "bootstrap/package.h"
#include "bootstrap/startup_windows.h"
#include "bootstrap/stub_commands.h"
#include "bootstrap/win_host.h"
#include "bootstrap/workspace.h"
#include "engine/exit_codes.h"
#include "engine/script_engine.h"
#include "media/archive_files.h"
#include "platform/files.h"
#include "platform/folder_security.h"
#include "platform/module_image.h"
#include "platform/system_facts.h"
#include "wizard/language_win.h"
#include "common/message_table.h"
#include "wizard/wizard_pages.h"

namespace qv::win {

namespace {

// Start-up ends early with a message (unless silent): the setup cannot run.
struct StartupStop {
    // Already final message text, shown and traced as is.
    std::string text;
};

// Exit code and reason start as a normal end of script; RunSetup replaces them from the script's
// context or through Fail.
struct Startup {
    StartupValues values;
    Trace trace;
    StartupWindows windows;
    std::string workspace;
    int exitCode = 0;
    std::string exitReason = "end of script";

    bool silent() const { return values.commandLine.silent; }

    // Nothing was installed: a deployment tool must not read this as a
    // success, so every start-up stop ends with the start-up failure code.
    void Stop(const std::string& text) {
        trace.Line("startup failure: " + text);
        if (!silent()) ShowErrorBox(windows.owner(), text);
        Fail();
    }
    void Fail() {
        // One code for every start-up stop, whether the package is damaged or a file is missing.
        exitCode = kExitDamagedSetup;
        exitReason = "startup failure";
    }
    int Exit() {
        trace.Line("exit code " + std::to_string(exitCode) + " (" + exitReason + ")");
        return exitCode;
    }
};

// Drops the folder and the last extension; e.g. folder "C:\x\" with file "app.setup.exe" gives
// "app.setup", and a name without a dot stays whole.
std::string SetupNameOf(const std::string& path) {
    std::string file = path.substr(FolderOfPath(path).size());
    std::size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

void RestrictToFirstProcessor() {
    using SetAffinityFn = BOOL(WINAPI*)(HANDLE, DWORD_PTR);
    // Looked up at run time, so the program still starts where kernel32 has no such export; then
    // the affinity is left unchanged. Mask 1 is the first processor only.
    auto set = reinterpret_cast<SetAffinityFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "SetProcessAffinityMask")));
    if (set) set(::GetCurrentProcess(), 1);
}

// A message file may follow the archive library's image. It is read from
// the library's file straight into memory, so no code of the library runs
// for this and no file in the shared temporary folder is involved.
void AttachMessageFile(const std::string& setupFolder) {
    // The archive library's file in the setup folder; without it no message text is attached.
    auto bytes = ReadWholeFile(setupFolder + "zor.dll");
    if (!bytes) return;
    std::uint32_t image = ImageSizeFromHeaders(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
    // 0 means the headers could not be read; a file no longer than its image carries no message
    // text.
    if (image == 0 || bytes->size() <= image) return;
    LoadMessageText(std::string_view(*bytes).substr(image));
}

bool CommonControlsTooOld() {
    unsigned major = 0, minor = 0;
    // An unreadable version counts as new enough; only major 4 with minor below 72 stops, e.g.
    // 4.70 stops and 4.72 or 5.0 passes.
    if (!FileVersion(SystemFolder() + "comctl32.dll", major, minor)) return false;
    return major == 4 && minor < 72;
}

// The package behind the image, read from the executable's file straight
// into memory; nothing when the file ends with its image.
std::unique_ptr<SetupScript> LoadSetupScript(const std::string& exePath) {
    auto size = FileSize(exePath);
    if (!size) throw std::runtime_error("Cannot open file \"" + exePath + "\"");
    std::uint32_t image = ImageSize(::GetModuleHandleA(nullptr));
    // An executable ending at its image has no package; Prepare then stops.
    if (*size <= image) return nullptr;
    auto text = ReadFileTail(exePath, image);
    if (!text) throw std::runtime_error("Cannot read file \"" + exePath + "\"");
    return std::make_unique<SetupScript>(ParsePackage(*text));
}

void CopyDatabase(const std::string& from, const std::string& to) {
    if (!FileExists(from)) return;
    CopyFileOver(from, to);
    ClearAttributes(to);
}

void Prepare(Startup& st, std::unique_ptr<SetupScript>& script) {
    StartupValues& v = st.values;
    // The package is read before the workspace exists, so a stub without a package stops before
    // creating any folder.
    script = LoadSetupScript(v.exePath);
    if (!script) throw StartupStop{"For internal use only"};

    st.workspace = CreateWorkspace(v.tempFolder, RunsElevated());
    // Kept in Startup for removal at the end and in the values handed to the script.
    v.workspace = st.workspace;

    std::string base = v.setupFolder + v.setupName;
    std::string resource = base + ".res";
    if (!FileExists(resource)) throw StartupStop{MessageText(Msg::ResourceNotFound)};
    // Set before ExtractArchiveFiles, which runs next.
    SetArchiveLibraryPath(v.setupFolder + "zor.dll");
    ArchiveResult extracted = ExtractArchiveFiles(resource, "", st.workspace, true, true);
    if (!extracted.ok) {
        st.trace.Line("resource archive: " + extracted.error);
        throw StartupStop{MessageText(Msg::ResourceDecompressionFailure)};
    }
    // Either database is enough to continue.
    if (!FileExists(base + ".msi") && !FileExists(base + ".msp")) throw StartupStop{MessageText(Msg::DatabaseNotFound)};

    // CopyDatabase skips a missing source; clearing attributes keeps a read-only source from
    // leaving a read-only copy in the workspace.
    CopyDatabase(base + ".msi", st.workspace + v.setupName + ".msi");
    CopyDatabase(base + ".msp", st.workspace + v.setupName + ".msp");
    v.databasePath = st.workspace + v.setupName + ".msi";

}

// Every enabled "Display Dialog" gets its page now, under the command's
// 0-based position, in silent mode too; the preparing window counts them.
void PreloadPages(Startup& st, const SetupScript& script, WizardPages& pages) {
    // Positions are gathered first so the bar's range is known before any page is built.
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < script.commandCount(); ++i)
        if (script.commandNames[i] == "Display Dialog" && !script.isDisabled(i)) positions.push_back(i);
    if (!st.silent()) st.windows.SetRange(int(positions.size()));
    for (std::size_t i : positions) {
        // Parameter 1 of the dialog command names its form file, found in the workspace with
        // ".dfm" appended.
        const std::string dialog = GetParameter(script.parameters, script.commandIds[i], 1);
        // The page key is the decimal position, the same text form command headers use.
        pages.PreloadDialog(std::to_string(i), st.workspace + dialog + ".dfm");
        if (!st.silent()) st.windows.Step();
    }
    // Called in silent mode too; Close does nothing for windows never created.
    st.windows.Close();
}

}  // namespace

int RunSetup() {
    Startup st;
    StartupValues& v = st.values;
    v.exePath = ModuleFileName(nullptr);
    v.version = FileVersionText(v.exePath);
    // Done first, before any other work of the process.
    RestrictToFirstProcessor();
    v.setupFolder = FolderOfPath(v.exePath);
    v.setupName = SetupNameOf(v.exePath);
    v.tempFolder = TempFolder();
    ForceDirectories(v.tempFolder);
    // Attached before any message text is fetched, so every window and error box uses it.
    AttachMessageFile(v.setupFolder);
    // Read before any error box, so silent mode is known when the first failure is reported.
    v.commandLine = ParseCommandLine(::GetCommandLineA());
    if (!v.commandLine.tracePath.empty()) st.trace.Open(v.commandLine.tracePath);

    // Checked before the start-up windows are shown, because the preparing window uses the common
    // controls' progress bar.
    if (CommonControlsTooOld()) {
        st.Stop(MessageText(Msg::CommonControlsUpdate));
        return st.Exit();
    }
    if (!st.silent()) st.windows.Show(v.setupFolder);

    try {
        std::unique_ptr<SetupScript> script;
        Prepare(st, script);
        WinHost host;
        // Locals here are destroyed in reverse order at the end of the try block, so pages go
        // before the context and host they use, and all of them before the workspace is removed.
        RunContext context(*script, v, host, st.trace);
        WizardPages pages(context, st.workspace);
        PreloadPages(st, *script, pages);
        // Attached only after preloading.
        context.pages = &pages;
        WinLanguageHost languages;
        context.languageHost = &languages;
        RunScript(context, StubCommands());
        st.exitCode = context.exitCode;
        if (!context.endReason.empty()) st.exitReason = context.endReason;
    } catch (const StartupStop& stop) {
        st.Stop(stop.text);
    } catch (const std::exception& e) {
        // Windows close before the box appears, and the box has no owner because the owner window
        // is gone.
        std::string text = MessageText(Msg::RuntimeErrorInInstall) + e.what();
        st.trace.Line("startup failure: " + text);
        st.windows.Close();
        if (!st.silent()) ShowErrorBox(nullptr, text);
        st.Fail();
    }
    // A second Close after an earlier one finds nothing left to destroy.
    st.windows.Close();
    // Runs after the script's objects are destroyed, so nothing of theirs still uses workspace
    // files.
    RemoveWorkspace(st.workspace);
    return st.Exit();
}

}  // namespace qv::win
