// The input of a play without a window: when events reach the game, the quick click, held
// keys on focus loss, the scripted timeline and what the record says about a close.
#include <gtest/gtest.h>

#include "input/GameInput.h"
#include "input/PlayRecord.h"
#include "state/GameState.h"
#include "support/FileText.h"
#include "support/GameFixture.h"

namespace {

using Kind = InputEvent::Kind;

// Stands in for the window and the run thread. Tests put events in through Feed or Act and call
// the step hooks by hand, so what arrives at which step does not depend on timing. Each step's
// input is copied into seen, because State.Input is shared and later steps change it.
class GameInputTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Fresh();
    }
    // A play whose run thread takes the input at its steps.
    void Pace() {
        // The hooks come from the present input, so after Fresh has built a new one Pace must be
        // called again.
        hooks = input->Hooks();
        State.Play.Running = true;
    }
    // The copy is taken between BeforeStep and AfterStep, where a real step would run the game's
    // code. Taken later, it could miss what is held for one step only.
    void RunStep() {
        hooks.BeforeStep();
        seen.push_back(State.Input);
        hooks.AfterStep();
        hooks.StepDone();
    }
    void Record() {
        // The fixture owns the recorder and the input gets a bare pointer, so the recorder has to
        // live as long as steps are run with it.
        recorder = std::make_unique<PlayRecorder>(Game.Games() + "record");
        input->SetRecorder(recorder.get());
    }
    // The record's event and steps lines.
    std::vector<std::string> Recorded() const {
        // The file is read while the recorder is still open, so the tests also rely on each line
        // being in the file once its step is done.
        std::vector<std::string> lines = Lines(ReadFile(Game.Games() + "record"));
        lines.erase(lines.begin());  // the comment
        return lines;
    }

    // A new play: a fresh game state and input.
    void Fresh() {
        FreshGameState();
        closes = 0;
        seen.clear();
        recorder.reset();
        // Called when the input itself ends the play, at the step limit or a scripted close. It
        // calls back into WindowClosing, so the input has to tell its own close from one made by
        // the player.
        input = std::make_unique<GameInput>([this] {
            ++closes;
            input->WindowClosing();  // as the window's close does
            State.Play.Running = false;
        });
    }

    int closes = 0;
    std::unique_ptr<GameInput> input;
    StepHooks hooks;
    std::vector<InputState> seen;  // the input state each step saw
    std::unique_ptr<PlayRecorder> recorder;
};

// With Running false, Feed changes State.Input before it returns. Letting the key go clears
// KeyPressed.
TEST_F(GameInputTest, OutsideAPlayEventsReachTheGameAtOnce) {
    input->Feed({.What = Kind::KeyDown, .Code = 37});
    EXPECT_EQ(State.Input.LastKeyPressed, 37);
    EXPECT_EQ(State.Input.KeyPressed, 37);
    EXPECT_TRUE(input->IsKeyHeld(37));
    input->Feed({.What = Kind::MouseDown, .Code = 2, .X = 4, .Y = 5});
    EXPECT_EQ(State.Input.MouseButton, 2);
    EXPECT_EQ(State.Input.MouseX, 4);
    input->Feed({.What = Kind::KeyUp, .Code = 37});
    EXPECT_EQ(State.Input.KeyPressed, 0);
    EXPECT_FALSE(input->IsKeyHeld(37));

    Pace();
    State.Play.Paused = true;
    input->Feed({.What = Kind::MouseMove, .X = 9, .Y = 8});
    EXPECT_EQ(State.Input.MouseX, 4) << "a paused play takes input at its next step";
    RunStep();
    EXPECT_EQ(seen.back().MouseX, 9);
}

TEST_F(GameInputTest, F1ShowsTheInformationWindowAndIsHeldButNoKeyOfTheGame) {
    input->Feed({.What = Kind::KeyDown, .Code = 112});
    EXPECT_EQ(Host.InfoShown, 1);
    EXPECT_EQ(State.Input.LastKeyPressed, 0);
    EXPECT_EQ(State.Input.KeyPressed, 0);
    EXPECT_TRUE(input->IsKeyHeld(112));
}

