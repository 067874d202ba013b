#include "installer/product_registration.h"

#include <windows.h>

#include "common/text.h"
#include "common/errors.h"
#include "installer/component_commands.h"
#include "installer/components.h"
#include "installer/installer_database.h"
#include "installer/product_registration_values.h"
#include "platform/file_facts.h"
#include "platform/files.h"
#include "platform/folder_security.h"
#include "platform/registry.h"

namespace qv::win {

namespace {

std::string FullPath(const std::string& path) {
    char buffer[MAX_PATH] = {};
    DWORD length = ::GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
    return length > 0 && length < MAX_PATH ? Upper8Bit(buffer) : Upper8Bit(path);
}

// A copy over the target, read-only or not. A setup run from the cache
// copies its own files onto themselves: those are left as they are.
void CopyInto(const std::string& source, const std::string& target) {
    if (FullPath(source) == FullPath(target)) return;
    ClearAttributes(target);
    CopyFileOver(source, target);
}

std::string Variable(RunContext& cx, const char* name) { return cx.vars.Exists(name) ? cx.vars.Get(name) : std::string(); }

struct CacheNames {
    std::string folder;  // C, trailing backslash
    std::string exe;     // the running setup's file name
    std::string base;    // the same without extension
    std::string setupFolder;
};

// The database the installer ran: a new instance's own copy, else the
// setup's.
std::string SetupDatabase(RunContext& cx, const CacheNames& n) {
    return cx.records.newInstanceDatabasePath.empty() ? n.setupFolder + n.base + ".msi"
                                                      : cx.records.newInstanceDatabasePath;
}

std::string ProductVersion(const std::string& database) {
    try {
        return DatabaseProductVersion(database);
    } catch (const ScriptError&) {
        return {};
    }
}

// The shared application-data folder lets every user add files below it,
// and the uninstall entry of a per-machine product runs the cached setup
// with administrator rights: only administrators may change its folder.
// This does not ask whether the run is an administrator's: a per-machine
// install that got this far without those rights cannot close the folder,
// and says so instead of leaving one that users can write to.
void MakeCacheFolder(RunContext& cx, const CacheNames& n, bool allUsers) {
    if (allUsers && cx.host.IsNtFamily()) SecureProductCacheFolder(n.folder, cx.startup.exePath);
    else ForceDirectories(n.folder);
}

void FillCache(RunContext& cx, const CacheNames& n, bool allUsers) {
    const std::string& c = n.folder;
    MakeCacheFolder(cx, n, allUsers);
    if (cx.script.mediaMode == kMediaProductCache) cx.host.WriteTextFile(c + cx.productCode, "");
    std::string database = SetupDatabase(cx, n);
    CopyInto(cx.startup.exePath, c + n.exe);
    CopyInto(database, c + n.base + ".msi");
    CopyInto(n.setupFolder + n.base + ".res", c + n.base + ".res");
    CopyInto(n.setupFolder + "zor.dll", c + "zor.dll");
    CopyInto(n.setupFolder + "setup.bmp", c + "setup.bmp");
    SaveSelections(cx, c + n.base + ".dat", true);
    cx.host.WriteTextFile(c + n.base + ".par", ParameterLogText(cx.records.parameterLog));
    std::string language = Variable(cx, "LANGUAGE");
    if (!language.empty()) {
        cx.host.WriteTextFile(c + n.base + ".lan", language + "\r\n");
    } else {
        ClearAttributes(c + n.base + ".lan");
        RemoveFile(c + n.base + ".lan");
    }
}

// Deletes the cache folder; when it still exists (the running setup is
// usually the cached copy) it moves aside and goes at the next restart.
// `exe` is the file name of the setup cached there.
void RemoveCacheFolder(const std::string& c, const std::string& exe) {
    DeleteTree(c);
    RemoveFolder(c);
    if (!DirectoryExists(c)) return;
    int number = 0;
    while (DirectoryExists(RetiredCacheFolder(c, number))) ++number;
    std::string retired = RetiredCacheFolder(c, number);
    if (!RenamePath(qv::WithoutTrailingBackslash(c), qv::WithoutTrailingBackslash(retired))) return;
    DeleteOnRestart(retired + exe);
    DeleteOnRestart(retired + "zor.dll");
    DeleteOnRestart(qv::WithoutTrailingBackslash(retired));
}

void EmptyCache(RunContext& cx, const CacheNames& n) {
    const std::string& c = n.folder;
    if (cx.script.mediaMode == kMediaProductCache) {
        ClearAttributes(c + cx.productCode);
        RemoveFile(c + cx.productCode);
    }
    RemoveCacheFolder(c, n.exe);
}

// Another build of the product (another revision code) installed before
// this one leaves its cache behind once the entry names this build's: it
// goes as a removal would take it, unless the running setup lies in it or
// it is a link, which would lead the removal elsewhere.
void RemoveReplacedCache(RunContext& cx, const CacheNames& n, const std::string& registered, bool allUsers) {
    std::optional<std::string> old = ReplacedCacheFolder(registered, cx.host.ApplicationDataRoot(allUsers), n.folder);
    if (!old || PathIsInsideFolder(FullPath(cx.startup.exePath), FullPath(*old))) return;
    DWORD attributes = ::GetFileAttributesA(qv::WithoutTrailingBackslash(*old).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return;
    RemoveCacheFolder(*old, n.exe);
}

void Register(RunContext& cx, const CacheNames& n, HKEY root, bool allUsers) {
    std::string title = Variable(cx, "TITLE");
    std::string key = UninstallKey(title);
    for (const auto& [name, data] : UninstallEntryValues(n.folder + n.exe, title, cx.script))
        WriteRegistryString(root, key, name, data);
    std::string location = SpaceTargetFolder(cx.vars).value_or(std::string());
    for (const auto& [name, data] : ManagedUninstallValues(n.folder + n.exe, ProductVersion(SetupDatabase(cx, n)), location))
        WriteRegistryString(root, key, name, data);
    WriteRegistryNumber(root, key, "EstimatedSize",
                        EstimatedSizeKb(RequiredSpace(cx.components, cx.componentSizes, 0)));
    std::string registered = ReadRegistryString(root, IdentCacheKey(cx.productCode), "").value_or(std::string());
    WriteRegistryString(root, IdentCacheKey(cx.productCode), "", n.folder);
    RemoveReplacedCache(cx, n, registered, allUsers);
    cx.host.WriteTextFile(n.folder + "instance.dat", InstanceText(cx.productCode, cx.revisionCode, title));
}

void Unregister(RunContext& cx) {
    std::string title = Variable(cx, "TITLE");
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        DeleteRegistryKey(root, UninstallKey(title));
        DeleteRegistryKey(root, IdentCacheKey(cx.productCode));
    }
}

}  // namespace

void CacheAndRegisterProduct(RunContext& cx, bool install, bool remove) {
    bool allUsers = IsTrueText(Variable(cx, "ALLUSERS"));
    CacheNames n;
    n.folder = cx.host.ApplicationDataRoot(allUsers) + cx.revisionCode + "\\";
    n.exe = FileNameOfPath(cx.startup.exePath);
    n.base = cx.startup.setupName;
    std::string root = Variable(cx, "ROOTDIR");
    n.setupFolder = root.empty() ? cx.startup.setupFolder : WithTrailingBackslash(root);

    bool advertise = !install && !remove;
    if (advertise) {
        MakeCacheFolder(cx, n, allUsers);
        ForceDirectories(n.folder + "__ad");
    } else {
        RemoveFolder(n.folder + "__ad");
    }
    if (install) FillCache(cx, n, allUsers);
    if (remove) EmptyCache(cx, n);

    if (install) Register(cx, n, allUsers || !cx.host.IsNtFamily() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, allUsers);
    else Unregister(cx);
}

}  // namespace qv::win
