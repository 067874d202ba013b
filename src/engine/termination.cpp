/*
 * Handlers for the commands that end the run early; each calls EndRun, the reboot commands first
 * ask the host for a restart, and Reboot and Resume also writes a Run entry whose name and command
 * come from ResumeEntryName and ResumeCommand.
 */
#include "engine/termination.h"

#include "common/text.h"
#include "engine/password_mask.h"

namespace qv {

namespace {

void TerminateInstall(RunContext& cx, const ScriptCommand&) { cx.EndRun("Terminate Install"); }

void TerminateWithExitCode(RunContext& cx, const ScriptCommand& c) {
    // A missing or non-integer first parameter gives exit code 0.
    cx.exitCode = ParseInt32(cx.ParamText(c, 1)).value_or(0);
    cx.EndRun("Terminate with Exit Code");
}

void RebootComputer(RunContext& cx, const ScriptCommand&) {
    cx.host.RequestRestart();
    cx.EndRun("Reboot Computer");
}

void RebootAndResume(RunContext& cx, const ScriptCommand&) {
    const CommandLine& cl = cx.startup.commandLine;
    bool machine = IsTrueText(cx.vars.Get("ALLUSERS"));
    // The entry is written machine-wide when ALLUSERS is true, else per user; StartSession deletes
    // both at the next start.
    cx.host.WriteRunEntry(machine, ResumeEntryName(cx.productCode),
                          ResumeCommand(cx.startup.exePath, cl.sfxPath, cl.tail));
    cx.host.RequestRestart();
    cx.EndRun("Reboot and Resume");
}

}  // namespace

std::string ResumeEntryName(const std::string& productCode) {
    // Takes up to eight characters after the first; a code of one character or none gives an empty
    // name.
    return productCode.size() > 1 ? productCode.substr(1, 8) : std::string();
}

std::string ResumeCommand(const std::string& exePath, const std::string& sfxPath, const std::string& tail) {
    std::string command = sfxPath.empty() ? exePath : sfxPath;
    std::string arguments = WithoutPasswordArguments(tail);
    // No trailing space is added when nothing is left of the tail.
    if (!arguments.empty()) command += " " + arguments;
    return command;
}

void RegisterTerminationCommands(CommandTable& table) {
    table.Add("Terminate Install", TerminateInstall);
    table.Add("Terminate with Exit Code", TerminateWithExitCode);
    table.Add("Reboot Computer", RebootComputer);
    table.Add("Reboot and Resume", RebootAndResume);
}

}  // namespace qv
