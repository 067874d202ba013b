// The product cache and the uninstall entry on the real file system and
// registry: what an install leaves, what a removal takes away (also while
// the cached setup is in use), and what an advertise run does.
#include <windows.h>

#include <gtest/gtest.h>

#include "access_lists.h"
#include "command_runner.h"
#include "common/text.h"
#include "installer/product_queries.h"
#include "installer/product_registration.h"
#include "platform/files.h"
#include "platform/folder_security.h"
#include "platform/registry.h"
#include "temp_folder.h"

using namespace qv;
using namespace qv::win;
using qv::testing::CommandRunner;
using qv::testing::ScriptBuilder;
using namespace qv::testing::access_lists;

namespace {

// A single empty table shared by all runners. As a function-local static it outlives every runner
// that refers to it.
const CommandTable& NoCommands() {
    static const CommandTable table;
    return table;
}

// Gives "<missing>" for an absent file, so a failed EXPECT_EQ prints that instead of an empty
// string.
std::string Read(const std::string& path) { return ReadWholeFile(path).value_or("<missing>"); }

// setup_ is a media folder holding five files. The script's publisher fields are set so that their
// values can be found again in the uninstall entry.
class Registration : public qv::testing::ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        setup_ = folder_ + "setup\\";
        ASSERT_TRUE(ForceDirectories(setup_));
        for (const char* name : {"Setup.exe", "Setup.msi", "Setup.res", "zor.dll", "setup.bmp"})
            ASSERT_TRUE(WriteWholeFile(setup_ + name, std::string("content of ") + name));
        script_ = ScriptBuilder().Build();
        script_.publisher = "Quorvex Test Publisher";
        script_.contact = "contact@example.com";
        script_.helpLink = "https://example.com/help";
        script_.updateLink = "https://example.com/update";
        script_.comments = "No comment";
        title_ = "Quorvex Registration " + NewGuidText();
    }
    // Both hives are cleared, since ALLUSERS decides which one a run writes. Each folder in
    // cleanUp_ is emptied and then removed under its path without the trailing backslash.
    void TearDown() override {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            DeleteRegistryKey(root, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title_);
            DeleteRegistryKey(root, "SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + productCode_);
        }
        for (const std::string& c : cleanUp_) {
            DeleteTree(c);
            RemoveFolder(WithoutBackslash(c));
        }
        ScratchFolder::TearDown();
    }
    // Drops at most one trailing backslash. An empty path stays empty.
    static std::string WithoutBackslash(std::string p) {
        if (!p.empty() && p.back() == '\\') p.pop_back();
        return p;
    }

    // A context as Apply Changes leaves it: the run's codes, the product
    // variables, the components and the parameter log.
    std::unique_ptr<CommandRunner> Context(bool allUsers, const std::string& exe = "") {
        // An empty exe means the media copy of Setup.exe.
        auto runner = std::make_unique<CommandRunner>(script_, exe.empty() ? setup_ + "Setup.exe" : exe, NoCommands());
        RunContext& cx = runner->context();
        cx.productCode = productCode_;
        cx.revisionCode = revisionCode_;
        auto& v = cx.vars;
        v.Define("ALLUSERS", BoolText(allUsers), "test");
        v.Define("TITLE", title_, "test");
        v.Define("TARGETDIR", "C:\\Program Files\\Reg Test\\", "test");
        v.Define("STARTMENU", "Reg Test", "test");
        v.Define("LANGUAGE", "German", "test");
        v.Define("ROOTDIR", setup_, "test");
        v.Define("DATADIR", setup_, "test");
        cx.components.Define("Core", "", true, cx.componentSizes);
        cx.records.AppendParameterLog("AKEY", "TRUE");
        cx.records.AppendParameterLog("PKEY_1", "line one\r\nline two");
        cache_ = cx.host.ApplicationDataRoot(allUsers) + revisionCode_ + "\\";
        cleanUp_.push_back(cache_);
        return runner;
    }

    std::string setup_, title_, cache_;
    std::string productCode_ = NewGuidText(), revisionCode_ = NewGuidText();
    SetupScript script_;
    std::vector<std::string> cleanUp_;
};

// The path of the uninstall key for a title, relative to the hive.
std::string Uninstall(const std::string& title) { return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title; }

}  // namespace

