/*
 * Checks the values written when a product registers itself: the uninstall entry with its quoted
 * commands, the registry key paths, the cache's instance and parameter-log texts, retired and
 * replaced cache folders, and the estimated size. Each function takes paths and texts and returns
 * strings or name/value pairs, so the tests compare exact results.
 */
#include "installer/product_registration_values.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(ProductRegistrationValues, UninstallEntryQuotesTheCommandsItRuns) {
    SetupScript s;
    s.publisher = "Pub";
    s.contact = "Con";
    s.helpLink = "Help";
    s.updateLink = "Upd";
    s.comments = "Com";
    // The setup path holds spaces, so the commands quote it; DisplayIcon keeps it unquoted.
    auto values = UninstallEntryValues("C:\\Application Data\\{R}\\Setup.exe", "My App", s);
    std::vector<std::pair<std::string, std::string>> expected = {
        {"DisplayIcon", "C:\\Application Data\\{R}\\Setup.exe"},
        {"DisplayName", "My App"},
        {"UninstallString", "\"C:\\Application Data\\{R}\\Setup.exe\" REMOVE=TRUE MODIFY=FALSE"},
        {"ModifyPath", "\"C:\\Application Data\\{R}\\Setup.exe\""},
        {"Publisher", "Pub"}, {"Contact", "Con"}, {"HelpLink", "Help"}, {"URLUpdateInfo", "Upd"}, {"Comments", "Com"},
    };
    // The order of the pairs is fixed: icon, name, the two commands, then the script's five texts.
    EXPECT_EQ(values, expected);
    EXPECT_EQ(UninstallKey("My App"), "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\My App");
    EXPECT_EQ(IdentCacheKey("{P}"), "SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\{P}");
}

TEST(ProductRegistrationValues, FilesOfTheCache) {
    // Each of the three values ends with CR LF, the last one included.
    EXPECT_EQ(InstanceText("{P}", "{R}", "T"), "{P}\r\n{R}\r\nT\r\n");
    EXPECT_EQ(ParameterLogText({}), "");
    // Parameter items are written one per line as they are, so $NEWLINE$ stays encoded here.
    EXPECT_EQ(ParameterLogText({"AK", "TRUE", "PK_1", "a$NEWLINE$b"}), "AK\r\nTRUE\r\nPK_1\r\na$NEWLINE$b\r\n");
    struct Case {
        std::string cache;
        int n;
        std::string retired;
    } cases[] = {
        {"C:\\Data\\Application Data\\{R}\\", 0, "C:\\Data\\Application Data\\~0\\"},
        {"C:\\Data\\Application Data\\{R}\\", 12, "C:\\Data\\Application Data\\~12\\"},
        {"C:\\Data\\{R}", 1, "C:\\Data\\~1\\"},
    };
    // The cache folder's last name is replaced by '~' and the number, and a trailing backslash is
    // added when missing; for example, 'C:\Data\{R}' with 1 gives 'C:\Data\~1\'.
    for (const Case& k : cases) EXPECT_EQ(RetiredCacheFolder(k.cache, k.n), k.retired) << k.cache;
}

TEST(ProductRegistrationValues, ManagedValuesSkipWhatIsUnknown) {
    const std::string setup = "C:\\Application Data\\{R}\\Setup.exe";
    const std::string quiet = "\"C:\\Application Data\\{R}\\Setup.exe\" REMOVE=TRUE MODIFY=FALSE /s";
    using Values = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::string version, location;
        Values expected;
    } cases[] = {
        {"1.2.3", "C:\\Program Files\\My App\\",
         {{"QuietUninstallString", quiet}, {"DisplayVersion", "1.2.3"}, {"InstallLocation", "C:\\Program Files\\My App\\"}}},
        {"", "C:\\App\\", {{"QuietUninstallString", quiet}, {"InstallLocation", "C:\\App\\"}}},
        {"", "", {{"QuietUninstallString", quiet}}},
    };
    // An empty version or location is left out rather than written empty, while the quiet command
    // is present in every case.
    for (const Case& k : cases) EXPECT_EQ(ManagedUninstallValues(setup, k.version, k.location), k.expected) << k.version;
    // The quiet command is the registered one plus " /s", nothing else.
    auto entry = UninstallEntryValues(setup, "T", SetupScript{});
    // entry[2] is UninstallString, so the quiet command must stay that value plus ' /s'.
    EXPECT_EQ(entry[2].second + " /s", quiet);
}

