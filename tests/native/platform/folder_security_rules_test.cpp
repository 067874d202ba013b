#include "platform/folder_security_rules.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

const std::string kSystem = "S-1-5-18";
const std::string kAdmins = "S-1-5-32-544";
const std::string kInstaller = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
const std::string kUsers = "S-1-5-32-545";
const std::string kEveryone = "S-1-1-0";
const std::string kAuthenticated = "S-1-5-11";
const std::string kInteractive = "S-1-5-4";
const std::string kSetupUser = "S-1-5-21-1-2-3-1000";
const std::string kOtherUser = "S-1-5-21-1-2-3-1001";

constexpr std::uint32_t kFullControl = 0x001f01ff;
constexpr std::uint32_t kReadAndRun = 0x001200a9;

// What the cache folder carries once the setup has closed it.
std::vector<AccessEntry> Closed() {
    return {{kSystem, true, kFullControl}, {kAdmins, true, kFullControl}, {kUsers, true, kReadAndRun}};
}

FolderSecurity With(std::vector<AccessEntry> extra, const std::string& owner = kAdmins) {
    std::vector<AccessEntry> entries = Closed();
    entries.insert(entries.end(), extra.begin(), extra.end());
    return {owner, entries};
}

}  // namespace

TEST(FolderSecurityRules, TheClosedListAndItsOwners) {
    EXPECT_FALSE(FolderAccessIsLoose(With({}), kSetupUser));
    EXPECT_FALSE(FolderAccessIsLoose(With({}, kSystem), kSetupUser));
    EXPECT_FALSE(FolderAccessIsLoose(With({}, kInstaller), kSetupUser));
    EXPECT_FALSE(FolderAccessIsLoose(With({}, "s-1-5-32-544"), kSetupUser)) << "SID texts ignore letter case";
    // The account running the setup created the folder: its own entry is
    // its right as owner.
    EXPECT_FALSE(FolderAccessIsLoose(With({{kSetupUser, true, kFullControl}}, kSetupUser), kSetupUser));
    // Any other owner may rewrite the list whenever it likes.
    EXPECT_TRUE(FolderAccessIsLoose(With({}, kOtherUser), kSetupUser));
    EXPECT_TRUE(FolderAccessIsLoose(With({{kOtherUser, true, kFullControl}}, kOtherUser), kSetupUser));
    EXPECT_TRUE(FolderAccessIsLoose(With({}, ""), kSetupUser)) << "a folder without an owner";
    EXPECT_TRUE(FolderAccessIsLoose(With({}, kSetupUser), "")) << "the running account unknown";
    // No access list at all lets everyone do everything.
    EXPECT_TRUE(FolderAccessIsLoose(FolderSecurity{kAdmins, std::nullopt}, kSetupUser));
    EXPECT_FALSE(FolderAccessIsLoose(FolderSecurity{kAdmins, std::vector<AccessEntry>{}}, kSetupUser))
        << "an empty list lets nobody in";
}

TEST(FolderSecurityRules, EveryRightThatChangesTheFolderMakesItLoose) {
    struct Right {
        std::uint32_t mask;
        const char* what;
    } rights[] = {
        {0x00000002, "add file"},      {0x00000004, "add subfolder"}, {0x00000040, "delete child"},
        {0x00010000, "delete"},        {0x00040000, "write DAC"},     {0x00080000, "write owner"},
        {0x10000000, "generic all"},   {0x40000000, "generic write"}, {kFullControl, "full control"},
        {0x001301bf, "modify"},
    };
    for (const std::string& trustee : {kEveryone, kUsers, kAuthenticated, kInteractive, kOtherUser, std::string()}) {
        for (const Right& r : rights)
            EXPECT_TRUE(FolderAccessIsLoose(With({{trustee, true, r.mask}}), kSetupUser)) << trustee << " " << r.what;
        // Reading, running and the attributes change nothing inside.
        EXPECT_FALSE(FolderAccessIsLoose(With({{trustee, true, kReadAndRun | 0x00000100 | 0x00000010}}), kSetupUser))
            << trustee;
    }
    // The running account counts as owner only while it is the owner.
    EXPECT_TRUE(FolderAccessIsLoose(With({{kSetupUser, true, kFullControl}}), kSetupUser));
}

TEST(FolderSecurityRules, DenyEntriesDoNotCloseTheFolder) {
    // Wherever a deny entry stands, the allow entry still shows that the
    // folder was opened to users.
    EXPECT_TRUE(FolderAccessIsLoose(With({{kEveryone, false, kFullControl}, {kEveryone, true, kFullControl}}),
                                    kSetupUser));
    EXPECT_FALSE(FolderAccessIsLoose(With({{kUsers, false, kFullControl}}), kSetupUser));
}

TEST(FolderSecurityRules, PathsInsideTheCacheFolder) {
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"C:\\ProgramData\\{R}\\Setup.exe", "C:\\ProgramData\\{R}", true},
        {"C:\\ProgramData\\{R}\\Setup.exe", "C:\\ProgramData\\{R}\\", true},
        {"c:\\programdata\\{r}\\sub\\setup.exe", "C:\\ProgramData\\{R}\\", true},
        {"C:/ProgramData/{R}/Setup.exe", "C:\\ProgramData\\{R}\\", true},
        {"C:\\ProgramData\\{R}", "C:\\ProgramData\\{R}\\", true},
        {"C:\\ProgramData\\{R}2\\Setup.exe", "C:\\ProgramData\\{R}", false},
        {"C:\\ProgramData\\Setup.exe", "C:\\ProgramData\\{R}\\", false},
        {"D:\\Media\\Setup.exe", "C:\\ProgramData\\{R}\\", false},
        {"C:\\ProgramData\\{R}\\Setup.exe", "", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(PathIsInsideFolder(k.path, k.folder), k.inside) << k.path << " in " << k.folder;
}
