// The run's context published as variables before the first command, and the
// few of them refreshed before every command.
#pragma once

#include <optional>
#include <string>

#include "bootstrap/package.h"
#include "engine/run_context.h"

namespace qv {

// The fields of "instance.dat" in folder (trailing backslash); nothing when
// the file is absent or a field is not usable (IsUsableInstance), as if there
// were no such file.
std::optional<InstanceFields> ReadInstanceFile(Host& host, const std::string& folder);

// Defines every predefined variable, builds the label table and applies the
// command-line presets. False when the run must end before its first command
// (no installer database or patch beside the expected path, or the language
// selection cancelled).
bool StartSession(RunContext& context);

// The product's codes, its data folder (the product cache for media mode 2,
// else the setup folder's "data\"), and whether it is installed for
// maintenance or needs an upgrade: PRODUCTCODE, REVISIONCODE, DATADIR,
// NEEDSUPGRADE and MAINTENANCE from the run's current codes.
void PublishProductState(RunContext& context);

// Reads SILENT and LOGGED back and rewrites DATE, TIME, LANGUAGE and
// UNINSTALLLINK.
void RefreshPerCommandVariables(RunContext& context);

}  // namespace qv
