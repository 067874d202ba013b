/*
 * Tests the value-manipulating commands in two ways. Their pure helpers (SplitString, PathPart,
 * Calculate) are called directly, and whole scripts run through ScriptRun, where Record commands
 * capture expanded text and the fake host supplies files, long names and errors. Tests that need
 * prepared files build ScriptRun from a host and call Run afterwards, so the files exist before
 * the script starts.
 */
#include "engine/value_commands.h"

#include <gtest/gtest.h>

#include "script_run.h"

using namespace qv;
using qv::testing::FakeHost;
using qv::testing::ScriptBuilder;
using qv::testing::ScriptRun;

// The families the engine's own tests run with.
constexpr unsigned kFamilies = qv::testing::kValueCommands | qv::testing::kTermination;

using Lines = std::vector<std::string>;

// Mode 0 splits at the first match of the delimiter and mode 1 at the last. With no match, mode 0
// puts everything in the first part and mode 1 everything in the second. Mode 2 takes a character
// count from the left. A count that is not a number, or an unknown mode, leaves both parts empty.
TEST(ParseString, ModesTable) {
    struct Case {
        const char* source;
        const char* delimiter;
        int mode;
        bool ignoreCase;
        const char* first;
        const char* second;
    } cases[] = {
        {"a=b=c", "=", 0, false, "a", "b=c"},
        {"a=b=c", "=", 1, false, "a=b", "c"},
        {"a=b=c", ";", 0, false, "a=b=c", ""},
        {"a=b=c", ";", 1, false, "", "a=b=c"},
        {"a=b=c", "", 0, false, "a=b=c", ""},
        {"abcdef", "2", 2, false, "ab", "cdef"},
        {"abcdef", "0", 2, false, "", "abcdef"},
        {"abcdef", "10", 2, false, "abcdef", ""},
        {"abcdef", "2", 3, false, "abcd", "ef"},
        {"abcdef", "6", 3, false, "", ""},
        {"abcdef", "10", 3, false, "", "abcdef"},
        {"abcdef", "x", 2, false, "", ""},
        {"abcdef", "2", 7, false, "", ""},
        {"KeySEPValue", "sep", 0, true, "Key", "Value"},
        {"KeySEPValue", "sep", 0, false, "KeySEPValue", ""},
    };
    for (const auto& c : cases) {
        // ignoreCase only affects how the delimiter is matched, as the last two rows show.
        StringParts p = SplitString(c.source, c.delimiter, c.mode, c.ignoreCase);
        EXPECT_EQ(p.first, c.first) << c.source << " " << c.delimiter << " mode " << c.mode;
        EXPECT_EQ(p.second, c.second) << c.source << " " << c.delimiter << " mode " << c.mode;
    }
}

// The second target name is empty, so only L is assigned; the blanks around "left" are trimmed.
TEST(ParseString, TrimsAndAssignsOnlyNamedParts) {
    ScriptRun run(kFamilies, ScriptBuilder()
                                 .Add("Parse String", {" left , right ", ",", "L", "", "0", "TRUE", "FALSE"})
                                 .Add("Record", {"[$L$]"})
                                 .Build());
    EXPECT_EQ(run.recorded, (Lines{"[left]"}));
}

// Part 0 is the file name, 1 the name without its last extension, 2 the extension after the last
// dot of the file name only, and 3 the folder with a trailing backslash. Part 4 is the parent
// folder and 5 the root, either a drive or a UNC share; a part past the known ones returns the
// path unchanged.
TEST(ExtractPath, PartsTable) {
    struct Case {
        const char* path;
        int part;
        const char* expected;
    } cases[] = {
        {"C:\\Dir\\Sub\\file.tar.gz", 0, "file.tar.gz"},
        {"C:\\Dir\\Sub\\file.tar.gz", 1, "file.tar"},
        {"C:\\Dir\\Sub\\file.tar.gz", 2, "gz"},
        {"C:\\Dir\\Sub\\file.tar.gz", 3, "C:\\Dir\\Sub\\"},
        {"C:\\Dir\\Sub\\file.tar.gz", 4, "C:\\Dir\\"},
        {"C:\\Dir\\Sub\\file.tar.gz", 5, "C:\\"},
        {"a.b.c.b", 1, "a.b.c"},
        {"C:\\Dir.x\\file", 2, ""},
        {"file", 3, ""},
        {"C:file", 3, "C:\\"},
        {"\\\\server\\share\\dir\\f.txt", 5, "\\\\server\\share\\"},
        {"\\\\a\\\\b", 6, "\\a\\b"},
        {"C:\\x", 9, "C:\\x"},
    };
    for (const auto& c : cases) EXPECT_EQ(PathPart(c.path, c.part), c.expected) << c.path << " part " << c.part;
}

