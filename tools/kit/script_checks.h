// The kit's own checks of a script before it ships, beyond the validation
// pass the stub runs: command names, parameter counts, jump targets and
// references to variables nothing defines.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "bootstrap/package.h"

namespace qv::kit {

struct ScriptProblem {
    bool error = true;      // false: a warning, which does not stop a build
    std::size_t position;   // 0-based command position
    std::string text;
};

// Every problem of the script, in command order. `knownNames` are variables
// that something outside the script defines (presets on the command line,
// controls of the setup's pages); letter case is ignored.
std::vector<ScriptProblem> CheckScript(const SetupScript& script, const std::set<std::string>& knownNames = {});

// "command N (NAME): error: TEXT", N counting from 1.
std::string ProblemLine(const SetupScript& script, const ScriptProblem& problem);

// The known command whose name is nearest to `name` (edit distance, letter
// case ignored).
std::string ClosestCommandName(const std::string& name);

}  // namespace qv::kit
