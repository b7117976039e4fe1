// The scripted dialogs of headless runs: which answer each dialog takes, and the dialog log.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ScriptedDialogs.h"

namespace {

// What one dialog gave: Abort, Yes, OK of an input box, as a flag; the text or name typed.
struct Outcome {
    bool Flag = false;
    std::string Text;
    // Lets a test compare flag and text in one EXPECT_EQ.
    bool operator==(const Outcome&) const = default;
};

using Dialog = std::function<Outcome(ScriptedDialogs&)>;

// This and the helpers below take the interface, so that the same functions drive ScriptedDialogs
// directly and through RecordingDialogs.
Outcome Error(IDialogs& d) {
    return {d.ErrorReport("ERROR: x", false), ""};
}
Outcome Fatal(IDialogs& d) {
    return {d.ErrorReport("FATAL ERROR: x", true), ""};
}
Outcome Ask(IDialogs& d) {
    return {d.Question("Again?"), ""};
}
Outcome Input(IDialogs& d) {
    // A known starting text shows whether the dialog replaced it or, as on cancel, left it alone.
    std::string value = "default";
    bool ok = d.Input("", "Name?", value);
    return {ok, value};
}
Outcome Scores(IDialogs& d) {
    HighScoreTable table;
    // Never expected back: even with no answer left, the high-score dialog has to set the name, to
    // an empty one.
    std::string name = "before";
    d.HighScores(table, 10, name);
    // The high-score dialog yields just a name, so the flag is always false.
    return {false, name};
}

TEST(ScriptedDialogs, EachDialogTakesTheNextAnswerOrItsDefault) {
    struct Case {
        const char* name;
        Dialog dialog;
        const char* answer;  // nullptr: none left
        Outcome expected;
    };
    // An answer that does not fit the dialog counts as its default: ignore for an error, no for a
    // question. A fatal report gives abort whatever the answer, "ignore" included.
    const Case cases[] = {
        {"error abort", Error, "abort", {true, ""}},
        {"error ignore", Error, "ignore", {false, ""}},
        {"error misfit", Error, "yes", {false, ""}},
        {"error none", Error, nullptr, {false, ""}},
        {"fatal ignore", Fatal, "ignore", {true, ""}},
        {"fatal none", Fatal, nullptr, {true, ""}},
        {"question yes", Ask, "yes", {true, ""}},
        {"question no", Ask, "no", {false, ""}},
        {"question misfit", Ask, "ok", {false, ""}},
        {"input text", Input, "text:Zed K", {true, "Zed K"}},
        {"input empty text", Input, "text:", {true, ""}},
        {"input ok keeps the default", Input, "ok", {true, "default"}},
        {"input cancel", Input, "cancel", {false, "default"}},
        {"input none", Input, nullptr, {false, "default"}},
        {"score name", Scores, "text:Ann", {false, "Ann"}},
        {"score ok", Scores, "ok", {false, ""}},
        {"score none", Scores, nullptr, {false, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> answers;
        // The extra "yes" is a probe for the Question below. Had the dialog taken both answers,
        // none would be left and Question would give its default, false.
        if (c.answer) answers = {c.answer, "yes"};
        ScriptedDialogs dialogs(answers);
        EXPECT_EQ(c.dialog(dialogs), c.expected);
        if (c.answer) {
            EXPECT_TRUE(dialogs.Question("Next?")) << "a dialog takes one answer";
        }
    }
}

TEST(ScriptedDialogs, AnswersAreLinesWithoutTheirLineEnds) {
    // A \r\n ending is removed whole, and an empty line stays as an empty answer, so the answers
    // after it keep their places.
    EXPECT_EQ(ScriptedDialogs::ParseAnswers("yes\r\ntext:a b\n\nno"),
              (std::vector<std::string>{"yes", "text:a b", "", "no"}));
}

TEST(ScriptedDialogs, LogWritesEveryLineBreakAsBackslashN) {
    ScriptedDialogs dialogs;
    // \r\n has to become one \n mark and not two, while a lone \r counts as a break as well.
    dialogs.Message("one\r\ntwo\nthree\rfour");
    // The tab inside the text is kept as it is; the first tab of a log line is the one that ends
    // the dialog's kind.
    dialogs.ErrorReport("ERROR: a\tb", false);
    std::string value;
    dialogs.Input("", "Name?\n", value);
    HighScoreTable table;
    dialogs.HighScores(table, -4, value);
    EXPECT_EQ(dialogs.Log,
              (std::vector<std::string>{"message\tone\\ntwo\\nthree\\nfour", "error\tERROR: a\tb",
                                        "input\tName?\\n", "highscore\t-4"}));
}

TEST(ScriptedDialogs, ClearEmptiesTheHighScoreTableAndTakesNoName) {
    HighScoreTable table;
    // All three values differ from those of a cleared table, so the checks below can pass only if
    // "clear" changed them.
    table.Scores[0] = 90;
    table.Names[0] = "Ann";
    table.NewRank = 2;
    ScriptedDialogs dialogs({"clear"});
    std::string name = "before";
    dialogs.HighScores(table, 10, name);
    EXPECT_EQ(table.Scores[0], 0);
    EXPECT_EQ(table.Names[0], "<nobody>");
    EXPECT_EQ(table.NewRank, -1);
    EXPECT_EQ(name, "");
}

// Every dialog's answer as RecordingDialogs tells it, and the same answer given back by
// ScriptedDialogs, for a replay.
TEST(RecordingDialogs, TellsEachAnswerSoThatScriptedDialogsGiveItAgain) {
    struct Case {
        const char* name;
        std::function<Outcome(IDialogs&)> dialog;
        const char* answer;  // nullptr: none left, the dialog's default
        const char* recorded;
    };
    // What is recorded is the effect and not the script's wording: "ok" on an input box becomes
    // text:default, so a replay gives the same text without depending on the default. A dialog
    // that ran out of answers is recorded with its default.
    const Case cases[] = {
        {"message",
         [](IDialogs& d) {
             d.Message("hi");
             return Outcome{};
         },
         nullptr, "ok"},
        {"error abort", Error, "abort", "abort"},
        {"error default", Error, nullptr, "ignore"},
        {"fatal", Fatal, nullptr, "abort"},
        {"question yes", Ask, "yes", "yes"},
        {"question default", Ask, nullptr, "no"},
        {"input text", Input, "text:Zed", "text:Zed"},
        {"input ok keeps the default", Input, "ok", "text:default"},
        {"input cancel", Input, "cancel", "cancel"},
        {"score name", Scores, "text:Ann", "text:Ann"},
        {"score default", Scores, nullptr, "text:"},
        {"score clear", Scores, "clear", "clear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> answers;
        if (c.answer) answers = {c.answer};
        ScriptedDialogs live(answers);
        std::vector<std::string> told;
        // RecordingDialogs passes the call on to live and hands the answer to the callback, which
        // collects it in told.
        RecordingDialogs recording(live, [&](const std::string& a) { told.push_back(a); });
        const Outcome first = c.dialog(recording);
        // The vector must hold exactly one entry: a dialog that told nothing, or told twice, would
        // shift the answers of a replay.
        ASSERT_EQ(told, std::vector<std::string>{c.recorded});
        // A fresh script holding just the recorded answer, so the outcome cannot come from what
        // live was given.
        ScriptedDialogs replay({c.recorded});
        EXPECT_EQ(c.dialog(replay), first) << "the recorded answer gives the same outcome";
    }
}

}  // namespace
