// Settings every test run needs, built into the test binary so that it runs the same from
// ctest, from scripts/test or by hand.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Headless: no screen, no sound device. A caller's own choice wins.
const bool headless = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

// The player's settings file is read and written by every windowed play: each test process
// gets a folder of its own for it, never the user's, and removes it at its end.
struct OwnConfigFolder {
    std::string path = std::filesystem::temp_directory_path() / "kessary-test-config-XXXXXX";
    OwnConfigFolder() {
        if (mkdtemp(path.data())) setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~OwnConfigFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
} ownConfigFolder;

}  // namespace

// Caches that fontconfig and D-Bus keep until the process ends are not our leaks. Only
// library frames belong here, never our own code.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libdbus-1\n";
}
