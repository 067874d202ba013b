// The kit's changes to the installer database: component conditions tied to
// deferred commands, and SQL that a project adds.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "command_rows.h"
#include "database_edits.h"
#include "kit_error.h"
#include "project.h"
#include "temp_folder.h"

using namespace qv::kit;
namespace fs = std::filesystem;

namespace {

// Builds the smallest project these tests need: a Comment command at index 0, an Install Files
// command at index 1, a WiX source name and the given "database" section. Only that section varies
// between tests, and index 1 is the command that a numeric "command": 1 refers to.
nlohmann::json Project(const nlohmann::json& database) {
    return {{"setup", "Setup"},
            {"script", {{{"command", "Comment"}, {"params", {"x"}}}, {{"command", "Install Files"}, {"params", {"*.*", "", "$TARGETDIR$"}}}}},
            {"wix", "product.wxs"},
            {"database", database}};
}

// Runs the command through the shell and returns all it writes to standard output. If popen fails,
// the result is empty, so a caller's find check fails instead of crashing.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
}

}  // namespace

// The activation UPDATE comes before the project's own "sql" entries in databaseEdits. Command 1
// gives the property AQV1, and the condition keeps the component when that property is "TRUE" or
// when the whole product is being removed.
TEST(KitDatabaseEdits, ActivationsComeBeforeTheProjectsStatements) {
    KitProject p = ProjectFromJson(Project({{"activate", {{{"component", "Files"}, {"command", 1}}}},
                                            {"sql", {"DELETE FROM `Shortcut`"}}}),
                                   "/tmp");
    EXPECT_EQ(p.databaseEdits,
              (std::vector<std::string>{
                  "UPDATE `Component` SET `Condition`='AQV1=\"TRUE\" OR REMOVE~=\"ALL\"' WHERE `Component`='Files'",
                  "DELETE FROM `Shortcut`",
              }));
}

