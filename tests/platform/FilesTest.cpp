// Files and folders, and the safe lookup of game files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/Files.h"
#include "support/EnvOverride.h"
#include "support/GameFixture.h"

namespace fs = std::filesystem;

namespace {

// Checks the file helpers against real folders on disk: existence, reading, listing, the standard
// data folders and the lookup of files that a game names. Most tests build their own temporary
// folder, fill it and compare what a helper returns. A failed read leaves the caller's string
// alone, a missing folder lists as empty, and a refused game path comes back as an empty string.
// The lookup tests at the end are the strictest: names match in any case and in two encodings, but
// must not lead out of the game's folder.
TEST(FilesTest, ExistenceAndCreation) {
    TempGameFolder dir;
    dir.Write("file", "x");
    EXPECT_TRUE(FileExists(dir.Folder() + "/file"));
    EXPECT_FALSE(FileExists(dir.Folder()));
    EXPECT_FALSE(FileExists(dir.Folder() + "/none"));
    EXPECT_TRUE(DirectoryExists(dir.Folder()));
    EXPECT_FALSE(DirectoryExists(dir.Folder() + "/file"));
    EXPECT_TRUE(CreateFolders(dir.Folder() + "/a/b/c"));
    EXPECT_TRUE(DirectoryExists(dir.Folder() + "/a/b/c"));
    EXPECT_FALSE(CreateFolders(dir.Folder() + "/file/sub"));
}

TEST(FilesTest, ReadWholeFileReadsAllOrNothing) {
    TempGameFolder dir;
    const std::string big(200 * 1024, 'x');  // more than one piece of the read
    dir.Write("big", big);
    dir.Write("empty", "");
    fs::create_directory(dir.Folder() + "/folder");
    struct Case {
        const char* Name;
        // The largest size accepted, itself included: a file of exactly this many bytes is read,
        // and one byte more makes the whole read fail.
        size_t Limit;
        bool Read;
        std::string Bytes;
    };
    const size_t all = big.size();
    const Case cases[] = {
        {"big", all, true, big},         {"big", all - 1, false, "kept"}, {"empty", 0, true, ""},
        {"missing", all, false, "kept"}, {"folder", all, false, "kept"},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that a failed read can be seen to leave it untouched, while the
        // empty file must clear it.
        std::string bytes = "kept";
        EXPECT_EQ(ReadWholeFile(dir.Folder() + "/" + c.Name, bytes, c.Limit), c.Read) << c.Name;
        EXPECT_EQ(bytes, c.Bytes) << c.Name;
    }
}

TEST(FilesTest, ReadWholeFileReadsAPipeToItsEnd) {
    TempGameFolder dir;
    const std::string fifo = dir.Folder() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string text(100 * 1024, 'p');
    // Opening a pipe for writing waits until someone opens it for reading, and a pipe usually
    // holds less than these 100 KiB. Writing on the same thread would therefore block for good.
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << text; });
    std::string bytes;
    // EXPECT and not ASSERT: leaving the test here would destroy a thread not yet joined, which
    // ends the whole program.
    EXPECT_TRUE(ReadWholeFile(fifo, bytes));
    writer.join();
    EXPECT_EQ(bytes, text);
    EXPECT_FALSE(IsRegularFile(fifo));
}

TEST(FilesTest, ListSubFoldersSortsIgnoringCase) {
    TempGameFolder dir;
    for (const char* name : {"Beta", "alpha", ".hidden", "Gamma", "b"})
        fs::create_directory(dir.Folder() + "/" + name);
    dir.Write("afile", "");
    // A link to a folder is listed like a folder, under its own name. The plain file and the name
    // with a leading dot are left out.
    fs::create_directory_symlink(dir.Folder() + "/alpha", dir.Folder() + "/Delta");
    // Sorting by bytes would put the capitals first: Beta, Delta, Gamma, alpha, b.
    EXPECT_EQ(ListSubFolders(dir.Folder()),
              (std::vector<std::string>{"alpha", "b", "Beta", "Delta", "Gamma"}));
    EXPECT_TRUE(ListSubFolders(dir.Folder() + "/none").empty());
}

