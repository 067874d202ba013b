/*
 * Drives ParsePackage and WritePackage over a CRLF text package whose sections each end with a "$"
 * line, and checks GetParameter lookups and the instance-file rules. TwoCommandPackage is the base
 * text; the tests edit single lines of it with find and replace, so those search strings depend on
 * its exact layout.
 */
#include "bootstrap/package.h"

#include <gtest/gtest.h>

#include "common/errors.h"

using namespace qv;

namespace {

// A package with two commands, written section by section.
std::string TwoCommandPackage(const std::string& mediaMode = "1") {
    // As ReadsEverySection reads it: command names, their ids, the parameter blocks, the disabled
    // flags (the "C" line disables the second command), product code and title, publisher details
    // and media blocks, the media mode line, component sizes, revision code, media files, the
    // language choice and header keys; the final line lies past every section.
    return "Set Variable\r\nComment\r\n$\r\n"
           "{A}\r\n{B}\r\n$\r\n"
           "{A}\r\nNAME\r\nvalue\r\n{B}\r\n$\r\n"
           "\r\nC\r\n$\r\n"
           "{PC}\r\nTitle\r\n$\r\n"
           "Pub\r\nContact\r\nhttp://help\r\nhttp://update\r\nComments\r\n"
           "\r\nOFFLINE\\\r\n$\r\n" +
           mediaMode +
           "\r\n"
           "Core\r\n1024\r\n$\r\n"
           "{RC}\r\n"
           "OFFLINE\r\nC_\\src\\a.txt\r\nsub\\\r\n$\r\n"
           "TRUE\r\nGerman\r\n"
           "QV1\r\n1\r\n$\r\n"
           "ignored tail\r\n";
}

}  // namespace

TEST(Package, ReadsEverySection) {
    SetupScript s = ParsePackage(TwoCommandPackage());
    ASSERT_EQ(s.commandCount(), 2u);
    EXPECT_EQ(s.command(0).name, "Set Variable");
    EXPECT_FALSE(s.command(0).disabled);
    EXPECT_TRUE(s.command(1).disabled);
    EXPECT_EQ(s.command(1).mediaBlock, "OFFLINE\\");
    EXPECT_EQ(s.productCode, "{PC}");
    EXPECT_EQ(s.title, "Title");
    EXPECT_TRUE(s.pluginNames.empty());
    EXPECT_EQ(s.publisher, "Pub");
    EXPECT_EQ(s.comments, "Comments");
    EXPECT_EQ(s.mediaMode, 1);
    ASSERT_EQ(s.componentSizes.size(), 1u);
    EXPECT_EQ(s.componentSizes[0].bytes, 1024);
    EXPECT_EQ(s.revisionCode, "{RC}");
    ASSERT_EQ(s.mediaFiles.size(), 1u);
    EXPECT_EQ(s.mediaFiles[0].targetFolder, "sub\\");
    EXPECT_TRUE(s.languageDialog);
    EXPECT_EQ(s.defaultLanguage, "German");
    EXPECT_EQ(s.headerKey(1), "QV1");
    // An index with no key reads as an empty string.
    EXPECT_EQ(s.headerKey(0), "");
}

TEST(Package, RoundTripsThroughTheWriter) {
    SetupScript s = ParsePackage(TwoCommandPackage());
    // Only the lists compared below must survive a write; headers and media files are compared by
    // count.
    SetupScript again = ParsePackage(WritePackage(s));
    EXPECT_EQ(again.commandNames, s.commandNames);
    EXPECT_EQ(again.parameters, s.parameters);
    EXPECT_EQ(again.disabledFlags, s.disabledFlags);
    EXPECT_EQ(again.mediaBlocks, s.mediaBlocks);
    EXPECT_EQ(again.commandHeaders.size(), 1u);
    EXPECT_EQ(again.mediaFiles.size(), 1u);
}

TEST(Package, ListEntriesThatOnlyLookLikeTerminators) {
    // " $" and "$ " are entries; an empty line is an entry; lower-case c does not disable.
    std::string text = TwoCommandPackage();
    // Replaces the 9 characters "{A}\r\nNAME", so three entries come before NAME, which becomes
    // the fourth line after {A}.
    text.replace(text.find("{A}\r\nNAME"), 9, "{A}\r\n $\r\n$ \r\n\r\nNAME");
    // The 6 characters "\r\nC\r\n$" become lower-case, which leaves the second command enabled.
    text.replace(text.find("\r\nC\r\n$"), 6, "\r\nc\r\n$");
    SetupScript s = ParsePackage(text);
    EXPECT_EQ(GetParameter(s.parameters, "{A}", 1), " $");
    EXPECT_EQ(GetParameter(s.parameters, "{A}", 2), "$ ");
    EXPECT_EQ(GetParameter(s.parameters, "{A}", 3), "");
    EXPECT_FALSE(s.command(1).disabled);
}

TEST(Package, MediaModeIsReadAsANumber) {
    struct Case {
        std::string line;
        int expected;  // -1: an input error
    };
    // "$10" reads as hexadecimal 16, leading blanks and trailing words are ignored, and a word
    // without digits fails.
    for (const Case& c : {Case{"2", 2}, Case{"  3 trailing words", 3}, Case{"$10", 16}, Case{"two", -1},
                          Case{"", -1}}) {
        SCOPED_TRACE(c.line);
        if (c.expected < 0) {
            // An empty line is skipped like a blank, so the next line ("Core") is read: not a number.
            EXPECT_THROW(ParsePackage(TwoCommandPackage(c.line)), PackageError);
        } else {
            EXPECT_EQ(ParsePackage(TwoCommandPackage(c.line)).mediaMode, c.expected);
        }
    }
}

