// State files: a play written and read back is the same play, byte for byte; the game's
// fingerprint follows its definition files and nothing else.
#include <gtest/gtest.h>

#include "runtime/GameLifecycle.h"
#include "session/Snapshot.h"
#include "session/StateFile.h"
#include "state/GameLoader.h"
#include "state/GameState.h"
#include "support/GameFixture.h"
#include "support/QtApp.h"

namespace {

// Saves a running play to bytes, disturbs it and checks that it comes back, that damaged snapshots
// are refused, and which files count towards the fingerprint. SetUp writes a small game, loads it
// and starts its room, in that order, because each step uses the result of the one before.
// EncodeSnapshot then turns State into bytes and PackState joins them to the fingerprint;
// UnpackState goes the other way, and ApplySnapshot puts the result into State.
class StateFile : public GameFixture {
protected:
    void SetUp() override {
        EnsureQtApplication();
        GameFixture::SetUp();
        FreshGameState();
        UseFolder();
        Game.Write("objects",
                   "version 1.4\n1\nball\n0 1\n3\n1\n811 -1 0\n"
                   "{global.n := global.n + 1#x := x + random(3)}\n\n1\n-1\n\n");
        Game.Write("rooms", "1\nField\n0\n\n0\n0\n20\n\n4 4\n8\n2\n0 0 1\n2 1 1\n\n");
        Game.Write("sounds", "0\n");
        LoadGame();
        RoomStart(1);
    }
};

TEST_F(StateFile, APlayReadBackIsTheSamePlay) {
    State.Play.TheGlobals->SetValue("n", RValue{kindNumber, 7, ""});
    State.Play.Score = 42;
    State.Room.TheInstances.Get(2).Variables.SetValue("name", RValue{kindText, 0, "Ann"});
    State.Stored.StoredKeys = {3};
    State.Stored.StoredValues = {RValue{kindText, 0, "garden"}};
    State.Stored.StoredCount = 1;
    // Moves the random generator on from its start, so its position has to be saved and not merely
    // a seed.
    State.Play.Random.discard(11);
    State.Room.RoomBitmap->SetPixel(1, 2, 0x123456);
    const std::string before = EncodeSnapshot({37, 39});
    const std::string file = PackState(before, GameFingerprint());

    // Everything changed here differs from the saved play, so a value that was not restored cannot
    // pass by being left over.
    State.Play.Score = 0;
    State.Play.Random.seed(5);
    State.Room.TheInstances.Clear();
    State.Room.RoomBitmap->SetPixel(1, 2, 0);
    Snapshot s;
    std::string why;
    ASSERT_TRUE(UnpackState(file, GameFingerprint(), s, why)) << why;
    EXPECT_EQ(s.HeldKeys, (std::set<int32_t>{37, 39}));
    ApplySnapshot(s);
    // Encoding again compares the whole state at once, including parts not checked one by one
    // below.
    EXPECT_TRUE(EncodeSnapshot({37, 39}) == before);
    EXPECT_EQ(State.Play.Score, 42);
    EXPECT_EQ(State.Room.TheInstances.Count, 2);
    // The restored instance must point at the loaded definition itself, not at a copy of it.
    EXPECT_EQ(State.Room.TheInstances.Get(1).ObjectDef, &State.Loaded.TheObjects.Get(1));
    EXPECT_EQ(State.Room.RoomBitmap->Pixel(1, 2), 0x123456u);
    ASSERT_FALSE(Host.Captions.empty());
    EXPECT_EQ(Host.Captions.back(), "Field") << "the window is given the caption again";
}

TEST_F(StateFile, ASnapshotThatNamesWhatTheGameLacksIsRefused) {
    const std::string good = EncodeSnapshot({});
    Snapshot s;
    ASSERT_TRUE(DecodeSnapshot(good, s));
    // The cuts leave nothing, a few bytes, half, and all but the last byte; each must fail instead
    // of giving a partly filled snapshot that passes as good.
    for (size_t cut : {size_t{0}, size_t{10}, good.size() / 2, good.size() - 1}) {
        Snapshot part;
        EXPECT_FALSE(DecodeSnapshot(good.substr(0, cut), part)) << cut;
    }
    Snapshot extra;
    EXPECT_FALSE(DecodeSnapshot(good + "x", extra)) << "bytes after the snapshot";
    std::string noRoom = good;
    noRoom[0] = 9;  // the current room, which the game does not have
    Snapshot wrong;
    EXPECT_FALSE(DecodeSnapshot(noRoom, wrong));
}

TEST_F(StateFile, TheFingerprintFollowsTheDefinitionFilesOnly) {
    const std::string first = GameFingerprint();
    struct Case {
        std::string File, Bytes;
        bool Changes;
    };
    for (const Case& c :
         {Case{"iodata", "version 1.4\r\n0\r\n", false}, Case{"scores", "5 Ann\r\n", false},
          Case{"help.rtf", "{\\rtf1 x}", false}, Case{"image1.gif", "GIF89a", true},
          Case{"image1.bmp", "BM", true}, Case{"sounds", "0\r\n\r\n", true}}) {
        SCOPED_TRACE(c.File);
        // Taken anew for each case, because the files written by earlier cases stay in the folder.
        const std::string before = GameFingerprint();
        Game.Write(c.File, c.Bytes, true);
        EXPECT_EQ(GameFingerprint() != before, c.Changes);
    }
    EXPECT_NE(GameFingerprint(), first);
}

}  // namespace
