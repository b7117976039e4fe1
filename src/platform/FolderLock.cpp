// One player per game folder: an advisory lock that dies with the process holding it.
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

FolderLock::FolderLock(const std::string& folder)
    : path_((std::filesystem::path(folder) / FileName).string()) {
    // A game folder is untrusted: a link or a pipe put there under this name is refused.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = "cannot create the lock file " + path_ + ": " + std::strerror(errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = "the lock file " + path_ + " is not a plain file";
        return;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;  // start 0, length 0: the whole file
    if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) {
        state_ = State::Held;
    } else if (errno == EAGAIN || errno == EACCES) {
        state_ = State::Busy;
    } else {
        error_ = "cannot lock " + path_ + ": " + std::strerror(errno);
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}
