// A game controller as keys: the bindings and their settings, the key events of the pad's
// changes and the chord's player actions; and the demo played with the pad, recorded and
// replayed.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

#include "input/GameInput.h"
#include "input/JoystickUse.h"
#include "input/PadKeys.h"
#include "input/PlayRecord.h"
#include "platform/SdlJoystick.h"
#include "runtime/GameLifecycle.h"
#include "runtime/StepPhases.h"
#include "state/GameLoader.h"
#include "state/GameState.h"
#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/QtApp.h"
#include "support/VirtualPad.h"

namespace {

using Kind = InputEvent::Kind;
using P = PadControl;

// Held({}) is a connected pad with nothing pressed. That differs from PadState{}, which the tests
// use for a pad that is not there.
PadState Held(std::initializer_list<PadControl> controls) {
    PadState s;
    s.Connected = true;
    for (PadControl c : controls) s.Hold(c);
    return s;
}

// The events as text, "down 38", "up 38".
std::vector<std::string> Keys(const PadOutput& out) {
    // Whatever is not a KeyDown is written as "up", so this suits key events only. Actions are
    // left out and have to be checked apart.
    std::vector<std::string> keys;
    for (const InputEvent& e : out.Keys)
        keys.push_back((e.What == Kind::KeyDown ? "down " : "up ") + std::to_string(e.Code));
    return keys;
}

using Strings = std::vector<std::string>;

// The table follows the order of PadControl: the four directions, a, b, x, y, back, start, with 0
// for no key. GivesKeys is told whether the game reads the joystick. By default the pad gives keys
// only when it does not; On and Off ignore the answer.
TEST(PadBindings, DefaultsAndWhenThePadGivesKeys) {
    const PadBindings b;
    const int32_t keys[PadControlCount] = {38, 40, 37, 39, 32, 13, 0, 0, 112, 13};
    for (int c = 0; c < PadControlCount; ++c)
        EXPECT_EQ(b.Key[c], keys[c]) << PadControlName(static_cast<PadControl>(c));
    EXPECT_TRUE(b.GivesKeys(false));
    EXPECT_FALSE(b.GivesKeys(true));
    PadBindings on, off;
    on.Mode = PadKeysMode::On;
    off.Mode = PadKeysMode::Off;
    EXPECT_TRUE(on.GivesKeys(true));
    EXPECT_FALSE(off.GivesKeys(false));
}

TEST(PadBindings, SettingsTextChangesBindingsAndNamesWhatItCannotUse) {
    PadBindings b;
    const Strings problems = ParsePadBindings(
        "# the pad\n"
        "pad-a = 90\n"
        "  PAD-X=88  \n"
        "pad-back = 0\n"
        "\n"
        "; other settings are not the pad's\n"
        "volume = 40\n"
        "pad-keys = On\n"
        "pad-y = 256\n"
        "pad-b = -1\n"
        "pad-start = 1e2\n"
        "pad-turbo = 1\n"
        "pad-keys = sometimes\n"
        "pad-up 38\n",
        b);
    EXPECT_EQ(b.KeyOf(P::A), 90);
    EXPECT_EQ(b.KeyOf(P::X), 88);
    EXPECT_EQ(b.KeyOf(P::Back), 0);
    // The later "pad-keys = sometimes" is reported but does not undo the On set before it.
    EXPECT_EQ(b.Mode, PadKeysMode::On);
    EXPECT_EQ(b.KeyOf(P::Y), 0) << "a line that cannot be used changes nothing";
    EXPECT_EQ(b.KeyOf(P::B), 13);
    EXPECT_EQ(b.KeyOf(P::Start), 13);
    EXPECT_EQ(problems, (Strings{
                            "line 9: pad-y: \"256\" is no key code (0 for none, up to 255)",
                            "line 10: pad-b: \"-1\" is no key code (0 for none, up to 255)",
                            "line 11: pad-start: \"1e2\" is no key code (0 for none, up to 255)",
                            "line 12: pad-turbo: there is no such pad setting",
                            "line 13: pad-keys: \"sometimes\" is none of auto, on, off",
                            "line 14: no \"=\"",
                        }));
}

// Change compares each reading with the one before and gives only the differences, so the rows
// build on each other and their order matters. Back and Start may begin the chord, so they give
// nothing while held and a down and up together when let go. That is why Enter goes up with B
// although Start is still held. The time stays 0, which keeps key repeat out of the results.
TEST(PadKeys, ControlsGoDownAndUpAsKeys) {
    PadKeys pad(PadBindings{}, true);
    struct Step {
        PadState state;
        Strings keys;
    };
    const Step steps[] = {
        {Held({}), {}},
        {Held({P::Right}), {"down 39"}},
        {Held({P::Right, P::A}), {"down 32"}},
        {Held({P::A}), {"up 39"}},
        {Held({P::B}), {"up 32", "down 13"}},
        {Held({P::B, P::X}), {}},  // X is bound to nothing by default
        // B and Start are both Enter: it is up when the last of them is.
        {Held({P::B, P::Start}), {}},
        {Held({P::Start}), {"up 13"}},
        {Held({}), {"down 13", "up 13"}},  // Start alone is a tap, when let go
        {Held({P::Back}), {}},
        {Held({}), {"down 112", "up 112"}},
    };
    for (const Step& s : steps) EXPECT_EQ(Keys(pad.Change(s.state, 0)), s.keys);
}

// The first repeat comes 500 after the press, at 1500 and not at 1499, and the next one 33 later,
// at 1533. Pressing Up at 1540 takes the repeat over from Left. When Up is let go at 2100 Left is
// still held, but it does not start repeating again.
TEST(PadKeys, AHeldKeyRepeatsAsAKeyboardsDoes) {
    PadKeys pad(PadBindings{}, true);
    EXPECT_EQ(Keys(pad.Change(Held({P::Left}), 1000)), Strings{"down 37"});
    EXPECT_EQ(Keys(pad.Change(Held({P::Left}), 1499)), Strings{});
    EXPECT_EQ(Keys(pad.Change(Held({P::Left}), 1500)), Strings{"down 37"});
    EXPECT_EQ(Keys(pad.Change(Held({P::Left}), 1520)), Strings{});
    EXPECT_EQ(Keys(pad.Change(Held({P::Left}), 1533)), Strings{"down 37"});
    // Only the last key pressed repeats, as on a keyboard.
    EXPECT_EQ(Keys(pad.Change(Held({P::Left, P::Up}), 1540)), Strings{"down 38"});
    EXPECT_EQ(Keys(pad.Change(Held({P::Left}), 2100)), Strings{"up 38"});
}

// Back and Start held together turn the four face buttons into actions. The same pad object is
// used throughout, so each part starts from the state the one before left behind.
TEST(PadKeys, TheChordGivesPlayerActionsAndNoKeys) {
    PadKeys pad(PadBindings{}, true);
    EXPECT_TRUE(pad.Change(Held({P::Back}), 0).Keys.empty());
    EXPECT_TRUE(pad.Change(Held({P::Back, P::Start}), 0).Keys.empty());
    const struct {
        PadControl button;
        SessionAction action;
    } chords[] = {{P::A, SessionAction::Pause},
                  {P::X, SessionAction::SaveState},
                  {P::Y, SessionAction::LoadState},
                  {P::B, SessionAction::Rewind}};
    for (const auto& c : chords) {
        const PadOutput out = pad.Change(Held({P::Back, P::Start, c.button}), 0);
        EXPECT_TRUE(out.Keys.empty()) << PadControlName(c.button);
        EXPECT_EQ(out.Actions, std::vector<SessionAction>{c.action});
        EXPECT_TRUE(pad.Change(Held({P::Back, P::Start}), 0).Keys.empty())
            << "a button taken by the chord has no key to let go";
    }
    EXPECT_EQ(Keys(pad.Change(Held({P::Back, P::Start, P::Left}), 0)), Strings{"down 37"})
        << "directions stay the game's";
    // Back and Left are let go while Start stays down. Only Left had pressed a key, so only 37
    // goes up.
    EXPECT_EQ(Keys(pad.Change(Held({P::Start}), 0)), Strings{"up 37"});
    EXPECT_EQ(Keys(pad.Change(Held({}), 0)), Strings{}) << "no tap after a chord";
    // All at once in one reading is the chord too.
    EXPECT_EQ(pad.Change(Held({P::Back, P::Start, P::A}), 0).Actions,
              std::vector<SessionAction>{SessionAction::Pause});

    // With false as its second argument the pad gives no keys, yet it still has to follow the
    // buttons to see the chord.
    PadKeys joystick(PadBindings{}, false);
    EXPECT_TRUE(joystick.Change(Held({P::A, P::Right}), 0).Keys.empty());
    EXPECT_EQ(joystick.Change(Held({P::Back, P::Start, P::Y}), 0).Actions,
              std::vector<SessionAction>{SessionAction::LoadState})
        << "a pad that is joystick 1 has the chord too";
    EXPECT_TRUE(joystick.Change(Held({}), 0).Keys.empty());
}

// A reading that is not connected counts as letting go of everything. Down and A release 40 and
// 32, while Back's waiting tap is thrown away, so no F1 appears. The next connected reading starts
// afresh and presses Down again.
TEST(PadKeys, APadPulledOutLetsGoOfEveryKey) {
    PadKeys pad(PadBindings{}, true);
    pad.Change(Held({P::Down, P::A, P::Back}), 0);
    EXPECT_EQ(Keys(pad.Change(PadState{}, 0)), (Strings{"up 40", "up 32"}))
        << "Back held then is no tap";
    EXPECT_EQ(Keys(pad.Change(Held({P::Down}), 0)), Strings{"down 40"}) << "plugged in again";
}

// The bundled demo played with a virtual pad through the key mapping, the way the window
// feeds it: A starts, the D-pad walks the lantern; its record plays the same game again.
class PadPlaysTheDemo : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        EnsureQtApplication();  // the demo draws text
        std::filesystem::copy(std::filesystem::path(KESSARY_SOURCE_DIR) / "Games" / "LanternGarden",
                              Game.Folder(), std::filesystem::copy_options::recursive);
        // Neither file may come along from the source folder, or the play would depend on what was
        // left there. Removing a file that does not exist is no error.
        std::filesystem::remove(Game.Folder() + "/iodata");
        std::filesystem::remove(Game.Folder() + "/scores");
    }
    // Used for both the play and its replay, which must begin alike: fresh state, the game loaded
    // again and no seed from the clock. The new GameInput has no recorder, so the replay does not
    // write to the record. Neither steps nor positions is reset here.
    void Start() {
        FreshGameState();
        State.Play.SeedFromClock = false;
        UseFolder();
        LoadGame();
        input = std::make_unique<GameInput>([] { State.Play.Running = false; });
        hooks = input->Hooks();
        State.Play.Running = true;
        GameStart();
    }
    // One step as the run thread hands it over; before it the pad was read (as the window's
    // timer does) and its keys fed.
    void RunStep(PadKeys* pad, const PadState& state) {
        // Each step counts as 50 on the pad's clock. A held direction therefore repeats from the
        // tenth step after its press and at every step after that. Feeding comes before BeforeStep
        // so that the keys reach this same step.
        if (pad)
            for (const InputEvent& e : pad->Change(state, 50 * steps).Keys) input->Feed(e);
        hooks.BeforeStep();
        DoStep();
        hooks.AfterStep();
        ++steps;
        // The room changes between steps, and the position is noted after it, so a step that
        // leaves a room records the lantern in the new one.
        if (State.Room.NextRoom > 0) RoomChange();
        positions.push_back(std::to_string(Lantern().X) + "," + std::to_string(Lantern().Y));
    }
    // The first instance of the lantern spirit's object.
    CInstance& Lantern() {
        // Instances are numbered from 1.
        for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i) {
            CInstance& inst = State.Room.TheInstances.Get(i);
            if (State.Loaded.TheObjects.Get(inst.ObjectNumber).Name == "lantern") return inst;
        }
        // A room without a lantern falls back to its first instance, so positions still gets one
        // entry for each step. The room needs at least one instance for this.
        return State.Room.TheInstances.Get(1);
    }

    std::unique_ptr<GameInput> input;
    StepHooks hooks;
    int steps = 0;
    // One "x,y" entry for each step, compared as a whole, so a replay that strays and comes back
    // still fails.
    std::vector<std::string> positions;
};

