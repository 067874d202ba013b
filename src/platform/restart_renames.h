// The restart renames of the older Windows family: "wininit.ini", whose
// section "Rename" the system works through at the next start.
#pragma once

#include <string>

namespace qv {

// "wininit.ini" with one more "NUL=path" entry in its section "Rename"
// (added at the end of the section, or in a new section at the end).
std::string AddRenameEntry(const std::string& iniText, const std::string& shortPath);

}  // namespace qv
