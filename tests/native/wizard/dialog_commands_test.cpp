// "Display Dialog", "Hide Dialog" and "MessageBox" run by the real engine
// over a page host that scripts the user's answers and logs every call.
#include <gtest/gtest.h>

#include <deque>

#include "script_run.h"

namespace qv {
namespace {

using testing::ScriptBuilder;

// Every call is logged as one string in `calls`. A non-waiting show returns Pending with window
// 0x4242, which is 16962 in decimal and appears as "freeze 16962" in the logs below, and makes
// that page current. A waiting show takes the next of `answers` and leaves no page current.
class FakePages : public PageHost {
public:
    std::vector<std::string> calls;
    std::deque<ShownPage> answers;  // for waiting pages; Next when empty
    std::string current;

    void PreparePage(const std::string& id) override { calls.push_back("prepare " + id); }
    void RestorePage(const std::string& id) override { calls.push_back("restore " + id); }
    // `current` is set before the early return, so a non-waiting page stays reported by
    // CurrentPageId until a later waiting show clears it.
    ShownPage ShowPage(const std::string& id, bool wait) override {
        calls.push_back(std::string(wait ? "wait " : "show ") + id);
        current = wait ? "" : id;
        if (!wait) return ShownPage{PageOutcome::Pending, "", 0x4242};
        // An empty queue yields Next with window 0. The front is copied before it is popped, so
        // the returned page outlives the pop.
        ShownPage next = answers.empty() ? ShownPage{PageOutcome::Next, "", 0} : answers.front();
        if (!answers.empty()) answers.pop_front();
        return next;
    }
    void HidePage(const std::string& id) override { calls.push_back("hide " + id); }
    std::string CurrentPageId() const override { return current; }
    void FreezeWindow(std::uintptr_t window, bool frozen) override {
        calls.push_back((frozen ? "freeze " : "thaw ") + std::to_string(window));
    }
};

// A run with the dialog commands over the fake pages; "Record" tells
// whether a cancel was asked for.
struct DialogRun : testing::ScriptRun {
    FakePages pages;

