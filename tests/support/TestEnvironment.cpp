// Settings every test run needs, built into the test binary so that it runs the same from
// ctest, from scripts/test or by hand.
#include <cstdlib>

namespace {

// Headless: no screen, no sound device. A caller's own choice wins.
const bool headless = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace

// Caches that fontconfig and D-Bus keep until the process ends are not our leaks. Only
// library frames belong here, never our own code.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libdbus-1\n";
}
