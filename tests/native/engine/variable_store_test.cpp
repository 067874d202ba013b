/*
 * Tests VariableStore, a table of variables keyed by name without regard to ASCII case. Define
 * creates or overwrites a name; Get and Set throw ScriptError on names never defined, and each
 * write carries a source tag that preset protection compares. The same table can be read or
 * replaced as comma-separated list text. ExpandText and ExpandPath substitute $NAME$ references
 * across passes under a length bound, and free helpers handle references, boolean text,
 * replacement and the list encoding.
 */
#include "engine/variable_store.h"

#include <gtest/gtest.h>

#include "common/errors.h"

using namespace qv;

namespace {

void Fill(VariableStore& s, std::initializer_list<std::pair<const char*, const char*>> vars) {
    // Defines the names in list order with the source "test"; the expansion tests depend on that
    // order.
    for (const auto& [n, v] : vars) s.Define(n, v, "test");
}

}  // namespace

// A second Define overwrites the value but keeps the first spelling; an empty name defines
// nothing.
TEST(VariableStore, NamesIgnoreAsciiCaseAndKeepTheirFirstSpelling) {
    VariableStore s;
    s.Define("Target", "a", "test");
    s.Define("TARGET", "b", "test");
    EXPECT_EQ(s.Get("target"), "b");
    ASSERT_EQ(s.Snapshot().size(), 1u);
    EXPECT_EQ(s.Snapshot()[0].first, "Target");
    s.Define("", "x", "test");
    EXPECT_EQ(s.Snapshot().size(), 1u);
}

TEST(VariableStore, ClearingAndSettingTheListFormReplaceEveryName) {
    VariableStore s;
    Fill(s, {{"OLD", "1"}, {"Kept", "2"}});
    // The list text alternates names and values. A name given twice, in any case, keeps its first
    // spelling and its last value, and a pair with an empty name (",lost") is dropped.
    s.SetListText("kept,a,NEW,b,KEPT,c,,lost");
    EXPECT_FALSE(s.Exists("OLD"));
    EXPECT_EQ(s.Snapshot(), (NameValueList{{"kept", "c"}, {"NEW", "b"}}));  // a name given twice keeps its last value
    s.Clear();
    EXPECT_FALSE(s.Exists("kept"));
    s.Define("new", "x", "test");
    EXPECT_EQ(s.Snapshot(), (NameValueList{{"new", "x"}}));
}

// Set does not create a name: both reads and writes of an unknown name throw with these texts.
TEST(VariableStore, UndefinedNamesAreErrorsWithTheSystemText) {
    VariableStore s;
    try {
        s.Get("NOPE");
        FAIL();
    } catch (const ScriptError& e) {
        EXPECT_STREQ(e.what(), "Attempting to get value of undefined variable NOPE");
    }
    try {
        s.Set("NOPE", "v", "test");
        FAIL();
    } catch (const ScriptError& e) {
        EXPECT_STREQ(e.what(), "Attempting to set value of undefined variable NOPE");
    }
}

// Once a name is protected in silent mode, a value set from kInjectOverrideSource stays, and later
// script writes are ignored; without silent mode the script's write wins.
TEST(VariableStore, PresetsProtectTheirVariablesOnlyInSilentMode) {
    for (bool silent : {true, false}) {
        VariableStore s;
        s.SetPresetProtection({"TARGETDIR"}, silent);
        s.Define("TARGETDIR", "", "Bootstrap");
        s.Set("TARGETDIR", "C:\\Preset", kInjectOverrideSource);
        s.Set("TARGETDIR", "C:\\Script", "Set Variable Action");
        EXPECT_EQ(s.Get("TARGETDIR"), silent ? "C:\\Preset" : "C:\\Script") << silent;
    }
}

// Each write to ABORT, in any letter case, sets the cancel flag from IsTrueText of the new value:
// "true" and "-1" raise it, and "yes" clears it.
TEST(VariableStore, AbortDrivesTheCancelFlag) {
    std::atomic<bool> cancel{false};
    VariableStore s(&cancel);
    s.Define("ABORT", "FALSE", "test");
    s.Set("abort", "true", "test");
    EXPECT_TRUE(cancel.load());
    s.Set("ABORT", "-1", "test");
    EXPECT_TRUE(cancel.load());
    s.Set("ABORT", "yes", "test");
    EXPECT_FALSE(cancel.load());
}

