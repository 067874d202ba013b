// The authoring kit's mapping from a project description to a setup script.
#include "project.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "guid.h"
#include "kit_error.h"

using namespace qv;
using namespace qv::kit;
using nlohmann::json;

namespace {

// Parses the text and maps it as a project kept in "/projects/demo", so relative paths resolve
// against that folder. "support" becomes "/projects/demo/support" and "../wix/product.wxs" becomes
// "/projects/wix/product.wxs". A mapping mistake surfaces as the KitError that ProjectFromJson
// throws.
KitProject Map(const std::string& text) { return ProjectFromJson(json::parse(text), "/projects/demo"); }

// A project with one command and the given script entry.
std::string OneCommand(const std::string& command) {
    // The command text is pasted in unchecked, so it can be any JSON value, including the bare
    // string the rejection test uses for a command that is not an object.
    return R"({"setup": "Setup", "script": [)" + command + "]}";
}

// The parameter lines of the command at a position (empty when it has no
// block in section 3).
std::vector<std::string> ParamsOf(const SetupScript& s, std::size_t position) {
    std::vector<std::string> lines;
    // at() throws std::out_of_range for a position past the last command instead of reading
    // outside the list.
    const std::string& id = s.commandIds.at(position);
    // Parameters is one flat list: each command's block starts with a line holding its identifier
    // and runs until the next identifier line. For {"{1}", "A", "{2}", "note"}, position 0 gives
    // {"A"} and position 1 gives {"note"}.
    for (std::size_t i = 0; i < s.parameters.size(); ++i) {
        if (s.parameters[i] != id) continue;
        for (std::size_t j = i + 1; j < s.parameters.size(); ++j) {
            bool nextBlock = false;
            // A line equal to any command's identifier opens the next block, so it ends this one.
            for (const auto& other : s.commandIds) nextBlock = nextBlock || s.parameters[j] == other;
            if (nextBlock) break;
            lines.push_back(s.parameters[j]);
        }
    }
    return lines;
}

}  // namespace

// Of the seven commands, only Install Files, Write Registry and Copy/Move Local Files get a header
// entry, each keyed by "QV" and its zero-based position. Comment, Set Variable, Read Registry and
// the lower-case "install files" get none.
TEST(KitProject, HeaderKeysOnlyForDeferredKinds) {
    KitProject p = Map(R"({"setup": "Setup", "script": [
        {"command": "Comment"},
        {"command": "Install Files", "params": ["", "", "$TARGETDIR$"]},
        {"command": "Set Variable", "params": ["A", "1"]},
        {"command": "Write Registry", "disabled": true},
        {"command": "Read Registry"},
        {"command": "Copy/Move Local Files"},
        {"command": "install files"}
    ]})");
    const auto& h = p.script.commandHeaders;
    // ASSERT ends the test here if the count differs, before h[1] and h[2] are indexed.
    ASSERT_EQ(h.size(), 3u);
    // Command index 1 gives key "QV1" and position "1". Both come from the zero-based index, the
    // position written as text.
    EXPECT_EQ(h[0].key, "QV1");
    EXPECT_EQ(h[0].position, "1");
    EXPECT_EQ(h[1].key, "QV3");  // disabled commands keep their key
    EXPECT_EQ(h[1].position, "3");
    EXPECT_EQ(h[2].key, "QV5");
    EXPECT_EQ(h[2].position, "5");
    EXPECT_EQ(p.script.headerKey(6), "");  // names compare case-sensitively
}

