// The kit's translations: a project's languages, dialog and command texts
// and message lines written as the translation tables the stub reads.
#include "translations.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "kit_error.h"
#include "project.h"
#include "common/message_table.h"
#include "common/translation_tables.h"
#include "temp_folder.h"

using namespace qv;
using namespace qv::kit;
using nlohmann::json;

namespace {

// Three commands: Set Variable with one translated text per language, a Comment with none, and If
// with two. The identifiers are fixed so the tests can look the texts up.
const char* kCommands = R"([
    {"command": "Set Variable", "params": ["GREETING", "Hello"], "id": "{00000000-0000-4000-8000-000000000001}",
     "translations": {"German": ["Hallo"], "French": ["Bonjour"]}},
    {"command": "Comment"},
    {"command": "If", "params": ["A", "0", "b"], "id": "{00000000-0000-4000-8000-000000000002}",
     "translations": {"German": ["A", "bé"], "French": ["A", "b"]}}
])";

// The title and script are pasted in unescaped. The title also names the keys file, "Demo.mtx" for
// the default title.
std::string Project(const std::string& translations, const std::string& title = "Demo",
                    const std::string& script = kCommands) {
    return R"({"setup": "Setup", "product": {"title": ")" + title + R"("}, "script": )" + script +
           R"(, "translations": )" + translations + "}";
}

KitProject Map(const std::string& text) { return ProjectFromJson(json::parse(text), "/projects/demo"); }

// Collects the generated files by name for lookup; a name produced twice would keep its last
// bytes.
std::map<std::string, std::string> Files(const KitProject& p) {
    std::map<std::string, std::string> files;
    for (auto& [name, bytes] : TranslationFiles(p.translations)) files[name] = bytes;
    return files;
}

}  // namespace

TEST(KitTranslations, TablesThatTheStubLooksUpAsWritten) {
    KitProject p = Map(Project(R"({
        "languages": ["German", "French"],
        "dialogs": [
            {"dialog": "Welcome.dfm", "control": "Welcome.dfm", "texts": {"German": "Willkommen", "French": "Bienvenue"}},
            {"dialog": "Welcome.dfm", "control": "Label1", "texts": {"German": "Grüße™", "French": "Salut"}}
        ],
        "messages": {"German": {"20": "Laufzeitfehler:", "89": "Sprache"}}
    })"));
    auto files = Files(p);
    EXPECT_EQ(files.size(), 6u);  // Map, keys, Texts of the two and the default language, one shared message file
    ASSERT_TRUE(files.count("Demo.mtx"));
    // A table set is built from the shared map, the keys file named after the title, and the texts
    // of one language.
    TranslationTables german(files["translations.Map"], files["Demo.mtx"], files["translations.German"]);
    TranslationTables french(files["translations.Map"], files["Demo.mtx"], files["translations.French"]);
    EXPECT_EQ(german.DialogText("Welcome.dfm", "Welcome.dfm"), "Willkommen");
    // Dialog and control names are looked up ignoring case, and each character of the UTF-8 text
    // comes back as one code-page byte.
    EXPECT_EQ(german.DialogText("welcome.dfm", "LABEL1"), "Gr\xfc\xdf\x65\x99");
    EXPECT_EQ(french.DialogText("Welcome.dfm", "Label1"), "Salut");
    EXPECT_EQ(german.CommandText("{00000000-0000-4000-8000-000000000001}", 1), "Hallo");
    // Command texts are numbered from 1 in the order given per language, so If's second French
    // text is "b".
    EXPECT_EQ(french.CommandText("{00000000-0000-4000-8000-000000000002}", 2), "b");
    // "bé" becomes "b" followed by a single byte.
    EXPECT_EQ(german.CommandText("{00000000-0000-4000-8000-000000000002}", 2), "b\xe9");

    // The default language is offered with the untranslated texts: the
    // translated parameters, and nothing for a page the setup does not have.
    EXPECT_EQ(p.translations.languages, (std::vector<std::string>{"German", "French", "English"}));
    // English, the default language, is appended to the list when absent, and its table takes the
    // commands' own parameter texts.
    TranslationTables english(files["translations.Map"], files["Demo.mtx"], files["translations.English"]);
    EXPECT_EQ(english.CommandText("{00000000-0000-4000-8000-000000000001}", 1), "Hello");
    // If's parameters are A, 0 and b, while its English texts are A and b, so the translated texts
    // need not be consecutive parameters.
    EXPECT_EQ(english.CommandText("{00000000-0000-4000-8000-000000000002}", 1), "A");
    EXPECT_EQ(english.CommandText("{00000000-0000-4000-8000-000000000002}", 2), "b");
    // No Welcome page is part of this setup, so the default language has no text for it.
    EXPECT_EQ(english.DialogText("Welcome.dfm", "Label1"), "");

    // The shared file: the project's lines over the English texts, 115 lines.
    LoadMessageText(files["shared.translations.German"]);
    EXPECT_EQ(MessageText(Msg::RuntimeErrorInScript), "Laufzeitfehler:");
    EXPECT_EQ(MessageText(Msg::SelectLanguageCaption), "Sprache");
    EXPECT_EQ(MessageText(Msg::SelectLanguageText), "Please select the language to use during the installation:");
    EXPECT_EQ(MessageText(Msg::EntireFeatureUnavailable), "Entire feature will be &unavailable");
    // Loaded messages outlive this test, so they are reset for the tests that follow.
    ResetMessagesForTest();
    std::string shared = files["shared.translations.German"];
    // One newline ends each line, so the count equals the fixed number of message lines.
    EXPECT_EQ(std::count(shared.begin(), shared.end(), '\n'), kMessageFileLines);
}

