/*
 * Checks how an installer's result code, a removal's run-mode flags and system message texts turn
 * into an InstallerRunResult, and how that result and a cancel settle into one InstallerOutcome.
 * It also checks two lookup tables: product language identifiers and reserved property names. The
 * systemText lambdas supply the text looked up for a code, so the trimming can be checked exactly.
 */
#include "installer/installer_outcome.h"

#include <gtest/gtest.h>

#include <set>

#include "installer/language_codes.h"
#include "installer/reserved_properties.h"

using namespace qv;

TEST(InstallerOutcome, ResultCodesMapToSuccessRestartOrFailure) {
    struct Case {
        std::uint32_t code;
        bool failed, reboot;
        const char* text;
    };
    // 0 succeeds, 3010 and 1641 succeed but ask for a restart, and the other codes listed fail and
    // take the trimmed text for their code.
    const Case cases[] = {
        {0, false, false, ""},
        {3010, false, true, ""},
        {1641, false, true, ""},
        {1603, true, false, "Fatal error during installation"},
        {1602, true, false, "User cancelled installation"},
    };
    auto systemText = [](std::uint32_t code) -> std::string {
        if (code == 1603) return "Fatal error during installation.\r\n";
        if (code == 1602) return "User cancelled installation. \r\n";
        return "unexpected";
    };
    for (const Case& c : cases) {
        InstallerRunResult r;
        // For codes that should not be looked up the lambda returns "unexpected", so an empty
        // errorText after a success also shows that no text was fetched.
        RecordInstallerResult(r, c.code, systemText);
        EXPECT_EQ(r.failed, c.failed) << c.code;
        EXPECT_EQ(r.reboot, c.reboot) << c.code;
        EXPECT_EQ(r.errorText, c.text) << c.code;
    }
}

TEST(InstallerOutcome, RemovalLearnsOfARestartFromTheSessionsRunModes) {
    auto systemText = [](std::uint32_t) { return std::string("Failed.\r\n"); };
    struct Case {
        std::uint32_t code;
        bool atEnd, now;
        bool failed, reboot;
    };
    // A clean removal (0) needs a restart when either run-mode flag is set. A failure reports no
    // restart even with both flags set, and 3010 asks for one on its own.
    const Case cases[] = {
        {0, false, false, false, false}, {0, true, false, false, true}, {0, false, true, false, true},
        {1603, true, true, true, false}, {3010, false, false, false, true},
    };
    for (const Case& c : cases) {
        InstallerRunResult r;
        RecordRemovalResult(r, c.code, c.atEnd, c.now, systemText);
        EXPECT_EQ(r.failed, c.failed) << c.code << c.atEnd << c.now;
        EXPECT_EQ(r.reboot, c.reboot) << c.code << c.atEnd << c.now;
    }
}

