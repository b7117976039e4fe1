// Where a game's saves (iodata, scores) live, and keeping a damaged save before it is replaced.
#include "platform/SaveFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/Files.h"
#include "platform/ShownText.h"

namespace fs = std::filesystem;

namespace {

// Room for "-HASH" and ".damaged.N" within the 255 bytes a file name may have.
constexpr size_t kMaxNameBytes = 200;
// A hostile folder could hold any number of old copies; past this many there is no point.
constexpr int kMaxDamagedCopies = 1000;

std::string Join(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

std::string ErrnoText(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies the open file in to the new file out; false with errno set on failure.
bool CopyBytes(int in, int out) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return ::fsync(out) == 0;
        if (!WriteAll(out, buffer, static_cast<size_t>(n))) return false;
    }
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string UserSaveFolder(const std::string& gameFolder) {
    // Relative values of XDG_DATA_HOME are to be ignored, as the base directory rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    fs::path base;
    if (xdg && xdg[0] == '/')
        base = xdg;
    else if (home && home[0] == '/')
        base = fs::path(home) / ".local" / "share";
    else
        return "";
    std::error_code ec;
    const fs::path absolute = fs::absolute(gameFolder, ec);
    fs::path folder = fs::weakly_canonical(absolute, ec);
    if (ec) folder = absolute.lexically_normal();
    std::string path = folder.string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The name a person sees for the folder, in UTF-8 and cut at a whole character, so that
    // the save folder's name is valid text too; the hash of the real path keeps it apart.
    std::string name = ShownName(fs::path(path).filename().string());
    if (name.empty()) name = "game";
    if (name.size() > kMaxNameBytes) name.resize(kMaxNameBytes);
    name.resize(ShowableLength(name));
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray(path.data(), static_cast<qsizetype>(path.size())),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(8);
    return (base / "kessary" / (name + "-" + hash.toStdString())).string();
}

bool CanWriteFolder(const std::string& folder) {
    std::string name = Join(folder, ".kessary-write-XXXXXX");
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool written = WriteAll(fd, "x", 1);
    written = ::close(fd) == 0 && written;
    return ::unlink(name.c_str()) == 0 && written;
}

std::string SavePlace::ReadPath(const std::string& name) const {
    if (InUserFolder && !UserFolder.empty()) {
        std::string path = Join(UserFolder, name);
        if (FileExists(path)) return path;
    }
    return Join(GameFolder, name);
}

std::string SavePlace::Notice() const {
    return "The game folder " + GameFolder + " cannot be written: the game's saves go to " +
           UserFolder + ".";
}

SavePlace ChooseSavePlace(const std::string& gameFolder) {
    SavePlace place;
    place.GameFolder = gameFolder;
    place.UserFolder = UserSaveFolder(gameFolder);
    const bool userFolderExists = !place.UserFolder.empty() && DirectoryExists(place.UserFolder);
    // Without a home there is no user's folder: the saves stay in the game folder, and fail
    // there visibly when it cannot be written.
    if (!place.UserFolder.empty() && (userFolderExists || !CanWriteFolder(gameFolder))) {
        place.InUserFolder = true;
        place.FirstUse = !userFolderExists && CreateFolders(place.UserFolder);
    }
    return place;
}

KeptFile KeepDamaged(const std::string& path) {
    KeptFile kept;
    int in = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        kept.Error = ErrnoText("cannot open", path, errno);
        return kept;
    }
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        kept.Error = path + " is not a plain file";
        return kept;
    }
    for (int n = 0; n < kMaxDamagedCopies; ++n) {
        // Appended piece by piece: "." + std::to_string(n) makes GCC 12 warn (-Wrestrict)
        // about the insert it inlines, a false positive.
        std::string copy = path + ".damaged";
        if (n > 0) copy.append(".").append(std::to_string(n));
        // O_EXCL: an existing copy, or a link placed there, is never written through.
        int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0666);
        if (out < 0 && errno == EEXIST) continue;
        if (out < 0) {
            kept.Error = ErrnoText("cannot create", copy, errno);
            break;
        }
        bool copied = CopyBytes(in, out);
        int error = errno;
        if (::close(out) != 0 && copied) {
            copied = false;
            error = errno;
        }
        if (!copied) {
            kept.Error = ErrnoText("cannot write", copy, error);
            ::unlink(copy.c_str());
            break;
        }
        // The original is about to be replaced: the copy's name must reach the disk first.
        const fs::path folder = fs::path(copy).parent_path();
        SyncFolder(folder.empty() ? "." : folder.string());
        kept.Path = copy;
        break;
    }
    if (kept.Path.empty() && kept.Error.empty())
        kept.Error = "too many kept copies of " + path + " already";
    ::close(in);
    return kept;
}
