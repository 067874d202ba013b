/*
 * Tests StartSession, which takes a RunContext built from a setup script, startup values, a fake
 * host and a trace, and fills in the session's variables, labels, component selection and records.
 * Each test builds a fresh Session, changes the host's files, installed code or admin flag, or the
 * script, and then builds the context. The context must be built after those changes, and each
 * attempt gets its own context. A false result from StartSession means the session could not
 * begin. The checks then read cx.vars, cx.labels, cx.components, cx.selectionBaseline and
 * cx.records.
 */
#include "engine/session_start.h"

#include <gtest/gtest.h>

#include "fake_host.h"
#include "script_builder.h"

using namespace qv;
using qv::testing::FakeHost;
using qv::testing::ScriptBuilder;

namespace {

// The default session: an administrator host, a script holding only one Label command, and the
// shared test startup values.
struct Session {
    FakeHost host;
    Trace trace;
    // The one label lets the first test check that StartSession collects labels, and that it
    // stores their names in upper case.
    SetupScript script = ScriptBuilder().Add("Label", {"start"}).Build();
    StartupValues values = qv::testing::TestStartupValues();

    // An empty file at the database path is enough for the start to find its database; tests that
    // clear host.files remove it and make StartSession fail unless a patch stands in.
    Session() { host.files[values.databasePath] = ""; }
};

}  // namespace

// With no product installed and an administrator host, the target goes under Program Files for all
// users; SUPPORTDIR is the fake host's temporary folder, and SFXPATH stays empty without a /m
// switch.
TEST(SessionStart, FirstRunAsAdministratorGoesToProgramFiles) {
    Session s;
    RunContext cx(s.script, s.values, s.host, s.trace);
    ASSERT_TRUE(StartSession(cx));
    EXPECT_EQ(cx.vars.Get("TARGETDIR"), "C:\\Program Files\\Test Product\\");
    EXPECT_EQ(cx.vars.Get("ALLUSERS"), "TRUE");
    EXPECT_EQ(cx.vars.Get("MAINTENANCE"), "FALSE");
    EXPECT_EQ(cx.vars.Get("SUPPORTDIR"), "C:\\Temp\\zor1\\");
    EXPECT_EQ(cx.vars.Get("DATADIR"), "C:\\Setup\\data\\");
    EXPECT_EQ(cx.vars.Get("SFXPATH"), "");
    // The "start" label is collected once, upper-cased to "START".
    ASSERT_EQ(cx.labels.size(), 1u);
    EXPECT_EQ(cx.labels[0].name, "START");
}

// Clearing the admin flag moves the default target into the user's profile and sets ALLUSERS to
// FALSE.
TEST(SessionStart, FirstRunAsUserGoesToTheProfile) {
    Session s;
    s.host.admin = false;
    RunContext cx(s.script, s.values, s.host, s.trace);
    ASSERT_TRUE(StartSession(cx));
    EXPECT_EQ(cx.vars.Get("TARGETDIR"), "C:\\Users\\me\\Test Product\\");
    EXPECT_EQ(cx.vars.Get("ALLUSERS"), "FALSE");
    // UNINSTALLLINK is set only by RefreshPerCommandVariables, not by StartSession; it points into
    // the per-user Application Data folder named by the script's revision code, the same code the
    // patch test finds in REVISIONCODE.
    RefreshPerCommandVariables(cx);
    EXPECT_EQ(cx.vars.Get("UNINSTALLLINK"),
              "C:\\Users\\me\\Application Data\\{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}\\Setup.exe");
}

// One case per installed package code: none installed, the script's own revision in another letter
// case, and a different code.
TEST(SessionStart, InstalledProductDecidesMaintenanceOrUpgrade) {
    struct Case {
        const char* installed;
        const char* maintenance;
        const char* upgrade;
    } cases[] = {{"", "FALSE", "FALSE"},
                 {"{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}", "TRUE", "FALSE"},
                 {"{99999999-BBBB-CCCC-DDDD-EEEEEEEEEEEE}", "FALSE", "TRUE"}};
    // The second case shows that the installed code is compared with the revision code without
    // regard to case: it gives maintenance rather than an upgrade.
    for (const Case& c : cases) {
        Session s;
        s.host.installedPackageCode = c.installed;
        RunContext cx(s.script, s.values, s.host, s.trace);
        ASSERT_TRUE(StartSession(cx));
        EXPECT_EQ(cx.vars.Get("MAINTENANCE"), c.maintenance) << c.installed;
        EXPECT_EQ(cx.vars.Get("NEEDSUPGRADE"), c.upgrade) << c.installed;
        // NEWINSTANCE is TRUE whenever any package code is installed and FALSE when the host
        // reports none.
        EXPECT_EQ(cx.vars.Get("NEWINSTANCE"), *c.installed ? "TRUE" : "FALSE") << c.installed;
    }
}

