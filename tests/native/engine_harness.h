#pragma once
// Runs scripts through the real engine against a fake host, tracing into a
// temporary file. Test commands: "Record" logs its expanded parameter 1,
// "Fail" raises a script error ("it broke", or its expanded parameter 1), and
// "Display Dialog" stands in for a page: it logs its dialog name and reports
// the next scripted page result (a dialog named "hidden..." is passed over
// without a result, as a page whose show condition is false).
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "engine/control_flow.h"
#include "engine/core_commands.h"
#include "engine/termination.h"
#include "engine/value_commands.h"
#include "engine/script_engine.h"
#include "fake_host.h"

namespace qv::testing {

struct EngineRun {
    FakeHost host;
    std::vector<std::string> recorded;
    std::deque<PageOutcome> pageResults;
    int exitCode = 0;
    std::string endReason;
    std::vector<std::pair<std::string, std::string>> variables;
    std::string traceText;  // the whole trace the run wrote

    explicit EngineRun(const SetupScript& script, const std::string& commandLine = "setup.exe",
                       bool databasePresent = true, std::deque<PageOutcome> pages = {}, FakeHost start = {})
        : host(std::move(start)), pageResults(std::move(pages)) {
        StartupValues v = TestStartupValues(commandLine);
        if (databasePresent) host.files[v.databasePath] = "";
        std::filesystem::path tracePath = TracePath();
        Run(script, v, tracePath);
        std::ifstream in(tracePath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        traceText = text.str();
        in.close();
        std::filesystem::remove(tracePath);
    }

    // The trace file is closed when the run's trace ends, before it is read.
    void Run(const SetupScript& script, const StartupValues& v, const std::filesystem::path& tracePath) {
        Trace trace;
        trace.Open(tracePath.string());
        RunContext cx(script, v, host, trace);
        CommandTable table;
        RegisterCoreCommands(table);
        RegisterControlFlowCommands(table);
        RegisterValueCommands(table);
        RegisterTerminationCommands(table);
        table.Add("Record", [this](RunContext& c, const ScriptCommand& cmd) { recorded.push_back(c.ParamText(cmd, 1)); });
        table.Add("Fail", [](RunContext& c, const ScriptCommand& cmd) {
            throw ScriptError(c.Param(cmd, 1).empty() ? "it broke" : c.ParamText(cmd, 1));
        });
        table.Add("Display Dialog", [this](RunContext& c, const ScriptCommand& cmd) {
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
        RunScript(cx, table);
        exitCode = cx.exitCode;
        endReason = cx.endReason;
        variables = cx.vars.Snapshot();
    }

    static std::filesystem::path TracePath() {
        static int runs = 0;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "run";
        return std::filesystem::temp_directory_path() / ("qv_trace_" + name + "_" + std::to_string(++runs) + ".txt");
    }

    std::string var(const std::string& name) const {
        for (const auto& [n, v] : variables)
            if (n == name) return v;
        return "<undefined>";
    }
};

}  // namespace qv::testing
