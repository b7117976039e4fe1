// A test fixture with a fresh game state, fake services and a temporary game folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SilentSound.h"
#include "support/FakeHost.h"

// Writes files into a temporary game folder and removes it afterwards.
class TempGameFolder {
public:
    TempGameFolder();
    ~TempGameFolder();
    const std::string& Games() const { return games_; }  // with trailing separator
    std::string Folder() const { return games_ + name_; }
    const std::string& Name() const { return name_; }
    // Writes name inside the game folder; "\n" in content becomes CR LF unless raw.
    void Write(const std::string& name, const std::string& content, bool raw = false) const;
    std::string Read(const std::string& name) const;

private:
    std::string games_;
    std::string name_ = "Game";
};

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Points GamesDir and GameName at the temporary folder.
    void UseFolder() const;
    // Gives the dialogs these answers (replacing the dialog object).
    void Answers(std::vector<std::string> answers);

    TempGameFolder Game;
    FakeHost Host;
    std::unique_ptr<ScriptedDialogs> Dialogs = std::make_unique<ScriptedDialogs>();
    ScriptedClock Clock;
    SilentWavePlayer Wave;
    SilentMediaPlayer Media;
};

// A new game state, as at program start, with the globals a game has while it runs and the
// generator seeded with 1.
void FreshGameState();
