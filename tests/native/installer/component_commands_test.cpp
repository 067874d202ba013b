/*
 * Tests the installer's component commands by running built scripts through ScriptRun with the
 * component and deferred-file command families, and also calls the helpers those commands use:
 * ComponentTable, SetComponentSpace, feature selection parsing, RequiredSpace, FormatSize,
 * ParseInt64 and SpaceTargetFolder. The script tests build commands with ScriptBuilder, run them,
 * and then check the resulting variables, component table, size list and host errors. The helper
 * tests instead build tables and size lists by hand and compare each result with an exact expected
 * value.
 */
#include <gtest/gtest.h>

#include <limits>

#include "script_run.h"
#include "common/errors.h"

using namespace qv;
using namespace qv::testing;

// The families whose commands record for the installer.
constexpr unsigned kFamilies = kComponentCommands | kDeferredFileCommands;

// Component names match without letter case, so "core" redefines Core: it keeps the TRUE state but
// takes the new description. A state of "-1" counts as TRUE. Setting or getting an undefined
// component raises no host error and reads FALSE. Variable names are stored upper-cased, so
// "core_on" is read back as CORE_ON.
TEST(ComponentCommands, DefineSetAndGetState) {
    ScriptBuilder b;
    b.Add("Define Component", {"Core", "TRUE", "The $TITLE$ core"});
    b.Add("Define Component", {"Tools\\Docs", "FALSE", ""});
    b.Add("Define Component", {"core", "FALSE", "again"});  // keeps TRUE, takes the description
    b.Add("Get Component State", {"CORE", "core_on"});
    b.Add("Get Component State", {"Tools\\Docs", "DOCS_ON"});
    b.Add("Set Component State", {"tools\\docs", "-1"});
    b.Add("Get Component State", {"Tools\\Docs", "DOCS_AFTER"});
    b.Add("Set Component State", {"Missing", "TRUE"});
    b.Add("Get Component State", {"Missing", "MISSING"});
    b.Add("Get Component State", {"Core", ""});
    ScriptRun run(kFamilies, b.Build());
    EXPECT_EQ(run.var("CORE_ON"), "TRUE");
    EXPECT_EQ(run.var("DOCS_ON"), "FALSE");
    EXPECT_EQ(run.var("DOCS_AFTER"), "TRUE");
    EXPECT_EQ(run.var("MISSING"), "FALSE");
    // The order is the predefined component, then Core, then Tools\Docs. Index 1 is Core, whose
    // description the redefinition replaced with "again".
    ASSERT_EQ(run.components.size(), 3u);  // the predefined component first
    EXPECT_EQ(run.components.name(0), kPredefinedComponent);
    EXPECT_EQ(run.components.description(1), "again");
    EXPECT_EQ(run.components.name(2), "Tools\\Docs");
    EXPECT_TRUE(run.host.errors.empty());
}

// Every case starts from the size list {Core 100, Ghost 7}. The command changes only the first
// entry whose name matches without case, and only when the text parses as a 64-bit integer and the
// component is defined. Ghost has a size but no definition, so setting it to 1 changes nothing.
TEST(ComponentCommands, SetComponentSpace) {
    using Sizes = std::vector<std::pair<std::string, std::int64_t>>;
    struct Case {
        std::string name, size;
        Sizes sizes;
    } cases[] = {
        {"core", "4096", {{"Core", 4096}, {"Ghost", 7}}},                 // replaces the first entry
        {"Core", "-5", {{"Core", -5}, {"Ghost", 7}}},                    // negative sizes are kept
        {"Core", "12x", {{"Core", 100}, {"Ghost", 7}}},                  // not a number: ignored
        {"Core", "9223372036854775808", {{"Core", 100}, {"Ghost", 7}}},  // past 64 bits: ignored
        {"Ghost", "1", {{"Core", 100}, {"Ghost", 7}}},                   // known size, undefined component
    };
    for (const Case& k : cases) {
        SetupScript s = ScriptBuilder()
                            .Add("Define Component", {"Core", "TRUE", ""})
                            .Add("Set Component Space", {k.name, k.size})
                            .Build();
        s.componentSizes = {{"Core", 100}, {"Ghost", 7}};
        ScriptRun run(kFamilies, s);
        Sizes got;
        for (const auto& z : run.sizes) got.emplace_back(z.name, z.bytes);
        // Defining Core appends no pair because Core already has one, but the predefined
        // component's pair comes after the two scripted ones, so only the first two are compared.
        got.resize(2);  // the predefined component's pair follows
        EXPECT_EQ(got, k.sizes) << k.name << " " << k.size;
    }
    // A defined component that the size list lost gets a new pair at the end.
    ComponentTable t;
    std::vector<ComponentSize> sizes;
    // Define appends a size pair for the new name. Clearing the list afterwards leaves Extra
    // defined but without any pair.
    t.Define("Extra", "", true, sizes);
    sizes.clear();
    // "$10" is hexadecimal, as ParseInt64 reads it, so the value is 16 bytes. The new pair keeps
    // the spelling given to the command ("EXTRA"), not the defined spelling.
    EXPECT_TRUE(SetComponentSpace(t, sizes, "EXTRA", "$10"));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].name, "EXTRA");
    EXPECT_EQ(sizes[0].bytes, 16);
}

