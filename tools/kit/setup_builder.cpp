/*
 * Builds a finished setup into an output folder. Every input is checked before the output folder
 * is touched. Each part is then made inside a private staging folder within the output folder, and
 * the parts are renamed into place only once all of them exist. The database comes first because
 * the package may take codes from it; then come the executable (stub plus package), the resource
 * archive, the archive library with the message text appended, and a copy of the data folder. On
 * failure the staging folder is removed, and so is the output folder if this build created it and
 * it is empty.
 */
#include "setup_builder.h"

#include <algorithm>
#include <set>
#include <sstream>

#include <unistd.h>

#include "bootstrap/package.h"
#include "file_io.h"
#include "command_rows.h"
#include "database_edits.h"
#include "kit_error.h"
#include "run_tool.h"

namespace qv::kit {

namespace fs = std::filesystem;

namespace {

// Removes the staging folder (and with it any half-made part) unless the
// build got as far as moving everything into place.
class StagingFolder {
public:
    // The process id keeps two concurrent builds of the same setup apart. Staging inside the
    // output folder keeps the final renames on one file system. Any leftover folder of that name
    // is cleared first.
    StagingFolder(const fs::path& outDir, const std::string& setupName)
        : path_(outDir / (".quorvex-kit-" + setupName + "-" + std::to_string(getpid()))) {
        std::error_code ec;
        fs::remove_all(path_, ec);
        if (!fs::create_directory(path_, ec)) throw KitError(path_.string() + ": cannot create: " + ec.message());
    }
    ~StagingFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

bool Inside(const fs::path& folder, const fs::path& candidate) {
    std::error_code ec1, ec2;
    // weakly_canonical resolves links and dot segments in the part of the path that exists. The
    // element-wise prefix test puts /a/b/c inside /a/b but not /a/bc; a folder counts as inside
    // itself, and a path that cannot be resolved counts as outside.
    fs::path f = fs::weakly_canonical(folder, ec1), c = fs::weakly_canonical(candidate, ec2);
    if (ec1 || ec2) return false;
    auto mismatch = std::mismatch(f.begin(), f.end(), c.begin(), c.end());
    return mismatch.first == f.end();
}

void NeedFolder(const fs::path& folder, const char* what, const fs::path& outDir) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw KitError(folder.string() + ": the " + what + " is not a folder");
    // An output folder inside the support or data folder would be packed or copied into itself.
    if (Inside(folder, outDir))
        throw KitError(outDir.string() + ": the output folder lies inside the " + what + " " + folder.string());
}

void NeedFile(const fs::path& file, const char* what) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw KitError(file.string() + ": the " + what + " does not exist");
}

std::vector<std::string> ArchiverArguments(ResourceMethod method, const fs::path& archive) {
    // -bso0 and -bsp0 silence the archiver's output and progress, and -y answers its questions
    // with yes. Default adds no -m0, so the archiver's own method applies.
    std::vector<std::string> argv = {"7zz", "a", "-t7z", "-bso0", "-bsp0", "-y"};
    switch (method) {
    case ResourceMethod::Default: break;
    case ResourceMethod::Copy: argv.push_back("-m0=Copy"); break;
    case ResourceMethod::Lzma: argv.push_back("-m0=LZMA"); break;
    case ResourceMethod::Lzma2: argv.push_back("-m0=LZMA2"); break;
    }
    argv.push_back(archive.string());
    // "." (not "*") so that names beginning with a dot are packed too.
    argv.push_back(".");
    return argv;
}

std::string PackageText(const SetupScript& script) {
    try {
        return WritePackage(script);
    } catch (const PackageError& e) {
        throw KitError(e.what());
    }
}

// The first GUID in braces after `label` in a tool's output.
std::string GuidAfter(const std::string& output, const std::string& label, const fs::path& msi) {
    std::size_t at = output.find(label);
    std::size_t open = at == std::string::npos ? at : output.find('{', at);
    // 38 characters hold a GUID with its braces. A missing label leaves npos, which falls into the
    // same error; only the length is checked here, not the form.
    if (open == std::string::npos || open + 38 > output.size())
        throw KitError(msi.string() + ": the database does not tell its " + label);
    std::string guid = output.substr(open, 38);
    for (char& c : guid) c = char(std::toupper((unsigned char)c));
    return guid;
}

// The database's package code: its summary information's revision number.
std::string DatabasePackageCode(const fs::path& msi) {
    return GuidAfter(RunTool({"msiinfo", "suminfo", msi.string()}, msi.parent_path()), "Revision number", msi);
}

std::string DatabaseProductCode(const fs::path& msi) {
    std::string table = RunTool({"msiinfo", "export", msi.string(), "Property"}, msi.parent_path());
    // The newline and tab around the label match only a row whose first column is exactly
    // ProductCode.
    return GuidAfter(table, "\nProductCode\t", msi);
}

// The first column of a table that msiinfo exports: a header of three lines
// (names, types, table and keys), then one row a line.
std::set<std::string> FirstColumn(const fs::path& msi, const std::string& table) {
    std::istringstream rows(RunTool({"msiinfo", "export", msi.string(), table}, msi.parent_path()));
    std::set<std::string> out;
    std::string line;
    for (int n = 0; std::getline(rows, line); ++n) {
        // The three header lines are skipped; a line with no tab is kept whole.
        if (n < 3) continue;
        out.insert(line.substr(0, line.find('\t')));
    }
    return out;
}

DatabaseFacts ReadDatabaseFacts(const fs::path& msi) {
    return {FirstColumn(msi, "Directory"), FirstColumn(msi, "InstallExecuteSequence")};
}

// Moves a staged part over the one in the output folder. A file rename
// replaces in one step; a folder is first moved aside into the staging
// folder, which is removed afterwards.
void Commit(const fs::path& staged, const fs::path& target, const fs::path& staging) {
    std::error_code ec;
    // A folder cannot be renamed over a non-empty folder, so the old part is first moved into the
    // staging folder, which the StagingFolder destructor removes. symlink_status makes a dangling
    // link at the target count as existing.
    if (fs::is_directory(staged, ec) && fs::exists(fs::symlink_status(target, ec))) {
        fs::rename(target, staging / ("old." + target.filename().string()), ec);
        if (ec) throw KitError(target.string() + ": cannot replace: " + ec.message());
    }
    fs::rename(staged, target, ec);
    if (ec) throw KitError(target.string() + ": cannot write: " + ec.message());
}

// Files the kit makes for the resource archive (translation tables, dialog
// files and their rules), written into their own folder and packed beside
// the support folder's files, which must not hold files of the same name.
fs::path StageGeneratedFiles(const KitProject& project, const fs::path& folder) {
    std::error_code ec;
    fs::create_directory(folder, ec);
    if (ec) throw KitError(folder.string() + ": cannot create: " + ec.message());
    auto files = DialogFiles(project.dialogs);
    if (!project.translations.empty())
        for (auto& file : TranslationFiles(project.translations)) files.push_back(std::move(file));
    for (const auto& [file, bytes] : files) {
        // Both archiver runs add to the root of the same archive, so a name that clashes with the
        // support folder is refused before anything is written.
        if (!project.supportFolder.empty() && fs::exists(project.supportFolder / file, ec))
            throw KitError((project.supportFolder / file).string() +
                           ": the support folder holds a file that the project's translations or dialogs make");
        WriteWholeFile(folder / file, bytes);
    }
    return folder;
}

}  // namespace

