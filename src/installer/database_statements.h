// The SQL that completes the workspace copy of the installer database before
// the installer runs. Names and values travel as parameters of the statement
// (its "?" markers, filled in order from a record), never inside its text:
// a value with a single quote, such as a company called O'Brien, reaches the
// table like any other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One statement with the texts for its "?" markers, in marker order.
struct DatabaseStatement {
    std::string sql;
    std::vector<std::string> parameters;

    bool operator==(const DatabaseStatement& other) const {
        return sql == other.sql && parameters == other.parameters;
    }
};

// A recorded value as the Property table takes it: "$NEWLINE$" back to CR LF.
std::string RestoreNewlines(std::string_view storedValue);

// The INSERT that adds the property, then the UPDATE that sets it where the
// database already has the row (the INSERT then fails). The value is taken
// as recorded and restored here.
std::vector<DatabaseStatement> PropertyStatements(std::string_view name, std::string_view storedValue);

// The value that MsiHiddenProperties holds now ...
inline constexpr const char* kHiddenPropertiesQuery =
    "SELECT `Value` FROM `Property` WHERE `Property` = 'MsiHiddenProperties'";
// ... and the statements that make it name `names` too: the product's own
// list is kept and the names it lacks are appended with ";". None when it
// names them all already.
std::vector<DatabaseStatement> HiddenPropertiesStatements(std::string_view existing,
                                                          const std::vector<std::string>& names);

// Gives a new instance its own product code.
DatabaseStatement ProductCodeStatement(std::string_view productCode);

// Name then Description of every shortcut row with that Directory_ key, for
// each complete triple (key, name, description); a trailing incomplete
// triple is left out.
std::vector<DatabaseStatement> ShortcutUpdateStatements(const std::vector<std::string>& updates);

// Per triple (authored, new, description): the Description first, while the
// row can still be found under its authored ProgId, then the ProgId itself.
std::vector<DatabaseStatement> ProgIdUpdateStatements(const std::vector<std::string>& updates);

inline constexpr const char* kComponentIdQuery = "SELECT `ComponentId` FROM `Component`";

// Summary information property 9 (PID_REVNUMBER) holds the package code,
// stored as a string (VT_LPSTR, 30).
inline constexpr unsigned kSummaryPackageCode = 9;
inline constexpr unsigned kSummaryStringType = 30;

}  // namespace qv