// The saved file holds the component names, a "$" line, one state per component, another "$" line,
// then the target folder and two more values. Loading reads those same three positions back into
// TARGETDIR, ALLUSERS and STARTMENU. The doubled backslashes in the save path are reduced, so the
// file lands at C:\Keep\sel.dat.
TEST(ComponentCommands, SaveAndLoadFeatureSelections) {
    ScriptBuilder b;
    b.Add("Define Component", {"Core", "TRUE", ""});
    b.Add("Define Component", {"Docs", "FALSE", ""});
    b.Add("Set Variable", {"TARGETDIR", "C:\\App\\"});
    b.Add("Save Feature Selections", {"C:\\\\Keep\\\\sel.dat"});
    b.Add("Set Component State", {"Core", "FALSE"});
    b.Add("Set Component State", {"Docs", "TRUE"});
    b.Add("Set Variable", {"TARGETDIR", "C:\\Other\\"});
    b.Add("Load Feature Selections", {"C:\\Keep\\other.dat"});
    b.Add("Get Component State", {"Core", "CORE_ON"});
    b.Add("Get Component State", {"Docs", "DOCS_ON"});
    b.Add("Get Component State", {"Extra", "EXTRA_ON"});
    // This file does not exist on the fake host. The checks below show that the values from the
    // previous load remain and that no host error is recorded.
    b.Add("Load Feature Selections", {"C:\\Keep\\missing.dat"});
    FakeHost host;
    // A file naming a component the script never defined and leaving Docs out.
    host.files["C:\\Keep\\other.dat"] = "core\r\nExtra\r\n$\r\nTRUE\r\nTRUE\r\n$\r\nD:\\Loaded\\\r\nFALSE\r\nMenu\r\n";
    ScriptRun run(kFamilies, host);
    run.Run(b.Build());
    std::string saved = run.host.files.at("C:\\Keep\\sel.dat");
    EXPECT_EQ(saved, std::string(kPredefinedComponent) + "\r\nCore\r\nDocs\r\n$\r\nTRUE\r\nTRUE\r\nFALSE\r\n$\r\nC:\\App\\\r\n"
                         "TRUE\r\nTest Product\r\n");
    EXPECT_EQ(run.var("CORE_ON"), "TRUE");
    EXPECT_EQ(run.var("DOCS_ON"), "TRUE");  // not in the file: kept
    EXPECT_EQ(run.var("EXTRA_ON"), "FALSE");
    EXPECT_EQ(run.components.size(), 3u);
    EXPECT_EQ(run.var("TARGETDIR"), "D:\\Loaded\\");
    EXPECT_EQ(run.var("ALLUSERS"), "FALSE");
    EXPECT_EQ(run.var("STARTMENU"), "Menu");
    EXPECT_TRUE(run.host.errors.empty());
}

// The parsed names are A and B but there is only one state. Applying them sets A from FALSE to
// TRUE and then throws ListIndexError when it reaches B's missing state.
TEST(ComponentCommands, LoadWithFewerStatesThanNamesIsAListIndexError) {
    ComponentTable t;
    std::vector<ComponentSize> sizes;
    t.Define("A", "", false, sizes);
    FeatureSelection f = ParseFeatureSelection("A\r\nB\r\n$\r\nTRUE\r\n$\r\n");
    EXPECT_THROW(ApplyLoadedStates(t, f), ListIndexError);
    EXPECT_EQ(t.state(0), "TRUE");  // states before the short end are applied
}

