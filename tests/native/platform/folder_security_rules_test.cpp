/*
 * Checks the rules that judge a cache folder's security: whether its owner and access list let
 * anyone but an accepted owner change it, and whether a path lies inside it. It also checks the
 * descriptor texts the setup asks for when creating folders, and what is wrong with the folder
 * above a product cache. Most cases start from the closed list of three allow entries and append
 * extra entries, with the administrators as default owner. A small reader turns descriptor texts
 * back into owner, protection flag and entries, so created folders can be judged by
 * FolderAccessIsLoose too.
 */
#include "platform/folder_security_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace qv;

namespace {

// Trustees are SID texts. kSetupUser and kOtherUser share a prefix and differ only in the last
// part, so telling them apart needs the whole text.
const std::string kSystem = "S-1-5-18";
const std::string kAdmins = "S-1-5-32-544";
const std::string kInstaller = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
const std::string kUsers = "S-1-5-32-545";
const std::string kEveryone = "S-1-1-0";
const std::string kAuthenticated = "S-1-5-11";
const std::string kInteractive = "S-1-5-4";
const std::string kSetupUser = "S-1-5-21-1-2-3-1000";
const std::string kOtherUser = "S-1-5-21-1-2-3-1001";

// Access masks as 32-bit right bits, which the tests combine with |.
constexpr std::uint32_t kFullControl = 0x001f01ff;
constexpr std::uint32_t kReadAndRun = 0x001200a9;

// What the cache folder carries once the setup has closed it.
std::vector<AccessEntry> Closed() {
    // Entries are {sid, allow, mask}: full control for system and administrators, read and run for
    // users.
    return {{kSystem, true, kFullControl}, {kAdmins, true, kFullControl}, {kUsers, true, kReadAndRun}};
}

// Extra entries follow the closed ones, so any looseness a test finds comes from the extras or the
// owner.
FolderSecurity With(std::vector<AccessEntry> extra, const std::string& owner = kAdmins) {
    std::vector<AccessEntry> entries = Closed();
    entries.insert(entries.end(), extra.begin(), extra.end());
    return {owner, entries};
}

}  // namespace

// Administrators, system, installer service and the running account are accepted owners. Any other
// owner, an empty owner or an unknown running account makes the folder loose.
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
    // Another owner stays loose even when its only added entry is its own full control.
    EXPECT_TRUE(FolderAccessIsLoose(With({{kOtherUser, true, kFullControl}}, kOtherUser), kSetupUser));
    EXPECT_TRUE(FolderAccessIsLoose(With({}, ""), kSetupUser)) << "a folder without an owner";
    EXPECT_TRUE(FolderAccessIsLoose(With({}, kSetupUser), "")) << "the running account unknown";
    // No access list at all lets everyone do everything.
    EXPECT_TRUE(FolderAccessIsLoose(FolderSecurity{kAdmins, std::nullopt}, kSetupUser));
    EXPECT_FALSE(FolderAccessIsLoose(FolderSecurity{kAdmins, std::vector<AccessEntry>{}}, kSetupUser))
        << "an empty list lets nobody in";
}

// Each right that can add, delete or rewrite, set alone on an allow entry for any of these
// trustees, makes the closed folder loose.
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
    // The empty text covers an entry whose trustee is unknown.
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

// Deny entries are not weighed against allow entries. An allow entry with write rights makes the
// folder loose wherever the deny stands.
TEST(FolderSecurityRules, DenyEntriesDoNotCloseTheFolder) {
    // Wherever a deny entry stands, the allow entry still shows that the
    // folder was opened to users.
    EXPECT_TRUE(FolderAccessIsLoose(With({{kEveryone, false, kFullControl}, {kEveryone, true, kFullControl}}),
                                    kSetupUser));
    // A deny entry alone grants nothing, so the folder stays closed.
    EXPECT_FALSE(FolderAccessIsLoose(With({{kUsers, false, kFullControl}}), kSetupUser));
}

// Paths compare ignoring case and slash direction, with or without a trailing separator on the
// folder, and the folder itself counts as inside. "{R}2" is a different component, not a child of
// "{R}", and an empty folder contains nothing.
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

