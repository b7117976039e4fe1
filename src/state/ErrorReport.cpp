// Run-time error reports of a game.
#include "state/ErrorReport.h"

#include "platform/Host.h"
#include "state/GameState.h"

// Shows a run-time error while a play runs, and stops the host if the dialog returns true.
void ReportError(const std::string& message, bool fatal) {
    if (!State.Play.Running) return;
    std::string text = (fatal ? "FATAL ERROR: " : "ERROR: ") + message;
    if (Services.Dialogs->ErrorReport(text, fatal)) Services.Host->Stop();
}