// commandNames, disabledFlags, mediaBlocks and commandIds each hold one entry per command in
// script order, so index i of each describes the same command.
TEST(KitProject, ParallelSectionsPerCommand) {
    KitProject p = Map(R"({"setup": "Setup", "script": [
        {"command": "Comment", "disabled": true},
        {"command": "Install Files", "media": "OFFLINE\\"},
        {"command": "Label", "disabled": false, "media": ""}
    ]})");
    const SetupScript& s = p.script;
    EXPECT_EQ(s.commandNames, (std::vector<std::string>{"Comment", "Install Files", "Label"}));
    // A disabled command is marked "C". False and an absent flag both give an empty text.
    EXPECT_EQ(s.disabledFlags, (std::vector<std::string>{"C", "", ""}));
    // The media text is copied as given, trailing backslash included, and is empty when absent or
    // empty.
    EXPECT_EQ(s.mediaBlocks, (std::vector<std::string>{"", "OFFLINE\\", ""}));
    EXPECT_EQ(s.commandIds.size(), 3u);
    // Each command gets its whole parameter block, omitted parameters empty.
    EXPECT_EQ(ParamsOf(s, 0), (std::vector<std::string>{""}));
    EXPECT_EQ(ParamsOf(s, 1), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(ParamsOf(s, 2), (std::vector<std::string>{""}));
}

TEST(KitProject, ParameterTexts) {
    struct Case {
        const char* json;  // one parameter as a JSON string literal
        std::string line;  // the package line it becomes
    } cases[] = {
        {R"("plain")", "plain"},
        {R"("")", ""},
        {R"("two\nlines")", "two$NEWLINE$lines"},
        {R"("two\r\nlines")", "two$NEWLINE$lines"},
        {R"("old\rmac")", "old$NEWLINE$mac"},
        {R"("\n\n")", "$NEWLINE$$NEWLINE$"},
        {R"("\r\n")", "$NEWLINE$"},
        {R"("$TARGETDIR$\\bin")", "$TARGETDIR$\\bin"},
        {R"("$$")", "$$"},
        {R"(" $")", " $"},
        {R"("Quorvex\u2122 caf\u00e9")", "Quorvex\x99 caf\xE9"},
        {R"("\u20ac")", "\x80"},
    };
    // \n, \r\n and a lone \r each become one $NEWLINE$, so "\r\n" yields one marker and "\n\n"
    // two. " $" and "$$" pass unchanged, while a parameter that is only "$" is refused in the
    // rejection test. Each non-ASCII character becomes one code-page byte, e.g. U+20AC becomes
    // 0x80.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Builds {"command": "Set Variable", "params": ["A", <case>]} inside a one-command script.
        KitProject p = Map(OneCommand(std::string(R"({"command": "Set Variable", "params": ["A", )") + c.json + "]}"));
        // The block is the name "A" followed by the converted text.
        EXPECT_EQ(ParamsOf(p.script, 0), (std::vector<std::string>{"A", c.line}));
    }
}

// Product keys are read from "product", while "support", "wix" and "resourceMethod" sit at the top
// level of the project.
TEST(KitProject, ProductFields) {
    KitProject p = Map(R"({"setup": "My.Setup",
        "product": {"title": "Demo", "publisher": "Pub", "contact": "Me", "helpLink": "http://h",
                    "updateLink": "http://u", "comments": "(c) us", "mediaMode": 2, "languageDialog": true,
                    "defaultLanguage": "German", "plugins": [".NET Framework"],
                    "code": "{0d6e1a52-8c3b-4f27-9e14-7a2b5c9d3e61}",
                    "revisionCode": "{11111111-2222-3333-4444-555555555555}",
                    "componentSizes": [{"name": "Core", "bytes": 8589934592}],
                    "mediaFiles": [{"block": "OFFLINE", "source": "C_\\src\\a.txt", "folder": "bin\\"}]},
        "support": "support", "wix": "../wix/product.wxs", "resourceMethod": "copy"})");
    const SetupScript& s = p.script;
    EXPECT_EQ(p.setupName, "My.Setup");
    EXPECT_EQ(s.title, "Demo");
    EXPECT_EQ(s.publisher, "Pub");
    EXPECT_EQ(s.contact, "Me");
    EXPECT_EQ(s.helpLink, "http://h");
    EXPECT_EQ(s.updateLink, "http://u");
    EXPECT_EQ(s.comments, "(c) us");
    EXPECT_EQ(s.mediaMode, 2);
    EXPECT_TRUE(s.languageDialog);
    EXPECT_EQ(s.defaultLanguage, "German");
    EXPECT_EQ(s.pluginNames, (std::vector<std::string>{".NET Framework"}));
    EXPECT_EQ(s.productCode, "{0D6E1A52-8C3B-4F27-9E14-7A2B5C9D3E61}");  // upper-cased for the installer
    // A code already written in upper case comes out the same.
    EXPECT_EQ(s.revisionCode, "{11111111-2222-3333-4444-555555555555}");
    ASSERT_EQ(s.componentSizes.size(), 1u);
    // 8589934592 is 2^33, past 32 bits, so the size must survive as a 64-bit count.
    EXPECT_EQ(s.componentSizes[0].bytes, 8589934592LL);
    ASSERT_EQ(s.mediaFiles.size(), 1u);
    // Source path and target folder are copied as given, backslashes kept.
    EXPECT_EQ(s.mediaFiles[0].sourcePath, "C_\\src\\a.txt");
    EXPECT_EQ(s.mediaFiles[0].targetFolder, "bin\\");
    EXPECT_EQ(p.supportFolder, "/projects/demo/support");
    // The ".." in the WiX path is collapsed rather than kept in the result.
    EXPECT_EQ(p.wixSource, "/projects/wix/product.wxs");
    // No "messageFile" key was given, so the path stays empty rather than naming the project
    // folder.
    EXPECT_TRUE(p.messageFile.empty());
    EXPECT_EQ(p.resourceMethod, ResourceMethod::Copy);
}

