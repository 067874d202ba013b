/*
 * Turns the project's "database" object into SQL text and runs that text on the built database.
 * Each "activate" entry is resolved to a deferred command's header key, either by symbolic name
 * through `names` or by script position. It then becomes one UPDATE of a component's condition.
 * The "sql" entries follow, converted from UTF-8 by Utf8ToAnsi but otherwise as written.
 * ApplyDatabaseEdits passes each statement, in list order, to msibuild.
 */
#include "database_edits.h"

#include <nlohmann/json.hpp>

#include "ansi_text.h"
#include "json_fields.h"
#include "kit_error.h"
#include "run_tool.h"

namespace qv::kit {

namespace {

// Positions are compared as decimal text, so position 3 matches a header {"QV3", "3"}. Only
// deferred commands have headers, so any other position, including -1, throws.
std::string HeaderKeyAt(const SetupScript& script, std::int64_t position, const std::string& where) {
    for (const CommandHeader& header : script.commandHeaders)
        if (header.position == std::to_string(position)) return header.key;
    throw KitError(where + ": \"command\" " + std::to_string(position) +
                   " is not a deferred command (by its name or 0-based position)");
}

}  // namespace

std::vector<std::string> DatabaseEdits(const nlohmann::json& database, const SetupScript& script,
                                       const std::map<std::string, std::size_t>& names) {
    JsonFields f(database, "database");
    std::vector<std::string> statements;
    std::size_t n = 0;
    for (const auto& item : f.array("activate")) {
        JsonFields a(item, "database: activation " + std::to_string(++n));
        std::string component = a.text("component");
        if (component.empty()) throw KitError(a.where() + ": \"component\" is required");
        if (!a.has("command")) throw KitError(a.where() + ": \"command\" is required");
        std::int64_t position;
        // A string is a symbolic name looked up in `names`, and any other value is read as a
        // 0-based position.
        if (item.at("command").is_string()) {
            std::string name = a.text("command");
            auto named = names.find(name);
            if (named == names.end()) throw KitError(a.where() + ": no command is named \"" + name + "\"");
            position = std::int64_t(named->second);
        } else {
            position = a.integer("command", -1);
        }
        std::string key = HeaderKeyAt(script, position, a.where());
        a.finish();
        // For key QV3 the condition reads AQV3="TRUE" OR REMOVE~="ALL".
        statements.push_back("UPDATE `Component` SET `Condition`='A" + key + "=\"TRUE\" OR REMOVE~=\"ALL\"' WHERE `Component`='" +
                             component + "'");
    }
    n = 0;
    for (const auto& sql : f.array("sql")) {
        ++n;
        if (!sql.is_string()) throw KitError("database: \"sql\" entry " + std::to_string(n) + " must be a text");
        statements.push_back(Utf8ToAnsi(sql.get<std::string>(), "database: \"sql\" entry " + std::to_string(n)));
    }
    f.finish();
    return statements;
}

void ApplyDatabaseEdits(const std::filesystem::path& msi, const std::vector<std::string>& statements) {
    // Runs msibuild once per statement, in order, with the database's own folder as the working
    // directory.
    for (const std::string& sql : statements) RunTool({"msibuild", msi.string(), "-q", sql}, msi.parent_path());
}

}  // namespace qv::kit
