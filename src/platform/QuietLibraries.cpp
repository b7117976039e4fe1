// The libraries' own reports that the player keeps off stderr.
#include "platform/QuietLibraries.h"

#include <alsa/asoundlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

// SDL opens the same libasound, so the handler set here is the one its audio meets.
void IgnoreAlsaReport(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaReports() {
    snd_lib_error_set_handler(IgnoreAlsaReport);
}

std::string ProvideRuntimeFolder() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set) return "";
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) return "";
    const std::string folder = (temp / ("runtime-" + std::to_string(getuid()))).string();
    // It may be there from an earlier run; it is checked, whoever made it.
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 07777) != 0700)
        return "";
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    return folder;
}

void QuietLibraries() {
    SilenceAlsaReports();
    ProvideRuntimeFolder();
}
