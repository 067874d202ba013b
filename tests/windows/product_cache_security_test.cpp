// The per-machine product cache on the real file system: a folder that users
// could write to is emptied and closed before the setup is cached in it, a
// folder the setup closed earlier keeps its files, and a loose folder that
// holds the running setup is refused rather than half-deleted.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "command_runner.h"
#include "common/errors.h"
#include "common/text.h"
#include "installer/product_queries.h"
#include "installer/product_registration.h"
#include "platform/files.h"
#include "platform/folder_security.h"
#include "platform/registry.h"
#include "scratch_folder.h"

using namespace qv;
using namespace qv::win;
using qv::testing::CommandRunner;
using qv::testing::ScriptBuilder;

namespace {

constexpr const char* kEveryoneFullControl = "D:(A;OICI;FA;;;WD)";
constexpr const char* kClosedList = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

bool SetAccessList(const std::string& folder, const char* sddl) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &raw, nullptr)) return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(raw, &present, &dacl, &defaulted);
    std::string path = folder;
    bool done = ::SetNamedSecurityInfoA(path.data(), SE_FILE_OBJECT,
                                        DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, dacl, nullptr) == ERROR_SUCCESS;
    ::LocalFree(raw);
    return done;
}

// The access list and the owner as text, "" when they cannot be read.
std::string SecurityText(const std::string& folder, SECURITY_INFORMATION what) {
    std::string path = folder;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (::GetNamedSecurityInfoA(path.data(), SE_FILE_OBJECT, what, nullptr, nullptr, nullptr, nullptr, &raw) !=
        ERROR_SUCCESS)
        return {};
    char* text = nullptr;
    std::string result;
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorA(raw, SDDL_REVISION_1, what, &text, nullptr)) {
        result = text;
        ::LocalFree(text);
    }
    ::LocalFree(raw);
    return result;
}

// Some systems derive a file's access list from simpler permissions and
// return that instead of the list written: the exact list can only be
// checked where a distinctive one reads back unchanged.
bool SystemKeepsAccessLists(const std::string& scratch) {
    std::string probe = scratch + "probe";
    ForceDirectories(probe);
    const char* distinctive = "D:P(A;;FA;;;SY)(A;;0x1200a9;;;BA)";
    bool kept = SetAccessList(probe, distinctive) && SecurityText(probe, DACL_SECURITY_INFORMATION) == distinctive;
    RemoveFolder(probe);
    return kept;
}

void Plant(const std::string& folder) {
    ASSERT_TRUE(WriteWholeFile(folder + "\\version.dll", "planted"));
    ASSERT_TRUE(WriteWholeFile(folder + "\\locked.dll", "planted, read-only"));
    ::SetFileAttributesA((folder + "\\locked.dll").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(ForceDirectories(folder + "\\Codecs\\deep"));
    ASSERT_TRUE(WriteWholeFile(folder + "\\Codecs\\deep\\LZMA.dll", "planted below"));
    ::SetFileAttributesA((folder + "\\Codecs").c_str(), FILE_ATTRIBUTE_READONLY);
}

bool HoldsAnything(const std::string& folder) {
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool any = false;
    do any = any || (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..");
    while (::FindNextFileA(find, &data));
    ::FindClose(find);
    return any;
}

class CacheFolderSecurity : public qv::testing::ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        cache_ = folder_ + "{REVISION}";
        setup_ = folder_ + "media\\Setup.exe";
    }
    std::string cache_, setup_;
};

}  // namespace

TEST_F(CacheFolderSecurity, ALooseFolderIsEmptiedAndClosed) {
    ASSERT_TRUE(ForceDirectories(cache_));
    ASSERT_TRUE(SetAccessList(cache_, kEveryoneFullControl));
    ASSERT_TRUE(FolderIsLoose(cache_)) << SecurityText(cache_, DACL_SECURITY_INFORMATION);
    Plant(cache_);
    SecureProductCacheFolder(cache_ + "\\", setup_);
    EXPECT_TRUE(DirectoryExists(cache_));
    EXPECT_FALSE(HoldsAnything(cache_)) << "planted files, read-only ones and subfolders go";
    EXPECT_FALSE(FolderIsLoose(cache_)) << SecurityText(cache_, DACL_SECURITY_INFORMATION);
    if (SystemKeepsAccessLists(folder_)) {
        EXPECT_EQ(SecurityText(cache_, DACL_SECURITY_INFORMATION), kClosedList);
        EXPECT_EQ(SecurityText(cache_, OWNER_SECURITY_INFORMATION), "O:BA");
    }
}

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

