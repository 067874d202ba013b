/*
 * Builds installer-database statements as plain values, SQL text with "?" markers plus the ordered
 * texts for them; nothing is executed here. Every helper goes through Update or SetProperty, so
 * table and column names sit in the SQL text while values and keys always travel as parameters.
 */
#include "installer/database_statements.h"

#include <algorithm>

#include "engine/variable_store.h"

namespace qv {

namespace {

// Sets one column of the rows whose key column holds the key.
DatabaseStatement Update(std::string_view table, std::string_view column, std::string_view value,
                         std::string_view keyColumn, std::string_view key) {
    // Marker order is value first, then key, matching the parameter vector.
    return {"UPDATE `" + std::string(table) + "` SET `" + std::string(column) + "`=? WHERE `" +
                std::string(keyColumn) + "`=?",
            {std::string(value), std::string(key)}};
}

std::vector<DatabaseStatement> SetProperty(std::string_view name, const std::string& value) {
    return {
        {"INSERT INTO `Property` ( `Property` , `Value` ) VALUES ( ? , ? )", {std::string(name), value}},
        Update("Property", "Value", value, "Property", name),
    };
}

}  // namespace

std::string RestoreNewlines(std::string_view storedValue) {
    // Replaces every occurrence, matching letter case exactly.
    return ReplaceText(storedValue, "$NEWLINE$", "\r\n", true, false);
}

std::vector<DatabaseStatement> PropertyStatements(std::string_view name, std::string_view storedValue) {
    return SetProperty(name, RestoreNewlines(storedValue));
}

std::vector<DatabaseStatement> HiddenPropertiesStatements(std::string_view existing,
                                                          const std::vector<std::string>& names) {
    // Property names compare with letter case, as the installer reads them.
    std::vector<std::string> listed;
    std::size_t start = 0;
    // The <= keeps a trailing empty piece: "A;B;" splits into A, B and "", and an empty list into
    // one "".
    while (start <= existing.size()) {
        std::size_t end = std::min(existing.find(';', start), existing.size());
        listed.emplace_back(existing.substr(start, end - start));
        start = end + 1;
    }
    std::string value(existing);
    bool added = false;
    for (const std::string& name : names) {
        if (std::find(listed.begin(), listed.end(), name) != listed.end()) continue;
        // The separator is added only after existing text: an empty list with names X and Y
        // becomes "X;Y".
        if (!value.empty()) value += ";";
        value += name;
        // Recording the added name also skips a repeat of it later in names.
        listed.push_back(name);
        added = true;
    }
    if (!added) return {};
    return SetProperty("MsiHiddenProperties", value);
}

DatabaseStatement ProductCodeStatement(std::string_view productCode) {
    return Update("Property", "Value", productCode, "Property", "ProductCode");
}

std::vector<DatabaseStatement> ShortcutUpdateStatements(const std::vector<std::string>& updates) {
    std::vector<DatabaseStatement> statements;
    // With five texts only i = 0 qualifies.
    for (std::size_t i = 0; i + 2 < updates.size(); i += 3) {
        const std::string &key = updates[i], &name = updates[i + 1], &description = updates[i + 2];
        statements.push_back(Update("Shortcut", "Name", name, "Directory_", key));
        statements.push_back(Update("Shortcut", "Description", description, "Directory_", key));
    }
    return statements;
}

std::vector<DatabaseStatement> ProgIdUpdateStatements(const std::vector<std::string>& updates) {
    std::vector<DatabaseStatement> statements;
    for (std::size_t i = 0; i + 2 < updates.size(); i += 3) {
        const std::string &authored = updates[i], &progId = updates[i + 1], &description = updates[i + 2];
        // The second UPDATE rewrites the key column itself, so after it the authored ProgId no
        // longer finds the row.
        statements.push_back(Update("ProgId", "Description", description, "ProgId", authored));
        statements.push_back(Update("ProgId", "ProgId", progId, "ProgId", authored));
    }
    return statements;
}

}  // namespace qv
