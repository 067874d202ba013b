/*
 * Checks what an installer run derives from its request: the silent mode, caption and all-users
 * flag read from an encoded variables list, the run folder taken from the dialog file, and the
 * handover file named after the product code.
 */
#include "installer/installer_plan.h"

#include <gtest/gtest.h>

#include "engine/variable_store.h"

using namespace qv;

TEST(InstallerPlan, RunSettingsComeFromTheVariablesSnapshot) {
    struct Case {
        std::vector<std::string> items;
        bool silent;
        const char* caption;
        bool allUsers;
    };
    // The names SILENT and TITLE match in any letter case, as does the value true, while ALLUSERS
    // must be written exactly. '-1' and '1' are not read as true, and a repeated name takes its
    // last value.
    const Case cases[] = {
        {{"SILENT", "TRUE", "TITLE", "My App", "ALLUSERS", "TRUE"}, true, "My App", true},
        {{"silent", "true", "Title", "x", "AllUsers", "true"}, true, "x", false},  // ALLUSERS counts only exactly
        {{"SILENT", "-1", "ALLUSERS", "1"}, false, "", false},
        {{"SILENT", "FALSE", "SILENT", "TRUE"}, true, "", false},  // the last value of a name counts
        {{}, false, "", false},
    };
    for (const Case& c : cases) {
        RunSettings s = ReadRunSettings(EncodeList(c.items));
        EXPECT_EQ(s.silent, c.silent) << EncodeList(c.items);
        EXPECT_EQ(s.caption, c.caption) << EncodeList(c.items);
        EXPECT_EQ(s.allUsers, c.allUsers) << EncodeList(c.items);
    }
}

TEST(InstallerPlan, RunDirectoryIsTheDialogFilesFolder) {
    InstallerRunRequest r;
    EXPECT_FALSE(RunDirectory(r).has_value());  // a patch run stays where it is
    r.dialogFile = "C:\\Temp\\zor1\\Progress.dfm";
    // The returned folder keeps its trailing backslash; a bare file name has no folder, so nothing
    // is returned.
    EXPECT_EQ(RunDirectory(r), "C:\\Temp\\zor1\\");
    r.dialogFile = "Progress.dfm";
    EXPECT_FALSE(RunDirectory(r).has_value());
}

TEST(InstallerPlan, HandoverFileLivesInTheTemporaryFolderUnderTheProductCode) {
    const char* code = "{11111111-2222-3333-4444-555555555555}";
    EXPECT_EQ(HandoverFilePath("C:\\Temp\\", code), std::string("C:\\Temp\\") + code);
    // A trailing backslash is added when the temporary folder lacks one, so both forms give the
    // same path.
    EXPECT_EQ(HandoverFilePath("C:\\Temp", code), std::string("C:\\Temp\\") + code);
}
