// Replacing a file all or nothing.
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// Pieces of this size keep a short write's retry cheap and give the seam several writes.
constexpr size_t kPieceBytes = 1 << 20;
constexpr int kNameTries = 100;

struct Fault {
    int Nth = 0;  // 0: never
    int Error = 0;
    int Calls = 0;
};
std::array<Fault, 5> faults;

// The injected errno for this call of step, or 0 to make the real call.
int Injected(WriteStep step) {
    Fault& f = faults[static_cast<size_t>(step)];
    ++f.Calls;
    return f.Nth > 0 && f.Calls == f.Nth ? f.Error : 0;
}

// One call of write(2) through the seam: what it wrote, or -1 with errno set.
ssize_t WritePiece(int fd, const char* data, size_t size) {
    const int fault = Injected(WriteStep::Write);
    if (fault > 0) {
        errno = fault;
        return -1;
    }
    if (fault < 0 && size > 1) size /= 2;
    return ::write(fd, data, size);
}

// A call of step through the seam: 0, or -1 with errno set.
template <typename Call>
int Through(WriteStep step, Call call) {
    if (const int fault = Injected(step)) {
        errno = fault;
        return -1;
    }
    return call();
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = WritePiece(fd, bytes.data(), std::min(bytes.size(), kPieceBytes));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A write that takes nothing would take nothing for ever: the device is full.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new temporary beside path, opened for writing; -1 with errno set when none can be made.
int CreateTemporary(const std::string& path, std::string& temporary) {
    static const char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 pick(seed());
    std::uniform_int_distribution<size_t> letter(0, sizeof letters - 2);
    const std::string stem = FolderOf(path) + "/" + std::string(TemporaryPrefix) + NameOf(path) + "-";
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        temporary = stem;
        for (int i = 0; i < 6; ++i) temporary += letters[letter(pick)];
        // O_EXCL: a file or a link put there by someone else is never written through; the
        // mode is 0666 less the umask, as for any new file.
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

FileReplaced Failure(FileReplaced::Outcome outcome, int error) {
    FileReplaced result;
    result.Result = outcome;
    result.Error = error;
    result.Reason = ErrorInWords(error);
    return result;
}

FileReplaced Refusal(std::string reason) {
    FileReplaced result;
    result.Result = FileReplaced::Outcome::Refused;
    result.Reason = std::move(reason);
    return result;
}

bool IsAccessError(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Where the bytes go: path, or the file a link at path leads to. Fills refusal when what is
// there cannot be replaced by a plain file.
std::string Target(const std::string& path, std::string& refusal, mode_t& mode, bool& exists) {
    struct stat st {};
    std::string target = path;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved) {
            target = resolved;
            std::free(resolved);
        }
    }
    exists = ::stat(target.c_str(), &st) == 0;
    if (!exists) return target;
    if (S_ISDIR(st.st_mode))
        refusal = "a folder of that name is in the way";
    else if (!S_ISREG(st.st_mode))
        refusal = "it is not a plain file";
    mode = st.st_mode & 07777;
    return target;
}

}  // namespace

FileReplaced ReplaceFile(const std::string& path, std::string_view bytes) {
    std::string refusal;
    mode_t mode = 0;
    bool exists = false;
    const std::string target = Target(path, refusal, mode, exists);
    if (!refusal.empty()) return Refusal(refusal);
    std::string temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) {
        const int error = errno;
        return Failure(IsAccessError(error) ? FileReplaced::Outcome::NoAccess
                                            : FileReplaced::Outcome::Failed,
                       error);
    }
    // The old file's permissions carry over, as an editor keeps them.
    bool ok = !exists || ::fchmod(fd, mode) == 0;
    ok = ok && WriteAll(fd, bytes);
    ok = ok && Through(WriteStep::Sync, [fd] { return ::fsync(fd); }) == 0;
    struct stat st {};
    if (ok && (::fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(bytes.size()))) {
        ok = false;
        errno = EIO;
    }
    int error = errno;
    // Closed once, whatever happened: a close that fails has still released the descriptor.
    if (Through(WriteStep::Flush, [fd] { return ::close(fd); }) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && Through(WriteStep::Rename, [&] {
                  return ::rename(temporary.c_str(), target.c_str());
              }) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return Failure(IsAccessError(error) ? FileReplaced::Outcome::NoAccess
                                            : FileReplaced::Outcome::Failed,
                       error);
    }
    // The new name must reach the device too, or a crash could bring back the old file.
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folder >= 0 && Through(WriteStep::SyncFolder, [folder] {
                                           return ::fsync(folder);
                                       }) == 0;
    error = errno;
    if (folder >= 0) ::close(folder);
    if (!synced) return Failure(FileReplaced::Outcome::Failed, error);
    return {};
}

std::string ErrorInWords(int error) {
    switch (error) {
        case ENOSPC:
            return "no space left on the device";
        case EDQUOT:
            return "the disk quota is used up";
        case EIO:
            return "the device reported an input/output error";
        case EROFS:
            return "the file system is read-only";
        case EACCES:
        case EPERM:
            return "permission denied";
        case ENOENT:
            return "the folder does not exist";
        case ENOTDIR:
            return "a part of the path is not a folder";
        case EISDIR:
            return "a folder of that name is in the way";
        case ENAMETOOLONG:
            return "the name is too long";
        case EFBIG:
            return "the file would be too large";
        default: {
            std::string text = std::strerror(error);
            if (!text.empty()) text[0] = static_cast<char>(std::tolower(text[0]));
            return text;
        }
    }
}

void InjectWriteFault(WriteStep step, int nth, int error) {
    faults[static_cast<size_t>(step)] = Fault{.Nth = nth, .Error = error, .Calls = 0};
}

void ClearWriteFaults() {
    faults = {};
}