namespace {

// A descriptor text as the system reads it when it creates a folder: the
// owner, whether the list is protected, and the entries with the flags that
// pass them on to files and subfolders. Only what the setup writes is
// understood; anything else fails the test that reads it.
struct Descriptor {
    // Owner SID text, empty when the descriptor names none.
    std::string owner;
    // Set by a "P" right after "D:".
    bool isProtected = false;
    std::vector<AccessEntry> entries;
    // Inheritance flags of each entry, in the same order as entries.
    std::vector<std::string> inheritance;
};

// Turns a two-letter alias from the table into its SID text. Anything else must already be an SID
// text starting with "S-1-", or the test fails.
std::string SidOf(const std::string& text) {
    static const std::pair<const char*, const char*> aliases[] = {
        {"SY", "S-1-5-18"}, {"BA", "S-1-5-32-544"}, {"BU", "S-1-5-32-545"}, {"WD", "S-1-1-0"}, {"AU", "S-1-5-11"},
        {"CO", "S-1-3-0"}};
    for (const auto& [alias, sid] : aliases)
        if (text == alias) return sid;
    if (text.rfind("S-1-", 0) != 0) ADD_FAILURE() << "unknown trustee " << text;
    return text;
}

// "FA" is full control, and a text starting with "0x" is parsed as hex. Anything else fails the
// test and counts as no rights.
std::uint32_t RightsOf(const std::string& text) {
    if (text == "FA") return kFullControl;
    if (text.rfind("0x", 0) == 0) return std::uint32_t(std::stoul(text, nullptr, 16));
    ADD_FAILURE() << "unknown rights " << text;
    return 0;
}

// Reads "O:<owner>D:[P](entry)(entry)...": the owner is the text between "O:" and "D:", and each
// entry lies in parentheses.
Descriptor Read(const std::string& text) {
    Descriptor d;
    std::size_t acl = text.find("D:");
    // The owner part is optional; without it, the case supplies the creator's default later.
    if (text.rfind("O:", 0) == 0) d.owner = SidOf(text.substr(2, acl - 2));
    EXPECT_NE(acl, std::string::npos) << text;
    if (acl == std::string::npos) return d;
    std::size_t at = acl + 2;
    if (text.compare(at, 1, "P") == 0) {
        d.isProtected = true;
        ++at;
    }
    while (at < text.size()) {
        std::size_t end = text.find(')', at);
        if (text[at] != '(' || end == std::string::npos) {
            ADD_FAILURE() << "not an entry at " << text.substr(at);
            break;
        }
        std::vector<std::string> f;
        // Appending ';' lets the split loop take the last field too. "A;OICI;FA;;;SY" becomes
        // "A;OICI;FA;;;SY;" and splits into A, OICI, FA, two empty fields and SY.
        std::string ace = text.substr(at + 1, end - at - 1) + ";";
        for (std::size_t p = 0, q; (q = ace.find(';', p)) != std::string::npos; p = q + 1) f.push_back(ace.substr(p, q - p));
        // Exactly six fields are required: the type is the first, the flags the second, the rights
        // the third and the trustee the sixth.
        EXPECT_EQ(f.size(), 6u) << ace;
        if (f.size() != 6) break;
        EXPECT_TRUE(f[0] == "A" || f[0] == "D") << ace;
        // "A" marks an allow entry, and anything else that passed the check above is a deny.
        d.entries.push_back({SidOf(f[5]), f[0] == "A", RightsOf(f[2])});
        d.inheritance.push_back(f[1]);
        at = end + 1;
    }
    return d;
}

// ORs the masks of allow entries whose SID text equals sid exactly; deny entries add nothing.
std::uint32_t RightsOfTrustee(const Descriptor& d, const std::string& sid) {
    std::uint32_t rights = 0;
    for (const AccessEntry& e : d.entries)
        if (e.allow && e.sid == sid) rights |= e.mask;
    return rights;
}

}  // namespace

