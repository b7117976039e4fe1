// The libraries' own reports kept off stderr: ALSA's, and Qt's note about the runtime folder.
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/QuietLibraries.h"
#include "support/EnvOverride.h"
#include "support/FileText.h"
#include "support/GameFixture.h"

namespace fs = std::filesystem;

namespace {

// What fn writes to stderr, through the file descriptor as a library writes it.
std::string StderrOf(const std::function<void()>& fn, const std::string& file) {
    // Text still buffered from before must reach the real stderr, not the file.
    std::fflush(stderr);
    // The duplicate keeps the real stderr open while descriptor 2 points at the file, so that it
    // can be put back afterwards.
    const int saved = dup(2);
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 2);
    // Descriptor 2 now refers to the file by itself, so the extra one can go.
    close(out);
    fn();
    // Flushed before the switch back, or buffered output of fn would miss the file.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return ReadFile(file);
}

TEST(QuietLibraries, AlsaSaysNothingOfADeviceItCannotOpen) {
    TempGameFolder temp;
    auto openMissingDevice = [] {
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, "kessary-no-such-device", SND_PCM_STREAM_PLAYBACK, 0) == 0)
            snd_pcm_close(pcm);
    };
    // The library's own handler speaks; the test would prove nothing otherwise.
    snd_lib_error_set_handler(nullptr);
    EXPECT_NE(StderrOf(openMissingDevice, temp.Games() + "before"), "");
    // Silenced only after the first measurement, so the same failing open is seen once with the
    // default handler and once without it.
    SilenceAlsaReports();
    EXPECT_EQ(StderrOf(openMissingDevice, temp.Games() + "after"), "");
}

TEST(QuietLibraries, ARuntimeFolderIsProvidedOnlyWhenNoneIsSetAndItIsPrivate) {
    struct Case {
        const char* Name;
        std::function<void(const fs::path& folder)> Prepare;
        bool Provided;
    };
    // Each Prepare puts something at the very path the function will want; nullptr leaves that
    // path empty.
    const Case cases[] = {
        {"made when missing", nullptr, true},
        {"taken when there and private", [](const fs::path& f) { mkdir(f.c_str(), 0700); }, true},
        {"refused when others may enter", [](const fs::path& f) { mkdir(f.c_str(), 0755); },
         false},
        {"refused when a link",
         [](const fs::path& f) {
             // The target is a private directory, so the link itself is the one reason left to
             // refuse. The chmod is there because create_directory takes its mode from the umask.
             fs::create_directory(f.string() + "-target");
             chmod((f.string() + "-target").c_str(), 0700);
             fs::create_directory_symlink(f.string() + "-target", f);
         },
         false},
        {"refused when a file", [](const fs::path& f) { std::ofstream(f) << "x"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempGameFolder temp;
        // The expected name carries the user's id: for user 1000 it is runtime-1000 inside TMPDIR.
        const fs::path folder = fs::path(temp.Games()) / ("runtime-" + std::to_string(getuid()));
        if (c.Prepare) c.Prepare(folder);
        EnvOverride tmp("TMPDIR", temp.Games());
        EnvOverride runtime("XDG_RUNTIME_DIR", std::nullopt);
        const std::string provided = ProvideRuntimeFolder();
        const char* set = std::getenv("XDG_RUNTIME_DIR");
        if (c.Provided) {
            EXPECT_EQ(fs::path(provided), folder);
            ASSERT_NE(set, nullptr);
            EXPECT_EQ(fs::path(set), folder);
            // Equality with owner_all means exactly 0700, with no bit for group or others.
            EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
        } else {
            EXPECT_EQ(provided, "");
            EXPECT_EQ(set, nullptr);
        }
    }
    // The overrides of the loop ended with their turns, so this value stands alone.
    EnvOverride runtime("XDG_RUNTIME_DIR", "/run/user/elsewhere");
    EXPECT_EQ(ProvideRuntimeFolder(), "") << "a folder already set is kept";
    EXPECT_STREQ(std::getenv("XDG_RUNTIME_DIR"), "/run/user/elsewhere");
}

}  // namespace
