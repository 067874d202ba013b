/*
 * Prepares a run before its first command and keeps a few variables current while it runs.
 * StartSession resets the variable store and settles the product and revision codes from the
 * script, replaced by an instance file when one is usable. It then publishes the install state,
 * restores cached component selections for maintenance or patches, defines the predefined
 * variables, checks for the installer database and applies the command-line presets last. Preset
 * protection is set before any Define, so in silent runs only the final override source writes
 * preset names. RunLoop calls RefreshPerCommandVariables before each command to read SILENT and
 * LOGGED back and rewrite the time-dependent and derived values.
 */
#include "engine/session_start.h"

#include "common/text.h"
#include "engine/exit_codes.h"
#include "engine/termination.h"
#include "engine/language_selection.h"

namespace qv {

namespace {

// Source labels passed with each Define, naming the phase that set the value.
const char* kPreInit = "Pre-Initialization";
const char* kBootstrap = "Bootstrap";
const char* kInit = "Initialization";

// True only on the NT family when the user is an administrator; this default decides ALLUSERS and,
// for the product cache media mode, which cache DATADIR points to.
bool AllUsersDefault(RunContext& cx) { return cx.host.IsNtFamily() && cx.host.IsAdministrator(); }

// The text between the first double quote and the next one, or the value
// from its start when it has no quotes.
std::string UnquotedCommand(std::string value) {
    std::size_t first = value.find('"');
    if (first != std::string::npos) value.erase(first, 1);
    std::size_t next = value.find('"');
    if (next != std::string::npos) value.erase(next);
    return value;
}

std::string ProductCacheFolder(RunContext& cx, bool allUsers, const std::string& revisionCode) {
    // The revision code names the cache folder, so two revisions of one product keep separate
    // caches.
    return cx.host.ApplicationDataRoot(allUsers) + revisionCode + "\\";
}

// Uses the run's current revision code, which an instance file may have replaced.
std::string ProductCacheFolder(RunContext& cx, bool allUsers) { return ProductCacheFolder(cx, allUsers, cx.revisionCode); }

// The saved state of an installed revision: the current user's cache when it
// holds the selection file, else the all-users cache. Restores the components
// and their selection, TARGETDIR, ALLUSERS and STARTMENU, adds the selected
// sizes to the baseline, and loads the saved parameter log.
void LoadCachedSelection(RunContext& cx, const std::string& revisionCode) {
    std::string selectionFile = cx.startup.setupName + ".dat";
    std::string folder = ProductCacheFolder(cx, false, revisionCode);
    // Falls back to the all-users cache without checking that it exists; a missing file there
    // simply reads as nothing.
    if (!cx.host.FileExists(folder + selectionFile)) folder = ProductCacheFolder(cx, true, revisionCode);
    // Without a selection file the components and the three variables stay as they were, yet the
    // parameter log below is still read from the chosen folder.
    if (auto text = cx.host.ReadTextFile(folder + selectionFile)) {
        FeatureSelection f = ParseFeatureSelection(*text);
        // A name without a matching state entry is loaded with an empty state.
        for (std::size_t i = 0; i < f.names.size(); ++i)
            cx.components.AppendLoaded(f.names[i], i < f.states.size() ? f.states[i] : std::string());
        // Define, not Set, so the variables are created when missing; under silent preset
        // protection a preset name keeps its value.
        cx.vars.Define("TARGETDIR", f.targetDir, "LoadComponents");
        cx.vars.Define("ALLUSERS", f.allUsers, "LoadComponents");
        cx.vars.Define("STARTMENU", f.startMenu, "LoadComponents");
        // Only components whose saved state is true text (TRUE in any ASCII case, or -1) add their
        // bytes to the baseline.
        for (std::size_t i = 0; i < f.names.size(); ++i)
            if (i < f.states.size() && IsTrueText(f.states[i]))
                cx.selectionBaseline += ComponentBytes(cx.components, cx.componentSizes, f.names[i]);
    }
    // The log replaces any parameter log held before, one entry per line.
    if (auto log = cx.host.ReadTextFile(folder + cx.startup.setupName + ".par")) cx.records.parameterLog = SplitLines(*log);
}

// The revision code of the installed product, from the folder of its
// registered uninstaller.
std::string InstalledRevisionCode(RunContext& cx) {
    // Looks up the entry with false first and with true only when that gives nothing.
    std::string command = cx.host.UninstallString(cx.title, false);
    if (command.empty()) command = cx.host.UninstallString(cx.title, true);
    // Example: "\"C:\Cache\REV1\setup.exe\" /u" gives path C:\Cache\REV1\setup.exe, folder
    // C:\Cache\REV1 and code REV1; a path without a backslash gives an empty code.
    std::string path = UnquotedCommand(command);
    std::size_t file = path.find_last_of('\\');
    if (file == std::string::npos) return {};
    std::string folder = path.substr(0, file);
    std::size_t name = folder.find_last_of('\\');
    // A folder with no further backslash is returned whole.
    return name == std::string::npos ? folder : folder.substr(name + 1);
}

std::string DefaultTargetFolder(RunContext& cx) {
    // Non-administrators on the NT family get a folder under their profile; administrators and
    // non-NT systems get Program Files; the title and a backslash end the path.
    bool profile = cx.host.IsNtFamily() && !cx.host.IsAdministrator();
    return (profile ? cx.host.ProfileFolder() : cx.host.ProgramFilesFolder()) + cx.title + "\\";
}

std::string FileNameOf(const std::string& path) {
    // Backslash, slash and colon all end a folder, so "C:setup.exe" splits into "C:" and
    // "setup.exe"; FolderOf keeps the separator and gives an empty folder when there is none.
    std::size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void DetectProductState(RunContext& cx) {
    bool upgrade = false, maintenance = false;
    try {
        // Installed with a package code that differs from the revision code, ignoring ASCII case,
        // means an upgrade; installed with the same code, or with no package code reported, means
        // maintenance; not installed leaves both FALSE.
        if (cx.host.ProductIsInstalled(cx.productCode)) {
            auto packageCode = cx.host.InstalledPackageCode(cx.productCode);
            upgrade = packageCode && !EqualsIgnoreCaseAscii(*packageCode, cx.revisionCode);
            maintenance = !upgrade;
        }
    } catch (const std::exception&) {
        // Without Windows Installer there is nothing to maintain or upgrade.
    }
    cx.vars.Define("NEEDSUPGRADE", BoolText(upgrade), kBootstrap);
    cx.vars.Define("MAINTENANCE", BoolText(maintenance), kBootstrap);
}

void BuildLabelTable(RunContext& cx) {
    // Every Label command is listed, disabled ones included, with its first parameter upper-cased
    // and its command index; ValidateScript has already rejected duplicate names. A command
    // without an id reads its parameter from an empty id.
    cx.labels.clear();
    const SetupScript& s = cx.script;
    for (std::size_t i = 0; i < s.commandCount(); ++i) {
        if (s.commandNames[i] != "Label") continue;
        std::string id = i < s.commandIds.size() ? s.commandIds[i] : std::string();
        cx.labels.push_back({UpperAscii(GetParameter(s.parameters, id, 1)), i});
    }
}

}  // namespace

void PublishProductState(RunContext& cx) {
    cx.vars.Define("PRODUCTCODE", cx.productCode, kBootstrap);
    cx.vars.Define("REVISIONCODE", cx.revisionCode, kBootstrap);
    // For the product cache mode the folder follows the default ALLUSERS (administrator on NT),
    // not the ALLUSERS variable.
    cx.vars.Define("DATADIR",
                   cx.script.mediaMode == kMediaProductCache ? ProductCacheFolder(cx, AllUsersDefault(cx))
                                            : cx.startup.setupFolder + "data\\",
                   kBootstrap);
    DetectProductState(cx);
}

std::optional<InstanceFields> ReadInstanceFile(Host& host, const std::string& folder) {
    // The file is read directly from the given folder, so folder must end with a separator.
    const auto text = host.ReadTextFile(folder + "instance.dat");
    if (!text) return std::nullopt;
    InstanceFields fields = ParseInstanceText(*text);
    if (!IsUsableInstance(fields)) return std::nullopt;
    return fields;
}

bool StartSession(RunContext& cx) {
    const StartupValues& st = cx.startup;
    const CommandLine& cl = st.commandLine;
    // Silent mode and log path start from the command line; RefreshPerCommandVariables later reads
    // them back from SILENT and LOGGED.
    cx.silent = cl.silent;
    cx.logPath = cl.logPath;
    std::vector<std::string> presetNames;
    for (const auto& p : cl.presets) presetNames.push_back(UpperAscii(p.first));
    // Clearing first and setting protection before any Define means that, in a silent run, every
    // Define below skips a preset's name, leaving it for the override at the end.
    cx.vars.Clear();
    cx.vars.SetPresetProtection(presetNames, cx.silent);

    cx.productCode = cx.script.productCode;
    cx.revisionCode = cx.script.revisionCode;
    cx.title = cx.script.title;
    bool allUsers = AllUsersDefault(cx);
    // Placeholders so the variables exist before the install state is known; one of the branches
    // below redefines them.
    cx.vars.Define("TARGETDIR", "", kPreInit);
    cx.vars.Define("STARTMENU", cx.title, kPreInit);
    cx.vars.Define("ALLUSERS", BoolText(allUsers), kPreInit);

    // A usable instance file replaces the script's codes and title before PublishProductState, so
    // all later lookups use the instance's product.
    const std::optional<InstanceFields> instance = ReadInstanceFile(cx.host, st.setupFolder);
    if (instance) {
        cx.productCode = instance->productCode;
        cx.revisionCode = instance->revisionCode;
        cx.title = instance->title;
    }
    cx.components.Clear();
    cx.componentSizes = cx.script.componentSizes;
    cx.records = InstallerRecords();
    PublishProductState(cx);

    // Reset before LoadCachedSelection adds the selected component sizes.
    cx.selectionBaseline = 0;
    bool maintenance = IsTrueText(cx.vars.Get("MAINTENANCE"));
    if (maintenance) {
        LoadCachedSelection(cx, cx.revisionCode);
    } else {
        cx.components.Clear();
        cx.components.Define(kPredefinedComponent, "", true, cx.componentSizes);
        cx.records.parameterLog.clear();
        cx.vars.Define("TARGETDIR", DefaultTargetFolder(cx), kBootstrap);
        cx.vars.Define("STARTMENU", cx.title, kBootstrap);
        cx.vars.Define("ALLUSERS", BoolText(allUsers), kBootstrap);
    }

    cx.vars.Define("NEWINSTANCE", "FALSE", kInit);
    // NEWINSTANCE is TRUE only when no instance file was read and the product is already
    // installed, for maintenance or upgrade.
    if (!instance && (maintenance || IsTrueText(cx.vars.Get("NEEDSUPGRADE")))) cx.vars.Set("NEWINSTANCE", "TRUE", kInit);

    BuildLabelTable(cx);

    // The patch path swaps the database's extension for .msp: C:\Setup\app.msi becomes
    // C:\Setup\app.msp, while C:\v1.0\setup, whose only dot sits before a backslash, becomes
    // C:\v1.0\setup.msp.
    std::string patchPath = st.databasePath;
    std::size_t dot = patchPath.find_last_of('.');
    if (dot != std::string::npos && patchPath.find_first_of("\\/", dot) == std::string::npos) patchPath.erase(dot);
    patchPath += ".msp";
    // With neither file present the run fails as a damaged setup and RunScript skips the command
    // loop.
    if (!cx.host.FileExists(st.databasePath) && !cx.host.FileExists(patchPath)) {
        cx.FailRun(kExitDamagedSetup, "installer database missing");
        return false;
    }

    cx.components.Define(kPredefinedComponent, "", true, cx.componentSizes);
    std::string owner = cx.host.RegisteredOwner();
    std::string organization = cx.host.RegisteredOrganization();
    std::string sfxFolder = cl.sfxPath.empty() ? std::string() : FolderOf(cl.sfxPath);
    std::string sfxFile = cl.sfxPath.empty() ? std::string() : FileNameOf(cl.sfxPath);
    // Defined after the install-state branches, so these values are set in every run; DATE and
    // TIME are rewritten again before each command.
    const std::pair<const char*, std::string> initial[] = {
        {"SELECTED", "0"},
        {"WINDOWHANDLE", "0"},
        {"EXEFILE", st.exePath},
        {"EXEDIR", st.setupFolder},
        {"PROGRESSTEXT", ""},
        {"PROGRESSMODE", ""},
        {"ABORT", "FALSE"},
        {"PROGRESS", "0"},
        {"LASTERROR", ""},
        {"LICENSE", "FALSE"},
        {"USERNAME", owner},
        {"USERCOMPANY", organization},
        {"REBOOTCOMPUTER", "FALSE"},
        {"RUNAPP", "TRUE"},
        {"WIZARD", "NEXT"},
        {"VERSION", st.version},
        {"SILENT", BoolText(cx.silent)},
        {"LOGGED", cl.logPath},
        {"CMDLINE", cl.tail},
        {"SFXPATH", sfxFolder},
        {"SFXFILE", sfxFile},
        {"COMPLETE", "TRUE"},
        {"MINIMUM", "FALSE"},
        {"PERSONALIZED", "FALSE"},
        {"MODIFY", "TRUE"},
        {"REPAIR", "FALSE"},
        {"REMOVE", "FALSE"},
        {"ROOTDIR", st.setupFolder},
        {"TITLE", cx.title},
        {"COMPANY", cx.script.publisher},
        {"ADVERTISE", "FALSE"},
        {"DATE", cx.host.ShortDateText()},
        {"TIME", cx.host.LongTimeText()},
        {"TEMPDIR", st.tempFolder},
        {"SUPPORTDIR", st.workspace},
        {"MSIFILE", st.databasePath},
    };
    for (const auto& [name, value] : initial) cx.vars.Define(name, value, kInit);

    // A patch beside the database also loads the installed product's cached selection, found
    // through its uninstaller's folder, on top of what is already loaded.
    if (cx.host.FileExists(patchPath)) LoadCachedSelection(cx, InstalledRevisionCode(cx));

    // A resumed run removes its resume entry, so it triggers exactly once.
    std::string resume = ResumeEntryName(cx.productCode);
    // Both entries, with false and with true, are removed, since RebootAndResume writes to either
    // one depending on ALLUSERS.
    cx.host.DeleteRunEntry(false, resume);
    cx.host.DeleteRunEntry(true, resume);

    // Each command with a header key starts as FALSE under "A" plus that key, both as a deferred
    // property and in the parameter log.
    for (std::size_t i = 0; i < cx.script.commandCount(); ++i) {
        std::string key = cx.script.headerKey(i);
        if (key.empty()) continue;
        cx.records.RecordDeferredProperty("A" + key, "FALSE");
        cx.records.AppendParameterLog("A" + key, "FALSE");
    }

    // A cancelled language selection ends the run before the presets are applied.
    if (!SelectLanguage(cx)) return false;

    // Presets go last and with the override source, so they win over every default above; a preset
    // named targetdir reaches TARGETDIR because names are upper-cased.
    for (const auto& [name, value] : cl.presets) {
        std::string upper = UpperAscii(name);
        if (cx.vars.Exists(upper))
            cx.vars.Set(upper, value, kInjectOverrideSource);
        else
            cx.vars.Define(upper, value, kInjectOverrideSource);
    }
    return true;
}

void RefreshPerCommandVariables(RunContext& cx) {
    // Read back each time, so a script that changes SILENT or LOGGED takes effect from its next
    // command, and the preset protection follows SILENT.
    cx.logPath = cx.vars.Get("LOGGED");
    cx.silent = IsTrueText(cx.vars.Get("SILENT"));
    cx.vars.SetSilent(cx.silent);
    cx.vars.Define("DATE", cx.host.ShortDateText(), kInit);
    cx.vars.Define("TIME", cx.host.LongTimeText(), kInit);
    LoadTranslations(cx);

    std::string link;
    bool allUsers = IsTrueText(cx.vars.Get("ALLUSERS"));
    // In the uninstall entry media mode the link is the registered uninstall command for TITLE,
    // looked up with true when ALLUSERS is true or the system is not NT; otherwise it is the
    // executable's file name inside the product cache chosen by ALLUSERS.
    if (cx.script.mediaMode == kMediaUninstallEntry) {
        std::string title = cx.vars.Get("TITLE");
        link = UnquotedCommand(cx.host.UninstallString(title, allUsers || !cx.host.IsNtFamily()));
    } else {
        link = ProductCacheFolder(cx, allUsers) + FileNameOf(cx.startup.exePath);
    }
    cx.vars.Define("UNINSTALLLINK", link, kInit);
}

}  // namespace qv
