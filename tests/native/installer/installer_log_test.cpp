/*
 * Tests InstallerLogHeader, which writes a title line with the given time stamp and then sections,
 * each made of a "*** ... ***" heading, its content and a blank line. Variables and properties are
 * written as comma lists. The download password from /k=, password-named variables, and any copies
 * of their values are masked as "***". When nothing needs masking, the variables text is written
 * as given.
 */
#include "installer/installer_log.h"

#include <gtest/gtest.h>

#include "bootstrap/command_line.h"
#include "engine/variable_store.h"

using namespace qv;

namespace {

// Builds a request whose CMDLINE variable carries the given command-line tail, with a single
// property.
InstallerRunRequest Request(const std::string& commandLineTail) {
    InstallerRunRequest r;
    r.packagePath = "C:\\Temp\\zor1\\Setup.msi";
    r.productCode = "{11111111-2222-3333-4444-555555555555}";
    r.variables = EncodeList({"TITLE", "App", "CMDLINE", commandLineTail});
    r.properties = EncodeList({"A0001", "TRUE"});
    return r;
}

DerivedFolders Folders() {
    DerivedFolders f;
    f.dataFolder = "C:\\SETUP\\data\\";
    f.mediaPath = "\\SETUP\\";
    f.msiFolder = "C:\\TEMP\\ZOR1\\";
    return f;
}

}  // namespace

// The sections are in this order: variables, properties, database, product code, then the data,
// media and MSI folders. One more blank line ends the header.
TEST(InstallerLog, HeaderLinesInOrder) {
    EXPECT_EQ(InstallerLogHeader(Request("/s"), Folders(), "24.12.2026 13:45:10"),
              "=== Quorvex: Applying Changes @24.12.2026 13:45:10 ===\r\n"
              "\r\n"
              "*** Variables ***\r\nTITLE,App,CMDLINE,/s\r\n\r\n"
              "*** Properties ***\r\nA0001,TRUE\r\n\r\n"
              "*** MSI Database ***\r\nC:\\Temp\\zor1\\Setup.msi\r\n\r\n"
              "*** GUID ***\r\n{11111111-2222-3333-4444-555555555555}\r\n\r\n"
              "*** Data Directory ***\r\nC:\\SETUP\\data\\\r\n\r\n"
              "*** Media Directory ***\r\n\\SETUP\\\r\n\r\n"
              "*** MSI Directory ***\r\nC:\\TEMP\\ZOR1\\\r\n\r\n"
              "\r\n");
}

// Each tail really carries Secret42 as the password that ParseCommandLine extracts, so masking
// must handle slash or dash, upper or lower case, a quoted argument, a quoted value, a repeated
// key and an unclosed quote.
TEST(InstallerLog, TheDownloadPasswordNeverAppears) {
    const char* tails[] = {
        "/s /k=Secret42 TARGETDIR=C:\\App",
        "-K=Secret42",
        "\"/k=Secret42 with blanks\" /s",
        "/k=\"Secret42 with blanks\"",
        "/k=Secret42 -k=Secret42 /l=c:\\log.txt",
        "/k=\"Secret42",  // an unclosed quote runs to the end
    };
    for (const char* tail : tails) {
        SCOPED_TRACE(tail);
        // The stub takes the password from the same text.
        ASSERT_NE(ParseCommandLine(std::string("setup.exe ") + tail).password.find("Secret42"), std::string::npos);
        InstallerRunRequest request = Request(tail);
        // A script may have copied the command line into a property too.
        request.properties = EncodeList({"P0001_1", tail});
        std::string header = InstallerLogHeader(request, Folders(), "now");
        EXPECT_EQ(header.find("Secret42"), std::string::npos) << header;
        EXPECT_NE(header.find("=***"), std::string::npos);
    }
}

// DbPassword and SAVEPASSWORD are masked whole because of their names, even when the value is
// TRUE. Copies of a password value are masked anywhere: "pwd=Hunter22" becomes "pwd=***", and the
// KEY and P0001_1 values become "***". The masked CMDLINE is quoted because it contains a space.
TEST(InstallerLog, PasswordVariablesAndTheirCopiesAreMasked) {
    InstallerRunRequest request = Request("/s /k=K3yK3y");
    request.variables = EncodeList({"TITLE", "App", "CMDLINE", "/s /k=K3yK3y", "DbPassword", "Hunter22", "CONNECTION",
                                    "pwd=Hunter22", "KEY", "K3yK3y", "SAVEPASSWORD", "TRUE"});
    request.properties = EncodeList({"A0001", "TRUE", "P0001_1", "Hunter22"});
    std::string header = InstallerLogHeader(request, Folders(), "now");
    EXPECT_NE(header.find("\r\nTITLE,App,CMDLINE,\"/s /k=***\",DbPassword,***,CONNECTION,pwd=***,KEY,***,"
                          "SAVEPASSWORD,***\r\n"),
              std::string::npos)
        << header;
    EXPECT_NE(header.find("\r\nA0001,TRUE,P0001_1,***\r\n"), std::string::npos) << header;
}

// The variables text is written exactly as given, with its quotes and extra spaces, rather than
// re-encoded.
TEST(InstallerLog, VariablesTextIsShownAsGivenWhenNothingIsMasked) {
    InstallerRunRequest request = Request("/s");
    request.variables = "TITLE,\"My App\",  CMDLINE,/s";  // not in the form EncodeList would write
    std::string header = InstallerLogHeader(request, Folders(), "now");
    EXPECT_NE(header.find("\r\nTITLE,\"My App\",  CMDLINE,/s\r\n"), std::string::npos);
}