std::vector<std::string> BuildSetup(const KitProject& project, const fs::path& outDir, const BuildTools& tools) {
    const std::string& name = project.setupName;
    // The tool images and all inputs are checked before the output folder is created, so a bad
    // input leaves nothing behind.
    std::string stub = ImageBytes(tools.stub, "the stub");
    std::string archiveLib = ImageBytes(tools.archiveLib, "the archive library");
    if (!project.supportFolder.empty()) NeedFolder(project.supportFolder, "support folder", outDir);
    if (!project.dataFolder.empty()) NeedFolder(project.dataFolder, "data folder", outDir);
    if (!project.wixSource.empty()) NeedFile(project.wixSource, "WiX source");
    std::string messages;
    if (!project.messageFile.empty()) messages = ReadWholeFile(project.messageFile, "the message file");

    std::error_code ec;
    // Recorded so that a failed build removes only a folder it made itself.
    bool createdOut = !fs::exists(outDir, ec);
    fs::create_directories(outDir, ec);
    if (ec || !fs::is_directory(outDir)) throw KitError(outDir.string() + ": cannot create the output folder");

    std::vector<std::string> parts;
    try {
        // Because it is declared inside the try, the staging folder is removed before the catch
        // runs, which lets an otherwise empty output folder be removed there.
        StagingFolder staging(outDir, name);
        const fs::path& stage = staging.path();
        fs::path absStage = fs::absolute(stage);

        // The database comes first: the package may take its codes from it.
        SetupScript script = project.script;
        const std::string database = name + ".msi";
        if (!project.wixSource.empty()) {
            fs::path msi = absStage / database;
            fs::path wxs = fs::absolute(project.wixSource);
            std::vector<std::string> wixl = {"wixl", "-o", msi.string()};
            for (const auto& [variable, property] : project.wixVariables) {
                wixl.push_back("-D");
                wixl.push_back(variable + "=" + property);
            }
            wixl.push_back(wxs.string());
            RunTool(wixl, wxs.parent_path());
            // Rows for the deferred file commands use the Directory and InstallExecuteSequence
            // keys of the database just built. They go in before the project's own edits, and the
            // codes are read only after both.
            if (!project.fileCommands.empty())
                ApplyDatabaseEdits(msi, FileCommandRows(project.fileCommands, ReadDatabaseFacts(msi),
                                                        project.setupName + "\n" + script.title));
            ApplyDatabaseEdits(msi, project.databaseEdits);
            if (project.productCodeFromDatabase) script.productCode = DatabaseProductCode(msi);
            if (project.revisionCodeFromDatabase) script.revisionCode = DatabasePackageCode(msi);
        }
        parts.push_back(name + ".exe");
        // The package follows the stub image directly; the setup check finds it by the image size
        // in the PE headers.
        WriteWholeFile(stage / parts.back(), stub + PackageText(script));
        // Execute bits are added for everyone; a failure here is ignored.
        fs::permissions(stage / parts.back(), fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add, ec);
        const bool generated = !project.translations.empty() || !project.dialogs.empty();
        if (!project.supportFolder.empty() || generated) {
            parts.push_back(name + ".res");
            fs::path archive = absStage / parts.back();
            // The two archiver runs add to one archive, each from its own folder, so support files
            // and generated files both sit at the archive's root.
            if (!project.supportFolder.empty())
                RunTool(ArchiverArguments(project.resourceMethod, archive), project.supportFolder);
            if (generated)
                RunTool(ArchiverArguments(project.resourceMethod, archive),
                        StageGeneratedFiles(project, absStage / "generated"));
        }
        if (!project.wixSource.empty()) parts.push_back(database);
        parts.push_back("zor.dll");
        // The message file's text, empty when the project names none, is appended to the archive
        // library bytes.
        WriteWholeFile(stage / parts.back(), archiveLib + messages);

        if (!project.dataFolder.empty()) {
            parts.push_back("data");
            // fs::copy creates stage/data and copies the whole tree into it.
            fs::copy(project.dataFolder, stage / "data", fs::copy_options::recursive, ec);
            if (ec) throw KitError(project.dataFolder.string() + ": cannot copy the data folder: " + ec.message());
        }

        // The setup executable goes last: it is the part a user starts.
        for (auto part = parts.rbegin(); part != parts.rend(); ++part) Commit(stage / *part, outDir / *part, stage);
    } catch (...) {
        // fs::remove leaves a folder that is not empty, and its error is ignored.
        if (createdOut) fs::remove(outDir, ec);
        throw;
    }
    // The names come back in staging order with the executable first; commit ran in the reverse
    // order.
    return parts;
}

}  // namespace qv::kit
