// Replacing a file all or nothing: every failing step keeps the old file and leaves no
// temporary; what is in the way is refused; links and permissions are kept.
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/Permissions.h"

namespace fs = std::filesystem;

namespace {

// Runs ReplaceFile on real files in a temporary folder and checks the outcome, the reason in
// words, the bytes and the names left behind. InjectWriteFault makes a chosen step fail on its nth
// call, so a full disk or a broken device can be had on demand. Such faults are kept outside the
// fixture, which therefore clears them after each of its tests. The rename is the turning point: a
// failure up to it leaves the old bytes, a failure after it the new ones.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in folder, so that a leftover temporary shows.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory_iterator promises no order, so the names are sorted before they are compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicFileTest : public ::testing::Test {
protected:
    // This runs even when an ASSERT ends a test early, so a fault that never fired cannot reach
    // the next test.
    void TearDown() override { ClearWriteFaults(); }
    std::string Path(const std::string& name = "iodata") const { return Dir.Folder() + "/" + name; }
    TempGameFolder Dir;
};

TEST_F(AtomicFileTest, EveryFailingStepKeepsTheOldFileAndRemovesTheTemporary) {
    // Three pieces, so that a write other than the first can fail.
    const std::string bytes(2 * 1024 * 1024 + 5, 'n');
    struct Case {
        const char* name;
        WriteStep step;
        // Counted from 1. With 3 the first two pieces are already in the temporary when the error
        // comes.
        int nth;
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {"the first write, disk full", WriteStep::Write, 1, ENOSPC, "no space left on the device"},
        {"a later write, quota", WriteStep::Write, 3, EDQUOT, "the disk quota is used up"},
        {"the flush", WriteStep::Flush, 1, EIO, "the device reported an input/output error"},
        {"the sync", WriteStep::Sync, 1, EIO, "the device reported an input/output error"},
        {"the rename", WriteStep::Rename, 1, ENOSPC, "no space left on the device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the old bytes again, so one that goes wrong does not spoil the
        // next.
        WriteFile(Path(), "old\r\nbytes");
        ClearWriteFaults();
        InjectWriteFault(c.step, c.nth, c.error);
        const FileReplaced result = ReplaceFile(Path(), bytes);
        EXPECT_EQ(result.Result, FileReplaced::Outcome::Failed);
        EXPECT_EQ(result.Error, c.error);
        EXPECT_EQ(result.Reason, c.reason);
        EXPECT_EQ(ReadFile(Path()), "old\r\nbytes");
        EXPECT_EQ(Names(Dir.Folder()), std::vector<std::string>{"iodata"});
    }
}

TEST_F(AtomicFileTest, WritesTheWholeFileThroughShortWrites) {
    const std::string bytes(3 * 1024 * 1024, 'x');
    WriteFile(Path(), "old");
    // Here -1 is no errno value: the second write comes out short instead of failing, and
    // ReplaceFile has to go on with the rest until all 3 MiB are written.
    InjectWriteFault(WriteStep::Write, 2, -1);
    EXPECT_TRUE(ReplaceFile(Path(), bytes).Ok());
    EXPECT_EQ(ReadFile(Path()), bytes);
    EXPECT_EQ(Names(Dir.Folder()), std::vector<std::string>{"iodata"});
}

TEST_F(AtomicFileTest, AFolderThatCannotBeSyncedIsReportedAfterTheRename) {
    WriteFile(Path(), "old");
    InjectWriteFault(WriteStep::SyncFolder, 1, EIO);
    const FileReplaced result = ReplaceFile(Path(), "new");
    // Failed alone does not tell a caller that the old file is still there.
    EXPECT_EQ(result.Result, FileReplaced::Outcome::Failed);
    EXPECT_EQ(ReadFile(Path()), "new") << "the rename had been done";
}

TEST_F(AtomicFileTest, WhatIsNotAPlainFileIsRefusedAndLeftAlone) {
    fs::create_directory(Path());
    WriteFile(Path() + "/inside", "kept");
    FileReplaced result = ReplaceFile(Path(), "new");
    EXPECT_EQ(result.Result, FileReplaced::Outcome::Refused);
    EXPECT_EQ(result.Reason, "a folder of that name is in the way");
    EXPECT_EQ(ReadFile(Path() + "/inside"), "kept");

    // Opening a named pipe for writing can block until a reader comes, so it has to be recognised
    // before any such open.
    ASSERT_EQ(mkfifo(Path("scores").c_str(), 0644), 0);
    result = ReplaceFile(Path("scores"), "new");
    EXPECT_EQ(result.Result, FileReplaced::Outcome::Refused);
    EXPECT_EQ(result.Reason, "it is not a plain file");
    EXPECT_EQ(Names(Dir.Folder()), (std::vector<std::string>{"iodata", "scores"}));
}

TEST_F(AtomicFileTest, ALinkKeepsLeadingToTheNewFile) {
    fs::create_directory(Dir.Folder() + "/real");
    WriteFile(Dir.Folder() + "/real/iodata", "old");
    // The target is relative to the link's own folder, not to the working directory.
    fs::create_symlink("real/iodata", Path());
    ASSERT_TRUE(ReplaceFile(Path(), "new").Ok());
    // A rename onto the link itself would put a plain file in its place and leave real/iodata with
    // the old bytes.
    EXPECT_TRUE(fs::is_symlink(Path()));
    EXPECT_EQ(ReadFile(Dir.Folder() + "/real/iodata"), "new");
}

TEST_F(AtomicFileTest, TheOldFilesPermissionsCarryOverAndNewFilesFollowTheUmask) {
    WriteFile(Path(), "old");
    fs::permissions(Path(), fs::perms(0640));
    ASSERT_TRUE(ReplaceFile(Path(), "new").Ok());
    EXPECT_EQ(fs::status(Path()).permissions(), fs::perms(0640));

    // The umask belongs to the whole process, so the earlier one is put back after the write. With
    // 022 a new file gets 0666 less 022, which is 0644.
    const mode_t mask = umask(022);
    ASSERT_TRUE(ReplaceFile(Path("scores"), "new").Ok());
    umask(mask);
    EXPECT_EQ(fs::status(Path("scores")).permissions(), fs::perms(0644));
}

TEST_F(AtomicFileTest, AFolderThatMayNotBeWrittenIsNoAccess) {
    WriteFile(Path(), "old");
    // Only the folder loses its write permission, which is what creating or renaming a file in it
    // needs; iodata itself stays writable.
    fs::permissions(Dir.Folder(), fs::perms(0555));
    // Root is not held back by permission bits, so the call has to run without that privilege to
    // be refused.
    WithoutPermissionOverrides([&] {
        const FileReplaced result = ReplaceFile(Path(), "new");
        EXPECT_EQ(result.Result, FileReplaced::Outcome::NoAccess);
        EXPECT_EQ(result.Reason, "permission denied");
    });
    // Without write permission on the folder its entries could not be deleted later.
    fs::permissions(Dir.Folder(), fs::perms(0755));
    EXPECT_EQ(ReadFile(Path()), "old");
}

TEST(ErrorInWordsTest, UnlistedErrorsUseTheSystemsTextInLowerCase) {
    EXPECT_EQ(ErrorInWords(ENOSPC), "no space left on the device");
    EXPECT_EQ(ErrorInWords(EMFILE), "too many open files");
}

// A folder's name may be any bytes, not only UTF-8.
TEST_F(AtomicFileTest, ReplaceFileWritesWholeFilesAtAnyPath) {
    // The byte 0xfc never occurs in valid UTF-8, so a path converted through UTF-8 on the way
    // would fail or change.
    const std::string folder = Dir.Games() + "Spiel f\xfcr Kinder/";
    fs::create_directories(folder);
    const std::string path = folder + "iodata";
    ASSERT_TRUE(ReplaceFile(path, "first").Ok());
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFile(path, "second").Ok());
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no file is left beside it";
    // A missing folder is an error; ReplaceFile does not create it.
    EXPECT_FALSE(ReplaceFile(folder + "none/iodata", "x").Ok());
    fs::create_directory(folder + "taken");
    EXPECT_EQ(ReplaceFile(folder + "taken", "x").Result, FileReplaced::Outcome::Refused);
    // The two entries are iodata and taken, so neither failed call left a temporary.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

}  // namespace
