// A project description (JSON) and the setup script it maps to. The format is
// documented with a complete example in README.md beside this file.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "bootstrap/package.h"
#include "command_rows.h"
#include "dialogs.h"
#include "translations.h"

namespace qv::kit {

// How the support folder is packed into the resource archive. The default is
// the archiver's own: LZMA2, solid, compressed header.
enum class ResourceMethod { Default, Copy, Lzma, Lzma2 };

struct KitProject {
    std::string setupName;  // the setup's file name without ".exe"
    SetupScript script;
    // "database" for a code: taken from the installer database the kit builds
    // (its ProductCode property, its package code).
    bool productCodeFromDatabase = false;
    bool revisionCodeFromDatabase = false;
    // Empty when the project does not name them; else resolved against the
    // folder of the project file.
    std::filesystem::path supportFolder;
    std::filesystem::path wixSource;
    // Run on the database that wixl built, in order (the "database" object).
    std::vector<std::string> databaseEdits;
    // The script's deferred file commands, for the rows that carry them out.
    std::vector<DeferredFileCommand> fileCommands;
    std::filesystem::path messageFile;
    std::filesystem::path dataFolder;
    ResourceMethod resourceMethod = ResourceMethod::Default;
    KitTranslations translations;
    std::vector<KitDialog> dialogs;
    // Commands' symbolic names ("name") to their 0-based positions.
    std::map<std::string, std::size_t> commandNames;
    // The WiX preprocessor variables of named deferred commands: NAME.A is
    // the activation property, NAME.P<k> value property k.
    std::vector<std::pair<std::string, std::string>> wixVariables;
    // Variables the setup expects on its command line (NAME=VALUE); only the
    // checks read them.
    std::set<std::string> presetNames;
};

// Throws KitError with a one-line text naming the offending field.
KitProject ProjectFromJson(const nlohmann::json& project, const std::filesystem::path& baseDir);

// Reads and maps a project file; relative paths resolve against its folder.
KitProject ReadProjectFile(const std::filesystem::path& file);

}  // namespace qv::kit
