// Fuzzes the rich-text reader of the game information window.
#include <QTextCursor>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/RtfReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTextDocument document;
    QTextCursor cursor(&document);
    ReadRtf(std::string(reinterpret_cast<const char*>(data), size), cursor);
    return 0;
}
