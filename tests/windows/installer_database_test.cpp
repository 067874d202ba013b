// The workspace database operations against the installer service of the
// test machine, on a small database the test creates through msi.dll.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "installer/installer_database.h"
#include "installer/msi_library.h"
#include "temp_folder.h"

using namespace qv;
using namespace qv::win;

namespace {

// These equal the ProductCode row and the package code that CreateDatabase writes. The tests
// compare against them to see whether a run kept or replaced the identity.
const char* kProductCode = "{11111111-2222-4333-8444-555555555555}";
const char* kPackageCode = "{AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE}";

using OpenDatabaseFn = UINT(WINAPI*)(const char*, const char*, MsiHandleValue*);

// A database with the tables the operations touch and a few authored rows.
void CreateDatabase(const std::string& path) {
    {
        // msi.dll creates and commits the empty file directly, since InstallerDatabase does not
        // open a missing path. The block ends the handle's scope before the same file is opened
        // below.
        MsiHandle created;
        const char* create = reinterpret_cast<const char*>(static_cast<ULONG_PTR>(3));  // MSIDBOPEN_CREATE
        // The persist argument takes predefined mode values cast to a string pointer, which is why
        // the integer is reinterpreted. A return of 0 means success.
        ASSERT_EQ(Msi<OpenDatabaseFn>("MsiOpenDatabaseA")(path.c_str(), create, created.out()), 0u);
        using CommitFn = UINT(WINAPI*)(MsiHandleValue);
        ASSERT_EQ(Msi<CommitFn>("MsiDatabaseCommit")(created.get()), 0u);
    }
    InstallerDatabase db(path);
    ASSERT_TRUE(db.opened());
    // It authors a ProductCode equal to kProductCode, an AUTHORED value, two components with the
    // ids in kAuthoredIds, and shortcuts S1 and S2 in the directories PQV3_1 and PQV4_1. It also
    // authors one ProgId, Authored.Doc.
    const char* statements[] = {
        "CREATE TABLE `Property` (`Property` CHAR(72) NOT NULL, `Value` LONGCHAR NOT NULL PRIMARY KEY `Property`)",
        "CREATE TABLE `Component` (`Component` CHAR(72) NOT NULL, `ComponentId` CHAR(38) PRIMARY KEY `Component`)",
        "CREATE TABLE `Shortcut` (`Shortcut` CHAR(72) NOT NULL, `Directory_` CHAR(72) NOT NULL, `Name` CHAR(128) "
        "NOT NULL, `Description` CHAR(255) PRIMARY KEY `Shortcut`)",
        "CREATE TABLE `ProgId` (`ProgId` CHAR(255) NOT NULL, `Description` CHAR(255) PRIMARY KEY `ProgId`)",
        "INSERT INTO `Property` (`Property`, `Value`) VALUES ('ProductCode', '{11111111-2222-4333-8444-555555555555}')",
        "INSERT INTO `Property` (`Property`, `Value`) VALUES ('AUTHORED', 'as built')",
        "INSERT INTO `Component` (`Component`, `ComponentId`) VALUES ('One', '{00000000-0000-4000-8000-000000000001}')",
        "INSERT INTO `Component` (`Component`, `ComponentId`) VALUES ('Two', '{00000000-0000-4000-8000-000000000002}')",
        "INSERT INTO `Shortcut` (`Shortcut`, `Directory_`, `Name`, `Description`) VALUES ('S1', 'PQV3_1', "
        "'APP~1|App', 'authored')",
        "INSERT INTO `Shortcut` (`Shortcut`, `Directory_`, `Name`, `Description`) VALUES ('S2', 'PQV4_1', "
        "'OTHER~1|Other', 'untouched')",
        "INSERT INTO `ProgId` (`ProgId`, `Description`) VALUES ('Authored.Doc', 'authored')",
    };
    for (const char* sql : statements) ASSERT_TRUE(db.Execute(sql)) << sql;
    db.SetPackageCode(kPackageCode);
    // Nothing above reaches the file until this commit, including the package code set just
    // before.
    ASSERT_TRUE(db.Commit());
}

std::string PropertyValue(const std::string& path, const std::string& name) {
    InstallerDatabase db(path);
    auto rows = db.Select("SELECT `Value` FROM `Property` WHERE `Property`='" + name + "'");
    return rows.empty() ? "<none>" : rows[0][0];
}

// The ids come in the order Select returns them, and comparing vectors makes that order matter.
std::vector<std::string> ComponentIds(const std::string& path) {
    InstallerDatabase db(path);
    std::vector<std::string> ids;
    for (auto& row : db.Select("SELECT `ComponentId` FROM `Component`")) ids.push_back(row[0]);
    return ids;
}

const std::vector<std::string> kAuthoredIds = {"{00000000-0000-4000-8000-000000000001}",
                                               "{00000000-0000-4000-8000-000000000002}"};

class InstallerDatabaseTest : public qv::testing::ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        path_ = folder_ + "Setup.msi";
        CreateDatabase(path_);
    }
    std::string path_;
};

}  // namespace