TEST_F(CacheFolderSecurity, AMissingFolderIsCreatedClosedWithItsParents) {
    std::string deep = folder_ + "Application Data\\{REVISION}\\";
    SecureProductCacheFolder(deep, setup_);
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_FALSE(FolderIsLoose(deep));
    if (SystemKeepsAccessLists(folder_)) {
        EXPECT_EQ(SecurityText(deep, DACL_SECURITY_INFORMATION), kClosedList);
    }
}

TEST_F(CacheFolderSecurity, ALooseFolderThatHoldsTheRunningSetupIsRefused) {
    ASSERT_TRUE(ForceDirectories(cache_));
    ASSERT_TRUE(SetAccessList(cache_, kEveryoneFullControl));
    ASSERT_TRUE(WriteWholeFile(cache_ + "\\Setup.exe", "running"));
    ASSERT_TRUE(WriteWholeFile(cache_ + "\\zor.dll", "loaded"));
    // The running setup named by a short path and in other letter case.
    char shortName[MAX_PATH] = {};
    ASSERT_GT(::GetShortPathNameA((cache_ + "\\Setup.exe").c_str(), shortName, MAX_PATH), 0u);
    std::string running = shortName;
    for (char& ch : running) ch = char(::tolower(static_cast<unsigned char>(ch)));
    try {
        SecureProductCacheFolder(cache_ + "\\", running);
        FAIL() << "a loose folder of the running setup was accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Unable to secure the product cache folder " + cache_ + ": ", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(ReadWholeFile(cache_ + "\\Setup.exe").value_or("<missing>"), "running");
    EXPECT_EQ(ReadWholeFile(cache_ + "\\zor.dll").value_or("<missing>"), "loaded");
}

TEST_F(CacheFolderSecurity, AFileInTheFolderPlaceIsRefused) {
    ASSERT_TRUE(WriteWholeFile(cache_, "not a folder"));
    EXPECT_THROW(SecureProductCacheFolder(cache_, setup_), ScriptError);
    EXPECT_EQ(ReadWholeFile(cache_).value_or("<missing>"), "not a folder");
}

namespace {

const CommandTable& NoCommands() {
    static const CommandTable table;
    return table;
}

// CacheAndRegisterProduct for an all-users product, over a cache folder that
// someone opened to everybody and filled first.
class PlantedMachineCache : public qv::testing::ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        media_ = folder_ + "media\\";
        ASSERT_TRUE(ForceDirectories(media_));
        for (const char* name : {"Setup.exe", "Setup.msi", "Setup.res", "zor.dll"})
            ASSERT_TRUE(WriteWholeFile(media_ + name, std::string("content of ") + name));
        script_ = ScriptBuilder().Build();
        title_ = "Quorvex Cache Security " + NewGuidText();
        runner_ = Run(media_ + "Setup.exe");
        cache_ = runner_->context().host.ApplicationDataRoot(true) + revisionCode_;
        ASSERT_TRUE(ForceDirectories(cache_));
        ASSERT_TRUE(SetAccessList(cache_, kEveryoneFullControl));
        Plant(cache_);
    }
    void TearDown() override {
        DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title_);
        DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + productCode_);
        DeleteTree(cache_);
        RemoveFolder(cache_);
        ScratchFolder::TearDown();
    }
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
    std::optional<std::string> UninstallString() {
        return ReadRegistryString(HKEY_LOCAL_MACHINE,
                                  "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title_,
                                  "UninstallString");
    }

    SetupScript script_;
    std::string media_, title_, cache_;
    std::string productCode_ = NewGuidText(), revisionCode_ = NewGuidText();
    std::unique_ptr<CommandRunner> runner_;
};

}  // namespace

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

TEST_F(PlantedMachineCache, AnAdvertiseRunRemovesItToo) {
    CacheAndRegisterProduct(runner_->context(), false, false);
    EXPECT_FALSE(FileExists(cache_ + "\\version.dll"));
    EXPECT_TRUE(DirectoryExists(cache_ + "\\__ad"));
    EXPECT_FALSE(FolderIsLoose(cache_));
}

TEST_F(PlantedMachineCache, ARunFromTheLooseCacheRegistersNothing) {
    ASSERT_TRUE(WriteWholeFile(cache_ + "\\Setup.exe", "running copy"));
    auto fromCache = Run(cache_ + "\\Setup.exe");
    EXPECT_THROW(CacheAndRegisterProduct(fromCache->context(), true, false), ScriptError);
    EXPECT_FALSE(UninstallString()) << "no uninstall entry names a setup in a folder users can change";
    EXPECT_EQ(ReadWholeFile(cache_ + "\\Setup.exe").value_or("<missing>"), "running copy");
}