TEST_F(Registration, InstallFillsTheCacheAndWritesTheUninstallEntry) {
    auto run = Context(false);
    // A read-only leftover of an earlier run is replaced.
    ASSERT_TRUE(ForceDirectories(cache_));
    // A read-only leftover under the same name must be overwritten with the media copy.
    ASSERT_TRUE(WriteWholeFile(cache_ + "zor.dll", "old"));
    ::SetFileAttributesA((cache_ + "zor.dll").c_str(), FILE_ATTRIBUTE_READONLY);
    CacheAndRegisterProduct(run->context(), true, false);

    for (const char* name : {"Setup.exe", "Setup.msi", "Setup.res", "zor.dll", "setup.bmp"})
        EXPECT_EQ(Read(cache_ + name), std::string("content of ") + name) << name;
    std::vector<std::string> dat = SplitLines(Read(cache_ + "Setup.dat"));
    // Setup.dat must hold exactly eight lines. Only the positions set from this context are
    // compared.
    ASSERT_EQ(dat.size(), 8u) << Read(cache_ + "Setup.dat");
    EXPECT_EQ(dat[0], "Core");
    EXPECT_EQ(dat[2], "TRUE");
    EXPECT_EQ(dat[4], "C:\\Program Files\\Reg Test\\");
    EXPECT_EQ(dat[5], "FALSE");
    EXPECT_EQ(dat[6], "Reg Test");
    EXPECT_EQ(Read(cache_ + "Setup.par"), "AKEY\r\nTRUE\r\nPKEY_1\r\nline one$NEWLINE$line two\r\n");
    EXPECT_EQ(Read(cache_ + "Setup.lan"), "German\r\n");
    // instance.dat holds product code, revision code and title, each ending in CRLF.
    EXPECT_EQ(Read(cache_ + "instance.dat"), productCode_ + "\r\n" + revisionCode_ + "\r\n" + title_ + "\r\n");
    EXPECT_FALSE(DirectoryExists(cache_ + "__ad"));

    std::string key = Uninstall(title_);
    std::string exe = cache_ + "Setup.exe";
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "DisplayName"), title_);
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "DisplayIcon"), exe);
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "UninstallString"), "\"" + exe + "\" REMOVE=TRUE MODIFY=FALSE");
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "ModifyPath"), "\"" + exe + "\"");
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "Publisher"), "Quorvex Test Publisher");
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, "URLUpdateInfo"), "https://example.com/update");
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + productCode_, ""),
              cache_);
    // A per-user install writes nothing under HKEY_LOCAL_MACHINE.
    EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, key, "DisplayName"));

    // A run without a language drops the remembered one; a maintenance run
    // started from the cached copy keeps its files intact.
    auto again = Context(false, exe);
    again->context().vars.Define("LANGUAGE", "", "test");
    // This run's root is the cache itself, so the copy step must not destroy the files it would
    // copy from.
    again->context().vars.Define("ROOTDIR", cache_, "test");
    CacheAndRegisterProduct(again->context(), true, false);
    EXPECT_FALSE(FileExists(cache_ + "Setup.lan"));
    EXPECT_EQ(Read(cache_ + "Setup.exe"), "content of Setup.exe");
    EXPECT_EQ(Read(cache_ + "Setup.msi"), "content of Setup.msi");

    auto removal = Context(false);
    // The arguments (false, true) make a removal: the cache folder, the uninstall entry and the
    // cache-path entry all go.
    CacheAndRegisterProduct(removal->context(), false, true);
    EXPECT_FALSE(DirectoryExists(cache_));
    EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, key, "DisplayName"));
    EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + productCode_, ""));
}

TEST_F(Registration, TheNewInstanceDatabaseAndTheMediaMarker) {
    script_.mediaMode = 2;
    auto run = Context(false);
    ASSERT_TRUE(WriteWholeFile(folder_ + "fresh.msi", "new instance"));
    run->context().records.newInstanceDatabasePath = folder_ + "fresh.msi";
    CacheAndRegisterProduct(run->context(), true, false);
    EXPECT_EQ(Read(cache_ + "Setup.msi"), "new instance");
    EXPECT_EQ(Read(cache_ + productCode_), "");
    auto removal = Context(false);
    CacheAndRegisterProduct(removal->context(), false, true);
    EXPECT_FALSE(DirectoryExists(cache_));
}

TEST_F(Registration, ARemovalWhileTheCachedSetupIsInUseMovesTheCacheAside) {
    auto run = Context(false);
    CacheAndRegisterProduct(run->context(), true, false);
    std::string exe = cache_ + "Setup.exe";
    // Share mode FILE_SHARE_READ alone keeps Setup.exe from being deleted while this handle is
    // open.
    HANDLE running = ::CreateFileA(exe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(running, INVALID_HANDLE_VALUE);
    // Folders the numbering must pass over.
    std::string parent = cache_.substr(0, cache_.rfind('\\', cache_.size() - 2) + 1);
    auto removal = Context(false, exe);
    std::string firstFree;
    // The first "~n" that does not exist yet is the name the removal is expected to move the cache
    // to. It goes into cleanUp_ because Setup.exe stays behind there.
    for (int n = 0;; ++n)
        if (!DirectoryExists(parent + "~" + std::to_string(n))) {
            firstFree = parent + "~" + std::to_string(n) + "\\";
            break;
        }
    cleanUp_.push_back(firstFree);
    CacheAndRegisterProduct(removal->context(), false, true);
    ::CloseHandle(running);
    EXPECT_FALSE(DirectoryExists(cache_));
    EXPECT_TRUE(FileExists(firstFree + "Setup.exe"));
    EXPECT_FALSE(FileExists(firstFree + "Setup.msi")) << "what could be deleted is gone";
    EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, Uninstall(title_), "DisplayName"));
}

