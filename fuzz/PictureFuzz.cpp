// Fuzzes the picture decoders through the sprite and background loaders.
#include <cstddef>
#include <cstdint>

#include "FuzzInputs.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PictureInput(data, size);
    return 0;
}