// For a name recorded twice, the later value wins: AQV1 ends as TRUE and AUTHORED as "it's".
// Values are written verbatim, line breaks included. Authored rows are updated and new rows added,
// and the recorded list is emptied afterwards. Without new-instance mode, the codes passed in are
// ignored and no path is remembered.
TEST_F(InstallerDatabaseTest, RecordedPropertiesReachThePropertyTable) {
    InstallerRecords records;
    records.RecordDeferredProperty("AQV1", "FALSE");
    records.RecordDeferredProperty("NOTES", "first\r\nsecond");
    records.RecordDeferredProperty("AUTHORED", "from the script");
    records.RecordDeferredProperty("COMPANYNAME", "O'Brien's ' OR '1'='1");
    records.RecordDeferredProperty("AUTHORED", "it's");
    records.RecordDeferredProperty("AQV1", "TRUE");
    WriteDeferredProperties(records, path_, {"{99999999-0000-4000-8000-000000000000}", "{not used}"});

    EXPECT_EQ(PropertyValue(path_, "AQV1"), "TRUE");
    EXPECT_EQ(PropertyValue(path_, "NOTES"), "first\r\nsecond");
    // Quotes are text like any other, for a new row and an authored one.
    EXPECT_EQ(PropertyValue(path_, "COMPANYNAME"), "O'Brien's ' OR '1'='1");
    EXPECT_EQ(PropertyValue(path_, "AUTHORED"), "it's");
    EXPECT_TRUE(records.properties.empty());
    // Without a new instance the identity stays.
    EXPECT_EQ(PropertyValue(path_, "ProductCode"), kProductCode);
    EXPECT_EQ(DatabasePackageCode(path_), kPackageCode);
    EXPECT_EQ(ComponentIds(path_), kAuthoredIds);
    EXPECT_EQ(records.newInstanceDatabasePath, "");
}

