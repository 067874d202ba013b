/*
 * Tests the script engine's run as a whole through the `ScriptRun` harness. It covers variable
 * expansion and naming, skipped commands, runtime and validation errors, the exit code and end
 * reason of each way a run ends, command-line presets, the variables the engine refreshes before
 * each command, and password masking in the trace. The command line given to a run decides whether
 * it is silent ("/s"), and silent runs show no errors. `run.var`, `run.recorded`, `run.exitCode`,
 * `run.endReason` and `run.traceText` expose what the run left behind.
 */
#include "engine/script_engine.h"

#include <gtest/gtest.h>

#include "script_run.h"

using namespace qv;
using qv::testing::ScriptBuilder;
using qv::testing::ScriptRun;

// The families the engine's own tests run with.
constexpr unsigned kFamilies = qv::testing::kValueCommands | qv::testing::kTermination;

// Names are stored upper-cased, and references in values match regardless of case. A name given as
// "$GREETING$" assigns to GREETING itself, so the second command appends "!". $NEWLINE$ expands to
// CR LF.
TEST(Engine, SetVariableExpandsAndDefinesUpperCased) {
    ScriptRun run(kFamilies, ScriptBuilder()
                                 .Add("Set Variable", {"greeting", "Hello $TITLE$$NEWLINE$bye"})
                                 .Add("Set Variable", {"$GREETING$", "$GREETING$!"})
                                 .Add("Record", {"$greeting$"})
                                 .Build());
    EXPECT_EQ(run.var("GREETING"), "Hello Test Product\r\nbye!");
    EXPECT_EQ(run.recorded, (std::vector<std::string>{"Hello Test Product\r\nbye!"}));
}

// The disabled Record, "Ignore" and the unknown command add nothing to `recorded`, while the
// commands around them still run.
TEST(Engine, DisabledAndIgnoredCommandsDoNotRun) {
    ScriptRun run(kFamilies, ScriptBuilder()
                                 .Add("Record", {"1"})
                                 .Disabled("Record", {"2"})
                                 .Add("Ignore")
                                 .Add("Record", {"3"})
                                 .Add("Unknown Command")
                                 .Build());
    EXPECT_EQ(run.recorded, (std::vector<std::string>{"1", "3"}));
}

TEST(Engine, ARuntimeErrorEndsTheRunWithItsLineAndAFailureExitCode) {
    ScriptRun run(kFamilies, ScriptBuilder().Add("Record", {"a"}).Add("Comment").Add("Fail").Add("Record", {"b"}).Build());
    EXPECT_EQ(run.recorded, (std::vector<std::string>{"a"}));
    ASSERT_EQ(run.host.errors.size(), 1u);
    EXPECT_EQ(run.host.errors[0], "Runtime error in setup script:\r\rLine 3: it broke");
    EXPECT_EQ(run.exitCode, 1603);
    EXPECT_EQ(run.endReason, "runtime error");
}

// How a run ends decides its exit code: the script's own ends keep the code
// it chose, every failure gives a code a deployment tool reads as one.
TEST(Engine, ExitCodeAndReasonOfEveryEnd) {
    struct Case {
        const char* name;
        SetupScript script;
        bool databasePresent;
        int exitCode;
        const char* reason;
    } cases[] = {
        {"last command", ScriptBuilder().Add("Record", {"a"}).Build(), true, 0, ""},
        {"empty script", ScriptBuilder().Build(), true, 0, ""},
        {"terminate", ScriptBuilder().Add("Terminate Install").Build(), true, 0, "Terminate Install"},
        {"own code", ScriptBuilder().Add("Terminate with Exit Code", {"3010"}).Build(), true, 3010,
         "Terminate with Exit Code"},
        {"zero chosen", ScriptBuilder().Add("Terminate with Exit Code", {"0"}).Build(), true, 0,
         "Terminate with Exit Code"},
        {"reboot", ScriptBuilder().Add("Reboot Computer").Build(), true, 0, "Reboot Computer"},
        {"runtime error after a chosen code", ScriptBuilder().Add("Set Variable", {"A", "1"}).Add("Fail").Build(),
         true, 1603, "runtime error"},
        {"validation", ScriptBuilder().Add("GoTo Label", {"missing"}).Build(), true, 11, "validation failed"},
        {"no database", ScriptBuilder().Add("Record", {"a"}).Build(), false, 11, "installer database missing"},
    };
    // Every case runs silently with "/s", so error texts never stand in for an outcome. The
    // database flag is set before `Run`.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptRun run(kFamilies);
        run.databasePresent = c.databasePresent;
        run.Run(c.script, "setup.exe /s");
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.endReason, c.reason);
    }
}

TEST(Engine, SilentRunsShowNoError) {
    // In a silent run the error is still fatal, and the run stops before "b", but `host.errors`
    // stays empty.
    ScriptRun run(kFamilies, ScriptBuilder().Add("Fail").Add("Record", {"b"}).Build(), "setup.exe /s");
    EXPECT_TRUE(run.host.errors.empty());
    EXPECT_TRUE(run.recorded.empty());
}

TEST(Engine, AFailedValidationRunsNothingAndSaysWhyUnlessSilent) {
    // Validation fails on the undefined label before any command runs, so "a", which comes first,
    // is never recorded. The message gives the label upper-cased.
    SetupScript script = ScriptBuilder().Add("Record", {"a"}).Add("GoTo Label", {"missing"}).Build();
    ScriptRun run(kFamilies, script);
    EXPECT_TRUE(run.recorded.empty());
    EXPECT_EQ(run.host.errors, (std::vector<std::string>{"Runtime error in install: LABEL undefined: MISSING"}));
    ScriptRun silent(kFamilies, script, "setup.exe /s");
    EXPECT_TRUE(silent.recorded.empty());
    EXPECT_TRUE(silent.host.errors.empty());
    EXPECT_EQ(silent.exitCode, 11);
}

