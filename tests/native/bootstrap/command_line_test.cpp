/*
 * Checks ParseCommandLine and CommandLineTail on whole command strings: which switches fill which
 * fields, how presets are split and what the tail keeps.
 */
#include "bootstrap/command_line.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(CommandLine, SwitchesPresetsAndTail) {
    CommandLine cl = ParseCommandLine(
        "\"C:\\Setup\\Setup.exe\" /S \"TARGETDIR=C:\\My App\" /L=C:\\Log.txt -k=PassWord /m=C:\\SFX\\Pack.EXE words");
    EXPECT_TRUE(cl.silent);
    ASSERT_EQ(cl.presets.size(), 1u);
    EXPECT_EQ(cl.presets[0].first, "TARGETDIR");
    EXPECT_EQ(cl.presets[0].second, "C:\\My App");
    // Path values of /L and /M come back lower-cased, while the -k password and the preset value
    // keep their case.
    EXPECT_EQ(cl.logPath, "c:\\log.txt");
    EXPECT_EQ(cl.password, "PassWord");
    EXPECT_EQ(cl.sfxPath, "c:\\sfx\\pack.exe");
    // The tail is everything after the program path, unchanged, recognised switches included.
    EXPECT_EQ(cl.tail,
              "/S \"TARGETDIR=C:\\My App\" /L=C:\\Log.txt -k=PassWord /m=C:\\SFX\\Pack.EXE words");
}

TEST(CommandLine, OnlyPlainArgumentsWithAnEqualSignArePresets) {
    CommandLine cl = ParseCommandLine("setup.exe -A=1 /B=2 C=3 plain D==4 =5");
    ASSERT_EQ(cl.presets.size(), 3u);
    // Only the first '=' splits, so D==4 has the value "=4" and =5 gives an empty name; -A=1 and
    // /B=2 are switches, not presets.
    EXPECT_EQ(cl.presets[0], (std::pair<std::string, std::string>{"C", "3"}));
    EXPECT_EQ(cl.presets[1], (std::pair<std::string, std::string>{"D", "=4"}));
    EXPECT_EQ(cl.presets[2].first, "");
}

TEST(CommandLine, TheFirstMatchingSwitchCounts) {
    CommandLine cl = ParseCommandLine("setup.exe /l=first.log -l=second.log /p=A /p=B /trace=T1 /trace=T2");
    EXPECT_EQ(cl.logPath, "first.log");
    // /p fills sourcePath, lower-cased, while /trace keeps its case.
    EXPECT_EQ(cl.sourcePath, "a");
    EXPECT_EQ(cl.tracePath, "T1");
    EXPECT_TRUE(cl.presets.empty());
}

TEST(CommandLine, TailRules) {
    EXPECT_EQ(CommandLineTail("\"C:\\a b\\s.exe\" /s"), "/s");
    EXPECT_EQ(CommandLineTail("\"C:\\a b\\s.exe\""), "");
    EXPECT_EQ(CommandLineTail("s.exe /s x"), "/s x");
    EXPECT_EQ(CommandLineTail("s.exe"), "");
}

TEST(CommandLine, SilentNeedsTheWholeArgument) {
    EXPECT_TRUE(ParseCommandLine("s.exe -S").silent);
    EXPECT_FALSE(ParseCommandLine("s.exe /silent").silent);
}
