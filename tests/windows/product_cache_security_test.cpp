// The per-machine product cache on the real file system: a folder that users
// could write to is moved aside and replaced by a closed one before the
// setup is cached in it, a folder the setup closed earlier keeps its files,
// a loose folder that holds the running setup is refused rather than taken
// away, and so is a parent folder that belongs to another user.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "access_lists.h"
#include "command_runner.h"
#include "common/errors.h"
#include "common/text.h"
#include "installer/product_queries.h"
#include "installer/product_registration.h"
#include "platform/files.h"
#include "platform/folder_security.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "temp_folder.h"

using namespace qv;
using namespace qv::win;
using qv::testing::CommandRunner;
using qv::testing::ScriptBuilder;
using namespace qv::testing::access_lists;

namespace {

// SDDL text that makes a folder loose. Each test that uses it first checks that FolderIsLoose
// really reports the folder as loose before relying on that.
constexpr const char* kEveryoneFullControl = "D:(A;OICI;FA;;;WD)";
// The exact list a closed folder is expected to carry. It is compared only where
// SystemKeepsAccessLists says the system keeps a list as it was set, because elsewhere the text
// read back differs from the one asked for.
constexpr const char* kClosedList = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// Plants what the secured folder must not keep: a plain file, a read-only file, and a read-only
// subfolder with a file two levels down. Removing all of it takes clearing read-only attributes
// and going down into subfolders.
void Plant(const std::string& folder) {
    ASSERT_TRUE(WriteWholeFile(folder + "\\version.dll", "planted"));
    ASSERT_TRUE(WriteWholeFile(folder + "\\locked.dll", "planted, read-only"));
    ::SetFileAttributesA((folder + "\\locked.dll").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(ForceDirectories(folder + "\\Codecs\\deep"));
    ASSERT_TRUE(WriteWholeFile(folder + "\\Codecs\\deep\\LZMA.dll", "planted below"));
    ::SetFileAttributesA((folder + "\\Codecs").c_str(), FILE_ATTRIBUTE_READONLY);
}

// True when the listing finds any entry besides "." and "..". A missing folder gives false,
// because FindFirstFileA then fails and nothing is listed.
bool HoldsAnything(const std::string& folder) {
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool any = false;
    // The OR runs over the whole listing, so the loop always reaches its end and the find handle
    // is closed exactly once.
    do any = any || (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..");
    while (::FindNextFileA(find, &data));
    ::FindClose(find);
    return any;
}

// cache_ sits directly in the scratch folder and has no trailing backslash, since folder_ ends in
// one. setup_ lies in a media subfolder outside the cache, so the running setup is not in the
// cache unless a test points setup_ there.
class CacheFolderSecurity : public qv::testing::ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        // The cache folder is named by the placeholder text as it stands, with no revision code
        // put in.
        cache_ = folder_ + "{REVISION}";
        setup_ = folder_ + "media\\Setup.exe";
    }
    std::string cache_, setup_;
};

}  // namespace

// The trailing backslash passed here and its absence in other tests show that both spellings of
// the folder are accepted.
TEST_F(CacheFolderSecurity, ALooseFolderIsReplacedByAClosedOne) {
    ASSERT_TRUE(ForceDirectories(cache_));
    ASSERT_TRUE(SetAccessList(cache_, kEveryoneFullControl));
    ASSERT_TRUE(FolderIsLoose(cache_)) << SecurityText(cache_, DACL_SECURITY_INFORMATION);
    Plant(cache_);
    SecureProductCacheFolder(cache_ + "\\", setup_);
    EXPECT_TRUE(DirectoryExists(cache_));
    EXPECT_FALSE(HoldsAnything(cache_)) << "planted files, read-only ones and subfolders go";
    // "~0" is the first name the move-aside numbering takes in the parent folder. The moved folder
    // must be gone afterwards, not left next to the cache.
    EXPECT_FALSE(DirectoryExists(folder_ + "~0")) << "the loose folder is moved aside and deleted";
    EXPECT_FALSE(FolderIsLoose(cache_)) << SecurityText(cache_, DACL_SECURITY_INFORMATION);
    // The owner is checked only together with the list, on systems that keep what was set.
    if (SystemKeepsAccessLists(folder_)) {
        EXPECT_EQ(SecurityText(cache_, DACL_SECURITY_INFORMATION), kClosedList);
        EXPECT_EQ(SecurityText(cache_, OWNER_SECURITY_INFORMATION), "O:BA");
    }
}