TEST(Expansion, Table) {
    VariableStore s;
    // A refers to B, which is defined after it, so resolving "$A$" needs a second pass.
    Fill(s, {{"TARGETDIR", "C:\\App"}, {"A", "$B$"}, {"B", "x"}, {"EMPTY", ""}});
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Path: $targetdir$\\bin", "Path: C:\\App\\bin"},
        {"$UNKNOWN$ stays", "$UNKNOWN$ stays"},
        {"one$NEWLINE$two", "one\r\ntwo"},
        {"one$newline$two", "one\r\ntwo"},
        {"$A$", "x"},            // A is defined before B: a later pass resolves it
        {"[$EMPTY$]", "[]"},
        {"$", "$"},
        {"5$ and $$", "5$ and $$"},
        {"$B$$B$", "xx"},
    };
    for (const auto& c : cases) EXPECT_EQ(s.ExpandText(c.in), c.out) << c.in;
}

TEST(Expansion, ReferencesResolveWhateverTheDefinitionOrder) {
    VariableStore s;
    Fill(s, {{"B", "x"}, {"A", "$B$"}});
    EXPECT_EQ(s.ExpandText("$A$"), "x");
}

// A keeps a "$A$" after the passes stop, and B's growth stays within 4 MiB.
TEST(Expansion, SelfReferenceIsBoundedInTimeAndMemory) {
    VariableStore s;
    Fill(s, {{"A", "[$A$]"}, {"B", "$B$$B$$B$$B$"}});
    std::string a = s.ExpandText("$A$");
    EXPECT_NE(a.find("$A$"), std::string::npos);
    std::string b = s.ExpandText("$B$");
    EXPECT_LE(b.size(), 4u << 20);
}

// The bound is 1 MiB of result: 1024 references of 1024 bytes fit exactly, and one more byte is
// refused. A refused expansion returns the input unchanged, and the 400000 references to an empty
// value expand because only the result length is bounded.
TEST(Expansion, LengthBoundIsExactAndCheckedBeforeTheTextIsBuilt) {
    struct Case {
        const char* what;
        std::size_t references;
        std::size_t valueLength;
        std::string tail;
        bool expands;
    } cases[] = {
        {"exactly the bound", 1024, 1024, "", true},
        {"one byte beyond", 1024, 1024, "!", false},
        // Building this result would take 8 GB: the sanitizers' memory
        // limit of the test binary ends the test unless it is refused first.
        {"gigabytes", 8192, 1u << 20, "", false},
        {"a long text that shrinks", 400000, 0, "x", true},
    };
    for (const Case& c : cases) {
        VariableStore s;
        s.Define("A", std::string(c.valueLength, 'v'), "test");
        std::string text;
        for (std::size_t i = 0; i < c.references; ++i) text += "$a$";
        text += c.tail;
        std::string expanded = s.ExpandText(text);
        if (c.expands)
            EXPECT_EQ(expanded, std::string(c.references * c.valueLength, 'v') + c.tail) << c.what;
        else
            EXPECT_EQ(expanded, text) << c.what;  // given up: the references stay
    }
}

// Each doubled backslash collapses to one, so four become two, but a leading UNC pair is kept.
TEST(Expansion, PathNormalisation) {
    VariableStore s;
    Fill(s, {{"DIR", "C:\\\\Dir\\\\"}});
    EXPECT_EQ(s.ExpandPath("$DIR$File"), "C:\\Dir\\File");
    EXPECT_EQ(s.ExpandPath("\\\\server\\\\share"), "\\\\server\\share");
    EXPECT_EQ(s.ExpandPath("a\\\\\\\\b"), "a\\\\b");
}

// A name comes back only when the whole text is exactly one $NAME$ reference; anything else gives
// empty text.
TEST(StripReference, Table) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"$A$", "A"}, {"A", ""}, {"$A", ""}, {"$A$$B$", ""}, {"$$", ""}, {"", ""}, {"$TARGETDIR$", "TARGETDIR"}};
    for (const auto& c : cases) EXPECT_EQ(StripReference(c.in), c.out) << c.in;
}

