// A runaway game: the instance cap, and memory that runs out inside an operation.
#include <gtest/gtest.h>

#include <new>

#include "state/GameState.h"
#include "state/Runaway.h"
#include "support/GameFixture.h"

namespace {

// Pushes a running game to two hard ends: one instance too many, and a std::bad_alloc inside an
// operation. SetUp adds a running game and one object with an empty image to the fixture's fresh
// state, so that AddInstance has something to make. Both tests do their work inside RunGuarded,
// then check the instance count, Play.Running and the dialog log.
class RunawayTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        State.Play.Running = true;
        auto object = std::make_unique<CObject>();
        object->Image = std::make_unique<CImage>();
        State.Loaded.TheObjects.Items.push_back(std::move(object));
    }
};

TEST_F(RunawayTest, TheInstanceAfterTheLastARoomHoldsEndsTheGame) {
    RunGuarded([] {
        for (int32_t i = 0; i < MaxInstances; ++i) AddInstance(1, 0, 0);
    });
    EXPECT_TRUE(State.Play.Running) << "a full room is no error yet";
    bool after = false;
    // RunGuarded returns normally, so only the flag can show that the lambda was left in the
    // middle of AddInstance.
    RunGuarded([&] {
        AddInstance(1, 0, 0);
        after = true;
    });
    EXPECT_FALSE(after) << "the operation is abandoned";
    EXPECT_EQ(State.Room.TheInstances.Count, MaxInstances);
    EXPECT_FALSE(State.Play.Running) << "the game was stopped";
    EXPECT_EQ(Dialogs->Log, std::vector<std::string>{
                                "fatal\tFATAL ERROR: The game made more than 1000000 instances "
                                "in one room: it ends here."});
}

TEST_F(RunawayTest, MemoryThatRunsOutFreesTheRoomAndEndsTheGame) {
    RunGuarded([] {
        for (int i = 0; i < 3; ++i) AddInstance(1, 0, 0);
        // Thrown by hand, so no real shortage is needed. The message counts the 3 instances made
        // above, although none is left when the test looks.
        throw std::bad_alloc();
    });
    EXPECT_EQ(State.Room.TheInstances.Count, 0);
    EXPECT_FALSE(State.Play.Running) << "the game was stopped";
    EXPECT_EQ(Dialogs->Log,
              std::vector<std::string>{"fatal\tFATAL ERROR: The player ran out of memory with 3 "
                                       "instances in the room: the game ends here."});
}

}  // namespace