// With only a setup name, the project has no commands, media mode 1, no language dialog, English
// as default language, generated GUID texts for both codes, no support folder and the default
// resource method.
TEST(KitProject, Defaults) {
    KitProject p = Map(R"({"setup": "Setup"})");
    EXPECT_EQ(p.script.commandCount(), 0u);
    EXPECT_EQ(p.script.mediaMode, 1);
    EXPECT_FALSE(p.script.languageDialog);
    EXPECT_EQ(p.script.defaultLanguage, "English");
    EXPECT_TRUE(IsGuidText(p.script.productCode));
    EXPECT_TRUE(IsGuidText(p.script.revisionCode));
    EXPECT_TRUE(p.supportFolder.empty());
    EXPECT_EQ(p.resourceMethod, ResourceMethod::Default);
}

// Mapping the same text twice must give the same identifiers, so generated ones are derived from
// the project rather than drawn at random.
TEST(KitProject, GeneratedIdentifiersAreReproducible) {
    const std::string text = R"({"setup": "Setup", "product": {"title": "T"}, "script": [
        {"command": "Comment", "params": ["x"]}, {"command": "Label", "params": ["A"]}, {"command": "Label"}]})";
    SetupScript a = Map(text).script, b = Map(text).script;
    EXPECT_EQ(a.commandIds, b.commandIds);
    EXPECT_EQ(a.productCode, b.productCode);
    EXPECT_EQ(a.revisionCode, b.revisionCode);
    for (const auto& id : a.commandIds) {
        EXPECT_TRUE(IsGuidText(id)) << id;
        // Generated identifiers hold no lower-case hex letters, matching the upper-casing of given
        // codes.
        EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos) << id;
    }
    // The two Label commands differ only in their parameters and still get distinct identifiers.
    EXPECT_NE(a.commandIds[0], a.commandIds[1]);
    EXPECT_NE(a.commandIds[1], a.commandIds[2]);
    EXPECT_NE(a.productCode, a.revisionCode);

    // Another setup name gives other identifiers; another parameter keeps the
    // command identifiers and the product code but not the revision code.
    SetupScript renamed = Map(R"({"setup": "Other", "product": {"title": "T"}, "script": [{"command": "Comment"}]})").script;
    // The setup name feeds every generated identifier, so renaming changes both the command
    // identifier and the product code.
    EXPECT_NE(renamed.commandIds[0], a.commandIds[0]);
    EXPECT_NE(renamed.productCode, a.productCode);
    std::string edited = text;
    // Replaces the five characters ["x"] with ["y"], changing only the first command's parameter.
    edited.replace(edited.find("[\"x\"]"), 5, "[\"y\"]");
    SetupScript c = Map(edited).script;
    // Command identifiers and the product code ignore parameter texts; only the revision code
    // follows them.
    EXPECT_EQ(c.commandIds, a.commandIds);
    EXPECT_EQ(c.productCode, a.productCode);
    EXPECT_NE(c.revisionCode, a.revisionCode);
}

