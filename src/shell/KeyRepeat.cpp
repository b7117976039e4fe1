// Pairing X11's release and press of a repeated key.
#include "shell/KeyRepeat.h"

// Holds back at most one release; the next release or unmatched press first pushes it out through
// Flush, so events keep their order.
void KeyRepeatFilter::Release(const Key& key) {
    Flush();
    held_ = key;
}

bool KeyRepeatFilter::IsRepeat(const Key& key) {
    if (held_ && held_->Scan == key.Scan && held_->Code == key.Code && held_->Time == key.Time) {
        held_.reset();
        return true;
    }
    Flush();
    return false;
}

void KeyRepeatFilter::Flush() {
    if (!held_) return;
    const int32_t code = held_->Code;
    // Cleared before the callback, so a nested Flush cannot send this release twice.
    held_.reset();
    if (sendRelease_) sendRelease_(code);
}
