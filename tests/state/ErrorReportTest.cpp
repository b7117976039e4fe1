// Run-time error reports: the dialog each kind shows, and silence when no game runs or after
// an abort.
#include <string>
#include <vector>

#include "state/ErrorReport.h"
#include "state/GameState.h"
#include "support/GameFixture.h"

namespace {

// Checks what ReportError does to the dialogs, the host and the play state, with scripted answers
// in place of a player. While a game runs, a report is shown, and a fatal one or the answer
// "abort" stops the host and clears Running.
class ErrorReportTest : public GameFixture {};

TEST_F(ErrorReportTest, ErrorReports) {
    struct Case {
        const char* what;
        bool running;
        bool fatal;
        std::string answer;
        std::vector<std::string> log;
        bool stopped;
    };
    const Case cases[] = {
        {"silent when no game runs", false, false, "abort", {}, false},
        {"silent when no game runs, fatal too", false, true, "abort", {}, false},
        {"ignored", true, false, "ignore", {"error\tERROR: Bad thing"}, false},
        {"closed", true, false, "", {"error\tERROR: Bad thing"}, false},
        {"aborted", true, false, "abort", {"error\tERROR: Bad thing"}, true},
        {"fatal", true, true, "", {"fatal\tFATAL ERROR: Bad thing"}, true},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the answers and the stop count are set anew each time;
        // otherwise the log and the count would carry over.
        Answers({c.answer});
        Host.Stops = 0;
        State.Play.Running = c.running;
        ReportError("Bad thing", c.fatal);
        EXPECT_EQ(Dialogs->Log, c.log) << c.what;
        EXPECT_EQ(Host.Stops, c.stopped ? 1 : 0) << c.what;
        EXPECT_EQ(State.Play.Running, c.running && !c.stopped) << c.what;
    }
}

TEST_F(ErrorReportTest, ReportsAfterAnAbortAreSilent) {
    // Only the first answer may be used: the abort clears Running, so the second report finds no
    // game running.
    Answers({"abort", "abort"});
    State.Play.Running = true;
    ReportError("first", false);
    ReportError("second", false);
    EXPECT_EQ(Dialogs->Log, std::vector<std::string>{"error\tERROR: first"});
    EXPECT_EQ(Host.Stops, 1);
}

}  // namespace