// instance.dat in the setup folder holds three CRLF lines: product code, revision code and title.
// Its title already shows in STARTMENU and TARGETDIR, so the file is read before those values are
// derived, and its revision code keeps the letter case it was written in.
TEST(SessionStart, InstanceFileReplacesCodesAndTitleBeforeTheyArePublished) {
    Session s;
    s.host.files["C:\\Setup\\instance.dat"] =
        "{0F0E0D0C-0B0A-0908-0706-050403020100}\r\n{a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d6}\r\nSecond Copy\r\n";
    RunContext cx(s.script, s.values, s.host, s.trace);
    ASSERT_TRUE(StartSession(cx));
    EXPECT_EQ(cx.vars.Get("PRODUCTCODE"), "{0F0E0D0C-0B0A-0908-0706-050403020100}");
    EXPECT_EQ(cx.vars.Get("REVISIONCODE"), "{a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d6}");
    EXPECT_EQ(cx.vars.Get("TITLE"), "Second Copy");
    EXPECT_EQ(cx.vars.Get("STARTMENU"), "Second Copy");
    EXPECT_EQ(cx.vars.Get("TARGETDIR"), "C:\\Program Files\\Second Copy\\");
}

// With no files at all the start fails; a Setup.msp in the support folder can take the database's
// place.
TEST(SessionStart, APatchBesideTheDatabaseIsEnough) {
    Session s;
    s.host.files.clear();
    RunContext cx(s.script, s.values, s.host, s.trace);
    EXPECT_FALSE(StartSession(cx));
    s.host.files["C:\\Temp\\zor1\\Setup.msp"] = "";
    // A fresh context for the second attempt, built after the patch file exists.
    RunContext again(s.script, s.values, s.host, s.trace);
    EXPECT_TRUE(StartSession(again));
}

// The /m= switch names the self-extractor: SFXPATH is its folder with a trailing backslash and
// SFXFILE its name, both lower-cased. CMDLINE keeps the arguments after the program name as
// written.
TEST(SessionStart, SelfExtractorPathGivesFolderAndFile) {
    Session s;
    s.values.commandLine = ParseCommandLine("setup.exe /m=C:\\Downloads\\Product.EXE");
    RunContext cx(s.script, s.values, s.host, s.trace);
    ASSERT_TRUE(StartSession(cx));
    EXPECT_EQ(cx.vars.Get("SFXPATH"), "c:\\downloads\\");
    EXPECT_EQ(cx.vars.Get("SFXFILE"), "product.exe");
    EXPECT_EQ(cx.vars.Get("CMDLINE"), "/m=C:\\Downloads\\Product.EXE");
}

// When the installed code matches the revision code, the selection is restored from Setup.dat and
// Setup.par in the per-user cache folder. Setup.dat lists component names up to "$", then one
// TRUE/FALSE flag per name up to "$", then the target folder, the ALLUSERS value and the start
// menu folder.
TEST(SessionStart, MaintenanceRestoresTheCachedSelection) {
    Session s;
    s.host.installedPackageCode = s.script.revisionCode;
    s.script.componentSizes = {{"Docs", 300}, {"Tools", 4000}};
    const std::string cache = "C:\\Users\\me\\Application Data\\{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}\\";
    s.host.files[cache + "Setup.dat"] =
        "VOSK-PREDEF-COMPONENT\r\nDocs\r\nTools\r\n$\r\nTRUE\r\nTRUE\r\nFALSE\r\n$\r\nD:\\Apps\\\r\nFALSE\r\nMenu\r\nDATA~1\r\n";
    s.host.files[cache + "Setup.par"] = "AQV1\r\nTRUE\r\n";
    RunContext cx(s.script, s.values, s.host, s.trace);
    ASSERT_TRUE(StartSession(cx));
    EXPECT_EQ(cx.vars.Get("MAINTENANCE"), "TRUE");
    EXPECT_EQ(cx.vars.Get("TARGETDIR"), "D:\\Apps\\");
    EXPECT_EQ(cx.vars.Get("ALLUSERS"), "FALSE");
    EXPECT_EQ(cx.vars.Get("STARTMENU"), "Menu");
    // Only Docs is flagged TRUE among the sized components (Tools is FALSE), so the baseline is
    // 300 and not 4300.
    EXPECT_EQ(cx.selectionBaseline, 300);
    // The three names from Setup.dat, the first listed line included; the lookup of "tools" shows
    // that component names match without regard to case.
    ASSERT_EQ(cx.components.size(), 3u);
    EXPECT_FALSE(cx.components.IsSelected("tools"));
    // Setup.par lines are appended to the parameter log as read.
    EXPECT_EQ(cx.records.parameterLog, (std::vector<std::string>{"AQV1", "TRUE"}));
}

