// The facts of every command the engine dispatches, one row per command in
// dispatch order: its name, family, parameters, results, whether it is
// deferred and which of its texts are translated. Validation, the deferred
// kinds, the authoring kit's checks and the command reference all read this
// table; nothing else lists command names.
#pragma once

#include <string_view>
#include <vector>

namespace qv {

enum class CommandFamily {
    Core,
    ControlFlow,
    Values,
    Termination,
    Dialogs,
    Files,
    Registry,
    Shortcuts,
    Programs,
    SystemInfo,
    WebServer,
    Sharing,
    Archives,
    WebMedia,
    InstallerDatabase,
    ApplyChanges,
    Components,
};

// How a command reads one of its parameters.
enum class ParamUse {
    Raw,          // taken as written
    Expanded,     // variable references expanded
    Path,         // expanded, doubled backslashes reduced
    Result,       // the name of the variable that receives a result (empty: none)
    Variable,     // the bare name of a variable that must exist
    VariableRef,  // the name of a variable that must exist, bare or as a reference
    Number,       // a whole number
    Boolean,      // true when "TRUE" (any letter case) or "-1"
    Label,        // a label name, letter case ignored
    Unread,       // not read by the setup: its meaning lies in the installer database's rows
};

struct CommandParameter {
    ParamUse use;
    const char* meaning;
};

struct CommandFacts {
    const char* name;  // exact, compared case-sensitively
    CommandFamily family;
    std::vector<CommandParameter> parameters;  // parameter 1 first
    // Further parameters beyond those listed are accepted (the kit reads them
    // into the installer database).
    bool openEnded = false;
    // Records installer properties for the installer run instead of acting
    // at once; owns a header key.
    bool deferred = false;
    // The parameters that have a translation, in translation-text order
    // (text 1 is the first of them).
    std::vector<int> translated;
    // The parameters the validation pass defines as variables. This is the
    // engine's fixed list, which is not always the result parameter: it
    // names parameter 4 of "Run Program" and parameter 1 of "Get IIS
    // Property", and nothing for "Check Registry".
    std::vector<int> validationDefines;
    // Parameters that must not be empty ("Variable required").
    std::vector<int> validationRequired;
    const char* results;  // what the command leaves behind: results and outcome texts
    bool built = true;    // false while the command has no handler yet
};

// Every row, in dispatch order.
const std::vector<CommandFacts>& CommandCatalogue();

// The row of a name (exact), or nullptr.
const CommandFacts* FindCommand(std::string_view name);

const char* FamilyTitle(CommandFamily family);

}  // namespace qv