// What the setup asks the system for when it creates folders; the system
// under Wine derives lists of its own, so only here are they checked whole.
TEST(FolderSecurityRules, NewFoldersAreCreatedClosed) {
    // Each case gives the descriptor text the setup produces, the owner the created folder ends
    // with, and the rights each listed trustee must hold.
    struct Case {
        const char* what;
        std::string descriptor;
        std::string ownerOnceCreated;  // the creator's default where none is asked for
        std::vector<std::pair<std::string, std::uint32_t>> rights;
    } cases[] = {
        {"product cache", ClosedFolderDescriptor(), kAdmins,
         {{kSystem, kFullControl}, {kAdmins, kFullControl}, {kUsers, kReadAndRun}}},
        {"workspace of an elevated run", PrivateFolderDescriptor(kSetupUser), kSetupUser,
         {{kSystem, kFullControl}, {kAdmins, kFullControl}, {kSetupUser, kFullControl}}},
        {"workspace of a run as the system", PrivateFolderDescriptor(kSystem), kSystem,
         {{kSystem, kFullControl}, {kAdmins, kFullControl}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.descriptor);
        Descriptor d = Read(c.descriptor);
        EXPECT_TRUE(d.isProtected) << "a shared parent's rights would reach it";
        for (const std::string& flags : d.inheritance) EXPECT_EQ(flags, "OICI") << "files and subfolders inherit";
        // A descriptor without an owner leaves the folder to its creator, so that expected default
        // is filled in before comparing.
        if (d.owner.empty()) d.owner = c.ownerOnceCreated;
        EXPECT_EQ(d.owner, c.ownerOnceCreated);
        for (const auto& [sid, rights] : c.rights) EXPECT_EQ(RightsOfTrustee(d, sid), rights) << sid;
        // No entry may name a trustee outside the expected list.
        for (const AccessEntry& e : d.entries)
            EXPECT_TRUE(std::any_of(c.rights.begin(), c.rights.end(), [&](const auto& r) { return r.first == e.sid; }))
                << "an entry for " << e.sid;
        for (const std::string& other : {kEveryone, kAuthenticated, kInteractive, kOtherUser})
            EXPECT_EQ(RightsOfTrustee(d, other), 0u) << other;
        // The read-back security is fed to FolderAccessIsLoose with the owner as running account,
        // tying what creation asks for to what the check accepts.
        FolderSecurity created{d.owner, d.entries};
        EXPECT_FALSE(FolderAccessIsLoose(created, c.ownerOnceCreated)) << "the setup would move it aside again";
    }
    // The private workspace lets no one else even read what the run unpacks.
    EXPECT_EQ(RightsOfTrustee(Read(PrivateFolderDescriptor(kSetupUser)), kUsers), 0u);
}

// A link as parent is reported first, even when another user owns it. Otherwise the owner alone
// decides: accepted owners pass even with a loose list. The users group, another user, no owner or
// unreadable security all report that the folder belongs to another user.
TEST(FolderSecurityRules, TheFolderAboveAProductCache) {
    struct Case {
        const char* what;
        bool isLink;
        std::optional<FolderSecurity> parent;
        std::optional<std::string> problem;
    } cases[] = {
        {"the administrators'", false, With({}), std::nullopt},
        {"the system's", false, With({}, kSystem), std::nullopt},
        {"the installer service's", false, With({}, kInstaller), std::nullopt},
        {"the running user's", false, With({}, kSetupUser), std::nullopt},
        // Owners may change the list at will, whatever it says now.
        {"loose but the administrators'", false, With({{kEveryone, true, kFullControl}}), std::nullopt},
        {"the users group's", false, With({}, kUsers), "its parent folder belongs to another user"},
        {"another user's", false, With({}, kOtherUser), "its parent folder belongs to another user"},
        {"without an owner", false, With({}, ""), "its parent folder belongs to another user"},
        {"unreadable", false, std::nullopt, "its parent folder belongs to another user"},
        {"a link", true, With({}), "its parent folder is a link"},
        {"a link another user owns", true, With({}, kOtherUser), "its parent folder is a link"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CacheParentProblem(c.isLink, c.parent, kSetupUser), c.problem) << c.what;
}
