// The session's language through the real engine: the choice at session
// start (default, selection form, silent runs, maintenance with the
// remembered language, presets), the tables and shared message file reloaded
// before every command, and the translated parameters of the commands.
#include "engine/language_selection.h"

#include <gtest/gtest.h>

#include "common/message_table.h"
#include "script_run.h"

using namespace qv;
using qv::testing::FakeHost;
using qv::testing::ScriptBuilder;

namespace {

// Folder that the fixture and the tests fill with the keys file, the translations files and the
// shared message files.
const std::string kWorkspace = "C:\\Temp\\zor1\\";
const std::string kKeys = kWorkspace + "Test Product.mtx";
const std::string kUserCache = "C:\\Users\\me\\Application Data\\{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}\\";
const std::string kMachineCache = "C:\\ProgramData\\Application Data\\{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}\\";

// Lists the fake host's files; the form answers as told and records what it
// was shown.
class FakeLanguageHost : public LanguageHost {
public:
    // Holds a reference rather than a copy, so files a test adds after construction are still
    // listed.
    explicit FakeLanguageHost(FakeHost& files) : files_(files) {}

    // Returned as the user's default language. The form test changes it per case and checks which
    // index is preselected.
    std::string userLanguage = "0409";
    // The index the form returns. Left empty, it answers as a cancel, so a test that expects the
    // form to be used must set it.
    std::optional<std::size_t> answer;
    // Each showing appends here and the list is never cleared, so a check for emptiness covers
    // every run of a test.
    std::vector<std::vector<std::string>> shown;
    std::vector<std::size_t> preselected;

    // Lists the paths lying directly in folder whose file name starts with "translations.",
    // compared without regard to ASCII case. The engine gets every such name, Map included.
    std::vector<std::string> FindTranslationFiles(const std::string& folder) override {
        std::vector<std::string> found;
        for (const auto& [path, content] : files_.files) {
            // substr from 0 never throws. A path shorter than folder yields a shorter piece, which
            // simply fails the comparison.
            if (!EqualsIgnoreCaseAscii(path.substr(0, folder.size()), folder)) continue;
            std::string name = path.substr(folder.size());
            // 13 is the length of "translations.". A backslash left in name means the file is in a
            // subfolder, so it is skipped.
            if (name.find('\\') == std::string::npos && EqualsIgnoreCaseAscii(name.substr(0, 13), "translations."))
                found.push_back(path);
        }
        return found;
    }
    std::string UserDefaultLanguageText() override { return userLanguage; }
    // Records the items and the preselected index before answering, so a cancelled form still
    // counts as shown.
    std::optional<std::size_t> ShowLanguageForm(const std::vector<std::string>& items, std::size_t selected) override {
        shown.push_back(items);
        preselected.push_back(selected);
        return answer;
    }

private:
    FakeHost& files_;
};

// A script whose first command's texts are translated: command {0} sets
// GREETING, {1} records LANGUAGE, then whatever the test adds.
struct LanguageRun : ::testing::Test {
    // Declared before the references and the language host, which bind to its members during
    // construction. Moving this field below them would bind them to an unconstructed run.
    qv::testing::ScriptRun run{0};
    FakeHost& host = run.host;
    FakeLanguageHost languages{host};
    ScriptBuilder builder;
    std::vector<std::string>& recorded = run.recorded;
    int& exitCode = run.exitCode;
    std::string& endReason = run.endReason;

