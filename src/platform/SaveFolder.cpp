// Where a game's saves (iodata, scores) live, and keeping a damaged save before it is replaced.
#include "platform/SaveFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/ShownText.h"

namespace fs = std::filesystem;

namespace {

// Room for "-HASH" and ".damaged.N" within the 255 bytes a file name may have.
constexpr size_t kMaxNameBytes = 200;
// A hostile folder could hold any number of old copies; past this many there is no point.
constexpr int kMaxDamagedCopies = 1000;
constexpr std::string_view kProbePrefix = ".kessary-write-";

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

// Whether path lies inside folder, both as the file system resolves them (links followed).
bool IsInFolder(const std::string& path, const std::string& folder) {
    std::error_code ec;
    const fs::path inner = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    const fs::path outer = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec || outer.empty()) return false;
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end() && !o->empty(); ++o, ++i)
        if (i == inner.end() || *i != *o) return false;
    return i != inner.end();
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
    std::string name = Join(folder, std::string(kProbePrefix) + "XXXXXX");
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
    if (!Why.empty()) return Why + "; the game's saves go to " + UserFolder + ".";
    return "The game folder " + GameFolder +
           (Installed ? " is installed" : " cannot be written") + ": the game's saves go to " +
           UserFolder + ".";
}

SavePlace ChooseSavePlace(const std::string& gameFolder) {
    SavePlace place;
    place.GameFolder = gameFolder;
    place.UserFolder = UserSaveFolder(gameFolder);
    const bool userFolderExists = !place.UserFolder.empty() && DirectoryExists(place.UserFolder);
    place.Installed = IsInFolder(gameFolder, InstalledGamesFolder());
    // Without a home there is no user's folder: the saves stay in the game folder, and fail
    // there visibly when it cannot be written.
    if (!place.UserFolder.empty() &&
        (userFolderExists || place.Installed || !CanWriteFolder(gameFolder))) {
        place.InUserFolder = true;
        place.FirstUse = !userFolderExists && CreateFolders(place.UserFolder);
    }
    return place;
}

namespace {

// The device of path, or of the nearest folder above it that exists; false when none does.
bool DeviceOf(fs::path path, dev_t& device) {
    std::error_code ec;
    path = fs::absolute(path, ec);
    for (;;) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            device = st.st_dev;
            return true;
        }
        if (!path.has_relative_path()) return false;
        path = path.parent_path();
    }
}

// name is prefix, anything, and six letters or digits (mkstemp's and ReplaceFile's suffix).
bool MatchesTemporary(std::string_view name, std::string_view prefix, bool named) {
    constexpr size_t suffix = 6;
    if (name.substr(0, prefix.size()) != prefix) return false;
    const std::string_view rest = name.substr(prefix.size());
    // A save's temporary carries the save's name and a "-" before the suffix.
    if (rest.size() < suffix + (named ? 2 : 0) || (!named && rest.size() != suffix)) return false;
    if (named && rest[rest.size() - suffix - 1] != '-') return false;
    return std::all_of(rest.end() - suffix, rest.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

bool OnSameDevice(const std::string& a, const std::string& b) {
    dev_t da = 0, db = 0;
    return DeviceOf(a, da) && DeviceOf(b, db) && da == db;
}

void RemoveLeftovers(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!MatchesTemporary(name, kProbePrefix, false) &&
            !MatchesTemporary(name, TemporaryPrefix, true))
            continue;
        std::error_code typeEc;
        if (it->is_regular_file(typeEc) && !it->is_symlink(typeEc)) ::unlink(it->path().c_str());
    }
}

namespace {

struct KeptCopy {
    std::string Path;
    int Number = 0;  // 0 for path.damaged
    struct stat Status {};
};

// The plain files among path.damaged, path.damaged.1, ...
std::vector<KeptCopy> KeptCopiesOf(const std::string& path) {
    const fs::path file(path);
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string base = file.filename().string() + ".damaged";
    std::vector<KeptCopy> copies;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, base.size(), base) != 0) continue;
        const std::string number = name.substr(base.size());
        KeptCopy copy{.Path = (folder / name).string()};
        if (!number.empty()) {
            const bool digits = number.size() >= 2 && number.size() <= 5 && number[0] == '.' &&
                                std::all_of(number.begin() + 1, number.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
            if (!digits) continue;
            copy.Number = std::stoi(number.substr(1));
        }
        if (::lstat(copy.Path.c_str(), &copy.Status) == 0 && S_ISREG(copy.Status.st_mode))
            copies.push_back(copy);
    }
    return copies;
}

// Whether the plain file at path holds exactly the size bytes of the open file in.
bool SameBytes(int in, off_t size, const std::string& path) {
    int other = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (other < 0) return false;
    char mine[65536], theirs[sizeof mine];
    bool same = true;
    for (off_t at = 0; same && at < size;) {
        const ssize_t a = ::pread(in, mine, sizeof mine, at);
        const ssize_t b = ::pread(other, theirs, sizeof theirs, at);
        same = a > 0 && a == b && std::memcmp(mine, theirs, static_cast<size_t>(a)) == 0;
        at += a > 0 ? a : 0;
    }
    ::close(other);
    return same;
}

bool Older(const KeptCopy& a, const KeptCopy& b) {
    const struct timespec& ta = a.Status.st_mtim;
    const struct timespec& tb = b.Status.st_mtim;
    if (ta.tv_sec != tb.tv_sec) return ta.tv_sec < tb.tv_sec;
    if (ta.tv_nsec != tb.tv_nsec) return ta.tv_nsec < tb.tv_nsec;
    return a.Number < b.Number;
}

// Copies the open file in to the first free name of path.damaged, path.damaged.1, ...
KeptFile CopyToFreeName(int in, const std::string& path, mode_t mode) {
    KeptFile kept;
    for (int n = 0; n < kMaxDamagedCopies; ++n) {
        // Appended piece by piece: "." + std::to_string(n) makes GCC 12 warn (-Wrestrict)
        // about the insert it inlines, a false positive.
        std::string copy = path + ".damaged";
        if (n > 0) copy.append(".").append(std::to_string(n));
        // O_EXCL: an existing copy, or a link placed there, is never written through.
        int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0666);
        if (out < 0 && errno == EEXIST) continue;
        if (out < 0) {
            kept.Error = ErrnoText("cannot create", copy, errno);
            return kept;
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
            return kept;
        }
        // The original is about to be replaced: the copy's name must reach the disk first.
        const fs::path folder = fs::path(copy).parent_path();
        SyncFolder(folder.empty() ? "." : folder.string());
        kept.Path = copy;
        return kept;
    }
    kept.Error = "too many kept copies of " + path + " already";
    return kept;
}

}  // namespace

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
    std::vector<KeptCopy> copies = KeptCopiesOf(path);
    for (const KeptCopy& copy : copies)
        if (copy.Status.st_size == st.st_size && SameBytes(in, st.st_size, copy.Path)) {
            kept.Path = copy.Path;
            ::close(in);
            return kept;
        }
    std::sort(copies.begin(), copies.end(), Older);
    for (size_t i = 0; copies.size() - i >= static_cast<size_t>(KeptCopies); ++i)
        ::unlink(copies[i].Path.c_str());
    kept = CopyToFreeName(in, path, st.st_mode);
    ::close(in);
    return kept;
}