TEST(InstallerOutcome, SystemTextsLoseTrailingBlanksControlsAndFullStops) {
    // The case 'v1.2. .. \t' shows that trimming repeats over any mix of trailing blanks, controls
    // and full stops, but stops at the first other character.
    const std::pair<const char*, const char*> cases[] = {
        {"Access is denied.\r\n", "Access is denied"},
        {"v1.2. .. \t", "v1.2"},
        {"...", ""},
        {"", ""},
        {"kept", "kept"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(TrimSystemMessage(in), out) << in;
}

TEST(InstallerOutcome, AFailedRunAlwaysCarriesAText) {
    struct Case {
        bool failed;
        const char* own;
        const char* lastInstallerError;
        const char* expected;
    };
    // A result's own errorText wins; otherwise the installer's last error is used. That text loses
    // a trailing full stop only when it is its first one, so 'Disk full.' is trimmed but 'Error
    // 1310. Cannot write.' is not. A lone '.' trims to empty and still gets no fallback; only an
    // empty last error gets the fallback text.
    const Case cases[] = {
        {true, "", "Disk full.", "Disk full"},
        {true, "", "Error 1310. Cannot write.", "Error 1310. Cannot write."},  // first stop is not the last
        {true, "", "", "General setup failure"},
        {true, "", ".", ""},
        {true, "Access is denied", "Disk full.", "Access is denied"},
        {false, "", "Disk full.", ""},
    };
    for (const Case& c : cases) {
        InstallerRunResult r;
        r.failed = c.failed;
        r.errorText = c.own;
        CompleteFailureText(r, c.lastInstallerError, "General setup failure");
        EXPECT_EQ(r.errorText, c.expected) << c.lastInstallerError;
    }
}

TEST(InstallerOutcome, CancelWinsThenFailureThenRestart) {
    struct Case {
        bool cancelled, called, failed, reboot;
        InstallerOutcome outcome;
        const char* text;
    };
    // A cancel decides the outcome only when the installer was not called or it failed. A run that
    // completed despite a cancel reports Complete or Reboot, and a failure outranks a restart.
    const Case cases[] = {
        {false, true, false, false, InstallerOutcome::Complete, "COMPLETE"},
        {false, true, false, true, InstallerOutcome::Reboot, "REBOOT"},
        {false, true, true, true, InstallerOutcome::Failed, "ERROR"},
        {true, true, true, true, InstallerOutcome::Cancelled, "CANCEL"},
        // Cancelled before the installer was called: nothing was installed.
        {true, false, false, false, InstallerOutcome::Cancelled, "CANCEL"},
        // The installer finished before it saw the cancel: it installed.
        {true, true, false, false, InstallerOutcome::Complete, "COMPLETE"},
        {true, true, false, true, InstallerOutcome::Reboot, "REBOOT"},
    };
    for (const Case& c : cases) {
        InstallerRunResult r;
        r.installerCalled = c.called;
        r.failed = c.failed;
        r.reboot = c.reboot;
        InstallerOutcome o = RunOutcome(c.cancelled, r);
        EXPECT_EQ(o, c.outcome);
        EXPECT_STREQ(OutcomeText(o), c.text);
    }
    // The enum's integer values are pinned as well, so renumbering it breaks this test.
    EXPECT_EQ(static_cast<int>(InstallerOutcome::Failed), -1);
    EXPECT_EQ(static_cast<int>(InstallerOutcome::Reboot), 2);
}

TEST(ProductLanguage, NamesMapToLanguageIdentifiers) {
    // Names match in any letter case, and any unknown name, the empty one included, falls back to
    // 1033.
    const std::pair<const char*, const char*> cases[] = {
        {"GERMAN", "1031"},
        {"german", "1031"},
        {"Chinese (PRC)", "2052"},
        {"CHINESE (TAIWAN)", "1028"},
        {"SPANISH", "3082"},
        {"PORTUGESE (PORTUGAL)", "2070"},
        {"BASQUE", "1069"},
        {"PORTUGUESE (BRAZIL)", "1033"},  // only the translation files' spelling is known
        {"KLINGON", "1033"},
        {"", "1033"},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(ProductLanguageCode(name), code) << name;
}

TEST(ReservedProperties, TheListAndItsMatching) {
    const auto& names = ReservedPropertyNames();
    // The list holds 186 entries, and exactly two names appear twice, so 184 of its names are
    // distinct.
    EXPECT_EQ(names.size(), 186u);
    std::multiset<std::string_view> counted(names.begin(), names.end());
    std::set<std::string_view> twice;
    for (std::string_view n : names)
        if (counted.count(n) > 1) twice.insert(n);
    EXPECT_EQ(twice, (std::set<std::string_view>{"ORIGINALDATABASE", "VERSIONMSI"}));
    // Matching ignores letter case ('sourcedir', 'Date') and uses each name as spelled on the
    // list, so 'REDIRECTEDDLLSUPORT' matches while 'REDIRECTEDDLLSUPPORT' does not.
    for (const char* name : {"ALLUSERS", "sourcedir", "MEDIASOURCEDIR", "Date", "SUPPORTDIR", "REDIRECTEDDLLSUPORT"})
        EXPECT_TRUE(IsReservedPropertyName(name)) << name;
    for (const char* name : {"TITLE", "SILENT", "CMDLINE", "SRCDIREX", "REDIRECTEDDLLSUPPORT", "TARGETDIR", ""})
        EXPECT_FALSE(IsReservedPropertyName(name)) << name;
}
