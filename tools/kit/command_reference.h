// The command reference for script authors (docs/commands.md), written from
// the command catalogue.
#pragma once

#include <string>

namespace qv::kit {

std::string CommandReference();

}  // namespace qv::kit