// The command reports TRUE only when the fake host has an installed package code. Its first
// parameter is expanded from $PRODUCTCODE$ before the check.
TEST(ComponentCommands, IsMsiSetupInstalled) {
    for (bool installed : {false, true}) {
        FakeHost host;
        if (installed) host.installedPackageCode = "{PKG}";
        ScriptRun run(kFamilies, host);
        run.Run(ScriptBuilder().Add("Is MSI Setup Installed", {"$PRODUCTCODE$", "inst"}).Build());
        EXPECT_EQ(run.var("INST"), installed ? "TRUE" : "FALSE");
    }
}

// RequiredSpace adds the bytes of the selected components and subtracts the baseline. With only A
// selected: 100 - 0 = 100, and 100 - 100 = 0. After A is deselected: 0 - 100 = -100.
TEST(ComponentSpace, RequiredSpaceSubtractsTheBaseline) {
    ComponentTable t;
    std::vector<ComponentSize> sizes = {{"A", 100}, {"B", 50}};
    t.Define("A", "", true, sizes);
    t.Define("B", "", false, sizes);
    EXPECT_EQ(RequiredSpace(t, sizes, 0), 100);
    EXPECT_EQ(RequiredSpace(t, sizes, 100), 0);    // the previous selection kept
    t.SetState(0, false);
    EXPECT_EQ(RequiredSpace(t, sizes, 100), -100); // a component deselected
}

// Values below 1,048,576 are shown as bytes with comma grouping. Values below 1,073,741,824 are
// divided by 1024 and shown in KB (1073741823 / 1024 = 1,048,575), and larger ones are shown in
// MB. Negative values stay in bytes. For the maximum, 9223372036854775807 / 1048576 truncates to
// 8,796,093,022,207.
TEST(ComponentSpace, FormatSize) {
    struct Case {
        std::int64_t bytes;
        std::string text;
    } cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1000, "1,000 bytes"},
        {1048575, "1,048,575 bytes"},
        {1048576, "1,024 KB"},
        {1073741823, "1,048,575 KB"},
        {1073741824, "1,024 MB"},
        {-2048, "-2,048 bytes"},
        {-5000000000, "-5,000,000,000 bytes"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808 bytes"},
        {std::numeric_limits<std::int64_t>::max(), "8,796,093,022,207 MB"},
    };
    for (const Case& k : cases) EXPECT_EQ(FormatSize(k.bytes), k.text) << k.bytes;
}

// Leading spaces, a sign, and "$" or "0x" hexadecimal are accepted. Trailing spaces, exponents, an
// empty text, a bare sign or "$", and decimal values past 64 bits all give nullopt. Sixteen hex F
// digits wrap around to -1.
TEST(ComponentSpace, ParseInt64) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0}, {"  42", 42}, {"-42", -42}, {"+7", 7}, {"$FF", 255}, {"0x10", 16},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
        {"12 ", std::nullopt}, {"1e3", std::nullopt}, {"$", std::nullopt}, {"$FFFFFFFFFFFFFFFF", -1},
    };
    for (const Case& k : cases) EXPECT_EQ(ParseInt64(k.text), k.value) << k.text;
}

// An undefined or empty TARGETDIR gives nullopt. Otherwise the value is expanded: "$BASE$\App\"
// becomes "D:\\App\", and the doubled backslash is reduced to give "D:\App\".
TEST(ComponentSpace, TheAvailableSpaceIsMeasuredOnTargetDir) {
    VariableStore vars;
    EXPECT_EQ(SpaceTargetFolder(vars), std::nullopt);
    vars.Define("TARGETDIR", "", "test");
    EXPECT_EQ(SpaceTargetFolder(vars), std::nullopt);
    vars.Define("BASE", "D:\\", "test");
    vars.Define("TARGETDIR", "$BASE$\\App\\", "test");
    EXPECT_EQ(SpaceTargetFolder(vars), std::optional<std::string>("D:\\App\\"));
}
