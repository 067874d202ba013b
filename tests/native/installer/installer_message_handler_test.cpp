/*
 * Drives InstallerMessageHandler with scripted installer messages and checks what it shows,
 * reports and answers, and tests the free functions that read and apply progress texts. A Recorder
 * builds each handler with two callbacks that capture every message box and progress report for
 * later comparison. The Recorder also decides what a box returns and whether a report asks the run
 * to go on. In the recorded run each handled message yields one progress report, and boxes reach
 * the callback only when the handler is not silent. ReadProgressFields and ApplyProgressMessage
 * are checked directly for parsing and 64-bit wraparound.
 */
#include "installer/message_handler.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "common/message_table.h"

using namespace qv;

namespace {

using Kind = InstallerMessageKind;

// Records every box and report; answers boxes with `boxAnswer` and reports
// with "go on" until `cancelled` is set.
struct Recorder {
    // Every box handed to the box callback, in order, so a test can check its text, caption and
    // style.
    std::vector<InstallerMessageBox> boxes;
    std::vector<ProgressReport> reports;
    // 7 matches none of the handler's own answers seen here (0, 1 and 2), so getting 7 back shows
    // that the box callback's result was passed straight through.
    int boxAnswer = 7;
    // Setting this mid-run makes the report callback return false, and from then on the handler
    // answers 2 to every message.
    bool cancelled = false;

    // Every shown box must carry the caption "My Product"; silent decides whether boxes reach the
    // callback at all.
    InstallerMessageHandler Handler(bool silent) {
        return InstallerMessageHandler(
            silent, "My Product",
            [this](const InstallerMessageBox& b) {
                boxes.push_back(b);
                return boxAnswer;
            },
            [this](const ProgressReport& r) {
                reports.push_back(r);
                return !cancelled;
            });
    }
};

class InstallerMessages : public ::testing::Test {
protected:
    // Resets the shared message texts before each test so state left by another test cannot change
    // what these tests see.
    void SetUp() override { ResetMessagesForTest(); }
};

}  // namespace