TEST(KitTranslations, AProjectWithoutTranslationsMakesNoTables) {
    KitProject p = Map(R"({"setup": "Setup", "script": [{"command": "Comment"}]})");
    // Without a "translations" key the project carries no translation data.
    EXPECT_TRUE(p.translations.empty());
    // Languages alone: empty tables, so the stub still offers them.
    p = Map(Project(R"({"languages": ["German"]})", "Demo", "[]"));
    auto files = Files(p);
    // Both files exist yet are empty, so the language is still present for the stub.
    EXPECT_EQ(files["translations.German"], "");
    EXPECT_EQ(files["Demo.mtx"], "");
}

// Each case must be refused with a message holding the given text.
TEST(KitTranslations, MistakesAreNamed) {
    struct Case {
        std::string project;
        const char* message;
    } cases[] = {
        {Project(R"({"languages": ["German"]})"), "command 1 (Set Variable): \"French\" is not one of"},
        {Project(R"({"languages": ["German", "French", "Dutch"]})"), "the text for \"Dutch\" is missing"},
        {Project(R"({})"), "need the \"languages\" they are written in"},
        {Project(R"({"languages": ["German", "German", "French"]})"), "a language is named twice"},
        {Project(R"({"languages": ["Ger.man"]})", "Demo", "[]"), "cannot end a file name"},
        {Project(R"({"languages": ["sharedGerman"]})", "Demo", "[]"), "names a file the setup does not offer"},
        {Project(R"({"languages": ["map"]})", "Demo", "[]"), "names a file the setup does not offer"},
        {Project(R"({"languages": ["Français"]})", "Demo", "[]"), "must be written in ASCII"},
        {Project(R"({"languages": ["German"]})", "A/B", "[]"), "the product \"title\" names the translation keys"},
        {Project(R"({"languages": ["German"], "messages": {"German": {"95": "x"}}})", "Demo", "[]"),
         "\"95\" is not the line of a message"},
        {Project(R"({"languages": ["German"], "messages": {"German": {"020": "x"}}})", "Demo", "[]"),
         "\"020\" is not the line of a message"},
        {Project(R"({"languages": ["German"], "messages": {"French": "fr.txt"}})", "Demo", "[]"),
         "\"messages\" of \"French\", which is not one of"},
        {Project(R"({"languages": ["German"], "dialogs": [{"dialog": "W.dfm", "control": "L", "texts": {"German": "a\nb"}}]})",
                 "Demo", "[]"),
         "holds a line break"},
        {Project(R"({"languages": ["German"], "dialogs": [{"dialog": "W.dfm", "texts": {"German": "a"}}]})", "Demo", "[]"),
         "\"dialog\" and \"control\" are required"},
        {Project(R"({"languages": ["German"], "dialogs": [{"dialog": "W.dfm", "control": "L", "text": {}}]})", "Demo", "[]"),
         "dialog text 1"},
        {Project(R"({"languages": ["German", "French"]})", "Demo",
                 R"([{"command": "If", "translations": {"German": ["a", "b"], "French": ["a"]}}])"),
         "every language needs the same number of translated texts"},
        {Project(R"({"languages": ["German"]})", "Demo", R"([{"command": "If", "translations": {"German": "a"}}])"),
         "must be a list of texts"},
        {Project(R"({"languages": ["German"]})", "Demo", R"([{"command": "Comment", "translations": {"German": ["a"]}}])"),
         "command 1 (Comment): give the texts for \"English\", the setup's default language"},
    };
    // Languages must cover every translated command both ways, be unique and ASCII, and work as
    // file-name suffixes without clashing with generated names such as "map" or "sharedGerman".
    // The title must be usable as a file name. Message keys must be existing line numbers written
    // without leading zeros, and dialog texts must stay on one line.
    for (const auto& c : cases) {
        try {
            Map(c.project);
            ADD_FAILURE() << "accepted: " << c.project;
        } catch (const KitError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The dialog texts list Label1 twice, once without German and once with it, and both entries are
// accepted.
TEST(KitTranslations, DefaultLanguageTakesThePagesDesignTexts) {
    // The temporary folder serves as project folder, so the form named in "dialogs" resolves
    // inside it.
    qv::testing::TempFolder temp("kit-default-language");
    const std::string folder = temp.path().string();
    // A form text whose Caption lines give the page's design texts: "Welcome page" for the form
    // and "Hello there" for Label1.
    std::ofstream(folder + "/welcome.txt") << "object Welcome: TPoolTemplate\n  Caption = 'Welcome page'\n"
                                               "  object Label1: TLabel\n    Caption = 'Hello there'\n  end\nend\n";
    KitProject p = ProjectFromJson(json::parse(R"({"setup": "Setup",
        "product": {"title": "Demo", "defaultLanguage": "German"},
        "dialogs": [{"name": "Welcome", "form": "welcome.txt"}],
        "translations": {"languages": ["French", "German"], "dialogs": [
            {"dialog": "Welcome.dfm", "control": "Welcome.dfm", "texts": {"French": "Bienvenue"}},
            {"dialog": "Welcome.dfm", "control": "Label1", "texts": {"French": "Salut"}},
            {"dialog": "Welcome.dfm", "control": "Gone", "texts": {"French": "Parti"}},
            {"dialog": "Welcome.dfm", "control": "Label1", "texts": {"French": "Salut", "German": "Hallo"}}
        ]}})"), folder);
    auto files = Files(p);
    // German is the default language here and already listed, so nothing is appended and the given
    // order stays.
    EXPECT_EQ(p.translations.languages, (std::vector<std::string>{"French", "German"}));
    ASSERT_EQ(p.translations.dialogs.size(), 4u);
    // A missing default-language text is filled from the page design. The entry whose control is
    // the dialog itself takes the form's Caption.
    EXPECT_EQ(p.translations.dialogs[0].texts.at("German"), "Welcome page");
    // Label1 takes its own Caption.
    EXPECT_EQ(p.translations.dialogs[1].texts.at("German"), "Hello there");
    EXPECT_EQ(p.translations.dialogs[2].texts.at("German"), "");  // no such control: never shown
    EXPECT_EQ(p.translations.dialogs[3].texts.at("German"), "Hallo");  // a given text stays
}