TEST(ProductRegistrationValues, EstimatedSizeRoundsUpToKilobytes) {
    struct Case {
        std::int64_t bytes;
        std::uint32_t kb;
    } cases[] = {
        {0, 0}, {-5, 0}, {1, 1}, {1024, 1}, {1025, 2}, {10 * 1024 * 1024, 10240},
        {0xFFFFFFFFLL * 1024, 0xFFFFFFFFu}, {0xFFFFFFFFLL * 1024 + 1, 0xFFFFFFFFu}, {INT64_MAX, 0xFFFFFFFFu},
    };
    // Bytes round up to whole kilobytes, so 1025 gives 2. Zero and negatives give 0, and anything
    // above 0xFFFFFFFF KB is held at 0xFFFFFFFF so the result fits in 32 bits.
    for (const Case& k : cases) EXPECT_EQ(EstimatedSizeKb(k.bytes), k.kb) << k.bytes;
}

TEST(ProductRegistrationValues, OnlyARevisionFolderOfTheRootIsAReplacedCache) {
    const std::string root = "C:\\Users\\Public\\Application Data\\";
    const std::string current = root + "{11111111-2222-3333-4444-555555555555}\\";
    const std::string older = root + "{0A0B0C0D-AAAA-bbbb-CCCC-0123456789AB}\\";
    // An accepted folder comes back exactly as registered rather than rebuilt from the root.
    EXPECT_EQ(ReplacedCacheFolder(older, root, current), older);
    EXPECT_EQ(ReplacedCacheFolder("c:\\users\\public\\application data\\{0A0B0C0D-AAAA-bbbb-CCCC-0123456789AB}\\",
                                  root, current),
              "c:\\users\\public\\application data\\{0A0B0C0D-AAAA-bbbb-CCCC-0123456789AB}\\")
        << "letter case does not matter";
    struct Case {
        const char* what;
        std::string registered;
    };
    const Case refused[] = {
        {"empty", ""},
        {"this build's own folder", current},
        {"the same in other letter case", "C:\\USERS\\PUBLIC\\APPLICATION DATA\\{11111111-2222-3333-4444-555555555555}\\"},
        {"the root itself", root},
        {"another root", "C:\\Windows\\Temp\\{0A0B0C0D-AAAA-BBBB-CCCC-0123456789AB}\\"},
        {"no trailing backslash", root + "{0A0B0C0D-AAAA-BBBB-CCCC-0123456789AB}"},
        {"deeper down", older + "{0A0B0C0D-AAAA-BBBB-CCCC-0123456789AB}\\"},
        {"a name of GUID length that leaves the root", root + "..\\..\\..\\..\\..\\..\\..\\..\\Windows\\System\\"},
        {"a dash out of place", root + "{0A0B0C0D0-AAA-BBBB-CCCC-0123456789AB}\\"},
        {"not hexadecimal", root + "{0A0B0C0D-AAAA-BBBB-CCCC-0123456789AZ}\\"},
        {"no braces", root + "(0A0B0C0D-AAAA-BBBB-CCCC-0123456789AB)\\"},
    };
    // To be accepted, the folder must be the root followed by exactly one brace-wrapped name of
    // hex digits with the dashes in GUID places, then a trailing backslash. It must also differ
    // from the current folder in any letter case. A '..' chain of GUID length fails that shape
    // check.
    for (const Case& c : refused) EXPECT_FALSE(ReplacedCacheFolder(c.registered, root, current)) << c.what;
    // With no root, no folder counts as replaced.
    EXPECT_FALSE(ReplacedCacheFolder(older, "", current)) << "no root";
}