TEST_F(InstallerMessages, RecordedRunMovesTheProgressBar) {
    // Each step is one message and what must follow it: the handler's answer, then the last
    // report's maximum (total), position (done) and text (action). Field 1 of a progress text
    // picks the change: 0 resets the total and position, 1 sets the per-action-data step, 2 moves
    // the position, and 3 grows the total.
    struct Step {
        Kind kind;
        const char* text;
        int answer;
        std::int64_t total, done;
        const char* action;
    };
    // Worked trace: '1: 0 2: 500' resets to total 500 and done 0, and '1: 2 2: 25' moves done to
    // 25. '1: 3' adds 100 and then the size of -50, giving 650. '1: 1 2: 10 3: 1' sets a step of
    // 10 with stepping on, so two ActionData messages take done from 25 to 35 to 45, and '3: 0'
    // stops that. A reset with '2: -800 3: 1' gives total 800 and a backward run, so '1: 2 2: 100'
    // leaves done at -100, while action data still adds its step of 7.
    const Step steps[] = {
        {Kind::Initialize, "", 1, 0, 0, ""},
        {Kind::Progress, "1: 0 2: 500 3: 0 4: 1 ", 1, 500, 0, ""},
        {Kind::ActionStart, "Action 12:00:00: InstallFiles. Copying new files", 1, 500, 0, "Copying new files"},
        {Kind::Progress, "1: 2 2: 25 ", 1, 500, 25, "Copying new files"},
        {Kind::Progress, "1: 3 2: 100 ", 1, 600, 25, "Copying new files"},
        {Kind::Progress, "1: 3 2: -50 ", 1, 650, 25, "Copying new files"},  // additions count by size
        {Kind::Progress, "1: 1 2: 10 3: 1 ", 1, 650, 25, "Copying new files"},
        {Kind::ActionData, "File: a.txt", 1, 650, 35, "File: a.txt"},
        {Kind::ActionData, "File: b.txt", 1, 650, 45, "File: b.txt"},
        {Kind::Progress, "1: 1 2: 10 3: 0 ", 1, 650, 45, "File: b.txt"},
        {Kind::ActionData, "File: c.txt", 1, 650, 45, "File: c.txt"},
        {Kind::Progress, "", 1, 650, 45, "File: c.txt"},
        {Kind::ActionStart, "no full stop", 1, 650, 45, "o full stop"},
        // Rollback: the installer counts backwards.
        {Kind::Progress, "1: 0 2: -800 3: 1 ", 1, 800, 0, "o full stop"},
        {Kind::Progress, "1: 2 2: 100 ", 1, 800, -100, "o full stop"},
        {Kind::Progress, "1: 1 2: 7 3: 1 ", 1, 800, -100, "o full stop"},
        {Kind::ActionData, "undo", 1, 800, -93, "undo"},  // action data steps forward whatever the direction
        // A reset with total 0 keeps the total; an unreadable message reads as such a reset.
        {Kind::Progress, "1: 0 2: 0 3: 0 ", 1, 800, 0, "undo"},
        {Kind::Progress, "1: 2 2: 40 ", 1, 800, 40, "undo"},
        {Kind::Progress, "1: 2 2: forty ", 1, 800, 0, "undo"},
        {Kind::Info, "Info text", 1, 800, 0, "undo"},
        {Kind::CommonData, "1: 0 2: 1033 3: 1252 ", 1, 800, 0, "undo"},
        {Kind::ResolveSource, "", 0, 800, 0, "undo"},
        {static_cast<Kind>(0x19), "unknown kind", 0, 800, 0, "undo"},
        {Kind::Terminate, "", 1, 800, 0, "undo"},
    };
    Recorder rec;
    InstallerMessageHandler handler = rec.Handler(false);
    // One handler lives across all the steps, so each expectation depends on the state left by the
    // earlier ones; reordering the steps changes the expected numbers.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        // ResolveSource and the unknown kind 0x19 are answered with 0, and every other kind here
        // with 1.
        EXPECT_EQ(handler.Handle(InstallerMessageType(s.kind), s.text), s.answer);
        // The ASSERT stops the loop here because calling back() on an empty vector is undefined.
        ASSERT_FALSE(rec.reports.empty());
        const ProgressReport& r = rec.reports.back();
        EXPECT_EQ(r.maximum, s.total);
        EXPECT_EQ(r.position, s.done);
        EXPECT_EQ(r.minimum, 0);
        EXPECT_EQ(r.text, s.action);
    }
    // Info, CommonData and Terminate produce a report too, so the bar's numbers and text are
    // refreshed on every message.
    EXPECT_EQ(rec.reports.size(), std::size(steps));  // one report per message
    // A run that is not silent but sees no error kinds shows no box.
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(InstallerMessages, BoxesCarryThePrefixTheIconAndTheCaption) {
    struct Case {
        Kind kind;
        std::uint32_t style;  // as the installer asks
        const char* text;     // as shown
        // The installer's icon bits are replaced by the kind's own. For example, User's 0x141
        // becomes 0x121: its 0x040 part is swapped for 0x020 while 0x100 and 0x001 stay. Likewise,
        // Warning's 0x004 gains 0x030.
        std::uint32_t shownStyle;
        int silentAnswer;
    };
    // Every kind except User gets a heading and two carriage returns placed before the installer's
    // text.
    const Case cases[] = {
        {Kind::FatalExit, 0x000, "Fatal Error\r\rboom", 0x010, 0},
        {Kind::Error, 0x030, "Error\r\rboom", 0x010, 1},  // the kind's icon replaces the installer's
        {Kind::Warning, 0x004, "Warning\r\rboom", 0x034, 1},
        {Kind::User, 0x141, "boom", 0x121, 1},
        {Kind::FilesInUse, 0x002, "Files in Use\r\rboom", 0x032, 0},
        {Kind::OutOfDiskSpace, 0x005, "Out of Disk Space\r\rboom", 0x015, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Recorder shown;
        InstallerMessageHandler handler = shown.Handler(false);
        // Whatever the kind, the shown handler answers with the box callback's 7.
        EXPECT_EQ(handler.Handle(InstallerMessageType(c.kind, c.style), "boom"), 7);
        ASSERT_EQ(shown.boxes.size(), 1u);
        EXPECT_EQ(shown.boxes[0].caption, "My Product");
        EXPECT_EQ(shown.boxes[0].text, c.text);
        EXPECT_EQ(shown.boxes[0].style, c.shownStyle);

        Recorder silent;
        InstallerMessageHandler quiet = silent.Handler(true);
        // Silent answers are fixed per kind: 0 for FatalExit and FilesInUse, and 1 for the other
        // kinds listed.
        EXPECT_EQ(quiet.Handle(InstallerMessageType(c.kind, c.style), "boom"), c.silentAnswer);
        EXPECT_TRUE(silent.boxes.empty());
        // Silence skips the box but still sends exactly one progress report.
        EXPECT_EQ(silent.reports.size(), 1u);
    }
}

TEST_F(InstallerMessages, ErrorsAndFatalExitsAreRememberedEvenWhenSilent) {
    Recorder rec;
    InstallerMessageHandler handler = rec.Handler(true);
    handler.Handle(InstallerMessageType(Kind::Warning), "just a warning");
    // A warning is not remembered as an installer error, so the text stays empty.
    EXPECT_EQ(handler.lastInstallerError(), "");
    handler.Handle(InstallerMessageType(Kind::Error), "Error 1310. Cannot write.");
    EXPECT_EQ(handler.lastInstallerError(), "Error 1310. Cannot write.");
    handler.Handle(InstallerMessageType(Kind::FatalExit), "Fatal error during installation.");
    // Each later Error or FatalExit replaces the remembered text.
    EXPECT_EQ(handler.lastInstallerError(), "Fatal error during installation.");
    handler.Handle(InstallerMessageType(Kind::Info), "later info");
    // An Info message leaves the last error in place.
    EXPECT_EQ(handler.lastInstallerError(), "Fatal error during installation.");
}

TEST_F(InstallerMessages, ACancelledRunAnswersCancelToEveryMessage) {
    Recorder rec;
    InstallerMessageHandler handler = rec.Handler(false);
    EXPECT_EQ(handler.Handle(InstallerMessageType(Kind::Progress), "1: 0 2: 100 3: 0 "), 1);
    rec.cancelled = true;
    // Once the report callback returns false the handler answers 2, even to a Progress message
    // that it still applies.
    EXPECT_EQ(handler.Handle(InstallerMessageType(Kind::Progress), "1: 2 2: 10 "), 2);
    EXPECT_EQ(handler.Handle(InstallerMessageType(Kind::Info), ""), 2);
    EXPECT_EQ(handler.Handle(InstallerMessageType(Kind::ResolveSource), ""), 2);
    EXPECT_EQ(handler.Handle(InstallerMessageType(Kind::Error), "boom"), 2);
    EXPECT_EQ(rec.boxes.size(), 1u);  // the box is still shown before the cancel is answered
    // The progress step sent after the cancel was still applied: done moved from 0 to 10.
    EXPECT_EQ(rec.reports.back().position, 10);
}

TEST(InstallerProgressFields, ReadAfterEachColonAndTheCharacterBehindIt) {
    struct Case {
        const char* text;
        std::int64_t f1, f2, f3, f4;
    };
    // Only fields 1 to 4 are kept, so a fifth is ignored. One unreadable or out-of-range field, or
    // a text with no field at all, leaves all four at zero, not just the bad one.
    const Case cases[] = {
        {"1: 0 2: 500 3: 0 4: 1 ", 0, 500, 0, 1},
        {"1: 2 2: 25", 2, 25, 0, 0},
        {"1: -7 2: +3 ", -7, 3, 0, 0},
        {"1: 3 2:25 ", 3, 5, 0, 0},  // the character behind the colon is always dropped
        {"1: 1 2: 5 3: 1 4: 0 5: 9 ", 1, 5, 1, 0},
        {"1: 2 2: 9223372036854775807", 2, INT64_MAX, 0, 0},
        {"1: 2 2: -9223372036854775808", 2, INT64_MIN, 0, 0},
        {"1: 2 2: 9223372036854775808", 0, 0, 0, 0},  // out of range
        {"1: 2 2: x 3: 4", 0, 0, 0, 0},
        {"1: 2 2:  5", 0, 0, 0, 0},  // an empty field is not a number
        {"1:", 0, 0, 0, 0},
        {"no colon", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ProgressFields f = ReadProgressFields(c.text);
        EXPECT_EQ(f.field[0], c.f1) << c.text;
        EXPECT_EQ(f.field[1], c.f2) << c.text;
        EXPECT_EQ(f.field[2], c.f3) << c.text;
        EXPECT_EQ(f.field[3], c.f4) << c.text;
    }
}

TEST(InstallerProgressFields, ExtremeNumbersWrapInsteadOfOverflowing) {
    InstallerProgressState s;
    // Taking the size of INT64_MIN wraps back to INT64_MIN, so the total stays negative, and '3:
    // 1' turns the direction to -1.
    ApplyProgressMessage(s, "1: 0 2: -9223372036854775808 3: 1 ");
    EXPECT_EQ(s.total, INT64_MIN);
    EXPECT_EQ(s.direction, -1);
    // Adding the size of INT64_MIN to a total of INT64_MIN wraps around to 0.
    ApplyProgressMessage(s, "1: 3 2: -9223372036854775808 ");
    EXPECT_EQ(s.total, 0);
    // With direction -1 the move is -1 × INT64_MIN, which wraps back to INT64_MIN.
    ApplyProgressMessage(s, "1: 2 2: -9223372036854775808 ");
    EXPECT_EQ(s.done, INT64_MIN);
    // 4294967297 is 2^32 + 1, so keeping only the low 32 bits leaves 1.
    ApplyProgressMessage(s, "1: 1 2: 4294967297 3: 1 ");  // the step keeps 32 bits
    EXPECT_EQ(s.step, 1);
    ApplyProgressMessage(s, "1: 0 2: 5 3: 7 ");  // an unknown direction keeps the last one
    EXPECT_EQ(s.direction, -1);
    EXPECT_EQ(s.total, 5);
}
