/*
 * Reads the project JSON into a KitProject. ReadProjectFile parses the file and puts its path in
 * front of any error. ProjectFromJson reads the fields in a fixed order: setup name, product, each
 * script command, translations, paths relative to the project folder and database edits. It then
 * fills the default-language texts and checks rules that span several fields. Each MapCommand call
 * appends to the script's parallel lists (commandNames, commandIds, disabledFlags, mediaBlocks)
 * and, for deferred commands, to commandHeaders and fileCommands; MapCommandName relies on the
 * command having just been appended.
 */
#include "project.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ansi_text.h"
#include "database_edits.h"
#include "default_language.h"
#include "engine/command_catalogue.h"
#include "engine/deferred_kinds.h"
#include "guid.h"
#include "json_fields.h"
#include "kit_error.h"

namespace qv::kit {

namespace {

// Reads a text field and converts it from UTF-8, naming the field in any conversion error.
std::string Ansi(JsonFields& fields, const char* key, const std::string& fallback = {}) {
    return Utf8ToAnsi(fields.text(key, fallback), fields.where() + ": \"" + key + "\"");
}

// The engine turns "$NEWLINE$" back into CR LF when it expands a parameter.
std::string EncodeLineBreaks(const std::string& text) {
    // Each CR, LF or CR LF pair becomes one marker, so "a\r\nb\nc" gives "a$NEWLINE$b$NEWLINE$c".
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "$NEWLINE$";
            // Skips the LF of a CR LF pair so that the pair yields one marker, not two.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

void CheckSetupName(const std::string& name) {
    if (name.empty()) throw KitError("project: \"setup\" (the setup's name) is required");
    // Rejects characters that Windows forbids in file names, as well as a trailing dot or space.
    if (name.find_first_of("<>:\"/\\|?*") != std::string::npos || name.back() == '.' || name.back() == ' ')
        throw KitError("project: \"setup\" must be a plain file name, not \"" + name + "\"");
    for (unsigned char c : name)
        if (c < 32) throw KitError("project: \"setup\" must not contain control characters");
}

std::string GuidField(JsonFields& fields, const char* key, const std::string& seed) {
    // A missing field counts as "auto".
    std::string value = fields.text(key, "auto");
    // "auto" derives the code from the seed text, so the same seed gives the same code in every
    // build.
    if (value == "auto") return DerivedGuid(seed);
    if (!IsGuidText(value))
        throw KitError(fields.where() + ": \"" + key + "\" must be \"auto\" or a GUID in braces, not \"" + value + "\"");
    // GUIDs that are given are upper-cased, so differences in letter case do not make two values
    // differ.
    for (char& c : value) c = char(std::toupper((unsigned char)c));
    return value;
}

std::filesystem::path PathField(JsonFields& fields, const char* key, const std::filesystem::path& baseDir) {
    std::string value = fields.text(key);
    if (value.empty()) return {};
    // A relative value resolves against the project folder; an absolute value replaces baseDir
    // under path's operator/.
    return (baseDir / value).lexically_normal();
}

ResourceMethod MethodField(JsonFields& fields) {
    std::string value = fields.text("resourceMethod");
    // An absent field keeps ResourceMethod::Default.
    if (value.empty()) return ResourceMethod::Default;
    if (value == "copy") return ResourceMethod::Copy;
    if (value == "lzma") return ResourceMethod::Lzma;
    if (value == "lzma2") return ResourceMethod::Lzma2;
    throw KitError("project: \"resourceMethod\" must be \"copy\", \"lzma\" or \"lzma2\", not \"" + value + "\"");
}

// `project` is the whole description: an "auto" revision code derives from
// all of it, so any change to the setup gives a new one.
void MapProduct(const nlohmann::json& object, const nlohmann::json& project, const std::string& setupName,
                KitProject& kit) {
    SetupScript& s = kit.script;
    JsonFields f(object, "product");
    s.title = Ansi(f, "title");
    s.publisher = Ansi(f, "publisher");
    s.contact = Ansi(f, "contact");
    s.helpLink = Ansi(f, "helpLink");
    s.updateLink = Ansi(f, "updateLink");
    s.comments = Ansi(f, "comments");
    s.defaultLanguage = Ansi(f, "defaultLanguage", "English");
    s.languageDialog = f.boolean("languageDialog", false);
    std::int64_t mode = f.integer("mediaMode", 1);
    // "mediaMode" defaults to 1 and must lie in 1..3.
    if (mode < 1 || mode > 3) throw KitError("product: \"mediaMode\" must be 1, 2 or 3");
    s.mediaMode = std::int32_t(mode);
    // "database" leaves productCode unset and marks it to be read from the built database.
    // Otherwise "auto" seeds on the setup name, title and publisher, so a changed title gives a
    // new code.
    if (f.text("code", "auto") == "database") {
        kit.productCodeFromDatabase = true;
    } else {
        s.productCode = GuidField(f, "code", setupName + "\nproduct code\n" + s.title + "\n" + s.publisher);
    }

    for (const auto& name : f.array("plugins")) {
        if (!name.is_string()) throw KitError("product: \"plugins\" must be a list of texts");
        s.pluginNames.push_back(Utf8ToAnsi(name.get<std::string>(), "product: a plug-in name"));
    }
    std::size_t n = 0;
    for (const auto& item : f.array("componentSizes")) {
        JsonFields c(item, "product: component size " + std::to_string(++n));
        // "bytes" defaults to 0; zero is accepted and negative values are refused.
        ComponentSize size{Ansi(c, "name"), c.integer("bytes", 0)};
        if (size.name.empty()) throw KitError(c.where() + ": \"name\" is required");
        if (size.bytes < 0) throw KitError(c.where() + ": \"bytes\" must not be negative");
        c.finish();
        s.componentSizes.push_back(size);
    }
    n = 0;
    for (const auto& item : f.array("mediaFiles")) {
        JsonFields m(item, "product: media file " + std::to_string(++n));
        s.mediaFiles.push_back({Ansi(m, "block"), Ansi(m, "source"), Ansi(m, "folder")});
        m.finish();
    }
    if (f.text("revisionCode", "auto") == "database") {
        kit.revisionCodeFromDatabase = true;
    } else {
        s.revisionCode = GuidField(f, "revisionCode", setupName + "\nrevision code\n" + project.dump());
    }
    f.finish();
}

// A parameter that the setup does not read but the database rows are made
// from: true when its literal text is.
bool TrueParameter(const nlohmann::json& params, std::size_t number) {
    // Parameter numbers are 1-based, and a missing or non-text parameter counts as false.
    // Upper-casing makes "true", "True" and "-1" all true.
    std::string flag = params.size() >= number && params[number - 1].is_string() ? params[number - 1].get<std::string>() : "";
    for (char& c : flag) c = char(std::toupper((unsigned char)c));
    return flag == "TRUE" || flag == "-1";
}

// The file commands whose rows the kit adds to the database: parameter 2 of
// "Copy/Move Local Files" moves instead of copying; parameters 3 and 4 of
// "Delete Files" delete during an install and during a removal.
std::optional<DeferredFileCommand> FileCommand(const std::string& name, const std::string& key,
                                               const nlohmann::json& params) {
    // Starts as Create Folder; the other kinds overwrite the kind and set their flags.
    DeferredFileCommand c{FileCommandKind::CreateFolder, key};
    if (name == "Create Folder") return c;
    if (name == "Copy/Move Local Files") {
        c.kind = FileCommandKind::CopyMove;
        c.move = TrueParameter(params, 2);
        return c;
    }
    if (name == "Delete Files") {
        c.kind = FileCommandKind::Delete;
        c.onInstall = TrueParameter(params, 3);
        c.onRemoval = TrueParameter(params, 4);
        return c;
    }
    // Other deferred commands get no database rows.
    return std::nullopt;
}

// A symbolic name lets the database and the WiX source refer to a command
// whatever its position.
void MapCommandName(JsonFields& f, const std::string& where, std::size_t position, KitProject& p) {
    if (!f.has("name")) return;
    std::string name = f.text("name");
    // The name must be a non-empty identifier that does not start with a digit: "copy_2" passes,
    // while "2copy" and "my-name" fail.
    bool word = !name.empty() && !std::isdigit((unsigned char)name[0]) &&
                std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    if (!word) throw KitError(where + ": \"name\" must be letters, digits and \"_\", not \"" + name + "\"");
    // Names map to 0-based positions and must be unique.
    if (!p.commandNames.emplace(name, position).second)
        throw KitError(where + ": the name \"" + name + "\" is used twice");
    // Reads the last command appended, which is the one being mapped, because MapCommand appends
    // it before calling this.
    const CommandFacts* row = FindCommand(p.script.commandNames.back());
    if (!row || !row->deferred) return;
    // For a deferred command named "cfg" at position 3 with two catalogue parameters, the WiX
    // variables are cfg.A=AQV3, cfg.P1=PQV3_1 and cfg.P2=PQV3_2.
    std::string key = "QV" + std::to_string(position);
    p.wixVariables.emplace_back(name + ".A", "A" + key);
    for (std::size_t k = 1; k <= row->parameters.size(); ++k)
        p.wixVariables.emplace_back(name + ".P" + std::to_string(k), "P" + key + "_" + std::to_string(k));
}

void MapCommand(const nlohmann::json& object, std::size_t position, const std::string& setupName, KitProject& p,
                std::set<std::string>& identifiers) {
    SetupScript& s = p.script;
    // Messages number commands from 1, while positions and keys count from 0.
    std::string where = "command " + std::to_string(position + 1);
    JsonFields f(object, where);
    std::string name = Ansi(f, "command");
    if (name.empty()) throw KitError(where + ": \"command\" (the command's name) is required");
    where += " (" + name + ")";
    f.setWhere(where);

    // Without "id", the identifier derives from the setup name and the position, so moving a
    // command changes its identifier.
    std::string id = f.has("id") ? f.text("id") : DerivedGuid(setupName + "\ncommand\n" + std::to_string(position));
    if (!IsGuidText(id)) throw KitError(where + ": \"id\" must be a GUID in braces, not \"" + id + "\"");
    for (char& c : id) c = char(std::toupper((unsigned char)c));
    // Identifiers are compared after upper-casing, so two spellings of the same GUID clash.
    if (!identifiers.insert(id).second) throw KitError(where + ": the identifier " + id + " is used twice");

    const nlohmann::json& params = f.array("params");
    // The setup reads parameter n as the n-th line after the identifier, so
    // a short block would hand it the next command's lines: every command
    // of the catalogue gets all its parameters, missing ones empty.
    const CommandFacts* row = FindCommand(name);
    // A catalogue command with 3 parameters but only 1 given still writes 3 lines after its
    // identifier; parameters beyond the catalogue's count are kept.
    std::size_t count = std::max(params.size(), row ? row->parameters.size() : 0);
    // A command with no parameters writes no block at all, not even its identifier.
    if (count > 0) {
        s.parameters.push_back(id);
        for (std::size_t i = 0; i < params.size(); ++i) {
            std::string what = where + ": parameter " + std::to_string(i + 1);
            if (!params[i].is_string()) throw KitError(what + " must be a text");
            std::string text = EncodeLineBreaks(Utf8ToAnsi(params[i].get<std::string>(), what));
            // Checked after conversion and line-break encoding, so a "$" inside a longer text
            // passes.
            if (text == "$")
                throw KitError(what + " is a lone \"$\", which the setup package cannot carry");
            s.parameters.push_back(std::move(text));
        }
        for (std::size_t i = params.size(); i < count; ++i) s.parameters.push_back("");
    }
    s.commandNames.push_back(name);
    s.commandIds.push_back(id);
    // Disabled commands get the flag "C" and enabled ones an empty flag, keeping the list as long
    // as commandNames.
    s.disabledFlags.push_back(f.boolean("disabled", false) ? "C" : "");
    s.mediaBlocks.push_back(Ansi(f, "media"));
    if (IsDeferredKind(name)) {
        // The key QV<position> ties the properties AQVn and PQVn_k to this command.
        std::string key = "QV" + std::to_string(position);
        s.commandHeaders.push_back({key, std::to_string(position)});
        // File commands read their flags from the raw JSON parameters, not from the encoded ones.
        if (auto file = FileCommand(name, key, params)) p.fileCommands.push_back(*file);
    }
    MapCommandName(f, where, position, p);
    AddCommandTranslations(f.object("translations"), where, id, p.translations);
    f.finish();
}

}  // namespace

KitProject ProjectFromJson(const nlohmann::json& project, const std::filesystem::path& baseDir) {
    JsonFields f(project, "project");
    KitProject p;
    p.setupName = f.text("setup");
    CheckSetupName(p.setupName);
    MapProduct(f.object("product"), project, p.setupName, p);
    const nlohmann::json& script = f.array("script");
    std::set<std::string> identifiers;
    // The positions are the 0-based indexes in the script array.
    for (std::size_t i = 0; i < script.size(); ++i)
        MapCommand(script[i], i, p.setupName, p, identifiers);
    // The title is read straight from the JSON, unconverted, with an empty text as the fallback.
    MapTranslations(f.object("translations"), baseDir, f.object("product").value("title", ""),
                    p.script.defaultLanguage, p.translations);
    p.supportFolder = PathField(f, "support", baseDir);
    p.dialogs = DialogsFromJson(f.array("dialogs"), baseDir);
    p.wixSource = PathField(f, "wix", baseDir);
    // Runs after all commands are mapped, because activations resolve names and headers.
    p.databaseEdits = DatabaseEdits(f.object("database"), p.script, p.commandNames);
    p.messageFile = PathField(f, "messages", baseDir);
    p.dataFolder = PathField(f, "data", baseDir);
    p.resourceMethod = MethodField(f);
    for (const auto& name : f.array("presets")) {
        if (!name.is_string()) throw KitError("project: \"presets\" must be a list of variable names");
        p.presetNames.insert(name.get<std::string>());
    }
    f.finish();
    // Runs after the whole project is read, since it needs the dialogs, the support folder and
    // every command.
    AddDefaultLanguageTexts(p);
    // A code taken from the database, or any database edit, requires a WiX source.
    if ((p.productCodeFromDatabase || p.revisionCodeFromDatabase) && p.wixSource.empty())
        throw KitError("project: a code taken from the \"database\" needs a \"wix\" source");
    if (!p.databaseEdits.empty() && p.wixSource.empty())
        throw KitError("project: \"database\" changes need a \"wix\" source");
    return p;
}

KitProject ReadProjectFile(const std::filesystem::path& file) {
    // Read as binary so the bytes reach the JSON parser unchanged.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw KitError(file.string() + ": cannot open the project file");
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json project;
    try {
        project = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw KitError(file.string() + ": not a valid JSON project: " + e.what());
    }
    try {
        return ProjectFromJson(project, file.parent_path());
    } catch (const KitError& e) {
        throw KitError(file.string() + ": " + e.what());
    }
}

}  // namespace qv::kit