// Step 1 has nothing due. Step 2 takes the script's key 65 and move to 1,1 first, then the
// window's key 66 and move to 4,5. The later event wins, so the step sees 66 and 4,5, and the
// window's move to 2,3 is gone from the record too.
TEST_F(GameInputTest, DuringAPlayTheWindowsInputWaitsForTheNextStepAfterTheScriptsEvents) {
    Record();
    input->SetScript({{.Step = 2, .What = Kind::KeyDown, .Code = 65},
                      {.Step = 2, .What = Kind::MouseMove, .X = 1, .Y = 1}});
    Pace();
    RunStep();
    input->Feed({.What = Kind::KeyDown, .Code = 66});
    input->Feed({.What = Kind::MouseMove, .X = 2, .Y = 3});
    input->Feed({.What = Kind::MouseMove, .X = 4, .Y = 5});
    EXPECT_EQ(State.Input.KeyPressed, 0) << "nothing reaches the game between steps";
    RunStep();
    EXPECT_EQ(seen[1].LastKeyPressed, 66) << "the window's key after the script's";
    EXPECT_EQ(seen[1].MouseX, 4);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"2 key-down 65", "2 mouse-move 1 1",
                                                    "2 key-down 66", "2 mouse-move 4 5"}))
        << "moves before one step are one move, and each event has the step that took it";
}

// Press and release both arrive before step 1. Applied together they would leave MouseButton at 0
// and the game would miss the click, so the release takes effect only after step 1 has seen the
// button.
TEST_F(GameInputTest, AClickQuickerThanAStepIsHeldForOneStep) {
    Pace();
    input->Feed({.What = Kind::MouseDown, .Code = 1, .X = 3, .Y = 4});
    input->Feed({.What = Kind::MouseUp, .Code = 1, .X = 3, .Y = 4});
    RunStep();
    RunStep();
    EXPECT_EQ(seen[0].MouseButton, 1);
    EXPECT_EQ(seen[1].MouseButton, 0);
    EXPECT_EQ(State.Input.MouseButton, 0);

    input->Feed({.What = Kind::MouseDown, .Code = 3, .X = 3, .Y = 4});
    RunStep();
    RunStep();
    EXPECT_EQ(seen[3].MouseButton, 3) << "a button still down stays down";
}

// Keys 37 and 38 are held before the play starts. Key 38's release and key 39's press are still
// waiting when the focus goes, so the keys to release are 37 and 39. The first two presses came
// before Record and are not in the file.
TEST_F(GameInputTest, LosingTheFocusReleasesEveryHeldKeyOnce) {
    input->Feed({.What = Kind::KeyDown, .Code = 37});
    input->Feed({.What = Kind::KeyDown, .Code = 38});
    Pace();
    input->Feed({.What = Kind::KeyUp, .Code = 38});
    input->Feed({.What = Kind::KeyDown, .Code = 39});
    Record();
    input->ReleaseHeldKeys();
    RunStep();
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"1 key-up 38", "1 key-down 39", "1 key-up 37",
                                                    "1 key-up 39"}))
        << "the keys on their way count, a key already on its way up is not released twice";
    for (int32_t key : {37, 38, 39}) EXPECT_FALSE(input->IsKeyHeld(key)) << key;
}

// Key 66 is dropped, not put off: after a second step it is still not held.
TEST_F(GameInputTest, AReplayTakesOnlyItsOwnEvents) {
    input->SetReplaying(true);
    input->SetScript({{.Step = 1, .What = Kind::KeyDown, .Code = 65}});
    Pace();
    input->Feed({.What = Kind::KeyDown, .Code = 66});
    RunStep();
    RunStep();
    EXPECT_EQ(seen[0].LastKeyPressed, 65);
    EXPECT_FALSE(input->IsKeyHeld(66));
}

