// Fuzzes the picture decoders through the sprite loader: the first byte picks GIF, BMP or
// icon, the rest is the file.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "game/ImageClass.h"
#include "platform/Bitmap.h"
#include "platform/TextFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const names[] = {"image1.gif", "image1.bmp", "image1.ico"};
    const char* name = names[data[0] % 3];
    const std::string path = WriteGameFile(name, data + 1, size - 1);
    try {
        CImage image;
        image.LoadFromFile(path);
    } catch (const IOError&) {
    }
    // The backgrounds take the other way in.
    Bitmap::LoadPicture(path);
    RemoveGameFile(name);
    return 0;
}
