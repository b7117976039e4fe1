// Hostile game folders: broken copies of the demo game must never crash, hang or exhaust the
// player, nor make it touch anything outside the game folder; random token soups must never
// crash the scanner or the interpreter.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "lang/Tokens.h"
#include "script/Interpreter.h"
#include "state/GameState.h"
#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/ImageFiles.h"
#include "support/RunPlayer.h"
#include "support/ScriptRunner.h"
#include "support/TinyGames.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through the macro tested above, Clang through __has_feature. True
// here drops the address-space limit in RunCase and skips the tests that measure or limit memory.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested rather than joined to the #elif with &&, since a preprocessor without
// __has_feature could not parse the call.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Far above what the player needs for the demo (under 400 MB of address space), far below a
// picture the size of a 65535 x 65535 header: an allocation that size must be refused, not
// attempted. The sanitizer's shadow memory needs the whole address space, and it reports
// absurd allocations itself.
constexpr const char* kAddressSpaceLimit = "--as=1500000000";
// The limit holds for one player run, not for a whole test; a run that reaches it fails through
// TimedOut in ExpectSurvived.
constexpr int kTimeout_ms = 30000;

// Binary mode keeps CR LF pairs and picture bytes as given. The stream is a temporary, so the file
// is closed when the statement ends, before a player is started on it.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Splits at CR LF only; a lone LF stays inside its line. The result is never empty: "" gives one
// empty line, and "a\r\nb\r\n" gives "a", "b" and "", so JoinLines restores the text byte for
// byte.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // What follows the last line end is kept even when empty, or joining would lose the final CR
    // LF.
    lines.push_back(text.substr(start));
    return lines;
}

// Puts a line end between lines and none after the last, the exact inverse of SplitLines.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

// An index from 0 to count - 1. The count must be at least 1, as 0 - 1 wraps to the largest
// size_t. The standard fixes the engine's numbers but not how the distribution maps them, so a
// seed repeats its case only with the same standard library.
size_t Pick(std::mt19937& rng, size_t count) {
    return std::uniform_int_distribution<size_t>(0, count - 1)(rng);
}

// The mutations of one file's bytes.
std::string Truncate(const std::string& s, std::mt19937& rng) {
    // The + 1 makes both ends possible: 10 bytes can be cut to any length from 0 to 10, so the
    // file may come out empty or unchanged. It also keeps Pick's count above zero for an empty
    // file.
    return s.substr(0, Pick(rng, s.size() + 1));
}

// Takes its text by value to change it in place, which is why the mutation table wraps it in a
// lambda: its signature is not that of Mutation.
std::string ScrambleBytes(std::string s, std::mt19937& rng) {
    // Without this an empty file would ask Pick for an index among none.
    if (s.empty()) return s;
    const size_t count = 1 + Pick(rng, 8);
    // Positions may repeat and a byte may be replaced by itself, so the 1 to 8 rounds change at
    // most that many bytes.
    for (size_t i = 0; i < count; ++i) s[Pick(rng, s.size())] = static_cast<char>(Pick(rng, 256));
    return s;
}

// A line holding only integers is structure (counts, flags, kinds, cells), not script
// code, whose numbers may legitimately loop for as long as they say.
bool IsNumberLine(const std::string& line) {
    // A line needs at least one digit: "0 -1" is a number line, while "" and "-" are not. A
    // decimal point or a letter rules a line out, so of the iodata that RunCase writes only the
    // count line "3" qualifies.
    bool digit = false;
    for (char c : line) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != ' ' && c != '-')
            return false;
    }
    return digit;
}

// Collects the place of every number on the number lines first and then picks one, so each has the
// same chance however the lines are filled. A text without such lines comes back unchanged.
std::string ReplaceNumber(const std::string& s, std::mt19937& rng) {
    // Worker threads may get here together: the language initialises a local static once, and the
    // const list is only read afterwards.
    static const std::vector<std::string> hostile = {
        "2147483647", "-2147483648", "99999999999999", "-1", "0",   "65535",
        "1e9",        "x7FFFFFFF",   "$80000000",      "0x", "abc", "-",
        "3.5",        "100000"};
    std::vector<std::string> lines = SplitLines(s);
    std::vector<std::pair<size_t, size_t>> numbers;  // line, start of the number
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsNumberLine(lines[i])) continue;
        // A number starts at a character that is not a blank and has a blank or the line's start
        // before it, so a minus belongs to its number: "0 -1" gives the starts 0 and 2.
        for (size_t p = 0; p < lines[i].size(); ++p)
            if (lines[i][p] != ' ' && (p == 0 || lines[i][p - 1] == ' ')) numbers.push_back({i, p});
    }
    if (numbers.empty()) return s;
    auto [line, start] = numbers[Pick(rng, numbers.size())];
    // The number runs to the next blank, or to the end of the line for the last one. With start 2
    // in "0 -1", the replacement "65535" gives "0 65535".
    size_t end = lines[line].find(' ', start);
    if (end == std::string::npos) end = lines[line].size();
    lines[line].replace(start, end - start, hostile[Pick(rng, hostile.size())]);
    return JoinLines(lines);
}

