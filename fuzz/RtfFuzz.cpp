// Fuzzes the rich-text reader of the game information window.
#include <cstddef>
#include <cstdint>

#include "FuzzInputs.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RtfInput(data, size);
    return 0;
}