// An explicit identifier is kept but upper-cased, and the parameter block begins with that same
// upper-cased line.
TEST(KitProject, ExplicitCommandIdentifier) {
    KitProject p = Map(OneCommand(R"({"command": "Comment", "id": "{abcdef01-2345-6789-abcd-ef0123456789}", "params": ["c"]})"));
    EXPECT_EQ(p.script.commandIds[0], "{ABCDEF01-2345-6789-ABCD-EF0123456789}");
    EXPECT_EQ(p.script.parameters, (std::vector<std::string>{"{ABCDEF01-2345-6789-ABCD-EF0123456789}", "c"}));
}

// Each case holds a project that must be refused and a part of the error text. Messages count
// commands and parameters from 1 and name the command when it has one.
TEST(KitProject, RejectsWhatTheSetupCannotCarry) {
    struct Case {
        std::string json;
        std::string message;  // a part of the error text
    } cases[] = {
        {OneCommand(R"({"command": "Set Variable", "params": ["A", "$"]})"),
         "command 1 (Set Variable): parameter 2 is a lone \"$\""},
        {OneCommand(R"({"command": "Comment", "params": [1]})"), "command 1 (Comment): parameter 1 must be a text"},
        {OneCommand(R"({"command": "Comment", "parms": []})"), "command 1 (Comment): unknown key \"parms\""},
        {OneCommand(R"({"params": []})"), "command 1: \"command\" (the command's name) is required"},
        {OneCommand(R"({"command": "Comment", "disabled": "yes"})"), "\"disabled\" must be true or false"},
        {OneCommand(R"("Comment")"), "command 1 must be a JSON object"},
        {OneCommand(R"({"command": "Comment", "params": ["\u4e2d"]})"),
         "parameter 1: the character U+4E2D has no byte in the setup's code page"},
        {R"({"setup": "Setup", "script": [{"command": "A", "id": "{11111111-2222-3333-4444-555555555555}"},
             {"command": "B", "id": "{11111111-2222-3333-4444-555555555555}"}]})",
         "command 2 (B): the identifier {11111111-2222-3333-4444-555555555555} is used twice"},
        {OneCommand(R"({"command": "A", "id": "1234"})"), "\"id\" must be a GUID in braces"},
        {R"({"script": []})", "\"setup\" (the setup's name) is required"},
        {R"({"setup": "sub/Setup"})", "\"setup\" must be a plain file name"},
        {R"({"setup": "Setup", "scripts": []})", "project: unknown key \"scripts\""},
        {R"({"setup": "Setup", "product": {"mediaMode": 4}})", "\"mediaMode\" must be 1, 2 or 3"},
        {R"({"setup": "Setup", "product": {"mediaMode": "1"}})", "\"mediaMode\" must be a whole number"},
        {R"({"setup": "Setup", "product": {"code": "12345"}})", "\"code\" must be \"auto\" or a GUID in braces"},
        {R"({"setup": "Setup", "product": {"componentSizes": [{"name": "A", "bytes": -1}]}})",
         "component size 1: \"bytes\" must not be negative"},
        {R"({"setup": "Setup", "resourceMethod": "zip"})", "\"resourceMethod\" must be \"copy\", \"lzma\" or \"lzma2\""},
        {R"(["Setup"])", "project must be a JSON object"},
    };
    // Only KitError is caught. Any other exception, or no exception at all, fails the test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            Map(c.json);
            ADD_FAILURE() << "accepted";
        } catch (const KitError& e) {
            // A substring check, so the full message may carry more context around the expected
            // part.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}