    // Wires the fake language host into the run and writes the tables every test starts with. The
    // Map file has four lines, with a form name on the fourth.
    LanguageRun() {
        run.languageHost = &languages;
        host.files[kWorkspace + "translations.Map"] = "\r\n\r\n\r\nWelcome.dfm\r\n";
        host.files[kKeys] = "{0}\r\n\r\n{5}\r\nLabel1\r\n";
        host.files[kWorkspace + "translations.German"] = "Hallo\r\n\r\nzu kurz\r\nWillkommen\r\n";
        host.files[kWorkspace + "translations.French"] = "Bonjour\r\n\r\ntrop court\r\nBienvenue\r\n";
        // These are commands {0} and {1}. Record appends the expanded $LANGUAGE$ to recorded,
        // which shows the language that was active when {1} ran.
        builder.Add("Set Variable", {"GREETING", "Hello"}).Add("Record", {"$LANGUAGE$"});
    }
    // Message texts are global, so a test that loads a shared message file would otherwise leave
    // them changed for the next test.
    void TearDown() override { ResetMessagesForTest(); }

    std::vector<std::pair<std::string, std::string>> Run(bool dialog, const std::string& defaultLanguage,
                                                         const std::string& commandLine = "setup.exe") {
        // The script is built on every call, so commands a test adds after the constructor are
        // part of it. recorded is not cleared here and keeps growing across calls.
        SetupScript script = builder.Build();
        script.languageDialog = dialog;
        script.defaultLanguage = defaultLanguage;
        run.Run(script, commandLine);
        return run.variables;
    }

    // "<undefined>" keeps a variable that was never defined apart from one set to the empty
    // string.
    static std::string Var(const std::vector<std::pair<std::string, std::string>>& vars, const std::string& name) {
        for (const auto& [n, v] : vars)
            if (n == name) return v;
        return "<undefined>";
    }
};

}  // namespace

TEST_F(LanguageRun, WithoutTheFormTheDefaultLanguageIsUsedWhenItsTextsExist) {
    // "french" shows that the file is found without regard to case while LANGUAGE keeps the
    // spelling given. "English" has no translations file, so LANGUAGE is cleared and GREETING
    // stays untranslated.
    struct Case {
        const char* defaultLanguage;
        const char* language;
        const char* greeting;
    } cases[] = {{"German", "German", "Hallo"}, {"french", "french", "Bonjour"}, {"English", "", "Hello"}};
    for (const auto& c : cases) {
        // recorded accumulates across calls to Run. Clearing it keeps each case's check to its own
        // run.
        recorded.clear();
        auto vars = Run(false, c.defaultLanguage);
        EXPECT_EQ(Var(vars, "LANGUAGE"), c.language) << c.defaultLanguage;
        EXPECT_EQ(Var(vars, "GREETING"), c.greeting) << c.defaultLanguage;
        EXPECT_EQ(recorded, std::vector<std::string>{c.language});
    }
    EXPECT_TRUE(languages.shown.empty());
}

TEST_F(LanguageRun, NoKeysFileMeansNoLanguage) {
    // Without the keys file nothing can be translated, so even with the form enabled no language
    // is offered or set.
    host.files.erase(kKeys);
    auto vars = Run(true, "German");
    EXPECT_EQ(Var(vars, "LANGUAGE"), "");
    EXPECT_EQ(Var(vars, "GREETING"), "Hello");
    EXPECT_TRUE(languages.shown.empty());
}

TEST_F(LanguageRun, TheFormOffersTheLanguagesAndPreselectsTheUsersOne) {
    // shared.translations.German fails the fake's prefix filter, while translations.shared and
    // translations.Map pass it. The offered list must still hold only French and German.
    host.files[kWorkspace + "shared.translations.German"] = "";
    host.files[kWorkspace + "translations.shared"] = "";
    // Only "040c" preselects French at index 0. The other two codes preselect German at index 1.
    struct Case {
        const char* user;
        std::size_t preselected;
    } cases[] = {{"0409", 1}, {"040c", 0}, {"0407", 1}};
    for (const auto& c : cases) {
        languages.userLanguage = c.user;
        // Whatever is preselected, the answer picks index 0, French, so every case ends with
        // French texts.
        languages.answer = 0;
        auto vars = Run(true, "German");
        EXPECT_EQ(languages.shown.back(), (std::vector<std::string>{"French", "German"}));
        EXPECT_EQ(languages.preselected.back(), c.preselected) << c.user;
        EXPECT_EQ(Var(vars, "LANGUAGE"), "French");
        EXPECT_EQ(Var(vars, "GREETING"), "Bonjour");
    }
}