namespace {

// The folder as the one who made it may hold it open.
UniqueFile OpenFolder(const std::string& folder, DWORD share) {
    return UniqueFile(::CreateFileA(folder.c_str(), FILE_LIST_DIRECTORY | FILE_ADD_FILE, share, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Joins the two 32-bit halves of the file index. For example, high 1 and low 5 give 0x100000005.
// The index identifies the directory object whatever its path, and the function gives 0 when the
// query fails.
ULONGLONG FileId(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!::GetFileInformationByHandle(h, &info)) return 0;
    return ULONGLONG(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
}

}  // namespace

// The held handle allows delete sharing, so the loose folder can be moved aside under it. Opening
// cache_ afresh afterwards must reach a different object, which shows up as a different file
// index.
TEST_F(CacheFolderSecurity, ALooseFolderItsMakerHoldsOpenIsNotTheCacheAfterwards) {
    ASSERT_TRUE(ForceDirectories(cache_));
    ASSERT_TRUE(SetAccessList(cache_, kEveryoneFullControl));
    UniqueFile held = OpenFolder(cache_, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(held);
    SecureProductCacheFolder(cache_, setup_);
    UniqueFile cache = OpenFolder(cache_, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(cache);
    EXPECT_NE(FileId(held.get()), FileId(cache.get())) << "the handle still leads into the folder of the cache";
    EXPECT_FALSE(FolderIsLoose(cache_));
}

// This handle leaves out FILE_SHARE_DELETE, so the folder cannot be renamed. The call must throw
// with "cannot be moved aside" instead of going on with the loose folder.
TEST_F(CacheFolderSecurity, ALooseFolderThatCannotBeMovedAsideIsRefused) {
    ASSERT_TRUE(ForceDirectories(cache_));
    ASSERT_TRUE(SetAccessList(cache_, kEveryoneFullControl));
    ASSERT_TRUE(WriteWholeFile(cache_ + "\\version.dll", "planted"));
    UniqueFile held = OpenFolder(cache_, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(held);
    try {
        SecureProductCacheFolder(cache_, setup_);
        FAIL() << "a loose folder was taken over";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be moved aside"), std::string::npos) << e.what();
    }
}

// The first call creates the folder closed, and files are then written into it. The second call
// must recognise the folder as already closed and leave its contents, including the setup path
// that lies inside it.
TEST_F(CacheFolderSecurity, AFolderTheSetupClosedKeepsItsFiles) {
    // A maintenance run from the cache: the running setup and its files stay.
    setup_ = cache_ + "\\Setup.exe";
    SecureProductCacheFolder(cache_, setup_);
    ASSERT_TRUE(WriteWholeFile(setup_, "cached setup"));
    ASSERT_TRUE(WriteWholeFile(cache_ + "\\zor.dll", "cached library"));
    SecureProductCacheFolder(cache_, setup_);
    EXPECT_EQ(ReadWholeFile(setup_).value_or("<missing>"), "cached setup");
    EXPECT_EQ(ReadWholeFile(cache_ + "\\zor.dll").value_or("<missing>"), "cached library");
    EXPECT_FALSE(FolderIsLoose(cache_));
}

// Both "All Users" and "Application Data" are missing at first. The call must create the whole
// chain and close the parent as well as the cache.
TEST_F(CacheFolderSecurity, AMissingFolderIsCreatedClosedWithItsParents) {
    std::string parent = folder_ + "All Users\\Application Data";
    std::string deep = parent + "\\{REVISION}\\";
    SecureProductCacheFolder(deep, setup_);
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_FALSE(FolderIsLoose(deep));
    EXPECT_FALSE(FolderIsLoose(parent)) << "the folder that holds the cache is closed too";
    if (SystemKeepsAccessLists(folder_)) {
        EXPECT_EQ(SecurityText(deep, DACL_SECURITY_INFORMATION), kClosedList);
        EXPECT_EQ(SecurityText(parent, DACL_SECURITY_INFORMATION), kClosedList);
    }
}

TEST_F(CacheFolderSecurity, AParentThatBelongsToAnotherUserIsRefused) {
    // Its owner could move a closed cache aside and put another in its place.
    // Which owners are refused is checked natively (folder security rules);
    // here that the owner the system reports reaches that decision.
    std::string parent = folder_ + "Application Data";
    ASSERT_TRUE(ForceDirectories(parent));
    // The owner is set to that SID and read back in SDDL form. If the system does not report O:BU,
    // the test cannot reach the check and is skipped.
    if (!SetOwner(parent, "S-1-5-32-545") || SecurityText(parent, OWNER_SECURITY_INFORMATION) != "O:BU")
        GTEST_SKIP() << "the system does not keep the owner set";
    try {
        SecureProductCacheFolder(parent + "\\{REVISION}\\", setup_);
        FAIL() << "a cache below a folder that a user owns was accepted";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("its parent folder belongs to another user"), std::string::npos)
            << e.what();
    }
    // The refusal comes before the cache folder is made.
    EXPECT_FALSE(DirectoryExists(parent + "\\{REVISION}"));
}

// The folder is loose and holds a file with the same name as the running setup. Refusing it must
// leave both files as they were.
TEST_F(CacheFolderSecurity, ALooseFolderThatHoldsTheRunningSetupIsRefused) {
    ASSERT_TRUE(ForceDirectories(cache_));
    ASSERT_TRUE(SetAccessList(cache_, kEveryoneFullControl));
    ASSERT_TRUE(WriteWholeFile(cache_ + "\\Setup.exe", "running"));
    ASSERT_TRUE(WriteWholeFile(cache_ + "\\zor.dll", "loaded"));
    // The running setup named by a short path and in other letter case.
    char shortName[MAX_PATH] = {};
    // The running setup is passed by its 8.3 short name, lowercased, so matching it to the folder
    // has to cope with both differences.
    ASSERT_GT(::GetShortPathNameA((cache_ + "\\Setup.exe").c_str(), shortName, MAX_PATH), 0u);
    std::string running = shortName;
    for (char& ch : running) ch = char(::tolower(static_cast<unsigned char>(ch)));
    try {
        SecureProductCacheFolder(cache_ + "\\", running);
        FAIL() << "a loose folder of the running setup was accepted";
    } catch (const ScriptError& e) {
        // rfind with position 0 tests for a prefix. The message names cache_ without the trailing
        // backslash that was passed in.
        EXPECT_EQ(std::string(e.what()).rfind("Unable to secure the product cache folder " + cache_ + ": ", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(ReadWholeFile(cache_ + "\\Setup.exe").value_or("<missing>"), "running");
    EXPECT_EQ(ReadWholeFile(cache_ + "\\zor.dll").value_or("<missing>"), "loaded");
}

// A file in place of the folder makes the call throw, and its content stays untouched.
TEST_F(CacheFolderSecurity, AFileInTheFolderPlaceIsRefused) {
    ASSERT_TRUE(WriteWholeFile(cache_, "not a folder"));
    EXPECT_THROW(SecureProductCacheFolder(cache_, setup_), ScriptError);
    EXPECT_EQ(ReadWholeFile(cache_).value_or("<missing>"), "not a folder");
}

namespace {

// A function-local static lives until the program ends, so the reference each runner keeps stays
// valid for as long as the runner.
const CommandTable& NoCommands() {
    static const CommandTable table;
    return table;
}

// CacheAndRegisterProduct for an all-users product, over a cache folder that
// someone opened to everybody and filled first.
class PlantedMachineCache : public qv::testing::ScratchFolder {
protected:
    // The runner is created before cache_ is known, because the machine-wide root comes from the
    // runner's host. Only then is the cache made loose and filled.
    void SetUp() override {
        ScratchFolder::SetUp();
        media_ = folder_ + "media\\";
        ASSERT_TRUE(ForceDirectories(media_));
        for (const char* name : {"Setup.exe", "Setup.msi", "Setup.res", "zor.dll"})
            ASSERT_TRUE(WriteWholeFile(media_ + name, std::string("content of ") + name));
        script_ = ScriptBuilder().Build();
        title_ = "Quorvex Cache Security " + NewGuidText();
        runner_ = Run(media_ + "Setup.exe");
        // The machine-wide root plus this run's revision code, with no trailing backslash.
        cache_ = runner_->context().host.ApplicationDataRoot(true) + revisionCode_;
        ASSERT_TRUE(ForceDirectories(cache_));
        ASSERT_TRUE(SetAccessList(cache_, kEveryoneFullControl));
        Plant(cache_);
    }
    // The machine uninstall key is named by title_, which a new GUID makes unique to each test.
    // The product-code key is unique in the same way.
    void TearDown() override {
        DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title_);
        DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + productCode_);
        DeleteTree(cache_);
        RemoveFolder(cache_);
        ScratchFolder::TearDown();
    }
    // ROOTDIR is set to the folder of exe, so a runner started from the cached Setup.exe treats
    // the cache as its root. ALLUSERS is always TRUE here.
    std::unique_ptr<CommandRunner> Run(const std::string& exe) {
        auto runner = std::make_unique<CommandRunner>(script_, exe, NoCommands());
        RunContext& cx = runner->context();
        cx.productCode = productCode_;
        cx.revisionCode = revisionCode_;
        for (auto [name, value] : {std::pair<const char*, std::string>{"ALLUSERS", "TRUE"}, {"TITLE", title_},
                                   {"TARGETDIR", "C:\\Target\\"}, {"STARTMENU", "Menu"}, {"LANGUAGE", ""},
                                   {"ROOTDIR", FolderOfPath(exe)}})
            cx.vars.Define(name, value, "test");
        return runner;
    }
    // Empty when no machine-wide uninstall entry exists.
    std::optional<std::string> UninstallString() {
        return ReadRegistryString(HKEY_LOCAL_MACHINE,
                                  "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title_,
                                  "UninstallString");
    }

    SetupScript script_;
    std::string media_, title_, cache_;
    // Fresh codes for each fixture, so runs never meet another test's registry keys or cache
    // folders.
    std::string productCode_ = NewGuidText(), revisionCode_ = NewGuidText();
    std::unique_ptr<CommandRunner> runner_;
};

}  // namespace

// The arguments (true, false) are the install run, as opposed to advertise (false, false) and
// removal (false, true).
TEST_F(PlantedMachineCache, AnInstallRemovesWhatWasPlantedBeforeCachingTheSetup) {
    CacheAndRegisterProduct(runner_->context(), true, false);
    EXPECT_FALSE(FileExists(cache_ + "\\version.dll"));
    EXPECT_FALSE(FileExists(cache_ + "\\locked.dll"));
    EXPECT_FALSE(DirectoryExists(cache_ + "\\Codecs"));
    EXPECT_EQ(ReadWholeFile(cache_ + "\\Setup.exe").value_or("<missing>"), "content of Setup.exe");
    EXPECT_EQ(ReadWholeFile(cache_ + "\\zor.dll").value_or("<missing>"), "content of zor.dll");
    EXPECT_FALSE(FolderIsLoose(cache_));
    EXPECT_TRUE(UninstallString());
}

// Advertising also secures the folder first, and then leaves the __ad marker in it.
TEST_F(PlantedMachineCache, AnAdvertiseRunRemovesItToo) {
    CacheAndRegisterProduct(runner_->context(), false, false);
    EXPECT_FALSE(FileExists(cache_ + "\\version.dll"));
    EXPECT_TRUE(DirectoryExists(cache_ + "\\__ad"));
    EXPECT_FALSE(FolderIsLoose(cache_));
}

// The runner starts from the loose cache itself. The run must throw before any uninstall entry is
// written and must leave the running copy's content as it was.
TEST_F(PlantedMachineCache, ARunFromTheLooseCacheRegistersNothing) {
    ASSERT_TRUE(WriteWholeFile(cache_ + "\\Setup.exe", "running copy"));
    auto fromCache = Run(cache_ + "\\Setup.exe");
    EXPECT_THROW(CacheAndRegisterProduct(fromCache->context(), true, false), ScriptError);
    EXPECT_FALSE(UninstallString()) << "no uninstall entry names a setup in a folder users can change";
    EXPECT_EQ(ReadWholeFile(cache_ + "\\Setup.exe").value_or("<missing>"), "running copy");
}
