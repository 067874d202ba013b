// The header that the setup writes at the top of the installer log before
// the installer appends its own log to the same file: what the run was
// given, so that a failed run can be understood from the log alone.
#pragma once

#include <string>
#include <string_view>

#include "installer/derived_folders.h"
#include "installer/installer_plan.h"

namespace qv {

// The header as 8-bit text in the system code page, lines ending in CR LF:
// the timestamp line, then one titled section each for the variables, the
// recorded properties, the package path, the product code, the data folder,
// the media path and the MSI folder, each followed by an empty line, and one
// more empty line. `timestamp` is the local date and time in the system's
// short date and long time formats.
//
// Passwords stay out of the log (engine/password_mask.h): the value of a
// variable or property whose name contains PASSWORD shows as "***", and so
// does every "/k=", "-k=" or password-named preset argument inside a value
// (the command-line tail in CMDLINE, or a copy of it) and every copy of a
// password-named variable's value.
std::string InstallerLogHeader(const InstallerRunRequest& request, const DerivedFolders& folders,
                               std::string_view timestamp);

}  // namespace qv
