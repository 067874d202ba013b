/*
 * Builds the Markdown command reference as one string. It starts with a fixed introduction whose
 * table explains each way a parameter is read, then writes one "##" section per command family and
 * one "###" block per command from CommandCatalogue. Commands are grouped by family number through
 * an ordered map, so families appear in ascending numeric order while commands keep their
 * catalogue order within each family. WriteCommand turns one CommandFacts row into its block,
 * using UseText for the "read as" column, Cell to escape table text, and NumberList for parameter
 * numbers. The final extra line break is removed so the file ends with exactly one.
 */
#include "command_reference.h"

#include <map>
#include <sstream>

#include "engine/command_catalogue.h"

namespace qv::kit {

namespace {

// Each phrase must match the first column of the introduction's "read as" table exactly, or the
// two tables will disagree. A value not listed in the switch gives empty text.
const char* UseText(ParamUse use) {
    switch (use) {
        case ParamUse::Raw: return "as written";
        case ParamUse::Expanded: return "expanded";
        case ParamUse::Path: return "path-expanded";
        case ParamUse::Result: return "result variable";
        case ParamUse::Variable: return "variable name (must exist)";
        case ParamUse::VariableRef: return "variable, bare or `$NAME$` (must exist)";
        case ParamUse::Number: return "whole number";
        case ParamUse::Boolean: return "true value";
        case ParamUse::Label: return "label";
        case ParamUse::Unread: return "not read by the setup";
    }
    return "";
}

// A table cell: a vertical bar would end it.
std::string Cell(const char* text) {
    std::string cell;
    for (const char* c = text; *c; ++c) cell += *c == '|' ? std::string("\\|") : std::string(1, *c);
    return cell;
}

// Commas separate the items and " and " goes before the last. Examples: {2} gives "2", {1, 2}
// gives "1 and 2", and {1, 2, 3} gives "1, 2 and 3". An empty vector gives empty text.
std::string NumberList(const std::vector<int>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        text += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[i]);
    return text;
}

// Every paragraph and table ends in a blank line, so each block ends in "\n\n".
void WriteCommand(std::ostream& out, const CommandFacts& row) {
    out << "### " << row.name << "\n\n";
    if (!row.built) out << "*Not built yet: the command does nothing when it runs.*\n\n";
    if (row.parameters.empty()) {
        // The openEnded flag adds " read by the setup" here; when parameters exist, it becomes a
        // separate sentence instead.
        out << "No parameters" << (row.openEnded ? " read by the setup" : "") << ".\n\n";
    } else {
        out << "| # | parameter | read as |\n|---|---|---|\n";
        // Rows are numbered from 1, matching the introduction's numbering of parameters.
        for (std::size_t i = 0; i < row.parameters.size(); ++i)
            out << "| " << i + 1 << " | " << Cell(row.parameters[i].meaning) << " | " << UseText(row.parameters[i].use)
                << " |\n";
        out << "\n";
        if (row.openEnded) out << "Further parameters are accepted; the setup does not read them.\n\n";
    }
    out << "Result: " << row.results << ".\n\n";
    if (row.deferred)
        out << "Deferred: owns the installer properties `AQV<n>` and `PQV<n>_<k>` (n its 0-based position) that "
               "switch on and feed its rows in the installer database.\n\n";
    if (!row.translated.empty()) {
        out << "Translated texts:";
        for (std::size_t i = 0; i < row.translated.size(); ++i)
            out << (i ? ";" : "") << " text " << i + 1 << " replaces parameter " << row.translated[i];
        out << ".\n\n";
    }
    // Two or more numbers switch to the plural "variables" and "parameters".
    if (!row.validationDefines.empty())
        out << "Before the run, the validation pass defines the variable" << (row.validationDefines.size() > 1 ? "s" : "")
            << " named by parameter" << (row.validationDefines.size() > 1 ? "s " : " ")
            << NumberList(row.validationDefines) << ".\n\n";
    if (!row.validationRequired.empty())
        out << "Parameter " << NumberList(row.validationRequired)
            << " must not be empty (validation: \"Variable required\").\n\n";
}

}  // namespace

std::string CommandReference() {
    std::ostringstream out;
    out << "# Script commands\n\n"
           "Written by `tools/docgen` from the command catalogue (`src/engine/command_catalogue.cpp`); "
           "regenerate with `ninja -C build/native docs`, never edit by hand.\n\n"
           "Command names are exact and compare with letter case. Parameters are numbered from 1; the kit "
           "writes every listed parameter, an omitted one as empty text. How a parameter is read:\n\n"
           "| read as | meaning |\n|---|---|\n"
           "| as written | the text is taken literally |\n"
           "| expanded | `$NAME$` references are replaced by the variables' values, `$NEWLINE$` by a line break |\n"
           "| path-expanded | expanded, then doubled backslashes reduced to one (a leading `\\\\` stays) |\n"
           "| result variable | the name of the variable that receives the result; it is created when missing |\n"
           "| variable name (must exist) | the bare name of a defined variable |\n"
           "| variable, bare or `$NAME$` (must exist) | the name of a defined variable, bare or as a reference |\n"
           "| whole number | a decimal number; anything else fails the command |\n"
           "| true value | `TRUE` (any letter case) or `-1` is true, anything else false |\n"
           "| label | a label name, letter case ignored |\n"
           "| not read by the setup | its meaning lies in the installer database's rows (the kit's or the WiX "
           "source's) |\n\n";
    std::map<int, std::vector<const CommandFacts*>> families;
    // The map is keyed by the family's integer value, which sets the order of the "##" sections.
    for (const CommandFacts& row : CommandCatalogue()) families[int(row.family)].push_back(&row);
    for (const auto& [family, rows] : families) {
        out << "## " << FamilyTitle(CommandFamily(family)) << "\n\n";
        for (const CommandFacts* row : rows) WriteCommand(out, *row);
    }
    std::string text = out.str();
    // Each command block ends in "\n\n", as does the introduction when there are no commands, so
    // removing one character leaves a single final newline.
    text.pop_back();  // one line break at the end of the file
    return text;
}

}  // namespace qv::kit
