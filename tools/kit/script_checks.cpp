/*
 * Finds problems in a setup script that the stub's validation pass does not report: unknown
 * command names (with the nearest known name), parameter blocks too short or too long for the
 * catalogue, jumps to labels that no command declares, and references to variables that nothing
 * defines. Checker's constructor makes one pass over all commands to collect label names and
 * defined variables, so Run, the second pass, accepts a reference even when its defining command
 * comes later. Both passes read parameters through Param, which relies on block sizes that
 * BlockSizes measures once. Problems come out in command order, and names are compared without
 * letter case.
 */
#include "script_checks.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"
#include "engine/command_catalogue.h"
#include "engine/predefined.h"
#include "engine/variable_store.h"

namespace qv::kit {

namespace {

// Levenshtein distance kept in a single row: before row[j] is overwritten, its old value (the cell
// above) is saved as the next step's diagonal. For "GOTO" against "GOT" the result is 1, one
// deletion.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The lines of each command's parameter block in section 3: from its
// identifier's line to the next line that is a command identifier. -1 when
// the command has no block (the setup then reads every parameter as empty).
std::vector<long> BlockSizes(const SetupScript& s) {
    std::set<std::string> ids(s.commandIds.begin(), s.commandIds.end());
    std::vector<long> sizes;
    for (const std::string& id : s.commandIds) {
        auto start = std::find(s.parameters.begin(), s.parameters.end(), id);
        if (start == s.parameters.end()) {
            sizes.push_back(-1);
            continue;
        }
        auto end = std::find_if(start + 1, s.parameters.end(), [&](const std::string& line) { return ids.count(line) > 0; });
        sizes.push_back(long(end - start) - 1);
    }
    return sizes;
}

// The names of the variables a text refers to ("$NAME$"; "$NEWLINE$" is a
// line break, not a variable).
std::vector<std::string> References(const std::string& text) {
    std::vector<std::string> names;
    std::size_t open = text.find('$');
    while (open != std::string::npos) {
        std::size_t close = text.find('$', open + 1);
        if (close == std::string::npos) break;
        std::string name = text.substr(open + 1, close - open - 1);
        bool word = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '_' || c == '.';
        });
        if (word && UpperAscii(name) != "NEWLINE") names.push_back(UpperAscii(name));
        // Text between dollars that is not a name may end at the opening dollar of a real
        // reference, so its closing dollar is tried again as an opening one. In "$ 5 or $X$" this
        // still finds X.
        open = word ? text.find('$', close + 1) : close;
    }
    return names;
}

class Checker {
public:
    // Label names and defined variables are gathered from every command, disabled ones included,
    // before Run checks anything.
    Checker(const SetupScript& s, const std::set<std::string>& knownNames) : s_(s), sizes_(BlockSizes(s)) {
        for (const char* name : kValidationPredefined) defined_.insert(name);
        for (const std::string& name : knownNames) defined_.insert(UpperAscii(name));
        for (std::size_t i = 0; i < s.commandCount(); ++i) {
            if (s.commandNames[i] == "Label") labels_.insert(UpperAscii(Param(i, 1)));
            const CommandFacts* row = FindCommand(s.commandNames[i]);
            if (!row) continue;
            // A parameter marked as a result names the variable the command writes. The positions
            // the catalogue lists in validationDefines also define variables.
            for (int n = 1; n <= int(row->parameters.size()); ++n)
                if (row->parameters[std::size_t(n) - 1].use == ParamUse::Result) Defines(i, n);
            for (int n : row->validationDefines) Defines(i, n);
        }
    }