TEST_F(LanguageRun, CancellingTheFormEndsTheRunBeforeTheFirstCommand) {
    languages.answer = std::nullopt;
    auto vars = Run(true, "German");
    EXPECT_EQ(languages.shown.size(), 1u);
    // Nothing recorded and GREETING never defined show that not even command {0} ran.
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(Var(vars, "GREETING"), "<undefined>");
    // The user chose not to install: not a success.
    EXPECT_EQ(exitCode, 1602);
    EXPECT_EQ(endReason, "language selection cancelled");
}

TEST_F(LanguageRun, SilentRunsShowNoFormAndTakePresets) {
    // With /s the form is skipped and the script's default, German, applies.
    auto vars = Run(true, "German", "setup.exe /s");
    EXPECT_TRUE(languages.shown.empty());
    EXPECT_EQ(Var(vars, "GREETING"), "Hallo");
    // A LANGUAGE= preset on the command line overrides the default.
    vars = Run(true, "German", "setup.exe /s LANGUAGE=French");
    EXPECT_EQ(Var(vars, "GREETING"), "Bonjour");
    // A preset is applied after the choice, interactive runs included.
    languages.answer = 1;
    // Answer 1 picks German, yet the lower-case preset still ends in French texts.
    vars = Run(true, "German", "setup.exe language=French");
    EXPECT_EQ(Var(vars, "GREETING"), "Bonjour");
}

TEST_F(LanguageRun, MaintenanceTakesTheRememberedLanguageWithoutTheForm) {
    // A known installed package code turns the run into maintenance. The answer is set so that, if
    // the form were shown, the run would go on and the final emptiness check would catch it.
    host.installedPackageCode = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
    languages.answer = 1;
    // Without a remembered language the default stays.
    auto vars = Run(true, "German");
    EXPECT_EQ(Var(vars, "MAINTENANCE"), "TRUE");
    EXPECT_EQ(Var(vars, "LANGUAGE"), "German");

    // Only the first line of Setup.lan names the language. It is read from the machine cache while
    // the user cache holds no Setup.dat.
    host.files[kMachineCache + "Setup.lan"] = "French\r\nignored\r\n";
    vars = Run(true, "German");
    EXPECT_EQ(Var(vars, "GREETING"), "Bonjour");

    // The current user's cache when it holds the selection file.
    host.files[kUserCache + "Setup.dat"] = "$\r\n$\r\n\r\n\r\n\r\n";
    host.files[kUserCache + "Setup.lan"] = "German";
    // The default is French here, so "Hallo" shows that the user cache's German won over both the
    // default and the machine cache's French.
    vars = Run(true, "French");
    EXPECT_EQ(Var(vars, "GREETING"), "Hallo");

    // A remembered language without tables is cleared before the first command.
    host.files[kUserCache + "Setup.lan"] = "Klingon\r\n";
    vars = Run(true, "French");
    EXPECT_EQ(Var(vars, "LANGUAGE"), "");
    EXPECT_EQ(Var(vars, "GREETING"), "Hello");
    // shown has accumulated over all four maintenance runs, so this one check covers each of them.
    EXPECT_TRUE(languages.shown.empty());
}