// Readings from a virtual pad become keys, the keys drive the demo and the recorder writes them
// down. The record alone then has to bring the lantern to the same place at each step.
TEST_F(PadPlaysTheDemo, StartsWalksAndItsRecordReplaysExactly) {
    Start();
    // The demo reads the joystick: it gets keys from the pad as the setting pad-keys = on gives.
    PadBindings bindings;
    bindings.Mode = PadKeysMode::On;
    PadKeys pad(bindings, bindings.GivesKeys(GameReadsJoystick()));
    SdlJoystick joystick;
    joystick.SetPadGivesKeys(true);
    VirtualPad virtualPad;
    ASSERT_TRUE(virtualPad.Error().empty()) << virtualPad.Error();
    if (virtualPad.Index() != 0) GTEST_SKIP() << "a real joystick is joystick 1 here";

    const std::string record = Game.Games() + "record";
    auto recorder = std::make_unique<PlayRecorder>(record);
    recorder->Seed(1);
    input->SetRecorder(recorder.get());
    const int32_t title = State.Room.CurrentRoom;
    // A is down for the second reading only, so Space goes down at step 2 and up at step 3.
    for (int i = 0; i < 4; ++i) {
        virtualPad.Set(VirtualPad::A, i == 1);
        RunStep(&pad, joystick.ReadPad());
    }
    ASSERT_NE(State.Room.CurrentRoom, title) << "A (Space) started the game";
    const double startX = Lantern().X;
    virtualPad.Hat(SDL_HAT_RIGHT);
    for (int i = 0; i < 30; ++i) RunStep(&pad, joystick.ReadPad());
    // The hat is still held to the right here, so it is PadKeys that must release key 39 when the
    // pad disappears. Without that the lantern would walk on through the last ten steps.
    virtualPad.Unplug();
    for (int i = 0; i < 10; ++i) RunStep(&pad, joystick.ReadPad());
    EXPECT_GT(Lantern().X, startX) << "the D-pad (the right arrow) walked the lantern";
    EXPECT_FALSE(input->IsKeyHeld(39)) << "pulled out, the right arrow is up";
    const double stoppedX = Lantern().X;
    // The record ends with the number of steps run, 4 + 30 + 10 = 44.
    recorder->Steps(steps);
    // Destroying the recorder ends the writing before the file is read. The input still has the
    // bare pointer, so no step may run until Start has built a new GameInput.
    recorder.reset();
    const std::string text = ReadFile(record);
    EXPECT_NE(text.find(" key-down 32\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" key-up 39\n"), std::string::npos) << text;
    const std::vector<std::string> played = positions;

    // The same play again from the record alone, without the pad.
    PlayRecord replay;
    int errorLine = 0;
    ASSERT_TRUE(ParsePlayRecord(ReadFile(record), replay, errorLine)) << errorLine;
    Start();
    input->SetScript(replay.Events);
    // Replaying shuts out window input, leaving the recorded events as the only ones.
    input->SetReplaying(true);
    positions.clear();
    // A null pad skips the key mapping altogether, and its clock with it, so it does not matter
    // that steps goes on counting from the first play.
    for (int i = 0; i < static_cast<int>(played.size()); ++i) RunStep(nullptr, PadState{});
    EXPECT_EQ(positions, played);
    EXPECT_EQ(Lantern().X, stoppedX);
}

}  // namespace

namespace {

// Codes are shown by key name, so 90 reads as Z and 0 as nothing. Code 187 has no name here and
// falls back to its number. The heading follows the mode, and finding it at position 0 makes sure
// the text starts with it.
TEST(PadKeys, TheBindingsAreSaidAsThePlayerReadsThem) {
    PadBindings bindings;
    EXPECT_EQ(PadBindingsText(bindings),
              "  A pad gives keys for games that do not read the joystick:\n"
              "  up: Up, down: Down, left: Left, right: Right\n"
              "  a: Space, b: Enter, x: nothing, y: nothing, back: F1, start: Enter\n");
    std::string problem;
    ASSERT_TRUE(ApplyPadSetting(bindings, "pad-keys", "on", problem));
    ASSERT_TRUE(ApplyPadSetting(bindings, "pad-x", "90", problem));
    ASSERT_TRUE(ApplyPadSetting(bindings, "pad-y", "187", problem));
    const std::string text = PadBindingsText(bindings);
    EXPECT_EQ(text.find("  A pad gives keys for every game:\n"), 0u) << text;
    EXPECT_NE(text.find("x: Z, y: key 187"), std::string::npos) << text;
}

}  // namespace