TEST(FilesTest, ExecutableFolderHoldsTheRunningProgram) {
    std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(fs::exists(fs::read_symlink("/proc/self/exe")));
    // parent_path gives no final slash, whereas ExecutableFolder promises one, so it is added for
    // the comparison.
    EXPECT_EQ(fs::read_symlink("/proc/self/exe").parent_path().string() + "/", folder);
}

TEST(FilesTest, DataFoldersOfAnInstalledPlayerAndOfTheUser) {
    // The first parent_path only removes the final slash, and the second goes up a folder:
    // /usr/bin/ becomes /usr/bin and then /usr.
    EXPECT_EQ(InstalledGamesFolder(),
              fs::path(ExecutableFolder()).parent_path().parent_path().string() +
                  "/share/games/kessary/Games/");
    struct Case {
        // No value stands for an unset variable, which is a different case from one set to an
        // empty string; both must fall back to the folder under HOME.
        std::optional<std::string> DataHome, Home;
        const char* Expected;
    };
    const Case cases[] = {
        {"/data", "/home/u", "/data/kessary/"},
        {"/data/", "/home/u", "/data/kessary/"},
        {"/", "/home/u", "/kessary/"},
        {std::nullopt, "/home/u", "/home/u/.local/share/kessary/"},
        {"", "/home/u", "/home/u/.local/share/kessary/"},
        // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
        {"data", "/home/u", "/home/u/.local/share/kessary/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DataHome.value_or("(unset)"));
        // Both overrides must be alive when UserDataFolder is called, since the folder is worked
        // out from the environment.
        EnvOverride dataHome("XDG_DATA_HOME", c.DataHome);
        EnvOverride home("HOME", c.Home);
        EXPECT_EQ(UserDataFolder(), c.Expected);
    }
}

TEST(FilesTest, WritableFolders) {
    TempGameFolder dir;
    dir.Write("file", "x");
    EXPECT_TRUE(IsWritableFolder(dir.Folder()));
    EXPECT_FALSE(IsWritableFolder(dir.Folder() + "/file"));
    EXPECT_FALSE(IsWritableFolder(dir.Folder() + "/none"));
    // Root may write anywhere.
    if (geteuid() != 0) {
        // The folder can still be read and entered, so only the missing write permission can make
        // the answer false.
        fs::permissions(dir.Folder(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(IsWritableFolder(dir.Folder()));
        // Entries can be removed only from a folder that is writable, so the permission is given
        // back before the temporary folder is cleared away.
        fs::permissions(dir.Folder(), fs::perms::owner_all);
    }
}

TEST(FilesTest, LowerExtensionIsThatOfTheFileName) {
    // Only a dot after the last slash or backslash counts, so g.x as a folder gives nothing. A
    // name that starts with its only dot is all extension, unlike in std::filesystem, where
    // .hidden has none.
    const std::pair<const char*, const char*> cases[] = {
        {"/g/tune.MID", ".mid"},   {"/g/tune.midi", ".midi"},
        {"/g/a.b.Gif", ".gif"},    {"/g.x/noext", ""},
        {"g.x\\noext", ""},        {"/g/trailing.", "."},
        {"/g/.hidden", ".hidden"}, {"", ""},
    };
    for (const auto& [path, extension] : cases) EXPECT_EQ(LowerExtension(path), extension) << path;
}

TEST(FilesTest, GameFilePathStaysInTheFolderAndIgnoresCase) {
    TempGameFolder dir;
    dir.Write("Back.BMP", "b");
    dir.Write("Sub/Sound.WAV", "s");
    // Lands beside the game's folder, not in it: this is the file that the names below try to
    // reach.
    dir.Write("../secret", "s");
    fs::create_symlink(dir.Games() + "secret", dir.Folder() + "/out");
    // This link leads above the game's folder, so a path through it can end on either side:
    // up/secret is outside and refused, while up/Game/Back.BMP comes back inside and is accepted.
    fs::create_directory_symlink(dir.Games(), dir.Folder() + "/up");
    fs::create_symlink(dir.Folder() + "/Back.BMP", dir.Folder() + "/in");
    const std::string f = dir.Folder() + "/";
    // A missing file is no refusal: the parts that exist take their spelling from the disk and the
    // rest stays as asked, so sub\x.wav gives Sub/x.wav. Sub/../Back.BMP is refused although it
    // would end inside. The last name is built with its length of 10, as a plain literal would end
    // at the zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"Back.BMP", f + "Back.BMP"},
        {"back.bmp", f + "Back.BMP"},
        {"./BACK.bmp", f + "Back.BMP"},
        {"sub\\sound.wav", f + "Sub/Sound.WAV"},
        {"SUB/Sound.WAV", f + "Sub/Sound.WAV"},
        {"missing.wav", f + "missing.wav"},
        {"nosuch\\x.wav", f + "nosuch/x.wav"},
        {"sub\\x.wav", f + "Sub/x.wav"},
        {"", f},
        {"in", f + "in"},
        {"../secret", ""},
        {"..\\secret", ""},
        {"Sub/../Back.BMP", ""},
        {"/etc/passwd", ""},
        {"\\etc\\passwd", ""},
        {"out", ""},
        {"up/secret", ""},
        {"UP/Game/Back.BMP", f + "up/Game/Back.BMP"},  // resolves inside
        {std::string("Back.BMP\0x", 10), ""},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GameFilePath(dir.Folder(), name), expected);
    }
}

// Game files name themselves in Windows-1252; the disk holds those bytes, or the UTF-8 form
// an unpacking tool made of them, in any case. The exact bytes win over every other form.
TEST(FilesTest, GameFilePathFindsWindows1252NamesInBothForms) {
    const std::string ae = "\xe4", aeUtf8 = "\xc3\xa4", AeUtf8 = "\xc3\x84";
    // Literals are split after an escape where the next letter is a hex digit: the c of ck.wav
    // would otherwise be read as part of \xfc. In the byte order case neither entry matches except
    // by case, and B (0x42) sorts before b (0x62).
    const struct {
        const char* name;
        std::vector<std::string> disk;  // the folder's entries
        std::string wanted;             // as the game's file names it
        std::string found;              // "" when none matches
    } cases[] = {
        {"same bytes",
         {"Gl\xfc"
          "ck.wav"},
         "Gl\xfc"
         "ck.wav",
         "Gl\xfc"
         "ck.wav"},
        {"UTF-8 on disk",
         {"Gl\xc3\xbc"
          "ck.wav"},
         "Gl\xfc"
         "ck.wav",
         "Gl\xc3\xbc"
         "ck.wav"},
        {"UTF-8, another case",
         {"GL\xc3\x9c"
          "CK.WAV"},
         "gl\xfc"
         "ck.wav",
         "GL\xc3\x9c"
         "CK.WAV"},
        {"same bytes, another case",
         {"GL\xdc"
          "CK.WAV"},
         "gl\xfc"
         "ck.wav",
         "GL\xdc"
         "CK.WAV"},
        {"exact bytes beat UTF-8", {"b" + aeUtf8, "b" + ae}, "b" + ae, "b" + ae},
        {"UTF-8 beats another case", {"B" + ae, "b" + aeUtf8}, "b" + ae, "b" + aeUtf8},
        {"first in byte order of several cases", {"b" + AeUtf8, "B" + ae}, "b" + ae, "B" + ae},
        {"another letter is no match", {"b\xf6"}, "b" + ae, ""},
        {"ASCII as ever", {"Back.BMP"}, "back.bmp", "Back.BMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, as entries left from an earlier one could match as well.
        TempGameFolder dir;
        for (const std::string& entry : c.disk) dir.Write(entry, "x");
        const std::string f = dir.Folder() + "/";
        // Without a match the wanted name comes back with its bytes unchanged, as for any missing
        // file.
        EXPECT_EQ(GameFilePath(dir.Folder(), c.wanted), f + (c.found.empty() ? c.wanted : c.found));
    }
    // Each part of a path is looked up so, folders too.
    TempGameFolder dir;
    dir.Write(
        "Kl\xc3\xa4nge/Gl\xfc"
        "ck.wav",
        "x");
    // Folder and file each differ from the disk in both case and encoding, and the separator is a
    // backslash, so the whole path matches only if every part is looked up by itself.
    EXPECT_EQ(GameFilePath(dir.Folder(),
                           "KL\xc4NGE\\gl\xfc"
                           "ck.WAV"),
              dir.Folder() +
                  "/Kl\xc3\xa4nge/Gl\xfc"
                  "ck.wav");
}

}  // namespace
