/*
 * Checks the parameterised statements built for a property value, the product code, shortcut
 * updates and ProgId renames. Each DatabaseStatement holds SQL text with '?' placeholders plus its
 * parameters in placeholder order. Whole vectors are compared, so the statement order is fixed.
 */
#include "installer/database_statements.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qv;

TEST(DatabaseStatements, APropertyIsInsertedThenUpdatedWithItsLineBreaksRestored) {
    // The line-break marker becomes CR LF before the value is bound as a parameter.
    EXPECT_EQ(PropertyStatements("NOTES", "one$NEWLINE$two"),
              (std::vector<DatabaseStatement>{
                  {"INSERT INTO `Property` ( `Property` , `Value` ) VALUES ( ? , ? )", {"NOTES", "one\r\ntwo"}},
                  {"UPDATE `Property` SET `Value`=? WHERE `Property`=?", {"one\r\ntwo", "NOTES"}},
              }));
    EXPECT_EQ(ProductCodeStatement("{A}"),
              (DatabaseStatement{"UPDATE `Property` SET `Value`=? WHERE `Property`=?", {"{A}", "ProductCode"}}));
}

TEST(DatabaseStatements, TextsWithQuotesStayOutOfTheStatement) {
    // Quotes in the value must not reach the SQL text; the value travels whole as a parameter
    // instead.
    for (const DatabaseStatement& s : PropertyStatements("COMPANYNAME", "O'Brien's ' OR '1'='1")) {
        EXPECT_EQ(s.sql.find('\''), std::string::npos) << s.sql;
        EXPECT_NE(std::find(s.parameters.begin(), s.parameters.end(), "O'Brien's ' OR '1'='1"), s.parameters.end());
    }
    for (const DatabaseStatement& s : ShortcutUpdateStatements({"PQV3_1", "O'Brien", "It's here"}))
        EXPECT_EQ(s.sql.find('\''), std::string::npos) << s.sql;
}

TEST(DatabaseStatements, ShortcutUpdatesTakeCompleteTriplesOnly) {
    // Only complete triples of directory, name and description produce updates: the lone 'PQV4_1'
    // is ignored, and two items alone give nothing.
    EXPECT_EQ(ShortcutUpdateStatements({"PQV3_1", "APP~1|App", "Starts it", "PQV4_1"}),
              (std::vector<DatabaseStatement>{
                  {"UPDATE `Shortcut` SET `Name`=? WHERE `Directory_`=?", {"APP~1|App", "PQV3_1"}},
                  {"UPDATE `Shortcut` SET `Description`=? WHERE `Directory_`=?", {"Starts it", "PQV3_1"}},
              }));
    EXPECT_TRUE(ShortcutUpdateStatements({"PQV3_1", "APP~1|App"}).empty());
}

TEST(DatabaseStatements, AProgIdGetsItsDescriptionBeforeItsNewName) {
    // Both updates of a triple find their row by the old ProgId, so setting the description must
    // come before the rename changes that key.
    EXPECT_EQ(ProgIdUpdateStatements({"Old.Doc", "New.Doc", "Document", "A", "B", "C"}),
              (std::vector<DatabaseStatement>{
                  {"UPDATE `ProgId` SET `Description`=? WHERE `ProgId`=?", {"Document", "Old.Doc"}},
                  {"UPDATE `ProgId` SET `ProgId`=? WHERE `ProgId`=?", {"New.Doc", "Old.Doc"}},
                  {"UPDATE `ProgId` SET `Description`=? WHERE `ProgId`=?", {"C", "A"}},
                  {"UPDATE `ProgId` SET `ProgId`=? WHERE `ProgId`=?", {"B", "A"}},
              }));
}