    std::vector<ScriptProblem> Run() {
        for (std::size_t i = 0; i < s_.commandCount(); ++i) {
            const std::string& name = s_.commandNames[i];
            // Commands of plug-ins are skipped before the catalogue lookup, so they are never
            // reported.
            if (s_.isPlugin(name)) continue;
            const CommandFacts* row = FindCommand(name);
            if (!row) {
                Error(i, "unknown command \"" + name + "\"; the closest known command is \"" + ClosestCommandName(name) +
                             "\"");
                continue;
            }
            CheckCount(i, *row);
            // A disabled jump is not checked; label names compare without letter case.
            if (name == "GoTo Label" && !s_.isDisabled(i) && !labels_.count(UpperAscii(Param(i, 1))))
                Error(i, "there is no \"Label\" named \"" + Param(i, 1) + "\" to go to");
            // A plug-in action may define any variable.
            if (s_.pluginNames.empty()) CheckReferences(i, *row);
        }
        // The list is moved out, so a second Run on the same Checker would not return it again;
        // CheckScript makes one Run per Checker.
        return std::move(problems_);
    }

private:
    std::string Param(std::size_t i, int n) const {
        long size = i < sizes_.size() ? sizes_[i] : -1;
        // A parameter past the end of its block, or any parameter of a command with no block (size
        // -1), reads as empty instead of as a line of the next command's block.
        if (n > size) return {};
        return GetParameter(s_.parameters, s_.commandIds[i], n);
    }

    void Defines(std::size_t i, int n) {
        std::string p = Param(i, n);
        std::string name = StripReference(p);
        // The name StripReference yields is used when it is not empty, else the parameter as
        // written; an empty parameter defines nothing.
        if (!(name.empty() ? p : name).empty()) defined_.insert(UpperAscii(name.empty() ? p : name));
    }

    void Error(std::size_t i, std::string text) { problems_.push_back({true, i, std::move(text)}); }

    void CheckCount(std::size_t i, const CommandFacts& row) {
        long given = i < sizes_.size() ? sizes_[i] : -1;
        long takes = long(row.parameters.size());
        if (given < 0) return;
        // Extra lines are accepted only for open-ended commands, but too few lines are an error
        // even for those. With 2 lines where 3 are taken, the text reads "only 2 of its 3
        // parameters".
        if (given > takes && !row.openEnded)
            Error(i, std::to_string(given) + " parameters given; the command takes " + std::to_string(takes));
        if (given < takes)
            Error(i, "only " + std::to_string(given) + " of its " + std::to_string(takes) +
                         " parameters are written: the setup would read the lines that follow as the others");
    }

    void CheckReferences(std::size_t i, const CommandFacts& row) {
        for (int n = 1; n <= int(row.parameters.size()); ++n) {
            // Parameters the command never reads are not searched. warned_ spans the whole script,
            // so an undefined name is reported only at the first command that uses it.
            if (row.parameters[std::size_t(n) - 1].use == ParamUse::Unread) continue;
            for (const std::string& name : References(Param(i, n)))
                if (!defined_.count(name) && warned_.insert(name).second)
                    problems_.push_back({false, i,
                                         "parameter " + std::to_string(n) + " refers to $" + name +
                                             "$, which no command, predefined variable or preset defines"});
        }
    }

    const SetupScript& s_;
    std::vector<long> sizes_;
    std::set<std::string> labels_;
    std::set<std::string> defined_;
    std::set<std::string> warned_;  // each undefined name is reported once
    std::vector<ScriptProblem> problems_;
};

}  // namespace

std::vector<ScriptProblem> CheckScript(const SetupScript& script, const std::set<std::string>& knownNames) {
    return Checker(script, knownNames).Run();
}

// A position outside the script leaves the parenthesised name empty; positions print from 1, so
// position 0 shows as "command 1".
std::string ProblemLine(const SetupScript& script, const ScriptProblem& problem) {
    std::string name = problem.position < script.commandNames.size() ? script.commandNames[problem.position] : "";
    return "command " + std::to_string(problem.position + 1) + " (" + name + "): " +
           (problem.error ? "error: " : "warning: ") + problem.text;
}

std::string ClosestCommandName(const std::string& name) {
    std::string wanted = UpperAscii(name);
    std::string best;
    std::size_t bestDistance = std::string::npos;
    for (const CommandFacts& row : CommandCatalogue()) {
        std::size_t d = EditDistance(wanted, UpperAscii(row.name));
        // The strict comparison keeps the earliest catalogue entry among equal distances; an empty
        // catalogue gives an empty name.
        if (d < bestDistance) {
            bestDistance = d;
            best = row.name;
        }
    }
    return best;
}

}  // namespace qv::kit