// In maintenance with no Setup.dat the target stays empty rather than taking the default folder,
// and the predefined component still takes position 0.
TEST(SessionStart, MaintenanceWithoutASelectionFileLeavesTargetEmpty) {
    Session s;
    s.host.installedPackageCode = s.script.revisionCode;
    RunContext cx(s.script, s.values, s.host, s.trace);
    ASSERT_TRUE(StartSession(cx));
    EXPECT_EQ(cx.vars.Get("TARGETDIR"), "");
    EXPECT_EQ(cx.components.Position(kPredefinedComponent), 0);
}

// Each command header yields a property named by prefixing "A" to its name, with the initial value
// FALSE; each name and value pair is also appended to the parameter log, in header order.
TEST(SessionStart, CommandHeadersSeedTheirActivationProperties) {
    Session s;
    s.script = ScriptBuilder().Add("Write Registry").Add("Comment").Add("Install Files").Build();
    s.script.commandHeaders = {{"QV0", "0"}, {"QV2", "2"}};
    RunContext cx(s.script, s.values, s.host, s.trace);
    ASSERT_TRUE(StartSession(cx));
    ASSERT_EQ(cx.records.properties.size(), 2u);
    EXPECT_EQ(cx.records.properties[1].name, "AQV2");
    EXPECT_EQ(cx.records.properties[1].value, "FALSE");
    EXPECT_EQ(cx.records.parameterLog, (std::vector<std::string>{"AQV0", "FALSE", "AQV2", "FALSE"}));
}

// A patch run with no database: the HKLM uninstall string's quoted Setup.exe path leads to the
// installed revision's folder, and the Setup.dat there supplies the selection (Core is TRUE, so
// the baseline is 77).
TEST(SessionStart, APatchLoadsTheInstalledRevisionsSelection) {
    Session s;
    s.host.files.clear();
    s.host.files["C:\\Temp\\zor1\\Setup.msp"] = "";
    s.host.uninstallStrings["HKLM"] = "\"C:\\ProgramData\\Application Data\\{OLD}\\Setup.exe\" REMOVE=TRUE MODIFY=FALSE";
    s.script.componentSizes = {{"Core", 77}};
    s.host.files["C:\\ProgramData\\Application Data\\{OLD}\\Setup.dat"] = "Core\r\n$\r\nTRUE\r\n$\r\nC:\\Old\\\r\nTRUE\r\nOld\r\n";
    RunContext cx(s.script, s.values, s.host, s.trace);
    ASSERT_TRUE(StartSession(cx));
    EXPECT_EQ(cx.selectionBaseline, 77);
    // The revision code published is still the script's own, not one taken from the installed
    // product's folder.
    EXPECT_EQ(cx.vars.Get("REVISIONCODE"), "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
}

// Its codes and title become folder names of the product cache and the
// hand-over file: a file that would lead those elsewhere counts as absent.
TEST(SessionStart, AnInstanceFileWithUnusableFieldsIsIgnored) {
    // The first file's product code climbs out of its folder, and the second file's title is "..".
    for (const char* text : {"..\\..\\Windows\r\n{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}\r\nCopy\r\n",
                             "{0F0E0D0C-0B0A-0908-0706-050403020100}\r\n{A1B2C3D4-E5F6-A7B8-C9D0-E1F2A3B4C5D6}\r\n..\r\n"}) {
        // Labels any failure with the file text under test.
        SCOPED_TRACE(text);
        Session s;
        // The installed code equals the script's revision code, as it would without an instance
        // file, so maintenance is expected.
        s.host.installedPackageCode = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
        s.host.files["C:\\Setup\\instance.dat"] = text;
        RunContext cx(s.script, s.values, s.host, s.trace);
        ASSERT_TRUE(StartSession(cx));
        // These are the script's defaults, which show that nothing from the file was taken.
        EXPECT_EQ(cx.vars.Get("PRODUCTCODE"), "{11111111-2222-3333-4444-555555555555}");
        EXPECT_EQ(cx.vars.Get("REVISIONCODE"), "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
        EXPECT_EQ(cx.vars.Get("TITLE"), "Test Product");
        // As without a file, an installed product is a new instance.
        EXPECT_EQ(cx.vars.Get("MAINTENANCE"), "TRUE");
        EXPECT_EQ(cx.vars.Get("NEWINSTANCE"), "TRUE");
    }
}
