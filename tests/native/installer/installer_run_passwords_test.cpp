#include "installer/run_passwords.h"

#include <gtest/gtest.h>

#include "engine/variable_store.h"

using namespace qv;

// The properties whose values the installer's log must hide: what the run
// hands over under a password name or with a password in its value.
TEST(RunPasswords, PropertiesThatCarryAPassword) {
    InstallerRunRequest request;
    request.variables = EncodeList({"TITLE", "App", "CMDLINE", "/s /k=K3yK3y", "DbPassword", "Hunter22", "CONFIRM",
                                    "Hunter22", "KEYCOPY", "K3yK3y", "PIDKEY", "Hunter22", "SAVEPASSWORD", "TRUE",
                                    "EMPTYPASSWORD", ""});
    request.properties = EncodeList({"AK", "TRUE", "PK_1", "C:\\App", "PK_2", "user:Hunter22", "AK", "TRUE",
                                     "PK_3", "$CONFIRM$"});
    EXPECT_EQ(PasswordPropertyNames(request),
              (std::vector<std::string>{"PK_2", "PK_3", "CMDLINE", "DbPassword", "CONFIRM", "KEYCOPY",
                                        "SAVEPASSWORD", "EMPTYPASSWORD"}));
    // PIDKEY is reserved: the installer does not receive it from the run.
}

TEST(RunPasswords, ARunWithoutPasswordsHidesNothing) {
    InstallerRunRequest request;
    request.variables = EncodeList({"TITLE", "App", "CMDLINE", "/s TARGETDIR=C:\\App"});
    request.properties = EncodeList({"AK", "TRUE", "PK_1", "C:\\App"});
    EXPECT_TRUE(PasswordPropertyNames(request).empty());
}
