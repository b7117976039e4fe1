// A GIF reader that keeps every frame raw, with its place and size in the logical screen.
#include "formats/GifImage.h"

#include <gif_lib.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/Files.h"

namespace {

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// a * b / c to the nearest whole number, halves away from zero.
int MulDiv(long long a, long long b, long long c) {
    long long p = a * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

std::string GifReason(int error) {
    const char* text = GifErrorString(error);
    return text ? text : "giflib error " + std::to_string(error);
}

std::string GifReason(const GifFileType* gif) {
    return GifReason(gif->Error);
}

bool SkipExtension(GifFileType* gif) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

bool SkipImageData(GifFileType* gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
    while (block != nullptr)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

// The rows of a frame that arrived before its data ended (all of them for a whole frame).
struct FrameRows {
    int Kept = 0;  // from the frame's top: the rows of the picture
    bool Whole = true;
};

// The frame's rows in the order they are stored: top to bottom, or in the four passes of an
// interlaced frame.
std::vector<int> StoredOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    static const int start[] = {0, 4, 2, 1};
    static const int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
    return order;
}

// Reads the pixel indices of the frame just described, rows in display order. The indices
// grow as rows arrive, so a frame whose data ends early costs what arrived, not what its
// header claims; it keeps its rows down to the lowest one that arrived, and a row of an
// interlaced frame that did not arrive shows the one above it, as a browser draws the passes.
FrameRows ReadIndices(GifFileType* gif, int width, int height, std::vector<GifPixelType>& indices) {
    indices.clear();
    const auto w = static_cast<size_t>(width);
    std::vector<bool> arrived(static_cast<size_t>(height), false);
    FrameRows rows;
    for (const int y : StoredOrder(height, gif->Image.Interlace)) {
        const size_t end = (static_cast<size_t>(y) + 1) * w;
        if (indices.size() < end) indices.resize(end, 0);
        if (DGifGetLine(gif, indices.data() + end - w, width) == GIF_ERROR) {
            rows.Whole = false;
            break;
        }
        arrived[static_cast<size_t>(y)] = true;
        rows.Kept = std::max(rows.Kept, y + 1);
    }
    indices.resize(static_cast<size_t>(rows.Kept) * w);
    // The first row stored is the top one: every later row has one above it that arrived.
    for (int y = 1, above = 0; y < rows.Kept; ++y) {
        if (arrived[static_cast<size_t>(y)])
            above = y;
        else
            std::copy_n(indices.begin() + static_cast<ptrdiff_t>(above * w), w,
                        indices.begin() + static_cast<ptrdiff_t>(y * w));
    }
    return rows;
}

// Paints the frame's indices through its colour map; false when there is no memory for it.
bool Paint(Bitmap& picture, const std::vector<GifPixelType>& indices, const ColorMapObject* map) {
    // An index the colour map lacks shows black.
    QRgb palette[256];
    for (int i = 0; i < 256; ++i) {
        palette[i] = qRgb(0, 0, 0);
        if (map && i < map->ColorCount)
            palette[i] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    }
    QImage& image = picture.Image();
    if (image.isNull()) return false;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        const GifPixelType* from = indices.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) to[x] = palette[from[x]];
    }
    return true;
}

}  // namespace

std::unique_ptr<GifImage> GifImage::Load(const std::string& path, std::string* why) {
    std::string reason;
    std::unique_ptr<GifImage> gif;
    if (!IsRegularFile(path)) {
        reason = "not a plain file";
    } else {
        int error = 0;
        GifFileType* opened = DGifOpenFileName(path.c_str(), &error);
        gif = Read(opened, error, reason);
        if (gif && gif->cutShort_) {
            // Said once for each picture, however often it is loaded.
            static std::set<std::string> told;
            if (told.insert(path).second)
                std::fprintf(stderr,
                             "kessary: %s: the picture is cut short; the rows that arrived are "
                             "shown\n",
                             path.c_str());
        }
    }
    if (why) *why = gif ? std::string() : reason;
    return gif;
}

namespace {

struct MemoryInput {
    const std::string* Bytes;
    size_t At;
};

// giflib's input function over a byte buffer: gives what is left of the n bytes asked for.
int ReadMemory(GifFileType* file, GifByteType* out, int n) {
    auto& in = *static_cast<MemoryInput*>(file->UserData);
    const size_t count = std::min(static_cast<size_t>(std::max(n, 0)), in.Bytes->size() - in.At);
    std::copy_n(in.Bytes->data() + in.At, count, out);
    in.At += count;
    return static_cast<int>(count);
}

}  // namespace