// A step limit of 0 sets no limit. Both cases end the play at step 2 through the fixture's
// callback, and neither WindowClosing nor FinishRecord may add a second line for the same end.
TEST_F(GameInputTest, TheStepLimitAndAScriptedCloseAreRecordedOnce) {
    struct Case {
        const char* name;
        int stepLimit;
        std::vector<InputEvent> script;
        std::vector<std::string> recorded;
    };
    const Case cases[] = {
        {"--steps", 2, {}, {"steps 2"}},
        {"close", 0, {{.Step = 2, .What = Kind::Close}}, {"2 close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Record();
        input->SetStepLimit(c.stepLimit);
        input->SetScript(c.script);
        Pace();
        RunStep();
        RunStep();
        EXPECT_EQ(closes, 1);
        input->FinishRecord();
        EXPECT_EQ(Recorded(), c.recorded) << "a close of our own needs no line of its own";
    }
}

// The same close gives two records. With no further step the play ended after step 2, written as
// "steps 2"; if a step still ran, the close belongs to step 3.
TEST_F(GameInputTest, AWindowClosedDuringAPlayIsRecordedAsWhereThePlayStopped) {
    // Closed between steps 2 and 3: stopped there, or a step ran after it.
    for (bool stepAfterClose : {false, true}) {
        SCOPED_TRACE(stepAfterClose);
        Fresh();
        Record();
        Pace();
        RunStep();
        RunStep();
        input->WindowClosing();
        State.Play.Running = false;
        if (stepAfterClose) RunStep();
        input->FinishRecord();
        EXPECT_EQ(Recorded(), stepAfterClose ? std::vector<std::string>{"3 close"}
                                             : std::vector<std::string>{"steps 2"});
    }
}

}  // namespace

// The callback keeps each action as text with the step it was stamped with. An action asked for
// outside a play is dropped and never recorded.
TEST_F(GameInputTest, APlayersActionWaitsForTheNextStepUnlessThePlayIsHeldAndIsRecorded) {
    Record();
    std::vector<std::string> acted;
    input->SetPlayerActions(
        [&acted](const InputEvent& e) { acted.push_back(FormatInputEvent(e)); });
    input->SetScript({{.Step = 1, .What = Kind::Rewind, .Code = 30}});
    input->Act({.What = Kind::SaveState, .Code = 1});
    EXPECT_TRUE(acted.empty()) << "no play, no action";
    Pace();
    RunStep();
    EXPECT_EQ(acted, std::vector<std::string>{"1 rewind 30"}) << "the script's at its step";
    input->Act({.What = Kind::SaveState, .Code = 4});
    EXPECT_EQ(acted.size(), 1u) << "a running play takes it at its next step";
    State.Play.Paused = true;
    input->Act({.What = Kind::LoadState, .Code = 4});
    EXPECT_EQ(acted.back(), "2 load-state 4") << "paused: at once, before the next step";
    input->Act({.What = Kind::Rewind, .Code = 5}, true);
    EXPECT_EQ(acted.back(), "2 rewind 5");
    State.Play.Paused = false;
    // Save-state 4 was asked for before the pause but has waited until now. The record keeps the
    // order in which actions were carried out, so it comes after the load and the rewind.
    RunStep();
    EXPECT_EQ(acted.back(), "2 save-state 4");
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"1 rewind 30", "2 load-state 4", "2 rewind 5",
                                                    "2 save-state 4"}));
}

// Only 38 was pressed at the keyboard, while the restored state holds 37 and 38. The next step
// releases 37 as an ordinary recorded key-up; 38 stays held without a second key-down.
TEST_F(GameInputTest, KeysALoadedStateHoldsThatAreNotDownAreReleasedAtTheNextStep) {
    Record();
    input->SetLiveKeyboard(true);
    Pace();
    input->Feed({.What = Kind::KeyDown, .Code = 38});
    RunStep();
    input->RestoreHeldKeys({37, 38});
    EXPECT_TRUE(input->IsKeyHeld(37)) << "the state's keys are held as saved";
    RunStep();
    EXPECT_FALSE(input->IsKeyHeld(37)) << "37 is not down at the keyboard";
    EXPECT_TRUE(input->IsKeyHeld(38));
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"1 key-down 38", "2 key-up 37"}));
}
