/*
 * Tests the commands that end a run, through ScriptRun, which runs a built script over the given
 * command families against a fake host. ScriptRun collects the exit code, the lines written by
 * Record commands, the restart count and the Run-key entries. Every terminating command is
 * followed by a Record, and an empty record list shows that nothing ran after it. ResumeCommand
 * and ResumeEntryName are also checked directly, as the pure helpers that build the resume entry's
 * value and name.
 */
#include "engine/termination.h"

#include <gtest/gtest.h>

#include "script_run.h"

using namespace qv;
using qv::testing::FakeHost;
using qv::testing::ScriptBuilder;
using qv::testing::ScriptRun;

// The families the engine's own tests run with.
constexpr unsigned kFamilies = qv::testing::kValueCommands | qv::testing::kTermination;

// The exit code is parsed from the expanded argument: a signed integer is kept, and text that is
// not a number, or is empty, gives 0.
TEST(Termination, ExitCodes) {
    struct Case {
        const char* value;
        int exitCode;
    } cases[] = {{"3010", 3010}, {"abc", 0}, {"-5", -5}, {"", 0}};
    for (const auto& c : cases) {
        ScriptRun run(kFamilies, ScriptBuilder()
                                     .Add("Set Variable", {"CODE", c.value})
                                     .Add("Terminate with Exit Code", {"$CODE$"})
                                     .Add("Record", {"after"})
                                     .Build());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.value;
        // The Record after the termination never runs.
        EXPECT_TRUE(run.recorded.empty());
    }
}

// Terminate Install ends the run without setting a code, so the exit code stays 0.
TEST(Termination, TerminateInstallKeepsTheExitCode) {
    ScriptRun run(kFamilies, ScriptBuilder().Add("Terminate Install").Add("Record", {"after"}).Build());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.recorded.empty());
}

// With ALLUSERS FALSE, the entry goes to HKCU. It is named by ResumeEntryName of the product code
// and holds the command line that started the run, and the host is restarted once.
TEST(Termination, RebootAndResumeWritesTheEntryOfTheChosenHive) {
    SetupScript script = ScriptBuilder().Add("Set Variable", {"ALLUSERS", "FALSE"}).Add("Reboot and Resume").Build();
    ScriptRun run(kFamilies, script, "C:\\Setup\\Setup.exe /s");
    EXPECT_EQ(run.host.restarts, 1);
    ASSERT_EQ(run.host.runEntries.size(), 1u);
    EXPECT_EQ(run.host.runEntries["HKCU\\11111111"], "C:\\Setup\\Setup.exe /s");
}

// The Run key is readable by every user: the passwords of the command line
// are left out of the resume entry, the other arguments kept as written.
TEST(Termination, ResumeEntryLeavesThePasswordsOut) {
    // With ALLUSERS TRUE, the entry goes to HKLM; the /k= switch and DBPASSWORD= are dropped, and
    // the quoted TARGETDIR argument keeps its quotes.
    SetupScript script = ScriptBuilder().Add("Set Variable", {"ALLUSERS", "TRUE"}).Add("Reboot and Resume").Build();
    ScriptRun run(kFamilies, script, "C:\\Setup\\Setup.exe /k=Secret42 /s \"TARGETDIR=C:\\My App\" DBPASSWORD=x");
    EXPECT_EQ(run.host.runEntries["HKLM\\11111111"], "C:\\Setup\\Setup.exe /s \"TARGETDIR=C:\\My App\"");
    // The switch is matched in either case and with either "/" or "-". A quoted argument is
    // dropped whole, and spacing between kept arguments is preserved. "/keep=1" and a bare "k=c"
    // are not the password switch, and a lone "/" or "-" is kept on its own.
    const std::pair<const char*, const char*> tails[] = {
        {"/k=Secret42", ""},
        {"-K=Secret42 /s", "/s"},
        {"/s  \"/k=with blank\"  /l=c:\\log.txt", "/s  /l=c:\\log.txt"},
        {"/s /k=a -k=b", "/s"},
        {"/keep=1 /s", "/keep=1 /s"},
        // arguments around the ones taken out never run together into a new one
        {"/ /k=a /k=b k=c", "/ k=c"},
        {"- /k=a DBPASSWORD=b k=c /s", "- k=c /s"},
    };
    // The expected value is the program path, then a single space and the kept tail when that tail
    // is not empty.
    for (const auto& [tail, kept] : tails)
        EXPECT_EQ(ResumeCommand("C:\\s.exe", "", tail), std::string("C:\\s.exe") + (*kept ? " " : "") + kept) << tail;
}

// A self-extractor path replaces the program path. An empty tail leaves the program alone with no
// trailing space. The entry name is the text between the opening brace and the first dash.
TEST(Termination, ResumeCommandPrefersTheSelfExtractor) {
    EXPECT_EQ(ResumeCommand("C:\\s.exe", "c:\\dl\\pack.exe", "/m=C:\\dl\\pack.exe"),
              "c:\\dl\\pack.exe /m=C:\\dl\\pack.exe");
    EXPECT_EQ(ResumeCommand("C:\\s.exe", "", ""), "C:\\s.exe");
    EXPECT_EQ(ResumeEntryName("{1234ABCD-0000-0000-0000-000000000000}"), "1234ABCD");
}

// The product's entry is removed from both hives at the next start, and another product's entry is
// left alone.
TEST(Termination, TheNextStartRemovesTheResumeEntryFromBothHives) {
    FakeHost host;
    host.runEntries["HKCU\\11111111"] = "x";
    host.runEntries["HKLM\\11111111"] = "x";
    host.runEntries["HKCU\\22222222"] = "other product";
    // Giving the host first and running later keeps the preset entries in place before the start.
    ScriptRun run(kFamilies, host);
    run.Run(ScriptBuilder().Add("Comment").Build());
    EXPECT_EQ(run.host.runEntries.size(), 1u);
    EXPECT_TRUE(run.host.runEntries.count("HKCU\\22222222"));
}

// Reboot Computer restarts the host once and ends the run.
TEST(Termination, RebootComputerAsksOnceAndEnds) {
    ScriptRun run(kFamilies, ScriptBuilder().Add("Reboot Computer").Add("Record", {"after"}).Build());
    EXPECT_EQ(run.host.restarts, 1);
    EXPECT_TRUE(run.recorded.empty());
}
