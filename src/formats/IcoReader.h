// A reader of icon files: the image nearest a wanted size, sized by its own header.
#pragma once

#include <QImage>
#include <string>
#include <string_view>

// The image of the icon file held in file whose own size is nearest size x size (of equally
// near ones the deepest, then the first), as ARGB32. The directory's sizes are not trusted:
// each image's own header (a bitmap's info header or a PNG's) decides. A null image, with
// the reason in why, when there is none or it cannot be decoded.
QImage ReadIcon(std::string_view file, int size, std::string& why);
