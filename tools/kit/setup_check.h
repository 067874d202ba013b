// Reads the package of a finished setup (or a bare package file) and runs the
// validation pass the stub runs before the first command.
#pragma once

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "project.h"

namespace qv::kit {

// Prints every problem the kit finds, then the validation pass's failure, or
// "ok" when there is no error. Returns 0 when the script passes, 1 when it
// fails; throws KitError when the file cannot be read or carries no readable
// package.
int CheckSetup(const std::filesystem::path& file, std::ostream& out);

// The checks of `check` on a script: the kit's problems (errors and
// warnings), then the validation pass's failure; "ok" at the end when there
// is no error and `sayOk`. True when there is no error. `knownNames` are
// variables defined outside the script.
bool ReportScript(const SetupScript& script, const std::set<std::string>& knownNames, std::ostream& out, bool sayOk);

// The same checks on a project before it is built; presets and the words of
// its page forms count as defined variables.
bool CheckProject(const KitProject& project, std::ostream& out);

}  // namespace qv::kit
