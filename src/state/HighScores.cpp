// The high-score table of the game folder's scores file.
#include "state/HighScores.h"

#include <stdexcept>

#include "platform/Files.h"
#include "platform/TextFile.h"
#include "state/ErrorReport.h"
#include "state/GameState.h"
#include "state/Saves.h"

namespace {

const char* const ScoresFile = "scores";

// A scores path that would leave the game folder comes back empty: refuse it like a bad file.
std::string Checked(std::string path) {
    if (path.empty()) throw IOError(5, State.Loaded.Folder() + "/" + ScoresFile);
    return path;
}

}  // namespace

void LoadHighScores() {
    State.HighScores.SetDefaults();
    std::string path = Checked(SaveReadPath(ScoresFile));
    if (!FileExists(path)) return;
    TextReader reader(path);
    ReadHighScores(reader);
}

void ReadHighScores(TextReader& reader) {
    for (int i = 0; i < 5; ++i) {
        State.HighScores.Scores[i] = reader.ReadInteger();
        reader.ReadChar();  // the blank between score and name
        State.HighScores.Names[i] = reader.ReadText();
        reader.NextLine();
    }
}

void SaveHighScores() {
    if (!DirectoryExists(State.Loaded.Folder())) {
        Services.Dialogs->Message("Cannot save scores for unsaved game.");
        return;
    }
    WriteSave(ScoresFile, [](const std::string& path) {
        TextWriter writer(path);
        for (int i = 0; i < 5; ++i)
            writer.WriteLine(std::to_string(State.HighScores.Scores[i]) + " " +
                             State.HighScores.Names[i]);
        writer.Commit();
    });
}

// A broken scores file must not end the game from inside a step: it is reported like any
// other run-time error, and the game goes on with the rows read before the fault. Both the
// I/O errors and the refusal of a file too large to be a table (a GameError) count.
void ShowHighScores(int32_t score) {
    try {
        LoadHighScores();
    } catch (const std::runtime_error& e) {
        // The table is written back below: the file read is kept first.
        ReportError(KeepDamagedSave(std::string("Cannot read the high scores: ") + e.what(),
                                    SaveReadPath(ScoresFile)),
                    false);
    }
    State.HighScores.NewRank = -1;
    for (int n = 0; n < 5; ++n) {
        if (State.HighScores.Scores[n] >= score) continue;
        State.HighScores.NewRank = n + 1;
        for (int i = 3; i >= n; --i) {
            State.HighScores.Scores[i + 1] = State.HighScores.Scores[i];
            State.HighScores.Names[i + 1] = State.HighScores.Names[i];
        }
        State.HighScores.Scores[n] = score;
        State.HighScores.Names[n].clear();
        break;
    }
    std::string name;
    Services.Dialogs->HighScores(State.HighScores, score, name);
    if (State.HighScores.NewRank > 0) State.HighScores.Names[State.HighScores.NewRank - 1] = name;
    try {
        SaveHighScores();
    } catch (const std::runtime_error& e) {
        ReportError(std::string("Cannot save the high scores: ") + e.what(), false);
    }
}
