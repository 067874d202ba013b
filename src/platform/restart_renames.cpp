/*
 * Adds a "NUL=" line to the text of "wininit.ini", inside its first "[Rename]" section or in a new
 * section at the end, and writes every line back with CRLF endings.
 */
#include "platform/restart_renames.h"

#include <vector>

#include "common/text.h"

namespace qv {

namespace {

bool IsSectionLine(const std::string& line) {
    std::string t = Trim(line);
    // Any trimmed line of two or more characters that starts with "[" ends the current section.
    return t.size() >= 2 && t.front() == '[';
}

}  // namespace

std::string AddRenameEntry(const std::string& iniText, const std::string& shortPath) {
    std::vector<std::string> lines = SplitLines(iniText);
    std::string entry = "NUL=" + shortPath;
    std::size_t section = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (EqualsIgnoreCaseAscii(Trim(lines[i]), "[Rename]")) {
            section = i;
            break;
        }
    if (section == lines.size()) {
        lines.push_back("[Rename]");
        lines.push_back(entry);
    } else {
        std::size_t end = section + 1;
        while (end < lines.size() && !IsSectionLine(lines[end])) ++end;
        // Blank lines that close the section stay after the new entry.
        while (end > section + 1 && Trim(lines[end - 1]).empty()) --end;
        // With the lines "[Rename]", "NUL=a", "", "[Other]", end stops at 3 and backs up to 2, so
        // the entry lands after "NUL=a" and before the blank line.
        lines.insert(lines.begin() + long(end), entry);
    }
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

}  // namespace qv