std::unique_ptr<GifImage> GifImage::Decode(const std::string& bytes, std::string* why) {
    MemoryInput input{&bytes, 0};
    int error = 0;
    std::string reason;
    std::unique_ptr<GifImage> gif = Read(DGifOpen(&input, ReadMemory, &error), error, reason);
    if (why) *why = gif ? std::string() : reason;
    return gif;
}

std::unique_ptr<GifImage> GifImage::Read(GifFileType* opened, int error, std::string& why) {
    GifHandle gif(opened);
    if (!gif) {
        why = GifReason(error);
        return nullptr;
    }
    auto result = std::unique_ptr<GifImage>(new GifImage);
    result->screenWidth_ = gif->SWidth;
    result->screenHeight_ = gif->SHeight;
    if (gif->SWidth > Bitmap::MaxSide || gif->SHeight > Bitmap::MaxSide) {
        why = "the screen of " + std::to_string(gif->SWidth) + " x " +
              std::to_string(gif->SHeight) + " pixels is larger than a picture may be";
        return nullptr;
    }
    const long long screenPixels = static_cast<long long>(gif->SWidth) * gif->SHeight;
    // The first frame is drawn on a screen-sized picture even when the file has no frame.
    if (screenPixels > Bitmap::MaxPixels) {
        why = "the screen of " + std::to_string(gif->SWidth) + " x " +
              std::to_string(gif->SHeight) + " pixels holds more pixels than a picture may have";
        return nullptr;
    }
    long long budget = MaxPixels;

    // Viewers show the frames before a damaged or cut-off part: so does the player, and
    // only a file with nothing good in it is an error.
    auto damaged = [&](const std::string& what) {
        if (!result->frames_.empty()) return std::move(result);
        why = what;
        return std::unique_ptr<GifImage>();
    };
    std::vector<GifPixelType> indices;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return damaged(GifReason(gif.get()));
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!SkipExtension(gif.get())) return damaged(GifReason(gif.get()));
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return damaged("an unknown record");
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return damaged(GifReason(gif.get()));
        const GifImageDesc& desc = gif->Image;
        if (desc.Width > Bitmap::MaxSide || desc.Height > Bitmap::MaxSide)
            return damaged("a frame of " + std::to_string(desc.Width) + " x " +
                           std::to_string(desc.Height) + " pixels is larger than a picture may be");
        // Every frame becomes a screen-sized picture besides its own, and each picture
        // costs its bookkeeping too, however small it is.
        budget -= screenPixels + static_cast<long long>(desc.Width) * desc.Height + FrameCost;
        if (budget < 0) {
            why = "its frames hold more pixels than a picture may have";
            return nullptr;
        }

        Frame frame;
        frame.Left = desc.Left;
        frame.Top = desc.Top;
        if (desc.Width == 0 || desc.Height == 0) {
            frame.Picture = Bitmap(desc.Width, desc.Height);
            if (!SkipImageData(gif.get())) return damaged(GifReason(gif.get()));
            result->frames_.push_back(std::move(frame));
            continue;
        }
        const FrameRows rows = ReadIndices(gif.get(), desc.Width, desc.Height, indices);
        // A frame cut off before its first row has nothing to show.
        if (rows.Kept == 0) return damaged(GifReason(gif.get()));
        // Allocated only now, for the rows that arrived.
        frame.Picture = Bitmap(desc.Width, rows.Kept);
        if (!Paint(frame.Picture, indices, desc.ColorMap ? desc.ColorMap : gif->SColorMap)) {
            why = "there is no memory for a frame";
            return nullptr;
        }
        result->frames_.push_back(std::move(frame));
        if (!rows.Whole) {
            // Nothing after the break can be trusted.
            result->cutShort_ = true;
            break;
        }
    }
    return result;
}

void GifImage::DrawFrame(Bitmap& canvas, int index, int x, int y, int width, int height) const {
    if (screenWidth_ <= 0 || screenHeight_ <= 0) return;
    const Frame& frame = frames_[index];
    const int left = x + MulDiv(frame.Left, width, screenWidth_);
    const int top = y + MulDiv(frame.Top, height, screenHeight_);
    const int w = MulDiv(frame.Picture.Width(), width, screenWidth_);
    const int h = MulDiv(frame.Picture.Height(), height, screenHeight_);
    if (w == frame.Picture.Width() && h == frame.Picture.Height())
        canvas.Draw(left, top, frame.Picture);
    else
        canvas.StretchDraw(left, top, left + w, top + h, frame.Picture);
}