// The advertise run keeps the cache, adds the __ad marker and drops the uninstall entry. A later
// install reverses both.
TEST_F(Registration, AnAdvertiseRunMarksTheCacheAndDropsTheEntry) {
    auto run = Context(false);
    CacheAndRegisterProduct(run->context(), true, false);
    ASSERT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, Uninstall(title_), "DisplayName"));
    auto advertise = Context(false);
    CacheAndRegisterProduct(advertise->context(), false, false);
    EXPECT_TRUE(DirectoryExists(cache_ + "__ad"));
    EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, Uninstall(title_), "DisplayName"));
    // The next install takes the mark away again.
    auto install = Context(false);
    CacheAndRegisterProduct(install->context(), true, false);
    EXPECT_FALSE(DirectoryExists(cache_ + "__ad"));
    EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, Uninstall(title_), "DisplayName"));
}

TEST_F(Registration, AMachineWideCacheIsRegisteredForTheMachine) {
    auto run = Context(true);
    // Writing the machine-wide entry needs administrator rights, so the test stops here without
    // them.
    ASSERT_TRUE(run->context().host.IsAdministrator()) << "the test prefix's user is an administrator";
    CacheAndRegisterProduct(run->context(), true, false);
    EXPECT_TRUE(FileExists(cache_ + "Setup.exe"));
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, Uninstall(title_), "DisplayName"), title_);
    EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, Uninstall(title_), "DisplayName"));

    auto removal = Context(true);
    CacheAndRegisterProduct(removal->context(), false, true);
    EXPECT_FALSE(DirectoryExists(cache_));
    EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, Uninstall(title_), "DisplayName"));
}

TEST_F(Registration, AMachineWideCacheIsClosedToUsers) {
    // The list the setup asks for is checked natively (folder security
    // rules); here the list that the system reports for the cache.
    auto run = Context(true);
    CacheAndRegisterProduct(run->context(), true, false);
    std::string path = WithoutBackslash(cache_);
    EXPECT_FALSE(FolderIsLoose(path)) << SecurityText(path, DACL_SECURITY_INFORMATION);
    std::optional<FolderSecurity> security = ReadFolderSecurity(path);
    ASSERT_TRUE(security && security->entries);
    // Every allowing entry for the users SID must grant none of the change rights. Denying entries
    // and other SIDs are passed over.
    for (const AccessEntry& e : *security->entries) {
        if (!e.allow || e.sid != "S-1-5-32-545") continue;
        EXPECT_EQ(e.mask & kFolderChangeRights, 0u) << "the users may change it";
    }
    // Some systems derive the list from simpler permissions instead of
    // keeping the one set.
    if (SystemKeepsAccessLists(folder_)) {
        EXPECT_EQ(SecurityText(path, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION),
                  ClosedFolderDescriptor());
    }

    // Removes the machine-wide cache and its HKEY_LOCAL_MACHINE entry.
    auto removal = Context(true);
    CacheAndRegisterProduct(removal->context(), false, true);
}

// The cache-path entry still names the older build's folder when the newer build runs. That older
// folder is removed, and the entry then names the new cache_.
TEST_F(Registration, ANewerBuildTakesAwayTheCacheOfTheBuildItReplaces) {
    auto older = Context(false);
    CacheAndRegisterProduct(older->context(), true, false);
    std::string olderCache = cache_;
    ASSERT_TRUE(FileExists(olderCache + "Setup.exe"));
    // A new revision code moves cache_ on the next Context call.
    revisionCode_ = NewGuidText();
    auto newer = Context(false);
    CacheAndRegisterProduct(newer->context(), true, false);
    EXPECT_FALSE(DirectoryExists(olderCache));
    EXPECT_EQ(Read(cache_ + "Setup.exe"), "content of Setup.exe");
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + productCode_, ""),
              cache_);
}

TEST_F(Registration, AnEntryThatNamesAnyOtherFolderTakesNothingAway) {
    // The entry lies where its user may write anything into it.
    auto run = Context(false);
    std::string root = run->context().host.ApplicationDataRoot(false);
    std::string revision = NewGuidText();
    struct Case {
        const char* what;
        std::string folder, entry;
    };
    // Each case writes a cache-path entry that does not name an earlier build's revision folder
    // directly under the root. The folder it names must keep keep.txt.
    const Case cases[] = {
        {"a folder outside the application-data root", folder_ + "victim\\", folder_ + "victim\\"},
        {"a folder of the root not named by a revision code", root + "Victim Data\\", root + "Victim Data\\"},
        {"a revision folder deeper down", root + revision + "\\" + revision + "\\",
         root + revision + "\\" + revision + "\\"},
        {"a folder reached through \"..\"", root + "..\\Victim Up\\", root + "..\\Victim Up\\"},
        {"a revision folder without its backslash", root + revision + "\\", root + revision},
        {"this build's own folder", cache_, cache_},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ForceDirectories(c.folder));
        cleanUp_.push_back(c.folder);
        ASSERT_TRUE(WriteWholeFile(c.folder + "keep.txt", "not the old cache"));
        ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + productCode_,
                                        "", c.entry));
        CacheAndRegisterProduct(run->context(), true, false);
        EXPECT_EQ(Read(c.folder + "keep.txt"), "not the old cache") << c.what;
    }
    RemoveFolder(WithoutBackslash(root + revision));
}
