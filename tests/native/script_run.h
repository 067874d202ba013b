// Runs a script through the real engine against fakes, for the tests of
// every command family: the fake host, and the page and language hosts a
// test hands in. The core and control-flow commands are always there; a run
// adds the families its test names. Commands of the tests themselves:
// "Record" logs its expanded parameter 1 (with `markCancel`, marked
// " (cancelled)" while a cancel is asked for); "Fail" raises a script error ("it broke", or its
// expanded parameter 1); without the dialog family, "Display Dialog" stands
// in for a page: it logs its dialog name and reports the next of
// `pageResults` (Next when none is left); a dialog named "hidden..." is
// passed over without a result, as a page whose show condition is false.
#pragma once

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "actions/deferred_file_commands.h"
#include "common/errors.h"
#include "engine/control_flow.h"
#include "engine/core_commands.h"
#include "engine/script_engine.h"
#include "engine/termination.h"
#include "engine/value_commands.h"
#include "fake_host.h"
#include "installer/component_commands.h"
#include "script_builder.h"
#include "temp_folder.h"
#include "wizard/dialog_commands.h"

namespace qv::testing {

// The command families a run registers beside the core and control flow.
enum Family : unsigned {
    kValueCommands = 1u << 0,
    kTermination = 1u << 1,
    kComponentCommands = 1u << 2,
    kDeferredFileCommands = 1u << 3,
    kDialogCommands = 1u << 4,
};

class ScriptRun {
public:
    // What the run starts from; a test changes it before Run.
    FakeHost host;
    bool databasePresent = true;
    std::deque<PageOutcome> pageResults;
    PageHost* pageHost = nullptr;
    LanguageHost* languageHost = nullptr;
    MediaFetcher fetchMedia;
    bool markCancel = false;

    // What the runs left; `recorded` gathers over several runs.
    std::vector<std::string> recorded;
    int exitCode = 0;
    bool ended = false;
    std::string endReason;
    std::vector<std::pair<std::string, std::string>> variables;
    std::string traceText;
    std::vector<DeferredProperty> properties;
    std::vector<std::string> parameterLog;
    ComponentTable components;
    std::vector<ComponentSize> sizes;
    std::int64_t baseline = 0;

    explicit ScriptRun(unsigned families, FakeHost start = {}) : host(std::move(start)), families_(families) {}
    // Runs `script` at once, for the tests that need nothing else.
    ScriptRun(unsigned families, const SetupScript& script, const std::string& commandLine = "setup.exe")
        : ScriptRun(families) {
        Run(script, commandLine);
    }

    void Run(const SetupScript& script, const std::string& commandLine = "setup.exe") {
        StartupValues v = TestStartupValues(commandLine);
        if (databasePresent) host.files[v.databasePath] = "";
        TempFolder folder("qv-trace");
        const std::string tracePath = (folder.path() / "trace.txt").string();
        RunTraced(script, v, tracePath);
        std::ifstream in(tracePath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        traceText = text.str();
    }

    std::string var(const std::string& name) const {
        for (const auto& [n, v] : variables)
            if (n == name) return v;
        return "<undefined>";
    }
    // The value that wins for a property: the last one recorded.
    std::string property(const std::string& name) const {
        std::string value = "<none>";
        for (const auto& p : properties)
            if (p.name == name) value = p.value;
        return value;
    }

private:
    // The trace file is closed when the run's trace ends, before it is read.
    void RunTraced(const SetupScript& script, const StartupValues& v, const std::string& tracePath) {
        Trace trace;
        trace.Open(tracePath);
        RunContext cx(script, v, host, trace);
        cx.pages = pageHost;
        cx.languageHost = languageHost;
        CommandTable table;
        Register(table);
        RunScript(cx, table);
        exitCode = cx.exitCode;
        ended = cx.ended;
        endReason = cx.endReason;
        variables = cx.vars.Snapshot();
        properties = cx.records.properties;
        parameterLog = cx.records.parameterLog;
        components = cx.components;
        sizes = cx.componentSizes;
        baseline = cx.selectionBaseline;
    }

    void Register(CommandTable& table) {
        RegisterCoreCommands(table);
        RegisterControlFlowCommands(table);
        if (families_ & kValueCommands) RegisterValueCommands(table);
        if (families_ & kTermination) RegisterTerminationCommands(table);
        if (families_ & kComponentCommands) RegisterComponentCommands(table);
        if (families_ & kDeferredFileCommands) RegisterDeferredFileCommands(table, fetchMedia);
        if (families_ & kDialogCommands) RegisterDialogCommands(table);
        table.Add("Record", [this](RunContext& c, const ScriptCommand& cmd) {
            recorded.push_back(c.ParamText(cmd, 1) + (markCancel && c.cancelRequested ? " (cancelled)" : ""));
        });
        table.Add("Fail", [](RunContext& c, const ScriptCommand& cmd) {
            throw ScriptError(c.Param(cmd, 1).empty() ? "it broke" : c.ParamText(cmd, 1));
        });
        if (!(families_ & kDialogCommands)) table.Add("Display Dialog", [this](RunContext& c, const ScriptCommand& cmd) {
            std::string name = c.Param(cmd, 1);
            if (name.rfind("hidden", 0) == 0) return;
            recorded.push_back(name);
            PageOutcome result = PageOutcome::Next;
            if (!pageResults.empty()) {
                result = pageResults.front();
                pageResults.pop_front();
            }
            ReportPageResult(c, result);
        });
    }

    unsigned families_;
};

}  // namespace qv::testing