// A command's symbolic name binds the database to the command wherever it
// stands: inserting a command before it moves its properties along.
TEST(KitDatabaseEdits, NamedCommandsKeepTheirBindingWhenCommandsAreInserted) {
    // Install Files at index 1 is named "files" and the Comment is named "note", so two distinct
    // names are accepted together.
    nlohmann::json project = Project({{"activate", {{{"component", "Files"}, {"command", "files"}}}}});
    project["script"][1]["name"] = "files";
    project["script"][0]["name"] = "note";
    KitProject p = ProjectFromJson(project, "/tmp");
    // The property name starts right after the fixed UPDATE prefix, so the condition begins with
    // AQV1 and does not just contain it somewhere.
    EXPECT_EQ(p.databaseEdits.at(0).find("AQV1="), std::string("UPDATE `Component` SET `Condition`='").size());
    // The WiX variables map the name's ".A" to the activation property and ".P1" to ".P3" to
    // PQV1_1 through PQV1_3, one for each of the three parameters of Install Files at index 1.
    EXPECT_EQ(p.wixVariables, (std::vector<std::pair<std::string, std::string>>{
                                  {"files.A", "AQV1"}, {"files.P1", "PQV1_1"}, {"files.P2", "PQV1_2"}, {"files.P3", "PQV1_3"}}));

    // A Set Variable inserted at the front moves Install Files to index 2. The activation that
    // names "files" now yields AQV2, and files.A now maps to AQV2.
    project["script"].insert(project["script"].begin(),
                             nlohmann::json::object({{"command", "Set Variable"}, {"params", {"A", "1"}}}));
    p = ProjectFromJson(project, "/tmp");
    EXPECT_NE(p.databaseEdits.at(0).find("AQV2=\"TRUE\""), std::string::npos);
    EXPECT_EQ(p.wixVariables.front(), (std::pair<std::string, std::string>{"files.A", "AQV2"}));

    // After the insertion, index 1 is the Comment and index 2 is Install Files. Each case renames
    // those two, giving a duplicate name, a name with a leading digit and a name with a dot. The
    // last case checks only the start of the message.
    struct Case {
        const char* first;
        const char* second;
        const char* message;
    } cases[] = {
        {"files", "files", "the name \"files\" is used twice"},
        {"1st", "files", "\"name\" must be letters, digits and \"_\", not \"1st\""},
        {"a.b", "files", "\"name\" must be letters"},
    };
    for (const Case& c : cases) {
        project["script"][1]["name"] = c.first;
        project["script"][2]["name"] = c.second;
        try {
            ProjectFromJson(project, "/tmp");
            // Reaching this line means the project was accepted, which counts as a failure for
            // every case.
            ADD_FAILURE() << c.first;
        } catch (const KitError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Each database section holds one mistake and must fail with a KitError whose text names it.
// Command 0 is the Comment, which is not deferred, and "sql" entries are numbered from 1. The last
// case shows that a "tables" key is refused.
TEST(KitDatabaseEdits, MistakesAreNamed) {
    struct Case {
        nlohmann::json database;
        const char* message;
    } cases[] = {
        {{{"activate", {{{"component", "Files"}, {"command", 0}}}}}, "\"command\" 0 is not a deferred command"},
        {{{"activate", {{{"component", "Files"}, {"command", "nowhere"}}}}}, "no command is named \"nowhere\""},
        {{{"activate", {{{"component", "Files"}}}}}, "\"command\" is required"},
        {{{"activate", {{{"command", 1}}}}}, "\"component\" is required"},
        {{{"sql", {1}}}, "\"sql\" entry 1 must be a text"},
        {{{"tables", {}}}, "tables"},
    };
    for (const Case& c : cases) {
        try {
            ProjectFromJson(Project(c.database), "/tmp");
            ADD_FAILURE() << c.database.dump();
        } catch (const KitError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Database statements need a WiX source: the same project with its "wix" key removed must be
    // refused.
    nlohmann::json withoutWix = Project({{"sql", {"DELETE FROM `Shortcut`"}}});
    withoutWix.erase("wix");
    EXPECT_THROW(ProjectFromJson(withoutWix, "/tmp"), KitError);
}

// Builds a real package with wixl from a minimal source, applies two statements to it, then reads
// tables back with msiinfo to see that the edits reached the file.
TEST(KitDatabaseEdits, TheStatementsChangeTheBuiltDatabase) {
    qv::testing::TempFolder temp("qv-kit-db");
    const fs::path& folder = temp.path();
    std::ofstream(folder / "payload.txt") << "x";
    std::ofstream(folder / "p.wxs") << R"(<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{4B1C2D3E-5F60-4718-9A2B-3C4D5E6F7081}" Name="T" Language="1033" Version="1.0.0" Manufacturer="Q"
           UpgradeCode="{0D6E1A52-8C3B-4F27-9E14-7A2B5C9D3E61}">
    <Package InstallerVersion="200" Compressed="yes"/>
    <Media Id="1" Cabinet="t.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir"><Directory Id="PQV1_1" Name="App">
      <Component Id="Files" Guid="{9F3A6B27-1D4C-4E85-B0A9-2C7E5D8F1B34}">
        <File Id="F" Name="payload.txt" Source="payload.txt" KeyPath="yes"/>
      </Component></Directory></Directory>
    <Feature Id="Main" Level="1"><ComponentRef Id="Files"/></Feature>
  </Product>
</Wix>)";
    fs::path msi = folder / "t.msi";
    // The cd is needed so that Source="payload.txt" in the WiX source resolves inside the
    // temporary folder.
    ASSERT_EQ(std::system(("cd " + folder.string() + " && wixl -o t.msi p.wxs").c_str()), 0);
    ApplyDatabaseEdits(msi, {"UPDATE `Component` SET `Condition`='AQV1=\"TRUE\"' WHERE `Component`='Files'",
                             "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('ScheduleReboot', 6595)"});
    EXPECT_NE(Output("msiinfo export " + msi.string() + " Component").find("AQV1=\"TRUE\""), std::string::npos);
    // The export is tab-separated, and the empty Condition column between Action and Sequence
    // produces the double tab.
    EXPECT_NE(Output("msiinfo export " + msi.string() + " InstallExecuteSequence").find("ScheduleReboot\t\t6595"),
              std::string::npos);
    // A statement on a table that does not exist must raise KitError rather than leave the package
    // silently unchanged.
    EXPECT_THROW(ApplyDatabaseEdits(msi, {"UPDATE `NoSuchTable` SET `X`=1"}), KitError);
}

// The rows for the deferred file commands: what the project's commands ask
// for, and nothing the database already holds (a second insert of a key
// would fail the build).
TEST(KitFileCommandRows, FollowTheCommandsAndSkipWhatTheDatabaseHolds) {
    nlohmann::json project = Project(nlohmann::json::object());
    // The script is replaced with four file commands at indexes 0 to 3, so their properties are
    // numbered QV0 to QV3.
    project["script"] = {
        {{"command", "Create Folder"}, {"params", {"$TARGETDIR$a"}}},
        {{"command", "Create Folder"}, {"params", {"$TARGETDIR$b"}}},
        {{"command", "Copy/Move Local Files"}, {"params", {"C:\\s\\*.*", "true", "C:\\d\\"}}},
        {{"command", "Delete Files"}, {"params", {"C:\\d\\*.tmp", "", "FALSE", "-1"}}},
    };
    KitProject p = ProjectFromJson(project, "/tmp");
    // Each of the four commands becomes a file command. With these parameters, Copy/Move is a move
    // and Delete Files runs only on removal.
    ASSERT_EQ(p.fileCommands.size(), 4u);
    EXPECT_TRUE(p.fileCommands[2].move);
    EXPECT_FALSE(p.fileCommands[3].onInstall);
    EXPECT_TRUE(p.fileCommands[3].onRemoval);

    // The facts describe what the built database already holds, a TARGETDIR directory row PQV1_1
    // and the listed actions, so FileCommandRows must not insert those keys again.
    DatabaseFacts facts{{"TARGETDIR", "PQV1_1"}, {"InstallFiles", "CreateFolders"}};
    std::vector<std::string> sql = FileCommandRows(p.fileCommands, facts, "seed");
    // Counts the statements that contain the given text anywhere.
    auto count = [&](const std::string& part) {
        return std::count_if(sql.begin(), sql.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
    };
    // Only two directory rows are inserted, because PQV1_1 is already in the facts.
    EXPECT_EQ(count("INSERT INTO `Directory`"), 2) << "PQV0_1 and WindowsFolder, not PQV1_1";
    EXPECT_EQ(count("VALUES ('CreateFolders'"), 0);
    EXPECT_EQ(count("VALUES ('RemoveFolders', 3600)"), 1);
    EXPECT_EQ(count("INSERT INTO `Feature`"), 1);
    // The move of command 2 names its folders through the properties [PQV2_1] and [PQV2_2], which
    // the installer resolves when it runs.
    EXPECT_EQ(count("move /y \"[PQV2_1]\" \"[PQV2_2]\""), 1);
    // Delete Files at index 3 has no install-time row because onInstall is false. It gets only a
    // QV3_REMOVE row, conditioned on its activation property and on full removal.
    EXPECT_EQ(count("VALUES ('QV3', "), 0) << "not deleted during an install";
    EXPECT_EQ(count("VALUES ('QV3_REMOVE', 'AQV3=\"TRUE\" AND REMOVE~=\"ALL\"'"), 1);
    // The same project gives the same component codes.
    EXPECT_EQ(sql, FileCommandRows(p.fileCommands, facts, "seed"));
    // The seed string drives the component codes, so a different seed must give different rows.
    EXPECT_NE(sql, FileCommandRows(p.fileCommands, facts, "another project"));
}