    DialogRun() : ScriptRun(testing::kDialogCommands) {
        pageHost = &pages;
        markCancel = true;
    }
};

// Each outcome is written upper-cased into the result variable: a Named outcome gives its button
// name, so "btnRepair" becomes BTNREPAIR. A waiting page leaves WINDOWHANDLE at "0" and is
// prepared once and waited on once.
TEST(DisplayDialog, ResultTextsAndWindowHandle) {
    struct Case {
        const char* what;
        ShownPage answer;
        const char* text;
    } cases[] = {
        {"next", {PageOutcome::Next, "", 0}, "NEXT"},
        {"back", {PageOutcome::Back, "", 0}, "BACK"},
        {"cancel", {PageOutcome::Cancel, "", 0}, "CANCEL"},
        {"named", {PageOutcome::Named, "btnRepair", 0}, "BTNREPAIR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogRun run;
        run.pages.answers = {c.answer};
        run.Run(ScriptBuilder().Add("Display Dialog", {"Welcome", "PageResult", "TRUE"}).Build());
        // The streamed message is evaluated only when the expectation fails, so `errors[0]` is
        // read only when there is an error.
        EXPECT_TRUE(run.host.errors.empty()) << run.host.errors[0];
        EXPECT_EQ(run.var("PAGERESULT"), c.text);  // created when missing
        EXPECT_EQ(run.var("WINDOWHANDLE"), "0");
        EXPECT_EQ(run.pages.calls, (std::vector<std::string>{"prepare 0", "wait 0"}));
    }
}

// Parameters 4 and 6 are the condition variable, named with or without $...$, and the value that
// skips the page. From the cases, the variable counts as true only when it reads true in any case,
// so OTHER = "1" counts as false. Its page is skipped with skip value "false" and shown with
// "TRUE". An empty condition always shows the page.
TEST(DisplayDialog, ShowConditionSkipsThePage) {
    struct Case {
        const char* condition;
        const char* skipValue;
        bool shown;
    } cases[] = {
        {"SKIPIT", "TRUE", false}, {"$SKIPIT$", "TRUE", false}, {"SKIPIT", "FALSE", true},
        {"OTHER", "TRUE", true},   {"OTHER", "false", false},   {"", "TRUE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " / " + c.skipValue);
        DialogRun run;
        run.Run(ScriptBuilder()
                    .Add("Set Variable", {"SKIPIT", "true"})
                    .Add("Set Variable", {"OTHER", "1"})
                    .Add("Display Dialog", {"Page", "R", "TRUE", c.condition, "", c.skipValue})
                    .Build());
        EXPECT_TRUE(run.host.errors.empty());
        // A skipped page makes no host call at all, not even prepare.
        EXPECT_EQ(!run.pages.calls.empty(), c.shown);
        EXPECT_EQ(run.var("R"), c.shown ? "NEXT" : "<undefined>");
    }
}

// A non-waiting page sets its result to NOTMODAL and WINDOWHANDLE to 0x4242 while it is up.
// MessageBox takes that window as owner, and the host answer 7 comes back as NO. Hide Dialog sets
// the handle back to "0".
TEST(DisplayDialog, NonWaitingPageOwnsMessageBoxesUntilHidden) {
    DialogRun run;
    run.host.messageBoxAnswer = 7;
    run.Run(ScriptBuilder()
                .Add("Display Dialog", {"Progress", "R", "FALSE"})
                .Add("Record", {"$WINDOWHANDLE$"})
                .Add("MessageBox", {"Cap $R$", "Text", "3", "4", "Answer"})
                .Add("Display Dialog", {"Next", "R2", "TRUE"})
                .Add("Hide Dialog")
                .Add("Record", {"$WINDOWHANDLE$"})
                .Build());
    EXPECT_TRUE(run.host.errors.empty()) << run.host.errors[0];
    EXPECT_EQ(run.var("R"), "NOTMODAL");
    EXPECT_EQ(run.recorded, (std::vector<std::string>{std::to_string(0x4242), "0"}));
    ASSERT_EQ(run.host.messageBoxes.size(), 1u);
    EXPECT_EQ(run.host.messageBoxes[0].owner, 0x4242u);
    EXPECT_EQ(run.host.messageBoxes[0].caption, "Cap NOTMODAL");
    EXPECT_EQ(run.host.messageBoxes[0].style, 0x10u + 0x4u);  // error icon, Yes and No
    // The variable was named "Answer" in the script and is found in the snapshot as ANSWER.
    EXPECT_EQ(run.var("ANSWER"), "NO");
    // The non-waiting page is frozen while the next is prepared and is not
    // restored; the waiting one ended, so Hide Dialog has nothing to hide.
    EXPECT_EQ(run.pages.calls, (std::vector<std::string>{"prepare 0", "show 0", "freeze 16962", "prepare 3",
                                                         "thaw 16962", "wait 3", "hide "}));
}

// Answers in order: One gives Next, Two gives Back, One again gives Next, Two gives Next and the
// loop ends. Each waited page is restored before the next one is prepared, except the last. R
// keeps the last result, NEXT, and the handle stays 0.
TEST(DisplayDialog, WizardLoopRestoresThePreviousPageAndFollowsResults) {
    DialogRun run;
    run.pages.answers = {{PageOutcome::Next, "", 0}, {PageOutcome::Back, "", 0}, {PageOutcome::Next, "", 0},
                         {PageOutcome::Next, "", 0}};
    run.Run(ScriptBuilder()
                .Add("Wizard Loop")
                .Add("Display Dialog", {"One", "R", "FALSE"})  // waits inside a loop all the same
                .Add("Display Dialog", {"Two", "R"})
                .Add("End")
                .Add("Record", {"$R$ $WINDOWHANDLE$"})
                .Build());
    EXPECT_TRUE(run.host.errors.empty()) << run.host.errors[0];
    EXPECT_EQ(run.pages.calls,
              (std::vector<std::string>{"prepare 1", "wait 1", "restore 1", "prepare 2", "wait 2", "restore 2",
                                        "prepare 1", "wait 1", "restore 1", "prepare 2", "wait 2"}));
    EXPECT_EQ(run.recorded, (std::vector<std::string>{"NEXT 0"}));
}

// With "/s" on the command line, no host is called and no box is shown. A waiting page reports
// NEXT and a non-waiting one NOTMODAL. MessageBox leaves its variable as it was.
TEST(DisplayDialog, SilentModeShowsNothing) {
    DialogRun run;
    run.Run(ScriptBuilder()
                .Add("Set Variable", {"ANSWER", "unchanged"})
                .Add("Display Dialog", {"One", "R1", "TRUE"})
                .Add("Display Dialog", {"Two", "R2", "FALSE"})
                .Add("MessageBox", {"c", "t", "1", "4", "ANSWER"})
                .Add("Hide Dialog")
                .Build(),
            "setup.exe /s");
    EXPECT_TRUE(run.host.errors.empty());
    EXPECT_TRUE(run.pages.calls.empty());
    EXPECT_TRUE(run.host.messageBoxes.empty());
    EXPECT_EQ(run.var("R1"), "NEXT");
    EXPECT_EQ(run.var("R2"), "NOTMODAL");
    EXPECT_EQ(run.var("WINDOWHANDLE"), "0");
    EXPECT_EQ(run.var("ANSWER"), "unchanged");
}

// From the cases, the first argument picks the icon base (0 → 0x40, 1 → 0x20, 2 → 0x30, 3 → 0x10).
// The second adds the button set: 0 → 2, 1 → 0, 2 → 1, 3 → 5, 5 → 3, and 4 → 4 as in the test
// above.
TEST(MessageBoxCommand, StylesAnswersAndBadKinds) {
    EXPECT_EQ(MessageBoxStyle(0, 1), 0x40u);
    EXPECT_EQ(MessageBoxStyle(1, 5), 0x20u + 0x3u);
    EXPECT_EQ(MessageBoxStyle(2, 0), 0x30u + 0x2u);
    EXPECT_EQ(MessageBoxStyle(3, 2), 0x10u + 0x1u);
    EXPECT_EQ(MessageBoxStyle(0, 3), 0x40u + 0x5u);
    // A kind and a button set that are both past the table give 0.
    EXPECT_EQ(MessageBoxStyle(9, 9), 0u);
    EXPECT_EQ(MessageBoxAnswerText(1), "OK");
    EXPECT_EQ(MessageBoxAnswerText(7), "NO");
    // Answer 0 has no text; the result tests false.
    EXPECT_FALSE(MessageBoxAnswerText(0));

    // A kind that is not an integer is a script error naming the text, and no box reaches the
    // host.
    DialogRun run;
    run.Run(ScriptBuilder().Add("MessageBox", {"c", "t", "warn", "1", "A"}).Build());
    ASSERT_EQ(run.host.errors.size(), 1u);
    EXPECT_NE(run.host.errors[0].find("'warn' is not a valid integer value"), std::string::npos);
    EXPECT_TRUE(run.host.messageBoxes.empty());
}

}  // namespace
}  // namespace qv