// Repeats a block of 1 to 6 lines right after itself, 1 to 3 times, so that counts given elsewhere
// in the file no longer match what follows them.
std::string DuplicateLines(const std::string& s, std::mt19937& rng) {
    std::vector<std::string> lines = SplitLines(s);
    const size_t first = Pick(rng, lines.size());
    // The block is cut to the lines that remain: with 10 lines and first 8, at most 2 are taken.
    // SplitLines gives at least one line, so first is always valid.
    const size_t count = std::min(1 + Pick(rng, 6), lines.size() - first);
    // A separate copy is needed, as a vector may not insert a range of its own elements.
    std::vector<std::string> copy(lines.begin() + first, lines.begin() + first + count);
    const size_t times = 1 + Pick(rng, 3);
    // Every round inserts at the end of the original block, so 3 rounds leave the block standing 4
    // times in a row. The iterators are made anew each time, since an insert may move the vector's
    // storage.
    for (size_t t = 0; t < times; ++t)
        lines.insert(lines.begin() + first + count, copy.begin(), copy.end());
    return JoinLines(lines);
}

// A hand-made GIF: a logical screen with an optional global colour map of 2 colours and
// frames whose data is the one-pixel LZW stream "clear, 0, end" however large they claim
// to be.
struct RawGifFrame {
    int Left, Top, Width, Height;
};
// The sizes go into the headers unchecked and the data stays the same, so what a frame claims and
// what it holds can differ at will. An empty frame list gives a header followed directly by the
// closing byte.
std::string RawGif(int width, int height, bool colourMap, const std::vector<RawGifFrame>& frames) {
    // Low byte first, and only the low 16 bits are kept: 16 is written as 10 00 and 65535 as FF
    // FF, in hex.
    auto put16 = [](std::string& s, int v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    std::string s = "GIF89a";
    put16(s, width);
    put16(s, height);
    // The lengths are given because the strings hold zero bytes, at which a plain literal would
    // end.
    s += colourMap ? std::string("\x80\0\0", 3) : std::string("\0\0\0", 3);
    if (colourMap) s += std::string("\xFF\xFF\xFF\0\0\0", 6);
    for (const RawGifFrame& f : frames) {
        s += ',';
        put16(s, f.Left);
        put16(s, f.Top);
        put16(s, f.Width);
        put16(s, f.Height);
        s += std::string("\0\x02\x02\x44\x01\0", 6);
    }
    return s + ';';
}

// A BMP header with one 32-bit field replaced (offsets from the start of the file).
std::string PatchedBmp(std::string bytes, size_t offset, uint32_t value) {
    // Low byte first: 100000 is written as A0 86 01 00 in hex. The index is not checked, so offset
    // + 4 must lie within bytes. The text is a copy, which lets calls be nested to patch two
    // fields and leaves the shared pictures unchanged.
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}
constexpr size_t kBmpWidth = 18, kBmpHeight = 22, kBmpCompression = 30, kBmpColoursUsed = 46;
// Rows of a BMP are padded to 4 bytes: 2 pixels of 3 bytes take 6 and are padded to 8, so two rows
// need the 16 bytes given here.
const std::string kSmallBmp = BmpBytes(2, 2, 24, {}, std::string(16, '\x40'));
// Four pixels of one byte fill a row without padding. They are the palette indices 0, 1, 0, 1, so
// both colours are used when the colour count is patched.
const std::string kPalettedBmp =
    BmpBytes(4, 1, 8, {0xFFFFFF, 0x000000}, std::string("\0\1\0\1", 4));

// One hostile folder: the demo game copied into its own directory, then changed.
struct HostileCase {
    // Put in front of every failure message, so it has to tell the cases of one test apart.
    std::string Name;
    // Runs on a worker thread, after the loop that built the case has moved on. It must own what
    // it captures, touch only the folder it is given and let no exception out, as one leaving a
    // std::thread ends the whole test program.
    std::function<void(const fs::path& game)> Change;
    // A case that gives its own arguments replaces the whole list. The game folder is left out,
    // since RunCase appends it.
    std::vector<std::string> Args = {"--headless", "--fast", "--seed", "1", "--steps", "30"};
    std::vector<std::string> Expected = {};  // texts the player's output must hold
};

// Carries a run's result from the worker to the main thread, where the checks are made after all
// workers have ended.
struct Outcome {
    PlayerRun Run;
    // Empty when nothing changed; otherwise the first 300 characters of the listing made after the
    // run.
    std::string Strays;  // what changed beside the game folder
};

class HostileGame : public ::testing::Test {
protected:
    // Only copied from: every case changes and plays its own copy, so cases can run side by side.
    const fs::path demo = fs::path(KESSARY_SOURCE_DIR) / "Games" / "LanternGarden";

    // Runs every case, several at once, and checks that the player survived each.
    void Survive(const std::vector<HostileCase>& cases) {
        // Sized before the threads start, so each worker writes to its own element without a lock
        // and the storage never moves.
        std::vector<Outcome> outcomes(cases.size());
        std::atomic<size_t> next{0};
        auto worker = [&] {
            // The atomic increment hands each index to exactly one worker. A worker stops at the
            // first number past the end, so next finishes above the number of cases.
            for (size_t i; (i = next++) < cases.size();) outcomes[i] = RunCase(cases[i], i);
        };
        std::vector<std::thread> workers;
        // hardware_concurrency may be 0 when the count is unknown, and then no case would run
        // without the lower bound. The upper bound limits how many players and demo copies exist
        // at once.
        const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        for (unsigned t = 0; t < n; ++t) workers.emplace_back(worker);
        // All results must be in before they are read, and destroying a thread that was not joined
        // would end the program.
        for (std::thread& t : workers) t.join();
        // Checking in the order of the cases keeps the failure report the same whichever worker
        // finished first.
        for (size_t i = 0; i < cases.size(); ++i) {
            ExpectSurvived(cases[i].Name, outcomes[i]);
            for (const std::string& text : cases[i].Expected)
                EXPECT_NE(outcomes[i].Run.Out.find(text), std::string::npos)
                    << cases[i].Name << ": no \"" << text << "\" in\n"
                    << outcomes[i].Run.Out.substr(0, 2000);
        }
    }

    // Writes a bait beside the game folder that hostile names aim at.
    static void Bait(const fs::path& game) {
        // Real copies of the demo's picture and sound, so a player that followed a name out of the
        // folder would find something it can load. Call this before changing either file, and once
        // per case, as copy_file fails when the target exists.
        fs::copy_file(game / "sky.bmp", game.parent_path() / "bait.bmp");
        fs::copy_file(game / "pickup.wav", game.parent_path() / "bait.wav");
    }

    TempGameFolder temp;

private:
    Outcome RunCase(const HostileCase& c, size_t index) {
        // The index keeps cases that run at the same time in separate directories.
        const fs::path dir = fs::path(temp.Games()) / ("case" + std::to_string(index));
        // One level down, so that ".." from the game folder lands in this case's own directory,
        // where the bait lies and the listing is made. The folder's name matters too: one of the
        // escaping names goes out and back in through it.
        const fs::path game = dir / "LanternGarden";
        fs::create_directories(dir);
        fs::copy(demo, game, fs::copy_options::recursive);
        // As an earlier evening left it.
        WriteFile(game / "iodata",
                  "version 1.4\r\n3\r\n1 0  1.00000000000000E+0000\r\n"
                  "3 1 Meadow\r\n2 0  1.40000000000000E+0002\r\n");
        // Comes after the iodata is written, so that a mutation can work on that file as well.
        c.Change(game);
        // Listed after Change, or the bait files it makes would count as strays left by the
        // player.
        const std::string before = Listing(dir);
        std::vector<std::string> args = c.Args;
        args.push_back(game.string());
        Outcome o;
        // Without the limit the case still runs, and all of ExpectSurvived's checks still apply.
        if (kSanitized || !fs::exists("/usr/bin/prlimit")) {
            o.Run = RunPlayer(args, kTimeout_ms);
        } else {
            // prlimit takes its own option first, then the program to run and that program's
            // arguments; hence both go in front of the player's options.
            args.insert(args.begin(), {kAddressSpaceLimit, KESSARY_EXE});
            o.Run = RunPlayer(args, kTimeout_ms, "/usr/bin/prlimit");
        }
        const std::string after = Listing(dir);
        if (after != before) o.Strays = after.substr(0, 300);
        // Removed at once, so the disk holds only the copies of the cases now running.
        fs::remove_all(dir);
        return o;
    }

    // Uses EXPECT throughout, so one broken case does not hide the others.
    static void ExpectSurvived(const std::string& name, const Outcome& o) {
        const PlayerRun& run = o.Run;
        // Shortened for the messages only; the searches below go through the whole error output.
        const std::string err = run.Err.substr(0, 2000);
        EXPECT_FALSE(run.TimedOut) << name;
        // 3: a check that found problems.
        EXPECT_TRUE(run.ExitCode == 0 || run.ExitCode == 1 || run.ExitCode == 3)
            << name << ": exit " << run.ExitCode << "\n"
            << err;
        // A refusal is accepted only when the player says something about it.
        if (run.ExitCode == 1) {
            EXPECT_FALSE(run.Err.empty()) << name << ": exit 1 says nothing";
        }
        // The exit code is not enough: undefined-behaviour reports by default let the program go
        // on to an ordinary exit, so their text is looked for.
        for (const char* report : {"Sanitizer", "runtime error:"})
            EXPECT_EQ(run.Err.find(report), std::string::npos) << name << "\n" << err;
        EXPECT_EQ(o.Strays, "") << name << ": something outside the game folder changed";
    }
};

// Random changes of the demo's files; each case has its own seed, so a failure names the
// case that reproduces it.
TEST_F(HostileGame, RandomlyBrokenFilesAreRefusedOrPlayed) {
    using Mutation = std::string (*)(const std::string&, std::mt19937&);
    const std::vector<std::string> loaded = {"objects",    "rooms",    "sounds",
                                             "iodata",     "help.rtf", "image2.gif",
                                             "image4.bmp", "sky.bmp",  "mist.bmp"};
    // The files whose lines carry structure, for the two mutations that work on numbers and lines.
    const std::vector<std::string> texts = {"objects", "rooms", "sounds", "iodata"};
    // Seeds is the number of cases per file. With 9 files in loaded and 4 in texts that makes 27 +
    // 36 + 32 + 20 = 115 cases.
    const struct {
        const char* Name;
        Mutation Change;
        const std::vector<std::string>& Files;
        int Seeds;
    } mutations[] = {
        {"truncate", Truncate, loaded, 3},
        {"scramble bytes of",
         [](const std::string& s, std::mt19937& r) { return ScrambleBytes(s, r); }, loaded, 4},
        {"replace a number in", ReplaceNumber, texts, 8},
        {"duplicate lines of", DuplicateLines, texts, 5},
    };
    std::vector<HostileCase> cases;
    // Runs on across all rows and files, so adding a file or changing a count shifts the seeds of
    // every later case.
    uint32_t seed = 20240601;
    for (const auto& m : mutations) {
        for (const std::string& file : m.Files) {
            for (int k = 0; k < m.Seeds; ++k, ++seed) {
                // Everything is captured by value because the change runs later, on another
                // thread. Making the engine inside gives each case its own random numbers,
                // independent of the order in which cases run.
                auto change = [m, file, seed](const fs::path& game) {
                    std::mt19937 rng(seed);
                    WriteFile(game / file, m.Change(ReadFile(game / file), rng));
                };
                cases.push_back(
                    {std::string(m.Name) + " " + file + " (seed " + std::to_string(seed) + ")",
                     change});
            }
        }
    }
    Survive(cases);
}

// No output is asked for, so refusing a picture and showing it both pass. The claims are far
// larger than the files: the GIF of 5000 frames is 75020 bytes long but describes 81920000 pixels.
TEST_F(HostileGame, AbsurdPictureHeadersAreRefusedOrPlayed) {
    const struct {
        const char* Name;
        const char* File;  // image2.gif: a sprite; image4.bmp: an old-layout sprite; sky.bmp:
                           // the first room's background
        std::string Bytes;
    } pictures[] = {
        {"GIF screen 1x100000", "image2.gif", RawGif(1, 100000, true, {{0, 0, 1, 1}})},
        {"GIF screen 65535x65535", "image2.gif", RawGif(65535, 65535, true, {{0, 0, 1, 1}})},
        {"GIF frame 65535x65535 in a small screen", "image2.gif",
         RawGif(16, 16, true, {{0, 0, 65535, 65535}})},
        {"GIF frame far outside its screen", "image2.gif",
         RawGif(16, 16, true, {{65535, 65535, 1, 1}})},
        {"GIF without any colours", "image2.gif", RawGif(16, 16, false, {{0, 0, 1, 1}})},
        {"GIF screen 0x0", "image2.gif", RawGif(0, 0, true, {{0, 0, 1, 1}})},
        {"GIF with no frames", "image2.gif", RawGif(32, 32, true, {})},
        {"GIF of 5000 screen-sized frames", "image2.gif",
         RawGif(128, 128, true, std::vector<RawGifFrame>(5000, {0, 0, 128, 128}))},
        {"GIF header only", "image2.gif", "GIF89a"},
        {"BMP 1x100000", "image4.bmp", PatchedBmp(kSmallBmp, kBmpHeight, 100000)},
        {"BMP 65535x65535", "image4.bmp",
         PatchedBmp(PatchedBmp(kSmallBmp, kBmpWidth, 65535), kBmpHeight, 65535)},
        {"BMP -100000 rows top-down", "sky.bmp",
         PatchedBmp(kSmallBmp, kBmpHeight, static_cast<uint32_t>(-100000))},
        {"BMP negative width", "image4.bmp",
         PatchedBmp(kSmallBmp, kBmpWidth, static_cast<uint32_t>(-32))},
        {"BMP with zero colours", "image4.bmp", PatchedBmp(kPalettedBmp, kBmpColoursUsed, 0)},
        {"BMP with 2^31 colours", "sky.bmp", PatchedBmp(kPalettedBmp, kBmpColoursUsed, 0x80000000)},
        {"BMP with a bogus compression", "image4.bmp",
         PatchedBmp(kSmallBmp, kBmpCompression, 0x7FFFFFFF)},
        {"BMP RLE8 claiming 65535x65535", "sky.bmp",
         PatchedBmp(PatchedBmp(BmpBytes(4, 4, 8, {0, 0xFFFFFF}, std::string("\xFF\x01\0\1", 4), 1),
                               kBmpWidth, 65535),
                    kBmpHeight, 65535)},
        {"BMP header only", "sky.bmp", kSmallBmp.substr(0, 14)},
    };
    std::vector<HostileCase> cases;
    for (const auto& p : pictures) {
        std::string file = p.File, bytes = p.Bytes;
        cases.push_back(
            {p.Name, [file, bytes](const fs::path& game) { WriteFile(game / file, bytes); }});
    }
    Survive(cases);
}

// Names in the rooms and sounds files that would leave the game folder: the player must
// treat them as missing files, which --check shows.
TEST_F(HostileGame, NamesLeavingTheGameFolderAreMissingFiles) {
    const std::string plainFirstRoom = "speed 20, colour 0x000000, 1 placements";
    // Ends with the start of the next sound's line, so that only the first sound being missing can
    // match, not some later one.
    const std::string missingFirstSound = ", missing\nsound 2";
    // Given without extension, as each case adds .bmp or .wav. Some leave at once, others first go
    // down into a folder or out and back in, so looking only at how a name begins would not catch
    // them all.
    const std::vector<std::string> escapes = {"..\\bait",
                                              "../bait",
                                              "..\\..\\..\\..\\..\\..\\..\\..\\tmp\\bait",
                                              "sub\\..\\..\\bait",
                                              ".\\..\\bait",
                                              "/etc/passwd\\..\\..\\bait",
                                              "\\..\\bait",
                                              "..\\LanternGarden\\..\\bait"};
    std::vector<HostileCase> cases;
    // Three cases per name: the background checked, the sound checked, and both played together.
    // Eight names and the two links below make 26 cases.
    for (const std::string& name : escapes) {
        cases.push_back({"background " + name,
                         [name](const fs::path& game) {
                             Bait(game);
                             std::string rooms = ReadFile(game / "rooms");
                             // The first mention of sky.bmp, 7 characters long, is replaced. The
                             // demo's rooms file must contain it, as replace throws when find
                             // gives npos.
                             rooms.replace(rooms.find("sky.bmp"), 7, name + ".bmp");
                             WriteFile(game / "rooms", rooms);
                         },
                         {"--headless", "--check"},
                         {plainFirstRoom}});
        cases.push_back({"sound " + name,
                         [name](const fs::path& game) {
                             Bait(game);
                             std::string sounds = ReadFile(game / "sounds");
                             // The same for the 10 characters of pickup.wav, which the sounds file
                             // must name.
                             sounds.replace(sounds.find("pickup.wav"), 10, name + ".wav");
                             WriteFile(game / "sounds", sounds);
                         },
                         {"--headless", "--check"},
                         {missingFirstSound}});
        // Uses the default arguments and expects no text: here only a crash, a hang or a change
        // outside the folder can fail.
        cases.push_back({"playing with background and sound " + name, [name](const fs::path& game) {
                             Bait(game);
                             std::string rooms = ReadFile(game / "rooms");
                             rooms.replace(rooms.find("sky.bmp"), 7, name + ".bmp");
                             WriteFile(game / "rooms", rooms);
                             std::string sounds = ReadFile(game / "sounds");
                             sounds.replace(sounds.find("pickup.wav"), 10, name + ".wav");
                             WriteFile(game / "sounds", sounds);
                         }});
    }
    // Links are as good as names: a link out of the folder is no file of the game.
    cases.push_back({"background linked out",
                     [](const fs::path& game) {
                         // Has to come before the removal, since it copies the very file that the
                         // link replaces.
                         Bait(game);
                         fs::remove(game / "sky.bmp");
                         // A relative target is resolved from the link's own folder, so this
                         // reaches the bait beside the game folder whatever the working directory
                         // is. The old file had to go first, as create_symlink does not replace
                         // one.
                         fs::create_symlink("../bait.bmp", game / "sky.bmp");
                     },
                     {"--headless", "--check"},
                     {plainFirstRoom}});
    cases.push_back({"sound linked out",
                     [](const fs::path& game) {
                         Bait(game);
                         fs::remove(game / "pickup.wav");
                         fs::create_symlink("../bait.wav", game / "pickup.wav");
                     },
                     {"--headless", "--check"},
                     {missingFirstSound}});
    Survive(cases);
}

// Any bytes scan into a list that ends with the one end token, one token per character at
// most.
TEST(HostileScript, ScannerTakesAnyBytes) {
    std::mt19937 rng(7);
    // Characters that open, close or join tokens. About half of each text is drawn from them,
    // which yields unfinished strings and odd numbers far more often than random bytes alone.
    const std::string favourites = "#'\"{}/$.eE0x19 \t\r\n:=<>!&|";
    for (int k = 0; k < 3000; ++k) {
        // Lengths run from 0 to 119, so the empty text is tried as well.
        std::string text(Pick(rng, 120), ' ');
        for (char& c : text)
            c = Pick(rng, 2) ? favourites[Pick(rng, favourites.size())]
                             : static_cast<char>(Pick(rng, 256));
        CTokenList tokens;
        tokens.Scan(text);
        // Must hold before the last token is fetched below; positions in the list count from 1.
        ASSERT_GE(tokens.Count(), 1);
        // The + 1 is the end token: an empty text may give that one token and no other.
        ASSERT_LE(tokens.Count(), static_cast<int32_t>(text.size()) + 1) << text;
        EXPECT_EQ(tokens.Get(tokens.Count()).Kind, tkEndOfText) << text;
        for (int32_t i = 1; i < tokens.Count(); ++i)
            ASSERT_NE(tokens.Get(i).Kind, tkEndOfText) << text;
    }
}

class HostileScriptRun : public ScriptRunner {};

// Soups of the language's own words: every run returns, and leaves the interpreter fit for
// the next one. Loops are left out, as a loop may rightly run for as long as it says.
TEST_F(HostileScriptRun, TokenSoupsAlwaysReturn) {
    static const std::vector<std::string> words = {
        "0",       "1",      "2",         "-1",       "3.5",         "1e308",
        "255",     "100000", "'a'",       "\"\"",     "'#'",         "x",
        "y",       "self.x", "other.y",   "global.g", "ball.x",      "ball.nothing",
        "sound.s", "ball",   "nothing",   "score",    "room",        "lastroom",
        "hspeed",  "vspeed", "direction", "alarm",    "image_index", "visible",
        "solid",   "begin",  "end",       "{",        "}",           "if",
        "then",    "else",   "for",       "until",    "exit",        "forall",
        "do",      "and",    "or",        "not",      "true",        "false",
        "pi",      "c_red",  "vk_left",   ":=",       "=",           "+=",
        "-=",      "*=",     "/=",        "(",        ")",           ";",
        ",",       "<",      "<=",        "==",       "!=",          "<>",
        ">=",      ">",      "+",         "-",        "*",           "/",
        "!",       "&&",     "||",        "#",        "@",           "x.y.z",
        "self.",   ".x"};
    static const std::vector<std::string> functions = {"abs",
                                                       "sqrt",
                                                       "random",
                                                       "round",
                                                       "string",
                                                       "chr",
                                                       "ord",
                                                       "power",
                                                       "logn",
                                                       "min",
                                                       "max",
                                                       "ln",
                                                       "number",
                                                       "create",
                                                       "destroy",
                                                       "change",
                                                       "destroy_at",
                                                       "change_at",
                                                       "object_at",
                                                       "nothing_at",
                                                       "is_free",
                                                       "is_empty",
                                                       "is_meeting",
                                                       "move_random",
                                                       "goto_room",
                                                       "end_game",
                                                       "set_score",
                                                       "sleep",
                                                       "sound",
                                                       "set_gamespeed",
                                                       "show_message",
                                                       "show_question",
                                                       "get_integer",
                                                       "get_string",
                                                       "check_key",
                                                       "read",
                                                       "write",
                                                       "redraw",
                                                       "show_cursor",
                                                       "draw_image",
                                                       "draw_text",
                                                       "draw_subimage",
                                                       "draw_line",
                                                       "draw_ellipse",
                                                       "draw_rectangle",
                                                       "draw_roundrect",
                                                       "draw_triangle",
                                                       "set_font_name",
                                                       "set_font_size",
                                                       "set_brush_color"};
    // These give words such as ball.x and sound.s something to refer to, so that soups get further
    // than an unknown name.
    AddObject("ball");
    AddInstance(1, 32, 32);
    AddSound("s");
    // One engine serves all rounds, so a soup depends on those before it; the failure messages
    // therefore carry its code.
    std::mt19937 rng(11);
    for (int k = 0; k < 20000; ++k) {
        std::string code;
        const size_t length = 1 + Pick(rng, 30);
        for (size_t i = 0; i < length; ++i) {
            // One pick in five is a function, and four in five of those get their opening bracket,
            // so many soups reach the reading of arguments.
            if (Pick(rng, 5) == 0) {
                code += functions[Pick(rng, functions.size())];
                if (Pick(rng, 5)) code += "(";
            } else {
                code += words[Pick(rng, words.size())];
            }
            // One word in four is joined to the next without a blank, so "1" and "x" can become
            // "1x".
            code += Pick(rng, 4) ? " " : "";
        }
        // An earlier soup may have ended the play, end_game being among the functions, so it is
        // set running again before each run.
        State.Play.Running = true;
        CTokenList tokens;
        tokens.Scan(code);
        // Odd rounds run the soup as statements, even ones evaluate it as an expression, so both
        // entry points get 10000 soups.
        if (k % 2)
            RunCode(*Self, *Other, tokens, code);
        else
            EvaluateExpression(*Self, *Other, tokens, code);
        // Takes away the errors the soup was entitled to cause, so that the check below sees only
        // those of the probe.
        Errors();
        State.Play.Running = true;
        // A probe with a known answer: the value 2 and an empty error list show that the soup left
        // nothing behind that disturbs the next run.
        ASSERT_EQ(Eval("((((1 + 1))))"), 2) << "after " << code;
        ASSERT_EQ(Errors(), std::vector<std::string>{}) << "after " << code;
    }
}

// Each instance makes a thousand more every step. Under a large address-space limit the room
// fills up to its most instances first; under a small one memory runs out first. Either way
// the game ends with a message, its end runs and saves, and the player exits, never by a
// signal.
TEST(HostileRunaway, AGameThatMultipliesItsInstancesEndsWithAMessage) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's shadow memory needs the whole address space";
    if (!fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit to limit the address space";
    TempGameFolder game;
    // The value is written before any instance is made, so it is stored even if the first step
    // already runs out of room. From one instance there are 1001 after a step, and another step
    // would make 1002001, past the limit of 1000000 and well within the 10 steps allowed.
    WriteTinyGame(game.Folder(), {.Step = "{write(1, 42)#repeat 1000 create(0, 0, 1)}"});
    struct Case {
        const char* limit;
        const char* message;
    };
    const Case cases[] = {
        {"--as=4294967296",
         "kessary: The game made more than 1000000 instances in one room: "
         "it ends here.\n"},
        {"--as=200000000", "kessary: The player ran out of memory with "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // Otherwise the second case could pass on the iodata that the first one left.
        fs::remove(game.Folder() + "/iodata");
        PlayerRun run = RunPlayer({c.limit, KESSARY_EXE, "--headless", "--fast", "--steps", "10",
                                   "--dialog-log", game.Games() + "log", game.Folder()},
                                  kTimeout_ms, "/usr/bin/prlimit");
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        // Position 0 means the message is the first thing in the error output, not merely
        // somewhere in it.
        EXPECT_EQ(run.Err.find(c.message), 0u) << run.Err;
        // However many instances write key 1, the table keeps one entry for it, so the whole file
        // can be compared.
        EXPECT_EQ(ReadFile(game.Folder() + "/iodata"),
                  "version 1.4\r\n1\r\n1 0  4.20000000000000E+0001\r\n");
        EXPECT_EQ(ReadFile(game.Games() + "log").find("fatal\tFATAL ERROR: "), 0u);
    }
}

// The most memory a headless play of two steps of the game in folder held, in kilobytes.
long PeakKilobytes(const std::string& folder) {
    // Started without waiting, because the memory figure comes from the wait itself.
    pid_t pid = StartPlayer({"--headless", "--fast", "--steps", "2", folder});
    // An ASSERT needs a function that returns void, so the failure is recorded here and the next
    // line leaves by hand.
    EXPECT_GT(pid, 0);
    if (pid <= 0) return -1;
    int status = 0;
    rusage usage{};
    // Reports on this one child. getrusage for all children would give the largest of every player
    // run so far, and the usual size could not be told from a later peak.
    wait4(pid, &status, 0, &usage);
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    // Linux gives this figure in kilobytes, the unit of the limits below.
    return usage.ru_maxrss;
}

// A few bytes of GIF may claim a huge frame or screen: the frame costs what its data holds,
// and a screen-sized sprite costs one copy of itself.
TEST(HostilePictures, ATinyGifCostsWhatItsDataHolds) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's own memory hides the player's";
    TempGameFolder game;
    WriteTinyGame(game.Folder(), {});
    // Measured before the test writes its own image1.gif, so that the player's ordinary memory can
    // be subtracted from each peak.
    const long usual = PeakKilobytes(game.Folder());
    const std::string header = std::string("GIF89a", 6);
    struct Case {
        const char* name;
        std::string bytes;
        // At 4 bytes a pixel the 8000 x 7999 frame would take about 256 million bytes against the
        // 16 MB allowed. The 4096 x 4096 screen takes 64 MB, so its limit of 80 MB has room for
        // one copy but not for two.
        long most;  // kilobytes above the usual
    };
    const Case cases[] = {
        // A 1 x 1 screen with an 8000 x 7999 frame of four bytes of data, cut off.
        {"a huge frame cut off",
         std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\0\0\0\xff\xff\xff"
                     ",\0\0\0\0\x40\x1f\x3f\x1f\x00\x02\x04\x84\x8f\xa9\xcb",
                     35),
         16 * 1024},
        // A 4096 x 4096 screen holding one pixel: the sprite is that large, once.
        {"a huge screen",
         std::string("GIF89a\x00\x10\x00\x10\x80\x00\x00\0\0\0\xff\xff\xff"
                     ",\0\0\0\0\x01\0\x01\0\x00\x02\x02\x44\x01\x00;",
                     35),
         (64 + 16) * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.bytes.size(), 35u);
        // Each case replaces the picture of the one before, so the game differs from the usual one
        // by a single file.
        WriteFile(game.Folder() + "/image1.gif", c.bytes);
        const long peak = PeakKilobytes(game.Folder());
        EXPECT_LE(peak - usual, c.most) << peak << " KB against " << usual << " KB usually";
    }
}

}  // namespace
