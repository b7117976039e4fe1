// A view of bytes that keeps them as they are for as long as it is held.
#pragma once

#include <memory>
#include <string_view>

struct HeldBytes {
    std::string_view Bytes;
    std::shared_ptr<const void> Owner;  // none: the bytes are held by nobody
};