// The part argument must parse as an integer; the failure is reported through the host's error
// list with the offending text quoted.
TEST(ExtractPath, APartThatIsNotANumberIsARuntimeError) {
    ScriptRun run(kFamilies, ScriptBuilder().Add("Set Variable", {"P", "C:\\a"}).Add("Extract Path", {"P", "two"}).Build());
    ASSERT_EQ(run.host.errors.size(), 1u);
    EXPECT_NE(run.host.errors[0].find("'two' is not a valid integer value"), std::string::npos);
}

// Codes shown: 0 adds, 2 multiplies, 3 divides, 4 takes a remainder with the dividend's sign,
// 5/6/7 are AND/OR/XOR, and 8 shifts left by the low 8 bits of B. Code 9 shifts right without sign
// (-1 gives 2^63-1), 10 is bitwise NOT, 11 gives the first character's code, and 12 the character
// for a code. A zero divisor, non-numeric input, empty text for code 11 and unknown codes give no
// result, and "$FF" parses as hexadecimal 255.
TEST(Mathematics, CodesTable) {
    struct Case {
        const char* a;
        const char* b;
        int code;
        std::optional<std::string> expected;
    } cases[] = {
        {"7", "2", 3, "3"},
        {"-7", "2", 4, "-1"},
        {"1", "40", 8, "1099511627776"},
        {"1", "64", 8, "0"},
        {"1", "296", 8, "1099511627776"},  // only the low 8 bits of B count: 296 & 255 = 40
        {"-1", "1", 9, "9223372036854775807"},
        {"0", "", 10, "-1"},
        {"65", "", 12, "A"},
        {"Apple", "", 11, "65"},
        {"", "", 11, std::nullopt},
        {"1", "0", 3, std::nullopt},
        {"1", "0", 4, std::nullopt},
        {"x", "1", 0, std::nullopt},
        {"2147483647", "1", 0, "2147483648"},  // 64-bit arithmetic
        {"2147483647", "2147483647", 2, "4611686014132420609"},
        {"$FF", "1", 5, "1"},
        {"12", "10", 6, "14"},
        {"12", "10", 7, "6"},
        {"1", "1", 16, std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh RandomState per row keeps each result independent of the rows before it.
        RandomState random;
        EXPECT_EQ(Calculate(c.a, c.b, c.code, random), c.expected) << c.a << " " << c.b << " code " << c.code;
    }
}

// The recorded values fix the sequence that codes 13, 14 and 15 produce from these arguments; a
// bound of 0 for code 15 stores empty text.
TEST(Mathematics, RandomSequence) {
    ScriptRun run(kFamilies, ScriptBuilder()
                                 .Add("Mathematics", {"3", "7", "13", "R"})
                                 .Add("Record", {"$R$"})
                                 .Add("Mathematics", {"5", "", "14", ""})
                                 .Add("Mathematics", {"10", "", "15", "R"})
                                 .Add("Record", {"$R$"})
                                 .Add("Mathematics", {"10", "", "15", "R"})
                                 .Add("Record", {"$R$"})
                                 .Add("Mathematics", {"0", "", "15", "R"})
                                 .Add("Record", {"[$R$]"})
                                 .Build());
    EXPECT_EQ(run.recorded, (Lines{"10", "2", "3", "[]"}));
}

// The arguments are target, search text, replacement, replace-all and ignore-case. The search text
// "$PAT$" is expanded, and a target written as the reference "$W$" still updates W. V is replaced
// everywhere without regard to case; W only at its first case-sensitive match, the final lowercase
// "a".
TEST(ReplaceString, FlagsAndReferenceTarget) {
    ScriptRun run(kFamilies, ScriptBuilder()
                                 .Add("Set Variable", {"V", "xAxa"})
                                 .Add("Set Variable", {"W", "xAxa"})
                                 .Add("Set Variable", {"PAT", "a"})
                                 .Add("Replace String", {"V", "$PAT$", "y", "TRUE", "TRUE"})
                                 .Add("Replace String", {"$W$", "a", "y", "FALSE", "FALSE"})
                                 .Add("Record", {"$V$ $W$"})
                                 .Build());
    EXPECT_EQ(run.recorded, (Lines{"xyxy xAxy"}));
}

// The value holds doubled backslashes and Western accented letters; the result shows that the
// doubled backslashes collapsed and that the accented letters were upper-cased too.
TEST(ConvertCase, UsesThePathExpandedValue) {
    ScriptRun run(kFamilies, ScriptBuilder()
                                 .Add("Set Variable", {"P", "C:\\\\Mixed\\\\\xE9t\xE9"})
                                 .Add("Convert Case", {"P", "TRUE"})
                                 .Add("Record", {"$P$"})
                                 .Build());
    EXPECT_EQ(run.recorded, (Lines{"C:\\MIXED\\\xC9T\xC9"}));
}

// Each component is resolved through the host's long names in turn; the trailing backslash is not
// kept, and a path that does not exist yields empty text.
TEST(ConvertPath, LongFormComponentByComponent) {
    FakeHost host;
    host.longNames["C:\\PROGRA~1"] = "Program Files";
    host.longNames["C:\\PROGRA~1\\MYAPP~1"] = "My App";
    host.files["C:\\PROGRA~1\\MYAPP~1"] = "";
    ScriptRun run(kFamilies, host);
    run.Run(ScriptBuilder()
             .Add("Set Variable", {"P", "C:\\PROGRA~1\\MYAPP~1\\"})
             .Add("Convert Path", {"P", "FALSE"})
             .Add("Record", {"$P$"})
             .Add("Set Variable", {"Q", "C:\\NOSUCH\\X"})
             .Add("Convert Path", {"Q", "FALSE"})
             .Add("Record", {"[$Q$]"})
             .Build());
    EXPECT_EQ(run.recorded, (Lines{"C:\\Program Files\\My App", "[]"}));
}

// Lines end at CRLF or a lone LF. The flag turns TRUE with the last line, and the read after that
// starts again from the first line.
TEST(TextFiles, ReadLinesThenStartAgain) {
    FakeHost host;
    host.files["C:\\t.txt"] = "one\r\ntwo\nthree\r\n";
    ScriptBuilder script;
    // The doubled backslash in the script collapses on expansion, so the fake file is found.
    for (int i = 0; i < 4; ++i) script.Add("Read from Text File", {"C:\\\\t.txt", "LINE", "EOF"}).Add("Record", {"$LINE$ $EOF$"});
    ScriptRun run(kFamilies, host);
    run.Run(script.Build());
    EXPECT_EQ(run.recorded, (Lines{"one FALSE", "two FALSE", "three TRUE", "one FALSE"}));
}

// A missing file sets the end flag and leaves the target variable untouched.
TEST(TextFiles, MissingFileSetsTheFlagAndKeepsTheLine) {
    ScriptRun run(kFamilies, ScriptBuilder()
                                 .Add("Set Variable", {"LINE", "kept"})
                                 .Add("Read from Text File", {"C:\\missing.txt", "LINE", "EOF"})
                                 .Add("Record", {"$LINE$ $EOF$"})
                                 .Build());
    EXPECT_EQ(run.recorded, (Lines{"kept TRUE"}));
}

// TRUE prepends the text and FALSE appends it, each followed by CRLF, and $NEWLINE$ becomes CRLF.
// The path matches without regard to case, and writing the file restarts the read already open on
// it, so the next read returns the new first line.
TEST(TextFiles, WritingTheFileBeingReadRestartsTheRead) {
    FakeHost host;
    host.files["C:\\t.txt"] = "old1\r\nold2\r\n";
    ScriptRun run(kFamilies, host);
    run.Run(ScriptBuilder()
             .Add("Read from Text File", {"C:\\t.txt", "LINE", ""})
             .Add("Write to Text File", {"c:\\T.TXT", "new$NEWLINE$top", "TRUE"})
             .Add("Write to Text File", {"C:\\t.txt", "last", "FALSE"})
             .Add("Read from Text File", {"C:\\t.txt", "LINE", ""})
             .Add("Record", {"$LINE$"})
             .Build());
    EXPECT_EQ(run.recorded, (Lines{"new"}));
    EXPECT_EQ(run.host.files["C:\\t.txt"], "new\r\ntop\r\nold1\r\nold2\r\nlast\r\n");
}

TEST(TemporaryFile, CreatesAFileAndNamesIt) {
    // The "$tmp$" reference names the variable TMP; the fake host supplies the name and the file
    // is created there.
    ScriptRun run(kFamilies, ScriptBuilder().Add("Get Temporary File", {"$tmp$"}).Add("Record", {"$TMP$"}).Build());
    ASSERT_EQ(run.recorded.size(), 1u);
    EXPECT_EQ(run.recorded[0], "C:\\Temp\\zor1.tmp");
    EXPECT_TRUE(run.host.files.count("C:\\Temp\\zor1.tmp"));
}
