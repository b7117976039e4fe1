// The one-player-per-folder lock: held, busy, freed by the holder's death, refused files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/FolderLock.h"
#include "support/GameFixture.h"

namespace fs = std::filesystem;

namespace {

// A second process holding the lock, until it is killed.
class OtherHolder {
public:
    // The constructor does not return before the child has reported through the pipe or ended, so
    // a test never races the child's attempt to lock. If the pipe or the fork fails, Holding()
    // stays false.
    explicit OtherHolder(const std::string& folder) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            FolderLock lock(folder);
            char state = lock.Status() == FolderLock::State::Held ? 'h' : 'x';
            if (write(ready[1], &state, 1) != 1) _exit(1);
            // The child never leaves this loop, so the lock's destructor never runs: only the
            // death of the process can free the folder.
            for (;;) pause();
        }
        // With its own writing end still open, the parent would wait for ever on a child that died
        // before writing; closed, read returns 0 and holding_ stays false.
        close(ready[1]);
        char state = 0;
        if (pid_ > 0 && read(ready[0], &state, 1) == 1) holding_ = state == 'h';
        close(ready[0]);
    }
    ~OtherHolder() { Kill(); }
    bool Holding() const { return holding_; }
    void Kill() {
        // The guard matters twice: kill with -1 would signal every process this one may signal,
        // and the destructor calls Kill again after a test has done so.
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        // Waiting until the child is gone means its files are closed too, so a lock tried next
        // cannot still meet it.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool holding_ = false;
};

TEST(FolderLockTest, OneHolderAtATimeUntilItGoes) {
    TempGameFolder game;
    {
        FolderLock first(game.Folder());
        EXPECT_EQ(first.Status(), FolderLock::State::Held) << first.Error();
        EXPECT_TRUE(fs::is_regular_file(game.Folder() + "/.kessary-lock"));
        // Two locks of one process conflict too: each open of the file has its own.
        FolderLock second(game.Folder());
        EXPECT_EQ(second.Status(), FolderLock::State::Busy);
        EXPECT_EQ(second.Error(), "");
    }
    FolderLock again(game.Folder());
    EXPECT_EQ(again.Status(), FolderLock::State::Held) << "the lock file left behind is reused";
}

TEST(FolderLockTest, AnotherPlayerBlocksUntilItIsKilled) {
    TempGameFolder game;
    OtherHolder other(game.Folder());
    ASSERT_TRUE(other.Holding());
    // This lock is a temporary that dies at the end of the statement, so it cannot get in the way
    // of the attempt after Kill.
    EXPECT_EQ(FolderLock(game.Folder()).Status(), FolderLock::State::Busy);
    other.Kill();
    EXPECT_EQ(FolderLock(game.Folder()).Status(), FolderLock::State::Held)
        << "a killed holder never blocks";
}

TEST(FolderLockTest, RefusesWhatIsNoPlainFileWithoutTouchingIt) {
    struct Case {
        const char* name;
        void (*make)(const std::string& lockPath, const std::string& outside);
    };
    const Case cases[] = {
        {"no folder", [](const std::string& lock,
                         const std::string&) { fs::remove_all(fs::path(lock).parent_path()); }},
        {"a folder",
         [](const std::string& lock, const std::string&) { fs::create_directory(lock); }},
        {"a link out", [](const std::string& lock,
                          const std::string& outside) { fs::create_symlink(outside, lock); }},
        {"a pipe", [](const std::string& lock, const std::string&) { mkfifo(lock.c_str(), 0644); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempGameFolder game;
        // Nothing creates this file, so the link made to it dangles; an open that followed the
        // link and created its target would show up here.
        const std::string outside = game.Games() + "outside";
        const std::string lockPath = game.Folder() + "/" + FolderLock::FileName;
        c.make(lockPath, outside);
        FolderLock lock(game.Folder());
        EXPECT_EQ(lock.Status(), FolderLock::State::Failed);
        EXPECT_NE(lock.Error().find(lockPath), std::string::npos) << lock.Error();
        EXPECT_FALSE(fs::exists(outside)) << "nothing is created through a link";
    }
}

}  // namespace
