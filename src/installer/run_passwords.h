// The passwords an installer run was given, and the installer properties
// that carry them. The installer's own log writes the value of every
// property it sets, except those that the property MsiHiddenProperties
// names, so the run adds these names to it in the database copy.
#pragma once

#include <string>
#include <vector>

#include "engine/password_mask.h"
#include "installer/installer_plan.h"

namespace qv {

// The mask of the run's variables snapshot: the password-named variables,
// and the "/k=" value of the command line that CMDLINE holds.
PasswordMask RunPasswords(const InstallerRunRequest& request);

// The names, as they reach the installer, of the recorded properties and
// the handed-over variables (reserved names left out) whose values carry a
// password: a password name, or a value the mask changes, as recorded or as
// expanded for the installer. Each name once, in the order met.
std::vector<std::string> PasswordPropertyNames(const InstallerRunRequest& request);

}  // namespace qv