TEST_F(LanguageRun, TheScriptSwitchesTheLanguageForTheNextCommand) {
    // These are commands {2} to {6}. With {0} and {1} from the constructor, the script is seven
    // commands long.
    builder.Add("Set Variable", {"LANGUAGE", "French"})
        .Add("Set Variable", {"GREETING", "Hello"})  // {3}: no entry of its own
        .Add("Record", {"$LANGUAGE$"})
        .Add("Set Variable", {"LANGUAGE", "Klingon"})
        .Add("Record", {"$LANGUAGE$"});
    host.files[kKeys] = "{0}\r\n\r\n{3}\r\n";
    host.files[kWorkspace + "translations.French"] = "Bonjour\r\n\r\nSalut\r\n";
    auto vars = Run(false, "German");
    // Trace: {1} records German. {2} switches to French before {3} and {4}. {5} names Klingon,
    // which has no tables, so LANGUAGE is cleared before {6} records it.
    EXPECT_EQ(recorded, (std::vector<std::string>{"German", "French", ""}));
    EXPECT_EQ(Var(vars, "GREETING"), "Salut");
    EXPECT_EQ(Var(vars, "LANGUAGE"), "");
}

TEST_F(LanguageRun, TheSharedMessageFileReplacesTheMessagesBeforeEveryCommand) {
    std::string messages;
    // Twenty lines, all empty except the last, which replaces the heading of runtime errors.
    for (int line = 1; line <= 20; ++line) messages += (line == 20 ? "Laufzeitfehler:" : "") + std::string("\r\n");
    host.files[kWorkspace + "shared.translations.German"] = messages;
    builder.Add("Fail");
    Run(false, "German");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Laufzeitfehler:\r\rLine 3: it broke");
    EXPECT_EQ(MessageText(Msg::SelectLanguageCaption), "");  // the short file emptied the rest
}

TEST_F(LanguageRun, ConditionsCompareTranslatedParameters) {
    // {2}: If GREETING equals "Hello" holds in English; in German its texts make
    // it GREETING equals "Hallo".
    builder.Add("If", {"GREETING", "0", "Hello"}).Add("Record", {"same"}).Add("End");
    host.files[kKeys] = "{0}\r\n\r\n{2}\r\n";
    host.files[kWorkspace + "translations.German"] = "Hallo\r\n\r\nGREETING\r\nHallo\r\n";
    // In German, {0} set GREETING to "Hallo" and the compared value also becomes "Hallo", so the
    // condition holds.
    Run(false, "German");
    EXPECT_EQ(recorded, (std::vector<std::string>{"German", "same"}));
    recorded.clear();
    // English has no tables, so both sides stay "Hello" and the recorded LANGUAGE is empty.
    Run(false, "English");
    EXPECT_EQ(recorded, (std::vector<std::string>{"", "same"}));
}

TEST_F(LanguageRun, AnAnswerPastTheEndOfTheTextsIsAnErrorOfTheCommand) {
    // {5}'s first text would be Texts line 3 of a two-line file.
    host.files[kWorkspace + "translations.German"] = "Hallo\r\n\r\n";
    builder.Add("Comment").Add("Comment").Add("Comment").Add("Set Variable", {"LATE", "x"});
    Run(false, "German");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Runtime error in setup script:\r\rLine 6: List index out of bounds (2)");
}

TEST_F(LanguageRun, TheCommandLookupForMessageBoxes) {
    SetupScript script = ScriptBuilder().Build();
    Trace trace;
    // A bare context, so TranslateCommandText can be called without running a script.
    RunContext cx(script, qv::testing::TestStartupValues(), host, trace);
    cx.translations = TranslationTables("\r\n\r\n", "{7}\r\n\r\n", "Titel\r\nText\r\n");
    // LANGUAGE is defined but empty, which turns the lookup off.
    cx.vars.Define("LANGUAGE", "", "test");
    EXPECT_EQ(TranslateCommandText(cx, "Caption", "{7}", 1), "Caption");  // no language: no lookup
    cx.vars.Set("LANGUAGE", "German", "test");
    EXPECT_EQ(TranslateCommandText(cx, "Caption", "{7}", 1), "Titel");
    EXPECT_EQ(TranslateCommandText(cx, "Text", "{7}", 2), "Text");
    // {8} has no key, so the text passes through unchanged.
    EXPECT_EQ(TranslateCommandText(cx, "Other", "{8}", 1), "Other");
}
