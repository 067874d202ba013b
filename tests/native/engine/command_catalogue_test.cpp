// The command catalogue: one row per command with consistent facts.
#include "engine/command_catalogue.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/deferred_kinds.h"

using namespace qv;

// `insert(...).second` is false for a repeated name, so a duplicate row fails and the test reports
// its name. The first and last names pin the order of the table, not just its size.
TEST(CommandCatalogue, OneRowPerCommandOfTheDispatchTableAndLabel) {
    std::set<std::string> names;
    for (const CommandFacts& row : CommandCatalogue()) EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_EQ(names.size(), 87u);
    EXPECT_EQ(std::string(CommandCatalogue().front().name), "Web Media Block");
    EXPECT_EQ(std::string(CommandCatalogue().back().name), "Hide Dialog");
}

// Parameter numbers in the three fact lists count from 1, so each must lie between 1 and the row's
// parameter count. Every number in `validationRequired` must also appear in `validationDefines`.
TEST(CommandCatalogue, ParameterNumbersOfEveryFactNameAParameter) {
    for (const CommandFacts& row : CommandCatalogue()) {
        int count = int(row.parameters.size());
        for (const auto* list : {&row.translated, &row.validationDefines, &row.validationRequired})
            for (int n : *list) EXPECT_TRUE(n >= 1 && n <= count) << row.name << ": parameter " << n;
        for (int n : row.validationRequired) {
            bool defined = false;
            for (int d : row.validationDefines) defined = defined || d == n;
            EXPECT_TRUE(defined) << row.name << ": a required variable is also defined";
        }
        for (const CommandParameter& p : row.parameters) EXPECT_STRNE(p.meaning, "") << row.name;
        EXPECT_STRNE(row.results, "") << row.name;
        EXPECT_STRNE(FamilyTitle(row.family), "") << row.name;
    }
}

// Lookup tolerates no difference in letter case and no trailing blank, and the empty name is
// unknown. `IsDeferredKind` must agree with `FindCommand` for each name.
TEST(CommandCatalogue, LooksUpExactNamesOnly) {
    struct Case {
        const char* name;
        bool known;
        bool deferred;
    } cases[] = {
        {"Install Files", true, true},   {"Create ODBC DSN", true, true}, {"Set Variable", true, false},
        {"install files", false, false}, {"Install Files ", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindCommand(c.name) != nullptr, c.known) << c.name;
        EXPECT_EQ(IsDeferredKind(c.name), c.deferred) << c.name;
    }
    int deferred = 0;
    // `deferred` is a bool, so adding it counts the rows that are deferred.
    for (const CommandFacts& row : CommandCatalogue()) deferred += row.deferred;
    EXPECT_EQ(deferred, 16);
}
