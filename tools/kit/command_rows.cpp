#include "command_rows.h"

#include "guid.h"

namespace qv::kit {

namespace {

// Deferred (1024), run with the installer's own rights (2048), a program
// with a working folder (34); +64 goes on when the program fails.
constexpr int kProgramAction = 34 + 1024 + 2048;
constexpr int kIgnoreExitCode = 64;
// Before the product's own files go in (InstallFiles is at 4000), and for
// copies after them, so a command may copy what was just installed; a
// removal deletes after the product's files are gone (RemoveFiles: 3500).
constexpr int kDeleteSequence = 3510;
constexpr int kCopySequence = 4010;
const char* const kNotRemoving = "NOT REMOVE~=\"ALL\"";
const char* const kFeature = "QVCommands";

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

std::string Ran(const std::string& key) { return "A" + key + "=\"TRUE\""; }

class Rows {
public:
    Rows(const DatabaseFacts& facts, std::string seed) : facts_(facts), seed_(std::move(seed)) {}

    void Directory(const std::string& id) {
        if (facts_.directories.count(id) || !added_.insert(id).second) return;
        // "." keeps the parent's path until the property of the same name
        // gives the folder.
        sql.push_back("INSERT INTO `Directory` (`Directory`, `Directory_Parent`, `DefaultDir`) VALUES (" + Quoted(id) +
                      ", 'TARGETDIR', '.')");
    }

    void ExecuteAction(const std::string& action, int sequence) {
        if (facts_.executeActions.count(action) || !added_.insert("action " + action).second) return;
        sql.push_back("INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES (" + Quoted(action) + ", " +
                      std::to_string(sequence) + ")");
    }

    void Component(const std::string& key, const std::string& folder) {
        if (added_.insert("feature").second)
            sql.push_back("INSERT INTO `Feature` (`Feature`, `Title`, `Display`, `Level`, `Attributes`) VALUES (" +
                          Quoted(kFeature) + ", 'Script commands', 0, 1, 0)");
        sql.push_back("INSERT INTO `Component` (`Component`, `ComponentId`, `Directory_`, `Attributes`, `Condition`) "
                      "VALUES (" + Quoted(key) + ", " + Quoted(DerivedGuid(seed_ + "\ncomponent\n" + key)) + ", " +
                      Quoted(folder) + ", 0, " + Quoted("A" + key + "=\"TRUE\" OR REMOVE~=\"ALL\"") + ")");
        sql.push_back("INSERT INTO `FeatureComponents` (`Feature_`, `Component_`) VALUES (" + Quoted(kFeature) + ", " +
                      Quoted(key) + ")");
    }

    void Program(const std::string& action, int type, const std::string& commandLine, const std::string& condition,
                 int sequence) {
        // The working folder must exist when the action runs.
        Directory("WindowsFolder");
        sql.push_back("INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES (" + Quoted(action) + ", " +
                      std::to_string(type) + ", 'WindowsFolder', " + Quoted(commandLine) + ")");
        sql.push_back("INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES (" +
                      Quoted(action) + ", " + Quoted(condition) + ", " + std::to_string(sequence) + ")");
    }

    std::vector<std::string> sql;

private:
    const DatabaseFacts& facts_;
    std::string seed_;
    std::set<std::string> added_;
};

}  // namespace

std::vector<std::string> FileCommandRows(const std::vector<DeferredFileCommand>& commands, const DatabaseFacts& facts,
                                         const std::string& seed) {
    Rows rows(facts, seed);
    for (const DeferredFileCommand& c : commands) {
        const std::string p1 = "[P" + c.key + "_1]", p2 = "[P" + c.key + "_2]";
        switch (c.kind) {
        case FileCommandKind::CreateFolder: {
            std::string folder = "P" + c.key + "_1";
            rows.Directory(folder);
            rows.Component(c.key, folder);
            rows.sql.push_back("INSERT INTO `CreateFolder` (`Directory_`, `Component_`) VALUES (" + Quoted(folder) + ", " +
                               Quoted(c.key) + ")");
            rows.ExecuteAction("RemoveFolders", 3600);
            rows.ExecuteAction("CreateFolders", 3700);
            break;
        }
        case FileCommandKind::CopyMove:
            // cmd.exe's own commands take a mask; /d leaves out AutoRun.
            rows.Program(c.key, kProgramAction,
                         "cmd.exe /d /c if not exist \"" + p2 + "\" mkdir \"" + p2 + "\" & " +
                             (c.move ? "move" : "copy") + " /y \"" + p1 + "\" \"" + p2 + "\"",
                         Ran(c.key) + " AND " + kNotRemoving, kCopySequence);
            break;
        case FileCommandKind::Delete: {
            // Nothing to delete is not a failure.
            const std::string del = "cmd.exe /d /c del /f /q \"" + p1 + "\"";
            // A removal runs the script again: the command's values are
            // those of the removal run.
            if (c.onInstall)
                rows.Program(c.key, kProgramAction + kIgnoreExitCode, del, Ran(c.key) + " AND " + kNotRemoving,
                             kDeleteSequence);
            if (c.onRemoval)
                rows.Program(c.key + "_REMOVE", kProgramAction + kIgnoreExitCode, del,
                             Ran(c.key) + " AND REMOVE~=\"ALL\"", kDeleteSequence);
            break;
        }
        }
    }
    return rows.sql;
}

}  // namespace qv::kit