TEST(Package, UnterminatedListFailsInsteadOfLooping) {
    // A lone command name, a cut at 60 characters and an empty text all run out before a "$" line.
    for (std::string text : {std::string("Set Variable\r\n"), TwoCommandPackage().substr(0, 60), std::string()}) {
        EXPECT_THROW(ParsePackage(text), PackageError);
    }
}

TEST(Package, ShortParallelSectionFailsWhenTheCommandIsFormed) {
    std::string text = TwoCommandPackage();
    // The id list keeps only {A}, so parsing succeeds and only forming the second command finds
    // its id missing.
    text.replace(text.find("{A}\r\n{B}\r\n$"), 12, "{A}\r\n$");
    SetupScript s = ParsePackage(text);
    EXPECT_NO_THROW(s.command(0));
    EXPECT_THROW(s.command(1), ListIndexError);
}

TEST(Package, WriterRefusesWhatTheFormatCannotCarry) {
    SetupScript s;
    s.commandNames = {"Set Variable"};
    s.commandIds = {"{A}"};
    s.disabledFlags = {""};
    s.mediaBlocks = {""};
    // A "$" value would read back as a section end and a value with CRLF would split into two
    // lines, so both are refused.
    s.parameters = {"{A}", "$"};
    EXPECT_THROW(WritePackage(s), PackageError);
    s.parameters = {"{A}", "two\r\nlines"};
    EXPECT_THROW(WritePackage(s), PackageError);
}

TEST(GetParameter, LooksUpTheFirstEqualLine) {
    // {B} is also the value of {X}'s first parameter, before {B}'s own block;
    // "{c}" differs from "{C}" only in letter case.
    const std::vector<std::string> lines = {"{X}", "{B}", "{A}", "1", "{A}", "2", "{B}", "b1", "{C}", "c1", "{c}"};
    ParameterStore appended;
    for (const auto& line : lines) appended.push_back(line);
    struct Case {
        const char* identifier;
        int n;
        const char* expected;
    } cases[] = {
        {"{A}", 0, "{A}"}, {"{A}", 1, "1"},
        {"{A}", 2, "{A}"},   // runs into the next block
        {"{B}", 1, "{A}"},   // the earlier line, a parameter value, wins over {B}'s own block
        {"{X}", 1, "{B}"},   {"{C}", 1, "c1"},
        {"{c}", 0, "{c}"},   // letter case counts
        {"{D}", 5, ""},      // no block: empty
        {"{A", 1, ""},       // whole lines only
    };
    // A store built from the vector and one built by push_back must answer alike.
    for (const ParameterStore& store : {ParameterStore(lines), appended}) {
        for (const Case& c : cases) EXPECT_EQ(GetParameter(store, c.identifier, c.n), c.expected) << c.identifier << c.n;
        // An identifier on the last line, a negative n or an n past the lines throws, while an
        // identifier with no line gives empty even for n of -1.
        EXPECT_THROW(GetParameter(store, "{c}", 1), ListIndexError);
        EXPECT_THROW(GetParameter(store, "{A}", 9), ListIndexError);
        EXPECT_THROW(GetParameter(store, "{A}", -1), ListIndexError);
        EXPECT_EQ(GetParameter(store, "{D}", -1), "");
    }
}

TEST(InstanceFile, MissingLinesReadAsEmpty) {
    // Lines are product code, revision code and title in that order; the title line is absent
    // here.
    InstanceFields f = ParseInstanceText("{P}\r\n{R}");
    EXPECT_EQ(f.productCode, "{P}");
    EXPECT_EQ(f.revisionCode, "{R}");
    EXPECT_EQ(f.title, "");
}

TEST(InstanceFile, OnlyGuidCodesAndAFolderNameTitleAreUsable) {
    const std::string p = "{0F0E0D0C-0B0A-0908-0706-050403020100}";
    const std::string r = "{a1b2c3d4-E5F6-a7b8-c9d0-e1f2a3b4c5d6}";
    struct Case {
        std::string product, revision, title;
        bool usable;
    };
    // A code must be a brace-enclosed GUID of exact length with hex digits, matched as a whole
    // line; a title must name one folder: no separators, drive colons, wildcard, quote or pipe
    // characters, control characters, and not empty, "." or "..".
    const Case cases[] = {
        {p, r, "My Product 2.0 (x86)", true},
        {p, r, "a.b", true},
        {p, r, "...", true},
        {p, r, "", false},
        {p, r, ".", false},
        {p, r, "..", false},
        {p, r, "..\\..\\Windows", false},
        {p, r, "a/b", false},
        {p, r, "C:", false},
        {p, r, "a*", false},
        {p, r, "a?", false},
        {p, r, "\"a\"", false},
        {p, r, "<a>", false},
        {p, r, "a|b", false},
        {p, r, "tab\there", false},
        {p, r, std::string("nul\0", 4), false},
        {p, r, "del\x7f", false},
        {"", r, "Title", false},
        {"0F0E0D0C-0B0A-0908-0706-050403020100", r, "Title", false},
        {"{0F0E0D0C-0B0A-0908-0706-05040302010}", r, "Title", false},
        {"{0F0E0D0C-0B0A-0908-0706-0504030201000}", r, "Title", false},
        {"{0F0E0D0C0B0A-0908-0706-050403020100-}", r, "Title", false},
        {"{0F0E0D0C-0B0A-0908-0706-05040302010G}", r, "Title", false},
        {"{0F0E0D0C-0B0A-0908-0706-..\\..\\..\\...}", r, "Title", false},
        {p, "{P}", "Title", false},
        {p, r + " ", "Title", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product + " | " + c.revision + " | " + c.title);
        EXPECT_EQ(IsUsableInstance(InstanceFields{c.product, c.revision, c.title}), c.usable);
    }
}
