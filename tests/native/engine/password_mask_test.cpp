/*
 * Tests password masking. `IsPasswordName` decides which names are password names, and
 * `MaskPasswordArguments` rewrites a command-line tail. A `PasswordMask` built from variable
 * values and the /k key masks variables by name and every copy of a secret. One test compares the
 * masking with `ParseCommandLine`, so that every value the command line reads as a password is
 * masked or removed.
 */
#include "engine/password_mask.h"

#include <gtest/gtest.h>

#include "bootstrap/command_line.h"

using namespace qv;

TEST(PasswordMask, PasswordNames) {
    const std::pair<const char*, bool> cases[] = {
        {"PASSWORD", true}, {"DbPassword", true}, {"ADMIN_PASSWORD_2", true}, {"password", true},
        {"PASSWD", false},  {"PWD", false},       {"", false},
    };
    // A name counts as a password name when it contains PASSWORD in any letter case. PASSWD, PWD
    // and the empty name do not.
    for (const auto& [name, expected] : cases) EXPECT_EQ(IsPasswordName(name), expected) << name;
}

TEST(PasswordMask, ArgumentsKeepEverythingButThePassword) {
    const std::pair<const char*, const char*> cases[] = {
        {"/s /k=abc TARGETDIR=C:\\App", "/s /k=*** TARGETDIR=C:\\App"},
        {"  -K=abc\t/s", "  -K=***\t/s"},
        {"\"/k=a b\" x", "/k=*** x"},
        {"/k= /s", "/k=*** /s"},
        {"/kx=abc a/k=b /key", "/kx=abc a/k=b /key"},  // only arguments that begin with the switch
        {"DBPASSWORD=x /s", "DBPASSWORD=*** /s"},
        {"\"DbPassword=a b\"", "DbPassword=***"},
        {"/PASSWORD=x -password=y", "/PASSWORD=x -password=y"},  // switches are never presets
        {"TARGETDIR=C:\\Password\\App", "TARGETDIR=C:\\Password\\App"},  // only the name counts
        {"/k=\"open quote", "/k=***"},  // an unclosed quote runs to the end
        {"", ""},
    };
    // A switch "/k=" or "-k=", in any letter case, must begin an argument. The quotes around a
    // masked argument are dropped, and an unclosed quote hides everything to the end. Other
    // arguments keep their exact spacing.
    for (const auto& [text, masked] : cases) EXPECT_EQ(MaskPasswordArguments(text), masked) << text;
}

TEST(PasswordMask, MaskedArgumentsAreTheOnesTheCommandLineReadsAsPasswords) {
    // Each tail must first be read as containing the password. Both the masking and
    // `WithoutPasswordArguments` must then leave no trace of it.
    for (const char* tail : {"/s /k=Secret42", "\"/K=Secret42 x\"", "-k=\"Secret42", "/k=Secret42 /k=other"}) {
        ASSERT_NE(ParseCommandLine(std::string("setup.exe ") + tail).password.find("Secret42"), std::string::npos);
        EXPECT_EQ(MaskPasswordArguments(tail).find("Secret42"), std::string::npos) << tail;
        EXPECT_EQ(WithoutPasswordArguments(tail).find("Secret42"), std::string::npos) << tail;
    }
}

TEST(PasswordMask, ValuesAndTheirCopies) {
    // An empty password value is masked by name only. The values "Xy7" and "Xy7long" overlap, so
    // the longer one is masked whole.
    PasswordMask mask({{"TITLE", "App"},
                       {"DBPASSWORD", "Xy7"},
                       {"ADMINPASSWORD", "Xy7long"},
                       {"SAVEPASSWORD", "true"},
                       {"EMPTYPASSWORD", ""}},
                      "K3y");
    struct Case {
        const char* name;
        const char* value;
        const char* shown;
    } cases[] = {
        {"DBPASSWORD", "Xy7", "***"},
        {"EMPTYPASSWORD", "", "***"},
        {"COPY", "Xy7", "***"},
        {"CONNECTION", "uid=sa;pwd=Xy7long;", "uid=sa;pwd=***;"},  // the longer password masked whole
        {"KEY", "K3y and K3y", "*** and ***"},
        {"CMDLINE", "/s /k=K3y DBPASSWORD=Xy7", "/s /k=*** DBPASSWORD=***"},
        {"FLAG", "TRUE", "TRUE"},  // a password-named check box is not a password
        {"TITLE", "App", "App"},
        {"CASE", "XY7", "XY7"},  // passwords compare with letter case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mask.Value(c.name, c.value), c.shown) << c.name;
        // `Reveals` must be true exactly when `Value` changes the text.
        EXPECT_EQ(mask.Reveals(c.name, c.value), std::string(c.shown) != c.value) << c.name;
    }
}
