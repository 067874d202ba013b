// The kit's checks of a script before it ships: names, parameter counts,
// jump targets, undefined variables, and the full parameter blocks it writes.
#include "script_checks.h"

#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/validate.h"
#include "project.h"
#include "setup_check.h"

using namespace qv;
using namespace qv::kit;

namespace {

// Wraps the script entries in a project named "Setup". Extra top-level keys go before "script" and
// must end with a comma and space, as the plugin test passes them.
KitProject Map(const std::string& script, const std::string& extra = "") {
    return ProjectFromJson(nlohmann::json::parse(R"({"setup": "Setup", )" + extra + R"("script": [)" + script + "]}"),
                           "/projects/demo");
}

// Runs the checks with the project's preset names and renders each problem as the one-line text a
// user sees, keeping CheckScript's order.
std::vector<std::string> Lines(const KitProject& p) {
    std::vector<std::string> lines;
    for (const ScriptProblem& problem : CheckScript(p.script, p.presetNames))
        lines.push_back(ProblemLine(p.script, problem));
    return lines;
}

}  // namespace

// An unknown name, even one differing only in case, is reported with the closest known name. Too
// many parameters is an error for Set Variable but not for Comment or Install Files. GoTo Label
// targets match a Label ignoring case, and disabled commands are not checked. A variable set by a
// later command, like $LATER$, counts as defined, and $TARGETDIR$ and $NEWLINE$ are predefined.
TEST(KitScriptChecks, FindsEveryProblemOfAScript) {
    struct Case {
        const char* script;
        std::vector<std::string> problems;
    } cases[] = {
        {R"({"command": "Set Varible", "params": ["A", "1"]})",
         {"command 1 (Set Varible): error: unknown command \"Set Varible\"; the closest known command is \"Set Variable\""}},
        {R"({"command": "install files", "params": ["", "", "x"]}, {"command": "Mesagebox"})",
         {"command 1 (install files): error: unknown command \"install files\"; the closest known command is \"Install Files\"",
          "command 2 (Mesagebox): error: unknown command \"Mesagebox\"; the closest known command is \"MessageBox\""}},
        {R"({"command": "Set Variable", "params": ["A", "1", "2"]})",
         {"command 1 (Set Variable): error: 3 parameters given; the command takes 2"}},
        {R"({"command": "Comment", "params": ["a", "b", "c"]}, {"command": "Install Files", "params": ["", "", "x", "opt"]})",
         {}},
        {R"({"command": "GoTo Label", "params": ["END"]}, {"command": "Label", "params": ["Start"]})",
         {"command 1 (GoTo Label): error: there is no \"Label\" named \"END\" to go to"}},
        {R"({"command": "GoTo Label", "params": ["start"]}, {"command": "Label", "params": ["Start"]},
            {"command": "GoTo Label", "params": ["NOWHERE"], "disabled": true})",
         {}},
        {R"({"command": "Set Variable", "params": ["A", "$MISSING$ and $missing$ in $TARGETDIR$$NEWLINE$"]},
            {"command": "Set Variable", "params": ["B", "$LATER$ $FROMPAGE$"]},
            {"command": "Set Variable", "params": ["$LATER$", "x"]},
            {"command": "Install Files", "params": ["$UNREAD$", "", "$TARGETDIR$"]})",
         {"command 1 (Set Variable): warning: parameter 2 refers to $MISSING$, which no command, predefined variable "
          "or preset defines",
          "command 2 (Set Variable): warning: parameter 2 refers to $FROMPAGE$, which no command, predefined variable "
          "or preset defines"}},
    };
    // The whole list is compared in order, so an extra or repeated line fails. The last case
    // reports $MISSING$ once although $missing$ follows in the same parameter, and $UNREAD$ in
    // Install Files draws no warning.
    for (const Case& c : cases) EXPECT_EQ(Lines(Map(c.script)), c.problems) << c.script;
}

// Plugin and preset names match ignoring case: the plugin "myaction" makes MyAction a known
// command, and the preset "serial" defines $SERIAL$.
TEST(KitScriptChecks, PluginsAndPresetsAreKnown) {
    KitProject p = Map(R"({"command": "MyAction", "params": ["x"]},
                          {"command": "Set Variable", "params": ["A", "$SERIAL$"]})",
                       R"("product": {"plugins": ["myaction"]}, "presets": ["serial"], )");
    EXPECT_EQ(Lines(p), std::vector<std::string>{});
}

// Builds the script by hand because ProjectFromJson pads a short block. Here Set Variable's block
// holds only "A" before the line "{2}", so its second parameter would be read from the next block.
TEST(KitScriptChecks, ShortBlockInAPackageIsAnError) {
    SetupScript s;
    s.commandNames = {"Set Variable", "Comment"};
    s.commandIds = {"{1}", "{2}"};
    s.disabledFlags = {"", ""};
    s.mediaBlocks = {"", ""};
    s.parameters = {"{1}", "A", "{2}", "note"};
    std::vector<ScriptProblem> problems = CheckScript(s);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(ProblemLine(s, problems[0]),
              "command 1 (Set Variable): error: only 1 of its 2 parameters are written: the setup would read the "
              "lines that follow as the others");
}

// A command written with fewer parameters than it reads used to hand the
// next command's lines to the stub as its parameters.
TEST(KitScriptChecks, OmittedTrailingParametersReadAsEmpty) {
    // Display Dialog is given two parameters. Mapping pads its block, so Set Variable's identifier
    // line and NEXTNAME are not read as its parameters.
    KitProject p = Map(R"({"command": "Display Dialog", "params": ["Welcome", "RESULT"]},
                          {"command": "Set Variable", "params": ["NEXTNAME", "x"]})");
    EXPECT_FALSE(ValidateScript(p.script).has_value());
    // Parameters 4 and 6 of the first command read as empty rather than as lines of the next
    // block.
    EXPECT_EQ(GetParameter(p.script.parameters, p.script.commandIds[0], 4), "");
    EXPECT_EQ(GetParameter(p.script.parameters, p.script.commandIds[0], 6), "");
}

TEST(KitScriptChecks, ProjectReportListsWarningsAndFailsOnlyOnErrors) {
    std::ostringstream out;
    // Warnings are printed one per line, but CheckProject still returns true.
    EXPECT_TRUE(CheckProject(Map(R"({"command": "Set Variable", "params": ["A", "$NOPE$"]})"), out));
    EXPECT_EQ(out.str(),
              "command 1 (Set Variable): warning: parameter 2 refers to $NOPE$, which no command, predefined variable "
              "or preset defines\n");
    // Clears the stream so the next report is compared on its own.
    out.str("");
    // With errors it returns false, and after the problem lines a line from validation names where
    // the script fails.
    EXPECT_FALSE(CheckProject(Map(R"({"command": "Set Varible"}, {"command": "GoTo Label", "params": ["X"]})"), out));
    EXPECT_EQ(out.str(),
              "command 1 (Set Varible): error: unknown command \"Set Varible\"; the closest known command is \"Set Variable\"\n"
              "command 2 (GoTo Label): error: there is no \"Label\" named \"X\" to go to\n"
              "validation failed at command 2 (GoTo Label): LABEL undefined: X\n");
}
