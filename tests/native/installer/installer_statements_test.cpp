/*
 * Checks the parameterised database statements built for property values, the product code,
 * shortcut and ProgId updates, and the hidden-properties list. Each DatabaseStatement pairs SQL
 * text that uses '?' placeholders with its parameters in placeholder order. Whole vectors are
 * compared, so both the statement order and the parameter order are fixed. Values only ever travel
 * as parameters, so quotes in them cannot change the SQL text.
 */
#include "installer/database_statements.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qv;

TEST(DatabaseStatements, APropertyIsInsertedThenUpdatedWithItsLineBreaksRestored) {
    // $NEWLINE$ becomes a carriage return and line feed. The INSERT binds (name, value) and the
    // UPDATE binds (value, name), matching the placeholder order of each SQL text.
    EXPECT_EQ(PropertyStatements("NOTES", "one$NEWLINE$two"),
              (std::vector<DatabaseStatement>{
                  {"INSERT INTO `Property` ( `Property` , `Value` ) VALUES ( ? , ? )", {"NOTES", "one\r\ntwo"}},
                  {"UPDATE `Property` SET `Value`=? WHERE `Property`=?", {"one\r\ntwo", "NOTES"}},
              }));
    EXPECT_EQ(ProductCodeStatement("{A}"),
              (DatabaseStatement{"UPDATE `Property` SET `Value`=? WHERE `Property`=?", {"{A}", "ProductCode"}}));
}

TEST(DatabaseStatements, TextsWithQuotesStayOutOfTheStatement) {
    // The quoted value must appear whole among the parameters, and no quote may appear in the SQL.
    for (const DatabaseStatement& s : PropertyStatements("COMPANYNAME", "O'Brien's ' OR '1'='1")) {
        EXPECT_EQ(s.sql.find('\''), std::string::npos) << s.sql;
        EXPECT_NE(std::find(s.parameters.begin(), s.parameters.end(), "O'Brien's ' OR '1'='1"), s.parameters.end());
    }
    for (const DatabaseStatement& s : ShortcutUpdateStatements({"PQV3_1", "O'Brien", "It's here"}))
        EXPECT_EQ(s.sql.find('\''), std::string::npos) << s.sql;
}

TEST(DatabaseStatements, ShortcutUpdatesTakeCompleteTriplesOnly) {
    // Items come in triples of directory, name and description; 'PQV4_1' starts an incomplete
    // triple and is dropped.
    EXPECT_EQ(ShortcutUpdateStatements({"PQV3_1", "APP~1|App", "Starts it", "PQV4_1"}),
              (std::vector<DatabaseStatement>{
                  {"UPDATE `Shortcut` SET `Name`=? WHERE `Directory_`=?", {"APP~1|App", "PQV3_1"}},
                  {"UPDATE `Shortcut` SET `Description`=? WHERE `Directory_`=?", {"Starts it", "PQV3_1"}},
              }));
    EXPECT_TRUE(ShortcutUpdateStatements({"PQV3_1", "APP~1|App"}).empty());
}

TEST(DatabaseStatements, AProgIdGetsItsDescriptionBeforeItsNewName) {
    // Triples are old ProgId, new ProgId and description. The description update finds its row by
    // the old ProgId, so it must run before the rename changes that key.
    EXPECT_EQ(ProgIdUpdateStatements({"Old.Doc", "New.Doc", "Document", "A", "B", "C"}),
              (std::vector<DatabaseStatement>{
                  {"UPDATE `ProgId` SET `Description`=? WHERE `ProgId`=?", {"Document", "Old.Doc"}},
                  {"UPDATE `ProgId` SET `ProgId`=? WHERE `ProgId`=?", {"New.Doc", "Old.Doc"}},
                  {"UPDATE `ProgId` SET `Description`=? WHERE `ProgId`=?", {"C", "A"}},
                  {"UPDATE `ProgId` SET `ProgId`=? WHERE `ProgId`=?", {"B", "A"}},
              }));
}

// The product's own list of hidden properties is kept; names it lacks are
// appended (property names compare with letter case).
TEST(DatabaseStatements, HiddenPropertiesAreAppendedToTheProductsOwnList) {
    // For example, 'PIDKEY;ADMIN' plus DBPASSWORD and PK_2 becomes 'PIDKEY;ADMIN;DBPASSWORD;PK_2'.
    // An empty list starts without a leading ';', and a repeated new name is added once.
    struct Case {
        const char* existing;
        std::vector<std::string> names;
        const char* value;  // nullptr: no statement
    } cases[] = {
        {"", {"DBPASSWORD"}, "DBPASSWORD"},
        {"PIDKEY;ADMIN", {"DBPASSWORD", "PK_2"}, "PIDKEY;ADMIN;DBPASSWORD;PK_2"},
        {"PIDKEY;DBPASSWORD", {"DBPASSWORD"}, nullptr},
        {"dbpassword", {"DBPASSWORD"}, "dbpassword;DBPASSWORD"},
        {"PIDKEY", {"A", "A"}, "PIDKEY;A"},
        {"PIDKEY", {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.existing);
        std::vector<DatabaseStatement> statements = HiddenPropertiesStatements(c.existing, c.names);
        if (!c.value) {
            EXPECT_TRUE(statements.empty());
            continue;
        }
        // A changed list is written like any property: an insert and then an update of
        // MsiHiddenProperties.
        ASSERT_EQ(statements.size(), 2u);
        EXPECT_EQ(statements[0], (DatabaseStatement{"INSERT INTO `Property` ( `Property` , `Value` ) VALUES ( ? , ? )",
                                                    {"MsiHiddenProperties", c.value}}));
        EXPECT_EQ(statements[1], (DatabaseStatement{"UPDATE `Property` SET `Value`=? WHERE `Property`=?",
                                                    {c.value, "MsiHiddenProperties"}}));
    }
}