// In new-instance mode, the ProductCode becomes codes.productCode and the package code becomes
// codes.revisionCode. Every component id is replaced by a fresh id, and the database path is
// remembered in the records.
TEST_F(InstallerDatabaseTest, ANewInstanceGetsFreshCodes) {
    InstallerRecords records;
    records.newInstanceMode = true;
    records.RecordDeferredProperty("MSINTEMP", "C:\\Temp\\");
    const NewInstanceCodes codes{"{12345678-0000-4000-8000-00000000000A}", "{12345678-0000-4000-8000-00000000000B}"};
    WriteDeferredProperties(records, path_, codes);

    EXPECT_EQ(PropertyValue(path_, "ProductCode"), codes.productCode);
    EXPECT_EQ(DatabasePackageCode(path_), codes.revisionCode);
    EXPECT_EQ(PropertyValue(path_, "MSINTEMP"), "C:\\Temp\\");
    std::vector<std::string> ids = ComponentIds(path_);
    ASSERT_EQ(ids.size(), 2u);
    // A braced GUID with upper-case hex digits in 8-4-4-4-12 groups, so a lower-case id fails the
    // match.
    std::regex guid(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
    for (const std::string& id : ids) {
        EXPECT_TRUE(std::regex_match(id, guid)) << id;
        EXPECT_NE(id, kAuthoredIds[0]);
        EXPECT_NE(id, kAuthoredIds[1]);
    }
    // The two new ids must also differ from each other, not only from the authored ones.
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(records.newInstanceDatabasePath, path_);
}

// With nothing recorded, new-instance mode still renews the component ids. The product and package
// codes stay as authored, though, and no path is remembered.
TEST_F(InstallerDatabaseTest, ANewInstanceWithNothingRecordedOnlyRenewsComponentIds) {
    InstallerRecords records;
    records.newInstanceMode = true;
    WriteDeferredProperties(records, path_, {"{12345678-0000-4000-8000-00000000000A}", "{x}"});
    EXPECT_NE(ComponentIds(path_), kAuthoredIds);
    EXPECT_EQ(PropertyValue(path_, "ProductCode"), kProductCode);
    EXPECT_EQ(DatabasePackageCode(path_), kPackageCode);
    EXPECT_EQ(records.newInstanceDatabasePath, "");
}

// The shortcut list gives a directory, a name and a description. Only the row whose Directory_ is
// PQV3_1 changes, and the lone trailing "PQV4_1" leaves S2 as authored. The ProgId list gives the
// old key, the new key and a description. Rows are compared as sets, so Select's row order does
// not matter.
TEST_F(InstallerDatabaseTest, ShortcutAndProgIdTextsAreRewritten) {
    InstallerRecords records;
    records.shortcutUpdates = {"PQV3_1", "ANWEN~1|Anwendung", "Startet O'Briens Anwendung", "PQV4_1"};
    records.progIdUpdates = {"Authored.Doc", "Translated.Doc", "Dokument"};
    ApplyShortcutUpdates(records, path_);
    ApplyProgIdUpdates(records, path_);

    InstallerDatabase db(path_);
    auto shortcuts = db.Select("SELECT `Shortcut`, `Name`, `Description` FROM `Shortcut`");
    std::set<std::vector<std::string>> got(shortcuts.begin(), shortcuts.end());
    std::set<std::vector<std::string>> want = {{"S1", "ANWEN~1|Anwendung", "Startet O'Briens Anwendung"},
                                               {"S2", "OTHER~1|Other", "untouched"}};
    EXPECT_EQ(got, want);
    // The description is written while the row still has its authored key.
    // The installer refuses an UPDATE of a key column, so the ProgId itself
    // keeps its authored text.
    auto progIds = db.Select("SELECT `ProgId`, `Description` FROM `ProgId`");
    ASSERT_EQ(progIds.size(), 1u);
    EXPECT_EQ(progIds[0][1], "Dokument");
    // The lists stay for a later run.
    EXPECT_EQ(records.shortcutUpdates.size(), 4u);
}

// Neither call throws on a missing file, and afterwards it still cannot be opened, so neither call
// created it. Its package code reads as an empty string.
TEST_F(InstallerDatabaseTest, AMissingDatabaseWritesNothingAndRaisesNothing) {
    InstallerRecords records;
    records.RecordDeferredProperty("AQV1", "TRUE");
    records.shortcutUpdates = {"PQV3_1", "N", "D"};
    std::string missing = folder_ + "missing.msi";
    EXPECT_NO_THROW(WriteDeferredProperties(records, missing, {}));
    EXPECT_NO_THROW(ApplyShortcutUpdates(records, missing));
    EXPECT_FALSE(InstallerDatabase(missing).opened());
    EXPECT_EQ(DatabasePackageCode(missing), "");
}

// The product's own hidden properties stay listed; the run's are appended once.
TEST_F(InstallerDatabaseTest, HidePropertiesAppendsToTheProductsOwnList) {
    // With no MsiHiddenProperties row yet, the first call creates one holding just the given name.
    HideProperties(path_, {"DBPASSWORD"});
    EXPECT_EQ(PropertyValue(path_, "MsiHiddenProperties"), "DBPASSWORD");
    {
        InstallerDatabase db(path_);
        // The ? markers are bound in order, the value first and then the property name. This
        // stands in for a list the product authored itself.
        ASSERT_TRUE(db.Execute(DatabaseStatement{"UPDATE `Property` SET `Value`=? WHERE `Property`=?",
                                                 {"PIDKEY;ADMIN", "MsiHiddenProperties"}}));
        ASSERT_TRUE(db.Commit());
    }
    HideProperties(path_, {"DBPASSWORD", "PQV0_1"});
    HideProperties(path_, {"PQV0_1"});
    HideProperties(path_, {});
    // Names are appended with ";" after the product's own list, and a name already listed is not
    // added again. An empty call changes nothing, and other properties stay untouched.
    EXPECT_EQ(PropertyValue(path_, "MsiHiddenProperties"), "PIDKEY;ADMIN;DBPASSWORD;PQV0_1");
    EXPECT_EQ(PropertyValue(path_, "AUTHORED"), "as built");
}