// Only "TRUE" in any case or exactly "-1" counts as true; nothing is trimmed, and "1" is false.
TEST(Booleans, AsText) {
    for (const char* t : {"TRUE", "true", "True", "-1"}) EXPECT_TRUE(IsTrueText(t)) << t;
    for (const char* t : {"", "FALSE", "1", "yes", " TRUE", "-1 "}) EXPECT_FALSE(IsTrueText(t)) << t;
}

// The arguments after the texts are replace-all and ignore-case. Matches do not overlap, scanning
// resumes after each inserted replacement, and an empty or longer search text changes nothing.
TEST(ReplaceText, FlagsAndBoundaries) {
    EXPECT_EQ(ReplaceText("xAxa", "a", "y", true, true), "xyxy");
    EXPECT_EQ(ReplaceText("xAxa", "a", "y", true, false), "xAxy");
    EXPECT_EQ(ReplaceText("xAxa", "a", "y", false, true), "xyxa");
    EXPECT_EQ(ReplaceText("aaa", "aa", "b", true, false), "ba");       // no overlap
    EXPECT_EQ(ReplaceText("aa", "a", "aa", true, false), "aaaa");      // searches behind the insert
    EXPECT_EQ(ReplaceText("ab", "", "x", true, false), "ab");
    EXPECT_EQ(ReplaceText("a", "abc", "x", true, false), "a");
    EXPECT_EQ(ReplaceText("\xE9t\xC9", "\xE9", "e", true, true), "ete");  // Western letters fold
}

// The last argument caps the result length and gives no result if the result would exceed it:
// "bbXbb" is 5 bytes, so a cap of 4 fails. Only the result counts, so a longer source may shrink
// under the cap, while an unchanged 3-byte text fails a cap of 2.
TEST(ReplaceText, WithinALimit) {
    EXPECT_EQ(ReplaceTextWithin("aXa", "a", "bb", true, false, 5), "bbXbb");
    EXPECT_EQ(ReplaceTextWithin("aXa", "a", "bb", true, false, 4), std::nullopt);
    EXPECT_EQ(ReplaceTextWithin("aXa", "a", "bb", false, false, 4), "bbXa");  // only the first match counts
    EXPECT_EQ(ReplaceTextWithin("aaaaX", "A", "", true, true, 1), "X");        // a long source may shrink into it
    EXPECT_EQ(ReplaceTextWithin("XYZ", "a", "b", true, false, 2), std::nullopt);
}

TEST(ListForm, RoundTripsAwkwardValues) {
    VariableStore s;
    Fill(s, {{"A", "two words"}, {"B", ""}, {"C", "a,\"b\""}, {"D", "line1\r\nline2"}});
    // Values with blanks, commas, quotes or line breaks are quoted, and an empty value leaves an
    // empty field; decoding the list text reproduces the same snapshot.
    EXPECT_EQ(s.ListText().substr(0, 18), "A,\"two words\",B,,C");
    VariableStore t;
    t.SetListText(s.ListText());
    EXPECT_EQ(t.Snapshot(), s.Snapshot());
}

TEST(ListForm, ReaderRules) {
    // A trailing comma yields a final empty field.
    EXPECT_EQ(DecodeList("A,\"two words\",B,"), (std::vector<std::string>{"A", "two words", "B", ""}));
    // Blanks around unquoted fields are trimmed.
    EXPECT_EQ(DecodeList("  a , b"), (std::vector<std::string>{"a", "b"}));
    // A doubled quote inside a quoted field stands for one quote, and an unterminated quote takes
    // the rest of the text.
    EXPECT_EQ(DecodeList("\"say \"\"hi\"\"\""), (std::vector<std::string>{"say \"hi\""}));
    EXPECT_EQ(DecodeList(""), (std::vector<std::string>{}));
    EXPECT_EQ(DecodeList("\"unterminated"), (std::vector<std::string>{"unterminated"}));
    // The text ends at the first NUL byte, whatever follows it.
    EXPECT_EQ(DecodeList(std::string_view("a,b\0,c", 7)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(DecodeList(std::string_view("\x04\0\0", 3)), (std::vector<std::string>{}));
    EXPECT_EQ(EncodeList({"A", "two words", "B", ""}), "A,\"two words\",B,");
}
