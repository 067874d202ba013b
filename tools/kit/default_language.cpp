/*
 * Fills the default-language column of the translation tables from untranslated sources.
 * AddDefaultLanguageTexts adds the language to the list when it is missing. For each command entry
 * without it, FillCommand reads the command's untranslated parameters from the script. For each
 * dialog entry without it, DesignText loads the page's design tree through PageForm, finds the
 * control with FindControl and takes its one-line text.
 */
#include "default_language.h"

#include <algorithm>

#include "common/text.h"
#include "engine/command_catalogue.h"
#include "file_io.h"
#include "form_compiler.h"
#include "kit_error.h"
#include "wizard/form_file.h"
#include "wizard/translation_form.h"

namespace qv::kit {

namespace {

// The design tree of a page, from the project's text forms or a dialog
// file of the support folder; nothing when the setup has no such page.
std::optional<FormObject> PageForm(const KitProject& p, const std::string& dialogKey) {
    // The project's text forms are searched before the support folder; the dialog key carries the
    // ".dfm" extension and is compared without regard to case.
    for (const KitDialog& dialog : p.dialogs)
        if (EqualsIgnoreCaseAscii(dialog.name + ".dfm", dialogKey))
            return ParseFormText(ReadWholeFile(dialog.form, "the form of " + dialog.name));
    if (p.supportFolder.empty()) return std::nullopt;
    std::error_code ec;
    // When the support folder cannot be read, the iterator sets ec and yields nothing, so the page
    // counts as absent.
    for (const auto& entry : std::filesystem::directory_iterator(p.supportFolder, ec))
        if (EqualsIgnoreCaseAscii(entry.path().filename().string(), dialogKey))
            return ReadForm(ReadWholeFile(entry.path(), "the dialog file " + dialogKey));
    return std::nullopt;
}

// Depth-first and case-insensitive, matching the object itself too; the first match in tree order
// wins.
const FormObject* FindControl(const FormObject& object, const std::string& name) {
    if (EqualsIgnoreCaseAscii(object.name, name)) return &object;
    for (const FormObject& child : object.children)
        if (const FormObject* found = FindControl(child, name)) return found;
    return nullptr;
}

// A text the page never shows (no such page or control) may be empty.
std::string DesignText(const KitProject& p, const DialogTranslation& entry, const std::string& where) {
    std::optional<FormObject> form;
    try {
        form = PageForm(p, entry.dialog);
    } catch (const FormError& e) {
        throw KitError(where + ": the dialog file cannot be read: " + e.what());
    }
    if (!form) return {};
    // A control name equal to the dialog key stands for the form's root object.
    bool isRoot = EqualsIgnoreCaseAscii(entry.control, entry.dialog);
    const FormObject* control = isRoot ? &*form : FindControl(*form, entry.control);
    if (!control) return {};
    DialogTextKind kind = DialogTextKindOf(*control, isRoot);
    std::string text = kind == DialogTextKind::None ? std::string() : DialogTextOf(*control, kind);
    // Item lists and multi-line texts cannot be taken from the page, so the author must supply
    // them for the default language.
    if (kind == DialogTextKind::None || kind == DialogTextKind::Items || text.find_first_of("\r\n") != std::string::npos)
        throw KitError(where + ": give the text for \"" + p.script.defaultLanguage +
                       "\", the setup's default language: the kit takes only one-line captions and texts from the page");
    return text;
}

void FillCommand(const SetupScript& s, CommandTranslation& entry, const std::string& language) {
    // Expects at least one language already present; the first language's text count sets how many
    // texts to fill.
    std::size_t count = entry.texts.begin()->second.size();
    auto at = std::find(s.commandIds.begin(), s.commandIds.end(), entry.identifier);
    // The identifier's index in commandIds gives the command name at the same index in
    // commandNames; an unknown identifier leaves row null.
    const CommandFacts* row = at == s.commandIds.end() ? nullptr : FindCommand(s.commandNames[std::size_t(at - s.commandIds.begin())]);
    if (!row || row->translated.size() < count)
        throw KitError(entry.where + ": give the texts for \"" + language +
                       "\", the setup's default language: the command has no untranslated text for each of them");
    std::vector<std::string>& texts = entry.texts[language];
    // Text i is read with GetParameter for this command's identifier, using the catalogue's i-th
    // untranslated entry.
    for (std::size_t i = 0; i < count; ++i) texts.push_back(GetParameter(s.parameters, entry.identifier, row->translated[i]));
}

}  // namespace

void AddDefaultLanguageTexts(KitProject& p) {
    KitTranslations& t = p.translations;
    const std::string& language = p.script.defaultLanguage;
    // Nothing is done when there are no translation tables or no default language.
    if (t.empty() || language.empty()) return;
    if (std::find(t.languages.begin(), t.languages.end(), language) == t.languages.end())
        t.languages.push_back(language);
    for (CommandTranslation& entry : t.commands)
        if (!entry.texts.count(language)) FillCommand(p.script, entry, language);
    std::size_t n = 0;
    for (DialogTranslation& entry : t.dialogs) {
        ++n;
        if (!entry.texts.count(language))
            entry.texts[language] = DesignText(p, entry, "translations: dialog text " + std::to_string(n));
    }
}

}  // namespace qv::kit