TEST(Engine, NoDatabaseEndsTheRunBeforeTheFirstCommand) {
    ScriptRun run(kFamilies);
    run.databasePresent = false;
    // With no installer database, not even the first Record runs.
    run.Run(ScriptBuilder().Add("Record", {"a"}).Build());
    EXPECT_TRUE(run.recorded.empty());
}

TEST(Engine, PresetsReachVariablesAndSilentModeKeepsThem) {
    SetupScript script = ScriptBuilder()
                             .Add("Record", {"$TARGETDIR$|$NEWONE$"})
                             .Add("Set Variable", {"TARGETDIR", "C:\\Script"})
                             .Build();
    // Presets on the command line are name=value arguments, and their names are upper-cased. In a
    // silent run a preset keeps its value even after the script's Set Variable.
    ScriptRun silent(kFamilies, script, "setup.exe /s targetdir=D:\\Apps NewOne=1");
    EXPECT_EQ(silent.recorded[0], "D:\\Apps|1");
    EXPECT_EQ(silent.var("TARGETDIR"), "D:\\Apps");
    // In an interactive run the preset still reaches the first Record, but the script's assignment
    // replaces it. NEWONE is not preset here and stays as the literal text "$NEWONE$".
    ScriptRun interactive(kFamilies, script, "setup.exe targetdir=D:\\Apps");
    EXPECT_EQ(interactive.recorded[0], "D:\\Apps|$NEWONE$");
    EXPECT_EQ(interactive.var("TARGETDIR"), "C:\\Script");
}

TEST(Engine, AbortMirrorsTheCancelFlagBeforeEveryCommand) {
    ScriptRun run(kFamilies, ScriptBuilder()
                                 .Add("Record", {"$ABORT$"})
                                 .Add("Set Variable", {"ABORT", "TRUE"})
                                 .Add("Record", {"$ABORT$"})
                                 .Build());
    // The first Record sees FALSE. After the script sets ABORT to TRUE, the next Record sees TRUE.
    EXPECT_EQ(run.recorded, (std::vector<std::string>{"FALSE", "TRUE"}));
}

TEST(Engine, ScriptAssignmentsToDateLastOneCommand) {
    ScriptRun run(kFamilies, ScriptBuilder()
                                 .Add("Set Variable", {"DATE", "yesterday"})
                                 .Add("Record", {"$DATE$"})
                                 .Build());
    // DATE is refreshed before each command, so the script's "yesterday" is replaced by the
    // harness's fixed date.
    EXPECT_EQ(run.recorded[0], "12/11/2026");
}

TEST(Engine, EmptyScriptEndsAfterTheSessionStart) {
    ScriptRun run(kFamilies, ScriptBuilder().Build());
    // Even with no commands, the session start defines TITLE and the run ends with exit code 0.
    EXPECT_EQ(run.var("TITLE"), "Test Product");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Engine, ShortSectionIsAReportedListIndexError) {
    SetupScript script = ScriptBuilder().Add("Record", {"a"}).Add("Record", {"b"}).Build();
    // Removing one media block leaves fewer blocks than commands. The first Record runs, and the
    // second raises the list-index error.
    script.mediaBlocks.pop_back();
    ScriptRun run(kFamilies, script);
    EXPECT_EQ(run.recorded, (std::vector<std::string>{"a"}));
    ASSERT_EQ(run.host.errors.size(), 1u);
    EXPECT_NE(run.host.errors[0].find("List index out of bounds"), std::string::npos);
}

// Whatever the run writes to the trace, a password shows as "***": the
// command line's "/k=" value and password-named presets in CMDLINE, the
// password-named variables, and every copy of their values.
TEST(Engine, TheTraceNeverShowsAPassword) {
    ScriptRun run(kFamilies, ScriptBuilder()
                                 .Add("Set Variable", {"DbPassword", "Hunter22"})
                                 .Add("Set Variable", {"CONNECTION", "user=sa;pwd=$DBPASSWORD$"})
                                 .Add("Set Variable", {"KEYCOPY", "[Secret42]"})
                                 .Add("Set Variable", {"SAVEPASSWORD", "TRUE"})
                                 .Add("Fail", {"'$DBPASSWORD$' is not a valid integer value"})
                                 .Build(),
                             "setup.exe /s /k=Secret42 ADMINPASSWORD=Preset77");
    // None of the three secrets may appear anywhere in the trace. They come from a password-named
    // variable, from the /k= switch, and from a password-named preset.
    for (const char* secret : {"Hunter22", "Secret42", "Preset77"})
        EXPECT_EQ(run.traceText.find(secret), std::string::npos) << secret << "\n" << run.traceText;
    // Each line must appear exactly as written. It shows masking by name, masking of copies inside
    // CONNECTION and KEYCOPY, and masking of the expanded text in the runtime error message.
    for (const char* line : {
             "variable CMDLINE=/s /k=*** ADMINPASSWORD=***\r\n",
             "variable DBPASSWORD=***\r\n",
             "variable ADMINPASSWORD=***\r\n",
             "variable CONNECTION=user=sa;pwd=***\r\n",
             "variable KEYCOPY=[***]\r\n",
             "variable SAVEPASSWORD=***\r\n",
             "runtime error at command 5: '***' is not a valid integer value\r\n",
             // A password-named check box holds no secret: TRUE stays readable elsewhere.
             "variable COMPLETE=TRUE\r\n",
         })
        EXPECT_NE(run.traceText.find(line), std::string::npos) << line << "\n" << run.traceText;
}
