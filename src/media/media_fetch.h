// Brings a command's media block into the data folder of a setup whose
// files travel as media blocks (media mode 2): the offline block beside the
// setup, every other block as a 7-Zip archive on a web server.
#pragma once

#include <optional>
#include <string>

#include "engine/run_context.h"

namespace qv::win {

// The block's files are in place: nothing. Otherwise the message to show.
// The data folder moves into the product cache first (a machine-wide one is
// made safe from other users, or a ScriptError raised); a removal needs no
// media, and a block whose marker file (the revision code) exists is
// complete. Neither the offline copy nor the download is part of this
// runtime yet, so a block that is not complete is reported as missing.
std::optional<std::string> FetchMedia(RunContext& cx, const std::string& block);

}  // namespace qv::win
