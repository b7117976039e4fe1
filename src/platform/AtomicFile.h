// Replacing a file all or nothing: a crash, a full disk or a failing device leaves either the
// old file or the new one, byte for byte, never half of either.
#pragma once

#include <string>
#include <string_view>

struct FileReplaced {
    enum class Outcome {
        Written,   // the new bytes are on disk under the name
        Refused,   // something that is not a plain file is in the way (a folder, a device)
        NoAccess,  // the folder may not be written (permissions, a read-only mount)
        Failed,    // the device failed or is full: another place on it would fail too
    };
    Outcome Result = Outcome::Written;
    int Error = 0;       // errno of the failed call (0 when written or refused)
    std::string Reason;  // in words, for the player: "no space left on the device"
    bool Ok() const { return Result == Outcome::Written; }
};

// Writes bytes to a temporary file beside path, flushes it, syncs it to the device, checks
// its size, renames it over path and syncs the folder. On any failure the old file stays as
// it was and the temporary is removed. A link at path is followed: its target is replaced.
FileReplaced ReplaceFile(const std::string& path, std::string_view bytes);

// The temporaries ReplaceFile makes are named with this prefix, then the file's name, a "-"
// and six letters or digits: what a killed player may leave behind.
inline constexpr std::string_view TemporaryPrefix = ".kessary-save-";

// The reason for an errno value in words, for messages to the player.
std::string ErrorInWords(int error);

// Test seam: the steps of ReplaceFile that can be made to fail. The flush is the close, where
// a file system reports writes it had deferred.
enum class WriteStep { Write, Flush, Sync, Rename, SyncFolder };
// The nth call of step from now on (counting from 1) fails with error; a Write given a
// negative error instead writes only half of what it was asked (a short write).
void InjectWriteFault(WriteStep step, int nth, int error);
// Every call succeeds again and the counts start afresh.
void ClearWriteFaults();
