// One player per game folder: an advisory lock that dies with the process holding it.
#pragma once

#include <string>

// Locks the file .kessary-lock in a folder (creating it) for the object's lifetime. The lock
// is an open-file-description lock: the kernel drops it when the holder exits or is killed,
// so a crashed player never blocks the next one, and closing some other descriptor of the
// file in this process does not drop it as a plain POSIX lock would.
class FolderLock {
public:
    enum class State {
        Held,    // this object holds the lock
        Busy,    // another player holds it
        Failed,  // the lock file could not be made or locked; Error() says why
    };
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    State Status() const { return state_; }
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }
    static constexpr const char* FileName = ".kessary-lock";

private:
    int fd_ = -1;
    State state_ = State::Failed;
    std::string path_;
    std::string error_;
};
